/*
 * Common ground for the image decoders: it keeps the settings, the header and the image's two
 * corners, and passes chunks, sizes and progress on to the sink. A decoder fills in the header and
 * calls ReadPlace before it uses GetPixelSize, which divides the span between the corners by the
 * header's width and height. Sink calls that take a status do so by reference, so the decoder must
 * look at it afterwards. SnapEdge and TruncateToIndex help turn coordinates into rows and back.
 */
#include "readers/image/ImageDecoder.h"

#include "readers/image/ImageStatus.h"
#include "readers/image/RasterImageFile.h"

#include <cmath>
#include <new>
#include <utility>

tImageDecoder::tImageDecoder(QString path,
                             tImageSource file,
                             tRasterImageFile& sink,
                             std::uint64_t chunkBudget,
                             std::uint64_t memoryLimit,
                             bool deliverData,
                             bool memoryMapping)
    : m_path(std::move(path))
    , m_chunkBudget(chunkBudget)
    , m_memoryLimit(memoryLimit)
    , m_deliverData(deliverData)
    , m_memoryMapping(memoryMapping)
    , m_file(file)
    , m_sink(sink)
{}

void tImageDecoder::PrepareChunk(bool /*band*/) {}

// 0 means that the depth has no colour table, and is also the answer for a depth not listed.
int tImageDecoder::GetPaletteSize(int bitsPerSample)
{
    switch (bitsPerSample) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

namespace {

// The comparison is exact: -0.0 counts as zero, but a tiny value such as 1e-300 does not.
bool IsZero(const tImagePoint& p)
{
    return p.x == 0.0 && p.y == 0.0 && p.z == 0.0;
}

}  // namespace

tImagePoint tImageDecoder::GetFirstCorner() const
{
    return IsZero(m_first) ? tImagePoint{} : m_first;
}

tImagePoint tImageDecoder::GetSecondCorner() const
{
    return IsZero(m_second) ? tImagePoint{} : m_second;
}

void tImageDecoder::DeliverChunk(const tImagePoint& first,
                                 const tImagePoint& second,
                                 std::int64_t bytes,
                                 const unsigned char* rows,
                                 std::int32_t& status)
{
    m_sink.OnChunk(first, second, bytes, rows, status);
}

tChunkTarget tImageDecoder::GetChunkTarget(const tImagePoint& first, const tImagePoint& second)
{
    return m_sink.GetChunkTarget(first, second);
}

void tImageDecoder::DeliverChunkInPlace(const tImagePoint& first,
                                        const tImagePoint& second,
                                        std::int32_t& status)
{
    m_sink.OnChunkInPlace(first, second, status);
}

// Passes a position and length in the file instead of pixels, so no block is needed.
void tImageDecoder::DeliverChunkReference(const tImagePoint& first,
                                          const tImagePoint& second,
                                          std::int64_t offset,
                                          std::int64_t bytes,
                                          std::int32_t& status)
{
    m_sink.OnChunkReference(first, second, offset, bytes, status);
}

// Has to go out again whenever the chunk size changes, as tBMPDecoder does for a shorter band.
void tImageDecoder::AnnounceChunk(std::int64_t width, std::int64_t rows, std::int64_t bytes)
{
    m_sink.OnChunkFormat(width, rows, bytes);
}

void tImageDecoder::ResetSink()
{
    m_sink.OnReset();
}

void tImageDecoder::ReportProgress(std::int64_t first,
                                   std::int64_t last,
                                   std::int64_t current,
                                   std::int32_t& status)
{
    m_sink.ReportProgress(first, last, current, status);
}

bool tImageDecoder::StopRequested()
{
    return m_sink.PollCancel();
}

std::int32_t tImageDecoder::ReadPlace(std::int64_t width, std::int64_t height)
{
    tImagePoint first;
    tImagePoint second;
    const std::int32_t status = m_sink.ReadWorldFile(
        m_path, first, second, static_cast<double>(width), static_cast<double>(height));
    // The corners are stored whatever the status, so GetPixelSize works from them even after a
    // failure. Classification runs only on success, and its result does not change the status.
    m_first = first;
    m_second = second;
    if (status == kImageStatusOk) {
        (void)m_sink.ClassifyGeoreference();
    }
    return status;
}

// On false both sizes are 0; on true both are finite and not 0, so callers may divide by them.
// They keep the sign of the corner difference: corners at x 100 and 300 with a width of 400 give
// 0.5, and swapped corners give -0.5.
bool tImageDecoder::GetPixelSize(double& px, double& py) const
{
    px = 0.0;
    py = 0.0;
    const std::int64_t width = m_header.width;
    const std::int64_t height =
        m_header.height < 0 ? -std::int64_t{m_header.height} : std::int64_t{m_header.height};
    if (width <= 0 || height <= 0) {
        return false;
    }
    const tImagePoint first = GetFirstCorner();
    const tImagePoint second = GetSecondCorner();
    const double x = (second.x - first.x) / static_cast<double>(width);
    const double y = (second.y - first.y) / static_cast<double>(height);
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0 || y == 0.0) {
        return false;
    }
    px = x;
    py = y;
    return true;
}

// Null covers a size of 0 or less, one above the memory limit, and a failed allocation alike. The
// limit is compared with this block alone, not with a running total.
std::unique_ptr<unsigned char[]> tImageDecoder::AllocateBlock(std::int64_t bytes) const
{
    if (bytes <= 0 || static_cast<std::uint64_t>(bytes) > m_memoryLimit) {
        return nullptr;
    }
    // Zeroed: the padding of delivered rows is never left undefined.
    return std::unique_ptr<unsigned char[]>(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(bytes)]());
}

double SnapEdge(double edge, double requested, double pixel)
{
    if (pixel == 0.0) {
        return edge;
    }
    // Measured in pixels, so a negative pixel size works too. Edge 106, request 107 and pixel 2
    // give 0.5 and snap to 107; request 110 gives 2 and keeps 106. A distance of exactly one pixel
    // does not snap.
    const double beyond = (requested - edge) / pixel;
    return beyond > 0.0 && beyond < 1.0 ? requested : edge;
}

// Rounds towards zero: 3.9 gives 3 and -0.5 gives 0. On false `index` is left as it was. The range
// test must come before the cast, which is undefined for values an int64 cannot hold.
bool TruncateToIndex(double value, std::int64_t& index)
{
    // 2^52: beyond it every double is an integer anyway, and no image has
    // that many rows.
    constexpr double kLimit = 4503599627370496.0;
    if (!std::isfinite(value) || value >= kLimit || value <= -kLimit) {
        return false;
    }
    index = static_cast<std::int64_t>(value);
    return true;
}
