#pragma once

#include "readers/image/ImageDecoder.h"

#include <cstdint>

/// Reads uncompressed bitmap files with the 40-byte header. Their rows are
/// bitmap rows already: a band is handed over in place from the mapped view
/// (bottom-up files), copied (top-down files, rows reversed; files read
/// through a buffer), or as its place in the file when memory runs short and
/// the caller does not need the pixels.
class tBMPDecoder : public tImageDecoder
{
public:
    using tImageDecoder::tImageDecoder;

    [[nodiscard]] std::int32_t Open() override;
    [[nodiscard]] std::int32_t ReadRegion(double minX,
                                          double minY,
                                          double maxX,
                                          double maxY) override;
    /// With `band` bands of the chunk budget, else bands of the image height.
    void PrepareChunk(bool band) override;

    [[nodiscard]] bool IsBottomUp() const { return m_bottomUp; }

private:
    // The rows in bands of the image height or (`band`) of the chunk budget.
    std::int32_t ReadBands(std::int64_t firstRow,
                           std::int64_t lastRow,
                           std::int64_t estimate,
                           bool band,
                           bool pixels,
                           double maxY);
    std::int32_t DeliverBand(std::int64_t row,
                             std::int64_t rows,
                             const tImagePoint& first,
                             const tImagePoint& second);

    std::int64_t m_dataSize = 0;    // bytes from the rows' offset to the end of the file
    std::int64_t m_dataOffset = 0;  // absolute offset of the first stored row
    bool m_bottomUp = true;
    std::int64_t m_height = 0;  // rows, positive
};
