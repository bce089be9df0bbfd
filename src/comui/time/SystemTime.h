#pragma once

#include <cstdint>

/// Calendar fields of a moment in the layout of the Windows SYSTEMTIME
/// structure, as the stored data of the suite hands them around. The day of
/// the week (0 Sunday) is filled when converting from a time and ignored when
/// converting to one.
struct SystemTime
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;  ///< 1-12
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;  ///< 1-31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};
