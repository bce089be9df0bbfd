#pragma once

#include <cstdint>

/// Time bases of the records. A FILETIME here is a signed 64-bit count of
/// 100-ns ticks since 1601-01-01 00:00 UTC.
namespace rvx {

using FileTime = std::int64_t;

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
/// The length of a GPS week in ticks.
inline constexpr std::int64_t kTicksPerWeek = 604'800 * kTicksPerSecond;

/// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysSince1601(std::int64_t year, unsigned month, unsigned day)
{
    // Days from civil (H. Hinnant's algorithm), shifted to the FILETIME epoch.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<std::uint64_t>(year - era * 400);
    const std::uint64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::uint64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t unixDays = era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
    return unixDays + 134774;  // 1601-01-01 lies 134774 days before 1970-01-01
}

/// The FILETIME of midnight at the start of a calendar date.
constexpr FileTime FileTimeOfDate(std::int64_t year, unsigned month, unsigned day)
{
    return DaysSince1601(year, month, day) * 86'400 * kTicksPerSecond;
}

/// 1970-01-01 00:00, the base of the records' whole-second times.
inline constexpr FileTime kUnixEpoch = FileTimeOfDate(1970, 1, 1);
/// 1980-01-06 00:00, where GPS weeks begin.
inline constexpr FileTime kGpsEpoch = FileTimeOfDate(1980, 1, 6);

static_assert(kUnixEpoch == 116'444'736'000'000'000);
static_assert(kGpsEpoch == 119'604'384'000'000'000);

}  // namespace rvx
