/*
 * Checks moments, spans, dates and zones that count 100-nanosecond ticks, with moments and day
 * numbers starting at 1601-01-01. Values are built from calendar fields, Unix seconds, GPS weeks,
 * raw ticks or stored bytes and read back by another route, so the conversions check one another.
 * The unset value is the common failure result: bad fields, overflow and unset operands end there.
 * The zone tests build on these moments, converting by a fixed offset or by a rule whose offset
 * depends on the date.
 */
#include "comui/time/Date.h"
#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"
#include "comui/time/TimeZone.h"
#include "comui/time/TimeZoneRule.h"
#include "platform/kernel/Unset.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// One tick is 100 ns, so this is 10,000,000; FromSeconds(1e-7) below gives 1 tick accordingly.
constexpr std::int64_t kSecond = CtTimeSpan::kTicksPerSecond;

CtTimeSpan Seconds(std::int64_t s)
{
    return CtTimeSpan::FromTicks(s * kSecond);
}

TEST(Time, NewValuesAreUnsetAndClearUnsetsThem)
{
    EXPECT_TRUE(CtTime().IsUnset());
    EXPECT_TRUE(CtTimeSpan().IsUnset());
    EXPECT_TRUE(CtDate().IsUnset());
    EXPECT_EQ(CtTimeSpan().GetSeconds(), kUnset);

    CtTime t = CtTime::FromParts(2024, 2, 29, 12);
    ASSERT_TRUE(t.IsSet());
    // Taken before Clear, so the last check shows that clearing one value leaves its copy set.
    const CtTime copy = t;
    t.Clear();
    EXPECT_TRUE(t.IsUnset());
    EXPECT_TRUE(copy.IsSet());
}

TEST(Time, EpochsAndCalendarFields)
{
    // 134,774 days lie between 1601-01-01 and 1970-01-01; times 86,400 s and 10,000,000 ticks that
    // is this figure. The GPS epoch on the next line is 3,657 days later.
    EXPECT_EQ(CtTime::FromParts(1970, 1, 1).GetFileTime(), 116444736000000000u);
    EXPECT_EQ(CtTime::FromParts(1980, 1, 6).GetFileTime(), 119604384000000000u);
    EXPECT_EQ(CtTime::FromParts(1601, 1, 1).GetFileTime(), 0u);
    EXPECT_EQ(CtTime::FromUnixSeconds(0), CtTime::FromParts(1970, 1, 1));
    EXPECT_EQ(CtTime::FromUnixSeconds(951782400).GetDate(), CtDate::FromParts(2000, 2, 29));

    const CtTime t = CtTime::FromParts(2023, 12, 31, 23, 59, 58, 999);
    SystemTime fields;
    ASSERT_TRUE(t.ToSystemTime(fields));
    EXPECT_EQ(fields.year, 2023);
    EXPECT_EQ(fields.month, 12);
    EXPECT_EQ(fields.day, 31);
    EXPECT_EQ(fields.dayOfWeek, 0);  // a Sunday
    EXPECT_EQ(fields.hour, 23);
    EXPECT_EQ(fields.minute, 59);
    EXPECT_EQ(fields.second, 58);
    EXPECT_EQ(fields.milliseconds, 999);
    EXPECT_EQ(CtTime::FromSystemTime(fields), t);
    EXPECT_EQ(t.GetTimeOfDay(), CtTimeSpan::FromParts(0, 23, 59, 58, 999));
    EXPECT_EQ(CtTime::FromDateAndTimeOfDay(t.GetDate(), t.GetTimeOfDay()), t);
    // 2024-01-01 00:00 is 1704067200; 1.001 s earlier is 1704067198.999, and the fraction is
    // dropped, not rounded up.
    EXPECT_EQ(t.GetUnixSeconds(), 1704067198);
}

TEST(Time, InvalidCalendarFieldsGiveUnset)
{
    struct Case
    {
        const char* name;
        int y, mo, d, h, mi, s, ms;
    };
    // Each row breaks one limit and keeps the other fields good, so a failure points at a single
    // check. Fields out of range are refused, not carried over: hour 24 does not become the next
    // day.
    const Case cases[] = {
        {"month 13", 2020, 13, 1, 0, 0, 0, 0},
        {"month 0", 2020, 0, 1, 0, 0, 0, 0},
        {"29 Feb not leap", 2023, 2, 29, 0, 0, 0, 0},
        {"29 Feb 1900", 1900, 2, 29, 0, 0, 0, 0},
        {"day 0", 2020, 1, 0, 0, 0, 0, 0},
        {"hour 24", 2020, 1, 1, 24, 0, 0, 0},
        {"minute 60", 2020, 1, 1, 0, 60, 0, 0},
        {"second 60", 2020, 1, 1, 0, 0, 60, 0},
        {"ms 1000", 2020, 1, 1, 0, 0, 0, 1000},
        {"before 1601", 1600, 12, 31, 0, 0, 0, 0},
        {"after 9999", 10000, 1, 1, 0, 0, 0, 0},
        {"negative", -5, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CtTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms).IsUnset());
    }
    EXPECT_TRUE(CtTime::FromParts(2000, 2, 29).IsSet());
    EXPECT_TRUE(CtTime::FromParts(9999, 12, 31, 23, 59, 59, 999).IsSet());
}

TEST(Time, ArithmeticAndComparison)
{
    const CtTime a = CtTime::FromParts(2020, 3, 1, 0, 0, 0);
    const CtTime b = CtTime::FromParts(2020, 2, 28, 23, 0, 0);
    // 2020 is a leap year, so one hour of 28 February plus the whole 29th makes 25 hours.
    EXPECT_EQ((a - b).GetSeconds(), 25.0 * 3600);
    EXPECT_EQ((b - a).GetSeconds(), -25.0 * 3600);
    EXPECT_EQ(b + (a - b), a);
    EXPECT_EQ(a - (a - b), b);
    EXPECT_LT(b, a);
    EXPECT_GT(a, b);
    EXPECT_LT(CtTime(), b);  // unset orders first
    EXPECT_EQ(CtTime(), CtTime());

    EXPECT_TRUE((a - CtTime()).IsUnset());
    EXPECT_TRUE((a + CtTimeSpan()).IsUnset());
    EXPECT_TRUE((CtTime() + Seconds(1)).IsUnset());
    // Out of range at either end gives unset, not a wrapped value.
    EXPECT_TRUE((CtTime::FromParts(1601, 1, 1) - Seconds(1)).IsUnset());
    EXPECT_TRUE((CtTime::FromParts(9999, 12, 31, 23, 59, 59) + Seconds(1)).IsUnset());
    // The tick sum here exceeds the signed 64-bit maximum, so the range has to be tested without
    // relying on a wrapped sum.
    EXPECT_TRUE((a + CtTimeSpan::FromTicks(std::numeric_limits<std::int64_t>::max())).IsUnset());
}

TEST(Time, SpanArithmeticAndParts)
{
    // The parts add up to -359.9 s. Minutes and seconds both truncate towards zero, giving -5 and
    // -59; rounding down would give -6 minutes.
    const CtTimeSpan span = CtTimeSpan::FromParts(0, 0, -5, -59, -900);
    EXPECT_EQ(span.GetWholeMinutes(), -5);
    EXPECT_EQ(span.GetSecondsOfMinute(), -59);
    EXPECT_EQ(span.Abs().GetWholeMinutes(), 5);
    EXPECT_DOUBLE_EQ(CtTimeSpan::FromSeconds(1.5).GetSeconds(), 1.5);
    EXPECT_EQ(CtTimeSpan::FromSeconds(1e-7).GetTicks(), 1);
    // 1e300 s is far past 64 bits of ticks, and converting such a double, or a NaN, to an integer
    // is undefined in C++, so both must be caught before the conversion.
    EXPECT_TRUE(CtTimeSpan::FromSeconds(1e300).IsUnset());
    EXPECT_TRUE(CtTimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()).IsUnset());
    EXPECT_TRUE(CtTimeSpan::FromParts(std::numeric_limits<std::int64_t>::max(), 0, 0, 0).IsUnset());
    const CtTimeSpan max = CtTimeSpan::FromTicks(std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE((max + CtTimeSpan::FromTicks(1)).IsUnset());
    // -max - 1 is exactly the lowest 64-bit integer. It fits the type, yet the result must be
    // unset, so that number is not available as an ordinary span.
    EXPECT_TRUE((-max - CtTimeSpan::FromTicks(1)).IsUnset());
    EXPECT_EQ((Seconds(3) - Seconds(5)).GetSeconds(), -2.0);
    EXPECT_LT(Seconds(-1), Seconds(0));
    EXPECT_LT(CtTimeSpan(), Seconds(-100));
}

TEST(Time, GpsWeekAndSecondsOfWeek)
{
    // Week 1000 and 302400.5 s, as a GPS time record gives them.
    const CtTime t = CtTime::FromGps(1000, 302400.5);
    // Plain weeks of 604,800 s with no leap seconds added: 302400.5 s is 3,024,005,000,000 ticks,
    // counted on top of 1000 weeks from the GPS epoch.
    const std::uint64_t expected =
        CtTime::kGpsEpochTicks + (1000ULL * 604800ULL) * 10'000'000ULL + 3'024'005'000'000ULL;
    EXPECT_EQ(t.GetFileTime(), expected);
    EXPECT_EQ(t.GetGpsWeek(), 1000);
    EXPECT_DOUBLE_EQ(t.GetGpsSecondsOfWeek(), 302400.5);

    // The week boundary belongs to the new week; seconds beyond a week run on.
    EXPECT_EQ(CtTime::FromGps(2000, 604800.0), CtTime::FromGps(2001, 0.0));
    EXPECT_EQ(CtTime::FromGps(2001, 0).GetGpsWeek(), 2001);
    EXPECT_EQ(CtTime::FromGps(0, 0), CtTime::FromParts(1980, 1, 6));
    // One day before the epoch is -86,400 s. Truncating division would call that week 0; rounding
    // down gives -1.
    EXPECT_EQ(CtTime::FromParts(1980, 1, 5).GetGpsWeek(), -1);
    EXPECT_TRUE(CtTime::FromGps(0, std::numeric_limits<double>::infinity()).IsUnset());
    EXPECT_TRUE(CtTime::FromGps(10'000'000, 0).IsUnset());
}

TEST(Time, StoredFormRoundTripsExactly)
{
    const CtTime cases[] = {
        CtTime::FromFileTime(0),
        CtTime::FromGps(2200, 1.2345678),
        CtTime::FromFileTime(CtTime::kTickLimit - 1),
        CtTime::FromParts(2024, 5, 17, 8, 30, 12, 345) + CtTimeSpan::FromTicks(6789),
        CtTime(),
    };
    for (const CtTime& t : cases) {
        SCOPED_TRACE(t.GetFileTime());
        EXPECT_EQ(CtTime::FromStoredForm(t.ToStoredForm()), t);
    }
    // Little-endian ticks; unset is eight bytes 0xFF.
    const CtTime::StoredForm one = CtTime::FromFileTime(0x0102030405060708ULL).ToStoredForm();
    EXPECT_EQ(one, (CtTime::StoredForm{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(CtTime().ToStoredForm(),
              (CtTime::StoredForm{255, 255, 255, 255, 255, 255, 255, 255}));
    // Bytes beyond year 9999 read as unset, never as a wrapped time.
    EXPECT_TRUE(CtTime::FromStoredForm(CtTime::StoredForm{0, 0, 0, 0, 0, 0, 0, 0x7F}).IsUnset());
}

TEST(Time, DateParts)
{
    const CtDate d = CtDate::FromParts(2024, 2, 29);
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 2);
    EXPECT_EQ(d.GetDay(), 29);
    EXPECT_EQ(d.GetDayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(d.ToTime(), CtTime::FromParts(2024, 2, 29));
    EXPECT_TRUE(CtDate::FromParts(2023, 2, 29).IsUnset());
    EXPECT_LT(CtDate::FromParts(1999, 12, 31), d);
    // Day numbers share the 1601 origin of the ticks, so a date's midnight is its day number times
    // 864,000,000,000.
    EXPECT_EQ(CtDate::FromDayNumber(0), CtDate::FromParts(1601, 1, 1));
    EXPECT_TRUE(CtDate::FromDayNumber(-1).IsUnset());
}

TEST(Time, DateStoredFormIsItsMidnight)
{
    // 1601-01-02 is day 1: 864000000000 ticks = 0x000000C92A69C000.
    const CtDate::StoredForm day1 = CtDate::FromDayNumber(1).ToStoredForm();
    EXPECT_EQ(day1, (CtDate::StoredForm{0x00, 0xC0, 0x69, 0x2A, 0xC9, 0x00, 0x00, 0x00}));
    EXPECT_EQ(CtDate().ToStoredForm(),
              (CtDate::StoredForm{255, 255, 255, 255, 255, 255, 255, 255}));
    const CtDate d = CtDate::FromParts(2024, 2, 29);
    // data() points into a temporary array, which lives until the end of the full expression;
    // keeping that pointer for a later statement would leave it dangling.
    EXPECT_EQ(CtDate::FromStoredForm(d.ToStoredForm().data()), d);
    EXPECT_TRUE(CtDate::FromStoredForm(CtDate().ToStoredForm().data()).IsUnset());
    // A stored moment within the day reads back as that day.
    const CtTime noon = CtTime::FromParts(2024, 2, 29, 12);
    EXPECT_EQ(CtDate::FromStoredForm(noon.ToStoredForm().data()), d);
}

TEST(Time, ZoneConvertsByItsOffset)
{
    const CtTimeZone zone(QStringLiteral("Kathmandu"), CtTimeSpan::FromParts(0, 5, 45, 0));
    const CtTime utc = CtTime::FromParts(2024, 1, 1, 20, 0, 0);
    EXPECT_EQ(zone.ToZone(utc), CtTime::FromParts(2024, 1, 2, 1, 45, 0));
    EXPECT_EQ(zone.FromZone(zone.ToZone(utc)), utc);

    const CtTimeZone west(QStringLiteral("EST"), CtTimeSpan::FromParts(0, -5, 0, 0));
    EXPECT_EQ(west.ToZone(utc), CtTime::FromParts(2024, 1, 1, 15, 0, 0));

    CtTimeZone none;
    EXPECT_TRUE(none.GetName().isEmpty());
    EXPECT_EQ(none.GetOffset().GetTicks(), 0);
    // An unset offset must not make conversions unset: the zone then behaves as if its offset were
    // zero.
    none.SetOffset(CtTimeSpan());
    EXPECT_EQ(none.ToZone(utc), utc);

    EXPECT_EQ(zone, CtTimeZone(QStringLiteral("Kathmandu"), CtTimeSpan::FromParts(0, 5, 45, 0)));
    EXPECT_NE(zone, CtTimeZone(QStringLiteral("kathmandu"), CtTimeSpan::FromParts(0, 5, 45, 0)));

    // Now in a zone is the UTC clock plus the offset (the two readings lie a
    // moment apart; a minute covers any scheduling delay).
    const CtTimeSpan ahead = zone.GetNow() - CtTime::GetUtcNow();
    EXPECT_NEAR(ahead.GetSeconds(), 5 * 3600 + 45 * 60, 60);
}

TEST(Time, LocalClockThroughARule)
{
    // Seconds are positive east of UTC, so with -10,800 a UTC time of 12:00 reads 09:00 locally.
    const CtTimeZoneRule fixed = CtTimeZoneRule::FixedOffset(-3 * 3600);
    const CtTime utc = CtTime::FromParts(2024, 6, 1, 12, 0, 0);
    EXPECT_EQ(fixed.UtcToLocal(utc), CtTime::FromParts(2024, 6, 1, 9, 0, 0));
    EXPECT_EQ(fixed.LocalToUtc(fixed.UtcToLocal(utc)), utc);

    // The computer at UTC-3, the program's zone at UTC+2: 09:00 local is 14:00 there.
    const CtTimeZone zone(QStringLiteral("CEST"), Seconds(7200));
    // The sum runs through UTC: 09:00 plus 3 h is 12:00 UTC, plus 2 h is 14:00 in the zone.
    EXPECT_EQ(zone.LocalToZone(CtTime::FromParts(2024, 6, 1, 9, 0, 0), fixed),
              CtTime::FromParts(2024, 6, 1, 14, 0, 0));
    EXPECT_EQ(zone.ZoneToLocal(CtTime::FromParts(2024, 6, 1, 14, 0, 0), fixed),
              CtTime::FromParts(2024, 6, 1, 9, 0, 0));

    const CtTimeZoneRule berlin(QByteArrayLiteral("Europe/Berlin"));
    VELMOR_REQUIRE(berlin.IsValid(), "The time zone database (tzdata)");
    EXPECT_EQ(berlin.GetOffsetAt(CtTime::FromParts(2024, 1, 15)), Seconds(3600));
    EXPECT_EQ(berlin.GetOffsetAt(CtTime::FromParts(2024, 7, 15)), Seconds(7200));
    // 31 March 2024: 02:30 does not exist, 02:00 local is 01:00 UTC.
    EXPECT_EQ(berlin.LocalToUtc(CtTime::FromParts(2024, 3, 31, 3, 30)),
              CtTime::FromParts(2024, 3, 31, 1, 30));
    // A time in the gap is read with the winter offset of 1 h, giving 01:30 UTC, the same moment
    // as 03:30 summer time.
    EXPECT_EQ(berlin.LocalToUtc(CtTime::FromParts(2024, 3, 31, 2, 30)),
              CtTime::FromParts(2024, 3, 31, 1, 30));
    // 27 October 2024: 02:30 happens twice; the earlier moment is taken.
    EXPECT_EQ(berlin.LocalToUtc(CtTime::FromParts(2024, 10, 27, 2, 30)),
              CtTime::FromParts(2024, 10, 27, 0, 30));
}

}  // namespace
