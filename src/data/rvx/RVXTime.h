#pragma once

#include "comui/time/Time.h"

#include <cstdint>

/// Time bases of the records. A FILETIME here is a signed 64-bit count of
/// 100-ns ticks since 1601-01-01 00:00 UTC, on CtTime's scale and epochs.
namespace rvx {

using FileTime = std::int64_t;

inline constexpr std::int64_t kTicksPerSecond = CtTime::kTicksPerSecond;
/// The length of a GPS week in ticks.
inline constexpr std::int64_t kTicksPerWeek = CtTime::kSecondsPerGpsWeek * kTicksPerSecond;

/// 1970-01-01 00:00, the base of the records' whole-second times.
inline constexpr FileTime kUnixEpoch = static_cast<FileTime>(CtTime::kUnixEpochTicks);
/// 1980-01-06 00:00, where GPS weeks begin.
inline constexpr FileTime kGpsEpoch = static_cast<FileTime>(CtTime::kGpsEpochTicks);

/// Whole seconds after 1970-01-01, truncated towards zero as the records
/// store them.
[[nodiscard]] constexpr std::int64_t ToUnixSeconds(FileTime time)
{
    return (time - kUnixEpoch) / kTicksPerSecond;
}

[[nodiscard]] constexpr FileTime FromUnixSeconds(std::int64_t seconds)
{
    return seconds * kTicksPerSecond + kUnixEpoch;
}

/// A time as the records split it: the GPS week after the GPS epoch and
/// the seconds into it, both truncated towards zero.
struct GpsWeekTime
{
    std::int64_t week = 0;
    double secondsOfWeek = 0.0;
};

[[nodiscard]] constexpr GpsWeekTime SplitGpsTime(FileTime time)
{
    const FileTime sinceEpoch = time - kGpsEpoch;
    const FileTime week = sinceEpoch / kTicksPerWeek;
    return {week, static_cast<double>(sinceEpoch - week * kTicksPerWeek)
                      / static_cast<double>(kTicksPerSecond)};
}

}  // namespace rvx
