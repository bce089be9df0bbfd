/*
 * Reads a body of varying length into the fixed 94 bytes.
 */
#include "data/rvx/RVXDatedValuesRecord.h"

#include "data/rvx/RVXFile.h"

#include <algorithm>
#include <cstring>

std::int32_t tRVXDatedValuesRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    if (length < 0) {
        return rvx::kStatusFileDisorder;
    }
    constexpr std::size_t kKeptFrom = 30;
    // Clearing must precede the read: a 40-byte body then fills 0 to 39 and leaves 40 to 93 zero.
    std::memset(m_body.data() + kKeptFrom, 0, kBodySize - kKeptFrom);
    const std::size_t size = std::min(static_cast<std::size_t>(length), kBodySize);
    if (file.Read(m_body.data(), size) != size) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}
