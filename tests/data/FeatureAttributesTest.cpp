/*
 * Reads attribute sets from hex streams, writes them back, and checks their defaults, range
 * handling, copies and nested states. A second group builds and merges precision summaries, the
 * small block that an attribute set also carries in its stream. The helpers turn hex text into
 * bytes and objects into streams, so a round trip is compared byte for byte.
 */
#include "data/entries/PrecisionSummary.h"
#include "data/features/FeatureAttributes.h"
#include "support/EntryBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velmor::test::Hex;
using velmor::test::ReadFrom;
using velmor::test::StreamOf;

// Feature type 2, attributes 4 and 5 (a number and a menu item), a Flagpin
// point, summary (5, 1, 2), linked value 77, nested in a live feature,
// source file entry 3.
const std::string kTwoValues = "3412"                               // type-49 body
                               "00c0692ac9000000"                   // time
                               "02000000 04000000"                  // feature type, first attribute
                               "000000000000f03f 0000000000000040"  // point x, y
                               "0000000000000840"                   // point z
                               "08000000"                           // point flags
                               "05 01 02000000"                     // summary
                               "02000000"                           // two values
                               "08000000 00 04000000 000000000000f83f"
                               "0c000000 00 05000000 03000000"
                               "4d000000 02000000 03000000";

TEST(FeatureAttributes, StreamFormReadsAndWritesBack)
{
    tFeatureAttributes set;
    ASSERT_TRUE(ReadFrom(set, Hex(kTwoValues)));
    EXPECT_EQ(set.GetEndRecord().GetBody()[0], 0x34);
    // The stream is little-endian: its time bytes read as 0xc92a69c000, which is 864000000000.
    EXPECT_EQ(set.GetTime(), CtTime::FromFileTime(864000000000));
    EXPECT_EQ(set.GetFeatureTypeIndex(), 2);
    EXPECT_EQ(set.GetFirstAttributeNumber(), 4);
    // Follows from the first number and the count: 4 + 2 - 1 = 5.
    EXPECT_EQ(set.GetLastAttributeNumber(), 5);
    EXPECT_EQ(set.GetAttributeCount(), 2);
    EXPECT_EQ(set.GetPoint().z, 3.0);
    EXPECT_EQ(set.GetPointFlags(), 8);
    EXPECT_TRUE(set.GetSummary() == tPrecisionSummary(5, 1, 2));
    EXPECT_EQ(set.GetLinkedValue(), 77);
    EXPECT_TRUE(set.IsNestedInLive());
    EXPECT_EQ(set.GetSourceFileEntry(), 3);
    EXPECT_EQ(set.GetValue(4).GetNumber(), 1.5);
    EXPECT_EQ(set.GetValue(5).GetMenuItem(), 3);
    EXPECT_EQ(StreamOf(set), Hex(kTwoValues));

    // Values outside the feature type's attributes: empty of kind none, and
    // nothing is stored for them.
    for (const int attribute : {3, 6, -1}) {
        SCOPED_TRACE(attribute);
        EXPECT_EQ(set.GetValue(attribute).GetKind(), tAttributeValue::kNone);
        EXPECT_TRUE(set.GetValue(attribute).IsEmpty());
    }
    // Attribute 6 lies just past the last one, so this call must change nothing. The replacement
    // for attribute 5 is again a menu item and takes the same room, so an unchanged stream size
    // shows that no third value was stored.
    set.SetValue(6, tAttributeValue::MakeNumber(9.0, 6));
    set.SetValue(5, tAttributeValue::MakeMenuItem(1, 5));
    EXPECT_EQ(set.GetValue(5).GetMenuItem(), 1);
    EXPECT_EQ(StreamOf(set).size(), Hex(kTwoValues).size());

    // Copies are whole and apart.
    tFeatureAttributes copy(set);
    copy.SetValue(4, tAttributeValue::MakeNumber(2.5, 4));
    EXPECT_EQ(set.GetValue(4).GetNumber(), 1.5);
    const auto clone = set.Clone();
    EXPECT_EQ(StreamOf(static_cast<const tFeatureAttributes&>(*clone)), StreamOf(set));
}

TEST(FeatureAttributes, DamagedCountsFailToRead)
{
    // Cuts the text just before the value count. The search works because the count and the next
    // literal join without a space; adding one there would make find miss.
    const std::string head = kTwoValues.substr(0, kTwoValues.find("0200000008000000"));
    // Little-endian counts: the largest 32-bit integer, -1, and 3 where the stream goes on with a
    // single value. A reader has to reject them instead of reserving room or looping by them.
    const char* counts[] = {"ffffff7f", "ffffffff", "03000000"};
    for (const char* count : counts) {
        SCOPED_TRACE(count);
        tFeatureAttributes set;
        tRVXMemoryFile file(Hex(head + count + "08000000 00 04000000 000000000000f83f"));
        EXPECT_EQ(set.Read(file).GetCode(), tFileStatus::kReadFailed);
        // A failed read leaves no half-read values behind.
        EXPECT_EQ(set.GetAttributeCount(), 0);
    }
}

TEST(FeatureAttributes, MadeEmpty)
{
    const tFeatureAttributes set;
    EXPECT_EQ(set.GetType(), 9);
    EXPECT_EQ(set.GetFeatureTypeIndex(), -1);
    EXPECT_EQ(set.GetFirstAttributeNumber(), -1);
    // An empty set answers -1 here, not first + count - 1, which would be -2.
    EXPECT_EQ(set.GetLastAttributeNumber(), -1);
    EXPECT_EQ(set.GetAttributeCount(), 0);
    EXPECT_EQ(set.GetPoint().x, kUnset);
    EXPECT_EQ(set.GetLinkedValue(), -1);
    EXPECT_EQ(set.GetSourceFileEntry(), -1);
    EXPECT_FALSE(set.IsNested());
    EXPECT_TRUE(set.GetTime().IsUnset());
}

// Clearing the live state leads from 2 to 1, not back to 0: a feature that was once nested stays
// nested. At top level, clearing changes nothing.
TEST(FeatureAttributes, NestedStates)
{
    struct Case
    {
        const char* name;
        int from;  // 0 top level, 1 in a deleted feature, 2 in a live one
        bool live;
        int to;
    };
    const Case cases[] = {
        {"top level, cleared", 0, false, 0},  {"top level, set", 0, true, 2},
        {"in live, cleared", 2, false, 1},    {"in deleted, set", 1, true, 2},
        {"in deleted, cleared", 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tFeatureAttributes set;
        // State 1 has no setter of its own, so it is reached by setting the live state and
        // clearing it again.
        if (c.from == 2) {
            set.SetNestedState(true);
        } else if (c.from == 1) {
            set.SetNestedState(true);
            set.SetNestedState(false);
        }
        set.SetNestedState(c.live);
        EXPECT_EQ(set.GetNestedState(), c.to);
        EXPECT_EQ(set.IsNested(), c.to != 0);
        EXPECT_EQ(set.IsNestedInLive(), c.to == 2);
    }
}

TEST(PrecisionSummary, MadeAndMerged)
{
    // From a count and a mode value.
    EXPECT_TRUE(tPrecisionSummary(5, 3) == tPrecisionSummary(5, 1, 1));
    EXPECT_TRUE(tPrecisionSummary(4, 4) == tPrecisionSummary(4, 0, 2));
    EXPECT_TRUE(tPrecisionSummary(4, 7) == tPrecisionSummary(4, 0, 0));

    // A third number of 0 means no mode. Such a summary adds nothing when merged, so {9, 1, 0}
    // does not even raise the count of 4, and as the target it is replaced whole. Otherwise the
    // larger count stays, and modes 2 and 1 combine to 3.
    struct Case
    {
        const char* name;
        tPrecisionSummary into;
        tPrecisionSummary other;
        tPrecisionSummary result;
    };
    const Case cases[] = {
        {"modes differ", {4, 1, 2}, {5, 0, 1}, {5, 1, 3}},
        {"other without a mode", {4, 1, 2}, {9, 1, 0}, {4, 1, 2}},
        {"this without a mode", {0, 0, 0}, {6, 1, 1}, {6, 1, 1}},
        {"same mode", {6, 0, 1}, {3, 0, 1}, {6, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tPrecisionSummary summary = c.into;
        summary.Merge(c.other);
        EXPECT_TRUE(summary == c.result);
    }
    EXPECT_EQ(StreamOf(tPrecisionSummary(5, 1, 3)), Hex("05 01 03000000"));
}

}  // namespace
