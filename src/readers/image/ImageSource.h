#pragma once

#include <cstddef>
#include <cstdint>

class CFileCE;
class CMapFile;

/// The open image file as a decoder reads it: either the mapped file or the
/// buffered one of the raster image file, which owns both. Positions and
/// sizes are 64-bit.
class tImageSource
{
public:
    tImageSource() = default;
    explicit tImageSource(CMapFile* mapped)
        : m_mapped(mapped)
    {}
    explicit tImageSource(CFileCE* buffered)
        : m_buffered(buffered)
    {}

    [[nodiscard]] bool IsOpen() const;
    /// The mapped file, or null when the image is read through a buffer.
    [[nodiscard]] CMapFile* GetMapFile() const { return m_mapped; }

    /// Moves to `offset` from the start; false beyond the end or when not open.
    [[nodiscard]] bool Seek(std::int64_t offset);
    [[nodiscard]] std::int64_t GetPosition() const;
    /// Copies up to `size` bytes and answers the count.
    [[nodiscard]] std::size_t Read(void* data, std::size_t size);
    /// The size the file has now (0 when not open): a file cut short while
    /// it is read shows here.
    [[nodiscard]] std::int64_t GetLength() const;
    /// True once a mapped file was found cut short underneath its view.
    [[nodiscard]] bool IsTruncated() const;

private:
    CMapFile* m_mapped = nullptr;
    CFileCE* m_buffered = nullptr;
};
