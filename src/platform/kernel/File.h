#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

/// What an open file may do.
enum class FileAccess
{
    Read,
    Write,
    ReadWrite,
};

/// What other opens of the same file may do while this one is open. Kept
/// between the opens of this program (in this or another process) only:
/// other programs do not see the locks.
enum class FileShare
{
    DenyNone,
    DenyRead,
    DenyWrite,
    DenyAll,
};

/// What to do when the file exists or does not.
enum class FileDisposition
{
    CreateAlways,      ///< create, or empty an existing file
    CreateNew,         ///< create; fails when the file exists
    OpenExisting,      ///< open; fails when the file is missing
    OpenAlways,        ///< open, or create when missing
    TruncateExisting,  ///< open and empty; fails when the file is missing
};

enum class SeekFrom
{
    Begin,
    Current,
    End,
};

/// A file on a POSIX descriptor with share modes, for the record reader and
/// writer and every other binary file of the program.
///
/// Share modes are kept with open-file-description locks (F_OFD_SETLK) on
/// marker bytes far beyond any real file data, so they hold between two
/// opens in one process as well as between processes, and end with the
/// descriptor. A file is opened read-write underneath when write access is
/// asked, so that the markers can be placed; only the asked access is
/// allowed through this class.
///
/// Every operation reports failure as a value and keeps the error: LastError()
/// is the errno value (EBUSY for a share conflict), LastErrorText() a text
/// that names the file. Reads and writes go through an optional buffer
/// (SetBufferSize) so that a reader of small fields does not make a system
/// call per field; Tell, Seek, Size and SetEndOfFile account for it.
///
/// Not thread-safe: one thread uses one File at a time.
class File
{
public:
    File() = default;
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    /// Opens or creates the file. A file that is open already is closed first.
    /// Truncating dispositions need write access. The file is emptied only
    /// after the share check passed, so a refused open never changes it.
    [[nodiscard]] bool Open(const QString& path,
                            FileAccess access,
                            FileShare share = FileShare::DenyNone,
                            FileDisposition disposition = FileDisposition::OpenExisting);

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    /// The descriptor, or -1; for a mapping of the file. It stays owned here.
    [[nodiscard]] int Descriptor() const { return m_fd; }
    [[nodiscard]] const QString& Path() const { return m_path; }
    [[nodiscard]] FileAccess Access() const { return m_access; }

    /// Writes out the buffer and closes; false when the last write failed.
    /// Closing a file that is not open succeeds.
    bool Close();

    /// Reads up to `size` bytes into `data`; `done` gets the count, which is
    /// less than `size` only at the end of the file.
    [[nodiscard]] bool Read(void* data, std::size_t size, std::size_t& done);

    /// Reads exactly `size` bytes; fails (with EIO, "unexpected end of file")
    /// when the file ends sooner.
    [[nodiscard]] bool ReadExact(void* data, std::size_t size);

    /// Writes all `size` bytes (into the buffer when one is set).
    [[nodiscard]] bool Write(const void* data, std::size_t size);

    /// Reads up to `size` bytes at an absolute offset without moving the
    /// position (one pread); `done` gets the count, less than `size` only at
    /// the end of the file. Buffered bytes are handed over or given back
    /// first.
    [[nodiscard]] bool ReadAt(std::int64_t offset, void* data, std::size_t size, std::size_t& done);

    /// Writes all `size` bytes at an absolute offset without moving the
    /// position (pwrite); a gap past the end reads as zeros.
    [[nodiscard]] bool WriteAt(std::int64_t offset, const void* data, std::size_t size);

    /// Moves the position; a position beyond the end is allowed (a write there
    /// fills the gap with zeros), a negative one is not.
    [[nodiscard]] bool Seek(std::int64_t offset, SeekFrom from = SeekFrom::Begin);

    /// The position, or -1 when the file is not open.
    [[nodiscard]] std::int64_t Tell() const;

    /// The size in bytes including buffered writes, or -1 on failure.
    [[nodiscard]] std::int64_t Size();

    /// Cuts or extends the file to end at the current position.
    [[nodiscard]] bool SetEndOfFile();

    /// Writes out the buffer to the system.
    [[nodiscard]] bool Flush();

    /// Flush() and then makes the system write the data to the disk (fsync).
    [[nodiscard]] bool Sync();

    /// Flush() and then makes the system write the data, and only the
    /// metadata needed to read it back, to the disk (fdatasync).
    [[nodiscard]] bool SyncData();

    /// Size of the read/write buffer in bytes; 0 (the default) reads and
    /// writes straight through. Writes out a pending buffer first.
    [[nodiscard]] bool SetBufferSize(std::size_t bytes);

    [[nodiscard]] int LastError() const { return m_error; }
    [[nodiscard]] const QString& LastErrorText() const { return m_errorText; }
    /// True when the last Open failed because another open's share mode (or
    /// this open's own) refused it.
    [[nodiscard]] bool IsShareViolation() const { return m_shareViolation; }
    /// True when the last Open found no regular file at the path but a FIFO,
    /// a device or a socket (LastError() is EINVAL). Such a file is opened
    /// without blocking, checked and closed again: nothing is read from it.
    [[nodiscard]] bool IsNotRegularFile() const { return m_notRegular; }

private:
    enum class BufferMode
    {
        Idle,
        Reading,
        Writing,
    };

    bool Fail(int error, const QString& what);
    bool FailShare();
    bool PlaceShareLocks(FileShare share);
    bool NeedOpen();
    void ResetBuffer();
    bool WriteOut();
    bool DropReadBuffer();
    bool RawRead(void* data, std::size_t size, std::size_t& done);
    bool RawWrite(const void* data, std::size_t size);

    int m_fd = -1;
    QString m_path;
    FileAccess m_access = FileAccess::Read;
    std::vector<unsigned char> m_buffer;  // capacity is the buffer size
    std::size_t m_bufferSize = 0;
    std::size_t m_bufferPos = 0;     // next byte to read from the buffer
    std::size_t m_bufferLength = 0;  // valid bytes in the buffer
    BufferMode m_mode = BufferMode::Idle;
    std::int64_t m_systemPos = 0;  // position of the descriptor
    int m_error = 0;
    QString m_errorText;
    bool m_shareViolation = false;
    bool m_notRegular = false;
};

}  // namespace plat
