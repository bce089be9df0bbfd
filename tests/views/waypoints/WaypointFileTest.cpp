/*
 * Checks waypoint files byte by byte in both directions. Expected files are put together from
 * single records with the Rvx builders: FileStart() gives the records in front and
 * AddWaypointRecords() those of one waypoint. Write() runs the fixture's list through
 * CWaypointFileWriter into memory for comparison. The reading tests save bytes to disk, open them
 * through the list and look at the waypoints or at the message shown.
 */
#include "data/rvx/RVXMemoryFile.h"
#include "data/support/RvxBytes.h"
#include "data/support/SurveyFixtures.h"
#include "views/waypoints/WaypointFile.h"
#include "views/waypoints/WaypointTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor::test;

namespace {

// 1980-01-06 00:00:00 UTC, the start of GPS week 0, in Unix seconds.
constexpr std::int64_t kGpsEpochUnix = 315'964'800;
constexpr std::int64_t kBase = 1'906'545'600;  // 2030-06-01 08:00:00 UTC

/// The header body as the format's table gives it.
Bytes HeaderBody(std::int32_t start,
                 std::int32_t end,
                 std::int32_t live,
                 double x,
                 double y,
                 double z)
{
    // The header also holds the start as GPS week and seconds of the week, computed here without
    // leap seconds. kBase gives 1590580800, which is week 2629 and 561600 seconds.
    const std::int64_t gps = start - kGpsEpochUnix;
    // The first argument of each setter is an offset into the 168-byte body. The count of live
    // waypoints is stored twice: in 16 bits at 94, where a count above 65534 becomes 0, and in 32
    // bits at 134.
    return RvxBody(168)
        .U16(0, 331)
        .U16(2, 0x81C0)
        .Chars(4, "Waypoint file from Wendelmoor Velmor")
        .I32(86, start)
        .I32(90, end)
        .U16(94, live > 65534 ? 0 : static_cast<std::uint16_t>(live))
        .I16(96, static_cast<std::int16_t>(gps / 604800))
        .F64(98, static_cast<double>(gps % 604800))
        .F64(106, x)
        .F64(114, y)
        .F64(122, z)
        .I32(134, live)
        .Get();
}

// Gives the records that come before the first waypoint: the header, a record 51 and the two
// definitions, closed by a record 53. ZAAB names ZAAA as its parent. The builder is returned, not
// the bytes, so a test can append waypoints.
RvxBytes FileStart(std::int32_t start, std::int32_t end, std::int32_t live, tPoint3 origin)
{
    RvxBytes file;
    file.Record(255, HeaderBody(start, end, live, origin.x, origin.y, origin.z))
        .Record(51, RvxBody(78)
                        .U16(0, 5)
                        .Chars(2, "Wendelmoor Velmor")
                        .I32(24, start)
                        .Chars(28, "Waypoint file from Wendelmoor Velmor"))
        .Record(52,
                RvxBody(94).Chars(0, "ZAAA").Chars(4, "Waypoint").U8(84, 0x20).Chars(86, "    "))
        .Record(52, RvxBody(94).Chars(0, "ZAAB").Chars(4, "Name").U8(84, 0x40).Chars(86, "ZAAA"))
        .Record(53, Zeros(2));
    return file;
}

// Adds the five records of one waypoint in their fixed order, from the opening 48 to the closing
// 49. The time offset in seconds is repeated in records 48, 50 and 29 and must agree. The
// coordinates are differences from the origin in the header, as floats. The stored name length
// leaves out the zero byte that follows the name.
void AddWaypointRecords(RvxBytes& file,
                        float offset,
                        int index,
                        std::string_view name,
                        float dx,
                        float dy,
                        float dz,
                        std::uint16_t code)
{
    file.Record(48, RvxBody(12).U16(0, 4).U8(2, 1).F32(4, offset))
        .Record(50, RvxBody(10).Chars(0, "ZAAA").F32(4, offset))
        .Record(249, RvxBody(10)
                         .Chars(0, "ZAAB")
                         .F32(4, static_cast<float>(index))
                         .U16(8, static_cast<std::uint16_t>(name.size()))
                         .Append(name)
                         .AppendU8(0))
        .Record(29, RvxBody(18).F32(0, dx).F32(4, dy).F32(8, dz).F32(12, offset).U16(16, code))
        .Record(49, Zeros(2));
}

Bytes Truncated(Bytes bytes, std::size_t cut)
{
    // The cut must not exceed the size, as the unsigned subtraction would wrap round.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

class WaypointFileTest
    : public ::testing::Test
    , public WaypointListFixture
{
protected:
    Bytes Write()
    {
        // The sink keeps the file in memory, so the written bytes can be compared without touching
        // the disk. Run() returns 0 on success.
        tRVXMemoryFile sink;
        CWaypointFileWriter writer(sink, List(), nullptr);
        EXPECT_EQ(writer.Run(), 0);
        return sink.GetBytes();
    }
};

}  // namespace

TEST_F(WaypointFileTest, AnEmptyListWritesTheHeaderRecordsWithTheTimeNow)
{
    // Without waypoints the header takes the current time, which cannot be predicted. It is
    // therefore enclosed between two readings, then taken from the bytes to build the expected
    // file.
    const std::int64_t before = CtTime::GetUtcNow().GetUnixSeconds();
    const Bytes bytes = Write();
    const std::int64_t after = CtTime::GetUtcNow().GetUnixSeconds();
    ASSERT_GT(bytes.size(), 94U);
    std::int32_t start = 0;
    // The record header takes 4 bytes and the start lies at 86 in the body. The size check above
    // covers these 94 bytes, and memcpy avoids a read from an unaligned address.
    std::memcpy(&start, bytes.data() + 4 + 86, 4);
    EXPECT_GE(start, before);
    EXPECT_LE(start, after);
    EXPECT_EQ(bytes, FileStart(start, start, 0, {0, 0, 0}).Get());
}

// The second waypoint is the earliest of the three and lies elsewhere, so the start time would
// differ if the deleted entry still had an influence.
TEST_F(WaypointFileTest, TwoWaypointsAndADeletedOneWriteTheirRecords)
{
    ASSERT_TRUE(List().Add(MakeWaypoint(0.9, -1.5, 100.0, u"first"_qs, kBase + 10, 2'500'000, 8)));
    ASSERT_TRUE(List().Add(MakeWaypoint(5.0, 5.0, 5.0, u"gone"_qs, kBase - 100)));
    ASSERT_TRUE(List().Add(MakeWaypoint(0.9, -1.25, 90.0, u"Ä2"_qs, kBase + 70, 0, 3)));
    ASSERT_TRUE(List().Delete(1));

    // The base is the earliest live time cut to its second; the origin the
    // first live waypoint; the deleted one neither counts nor is written.
    RvxBytes expected = FileStart(kBase + 10, kBase + 70, 2, {0.9, -1.5, 100.0});
    // 2500000 ticks of 100 ns are 0.25 s after the base. The differences are zero because this
    // waypoint is the origin.
    AddWaypointRecords(expected, 0.25F, 0, "first", 0, 0, 0, 8);
    // 60 is kBase + 70 less the base of kBase + 10. The index stays 2, as deleting does not
    // renumber. The literal is split because a hex escape would otherwise take the digit 2 as part
    // of itself.
    AddWaypointRecords(expected, 60.0F, 2,
                       "\xC3\x84"
                       "2",
                       0, static_cast<float>(-1.25 - -1.5), -10.0F, 3);
    EXPECT_EQ(Write(), expected.Get());
}

// 65535 is the smallest count for which the 16-bit field is 0, so the true number is found in the
// 32-bit field alone.
TEST_F(WaypointFileTest, ACountAbove65534LeavesTheShortCountZero)
{
    for (int i = 0; i < 65535; ++i) {
        ASSERT_TRUE(List().Add(MakeWaypoint(1.0, 1.0, 1.0, u"w"_qs, kBase)));
    }
    const Bytes bytes = Write();
    const Bytes header = HeaderBody(kBase, kBase, 65535, 1.0, 1.0, 1.0);
    ASSERT_GT(bytes.size(), 4 + header.size());
    EXPECT_EQ(
        Bytes(bytes.begin() + 4, bytes.begin() + 4 + static_cast<std::ptrdiff_t>(header.size())),
        header);
    // The waypoints take the same number of bytes each, so the file size follows from one of them:
    // the start records plus 65535 times the growth caused by a single waypoint.
    RvxBytes one = FileStart(kBase, kBase, 1, {1, 1, 1});
    const std::size_t prefix = one.Size();
    AddWaypointRecords(one, 0, 0, "w", 0, 0, 0, 8);
    EXPECT_EQ(bytes.size(), prefix + 65535 * (one.Size() - prefix));
}

// Times are kept as float seconds after the base, and a float holds whole numbers exactly up to
// 2^24, the offset of the last waypoint. The float next to 0.7 is slightly below it, about
// 6999999.88 ticks, so reading must round to get 7000000 back; cutting would lose a tick.
TEST_F(WaypointFileTest, WriteReadWriteGivesTheSameBytesAndExactTimes)
{
    // An older waypoint than the first and a base with a fraction of a
    // second: every time comes back to the tick, up to 2^24 s after the base.
    const std::vector<CWaypoint> waypoints = {
        MakeWaypoint(0.5, 0.25, 10.0, u"later"_qs, kBase + 3600, 0, 12),
        MakeWaypoint(0.5, 0.25, 11.0, u"older, fractional"_qs, kBase, 7'000'000),
        MakeWaypoint(0.5, 0.25, 12.0, u"far"_qs, kBase + (1 << 24)),
    };
    for (const CWaypoint& waypoint : waypoints) {
        ASSERT_TRUE(List().Add(waypoint));
    }
    const Bytes first = Write();
    const QString path = File(u"round.wpt"_qs);
    ASSERT_TRUE(WriteBytes(path, first));
    List().CloseFile();
    ASSERT_TRUE(List().Open(path));
    EXPECT_TRUE(Boxes().Boxes().empty());
    ASSERT_EQ(List().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CWaypoint read;
        ASSERT_TRUE(List().GetWaypoint(read, i));
        const CWaypoint& was = waypoints[static_cast<std::size_t>(i)];
        EXPECT_EQ(read.name, was.name);
        EXPECT_EQ(read.GetCode(), was.GetCode());
        EXPECT_EQ(read.index, i);
        // Exact comparison is possible because the differences from the origin, 0 for x and 0, 1
        // and 2 for the height, have no rounding error as floats.
        EXPECT_EQ(read.point.x, was.point.x);
        EXPECT_EQ(read.point.z, was.point.z);
        EXPECT_EQ(read.time.GetFileTime(), was.time.GetFileTime());
    }
    // Writes the list that was read back, so a value lost or altered on the way would show as a
    // different byte.
    EXPECT_EQ(Write(), first);
}

// The waypoint without a place comes first, the position from which the origin is taken in the
// tests above. Its missing values must not spoil the places of the others.
TEST_F(WaypointFileTest, UnsetPlacesAndHeightsReadBackUnset)
{
    // An import may add waypoints without a place or without a height.
    const std::vector<CWaypoint> waypoints = {
        MakeWaypoint(kUnset, kUnset, kUnset, u"nowhere"_qs, kBase),
        MakeWaypoint(0.5, 0.25, kUnset, u"no height"_qs, kBase),
        MakeWaypoint(0.5, 0.25, 12.0, u"whole"_qs, kBase),
    };
    for (const CWaypoint& waypoint : waypoints) {
        ASSERT_TRUE(List().Add(waypoint));
    }
    const QString path = File(u"unset.wpt"_qs);
    ASSERT_TRUE(WriteBytes(path, Write()));
    List().CloseFile();
    ASSERT_TRUE(List().Open(path));
    EXPECT_TRUE(Boxes().Boxes().empty());
    ASSERT_EQ(List().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CWaypoint read;
        ASSERT_TRUE(List().GetWaypoint(read, i));
        const tPoint3& was = waypoints[static_cast<std::size_t>(i)].point;
        EXPECT_EQ(IsSet(read.point.x), IsSet(was.x));
        EXPECT_EQ(IsSet(read.point.z), IsSet(was.z));
        // An unset value has nothing to compare beyond being unset.
        if (IsSet(was.x)) {
            EXPECT_EQ(read.point.x, was.x);
        }
    }
}

// Opens a table of small broken files. Each refusal must show exactly one box and leave the list
// closed, without entries and without a path.
TEST_F(WaypointFileTest, EveryBreakOfTheLayoutIsRefusedAndClosesTheList)
{
    // The smallest sound file with a waypoint; the two cut cases shorten it from the end.
    const auto good = [] {
        RvxBytes file = FileStart(kBase, kBase, 1, {0.5, 0.5, 0});
        AddWaypointRecords(file, 0, 0, "a", 0, 0, 0, 8);
        return file;
    };
    // Fills in what the cases vary, the text and the first coordinate of the origin, and leaves
    // most other fields at zero.
    const auto header = [](std::string_view text, double x = 0) {
        return RvxBody(168).U16(0, 331).Chars(4, text).I32(86, kBase).F64(106, x).Get();
    };
    const auto item = [](std::string_view id, std::string_view parent) {
        return RvxBody(94).Chars(0, id).Chars(86, parent).Get();
    };
    const Bytes nan = RvxBody(18).F32(0, std::nanf("")).Get();
    const Bytes infiniteTime = RvxBody(18).F32(12, INFINITY).Get();
    const auto withHeader = [&](std::string_view text) {
        return RvxBytes().Record(255, header(text));
    };
    // Header and both definitions, so that a case can break the rules for the records after them.
    const auto defined = [&] {
        return withHeader("waypoints")
            .Record(52, item("ZAAA", "    "))
            .Record(52, item("ZAAB", "ZAAA"));
    };
    const Bytes start = RvxBody(12).U16(0, 4).Get();
    const Bytes position = RvxBody(18).Get();
    const struct
    {
        const char* name;
        Bytes bytes;
        // The resource number of the expected message, or 0 for a file that has to open without a
        // box. The accepted entries are limits too: the word waypoint is found in capitals as
        // well, and a header may announce 0x7fffffff waypoints while none follow.
        int message;
    } cases[] = {
        {"empty", {}, 5795},
        {"cut in a record header", Truncated(good().Get(), 5), 5796},
        {"cut in a record body", Truncated(good().Get(), 3), 5795},
        {"first not a header", RvxBytes().Record(51, Zeros(78)).Get(), 5796},
        {"text without waypoint", withHeader("Survey").Get(), 5796},
        {"text 6235 in other case", withHeader("WAYPOINT list").Record(53, Zeros(2)).Get(), 0},
        {"second header", withHeader("waypoint").Record(255, header("waypoint")).Get(), 5796},
        {"NaN origin", RvxBytes().Record(255, header("waypoint", std::nan(""))).Get(), 5796},
        {"second top definition", defined().Record(52, item("ZAAA", "    ")).Get(), 5796},
        {"wrong first id", withHeader("waypoint").Record(52, item("ZAAC", "    ")).Get(), 5796},
        {"wrong second id",
         withHeader("waypoint")
             .Record(52, item("ZAAA", "    "))
             .Record(52, item("ZAAX", "ZAAA"))
             .Get(),
         5796},
        {"second child definition", defined().Record(52, item("ZAAB", "ZAAA")).Get(), 5796},
        {"start before definitions", withHeader("waypoint").Record(48, start).Get(), 5796},
        {"feature of another type", defined().Record(50, RvxBody(10).Chars(0, "ZAAB").Get()).Get(),
         5796},
        {"name of another attribute",
         defined().Record(249, RvxBody(11).Chars(0, "ZAAA").Get()).Get(), 5796},
        {"name longer than its body",
         defined().Record(249, RvxBody(11).Chars(0, "ZAAB").U16(8, 9).Get()).Get(), 5796},
        {"position outside a waypoint", defined().Record(29, position).Get(), 5796},
        {"a second position",
         defined().Record(48, start).Record(29, position).Record(29, position).Get(), 5796},
        {"end without position", defined().Record(48, start).Record(49, Zeros(2)).Get(), 5796},
        {"NaN coordinate", defined().Record(48, start).Record(29, nan).Get(), 5796},
        {"infinite time", defined().Record(48, start).Record(29, infiniteTime).Get(), 5796},
        {"huge counts",
         RvxBytes()
             .Record(255, RvxBody(168)
                              .Chars(4, "waypoint")
                              .I32(86, kBase)
                              .U16(94, 65535)
                              .I32(134, 0x7fffffff)
                              .Get())
             .Get(),
         0},
        {"the fixture of a waypoint dictionary", WaypointFile(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = File(u"case.wpt"_qs);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Boxes of earlier cases remain in the recorder, so each case checks for one more than
        // before.
        const std::size_t boxesBefore = Boxes().Boxes().size();
        const bool opened = List().Open(path);
        if (c.message == 0) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(Boxes().Boxes().size(), boxesBefore);
        } else {
            EXPECT_FALSE(opened);
            ASSERT_EQ(Boxes().Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(Boxes().Boxes().back().text, LoadResString(c.message));
            EXPECT_FALSE(List().IsOpen());
            EXPECT_EQ(List().GetCount(), 0);
            EXPECT_TRUE(List().GetPath().isEmpty());
        }
        // Accepted cases leave the list open on case.wpt, which the next round overwrites.
        List().CloseFile();
    }
    // The sound file reads; a marked record after the first is skipped.
    RvxBytes marked = good();
    // Without the mark this record would be refused twice over: it lies outside a waypoint and has
    // a NaN coordinate. That the file opens shows that marked records are skipped before their
    // content is checked.
    marked.Deleted(29, RvxBody(18).F32(0, std::nanf("")).Get());
    ASSERT_TRUE(WriteBytes(File(u"marked.wpt"_qs), marked.Get()));
    EXPECT_TRUE(List().Open(File(u"marked.wpt"_qs)));
    EXPECT_EQ(List().GetLiveCount(), 1);
}
