/*
 * Represents a moment as a count of 100-nanosecond ticks from 1601-01-01 and converts it to
 * calendar fields, Unix seconds, GPS weeks and stored bytes. The conversions into a time end in
 * FromFileTime, whose range check turns an impossible value into an unset time. The way back
 * divides the ticks by the length of the wanted unit, and unset times are answered before any such
 * arithmetic. Adding a span gives an unset time when either side is unset or the result leaves the
 * range.
 */
#include "comui/time/Time.h"

#include "comui/time/Calendar.h"

#include <chrono>
#include <cmath>

namespace {

constexpr std::int64_t kTicksPerMs = CtTimeSpan::kTicksPerMillisecond;

// C++ division cuts toward zero, which would put moments before an epoch one unit too late. With a
// = -5000000 and b = 10000000, q is 0 and the remainder is not, so the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CtTime CtTime::FromFileTime(std::uint64_t ticks)
{
    CtTime time;
    // Callers may pass unchecked values: at or past the limit the time stays unset. The eight 0xFF
    // bytes of a stored unset time fall out here too.
    if (ticks < kTickLimit) {
        time.m_ticks = static_cast<std::int64_t>(ticks);
    }
    return time;
}

CtTime CtTime::FromParts(int year,
                         int month,
                         int day,
                         int hour,
                         int minute,
                         int second,
                         int millisecond)
{
    // The fields are checked one by one because the sum below would carry an excess into the next
    // unit. Hour 24 and second 60 are refused.
    if (!calendar::IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
        return {};
    }
    const std::int64_t dayNumber = calendar::DayNumber(year, month, day);
    const std::int64_t ticks = dayNumber * kTicksPerDay + hour * CtTimeSpan::kTicksPerHour
                               + minute * CtTimeSpan::kTicksPerMinute + second * kTicksPerSecond
                               + millisecond * kTicksPerMs;
    return FromFileTime(static_cast<std::uint64_t>(ticks));
}

CtTime CtTime::FromSystemTime(const SystemTime& fields)
{
    return FromParts(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                     fields.second, fields.milliseconds);
}

CtTime CtTime::FromDateAndTimeOfDay(const CtDate& date, const CtTimeSpan& timeOfDay)
{
    // The span is not limited to one day: 25 hours give 01:00 of the following day. An unset date
    // or span gives an unset time through operator+.
    return date.ToTime() + timeOfDay;
}

CtTime CtTime::FromUnixSeconds(std::int64_t seconds)
{
    std::int64_t ticks = 0;
    // The product and the sum are both checked, since a wrapped value could land inside the range
    // and pass FromFileTime as a wrong moment.
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks)
        || __builtin_add_overflow(ticks, static_cast<std::int64_t>(kUnixEpochTicks), &ticks)
        || ticks < 0) {
        return {};
    }
    return FromFileTime(static_cast<std::uint64_t>(ticks));
}

// Seconds outside one week are accepted and carry over: week 1 with -1 second is the last second
// of week 0. No leap seconds are added here or taken off in the GPS getters, so the two directions
// agree.
CtTime CtTime::FromGps(std::int64_t week, double secondsOfWeek)
{
    if (!std::isfinite(secondsOfWeek)) {
        return {};
    }
    // In long double, so that the tick of a time of week with a fraction is
    // exact within the week and nothing overflows before the range check.
    const long double ticks =
        static_cast<long double>(kGpsEpochTicks)
        + static_cast<long double>(week) * kSecondsPerGpsWeek * kTicksPerSecond
        + std::round(static_cast<long double>(secondsOfWeek) * kTicksPerSecond);
    // Tested before the cast, because converting a floating-point value that does not fit the
    // integer type is undefined.
    if (!(ticks >= 0 && ticks < static_cast<long double>(kTickLimit))) {
        return {};
    }
    return FromFileTime(static_cast<std::uint64_t>(ticks));
}

CtTime CtTime::GetUtcNow()
{
    using namespace std::chrono;
    // The ratio makes the clock's count use the same 100-nanosecond ticks, so it can be added to
    // the epoch without scaling.
    const auto since1970 = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        system_clock::now().time_since_epoch());
    return FromFileTime(kUnixEpochTicks + static_cast<std::uint64_t>(since1970.count()));
}

std::int64_t CtTime::GetUnixSeconds() const
{
    if (IsUnset()) {
        // 0 is also the answer for 1970-01-01 00:00:00, so callers that must tell them apart ask
        // IsUnset first.
        return 0;
    }
    return FloorDiv(m_ticks - static_cast<std::int64_t>(kUnixEpochTicks), kTicksPerSecond);
}

std::int64_t CtTime::GetGpsWeek() const
{
    if (IsUnset()) {
        return 0;
    }
    return FloorDiv(m_ticks - static_cast<std::int64_t>(kGpsEpochTicks),
                    kSecondsPerGpsWeek * kTicksPerSecond);
}

double CtTime::GetGpsSecondsOfWeek() const
{
    if (IsUnset()) {
        return 0;
    }
    const std::int64_t sinceEpoch = m_ticks - static_cast<std::int64_t>(kGpsEpochTicks);
    // GetGpsWeek rounds down, so the remainder is not negative even before the GPS epoch: one tick
    // before it lies in week -1, just short of a full week.
    const std::int64_t inWeek = sinceEpoch - GetGpsWeek() * kSecondsPerGpsWeek * kTicksPerSecond;
    return static_cast<double>(inWeek) / kTicksPerSecond;
}

bool CtTime::ToSystemTime(SystemTime& fields) const
{
    // Cleared before the test, so an unset time leaves zeros in the fields and not the caller's
    // old values; Fields relies on this.
    fields = {};
    if (IsUnset()) {
        return false;
    }
    const std::int64_t dayNumber = m_ticks / kTicksPerDay;
    const calendar::Ymd ymd = calendar::FromDayNumber(dayNumber);
    const std::int64_t inDay = m_ticks % kTicksPerDay;
    fields.year = static_cast<std::uint16_t>(ymd.year);
    fields.month = static_cast<std::uint16_t>(ymd.month);
    fields.day = static_cast<std::uint16_t>(ymd.day);
    fields.dayOfWeek = static_cast<std::uint16_t>(calendar::DayOfWeek(dayNumber));
    fields.hour = static_cast<std::uint16_t>(inDay / CtTimeSpan::kTicksPerHour);
    // At 13:45:30.250 the day has run 825 whole minutes, and 825 % 60 gives 45. Seconds and
    // milliseconds are cut from their larger counts in the same way.
    fields.minute = static_cast<std::uint16_t>(inDay / CtTimeSpan::kTicksPerMinute % 60);
    fields.second = static_cast<std::uint16_t>(inDay / kTicksPerSecond % 60);
    fields.milliseconds = static_cast<std::uint16_t>(inDay / kTicksPerMs % 1000);
    return true;
}

namespace {

SystemTime Fields(const CtTime& time)
{
    SystemTime fields;
    // The result can be ignored: for an unset time the fields are zero, which is what the year,
    // month and day getters return then.
    static_cast<void>(time.ToSystemTime(fields));
    return fields;
}

}  // namespace

int CtTime::GetYear() const
{
    return Fields(*this).year;
}

int CtTime::GetMonth() const
{
    return Fields(*this).month;
}

int CtTime::GetDay() const
{
    return Fields(*this).day;
}

int CtTime::GetHour() const
{
    return IsSet() ? static_cast<int>(m_ticks % kTicksPerDay / CtTimeSpan::kTicksPerHour) : 0;
}

int CtTime::GetMinute() const
{
    // No reduction to the day is needed as in GetHour, because a day holds a whole number of
    // hours, and so do the ticks before it.
    return IsSet() ? static_cast<int>(m_ticks / CtTimeSpan::kTicksPerMinute % 60) : 0;
}

int CtTime::GetSecond() const
{
    return IsSet() ? static_cast<int>(m_ticks / kTicksPerSecond % 60) : 0;
}

int CtTime::GetMillisecond() const
{
    return IsSet() ? static_cast<int>(m_ticks / kTicksPerMs % 1000) : 0;
}

int CtTime::GetDayOfWeek() const
{
    // Unset gives -1 here, since 0 stands for Sunday.
    return IsSet() ? calendar::DayOfWeek(m_ticks / kTicksPerDay) : -1;
}

CtTimeSpan CtTime::GetTimeOfDay() const
{
    if (IsUnset()) {
        return {};
    }
    return CtTimeSpan::FromTicks(m_ticks % kTicksPerDay);
}

CtTime::StoredForm CtTime::ToStoredForm() const
{
    StoredForm bytes{};
    const std::uint64_t value = static_cast<std::uint64_t>(m_ticks);  // -1 gives all 0xFF
    for (int i = 0; i < 8; ++i) {
        // Shifting writes the lowest byte first whatever the byte order of the machine.
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return bytes;
}

CtTime CtTime::FromStoredForm(const StoredForm& bytes)
{
    return FromStoredForm(bytes.data());
}

CtTime CtTime::FromStoredForm(const std::uint8_t* data)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        // Widened before the shift: a byte would be promoted to int, which is too narrow for
        // shifts up to 56.
        value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    }
    return FromFileTime(value);  // all 0xFF, like any value out of range, gives an unset time
}

CtTime CtTime::operator+(const CtTimeSpan& span) const
{
    std::int64_t ticks = 0;
    // A span may be negative, so a sum before 1601 is refused as well as an overflow.
    if (IsUnset() || span.IsUnset() || __builtin_add_overflow(m_ticks, span.GetTicks(), &ticks)
        || ticks < 0) {
        return {};
    }
    return FromFileTime(static_cast<std::uint64_t>(ticks));
}

CtTime CtTime::operator-(const CtTimeSpan& span) const
{
    // Going through operator+ applies the same checks for unset values, overflow and range.
    return *this + (-span);
}

CtTimeSpan CtTime::operator-(const CtTime& other) const
{
    if (IsUnset() || other.IsUnset()) {
        return {};
    }
    return CtTimeSpan::FromTicks(m_ticks - other.m_ticks);  // both in range: no overflow
}
