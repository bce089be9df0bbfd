#pragma once

#include "platform/kernel/File.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A file read through a block buffer of its own, with a line-end detector
/// and line reading; the text and record readers of background files open
/// their input through it. Only ever read.
///
/// The logical position is the system file's position minus the valid bytes
/// of the buffer plus the read index. Failures of the file underneath end as
/// a short read, a missing line or -1; the file's LastError() keeps the
/// reason.
class CFileCE
{
public:
    /// A buffer size of 0 reads straight through for Seek's purposes; line
    /// reading still needs a buffer and gets one byte.
    explicit CFileCE(std::size_t bufferSize);
    ~CFileCE();

    CFileCE(const CFileCE&) = delete;
    CFileCE& operator=(const CFileCE&) = delete;

    [[nodiscard]] bool Open(const QString& path, plat::FileAccess access, plat::FileShare share);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_file.IsOpen(); }

    /// The logical position, or -1 when the file is not open.
    [[nodiscard]] std::int64_t GetPosition() const;
    /// Moves the logical position and answers it, or -1 on failure. A
    /// relative move that stays inside the buffered block only moves the
    /// index; any other move empties the buffer.
    std::int64_t Seek(std::int64_t offset, plat::SeekFrom from);
    /// The length in bytes, or 0 on failure.
    [[nodiscard]] std::int64_t GetLength();

    /// Copies up to `size` bytes and answers the count; less only at the end
    /// of the file or on a failure underneath.
    [[nodiscard]] std::size_t Read(void* data, std::size_t size);

    /// The next byte, or -1 at the end of the file.
    [[nodiscard]] int ReadByte()
    {
        if (m_index < m_count) {
            return m_buffer[m_index++];
        }
        return ReadByteSlow();
    }

    /// Looks at the first 256 bytes for the first CR or LF: CR LF gives
    /// "\r\n", a lone CR "\r", an LF "\n", none an empty sequence. Keeps it
    /// for ReadLine and leaves the position at 0.
    std::string_view DetectLineEnd();
    /// Sets the line-end sequence (up to two characters) without looking.
    void SetLineEnd(std::string_view lineEnd);
    [[nodiscard]] std::string_view LineEnd() const
    {
        return {m_lineEnd, static_cast<std::size_t>(m_lineEndLength)};
    }

    /// Reads the next line without its line end into `line`, NUL-terminated.
    /// A line longer than capacity - 1 comes back in pieces, one per call.
    /// False at the end of the file (nothing left) and for a capacity below 2.
    ///
    /// The first character of the line-end sequence ends a line and the
    /// index moves by the sequence's length, so in a CR-LF file the character
    /// after a lone CR is skipped; a lone LF ends a line too. A CR-LF split
    /// between two blocks gives one line.
    [[nodiscard]] bool ReadLine(char* line, std::size_t capacity);

    /// The same for whole lines of at most `maxLength` characters. A longer
    /// line answers false with LineTooLong() set; it is read no further.
    [[nodiscard]] bool ReadLine(std::string& line, std::size_t maxLength = SIZE_MAX);
    [[nodiscard]] bool LineTooLong() const { return m_lineTooLong; }

    [[nodiscard]] int LastError() const { return m_file.LastError(); }

private:
    int ReadByteSlow();
    bool Refill();

    plat::File m_file;
    std::vector<unsigned char> m_buffer;
    std::size_t m_bufferSize = 0;
    std::size_t m_index = 0;  // next unread byte; may lie one past m_count
    std::size_t m_count = 0;  // valid bytes in the buffer
    char m_lineEnd[4] = {'\r', '\n', 0, 0};
    int m_lineEndLength = 2;
    bool m_lineTooLong = false;
};

/// Opens `path` for reading with deny-write sharing.
[[nodiscard]] bool OpenFileNoThrow(CFileCE& file, const QString& path);
