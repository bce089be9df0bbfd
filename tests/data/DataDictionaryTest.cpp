/*
 * Builds dictionary files record by record in memory, reads them into a tDataDictionary and checks
 * the items, their links and the bytes that come out when the dictionary is written again. Record
 * 51 is the header, 52 an item, 54 the definition of the attribute just before it, 248 an extra
 * and 53 the end. The fixture's Read and Write carry most tests through a round trip, where
 * writing, reading and writing again must give the same bytes. The other tests fill dictionaries
 * through their own methods, or step the code counter.
 */
#include "data/entries/FeatureStartEntry.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryCodeCounter.h"
#include "data/features/DictionaryReader.h"
#include "data/features/DictionaryWriter.h"
#include "data/features/FeatureAttributes.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXStatus.h"
#include "support/DictionaryBytes.h"
#include "support/ProgramStrings.h"
#include "support/RvxBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::RvxBytes;

// Version 5 is the default because the reader takes it; ReaderStatuses passes 6 to have the header
// refused.
Bytes Header(const char* name, std::int16_t version = 5)
{
    return velmor::test::DictHeader(name, version);
}

using velmor::test::DictDefinition;
using velmor::test::DictExtra;

// The defaults suit feature types and menu values, which have level 0 and number 0; attributes
// pass level 1 and their number. In the flags used here the low bits 1, 2 and 4 go with point,
// line and area, and an attribute repeats the bit of its feature type: 0x21 goes with 0x41, 0x22
// with 0x42 and 0x24 with 0x44.
Bytes Item(const char* code,
           const char* name,
           std::uint8_t flags,
           const char* parent,
           std::uint8_t level = 0,
           std::int16_t number = 0)
{
    return velmor::test::DictItem(code, name, flags, parent, level, number);
}

const Bytes& kEnd = velmor::test::kDictEnd;

/// Loads the program's real string table from the source tree, for the names
/// of the generic feature types.
class DataDictionary : public ::testing::Test
{
protected:
    // Returns the reader's status, 0 for success. The dictionary keeps what was read before a
    // failure, so a caller can still count its items after a status other than 0.
    static std::int32_t Read(tDataDictionary& dictionary,
                             const Bytes& bytes,
                             bool dictionaryOnly = false)
    {
        tRVXMemoryFile file(bytes);
        tDictionaryReader reader(file, dictionary, nullptr, dictionaryOnly);
        return reader.ReadAll();
    }

    // A failing Run is reported but does not stop the test: the bytes written so far are still
    // returned and compared.
    static Bytes Write(const tDataDictionary& dictionary)
    {
        tRVXMemoryFile file;
        tDictionaryWriter writer(file, dictionary);
        EXPECT_EQ(writer.Run(), 0);
        return file.GetBytes();
    }

    // A member rather than a local of one test, so the table is loaded before the test body starts
    // and outlives every dictionary made in it.
    velmor::test::tProgramStrings m_strings;
};

TEST_F(DataDictionary, ReadsItemsAndLinksThemByCode)
{
    // The records are out of order or incomplete on purpose: an extra ahead of its type,
    // attributes without definitions, a parent in another case, a parent that does not exist and a
    // code used twice. The reader must take all of this and still return 0.
    RvxBytes file;
    file.Record(51, Header("Trees"))
        .Record(248, DictExtra("TREE"))  // before its feature type
        .Record(52, Item("TREE", "Tree", 0x21, "    "))
        .Record(52, Item("HGHT", "Height", 0x41, "TREE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, Item("ZAAB", "Remark", 0x41, "TREE", 1, 2))  // no definition
        .Record(52, Item("KIND", "Kind", 0x41, "TREE", 1, 3))    // no definition, menu values
        .Record(52, Item("OAK1", "Oak", 0x00, "KIND"))
        .Record(52, Item("ELM1", "Elm", 0x00, "kind"))  // parents ignore case
        .Record(52, Item("LOST", "Lost", 0x41, "NONE", 1, 9))
        .Record(52, Item("ZAAA", "Well", 0x20, "    "))
        .Record(52, Item("tree", "Again", 0x20, "    "))  // a code met again
        .Record(53, kEnd);
    tDataDictionary dictionary;
    ASSERT_EQ(Read(dictionary, file.Get()), 0);

    EXPECT_EQ(dictionary.GetDictionaryName(), "Trees");
    EXPECT_EQ(dictionary.GetFeatureTypeCount(), 3);
    EXPECT_EQ(dictionary.GetAttributeCount(), 3);
    EXPECT_EQ(dictionary.GetValueCount(), 2);
    EXPECT_EQ(dictionary.GetExtraCount(), 1);
    // Three feature types, three attributes and two values make 8. The extra is counted apart, and
    // "LOST" is dropped because its parent "NONE" does not exist.
    EXPECT_EQ(dictionary.GetItemCount(), 8);
    // The dropped "LOST" carried number 9, so a 9 here would mean that a rejected item still moved
    // the numbering.
    EXPECT_EQ(dictionary.GetLastAttributeNumber(), 3);

    const tDictionaryFeatureType* tree = dictionary.GetFirstFeatureType();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Tree");
    EXPECT_EQ(tree->GetKind(), tDictionaryFeatureType::kPoint);
    // The extra was read before "TREE" existed, so the reader had to hold it and attach it when
    // the type arrived.
    EXPECT_EQ(tree->GetExtra(), dictionary.GetExtraAt(0));
    EXPECT_EQ(tree->GetAttributeCount(), 3);
    const tDictionaryAttribute* height = tree->GetFirstAttribute();
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(height->GetValueKind(), 1);
    EXPECT_TRUE(height->HasDefinition());
    // Without a definition record this attribute still gets a usable definition: kind 2, length 20
    // and flags 0xcb. HasDefinition stays false all the same, and that is how the writer knows to
    // put out no record 54 for it.
    const tDictionaryAttribute* remark = height->GetNext();
    EXPECT_EQ(remark->GetValueKind(), 2);
    EXPECT_EQ(remark->GetLength(), 20);
    EXPECT_EQ(remark->GetDefinition().GetFlags(), 0xcb);
    EXPECT_FALSE(remark->HasDefinition());
    // "KIND" had no definition either, but it reads as kind 3 with length 1 and owns the two
    // values that name it as their parent. Its next pointer is null because "LOST" did not join
    // the chain.
    const tDictionaryAttribute* kind = remark->GetNext();
    EXPECT_EQ(kind->GetValueKind(), 3);
    EXPECT_EQ(kind->GetLength(), 1);
    EXPECT_EQ(kind->GetNext(), nullptr);
    EXPECT_EQ(kind->GetValueCount(), 2);
    EXPECT_EQ(kind->GetFirstValue()->GetName(), "Oak");
    EXPECT_EQ(kind->GetFirstValue()->GetNext()->GetName(), "Elm");
    // A value names just its attribute as parent, so its feature type is found one step further
    // up: "OAK1" to "KIND" to "TREE".
    EXPECT_EQ(kind->GetFirstValue()->GetFeatureType(), tree);

    const tDictionaryFeatureType* well = dictionary.GetNextFeatureType(tree);
    EXPECT_EQ(well->GetKind(), tDictionaryFeatureType::kPoint);  // "ZAAA" is a point type
    // The file gave 0x20 and the record now holds 0x21, so the written item differs from the one
    // read. The second "tree" also came with 0x20 and keeps it in the expected bytes below, so the
    // bit is not added to every type that lacks it.
    EXPECT_EQ(well->GetRecord().GetFlags(), 0x21);

    tDictionaryCode code;
    ASSERT_TRUE(dictionary.FindCode("elm1", code));
    // "ELM1" is the second value, hence index 1. The attribute index of a code that belongs to a
    // value is -1, so one code never points to two sorts of item.
    EXPECT_EQ(code.GetValueIndex(), 1);
    EXPECT_EQ(code.GetAttributeIndex(), -1);
    // "TREE" and "tree" are the same key when case is ignored. The later item stays in the
    // dictionary as a feature type, but it cannot be reached by its code.
    ASSERT_TRUE(dictionary.FindCode("Tree", code));
    EXPECT_EQ(code.GetFeatureTypeIndex(), 0);  // the first "TREE" keeps the code
    EXPECT_FALSE(dictionary.FindCode("LOST", code));
    // Four blanks are the parent code that feature types carry, so the map must hold an entry for
    // the root as well.
    ASSERT_TRUE(dictionary.FindCode("    ", code));
    EXPECT_EQ(code.GetKind(), tDictionaryCode::kRoot);

    // Attribute sets and feature starts of its feature types.
    const tFeatureAttributes set(dictionary, 0);
    // Attribute numbers in a set are indexes from 0, while the items in the file number them from
    // 1: "HGHT" is 0 here and 1 in its record.
    EXPECT_EQ(set.GetFeatureTypeIndex(), 0);
    EXPECT_EQ(set.GetFirstAttributeNumber(), 0);
    EXPECT_EQ(set.GetLastAttributeNumber(), 2);
    EXPECT_EQ(set.GetValue(0).GetKind(), tAttributeValue::kNumber);
    EXPECT_EQ(set.GetValue(1).GetKind(), tAttributeValue::kText);
    EXPECT_EQ(set.GetValue(1).GetMaximumLength(), 20);
    EXPECT_EQ(set.GetValue(2).GetKind(), tAttributeValue::kMenuItem);
    // A menu value starts out empty, yet it already knows its attribute, index 2.
    EXPECT_TRUE(set.GetValue(2).IsEmpty());
    EXPECT_EQ(set.GetValue(2).GetAttribute(), 2);
    const tFeatureAttributes bare(dictionary, 1);  // "Well" has no attributes
    // -1 stands for no attribute, since 0 would be the number of a real one.
    EXPECT_EQ(bare.GetFirstAttributeNumber(), -1);
    EXPECT_EQ(bare.GetAttributeCount(), 0);
    EXPECT_EQ(bare.GetLastAttributeNumber(), -1);
    const tFeatureStartEntry start = tFeatureStartEntry::MakeForFeatureType(dictionary, 0);
    EXPECT_EQ(start.GetStartRecord().GetKind(), 1);
    EXPECT_EQ(start.GetCodeRecord().GetCode(), "TREE");
    EXPECT_EQ(start.GetFeatureTypeIndex(), 0);

    // Written back: the extra after its feature type, each attribute's
    // definition (only where it came with one) before its menu values.
    RvxBytes expected;
    // Compared with the input, "LOST" is gone, the extra has moved behind "TREE" and "ZAAA" has
    // flags 0x21. The rest is kept as it was read, down to the lower-case parent "kind" of "ELM1"
    // and the repeated code "tree".
    expected.Record(51, Header("Trees"))
        .Record(52, Item("TREE", "Tree", 0x21, "    "))
        .Record(248, DictExtra("TREE"))
        .Record(52, Item("HGHT", "Height", 0x41, "TREE", 1, 1))
        .Record(54, DictDefinition(1, 0xcb, 1, 0))
        .Record(52, Item("ZAAB", "Remark", 0x41, "TREE", 1, 2))
        .Record(52, Item("KIND", "Kind", 0x41, "TREE", 1, 3))
        .Record(52, Item("OAK1", "Oak", 0x00, "KIND"))
        .Record(52, Item("ELM1", "Elm", 0x00, "kind"))
        .Record(52, Item("ZAAA", "Well", 0x21, "    "))
        .Record(52, Item("tree", "Again", 0x20, "    "))
        .Record(53, kEnd);
    const Bytes written = Write(dictionary);
    EXPECT_EQ(written, expected.Get());

    // The first output differs from the input, but from then on nothing may change: reading it and
    // writing it again must give identical bytes.
    tDataDictionary again;
    ASSERT_EQ(Read(again, written), 0);
    EXPECT_EQ(Write(again), written);
}

// An extra waiting for its feature type finds it as the code map would, so a
// code written in another case is not lost when the file is read again.
TEST_F(DataDictionary, WaitingExtraFindsItsFeatureTypeWithoutRegardToCase)
{
    // The extra says "TREE" and the item "TReE". With a comparison that minds case the extra would
    // find no owner and be missing from the written file.
    RvxBytes file;
    file.Record(51, Header("Trees"))
        .Record(248, DictExtra("TREE"))
        .Record(52, Item("TReE", "Tree", 0x21, "    "))
        .Record(53, kEnd);
    tDataDictionary dictionary;
    ASSERT_EQ(Read(dictionary, file.Get()), 0);
    ASSERT_NE(dictionary.GetFirstFeatureType(), nullptr);
    EXPECT_EQ(dictionary.GetFirstFeatureType()->GetExtra(), dictionary.GetExtraAt(0));

    const Bytes written = Write(dictionary);
    tDataDictionary again;
    ASSERT_EQ(Read(again, written), 0);
    // The second read meets the extra after its feature type, because the writer puts it there, so
    // the test covers both orders.
    EXPECT_EQ(again.GetExtraCount(), 1);
    EXPECT_EQ(Write(again), written);
}

// Kind 0 takes no value, yet its flags 0x4a and the 7 must come back untouched. The output is
// compared with the input itself, so nothing in these records may be normalised.
TEST_F(DataDictionary, AttributeOfKindNoneKeepsItsDefinition)
{
    RvxBytes file;
    file.Record(51, Header("D"))
        .Record(52, Item("ROAD", "Road", 0x22, "    "))
        .Record(52, Item("NOTE", "Note", 0x42, "ROAD", 1, 1))
        .Record(54, DictDefinition(1, 0x4a, 0, 7))
        .Record(53, kEnd);
    tDataDictionary dictionary;
    ASSERT_EQ(Read(dictionary, file.Get()), 0);
    EXPECT_EQ(Write(dictionary), file.Get());
}

TEST_F(DataDictionary, DefinitionFieldsRoundTrip)
{
    // A number's bounds, default and decimals, a text's default and file
    // flag, a menu's default item and a date's current-time bit, written by
    // our writer and read back.
    tRVXAttributeDefRecord number;
    number.SetKind(tRVXAttributeDefRecord::kNumber);
    number.SetDefaultNumber(2.5);
    number.SetMaximum(10);
    number.SetMinimum(-0.5);
    number.SetDecimals(1);
    tRVXAttributeDefRecord file;
    file.SetKind(tRVXAttributeDefRecord::kText);
    file.SetFlags(0xCB | tDictionaryAttribute::kFileNameFlag);
    // The meaning of this word depends on the kind: for a text it is the length, here 64, for the
    // menu below the default item, and for the date the bit that asks for the current time.
    file.SetWord6(64);
    file.SetDefaultText("photos/none.jpg");
    tRVXAttributeDefRecord menu;
    menu.SetKind(tRVXAttributeDefRecord::kMenu);
    menu.SetWord6(2);
    tRVXAttributeDefRecord date;
    date.SetKind(tRVXAttributeDefRecord::kDate);
    date.SetWord6(2);

    // The fields' places in the body.
    EXPECT_EQ(number.Get<double>(6), 2.5);
    // Doubles take 8 bytes each and lie back to back: the default at 6, the maximum at 14, the
    // minimum at 22. The 16-bit decimals follow at 30 and the default text at 32.
    EXPECT_EQ(number.Get<double>(14), 10.0);
    EXPECT_EQ(number.Get<double>(22), -0.5);
    EXPECT_EQ(number.Get<std::int16_t>(30), 1);
    EXPECT_EQ(file.GetText(32), "photos/none.jpg");

    RvxBytes bytes;
    bytes.Record(51, Header("D"))
        .Record(52, Item("MARK", "Mark", 0x21, "    "))
        .Record(52, Item("HGHT", "Height", 0x41, "MARK", 1, 1))
        .Record(54, Bytes(number.GetBody().begin(), number.GetBody().end()))
        .Record(52, Item("FILE", "Photo", 0x41, "MARK", 1, 2))
        .Record(54, Bytes(file.GetBody().begin(), file.GetBody().end()))
        .Record(52, Item("KIND", "Kind", 0x41, "MARK", 1, 3))
        .Record(54, Bytes(menu.GetBody().begin(), menu.GetBody().end()))
        .Record(52, Item("OAK1", "Oak", 0x00, "KIND"))
        .Record(52, Item("ELM1", "Elm", 0x00, "KIND"))
        .Record(52, Item("DATE", "Set on", 0x41, "MARK", 1, 4))
        .Record(54, Bytes(date.GetBody().begin(), date.GetBody().end()))
        .Record(53, kEnd);
    tDataDictionary dictionary;
    ASSERT_EQ(Read(dictionary, bytes.Get()), 0);
    // The getters are checked on this second dictionary, so each field has passed through the
    // reader, the writer and the reader again.
    tDataDictionary again;
    ASSERT_EQ(Read(again, Write(dictionary)), 0);
    const tDictionaryAttribute* height = again.GetAttributeAt(0);
    ASSERT_NE(height, nullptr);
    EXPECT_DOUBLE_EQ(height->GetDefaultNumber(), 2.5);
    EXPECT_DOUBLE_EQ(height->GetMaximum(), 10);
    EXPECT_DOUBLE_EQ(height->GetMinimum(), -0.5);
    EXPECT_EQ(height->GetDecimals(), 1);
    EXPECT_FALSE(height->IsFileName());
    const tDictionaryAttribute* photo = height->GetNext();
    EXPECT_TRUE(photo->IsFileName());
    EXPECT_EQ(photo->GetLength(), 64);
    EXPECT_EQ(photo->GetDefaultText(), "photos/none.jpg");
    const tDictionaryAttribute* kind = photo->GetNext();
    EXPECT_EQ(kind->GetDefaultItem(), 2);
    EXPECT_EQ(kind->GetValueCount(), 2);
    const tDictionaryAttribute* setOn = kind->GetNext();
    EXPECT_TRUE(setOn->HasCurrentTimeDefault());
    EXPECT_EQ(Write(again), Write(dictionary));
}

// Pairs each status with the number of feature types left in the dictionary, because a read that
// fails part of the way keeps the items it already has.
TEST_F(DataDictionary, ReaderStatuses)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::int32_t status;
        std::int32_t featureTypes;
    };
    const Bytes header255 = RvxBody(168).Get();
    // In the first two cases the very first record is wrong. The empty code comes after "ROAD",
    // which stays, so the count is 1. The last case starts with record 255, which allows other
    // records ahead of the dictionary: "EARL" before the header, the deleted "GONE" and "LATE"
    // after the end are all passed over, and "ROAD" alone is counted.
    const Case cases[] = {
        {"dictionary header of version 6 first",
         RvxBytes().Record(51, Header("D", 6)).Record(53, kEnd).Get(), rvx::kStatusBadFirstRecord,
         0},
        {"an item first",
         RvxBytes().Record(52, Item("ROAD", "Road", 0x22, "    ")).Record(53, kEnd).Get(),
         rvx::kStatusBadFirstRecord, 0},
        {"an item with an empty code",
         RvxBytes()
             .Record(51, Header("D"))
             .Record(52, Item("ROAD", "Road", 0x22, "    "))
             .Record(52, Item("", "Empty", 0x22, "    "))
             .Record(53, kEnd)
             .Get(),
         tDictionaryReader::kStatusEmptyCode, 1},
        {"file header, records before the dictionary, a deleted item",
         RvxBytes()
             .Record(255, header255)
             .Record(29, RvxBody(18).Get())
             .Record(52, Item("EARL", "Early", 0x22, "    "))
             .Record(51, Header("D"))
             .Deleted(52, Item("GONE", "Gone", 0x22, "    "))
             .Record(52, Item("ROAD", "Road", 0x22, "    "))
             .Record(53, kEnd)
             .Record(52, Item("LATE", "Late", 0x22, "    "))
             .Get(),
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dictionary for each case, so that the count does not include types from the case
        // before.
        tDataDictionary dictionary;
        EXPECT_EQ(Read(dictionary, c.bytes), c.status);
        EXPECT_EQ(dictionary.GetFeatureTypeCount(), c.featureTypes);
    }
}

// An empty dictionary gets a header of its own and the three generic types, each with one
// "Comment" attribute.
TEST_F(DataDictionary, GenericTypesOfAnEmptyDictionary)
{
    tDataDictionary dictionary;
    dictionary.AddGenericTypes(QStringLiteral("2.0.1"), CtTime::FromUnixSeconds(1700000000));
    EXPECT_TRUE(dictionary.HasGenericPoint());
    EXPECT_TRUE(dictionary.HasGenericLine());
    EXPECT_TRUE(dictionary.HasGenericArea());

    // The body has 78 bytes: the version at 0, the name at 2, the time in seconds at 24 and from
    // 28 a text that includes the version string passed in.
    const Bytes header = RvxBody(78)
                             .I16(0, 5)
                             .Chars(2, "Generic")
                             .I32(24, 1700000000)
                             .Chars(28, "Made by Velmor 2.0.1")
                             .Get();
    RvxBytes expected;
    // Codes are given to all the types first and to the attributes after them, so the types have
    // 0001 to 0003 and the comments 0004 to 0006. In the file each attribute still follows its own
    // type, which is why the codes alternate.
    expected.Record(51, header)
        .Record(52, Item("0001", "Point", 0x21, "    "))
        .Record(52, Item("0004", "Comment", 0x41, "0001", 1, 1))
        .Record(54, DictDefinition(1, 0x0a, 2, 32))
        .Record(52, Item("0002", "Line", 0x22, "    "))
        .Record(52, Item("0005", "Comment", 0x42, "0002", 1, 2))
        .Record(54, DictDefinition(2, 0x0a, 2, 32))
        .Record(52, Item("0003", "Area", 0x24, "    "))
        .Record(52, Item("0006", "Comment", 0x44, "0003", 1, 3))
        .Record(54, DictDefinition(3, 0x0a, 2, 32))
        .Record(53, kEnd);
    EXPECT_EQ(Write(dictionary), expected.Get());

    // Nothing is missing any more.
    dictionary.AddGenericTypes(QStringLiteral("2.0.1"), CtTime());
    // Still 3: a second call finds each generic type by name and adds none.
    EXPECT_EQ(dictionary.GetFeatureTypeCount(), 3);
}

// Names are matched exactly, unlike codes: "point" does not count as the generic "Point", while
// "Line" does. Two types are therefore added, not three.
TEST_F(DataDictionary, GenericNamesCompareWithCaseAndCodesAreNotReused)
{
    RvxBytes file;
    file.Record(51, Header("Mine"))
        .Record(52, Item("-001", "point", 0x21, "    "))  // not the generic "Point"
        .Record(52, Item("-002", "Line", 0x22, "    "))
        .Record(52, Item("-00A", "Road", 0x22, "    "))
        .Record(53, kEnd);
    tDataDictionary dictionary;
    ASSERT_EQ(Read(dictionary, file.Get()), 0);
    EXPECT_FALSE(dictionary.HasGenericPoint());
    EXPECT_TRUE(dictionary.HasGenericLine());
    dictionary.AddGenericTypes(QStringLiteral("2.0"), CtTime::FromUnixSeconds(0));
    // A dictionary with feature types keeps its header.
    EXPECT_EQ(dictionary.GetDictionaryName(), "Mine");
    ASSERT_EQ(dictionary.GetFeatureTypeCount(), 5);
    // "-001" and "-002" are taken, so the first free code is "-003", although the file also holds
    // the higher "-00A". The two types take "-003" and "-004" before their attributes take "-005"
    // and "-006".
    EXPECT_EQ(dictionary.GetFeatureTypeAt(3)->GetCode(), "-003");
    EXPECT_EQ(dictionary.GetFeatureTypeAt(3)->GetName(), "Point");
    EXPECT_EQ(dictionary.GetFeatureTypeAt(4)->GetCode(), "-004");
    EXPECT_EQ(dictionary.GetFeatureTypeAt(4)->GetName(), "Area");
    EXPECT_EQ(dictionary.GetAttributeAt(0)->GetCode(), "-005");
    EXPECT_EQ(dictionary.GetAttributeAt(0)->GetFeatureType(), dictionary.GetFeatureTypeAt(3));
    EXPECT_EQ(dictionary.GetAttributeAt(1)->GetCode(), "-006");
}

TEST(DictionaryCodeCounter, CarriesPastZ)
{
    struct Case
    {
        const char* from;
        const char* to;
    };
    // Each place runs from 0 to 9 and on from A to Z, then returns to 0 and carries to the left:
    // "-0ZZ" carries twice and becomes "-100". The leading "-" is not a place, so "-ZZZ" wraps
    // round to "-000" instead of growing.
    const Case cases[] = {
        {"-00Z", "-010"}, {"0009", "000A"}, {"-0ZZ", "-100"},
        {"0000", "0001"}, {"-0A9", "-0AA"}, {"-ZZZ", "-000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        tDictionaryCodeCounter counter(c.from);
        counter.Increment();
        EXPECT_EQ(counter.Get(), c.to);
    }
}

// Each Add method returns the index of the new item, or -1 when the item or its parent is not
// acceptable.
TEST(DataDictionaryItems, AddingChecksTheParents)
{
    tDataDictionary dictionary;
    tDataDictionary other;
    tRVXDictItemRecord record;
    record.SetCode("ROAD");
    const std::int32_t road =
        dictionary.AddFeatureType(std::make_unique<tDictionaryFeatureType>(record));
    const std::int32_t foreign =
        other.AddFeatureType(std::make_unique<tDictionaryFeatureType>(record));
    EXPECT_EQ(road, 0);
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(dictionary.AddFeatureType(nullptr), -1);
    const tRVXAttributeDefRecord definition;
    // The foreign type has the same code and the same index 0 as the one in this dictionary, so
    // comparing either would let it through. The parent has to be this dictionary's own object.
    EXPECT_EQ(
        dictionary.AddAttribute(other.GetFeatureTypeAt(0),
                                std::make_unique<tDictionaryAttribute>(record, definition, true)),
        -1);
    EXPECT_EQ(dictionary.AddAttribute(
                  nullptr, std::make_unique<tDictionaryAttribute>(record, definition, true)),
              -1);
    EXPECT_EQ(
        dictionary.AddAttribute(dictionary.GetFeatureTypeAt(0),
                                std::make_unique<tDictionaryAttribute>(record, definition, true)),
        0);
    EXPECT_EQ(dictionary.AddValue(nullptr, std::make_unique<tDictionaryValue>(record)), -1);
    // With one type in the dictionary, both -1 and 1 are out of range and give null.
    EXPECT_EQ(dictionary.GetFeatureTypeAt(-1), nullptr);
    EXPECT_EQ(dictionary.GetFeatureTypeAt(1), nullptr);
    dictionary.Clear();
    EXPECT_EQ(dictionary.GetItemCount(), 0);
    tDictionaryCode code;
    // Clear removes the items and their codes, but the root entry must remain, as it did not come
    // from an item.
    EXPECT_TRUE(dictionary.FindCode("    ", code));
    EXPECT_FALSE(dictionary.FindCode("ROAD", code));
}

}  // namespace
