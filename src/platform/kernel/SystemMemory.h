#pragma once

#include <cstdint>

namespace plat {

/// The physical memory the system could give this process now without
/// swapping, in bytes: what the kernel reports as available (free memory
/// plus caches it can drop); 0 when it cannot be told.
[[nodiscard]] std::uint64_t GetAvailablePhysicalMemory();

/// The size of a memory page in bytes (4096 when it cannot be told).
[[nodiscard]] std::uint64_t GetMemoryPageSize();

}  // namespace plat
