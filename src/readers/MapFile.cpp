/*
 * Reads a mapped file through a current position. Open maps the file and resets position and
 * error, Read copies from the position and advances it, Seek moves it only to targets from 0 to
 * the mapped size, and GetBufferPointer exposes the bytes there without moving.
 */
#include "readers/MapFile.h"

#include <algorithm>

bool CMapFile::Open(const QString& path)
{
    m_position = 0;
    m_error = 0;
    // An empty path fails with the error still 0, so LastError() gives no reason for it.
    if (path.isEmpty()) {
        return false;
    }
    if (!m_file.Open(path)) {
        m_error = m_file.LastError();
        return false;
    }
    return true;
}

void CMapFile::Close()
{
    m_file.Close();
    m_position = 0;
}

std::size_t CMapFile::Read(void* data, std::size_t size)
{
    const std::size_t done = m_file.Copy(m_position, data, size);
    m_position += static_cast<std::int64_t>(done);
    if (m_file.IsTruncated()) {
        m_error = m_file.LastError();
    }
    return done;
}

bool CMapFile::Seek(std::int64_t offset, plat::SeekFrom from)
{
    std::int64_t base = 0;
    switch (from) {
    case plat::SeekFrom::Begin:
        base = 0;
        break;
    case plat::SeekFrom::Current:
        base = m_position;
        break;
    case plat::SeekFrom::End:
        base = m_file.Size();
        break;
    default:
        m_error = kErrorInvalidParameter;
        return false;
    }
    if (!m_file.IsOpen()) {
        m_error = kErrorInvalidParameter;
        return false;
    }
    // Overflow-safe: offsets come from file contents.
    if (offset < -base) {
        m_error = kErrorNegativeSeek;
        return false;
    }
    // The end itself is a valid target. With size 100 and position 40, a relative 60 lands on 100,
    // while 61 and -41 are refused.
    if (offset > m_file.Size() - base) {
        m_error = kErrorHandleEof;
        return false;
    }
    m_position = base + offset;
    return true;
}

std::int64_t CMapFile::GetLength() const
{
    // Asks for the present size, whereas Seek and GetBufferPointer work with Size().
    const std::int64_t size = m_file.CurrentSize();
    return size < 0 ? 0 : size;
}

const unsigned char* CMapFile::GetBufferPointer(std::size_t size, std::size_t& available) const
{
    available = 0;
    if (!m_file.IsOpen()) {
        return nullptr;
    }
    const std::int64_t left = m_file.Size() - m_position;
    available = std::min(size, static_cast<std::size_t>(std::max<std::int64_t>(left, 0)));
    return m_file.Data() + m_position;
}
