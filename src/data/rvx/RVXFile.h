#pragma once

#include "data/rvx/RVXEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

/// The file under the record reader, the writer and the records: a buffered
/// byte file with a position. Reads and writes go through one buffer, so a
/// record costs no system call per field; the device below is touched only to
/// refill or flush the buffer.
///
/// A failure of the device is sticky (HasFailed) and stands for the file
/// exceptions of the record library: the reader and writer turn it into their
/// status codes. Written bytes reach the device on Flush or Close, whose
/// result the owner must check.
///
/// All access to the device must go through this object while it is in use.
/// One thread at a time.
class tRVXFile
{
public:
    tRVXFile();
    /// A buffer of the given size instead of the default 64 KB (at least 16
    /// bytes).
    explicit tRVXFile(std::size_t bufferSize);
    virtual ~tRVXFile();

    tRVXFile(const tRVXFile&) = delete;
    tRVXFile& operator=(const tRVXFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return !m_closed && DeviceIsOpen(); }

    /// The logical position, which may lie past the end after a seek.
    [[nodiscard]] std::int64_t GetPosition() const
    {
        return m_windowStart + static_cast<std::int64_t>(m_cursor);
    }

    /// The file length including bytes written but not yet flushed.
    [[nodiscard]] std::int64_t GetLength();

    /// True when the position lies past the end of the file.
    [[nodiscard]] bool IsPastEnd() { return GetPosition() > GetLength(); }

    /// Reads up to size bytes; answers the number read (fewer at the end of
    /// the file or on a failure).
    [[nodiscard]] std::size_t Read(void* data, std::size_t size)
    {
        if (size <= m_valid - m_cursor) {
            if (size == 0) {
                return 0;  // data may be null
            }
            std::memcpy(data, m_buffer.data() + m_cursor, size);
            m_cursor += size;
            return size;
        }
        return ReadSlow(static_cast<std::uint8_t*>(data), size);
    }

    /// Writes size bytes at the position; false on a failure.
    [[nodiscard]] bool Write(const void* data, std::size_t size)
    {
        if (size <= m_buffer.size() - m_cursor && !m_failed) {
            if (size == 0) {
                return true;  // data may be null
            }
            std::memcpy(m_buffer.data() + m_cursor, data, size);
            MarkDirty(m_cursor, m_cursor + size);
            m_cursor += size;
            return true;
        }
        return WriteSlow(static_cast<const std::uint8_t*>(data), size);
    }

    /// Reads one little-endian value; false (and the value zero-filled where
    /// bytes were missing) when not all its bytes could be read.
    template <rvx::BodyValue T>
    [[nodiscard]] bool ReadValue(T& value)
    {
        std::uint8_t raw[sizeof(T)] = {};
        const bool whole = Read(raw, sizeof(T)) == sizeof(T);
        value = rvx::LoadLE<T>(raw);
        return whole;
    }

    /// Writes one value little-endian.
    template <rvx::BodyValue T>
    [[nodiscard]] bool WriteValue(T value)
    {
        std::uint8_t raw[sizeof(T)];
        rvx::StoreLE(raw, value);
        return Write(raw, sizeof(T));
    }

    /// Moves the position; a position past the end is allowed (reading there
    /// gives nothing, writing there extends the file). Negative positions
    /// are refused.
    [[nodiscard]] bool Seek(std::int64_t position);

    /// How often Seek was called since the file was made: callers that read
    /// or write in order can check that they did not move the position.
    [[nodiscard]] std::int64_t GetSeekCount() const { return m_seekCount; }

    /// Seek relative to the current position.
    [[nodiscard]] bool SeekBy(std::int64_t offset) { return Seek(GetPosition() + offset); }

    /// Writes buffered bytes to the device, and has the device hand what it
    /// holds to the system.
    [[nodiscard]] bool Flush();

    /// Flushes and closes the device; false when the flush failed or the
    /// file had failed before.
    [[nodiscard]] bool Close();

    /// A device operation failed since the file was made.
    [[nodiscard]] bool HasFailed() const { return m_failed; }

protected:
    /// The device. Positions are absolute; reads answer the bytes read (0 at
    /// the end) or -1 on failure; DeviceLength answers -1 on failure.
    [[nodiscard]] virtual bool DeviceIsOpen() const = 0;
    [[nodiscard]] virtual std::int64_t DeviceLength() = 0;
    [[nodiscard]] virtual std::int64_t DeviceRead(std::int64_t position,
                                                  std::uint8_t* data,
                                                  std::size_t size) = 0;
    [[nodiscard]] virtual bool DeviceWrite(std::int64_t position,
                                           const std::uint8_t* data,
                                           std::size_t size) = 0;
    virtual void DeviceClose() = 0;
    /// Hands what the device itself keeps back to the system; called by
    /// Flush and Close after the buffer went to the device.
    [[nodiscard]] virtual bool DeviceFlush() { return true; }

    /// Derived classes call this from their destructor (the device is gone
    /// by the time the base destructor runs). Unflushed bytes are written;
    /// a failure there is lost, so owners flush or close first.
    void CloseQuietly();

    /// Forgets the buffer, the length and any failure, and starts at
    /// position: for a device that was (re)opened underneath.
    void Restart(std::int64_t position);

private:
    std::size_t ReadSlow(std::uint8_t* data, std::size_t size);
    bool WriteSlow(const std::uint8_t* data, std::size_t size);
    bool FlushDirty();
    void ResetWindow(std::int64_t position);

    void MarkDirty(std::size_t begin, std::size_t end)
    {
        if (m_dirtyBegin >= m_dirtyEnd) {
            m_dirtyBegin = begin;
            m_dirtyEnd = end;
        } else {
            m_dirtyBegin = begin < m_dirtyBegin ? begin : m_dirtyBegin;
            m_dirtyEnd = end > m_dirtyEnd ? end : m_dirtyEnd;
        }
        m_valid = end > m_valid ? end : m_valid;
    }

    // The buffer is a window on the file: m_buffer[0, m_valid) holds the
    // bytes from m_windowStart on (as read, or as written over), and the
    // position is m_windowStart + m_cursor with m_cursor <= m_valid.
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_windowStart = 0;
    std::size_t m_cursor = 0;
    std::size_t m_valid = 0;
    std::size_t m_dirtyBegin = 0;  // written bytes not yet on the device
    std::size_t m_dirtyEnd = 0;
    std::int64_t m_length = -1;  // device length, -1 until asked
    std::int64_t m_seekCount = 0;
    bool m_failed = false;
    bool m_closed = false;
};
