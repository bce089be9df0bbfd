#pragma once

#include "platform/kernel/File.h"
#include "platform/kernel/MappedFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>

/// A whole file read through a read-only mapped view: the image decoders and
/// the shapefile reader read their input in place through it. Only ever
/// read. A file cut short underneath the view by another program ends reads
/// early instead of crashing (see plat::MappedFile).
class CMapFile
{
public:
    /// The reasons Seek keeps as its last error.
    static constexpr int kErrorInvalidParameter = 87;  ///< an unknown seek origin
    static constexpr int kErrorNegativeSeek = 131;     ///< a target before the start
    static constexpr int kErrorHandleEof = 38;         ///< a target past the end

    CMapFile() = default;

    /// Opens and maps the file for reading with deny-write sharing. An empty
    /// path, a missing or empty file fails.
    [[nodiscard]] bool Open(const QString& path);
    /// Unmaps and closes; a second call does nothing.
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_file.IsOpen(); }

    /// Copies min(size, bytes left) and moves on by as many.
    [[nodiscard]] std::size_t Read(void* data, std::size_t size);

    /// Moves the position and answers true; a target before the start or
    /// past the end, or an unknown origin, answers false, keeps the position
    /// and keeps the reason as LastError().
    [[nodiscard]] bool Seek(std::int64_t offset, plat::SeekFrom from);
    [[nodiscard]] std::int64_t GetPosition() const { return m_position; }
    /// The size as the system reports it now, or 0.
    [[nodiscard]] std::int64_t GetLength() const;

    /// The bytes at the position, without moving it; `available` gets
    /// min(size, bytes left). Bytes past a cut made while mapped read as
    /// zeros. Null when the file is not open.
    [[nodiscard]] const unsigned char* GetBufferPointer(std::size_t size,
                                                        std::size_t& available) const;

    /// True once the file was found cut short while it was mapped.
    [[nodiscard]] bool IsTruncated() const { return m_file.IsTruncated(); }
    [[nodiscard]] int LastError() const { return m_error; }

private:
    plat::MappedFile m_file;
    std::int64_t m_position = 0;
    int m_error = 0;
};
