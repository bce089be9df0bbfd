#pragma once

#include <cstdint>

/// Proleptic Gregorian calendar arithmetic of the time values, on day numbers
/// counted from 1601-01-01 (day 0, the origin of the stored time form).
namespace calendar {

inline constexpr int kFirstYear = 1601;
inline constexpr int kLastYear = 9999;

/// Days from 1601-01-01 to 10000-01-01: the first day number out of range.
inline constexpr std::int64_t kDayLimit = 3'067'671;

[[nodiscard]] constexpr bool IsLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

[[nodiscard]] constexpr int DaysInMonth(std::int64_t year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/// Whether the date lies in 1601-01-01 .. 9999-12-31 and names a real day.
[[nodiscard]] constexpr bool IsValidDate(std::int64_t year, int month, int day)
{
    return year >= kFirstYear && year <= kLastYear && day >= 1 && day <= DaysInMonth(year, month);
}

/// Day number of a valid date (H. Hinnant's days-from-civil, shifted).
[[nodiscard]] constexpr std::int64_t DayNumber(std::int64_t year, int month, int day)
{
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;  // y is positive in the valid range
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr std::int64_t kDaysTo1970From0000 = 719468;
    constexpr std::int64_t kDaysFrom1601To1970 = 134774;
    return era * 146097 + doe - kDaysTo1970From0000 + kDaysFrom1601To1970;
}

struct Ymd
{
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
};

/// Date of a day number 0 .. kDayLimit - 1.
[[nodiscard]] constexpr Ymd FromDayNumber(std::int64_t dayNumber)
{
    const std::int64_t z = dayNumber - 134774 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

/// 0 Sunday .. 6 Saturday; 1601-01-01 was a Monday.
[[nodiscard]] constexpr int DayOfWeek(std::int64_t dayNumber)
{
    return static_cast<int>((dayNumber + 1) % 7);
}

static_assert(DayNumber(1601, 1, 1) == 0);
static_assert(DayNumber(1970, 1, 1) == 134774);
static_assert(DayNumber(9999, 12, 31) + 1 == kDayLimit);
static_assert(FromDayNumber(134774).year == 1970);

}  // namespace calendar
