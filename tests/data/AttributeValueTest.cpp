/*
 * Checks the byte form, the empty mark and the length limits of tAttributeValue. Values built by
 * the Make functions are written to a stream, compared with expected hex and read back through the
 * same bytes. Further cases feed hand-written bytes to the reader, to show which contents it marks
 * empty and which it refuses. The last test works in memory alone, changing one value through its
 * setters and checking the mark after each change.
 */
#include "data/features/AttributeValue.h"
#include "support/EntryBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velmor::test::Hex;
using velmor::test::ReadFrom;
using velmor::test::StreamOf;

TEST(AttributeValue, StreamFormsByKind)
{
    struct Case
    {
        const char* name;
        tAttributeValue value;
        // Little-endian bytes: four for the kind, one that is 01 for an empty value, four for the
        // attribute index, then the content the kind calls for. Text content is a four-byte length
        // L and a field of L + 1 bytes, so "abc" with L = 5 is padded to six bytes. Kind none has
        // no content.
        const char* hex;
    };
    // Times and dates share one unit, 100-nanosecond ticks since 1601-01-01. One day is
    // 864000000000 ticks, 0xc92a69c000, hence the same eight bytes for day number 1 and for that
    // time.
    const Case cases[] = {
        {"text shorter than its field", tAttributeValue::MakeText("abc", 5, 3),
         "09000000 00 03000000 05000000 616263000000"},
        {"text cut to its field", tAttributeValue::MakeText("abcdefg", 5, 3),
         "09000000 00 03000000 05000000 616263646500"},
        {"unset time", tAttributeValue::MakeTime(CtTime(), 1),
         "0a000000 00 01000000 ffffffffffffffff"},
        {"time 1601-01-02", tAttributeValue::MakeTime(CtTime::FromFileTime(864000000000), 1),
         "0a000000 00 01000000 00c0692ac9000000"},
        {"date 1601-01-02", tAttributeValue::MakeDate(CtDate::FromDayNumber(1), 2),
         "0b000000 00 02000000 00c0692ac9000000"},
        {"number 1.5", tAttributeValue::MakeNumber(1.5, 7),
         "08000000 00 07000000 000000000000f83f"},
        {"menu item 3", tAttributeValue::MakeMenuItem(3, 4), "0c000000 00 04000000 03000000"},
        {"no menu item", tAttributeValue::MakeMenuItem(-1, 4), "0c000000 01 04000000 ffffffff"},
        {"kind none", tAttributeValue(6), "00000000 01 06000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StreamOf(c.value), Hex(c.hex));
        tAttributeValue back;
        ASSERT_TRUE(ReadFrom(back, Hex(c.hex)));
        // An unset time reads back empty (below); everything else unchanged.
        if (c.value.GetKind() != tAttributeValue::kTime || c.value.GetTime().IsSet()) {
            EXPECT_TRUE(back == c.value);
        }
    }
    // The cut to five characters already happens when the value is made, before any writing.
    EXPECT_EQ(tAttributeValue::MakeText("abcdefg", 5, 3).GetText(), "abcde");
}

TEST(AttributeValue, ReadingMarksUnsetValuesEmpty)
{
    struct Case
    {
        const char* name;
        const char* hex;
    };
    // The empty byte is 00 in these cases, so the mark has to come from the content itself.
    const Case cases[] = {
        {"number 1e308", "08000000 00 01000000 a0c8eb85f3cce17f"},
        {"unset time", "0a000000 00 01000000 ffffffffffffffff"},
        {"unset date", "0b000000 00 01000000 ffffffffffffffff"},
        {"menu index -1", "0c000000 00 01000000 ffffffff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tAttributeValue value;
        ASSERT_TRUE(ReadFrom(value, Hex(c.hex)));
        EXPECT_TRUE(value.IsEmpty());
    }
    tAttributeValue value;
    ASSERT_TRUE(ReadFrom(value, Hex("0a000000 00 01000000 ffffffffffffffff")));
    EXPECT_TRUE(value.GetTime().IsUnset());
}

TEST(AttributeValue, TextReadStopsAtTheFirstZeroAndTakesTheWholeField)
{
    tAttributeValue value;
    // L = 4 gives a field of five bytes, 61 62 00 63 64; the text ends at the 00, while the
    // maximum length stays 4.
    ASSERT_TRUE(ReadFrom(value, Hex("09000000 00 03000000 04000000 6162006364")));
    EXPECT_EQ(value.GetText(), "ab");
    EXPECT_EQ(value.GetMaximumLength(), 4);
    // A field without a zero stops at L characters.
    ASSERT_TRUE(ReadFrom(value, Hex("09000000 00 03000000 02000000 616263")));
    EXPECT_EQ(value.GetText(), "ab");
}

TEST(AttributeValue, DamagedFormsFailToRead)
{
    const char* damaged[] = {
        "09000000 00 03000000 ffffff7f 6162",  // a length of 2^31 - 1
        "09000000 00 03000000 feffffff 6162",  // a negative length
        "09000000 00 03000000 ffffffff 6162",  // a length of -1 (no field at all)
        "09000000 00 03000000 ffffffff",       // the same at the end of the file
        "09000000 00 03000000 05000000 6162",  // the field cut short
        "08000000 00 03000000 0000",           // the number cut short
        "0a000000 00",                         // the attribute index missing
    };
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        tAttributeValue value;
        // Read is called directly because the status code matters here, beyond the mere failure.
        tRVXMemoryFile file(Hex(hex));
        EXPECT_EQ(value.Read(file).GetCode(), tFileStatus::kReadFailed);
    }
}

TEST(AttributeValue, SettersFollowTheEmptyRule)
{
    tAttributeValue value = tAttributeValue::MakeNumber(2.0, 1);
    value.SetNumber(kUnset);
    EXPECT_TRUE(value.IsEmpty());
    // Zero is a real number, so setting it clears the mark left by kUnset.
    value.SetNumber(0.0);
    EXPECT_FALSE(value.IsEmpty());
    value.SetMenuItem(-1);
    EXPECT_TRUE(value.IsEmpty());
    value.SetTime(CtTime::FromParts(2020, 1, 1, 10));
    EXPECT_FALSE(value.IsEmpty());
    value.SetDate(CtDate());
    EXPECT_TRUE(value.IsEmpty());

    tAttributeValue text = tAttributeValue::MakeText("", 3, 2);
    text.SetText("longer");
    EXPECT_EQ(text.GetText(), "lon");
    EXPECT_FALSE(text.IsEmpty());

    const tAttributeValue empty;
    EXPECT_EQ(empty.GetAttribute(), -1);
    EXPECT_EQ(empty.GetKind(), tAttributeValue::kNone);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetNumber(), kUnset);
    EXPECT_EQ(empty.GetMaximumLength(), 1);
    EXPECT_EQ(empty.GetMenuItem(), -1);
}

}  // namespace
