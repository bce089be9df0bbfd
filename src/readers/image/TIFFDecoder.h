#pragma once

#include "readers/image/ImageDecoder.h"

#include <cstdint>

struct tiff;

/// Reads TIFF images through libtiff: bilevel, grey and palette images of
/// 1, 4 or 8 bits and 8-bit RGB (an extra sample is dropped), stored
/// uncompressed, CCITT, NeXT, PackBits or ThunderScan, in contiguous strips
/// or tiles. Each strip or tile is one chunk; RGB rows come out blue-green-
/// red. libtiff reads through the image's own open file: the guarded mapped
/// view or the buffered file, never a mapping of its own.
class tTIFFDecoder : public tImageDecoder
{
public:
    tTIFFDecoder(QString path,
                 tImageSource file,
                 tRasterImageFile& sink,
                 std::uint64_t chunkBudget,
                 std::uint64_t memoryLimit,
                 bool deliverData,
                 bool memoryMapping);
    ~tTIFFDecoder() override;

    [[nodiscard]] std::int32_t Open() override;
    [[nodiscard]] std::int32_t ReadRegion(double minX,
                                          double minY,
                                          double maxX,
                                          double maxY) override;
    void PrepareChunk(bool band) override;
    [[nodiscard]] int GetSamplesPerPixel() const override { return m_samples; }

private:
    struct tChunk;
    struct tLayout;
    struct tSpan;
    [[nodiscard]] std::int32_t ReadLayout(tLayout& layout);
    [[nodiscard]] std::int32_t FindSpan(const tLayout& layout,
                                        double minX,
                                        double minY,
                                        double maxX,
                                        double maxY,
                                        tSpan& span) const;
    [[nodiscard]] std::int64_t GetProgressTotal(const tLayout& layout, const tSpan& span) const;
    [[nodiscard]] std::int32_t ReadSpanChunk(const tLayout& layout,
                                             const tSpan& span,
                                             std::int64_t chunkRow,
                                             std::int64_t column,
                                             std::int64_t progressTotal,
                                             unsigned char* chunkBlock,
                                             unsigned char* scratch,
                                             std::int64_t scratchBytes);
    std::int32_t ReadChunk(const tChunk& chunk,
                           const tChunkTarget& rows,
                           unsigned char* scratch,
                           std::int64_t scratchBytes);
    void ConvertRow(const unsigned char* in, unsigned char* out, std::int64_t pixels) const;

    tiff* m_tiff = nullptr;
    std::int64_t m_fileLength = 0;
    int m_samples = 1;  // per pixel as delivered (an extra sample dropped)
    int m_bitsPerSample = 0;
    int m_fileSamples = 1;  // per pixel as stored
    bool m_rgb = false;
};
