#pragma once

#include "platform/gdi/Dib.h"
#include "readers/image/ImageSource.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class tRasterImageFile;

/// A point of an image's place in world units; z stays 0 for images.
struct tImagePoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

/// Where a chunk's rows may be decoded in place: the memory of its lowest
/// row and the bytes from one row to the row above it (negative when rows
/// run down in memory).
struct tChunkTarget
{
    unsigned char* lowestRow = nullptr;  // null: no such place
    std::ptrdiff_t rowStep = 0;
};

/// One colour-table entry as a device-independent bitmap stores it.
struct tRgbQuad
{
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

/// Reads one image file: its header into a device-independent bitmap
/// description, its place through the raster image file's world-file reader,
/// and any rectangle of it as bottom-up bitmap rows handed to that file
/// chunk by chunk with progress.
///
/// Delivery protocol: before the first chunk and whenever the chunk's width
/// or rows change, the geometry is announced (OnChunkFormat); each chunk's
/// first row in memory is its lowest (a decoder may instead write a chunk's
/// rows where the sink's GetChunkTarget asks and deliver it in place); after
/// each chunk progress is reported and a non-zero status ends the region. A
/// requested far edge less than a pixel beyond a chunk's far edge moves that
/// edge out to it.
///
/// Sizes, limits and counts are 64-bit. Not thread-safe.
class tImageDecoder
{
public:
    /// `memoryLimit` bounds every block the decoder allocates for pixels;
    /// `chunkBudget` is the size aimed at for one chunk. With `deliverData`
    /// clear the BMP decoder may hand over file positions and the TIFF
    /// decoder delivers nothing.
    tImageDecoder(QString path,
                  tImageSource file,
                  tRasterImageFile& sink,
                  std::uint64_t chunkBudget,
                  std::uint64_t memoryLimit,
                  bool deliverData,
                  bool memoryMapping);
    virtual ~tImageDecoder() = default;

    tImageDecoder(const tImageDecoder&) = delete;
    tImageDecoder& operator=(const tImageDecoder&) = delete;

    /// Reads the header and the world file; the world-file status unless a
    /// later step fails.
    [[nodiscard]] virtual std::int32_t Open() = 0;
    /// Decodes the part of the image that covers the rectangle (world units)
    /// and delivers it.
    [[nodiscard]] virtual std::int32_t ReadRegion(double minX,
                                                  double minY,
                                                  double maxX,
                                                  double maxY) = 0;
    virtual void PrepareChunk(bool band);

    [[nodiscard]] std::int64_t GetCurrentRow() const { return m_currentRow; }
    /// The file of the last region ended before its image did: the rows
    /// after that point are the library's filling, not the file's, and
    /// a decoder that can tell them delivers none of them.
    [[nodiscard]] bool HasDataEnded() const { return m_dataEnded; }
    [[nodiscard]] std::int64_t GetBytesDone() const { return m_bytesDone; }
    /// 2 for 1 bit, 16 for 4, 256 for 8, else 0.
    [[nodiscard]] static int GetPaletteSize(int bitsPerSample);
    [[nodiscard]] virtual int GetSamplesPerPixel() const { return 1; }
    [[nodiscard]] std::uint64_t GetMemoryLimit() const { return m_memoryLimit; }
    /// The corner the world file gave, or the fallback (0, 0, 0) when none.
    [[nodiscard]] tImagePoint GetFirstCorner() const;
    [[nodiscard]] tImagePoint GetSecondCorner() const;

    [[nodiscard]] const plat::BitmapInfoHeader& GetHeader() const { return m_header; }
    /// The colour table, or null for an image without one.
    [[nodiscard]] const tRgbQuad* GetPalette() const { return m_palette; }
    [[nodiscard]] const QString& GetPath() const { return m_path; }

    /// Bytes of a delivered row: padded to 32 bits.
    [[nodiscard]] static std::int64_t GetRowStride(std::int64_t width, int bitsPerPixel)
    {
        return plat::DibRowBytes(width, bitsPerPixel);
    }

protected:
    void DeliverChunk(const tImagePoint& first,
                      const tImagePoint& second,
                      std::int64_t bytes,
                      const unsigned char* rows,
                      std::int32_t& status);
    /// The sink's place for the rows of the chunk between the two points.
    [[nodiscard]] tChunkTarget GetChunkTarget(const tImagePoint& first, const tImagePoint& second);
    void DeliverChunkInPlace(const tImagePoint& first,
                             const tImagePoint& second,
                             std::int32_t& status);
    void DeliverChunkReference(const tImagePoint& first,
                               const tImagePoint& second,
                               std::int64_t offset,
                               std::int64_t bytes,
                               std::int32_t& status);
    void AnnounceChunk(std::int64_t width, std::int64_t rows, std::int64_t bytes);
    void ResetSink();
    void ReportProgress(std::int64_t first,
                        std::int64_t last,
                        std::int64_t current,
                        std::int32_t& status);
    /// Whether the sink wants a decoding that delivers nothing for a while
    /// to stop (a cancel of its own).
    [[nodiscard]] bool StopRequested();

    /// The common tail of Open: reads the world file for an image of the
    /// given size, keeps the corners and classifies them on success.
    [[nodiscard]] std::int32_t ReadPlace(std::int64_t width, std::int64_t height);

    /// A block of `bytes` for pixels, or null when it would pass the memory
    /// limit or cannot be had.
    [[nodiscard]] std::unique_ptr<unsigned char[]> AllocateBlock(std::int64_t bytes) const;

    /// World units per pixel from the corners; false (with both 0) when the
    /// image has no place or no size, so that no caller divides by 0.
    [[nodiscard]] bool GetPixelSize(double& px, double& py) const;

    QString m_path;
    const tRgbQuad* m_palette = nullptr;
    plat::BitmapInfoHeader m_header;
    std::array<tRgbQuad, 256> m_colours{};
    std::uint64_t m_chunkBudget = 0;
    std::uint64_t m_memoryLimit = 0;
    std::int64_t m_chunkRows = 0;
    std::int64_t m_chunkWidth = 0;
    std::int64_t m_chunkBytes = 0;
    std::int64_t m_rowStride = 0;
    bool m_deliverData = true;
    std::int64_t m_bytesDone = 0;
    std::int64_t m_currentRow = 0;
    bool m_dataEnded = false;
    tImagePoint m_first;
    tImagePoint m_second;
    bool m_memoryMapping = false;
    tImageSource m_file;
    tRasterImageFile& m_sink;
};

/// The far edge of a chunk moved out to the requested edge when that lies
/// beyond it by less than one pixel (of signed size `pixel`, the direction in
/// which the chunks advance).
[[nodiscard]] double SnapEdge(double edge, double requested, double pixel);

/// The integer part of `value` when it is finite and well inside 64 bits.
[[nodiscard]] bool TruncateToIndex(double value, std::int64_t& index);
