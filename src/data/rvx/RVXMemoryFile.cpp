/*
 * Backs the device calls of tRVXFile with a byte vector that grows when a write ends past its
 * size.
 */
#include "data/rvx/RVXMemoryFile.h"

#include <algorithm>
#include <cstring>

tRVXMemoryFile::tRVXMemoryFile(std::vector<std::uint8_t> bytes)
    : m_bytes(std::move(bytes))
{}

tRVXMemoryFile::~tRVXMemoryFile()
{
    // Closing has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class and m_bytes is gone.
    CloseQuietly();
}

const std::vector<std::uint8_t>& tRVXMemoryFile::GetBytes()
{
    // A failed flush is not reported to the caller.
    static_cast<void>(Flush());
    return m_bytes;
}

std::int64_t tRVXMemoryFile::DeviceLength()
{
    return static_cast<std::int64_t>(m_bytes.size());
}

std::int64_t tRVXMemoryFile::DeviceRead(std::int64_t position, std::uint8_t* data, std::size_t size)
{
    const auto length = static_cast<std::int64_t>(m_bytes.size());
    if (position >= length) {
        return 0;
    }
    // A read across the end is cut short: with 10 bytes held, position 8 and size 4 copy 2.
    const auto take = static_cast<std::size_t>(
        std::min<std::int64_t>(length - position, static_cast<std::int64_t>(size)));
    std::memcpy(data, m_bytes.data() + position, take);
    return static_cast<std::int64_t>(take);
}

bool tRVXMemoryFile::DeviceWrite(std::int64_t position, const std::uint8_t* data, std::size_t size)
{
    const auto end = static_cast<std::size_t>(position) + size;
    if (end > m_bytes.size()) {
        m_bytes.resize(end, 0);  // a gap after a seek past the end reads as zeros
    }
    std::memcpy(m_bytes.data() + position, data, size);
    return true;
}
