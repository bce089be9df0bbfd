/*
 * Pins down the byte layout, time conversion and validity limits of the file header and GPS time
 * records, and the epoch helpers they can be compared with. Times enter as 100-ns ticks since 1601
 * and are held as whole seconds since 1970 or as a GPS week with seconds of the week, so some
 * round trips lose the fraction. Limits are tested on raw bodies read through FromBody, and
 * layouts by writing a record that the setters have filled.
 */
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/rvx/RVXTime.h"
#include "data/support/RvxBytes.h"
#include "data/support/RvxRecordIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace {

using velmor::test::Bytes;
using velmor::test::RvxBody;
using velmor::test::WrittenBody;

constexpr std::int64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in 100-ns ticks since 1601
// This is 3657 days, or 315964800 s, after kUnixEpoch.
constexpr std::int64_t kGpsEpoch = 119604384000000000;   // 1980-01-06
constexpr std::int64_t kSecond = 10000000;

// Reads the whole body into a new record. The check must be an EXPECT, as the fatal ASSERT macros
// of GoogleTest only work in functions that return void.
template <typename TRecord>
TRecord FromBody(const Bytes& body)
{
    TRecord record;
    tRVXMemoryFile file(body);
    EXPECT_EQ(record.ReadBody(file, static_cast<std::int32_t>(body.size())), 0);
    return record;
}

// A valid header body: all zeros is valid (times 0, week 0, reference 0).
RvxBody HeaderBody()
{
    return RvxBody(168);
}

// Each case changes a valid all-zero body just enough to touch one rule. The limits themselves are
// allowed (week 2080, 604800 s, pi/2, -4900000), and the next step beyond is not; nextafter gives
// the very next double above pi/2.
TEST(RVXFileHeaderRecord, ValidityRule)
{
    const double pi = std::numbers::pi;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        RvxBody body;
        bool valid;
    };
    // The text owns bytes 4 to 85 and may fill them if byte 86, the first of the start time, is
    // zero. In the failing case start and end are both 5, so their order is fine and only the
    // missing zero counts. For the negative start the end is 0, so that the order can't be the
    // reason.
    const Case cases[] = {
        {"all zero", HeaderBody(), true},
        {"text of 82 characters ending at a zero start time",
         HeaderBody().Chars(4, std::string(82, 'x')), true},
        {"text running into the start time",
         HeaderBody().Chars(4, std::string(82, 'x')).I32(86, 5).I32(90, 5), false},
        {"start after end", HeaderBody().I32(86, 10).I32(90, 9), false},
        {"negative start", HeaderBody().I32(86, -1).I32(90, 0), false},
        {"start equals end", HeaderBody().I32(86, 10).I32(90, 10), true},
        {"week 2080", HeaderBody().I16(96, 2080), true},
        {"week 2081", HeaderBody().I16(96, 2081), false},
        {"week -1", HeaderBody().I16(96, -1), false},
        {"seconds of week 604800", HeaderBody().F64(98, 604800.0), true},
        {"seconds of week above 604800", HeaderBody().F64(98, 604800.5), false},
        {"latitude pi/2", HeaderBody().F64(106, pi / 2), true},
        {"latitude above pi/2", HeaderBody().F64(106, std::nextafter(pi / 2, 2.0)), false},
        {"longitude -pi", HeaderBody().F64(114, -pi), true},
        {"longitude infinite", HeaderBody().F64(114, inf), false},
        {"height -4900000", HeaderBody().F64(122, -4900000.0), true},
        {"height NaN", HeaderBody().F64(122, std::nan("")), false},
        {"height above 4900000", HeaderBody().F64(122, 4900000.5), false},
        {"negative value at 130", HeaderBody().I32(130, -1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromBody<tRVXFileHeaderRecord>(c.body.Get()).IsValid(), c.valid);
    }
}

TEST(RVXFileHeaderRecord, TimesFollowTheEpochs)
{
    tRVXFileHeaderRecord header;
    // 2020-01-01 12:00:30.25 UTC: 1577880030.25 s after 1970.
    const std::int64_t time = kUnixEpoch + 1577880030LL * kSecond + kSecond / 4;
    // One call fills two forms of the time: whole seconds since 1970, and the week with its
    // seconds.
    header.SetStartTime(time);
    EXPECT_EQ(header.GetStartTime(), 1577880030);
    // The ticks are rebuilt from the stored whole seconds, so the quarter second is gone.
    EXPECT_EQ(header.GetStartTicks(), kUnixEpoch + 1577880030LL * kSecond);
    const std::int64_t sinceGps = time - kGpsEpoch;
    // 1577880030.25 - 315964800 is 1261915230.25 s since the GPS epoch, which is 2086 weeks of
    // 604800 s and 302430.25 s more. No leap seconds are added.
    EXPECT_EQ(header.GetWeek(), sinceGps / (604800 * kSecond));
    EXPECT_EQ(header.GetWeek(), 2086);
    // The fraction survives here, unlike in GetStartTime.
    EXPECT_DOUBLE_EQ(header.GetSecondsOfWeek(),
                     static_cast<double>(sinceGps % (604800 * kSecond)) / 1e7);

    header.SetEndTime(time + 60 * kSecond);
    EXPECT_EQ(header.GetEndTime(), 1577880090);
    EXPECT_EQ(header.GetEndTicks(), kUnixEpoch + 1577880090LL * kSecond);

    // An end before the start keeps the start.
    header.SetEndTime(time - 3600 * kSecond);
    // The end becomes 1577880030, the start itself, and not the 1577880090 that was set before.
    EXPECT_EQ(header.GetEndTime(), header.GetStartTime());
}

TEST(RVXFileHeaderRecord, FieldsLandAtTheirOffsets)
{
    tRVXFileHeaderRecord header;
    header.SetFormatVersion(331);
    header.SetFileKind(7);
    header.SetHeaderMarkBits(0x2a);
    header.SetFlag15(true);
    header.SetText("Waypoint file from test");
    header.SetReferencePoint(0.5, -1.25, 100.0);
    // 70000 doesn't fit in the 16-bit count at 94, so that field is written as 0 and the full
    // count goes to 134.
    header.SetPositionCount(70000);
    EXPECT_EQ(WrittenBody(header), HeaderBody()
                                       .I16(0, 331)
                                       .U16(2, 0x8000 | (7 << 6) | 0x2a)
                                       .Chars(4, "Waypoint file from test")
                                       .F64(106, 0.5)
                                       .F64(114, -1.25)
                                       .F64(122, 100.0)
                                       .U16(94, 0)
                                       .U32(134, 70000)
                                       .Get());
    EXPECT_EQ(header.GetText(), "Waypoint file from test");

    header.SetPositionCount(65534);
    EXPECT_EQ(header.GetShortPositionCount(), 65534);
    EXPECT_EQ(header.GetPositionCount(), 65534u);
    // 65534 is the largest count the short field takes; 65535 would still fit in 16 bits but
    // already gives 0.
    header.SetPositionCount(65535);
    EXPECT_EQ(header.GetShortPositionCount(), 0);

    // Each bit setter keeps the other bits.
    header.SetNoDictionaryBit(true);
    header.SetFlag12(true);
    header.SetFlag13(true);
    header.SetFlag12(false);
    // The result is 0xA5EA: 0x1000 was set and cleared again, and 0x0400 and 0x2000 joined the
    // bits set earlier.
    EXPECT_EQ(header.GetHeaderBits(), 0x8000 | 0x2000 | 0x0400 | (7 << 6) | 0x2a);
    EXPECT_EQ(header.GetFileKind(), 7u);
    EXPECT_TRUE(header.GetNoDictionaryBit());
    // 0x1a is 26, and its low four bits are 10. Shifted by 6 without the mask it would also touch
    // 0x0400, the no-dictionary bit.
    header.SetFileKind(0x1a);  // only the low 4 bits count
    EXPECT_EQ(header.GetFileKind(), 10u);
    EXPECT_EQ(header.GetHeaderMarkBits(), 0x2au);

    // A text of 82 characters fills the field without a NUL.
    header.SetText(std::string(90, 'y'));
    // The reading side has to stop at 82 by itself, as there is no NUL inside the field.
    EXPECT_EQ(header.GetText(), std::string(82, 'y'));
}

TEST(RVXGpsTimeRecord, TicksAndValidity)
{
    tRVXGpsTimeRecord record;
    // Week 0 fails here although the file header accepts it; the lowest valid week is 1.
    EXPECT_FALSE(record.IsValid());  // week 0
    record.SetWeek(1000);
    record.SetSecondsOfWeek(302400.5f);
    EXPECT_TRUE(record.IsValid());
    // 302400.5 s times 10000000 gives the last term. The half second is exact in a float, so the
    // ticks can be compared for equality.
    EXPECT_EQ(record.GetTicks(), kGpsEpoch + (1000LL * 604800 * kSecond) + 3024005000000LL);
    EXPECT_EQ(WrittenBody(record), RvxBody(10).F32(0, 302400.5f).I16(4, 1000).Get());

    const std::int64_t time = kGpsEpoch + 2000LL * 604800 * kSecond + 12 * kSecond + kSecond / 2;
    const tRVXGpsTimeRecord made(time);
    EXPECT_EQ(made.GetWeek(), 2000);
    EXPECT_FLOAT_EQ(made.GetSecondsOfWeek(), 12.5f);
    EXPECT_EQ(made.GetValue(), 0.0f);
    // 12.5 is exact in a float too, so this time comes back without loss.
    EXPECT_EQ(made.GetTicks(), time);

    struct Case
    {
        const char* name;
        RvxBody body;
        bool valid;
    };
    const Case cases[] = {
        {"week 1", RvxBody(10).I16(4, 1), true},
        {"week 2080 at the end of the week", RvxBody(10).I16(4, 2080).F32(0, 604800.0f), true},
        {"week 2081", RvxBody(10).I16(4, 2081), false},
        {"negative seconds", RvxBody(10).I16(4, 5).F32(0, -0.5f), false},
        {"seconds NaN", RvxBody(10).I16(4, 5).F32(0, std::nanf("")), false},
        {"infinite value at 6",
         RvxBody(10).I16(4, 5).F32(6, std::numeric_limits<float>::infinity()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromBody<tRVXGpsTimeRecord>(c.body.Get()).IsValid(), c.valid);
    }

    // A damaged record with an infinite time gives a time, not a crash.
    const auto damaged = FromBody<tRVXGpsTimeRecord>(
        RvxBody(10).I16(4, 5).F32(0, std::numeric_limits<float>::infinity()).Get());
    // The five weeks are dropped along with the infinite seconds, and the result is the bare
    // epoch.
    EXPECT_EQ(damaged.GetTicks(), kGpsEpoch);
}

TEST(RVXTime, EpochsAndWholeSeconds)
{
    // The epochs are written out again in this test, so a changed constant in rvx shows here
    // instead of shifting both sides.
    EXPECT_EQ(rvx::kUnixEpoch, kUnixEpoch);
    EXPECT_EQ(rvx::kGpsEpoch, kGpsEpoch);
    // Whole seconds are truncated towards zero on both sides of 1970.
    EXPECT_EQ(rvx::ToUnixSeconds(kUnixEpoch + 90 * kSecond + kSecond / 2), 90);
    // Half a second before 1970 gives 0 and one and a half seconds before gives -1, where rounding
    // down would give -1 and -2.
    EXPECT_EQ(rvx::ToUnixSeconds(kUnixEpoch - kSecond / 2), 0);
    EXPECT_EQ(rvx::ToUnixSeconds(kUnixEpoch - 3 * kSecond / 2), -1);
    EXPECT_EQ(rvx::FromUnixSeconds(-1), kUnixEpoch - kSecond);
}

}  // namespace
