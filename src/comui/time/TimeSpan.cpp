/*
 * Turns seconds or calendar parts into signed tick counts and does checked arithmetic on them.
 * INT64_MIN marks an unset span, so a result that overflows or lands exactly on it comes back as a
 * default-constructed span. Subtraction is negation followed by addition and takes its unset
 * handling from those two.
 */
#include "comui/time/TimeSpan.h"

#include "platform/kernel/Unset.h"

#include <cmath>

CtTimeSpan CtTimeSpan::FromSeconds(double seconds)
{
    if (!std::isfinite(seconds)) {
        return {};
    }
    // Scaling in floating point lets the range be tested before the cast, since casting an
    // out-of-range value to an integer is undefined. 1.5 s gives 15,000,000 ticks.
    const long double ticks = std::round(static_cast<long double>(seconds) * kTicksPerSecond);
    // The bound is 2^63 (exact in long double); INT64_MIN itself is the unset marker.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!(ticks > -kLimit && ticks < kLimit)) {
        return {};
    }
    return FromTicks(static_cast<std::int64_t>(ticks));
}

CtTimeSpan CtTimeSpan::FromParts(std::int64_t days,
                                 std::int64_t hours,
                                 std::int64_t minutes,
                                 std::int64_t seconds,
                                 std::int64_t milliseconds)
{
    const std::int64_t parts[] = {days, hours, minutes, seconds, milliseconds};
    const std::int64_t units[] = {kTicksPerDay, kTicksPerHour, kTicksPerMinute, kTicksPerSecond,
                                  kTicksPerMillisecond};
    std::int64_t total = 0;
    for (int i = 0; i < 5; ++i) {
        std::int64_t ticks = 0;
        // Parts may differ in sign: 1 day and -1 hour give 864,000,000,000 - 36,000,000,000 =
        // 828,000,000,000 ticks.
        if (__builtin_mul_overflow(parts[i], units[i], &ticks)
            || __builtin_add_overflow(total, ticks, &total)) {
            return {};
        }
    }
    if (total == kUnsetTicks) {
        return {};
    }
    return FromTicks(total);
}

double CtTimeSpan::GetSeconds() const
{
    if (IsUnset()) {
        return kUnset;
    }
    // Whole seconds and the rest apart, so that long spans keep their ticks.
    const std::int64_t whole = m_ticks / kTicksPerSecond;
    const std::int64_t rest = m_ticks % kTicksPerSecond;
    // Division and remainder both truncate toward zero, so the two share a sign: -15,000,000 ticks
    // give -1 and -5,000,000, hence -1.5.
    return static_cast<double>(whole) + static_cast<double>(rest) / kTicksPerSecond;
}

CtTimeSpan CtTimeSpan::Abs() const
{
    // The unset marker is negative too and passes through the negation, which returns it unset.
    return m_ticks < 0 ? -*this : *this;
}

CtTimeSpan CtTimeSpan::operator-() const
{
    if (IsUnset()) {
        return {};
    }
    return FromTicks(-m_ticks);  // -INT64_MAX is the lowest set value, so this cannot overflow
}

CtTimeSpan CtTimeSpan::operator+(const CtTimeSpan& other) const
{
    std::int64_t sum = 0;
    if (IsUnset() || other.IsUnset() || __builtin_add_overflow(m_ticks, other.m_ticks, &sum)
        || sum == kUnsetTicks) {
        return {};
    }
    return FromTicks(sum);
}

CtTimeSpan CtTimeSpan::operator-(const CtTimeSpan& other) const
{
    return *this + (-other);
}
