/*
 * Pins down the byte form in which store entries are written and read back. Records are read from
 * hand-built bodies and turned into entries, and the bytes those write are compared with hex
 * spelled out by hand. ConvertedRows gathers most such cases; ExpectReadsBack sends each through a
 * fresh entry made by the store for the same code, then through a stream one byte short, which
 * must fail. Other tests cover limits: text lengths, item counts, damaged counts, marker syntax
 * and the flags of entered positions. The tests share just the constant base time, so they can run
 * in any order.
 */
#include "data/entries/CapturePosition.h"
#include "data/entries/ColonNoteEntry.h"
#include "data/entries/DoubleItemGroupEntry.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/HeaderEntry.h"
#include "data/entries/HeightOffsetEntry.h"
#include "data/entries/ItemGroupEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/PrecisionModeEntry.h"
#include "data/entries/RawRecordEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/entries/SourceFileEntry.h"
#include "data/entries/TimeEntry.h"
#include "data/entries/TimedPoint3fEntry.h"
#include "data/entries/TimedTextEntry.h"
#include "data/file/FeatureStore.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXRecordFactory.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"
#include "data/rvx/RawRVXRecord.h"
#include "support/EntryBytes.h"
#include "support/RvxBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Bytes;
using velmor::test::Hex;
using velmor::test::RvxBody;
using velmor::test::StreamOf;

// 1601-01-02 00:00, a base time whose stored form is easy to write down.
const CtTime kBase = CtTime::FromFileTime(864000000000);

// A record of a type read from a body, as the record reader hands it over.
template <typename T>
T RecordFrom(const Bytes& body)
{
    // The check is an EXPECT because the function returns a value, and an ASSERT may stand only in
    // a void function. ReadBody answers 0 for a body it took; after another answer the test is
    // marked as failed, but the record is still returned as it is.
    T record;
    tRVXMemoryFile file(body);
    EXPECT_EQ(record.ReadBody(file, static_cast<std::int32_t>(body.size())), 0);
    return record;
}

// Parts follow each other with no gap, so an expected stream can be spelled piece by piece: a
// header of 18 bytes, two items of 30 and Zeros(10 * 30) end at byte 378, where the second parts
// begin.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Stands for padding and for unused slots in the expected streams. A note of 3 letters, for
// instance, needs Zeros(253) to fill its field of 256 bytes.
Bytes Zeros(std::size_t count)
{
    return Bytes(count, 0);
}

// A body of the given size whose bytes count up from a start value.
Bytes Pattern(std::size_t size, std::uint8_t start)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast wraps the sum at 256. The sizes used here stay below that, so no value occurs
        // twice in a body, and a byte that moved or was lost shows in the comparison. Pattern(22,
        // 0x40) runs from 0x40 to 0x55.
        bytes[i] = static_cast<std::uint8_t>(start + i);
    }
    return bytes;
}

// The entry the store makes for the code reads the stream back, and writes
// the same bytes again.
void ExpectReadsBack(const tStoreEntry& entry, const Bytes& stream)
{
    tFeatureStore store(0, [] { return CtTime(); });
    const std::unique_ptr<tStoreEntry> back = store.CreateEntry(entry.GetType());
    // An ASSERT in a helper leaves the helper and not the calling test, which is marked as failed
    // and goes on with its next row. This check has to come first, as the lines below use the
    // pointer.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), entry.GetType());
    ASSERT_TRUE(velmor::test::ReadFrom(*back, stream));
    EXPECT_EQ(StreamOf(*back), stream);
    // A stream cut short is a read failure.
    if (!stream.empty()) {
        // Padding counts too: the timed point ends in six zero bytes, and losing the last of them
        // must fail the read. A second fresh entry is used, so nothing read above can hide the
        // failure.
        const Bytes cut(stream.begin(), stream.end() - 1);
        const std::unique_ptr<tStoreEntry> failed = store.CreateEntry(entry.GetType());
        tRVXMemoryFile file(cut);
        EXPECT_EQ(failed->Read(file).GetCode(), tFileStatus::kReadFailed);
    }
}

// One case: the entry, the exact bytes it has to write, and a name for the failure trace. The
// entry is held through its base class, so notes, positions and groups can stand in one list.
struct Row
{
    std::string name;
    std::shared_ptr<tStoreEntry> entry;
    Bytes stream;
};

// The notes are filled by setters and the source file comes from a marker; the other entries are
// converted from records. Numbers are little-endian. Times in the bodies, apart from the GPS time,
// are seconds after kBase and are stored as 64-bit counts of 100 ns, with kBase itself written as
// 00c0692ac9000000.
std::vector<Row> ConvertedRows()
{
    std::vector<Row> rows;

    // The 12 bytes of the record stay as they are at the front of the stream. A start 2.5 s after
    // the base adds 25000000 ticks, which gives 4038e72bc9000000 at the end.
    const Bytes start = RvxBody(12).U16(0, 4).U8(2, 2).F32(4, 2.5f).U8(9, 1).Get();
    rows.push_back(
        {"feature start",
         std::make_shared<tFeatureStartEntry>(RecordFrom<tRVXFeatureStartRecord>(start), kBase),
         Concat({start, Zeros(10), Zeros(46), Hex("ffffffff 4038e72bc9000000")})});

    // The text 12.500, leading blank and all, becomes the double 12.5, stored at both ends. The
    // two letters gain a zero byte, and the small v is stored as a capital V, 56.
    const Bytes height = RvxBody(12).Chars(0, " 12.500").Chars(8, "MS").Chars(10, "v").Get();
    rows.push_back(
        {"height offset",
         std::make_shared<tHeightOffsetEntry>(RecordFrom<tRVXHeightOffsetRecord>(height)),
         Hex("0000000000002940 4d5300 56 0000000000002940")});

    // The record carries no count; it follows from the length of the body. Six bytes are three
    // numbers, so the stream begins with 03.
    rows.push_back({"satellites in use",
                    std::make_shared<tPrecisionEntry>(
                        RecordFrom<tRVXSatelliteListRecord>(Hex("0500 0c00 1100"))),
                    Hex("03 0500 0c00 1100")});
    // The first two bytes of this body belong to the mode, so six bytes leave two numbers. The
    // stream puts the mode behind the numbers.
    rows.push_back({"satellites in use with a mode",
                    std::make_shared<tPrecisionModeEntry>(
                        RecordFrom<tRVXSatelliteModeListRecord>(Hex("0b 00 0500 0c00"))),
                    Hex("02 0500 0c00 0b")});

    // Offsets 0.5, 0.25, 10 from the origin (1, 1.5, 100), 4 s after the base
    // time, with a height offset of 3 that the height loses.
    const Bytes position =
        RvxBody(18).F32(0, 0.5f).F32(4, 0.25f).F32(8, 10.0f).F32(12, 4.0f).U16(16, 0x21).Get();
    const tPoint3 origin(1.0, 1.5, 100.0);
    const Bytes tail = Hex("ffffffff ffffffff ffffffff");
    // Each offset is added to the origin as a double: 0.5 + 1 is 1.5, 0.25 + 1.5 is 1.75, and 10 +
    // 100 - 3 is 107. Four seconds are 40000000 ticks. The 00 after the flags says that no quality
    // follows, and the tail is three entry indexes of -1, none of them set.
    rows.push_back({"position",
                    std::make_shared<tPositionEntry>(RecordFrom<tRVXPositionRecord>(position),
                                                     origin, kBase, 3.0),
                    Concat({Hex("000000000000f83f 000000000000fc3f 0000000000c05a40"),
                            Hex("001acc2cc9000000 21000000 00"), tail})});
    // Flag 0x08 keeps the height offset away, so this height is 110 and not 107.
    const Bytes fixed =
        RvxBody(18).F32(0, 0.5f).F32(4, 0.25f).F32(8, 10.0f).F32(12, 4.0f).U16(16, 0x08).Get();
    // The time at offset 0 is not stored with the quality. The largest float becomes the largest
    // double, not the same number widened. Nine doubles, three 16-bit values and two bytes of
    // padding make 80 bytes, so this stream has 129 bytes against 49 without quality.
    const Bytes quality = RvxBody(46)
                              .F32(0, 4.0f)
                              .F32(4, 1.0f)
                              .F32(8, 3.4028235e38f)
                              .F32(12, 2.0f)
                              .F32(16, 0.0f)
                              .F32(20, 0.0f)
                              .F32(24, 0.0f)
                              .F32(28, 0.0f)
                              .F32(32, 0.0f)
                              .F32(36, 0.5f)
                              .I16(40, 7)
                              .I16(42, -1)
                              .I16(44, 3)
                              .Get();
    rows.push_back(
        {"position with quality and a fixed height",
         std::make_shared<tPositionEntry>(RecordFrom<tRVXPositionRecord>(fixed), origin, kBase, 3.0,
                                          RecordFrom<tRVXQualityRecord>(quality)),
         Concat({Hex("000000000000f83f 000000000000fc3f 0000000000805b40"),
                 Hex("001acc2cc9000000 08000000 01"),
                 Hex("000000000000f03f ffffffffffffef7f 0000000000000040"), Zeros(5 * 8),
                 Hex("000000000000e03f 0700 ffff 0300 0000"), tail})});

    auto note = std::make_shared<tNoteEntry>();
    EXPECT_TRUE(note->SetText("abc"));
    note->SetTime(kBase);
    rows.push_back({"note", note, Concat({Hex("616263"), Zeros(253), Hex("00c0692ac9000000")})});
    // SetText puts the colon in front, so three letters take 4 bytes and leave 252. No time is set
    // here, and an unset time is written as eight ff bytes.
    auto colon = std::make_shared<tColonNoteEntry>();
    EXPECT_TRUE(colon->SetText("abc"));
    rows.push_back(
        {"colon note", colon, Concat({Hex("3a616263"), Zeros(252), Hex("ffffffffffffffff")})});

    // A group of two items: the first with a second part, the second without.
    const Bytes header = RvxBody(18).F64(0, 1000.0).U8(16, 2).U8(17, 9).Get();
    const Bytes first0 = RvxBody(30).U8(0, 5).U8(1, 1).Get();
    const Bytes second0 = Pattern(22, 0x40);
    const Bytes first1 = RvxBody(30).U8(0, 6).U8(1, 0).Get();
    auto group =
        std::make_shared<tDoubleItemGroupEntry>(RecordFrom<tRVXMeasurementHeaderRecord>(header));
    // The order of these calls joins the parts: a second item goes to the first item added just
    // before it, so second0 has to come ahead of first1. In the stream the parts lie apart, 12
    // slots of 30 bytes and then 12 of 22, and the second slot for first1 stays zero.
    group->AddFirstItem(RecordFrom<tRVXMeasurementItemRecord>(first0));
    group->AddSecondItem(RecordFrom<tRVXMeasurementSecondItemRecord>(second0));
    group->AddFirstItem(RecordFrom<tRVXMeasurementItemRecord>(first1));
    rows.push_back(
        {"measurement group of two items", group,
         Concat({header, first0, first1, Zeros(10 * 30), second0, Zeros(11 * 22), Hex("02 02")})});

    // Second 100 of week 2000, counted from 1980-01-06, is 2018-05-06 00:01:40. No leap seconds
    // are taken off.
    rows.push_back({"GPS time",
                    std::make_shared<tTimeEntry>(RecordFrom<tRVXGpsTimeRecord>(
                        RvxBody(10).F32(0, 100.0f).I16(4, 2000).Get())),
                    Hex("000ab568cde4d301")});

    // Three floats take 12 bytes, so 4 bytes of padding bring the 64-bit time to offset 16. Six
    // more behind the 16-bit value round the stream up to 32 bytes.
    rows.push_back(
        {"timed point",
         std::make_shared<tTimedPoint3fEntry>(
             RecordFrom<tRVXTimedThreeValueRecord>(
                 RvxBody(18).F32(0, 1.0f).F32(4, 2.0f).F32(8, 3.0f).F32(12, 1.0f).U16(16, 7).Get()),
             kBase),
         Hex("0000803f 00000040 00004040 00000000 8056022bc9000000 0700 000000000000")});

    // The length of 2 leaves out the closing zero, which is not stored. In the stream the -2 comes
    // first with two bytes of padding, then the time half a second after the base, then the length
    // and the letters.
    const Bytes timedText =
        RvxBody().F32(0, 0.5f).U16(4, 2).I16(6, -2).Append("hi").AppendU8(0).Get();
    rows.push_back(
        {"timed text",
         std::make_shared<tTimedTextEntry>(RecordFrom<tRVXTimedTextRecord>(timedText), kBase),
         Hex("feff0000 400bb62ac9000000 0200 6869")});

    // Byte 3 of the header announces the number of items, 2 here, and AddItem keeps to it: the
    // third item is dropped and both closing counts stay at 2.
    const Bytes groupHeader = RvxBody(10).U8(0, 1).U8(3, 2).U8(4, 3).U8(5, 4).Get();
    auto satellites =
        std::make_shared<tItemGroupEntry>(RecordFrom<tRVXSatelliteGroupHeaderRecord>(groupHeader));
    satellites->AddItem(RecordFrom<tRVXSatelliteGroupItemRecord>(Pattern(20, 1)));
    satellites->AddItem(RecordFrom<tRVXSatelliteGroupItemRecord>(Pattern(20, 0x21)));
    satellites->AddItem(RecordFrom<tRVXSatelliteGroupItemRecord>(Pattern(20, 0x41)));  // a third
    rows.push_back(
        {"satellite group", satellites,
         Concat({groupHeader, Pattern(20, 1), Pattern(20, 0x21), Zeros(10 * 20), Hex("02 02")})});

    // Both kinds of slash end a folder, even mixed in one path. What follows the last one is kept:
    // day1.ssf, 8 bytes, with 248 zeros behind it.
    const auto source = tSourceFileEntry::FromMarker("***C:\\data\\site/2024\\day1.ssf***");
    EXPECT_NE(source, nullptr);
    rows.push_back({"source file", std::shared_ptr<tStoreEntry>(source->Clone()),
                    Concat({Hex("646179312e737366"), Zeros(248)})});

    tRawRVXRecord raw(0x123);
    raw.SetBody(Hex("78797a"));
    rows.push_back(
        {"raw record", std::make_shared<tRawRecordEntry>(raw), Hex("2301 03000000 78797a")});
    return rows;
}

TEST(StoreEntries, ConvertedEntriesFromRecords)
{
    for (const Row& row : ConvertedRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StreamOf(*row.entry), row.stream);
        ExpectReadsBack(*row.entry, row.stream);
    }
}

// These entries store the body of their record unchanged and with no length in front, so the
// stream equals the body. A code fixes both the record type and the size: code 15 stands for type
// 27 with 12 bytes.
TEST(StoreEntries, RecordEntriesKeepTheBody)
{
    struct Case
    {
        std::int32_t code;
        std::uint16_t type;
        std::size_t size;
    };
    const Case cases[] = {
        {1, 255, 168}, {5, 76, 32},  {6, 77, 18},  {7, 78, 168}, {11, 3, 38},
        {13, 74, 26},  {14, 43, 24}, {15, 27, 12}, {16, 73, 42}, {18, 67, 94},
        {19, 65, 36},  {27, 86, 4},  {28, 87, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(tRecordEntry::RecordTypeOf(c.code), c.type);
        const Bytes body = Pattern(c.size, static_cast<std::uint8_t>(c.code));
        const std::unique_ptr<tRVXRecord> record = CreateRVXRecord(c.type);
        tRVXMemoryFile file(body);
        ASSERT_EQ(record->ReadBody(file, static_cast<std::int32_t>(c.size)), 0);
        const tRecordEntry entry(c.code, *record);
        EXPECT_EQ(entry.GetType(), c.code);
        EXPECT_EQ(StreamOf(entry), body);
        ExpectReadsBack(entry, body);
    }
    EXPECT_EQ(tHeaderEntry().GetType(), 1);
}

TEST(StoreEntries, EveryCodeHasItsEntry)
{
    tFeatureStore store(0, [] { return CtTime(); });
    // The range runs past both ends of the known codes and through the gap at 22. For a code
    // without an entry the store answers null; it does not fall back on a raw entry.
    for (std::int32_t code = -2; code < 1002; ++code) {
        const bool known = (code >= 1 && code <= 28 && code != 22) || code == 999;
        const auto entry = store.CreateEntry(code);
        ASSERT_EQ(entry != nullptr, known) << code;
        if (entry) {
            EXPECT_EQ(entry->GetType(), code);
            EXPECT_EQ(entry->Clone()->GetType(), code);
        }
    }
    // Made empty: a feature start keeps the lead word 4, a raw record the raw type.
    EXPECT_EQ(StreamOf(*store.CreateEntry(2)),
              Concat({Hex("0400"), Zeros(10 + 10 + 46), Hex("ffffffff ffffffffffffffff")}));
    EXPECT_EQ(StreamOf(*store.CreateEntry(999)), Hex("ff0f 00000000"));
    // An empty height offset is not all zeros: between the two zero heights stand an E with a
    // blank, and a V.
    EXPECT_EQ(StreamOf(*store.CreateEntry(3)), Hex("0000000000000000 452000 56 0000000000000000"));
    // The three floats of an empty timed point share one filler value instead of 0, and its time
    // is unset.
    EXPECT_EQ(StreamOf(*store.CreateEntry(23)),
              Hex("9976967e 9976967e 9976967e 00000000 ffffffffffffffff 0000 000000000000"));
}

TEST(StoreEntries, NotesHoldUpTo255Bytes)
{
    // The field of 256 bytes needs room for a closing zero, so 255 bytes are the longest text. A
    // longer one is refused whole, not cut, and the old text stays.
    tNoteEntry note;
    const std::string longest(255, 'n');
    ASSERT_TRUE(note.SetText(longest));
    const Bytes stream = StreamOf(note);
    ASSERT_EQ(stream.size(), 256u + 8u);
    EXPECT_EQ(stream[255], 0);
    tNoteEntry back;
    ASSERT_TRUE(velmor::test::ReadFrom(back, stream));
    EXPECT_EQ(back.GetText(), longest);

    EXPECT_FALSE(note.SetText(std::string(256, 'x')));
    EXPECT_EQ(note.GetText(), longest);

    // A text that already begins with a colon gets no second one. An added colon counts towards
    // the limit, so 254 letters pass as 255 bytes.
    tColonNoteEntry colon;
    ASSERT_TRUE(colon.SetText(":already"));
    EXPECT_EQ(colon.GetText(), ":already");
    EXPECT_TRUE(colon.SetText(std::string(254, 'c')));
    EXPECT_EQ(colon.GetText().size(), 255u);
    EXPECT_FALSE(colon.SetText(std::string(255, 'c')));  // 256 with its colon
    EXPECT_TRUE(colon.SetText(":" + std::string(254, 'c')));

    // A damaged field without a zero byte reads whole.
    tNoteEntry full;
    ASSERT_TRUE(velmor::test::ReadFrom(full, Concat({Bytes(256, 'f'), Zeros(8)})));
    EXPECT_EQ(full.GetText().size(), 256u);
}

TEST(StoreEntries, SourceFileMarkers)
{
    struct Case
    {
        const char* text;
        const char* name;  // null: no entry
    };
    // A marker is three stars, a path without stars, and three stars again. Six stars alone give
    // an empty name, but five are too few, since the opening and closing stars cannot overlap. A
    // star inside the path or a fourth at the end gives no entry.
    const Case cases[] = {
        {"***C:\\GPS\\Data\\R061512A.SSF***", "R061512A.SSF"},
        {"***/home/u/site.ssf***", "site.ssf"},
        {"***plain***", "plain"},
        {"******", ""},
        {"***C:\\GPS\\R061512A.SSF", nullptr},
        {"***a***b***", nullptr},
        {"***a****", nullptr},
        {"**a***", nullptr},
        {"*****", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto entry = tSourceFileEntry::FromMarker(c.text);
        ASSERT_EQ(entry != nullptr, c.name != nullptr);
        if (entry) {
            EXPECT_EQ(entry->GetName(), c.name);
        }
    }
    EXPECT_EQ(tSourceFileEntry().GetDisplayText(), QString());
}

TEST(StoreEntries, GroupsKeepTwelveItems)
{
    // A header announcing 15 items keeps 12 and says 12.
    const Bytes header = RvxBody(18).F64(0, 1000.0).U8(16, 15).Get();
    tDoubleItemGroupEntry group(RecordFrom<tRVXMeasurementHeaderRecord>(header));
    // A second part before any first part goes nowhere.
    group.AddSecondItem(RecordFrom<tRVXMeasurementSecondItemRecord>(Pattern(22, 1)));
    // The numbers 1 to 15 show which items are kept: index 11 holds 12, so the first twelve stay
    // and the last three are dropped.
    for (int i = 0; i < 15; ++i) {
        group.AddFirstItem(RecordFrom<tRVXMeasurementItemRecord>(
            RvxBody(30).U8(0, static_cast<std::uint8_t>(i + 1)).Get()));
    }
    EXPECT_EQ(group.GetItemCount(), 12);
    EXPECT_EQ(group.GetStoredCount(), 12);
    EXPECT_EQ(group.GetHeaderRecord().GetItemCount(), 12);
    tRVXMeasurementItemRecord item;
    ASSERT_TRUE(group.GetFirstItem(11, item));
    EXPECT_EQ(item.GetSatellite(), 12);
    EXPECT_FALSE(group.GetFirstItem(12, item));
    tRVXMeasurementSecondItemRecord second;
    // Item 0 is there but has no second part. The part added too early must not have been held
    // back for it.
    EXPECT_FALSE(group.GetSecondItem(0, second));
    const Bytes stream = StreamOf(group);
    // 18 + 12 * 30 + 12 * 22 + 2 is 644, however many items are set. The second parts begin at 18
    // + 360, and the first of their slots is still zero.
    EXPECT_EQ(stream.size(), 644u);
    EXPECT_EQ(Bytes(stream.begin() + 360 + 18, stream.begin() + 360 + 18 + 22), Zeros(22));

    // No item is added here, so the count comes from the header: 200 is lowered to 12, in the
    // header too, where it is the top byte of the first 32-bit word. The size is 10 + 12 * 20 + 2.
    const Bytes satellitesHeader = RvxBody(10).U8(3, 200).Get();
    tItemGroupEntry satellites(RecordFrom<tRVXSatelliteGroupHeaderRecord>(satellitesHeader));
    EXPECT_EQ(satellites.GetItemCount(), 12);
    EXPECT_EQ(satellites.GetHeader().first >> 24, 12u);
    EXPECT_EQ(StreamOf(satellites).size(), 252u);
}

TEST(StoreEntries, DamagedCountsFailTheRead)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<tStoreEntry> entry;
        Bytes stream;
    };
    // The streams with a count that is too high are otherwise complete, so the read fails on the
    // count and not for want of bytes: 13 satellites come with all their 26 bytes. The two raw
    // lengths are the largest signed 32-bit number and -2.
    const Case cases[] = {
        {"13 satellites", std::make_shared<tPrecisionEntry>(), Concat({Hex("0d"), Zeros(26)})},
        {"13 satellites with a mode", std::make_shared<tPrecisionModeEntry>(),
         Concat({Hex("0d"), Zeros(27)})},
        {"group of 13", std::make_shared<tDoubleItemGroupEntry>(),
         Concat({Zeros(642), Hex("0d 00")})},
        {"group storing more than it announces", std::make_shared<tItemGroupEntry>(),
         Concat({Zeros(250), Hex("02 03")})},
        {"timed text longer than the file", std::make_shared<tTimedTextEntry>(),
         Concat({Zeros(12), Hex("ffff 41")})},
        {"raw body longer than the file", std::make_shared<tRawRecordEntry>(),
         Hex("2301 ffffff7f 41")},
        {"raw body of negative length", std::make_shared<tRawRecordEntry>(),
         Hex("2301 feffffff 41")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRVXMemoryFile file(c.stream);
        EXPECT_EQ(c.entry->Read(file).GetCode(), tFileStatus::kReadFailed);
    }
}

TEST(StoreEntries, PrecisionSummaries)
{
    // The first number of a summary is the count of satellites, 4 here and 5 below. Without a mode
    // byte the second is 0.
    const tPrecisionEntry four(RecordFrom<tRVXSatelliteListRecord>(Hex("0500 0c00 1100 0200")));
    EXPECT_TRUE(four.GetSummary() == tPrecisionSummary(4, 0, 2));  // (4, 4)
    const tPrecisionModeEntry mode(
        RecordFrom<tRVXSatelliteModeListRecord>(Hex("fb 00 0500 0c00 1100 0200 0300")));
    // Mode byte 0xfb AND 7 is 3: mode 1, and 3 below 5 sets the flag.
    EXPECT_TRUE(mode.GetSummary() == tPrecisionSummary(5, 1, 1));
}

TEST(StoreEntries, EnteredPositionFlags)
{
    struct Case
    {
        const char* name;
        std::uint8_t base, extra, manual, modePresent, modeFirst, modeKnown;
        std::int32_t flags;
        double z;
    };
    // The inputs add their bits: base gives 0x022, extra 0x082, and a mode 0x022 together with
    // 0x100 if known and first, 0x200 if known and not first, 0x040 if unknown. Shared bits count
    // once, so extra with a known mode that is not first is 0x082 | 0x222 = 0x2a2. Manual gives
    // 0x008 and keeps the offset of 3 away, so 10 stays 10 where the other rows get 7.
    const Case cases[] = {
        {"nothing set", 0, 0, 0, 0, 0, 0, 0x000, 7.0},
        {"base", 1, 0, 0, 0, 0, 0, 0x022, 7.0},
        {"mode known, first", 0, 0, 0, 1, 1, 1, 0x122, 7.0},
        {"mode known, not first", 1, 0, 0, 1, 0, 1, 0x222, 7.0},
        {"mode unknown", 0, 0, 0, 1, 1, 0, 0x062, 7.0},
        {"extra", 0, 1, 0, 0, 0, 0, 0x082, 7.0},
        {"extra and mode", 0, 1, 0, 1, 0, 1, 0x2a2, 7.0},
        {"manual keeps its height", 0, 0, 1, 0, 0, 0, 0x008, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tCapturePosition input;
        input.x = 1.0;
        input.y = 2.0;
        input.z = 10.0;
        input.time = kBase;
        input.baseFlag = c.base;
        input.extraFlag = c.extra;
        input.manualFlag = c.manual;
        input.modePresent = c.modePresent;
        input.modeFirst = c.modeFirst;
        input.modeKnown = c.modeKnown;
        const tPositionEntry entry = tPositionEntry::MakeFromInput(input, 3.0, true);
        EXPECT_EQ(entry.GetFlags(), c.flags);
        EXPECT_EQ(entry.GetPoint().z, c.z);
        EXPECT_FALSE(entry.HasQuality());
        EXPECT_EQ(StreamOf(entry).size(), 49u);
    }
    tCapturePosition input;
    input.hasQuality = 1;
    input.quality.values[0] = 0.25;
    // The last argument decides whether quality is kept. With false it is dropped, even though the
    // input says it has some.
    EXPECT_TRUE(tPositionEntry::MakeFromInput(input, 0.0, true).HasQuality());
    EXPECT_EQ(tPositionEntry::MakeFromInput(input, 0.0, true).GetQuality().values[0], 0.25);
    EXPECT_FALSE(tPositionEntry::MakeFromInput(input, 0.0, false).HasQuality());

    // The entries in force are kept only for a height the offset adjusts.
    tPositionEntry adjusted = tPositionEntry::MakeFromInput(tCapturePosition(), 0.0, false);
    adjusted.SetPrecisionEntry(4);
    adjusted.SetRecord43Entry(5);
    EXPECT_EQ(adjusted.GetPrecisionEntry(), 4);
    EXPECT_EQ(adjusted.GetRecord43Entry(), 5);
    // The offset is 0.0 both above and here, so the manual flag decides and not the size of the
    // offset. The source file index is not bound to this rule and stays.
    input.manualFlag = 1;
    tPositionEntry manual = tPositionEntry::MakeFromInput(input, 0.0, false);
    manual.SetPrecisionEntry(4);
    manual.SetRecord43Entry(5);
    manual.SetSourceFileEntry(6);
    EXPECT_EQ(manual.GetPrecisionEntry(), -1);
    EXPECT_EQ(manual.GetRecord43Entry(), -1);
    EXPECT_EQ(manual.GetSourceFileEntry(), 6);
}

}  // namespace
