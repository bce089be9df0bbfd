#pragma once

#include "readers/image/ImageDecoder.h"

#include <cstdint>
#include <cstdio>
#include <memory>

/// Reads JPEG images through libjpeg: grey and three-component images,
/// decoded from the top in full-width bands of the chunk budget and
/// delivered as 24-bit blue-green-red rows where a band meets the request.
/// Four-component images (CMYK, YCCK) are refused. Library errors end a call
/// with kImageStatusJpegBase | the library's message code.
class tJPEGDecoder : public tImageDecoder
{
public:
    tJPEGDecoder(QString path,
                 tImageSource file,
                 tRasterImageFile& sink,
                 std::uint64_t chunkBudget,
                 std::uint64_t memoryLimit,
                 bool deliverData,
                 bool memoryMapping);
    ~tJPEGDecoder() override;

    [[nodiscard]] std::int32_t Open() override;
    [[nodiscard]] std::int32_t ReadRegion(double minX,
                                          double minY,
                                          double maxX,
                                          double maxY) override;
    /// Bands of the chunk budget, whatever `band` says.
    void PrepareChunk(bool band) override;

private:
    void CloseStream();

    std::FILE* m_stream = nullptr;  // closed once after a library error
};
