#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

/// A clock of whole seconds, which the buffered ports read to copy their
/// progress to the window once per change of the second. Tests give their
/// own.
using tSecondsClock = std::function<std::int64_t()>;

/// Whole seconds of the monotonic clock since its origin. The coarse clock
/// (a few milliseconds' resolution) is read from memory the kernel keeps
/// up to date: the buffered ports read it for every drawing call.
[[nodiscard]] inline std::int64_t SteadySeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    return static_cast<std::int64_t>(now.tv_sec);
}
