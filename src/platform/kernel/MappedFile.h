#pragma once

#include "platform/kernel/File.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace plat {

/// A whole file mapped read-only into memory, opened for reading with
/// deny-write sharing (the locks of File).
///
/// Another program may still shorten the file while it is mapped (it does not
/// see our locks); touching a page beyond the new end would raise SIGBUS. Every
/// view is therefore registered with one process-wide SIGBUS handler, which
/// maps zero pages over the rest of the view that faulted and marks it
/// truncated; faults outside our views go to the handler that was installed
/// before. Copy() notices the mark and answers short from then on, so a
/// reader sees the end of its data instead of a crash. Data() may be read
/// directly as well: bytes past a cut read as zeros.
///
/// Not thread-safe: one thread uses one MappedFile at a time.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Opens and maps the file. An empty file cannot be mapped and fails
    /// (EINVAL); so do a directory and a share conflict (EBUSY).
    [[nodiscard]] bool Open(const QString& path);
    void Close();

    [[nodiscard]] bool IsOpen() const { return m_view != nullptr; }
    /// Start of the view, or null.
    [[nodiscard]] const unsigned char* Data() const { return m_view; }
    /// Size in bytes when the file was opened.
    [[nodiscard]] std::int64_t Size() const { return m_size; }
    /// Size as the system reports it now, or -1.
    [[nodiscard]] std::int64_t CurrentSize() const;

    /// Copies up to `size` bytes from `offset` and answers the count: less
    /// than asked at the end of the view, and after the file was cut short
    /// while mapped only the bytes that lay before the cut (EIO is kept).
    [[nodiscard]] std::size_t Copy(std::int64_t offset, void* data, std::size_t size);

    /// True once the file was found cut short underneath the view.
    [[nodiscard]] bool IsTruncated() const;

    [[nodiscard]] int LastError() const { return m_error; }
    [[nodiscard]] const QString& LastErrorText() const { return m_errorText; }

private:
    bool Fail(int error, const QString& what);
    std::int64_t ValidLength();

    File m_file;
    const unsigned char* m_view = nullptr;
    std::int64_t m_size = 0;
    std::size_t m_mapped = 0;     // bytes of the mapping (whole pages)
    int m_slot = -1;              // registration with the SIGBUS handler
    std::int64_t m_validTo = -1;  // after a cut: the bytes still backed
    int m_error = 0;
    QString m_errorText;
};

}  // namespace plat
