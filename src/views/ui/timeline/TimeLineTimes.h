#pragma once

#include "comui/time/Time.h"
#include "comui/time/TimeSpan.h"

#include <cmath>
#include <cstdint>

// The time line window's arithmetic of times, shared by its parts.
namespace timeline {

inline constexpr double kTicksPerSecond = 10'000'000.0;

inline double SecondsBetween(const CtTime& from, const CtTime& to)
{
    return static_cast<double>(static_cast<std::int64_t>(to.GetFileTime())
                               - static_cast<std::int64_t>(from.GetFileTime()))
           / kTicksPerSecond;
}

/// The time some seconds later; the time itself when they are not finite
/// or would leave the times a file can hold.
inline CtTime After(const CtTime& time, double seconds)
{
    if (time.IsUnset() || !std::isfinite(seconds) || std::fabs(seconds) > 1e11) {
        return time;
    }
    const CtTime moved = time + CtTimeSpan::FromSeconds(seconds);
    return moved.IsSet() ? moved : time;
}

}  // namespace timeline
