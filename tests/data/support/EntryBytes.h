#pragma once

// Stream forms of entries and values as bytes, and entries read back from
// bytes, through a memory file.

#include "data/rvx/RVXMemoryFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmor::test {

/// The bytes that an entry or value writes; empty when the write failed.
template <typename T>
std::vector<std::uint8_t> StreamOf(const T& item)
{
    tRVXMemoryFile file;
    if (item.Write(file).IsError()) {
        return {};
    }
    return file.GetBytes();
}

/// Reads an item from bytes; true when the read succeeded and took every byte.
template <typename T>
bool ReadFrom(T& item, const std::vector<std::uint8_t>& bytes)
{
    tRVXMemoryFile file(bytes);
    return !item.Read(file).IsError()
           && file.GetPosition() == static_cast<std::int64_t>(bytes.size());
}

/// Bytes from hex digits; spaces are ignored.
inline std::vector<std::uint8_t> Hex(const std::string& digits)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            continue;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

}  // namespace velmor::test
