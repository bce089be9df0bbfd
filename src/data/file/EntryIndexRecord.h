#pragma once

#include <cstdint>

/// What the entry index keeps of one entry: its type code, the file offset
/// of its frame and its flag bits. Kept by value, 16 bytes.
struct tEntryIndexRecord
{
    std::int64_t offset = 0;
    std::int32_t code = -1;
    std::uint8_t flags = 0;
};
