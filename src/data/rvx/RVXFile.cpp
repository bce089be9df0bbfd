/*
 * Serves reads and writes from one buffer that acts as a window on the file, and moves that window
 * when a request does not fit it. Dirty bytes go to the device before the window moves, since
 * ResetWindow simply forgets them. The slow paths take over where the inline Read and Write cannot
 * finish within the buffer. A device failure sets m_failed, which stops later refills and flushes
 * until Restart clears it.
 */
#include "data/rvx/RVXFile.h"

#include <algorithm>

namespace {

// Large enough that a refill costs little against the records it serves,
// small enough to stay in the cache.
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

}  // namespace

tRVXFile::tRVXFile()
    : m_buffer(kBufferSize)
{}

tRVXFile::tRVXFile(std::size_t bufferSize)
    : m_buffer(std::max<std::size_t>(bufferSize, 16))
{}

tRVXFile::~tRVXFile() = default;

std::int64_t tRVXFile::GetLength()
{
    if (m_length < 0 && !m_failed && IsOpen()) {
        m_length = DeviceLength();
        if (m_length < 0) {
            m_failed = true;
        }
    }
    // The window holds file bytes (read or written) only where m_valid says.
    const std::int64_t windowEnd =
        m_valid > 0 ? m_windowStart + static_cast<std::int64_t>(m_valid) : 0;
    // Unflushed writes can reach past the device's length: with a length of 100 and a window at 90
    // holding 30 bytes, the answer is 120.
    return std::max<std::int64_t>({m_length, windowEnd, 0});
}

bool tRVXFile::Seek(std::int64_t position)
{
    ++m_seekCount;
    if (position < 0) {
        return false;
    }
    // The window's end counts as inside, so seeking to just after the last buffered byte keeps the
    // buffer and needs no flush.
    if (position >= m_windowStart
        && position <= m_windowStart + static_cast<std::int64_t>(m_valid)) {
        m_cursor = static_cast<std::size_t>(position - m_windowStart);
        return true;
    }
    if (!FlushDirty()) {
        return false;
    }
    ResetWindow(position);
    return true;
}

void tRVXFile::ResetWindow(std::int64_t position)
{
    m_windowStart = position;
    m_cursor = 0;
    m_valid = 0;
    m_dirtyBegin = 0;
    m_dirtyEnd = 0;
}

std::size_t tRVXFile::ReadSlow(std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t ready = m_valid - m_cursor;
        if (ready > 0) {
            const std::size_t take = std::min(ready, size - done);
            std::memcpy(data + done, m_buffer.data() + m_cursor, take);
            m_cursor += take;
            done += take;
            continue;
        }
        if (m_failed || !IsOpen() || !FlushDirty()) {
            break;
        }
        const std::int64_t position = GetPosition();
        ResetWindow(position);
        // m_valid is still 0 during the read, so a failed or empty read leaves an empty window at
        // an unchanged position.
        const std::int64_t got = DeviceRead(position, m_buffer.data(), m_buffer.size());
        if (got < 0) {
            m_failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        m_valid = static_cast<std::size_t>(got);
    }
    return done;
}

bool tRVXFile::WriteSlow(const std::uint8_t* data, std::size_t size)
{
    if (m_failed || !IsOpen() || !FlushDirty()) {
        return false;
    }
    const std::int64_t position = GetPosition();
    ResetWindow(position);
    // A block that would fill the buffer goes straight to the device; with the default size that
    // is 65536 bytes or more, while 65535 are buffered.
    if (size >= m_buffer.size()) {
        if (!DeviceWrite(position, data, size)) {
            m_failed = true;
            return false;
        }
        const std::int64_t end = position + static_cast<std::int64_t>(size);
        if (m_length >= 0) {
            m_length = std::max(m_length, end);
        }
        ResetWindow(end);
        return true;
    }
    std::memcpy(m_buffer.data(), data, size);
    MarkDirty(0, size);
    m_cursor = size;
    return true;
}

bool tRVXFile::FlushDirty()
{
    if (m_dirtyBegin >= m_dirtyEnd) {
        return !m_failed;
    }
    const std::int64_t position = m_windowStart + static_cast<std::int64_t>(m_dirtyBegin);
    const std::size_t size = m_dirtyEnd - m_dirtyBegin;
    // The range is cleared before the write, so a failed write is not tried again by a later flush
    // or by Close.
    m_dirtyBegin = 0;
    m_dirtyEnd = 0;
    if (m_failed || !IsOpen()
        || !DeviceWrite(position, m_buffer.data() + (position - m_windowStart), size)) {
        m_failed = true;
        return false;
    }
    // A cached length only grows here; -1 stays, so that GetLength still asks the device.
    if (m_length >= 0) {
        m_length = std::max(m_length, position + static_cast<std::int64_t>(size));
    }
    return true;
}

bool tRVXFile::Flush()
{
    if (!FlushDirty()) {
        return false;
    }
    if (!m_closed && IsOpen() && !DeviceFlush()) {
        m_failed = true;
        return false;
    }
    return true;
}

bool tRVXFile::Close()
{
    if (m_closed) {
        return !m_failed;
    }
    bool flushed = FlushDirty();
    if (flushed && DeviceIsOpen() && !DeviceFlush()) {
        m_failed = true;
        flushed = false;
    }
    if (DeviceIsOpen()) {
        DeviceClose();
    }
    // Set last, because FlushDirty refuses to write once IsOpen answers false. A repeated Close
    // then just reports whether the file had failed.
    m_closed = true;
    return flushed && !m_failed;
}

void tRVXFile::Restart(std::int64_t position)
{
    ResetWindow(position < 0 ? 0 : position);
    m_length = -1;
    m_failed = false;
    m_closed = false;
}

void tRVXFile::CloseQuietly()
{
    static_cast<void>(Close());
}
