#pragma once

#include "readers/image/ImageDecoder.h"

#include <cstdint>
#include <cstdio>
#include <memory>

struct jpeg_decompress_struct;

/// Reads JPEG images through libjpeg: grey and three-component images,
/// decoded from the top in full-width bands of the chunk budget and
/// delivered as 24-bit blue-green-red rows where a band meets the request.
/// Four-component images (CMYK, YCCK) are refused. Library errors end a call
/// with kImageStatusJpegBase | the library's message code.
///
/// A file whose data end before its image does (cut short, a header that
/// claims more than it holds, or a first scan of nothing but restart markers
/// from some interval on) is decoded down to the rows the data reached in
/// the image's first scan and no further, whatever region is asked; the
/// region is then told as ended early (HasDataEnded). Intervals cut short
/// with coded data after them are the library's filling and decoded as
/// rows, as long as the MCUs filled stay within those the scan's coded bytes
/// could hold (a bit a block at least): further on, as at a restart marker
/// without a restart interval, the data end there.
///
/// Open reads the header alone; a file that ends inside it answers
/// kImageStatusHeaderCut. A progressive image is read whole, scan by
/// scan, before its first band: that reading reports progress (the share of
/// the file read) and stops at a cancel between any two row groups; an image
/// of more than kMaxScans scans is refused (kImageStatusTooManyScans), as
/// libjpeg-turbo's own tools and fuzzers bound them.
class tJPEGDecoder : public tImageDecoder
{
public:
    static constexpr int kMaxScans = 500;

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
    /// The library's progress monitor while it reads the scans: progress to
    /// the sink; false to stop as cancelled. Data that ended before a scan
    /// did is told only once the scans are read (HasDataEnded): a caller
    /// that stops at missing data still hears a refusal of the scans first.
    [[nodiscard]] bool PollLibrary(const jpeg_decompress_struct& info);

    std::FILE* m_stream = nullptr;  // closed once after a library error
    std::int64_t m_fileLength = 0;
    std::int64_t m_readTotal = 0;  // the progress total of the region being read
    bool m_reading = false;        // the library reads the scans (no bands yet)
};
