/*
 * Builds small backdrop files byte by byte, runs them through tFastBackdropReader and checks the
 * status codes and the primitives left in the list. Read does a whole pass in its constructor:
 * header, then records, then the reader's findings are copied out, because the reader dies with
 * the constructor. The table cases share one pattern, a byte layout with its two answers and the
 * number of primitives kept. The separate tests look at position, sorting, cancelling, text
 * decoding and truncation. Primitives read before a failure stay in the list.
 */
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/support/FastBackdropBytes.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using velmor::test::FbkBytes;
using velmor::test::FbkHeaderFields;

// A header with a 100 by 100 extent; fields not set here keep their defaults. The count is what
// the header claims, so a case can make it disagree with the records that follow.
FbkHeaderFields Counting(std::uint32_t count)
{
    FbkHeaderFields h;
    h.x2 = 100;
    h.y2 = 100;
    h.count = count;
    return h;
}

/// The bytes read into a backdrop list: ReadHeader, then (unless it
/// refused the signature) ReadRecords.
struct Read
{
    explicit Read(const QByteArray& bytes,
                  tFastBackdropReader::tProgress progress = nullptr,
                  void* user = nullptr)
    {
        // QBuffer ignores setData while it is open, so the bytes go in first.
        buffer.setData(bytes);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        tFastBackdropReader reader(buffer, list);
        reader.SetProgress(progress, user);
        header = reader.ReadHeader();
        // Taken between the two calls, since ReadRecords moves the position on.
        positionAfterHeader = buffer.pos();
        // Other header answers still go on to the records: a version 7 header gives 0x8105000D and
        // its point is read all the same. On a refusal records stays 0.
        if (header != 0x8105000Cu) {
            records = reader.ReadRecords();
        }
        description = reader.GetDescription();
        nonFinite = reader.GetNonFiniteCount();
        outOfOrder = reader.WasOutOfOrder();
        tooWide = reader.WasTooWide();
        // These pointers come from list, a member of the same object, so use them only while this
        // Read is alive.
        list.CollectAll(primitives);
    }

    QBuffer buffer;
    tBackdropDisplayList list;
    std::uint32_t header = 0;
    std::uint32_t records = 0;
    qint64 positionAfterHeader = 0;
    QString description;
    std::uint32_t nonFinite = 0;
    bool outOfOrder = false;
    bool tooWide = false;
    std::vector<tFBKPrimitive*> primitives;
};

struct ReaderCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    QByteArray bytes;
    std::uint32_t header;
    // Not compared when header is 0x8105000C, so such rows just hold 0.
    std::uint32_t records;
    std::size_t primitives;
};

class ReaderTable : public ::testing::TestWithParam<ReaderCase>
{};

TEST_P(ReaderTable, ReadsOrStopsAsTheLayoutSays)
{
    const ReaderCase& c = GetParam();
    const Read read(c.bytes);
    EXPECT_EQ(read.header, c.header);
    if (c.header != 0x8105000Cu) {
        EXPECT_EQ(read.records, c.records);
    }
    EXPECT_EQ(read.primitives.size(), c.primitives);
}

// Points lie at (0, 0), (1, 1) and so on. Points(10, 9) is one record short of its header's count
// and gives 0x80070026 with nine primitives kept.
QByteArray Points(std::uint32_t count, int points)
{
    FbkBytes b;
    b.Header(Counting(count)).Opening();
    for (int i = 0; i < points; ++i) {
        b.PointRecord(0, 1, i, i);
    }
    return b.Get();
}

// Calls records once, after the header and the opening records, so a case spells out just the part
// it is about.
QByteArray Build(std::uint32_t count, const std::function<void(FbkBytes&)>& records)
{
    FbkBytes b;
    b.Header(Counting(count)).Opening();
    records(b);
    return b.Get();
}

// Differs from Counting(1) in the version alone, so a header answer other than 0 comes from that.
FbkHeaderFields Version7()
{
    FbkHeaderFields h = Counting(1);
    h.version = 7;
    return h;
}

// The accepted pair is lead 0 with signature 0xFFDDCCAA, which lies in the file as AA CC DD FF;
// the cases spoil one of the two at a time.
FbkHeaderFields Lead(std::uint8_t lead, std::uint32_t signature)
{
    FbkHeaderFields h = Counting(1);
    h.lead = lead;
    h.signature = signature;
    return h;
}

// Sets just the header's flag; the caller has to append the tag 28 record with the data right
// after the header.
FbkHeaderFields WithOwnerData()
{
    FbkHeaderFields h = Counting(0);
    h.ownerData = true;
    return h;
}

// Skipped records do not count toward the header's count: Sized7Skipped claims 1, holds a tag 7
// besides its point and answers 0. Non-finite ones do count: three claimed, one kept, answer 0. A
// sized record running past the end closes the list without error, while a point, segment or
// polyline record cut short gives 0x8105000E. OnlySixBytes is one byte short of the seven
// ReadHeader checks first. LayerTableCutShort announces three entries of 76 bytes and ends 40
// bytes into the second.
INSTANTIATE_TEST_SUITE_P(
    Files,
    ReaderTable,
    ::testing::Values(
        ReaderCase{"EndsAfterTag3", Points(0, 0), 0, 0, 0},
        ReaderCase{"NineOfTen", Points(10, 9), 0, 0x80070026u, 9},
        ReaderCase{
            "Sized7Skipped",
            Build(1, [](FbkBytes& b) { b.U8(7).U32(12).Text({}, 12).PointRecord(0, 0, 1, 1); }), 0,
            0, 1},
        ReaderCase{
            "SizedPastTheEnd",
            Build(1, [](FbkBytes& b) { b.PointRecord(0, 0, 1, 1).U8(9).U32(1000).U8(1).U8(2); }), 0,
            0, 1},
        ReaderCase{"UnknownTagsSkipped",
                   Build(1,
                         [](FbkBytes& b) {
                             // Tag 28 carries two bytes, tag 200 none and tag 23 three. Each
                             // length must be followed exactly, or the next tag would be taken
                             // from the wrong byte.
                             b.U8(28).U32(2).U16(0).U8(200).U32(0).PointRecord(0, 0, 1, 1);
                             b.U8(23).U32(3).U8(1).U8(2).U8(3);
                         }),
                   0, 0, 1},
        ReaderCase{"Version7StillReads",
                   FbkBytes().Header(Version7()).Opening().PointRecord(0, 0, 1, 1).Get(),
                   0x8105000Du, 0, 1},
        ReaderCase{"Tag27IsAText",
                   Build(1,
                         [](FbkBytes& b) {
                             // The text's length, 2, counts its bytes, and no terminator follows.
                             b.U8(27).U8(0).U8(1).U8(1).F32(0).F32(2).Point(1, 1);
                             b.Extent(1, 1, 3, 3).U16(2).U8('A').U8('b');
                         }),
                   0, 0, 1},
        ReaderCase{
            "Tag0Stops",
            Build(2, [](FbkBytes& b) { b.PointRecord(0, 0, 1, 1).U8(0).PointRecord(0, 0, 2, 2); }),
            0, 0x8105000Eu, 1},
        ReaderCase{"BadLeadByte", FbkBytes().Header(Lead(1, 0xFFDDCCAAu)).Get(), 0x8105000Cu, 0, 0},
        ReaderCase{"BadSignature", FbkBytes().Header(Lead(0, 0xFFDDCCABu)).Get(), 0x8105000Cu, 0,
                   0},
        ReaderCase{"OnlySixBytes", QByteArray::fromHex("00AACCDDFF06"), 0x8105000Cu, 0, 0},
        ReaderCase{"HeaderCutShort", FbkBytes().Header(Counting(0)).Get().left(700), 0x8105000Eu,
                   0x8105000Eu, 0},
        ReaderCase{"TruncatedLastRecord",
                   Build(2, [](FbkBytes& b) { b.PointRecord(0, 0, 1, 1).Segment(0, 2, 2, 3, 3); })
                       .chopped(9),
                   0, 0x8105000Eu, 1},
        ReaderCase{"OwnerDataBeyondTheFile",
                   FbkBytes().Header(WithOwnerData()).U8(28).U32(0xFFFFFFF0u).Text("abc", 3).Get(),
                   0x8105000Eu, 0x8105000Eu, 0},
        ReaderCase{"HugeCountSmallFile", Points(0xFFFFFFFFu, 1), 0, 0x80070026u, 1},
        ReaderCase{"PointCountBeyondTheFile",
                   Build(1,
                         [](FbkBytes& b) {
                             // 65535 points would take 1,048,560 bytes at 16 each, and two points
                             // follow. Nothing of this polyline is kept.
                             b.U8(20).U8(0).U8(1).U8(1).U8(0).Extent(0, 0, 1, 1).U16(65535);
                             b.Point(0, 0).Point(1, 1);
                         }),
                   0, 0x8105000Eu, 0},
        ReaderCase{"LayerTableCutShort",
                   FbkBytes()
                       .Header(Counting(0))
                       .U8(1)
                       .U32(0)
                       .U8(2)
                       .U8(3)
                       .Text("a", 76)
                       .Text("b", 40)
                       .Get(),
                   0, 0x8105000Eu, 0},
        ReaderCase{"NotFiniteCountedNotKept",
                   Build(3,
                         [](FbkBytes& b) {
                             // One bad coordinate is enough to drop a record: a NaN x here, an
                             // infinite end point below.
                             b.PointRecord(0, 0, std::numeric_limits<double>::quiet_NaN(), 1);
                             b.Segment(0, 1, 1, std::numeric_limits<double>::infinity(), 1);
                             b.PointRecord(0, 0, 2, 2);
                         }),
                   0, 0, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// Lead byte and signature take five of the seven bytes. Nothing further is read, although a whole
// header and the opening records are there.
TEST(FastBackdropReader, ARefusedSignatureReadsSevenBytes)
{
    const Read read(FbkBytes().Header(Lead(0, 0x12345678u)).Opening().Get());
    EXPECT_EQ(read.header, 0x8105000Cu);
    EXPECT_EQ(read.positionAfterHeader, 7);
}

// The left edges come as 5, 1, 5, 0 and leave as 0, 1, 5, 5. The sort has to be stable, so colour
// 0 stays before colour 2, and the segment's width replaces the smaller one from the header.
TEST(FastBackdropReader, RecordsOutOfOrderOrTooWideAreSortedAndWidened)
{
    // Header width 1; a segment 10 wide at the end, points out of order.
    FbkHeaderFields h = Counting(4);
    h.width = 1;
    const QByteArray bytes = FbkBytes()
                                 .Header(h)
                                 .Opening()
                                 .PointRecord(0, 0, 5, 0)
                                 .PointRecord(0, 1, 1, 0)
                                 .PointRecord(0, 2, 5, 1)  // equal edge: stays after the first
                                 .Segment(0, 0, 0, 10, 0)
                                 .Get();
    Read read(bytes);
    EXPECT_EQ(read.records, 0u);
    EXPECT_TRUE(read.outOfOrder);
    EXPECT_TRUE(read.tooWide);
    EXPECT_EQ(read.list.GetLargestWidth(), 10.0);
    ASSERT_EQ(read.primitives.size(), 4u);
    EXPECT_EQ(read.primitives[0]->GetTag(), 17);
    EXPECT_EQ(dynamic_cast<tFBKPoint&>(*read.primitives[1]).GetColour(), 1);
    EXPECT_EQ(dynamic_cast<tFBKPoint&>(*read.primitives[2]).GetColour(), 0);
    EXPECT_EQ(dynamic_cast<tFBKPoint&>(*read.primitives[3]).GetColour(), 2);
}

// A non-zero answer from the callback stops reading with 0x81050010. The callback runs after a
// record is taken in, so stopping at the fourth call leaves the first point in the list.
TEST(FastBackdropReader, CancelKeepsWhatWasRead)
{
    int calls = 0;
    const Read read(
        Points(3, 3),
        [](void* user, std::uint64_t) { return ++*static_cast<int*>(user) >= 1 ? 1 : 0; }, &calls);
    // Tags 1, 2 and 3 are records too: the first answer comes after tag 1.
    EXPECT_EQ(read.records, 0x81050010u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(read.primitives.empty());

    int seen = 0;
    const Read later(
        Points(3, 3),
        [](void* user, std::uint64_t) { return ++*static_cast<int*>(user) == 4 ? 1 : 0; }, &seen);
    EXPECT_EQ(later.records, 0x81050010u);
    EXPECT_EQ(later.primitives.size(), 1u);
}

// Bytes 93, 94 and E9 hex are curly quotes and é in Windows-1252 but, placed as here, not valid
// UTF-8. The description and the layer names both get this fallback.
TEST(FastBackdropReader, TextsThatAreNotUtf8AreWindows1252)
{
    FbkHeaderFields h = Counting(0);
    h.description = "\x93quoted\x94 caf\xE9";
    const QByteArray name = QByteArray(32, 'n');  // fills its field, no terminator
    const QByteArray bytes = FbkBytes()
                                 .Header(h)
                                 .U8(1)
                                 .U32(0)
                                 .U8(2)
                                 .U8(2)
                                 .Text(name, 32)
                                 .U32(0)
                                 .U32(0)
                                 .Extent(0, 0, 1, 1)
                                 .U32(7)
                                 .Text("caf\xE9", 32)
                                 .U32(0)
                                 .U32(0)
                                 .Extent(0, 0, 1, 1)
                                 .U32(8)
                                 .U8(3)
                                 .U32(1)
                                 .U8(0)
                                 .Get();
    Read read(bytes);
    EXPECT_EQ(read.records, 0u);
    EXPECT_EQ(read.description, QStringLiteral("\u201Cquoted\u201D caf\u00E9"));
    EXPECT_EQ(read.list.GetLayerCount(), 2);
    // Of the 32 bytes 31 are kept: the last is the terminator's place even when it holds a letter.
    EXPECT_EQ(read.list.GetLayerName(0), QString(31, QLatin1Char('n')));
    EXPECT_EQ(read.list.GetLayerName(1), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(read.list.GetLayerUserValue(1), 8u);
}

TEST(FastBackdropReader, ATruncatedRecordKeepsTheOnesBefore)
{
    const QByteArray whole = Build(2, [](FbkBytes& b) {
        b.PointRecord(3, 4, 1, 2).U8(20).U8(0).U8(1).U8(1).U8(0).Extent(0, 0, 1, 1).U16(2);
        b.Point(0, 0).Point(1, 1);
    });
    // The last record has 71 bytes: 39 up to and including the point count, then two points of 16.
    // The cuts run 1, 8 and on to 64, so they end inside it; a cut of 71 would remove it whole and
    // leave a count error instead.
    for (qsizetype cut = 1; cut < 39 + 32; cut += 7) {
        const Read read(whole.chopped(cut));
        EXPECT_EQ(read.records, 0x8105000Eu) << cut;
        ASSERT_EQ(read.primitives.size(), 1u) << cut;
        EXPECT_EQ(dynamic_cast<tFBKPoint&>(*read.primitives[0]).GetPoint(), QPointF(1, 2));
    }
}

}  // namespace
