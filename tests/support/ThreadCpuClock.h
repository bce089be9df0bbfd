#pragma once

#include <chrono>
#include <ctime>

namespace velmor::test {

/// The processor time the calling thread has used so far. What a stretch of
/// work on that thread costs, whatever the machine's other processes do: on
/// a loaded machine a thread waits for a core, and wall time between two of
/// its timer ticks grows with the load, but its processor time does not. A
/// thread that waits (for a lock, a reply) uses none.
inline std::chrono::nanoseconds ThreadCpuTime()
{
    timespec now{};
    static_cast<void>(::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now));
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace velmor::test
