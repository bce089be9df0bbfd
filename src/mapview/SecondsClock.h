#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

/// A clock of whole seconds, which the buffered ports read to copy their
/// progress to the window once per change of the second. Tests give their
/// own.
using tSecondsClock = std::function<std::int64_t()>;

/// Whole seconds of the steady clock since its origin.
[[nodiscard]] inline std::int64_t SteadySeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
