/*
 * Buffers reads from a file one block at a time and splits the bytes into lines. m_index is the
 * next unread byte of the block and m_count the number of bytes it holds; the underlying file
 * already stands at the block's end, so positions and relative seeks must allow for the unread
 * rest. Reads use up the block before Refill replaces it. The line end that DetectLineEnd or
 * SetLineEnd stores governs both ReadLine forms.
 */
#include "readers/FileCE.h"

#include <algorithm>
#include <cstring>

CFileCE::CFileCE(std::size_t bufferSize)
    : m_buffer(std::max<std::size_t>(bufferSize, 1))
    , m_bufferSize(bufferSize)
{}

CFileCE::~CFileCE()
{
    Close();
}

bool CFileCE::Open(const QString& path, plat::FileAccess access, plat::FileShare share)
{
    // Drops the block of a file opened before, even if this open fails. The stored line end is
    // kept until it is detected or set again.
    m_index = 0;
    m_count = 0;
    return m_file.Open(path, access, share);
}

void CFileCE::Close()
{
    (void)m_file.Close();
    m_index = 0;
    m_count = 0;
}

std::int64_t CFileCE::GetPosition() const
{
    const std::int64_t base = m_file.Tell();
    if (base <= 0) {
        return base;
    }
    // After a first block of 4096 bytes with 10 of them used, the file stands at 4096 and the
    // answer is 4096 - 4096 + 10 = 10.
    return base - static_cast<std::int64_t>(m_count) + static_cast<std::int64_t>(m_index);
}

std::int64_t CFileCE::Seek(std::int64_t offset, plat::SeekFrom from)
{
    if (!m_file.IsOpen()) {
        return -1;
    }
    if (m_bufferSize != 0) {
        if (from == plat::SeekFrom::Current) {
            const auto target = static_cast<std::int64_t>(m_index) + offset;
            // A target inside the block only moves the index, without touching the file. The
            // block's end is excluded because no byte is buffered there.
            if (target >= 0 && target < static_cast<std::int64_t>(m_count)) {
                m_index = static_cast<std::size_t>(target);
                return GetPosition();
            }
            // The file is ahead of the reader by the unread bytes, so they come off the offset.
            // With index 10, count 100 and offset 200, the file moves 110 from 100 to 210, which
            // is 200 past the reader's 10.
            offset += static_cast<std::int64_t>(m_index) - static_cast<std::int64_t>(m_count);
        }
        m_index = 0;
        m_count = 0;
    }
    if (!m_file.Seek(offset, from)) {
        return -1;
    }
    return m_file.Tell();
}

std::int64_t CFileCE::GetLength()
{
    const std::int64_t size = m_file.Size();
    // A failed size query counts as length 0.
    return size < 0 ? 0 : size;
}

// Reads a whole block; the index starts at 0. False at the end of the file
// or on a failure, with the buffer then empty.
bool CFileCE::Refill()
{
    std::size_t got = 0;
    const bool ok = m_file.Read(m_buffer.data(), m_buffer.size(), got);
    m_index = 0;
    m_count = ok ? got : 0;
    return m_count != 0;
}

std::size_t CFileCE::Read(void* data, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        if (m_index < m_count) {
            const std::size_t take = std::min(size - done, m_count - m_index);
            std::memcpy(out + done, m_buffer.data() + m_index, take);
            m_index += take;
            done += take;
            continue;
        }
        // At the end of the file or on a failure the bytes copied so far are still counted, so a
        // short result is the only sign.
        if (!m_file.IsOpen() || !Refill()) {
            break;
        }
    }
    return done;
}

// For use once the block is used up, because Refill overwrites any bytes left in it. The answer -1
// cannot be confused with a byte, which is 0 to 255.
int CFileCE::ReadByteSlow()
{
    if (!m_file.IsOpen() || !Refill()) {
        return -1;
    }
    return m_buffer[m_index++];
}

// Judges by the first 256 bytes and rewinds, so reading restarts at the beginning wherever it
// stood before. Text "ab\r\ncd" gives a length of 2 and "ab\ncd" 1; with no line end found the
// length stays 0.
std::string_view CFileCE::DetectLineEnd()
{
    m_lineEndLength = 0;
    std::memset(m_lineEnd, 0, sizeof m_lineEnd);
    if (Seek(0, plat::SeekFrom::Begin) == 0) {
        unsigned char head[256];
        const std::size_t got = Read(head, sizeof head);
        for (std::size_t i = 0; i < got; ++i) {
            if (head[i] == '\r') {
                if (i + 1 < got && head[i + 1] == '\n') {
                    m_lineEnd[0] = '\r';
                    m_lineEnd[1] = '\n';
                    m_lineEndLength = 2;
                } else {
                    m_lineEnd[0] = '\r';
                    m_lineEndLength = 1;
                }
                break;
            }
            if (head[i] == '\n') {
                m_lineEnd[0] = '\n';
                m_lineEndLength = 1;
                break;
            }
        }
        (void)Seek(0, plat::SeekFrom::Begin);
    }
    return LineEnd();
}

void CFileCE::SetLineEnd(std::string_view lineEnd)
{
    std::memset(m_lineEnd, 0, sizeof m_lineEnd);
    m_lineEndLength = static_cast<int>(std::min<std::size_t>(lineEnd.size(), 2));
    std::memcpy(m_lineEnd, lineEnd.data(), static_cast<std::size_t>(m_lineEndLength));
}

namespace {

// Where a line ends in [from, to): the first byte equal to `first`, or with
// two-byte line ends also to `second`; `to` when none.
std::size_t FindLineEnd(const unsigned char* bytes,
                        std::size_t from,
                        std::size_t to,
                        int length,
                        unsigned char first,
                        unsigned char second)
{
    // Without a known line end the whole block belongs to the line, so ReadLine runs on to the end
    // of the file or its length limit.
    if (length == 0) {
        return to;
    }
    if (length == 1) {
        const void* hit = std::memchr(bytes + from, first, to - from);
        return hit == nullptr
                   ? to
                   : static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    }
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] == first || bytes[i] == second) {
            return i;
        }
    }
    return to;
}

}  // namespace

bool CFileCE::ReadLine(char* line, std::size_t capacity)
{
    // One character and the terminator must fit, or a long line would never advance.
    if (line == nullptr || capacity < 2) {
        return false;
    }
    const auto first = static_cast<unsigned char>(m_lineEnd[0]);
    const auto second = static_cast<unsigned char>(m_lineEnd[1]);
    std::size_t stored = 0;
    line[0] = '\0';
    for (;;) {
        if (m_index <= m_count) {
            const std::size_t end =
                FindLineEnd(m_buffer.data(), m_index, m_count, m_lineEndLength, first, second);
            // One place stays free for the terminator. With capacity 5, "abcdefg" comes as "abcd"
            // and then "efg", while "abcd" fits exactly and its line end is consumed in the same
            // call.
            const std::size_t take = std::min(end - m_index, capacity - 1 - stored);
            std::memcpy(line + stored, m_buffer.data() + m_index, take);
            stored += take;
            line[stored] = '\0';
            m_index += take;
            if (m_index < end) {
                return true;  // the line is full: the rest comes as the next piece
            }
            if (end < m_count) {
                if (m_buffer[end] == first) {
                    m_index = end + static_cast<std::size_t>(m_lineEndLength);
                    if (m_index <= m_count) {
                        return true;
                    }
                } else {
                    m_index = end + 1;
                    return true;
                }
            }
        }
        // Must be noted before Refill sets the index to 0. If a block of 4 ends in '\r' of a
        // "\r\n", the index becomes 3 + 2 = 5, and one byte of the next block is still to be
        // skipped.
        const bool pastCount = m_index > m_count;
        if (!m_file.IsOpen() || !Refill()) {
            // A last line without a line end still counts if it has characters.
            return stored > 0;
        }
        if (pastCount) {
            m_index = 1;  // the skipped second byte of the line end opens the new block
            return true;
        }
    }
}

bool CFileCE::ReadLine(std::string& line, std::size_t maxLength)
{
    line.clear();
    m_lineTooLong = false;
    const auto first = static_cast<unsigned char>(m_lineEnd[0]);
    const auto second = static_cast<unsigned char>(m_lineEnd[1]);
    for (;;) {
        if (m_index <= m_count) {
            const std::size_t end =
                FindLineEnd(m_buffer.data(), m_index, m_count, m_lineEndLength, first, second);
            // The line never grows beyond maxLength, so the subtraction cannot wrap. With a limit
            // of 5 and 3 bytes kept from the previous block, 3 more are refused; m_lineTooLong
            // tells this false from the end of the file.
            if (end - m_index > maxLength - line.size()) {
                m_lineTooLong = true;
                return false;
            }
            line.append(reinterpret_cast<const char*>(m_buffer.data()) + m_index, end - m_index);
            m_index = end;
            if (end < m_count) {
                if (m_buffer[end] == first) {
                    m_index = end + static_cast<std::size_t>(m_lineEndLength);
                    if (m_index <= m_count) {
                        return true;
                    }
                } else {
                    m_index = end + 1;
                    return true;
                }
            }
        }
        const bool pastCount = m_index > m_count;
        if (!m_file.IsOpen() || !Refill()) {
            return !line.empty();
        }
        if (pastCount) {
            m_index = 1;
            return true;
        }
    }
}

bool OpenFileNoThrow(CFileCE& file, const QString& path)
{
    // An empty path is refused before Open, leaving the file object as it was.
    if (path.isEmpty()) {
        return false;
    }
    return file.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite);
}
