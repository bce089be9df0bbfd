/*
 * Turns an uncompressed bitmap file into chunks of rows for the sink. Open has to succeed first:
 * it checks both headers and sets the row stride, storage direction, data offset, placement and
 * palette that the other methods share. ReadRegion converts a y range into rows counted from the
 * bottom and picks between one pass and bands. ReadBands walks upwards through those rows and
 * passes them on through DeliverBand or as file offsets. A status other than OK ends the walk and
 * goes back to the caller.
 */
#include "readers/image/BMPDecoder.h"

#include "readers/MapFile.h"
#include "readers/image/ImageStatus.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace {

constexpr int kFileHeaderSize = 14;

// Builds the value low byte first, whatever the host's byte order: 36 04 00 00 (hex) gives 1078.
// The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
// signed int.
std::uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A depth of 0 must not pass, since Open divides by the row stride made from the depth.
bool IsSupportedDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::int32_t tBMPDecoder::Open()
{
    if (!m_file.IsOpen() || !m_file.Seek(0)) {
        return kImageStatusReadFailed;
    }
    const std::int64_t start = m_file.GetPosition();
    std::array<unsigned char, kFileHeaderSize + plat::kBitmapInfoHeaderSize> bytes{};
    if (m_file.Read(bytes.data(), kFileHeaderSize) != kFileHeaderSize) {
        return kImageStatusReadFailed;
    }
    // A short read is not an error yet: the span below covers just the bytes that arrived, so the
    // zeros left in the array are not offered as header fields.
    const std::size_t info =
        m_file.Read(bytes.data() + kFileHeaderSize, plat::kBitmapInfoHeaderSize);
    const auto header = plat::ReadBitmapInfoHeader(
        std::span<const std::uint8_t>(bytes.data() + kFileHeaderSize, info));
    if (!header || header->size != plat::kBitmapInfoHeaderSize) {
        return kImageStatusHeaderForm;
    }
    m_header = *header;
    // Header values are checked before any size is made from them.
    if (m_header.width <= 0 || m_header.height == 0) {
        return kImageStatusReadFailed;
    }
    if (m_header.planes != 1 || !IsSupportedDepth(m_header.bitCount)) {
        return kImageStatusLayout;
    }
    // A negative height marks a file stored from the top row down. After the sign is dropped
    // below, m_bottomUp is the one record of that direction.
    m_bottomUp = m_header.height > 0;
    m_height = m_bottomUp ? std::int64_t{m_header.height} : -std::int64_t{m_header.height};
    // Negating in 64 bits keeps the lowest 32-bit height, -2147483648, from overflowing. Its
    // positive form is one more than int32 holds, so it is refused here, before the cast back.
    if (m_height > INT32_MAX) {
        return kImageStatusReadFailed;
    }
    m_header.height = static_cast<std::int32_t>(m_height);
    m_rowStride = GetRowStride(m_header.width, m_header.bitCount);
    // Saturates: no file holds that much, and the size check below says so.
    const std::int64_t imageBytes =
        m_height <= INT64_MAX / m_rowStride ? m_rowStride * m_height : INT64_MAX;
    // Uncompressed files may leave the image size at 0. The computed size fills it in, or it stays
    // 0 when 32 bits cannot hold that size.
    if (m_header.sizeImage == 0) {
        m_header.sizeImage = imageBytes <= UINT32_MAX ? static_cast<std::uint32_t>(imageBytes) : 0;
    }
    const std::int64_t length = m_file.GetLength();
    // Bytes 10 to 13 of the file header hold the distance from the start of the file to the pixel
    // rows.
    m_dataOffset = start + ReadU32(bytes.data() + 10);
    m_dataSize = length - m_dataOffset;

    // The placement status is kept, not acted on: a failure in the checks below takes precedence,
    // and the palette is still loaded when the placement is not OK.
    const std::int32_t status = ReadPlace(m_header.width, m_height);

    if (m_header.compression != plat::kBiRgb) {
        return kImageStatusCompression;
    }
    // The rows must lie in the file as it is, whatever its header says.
    if (m_dataSize < imageBytes) {
        return kImageStatusReadFailed;
    }

    // Depths of 16 bits and more have no table here and skip this block. A used count of 0 means a
    // full table; an 8-bit file with a count of 16 reads 16 colours and fills entries 16 to 255
    // with the first one.
    const int entries = GetPaletteSize(m_header.bitCount);
    if (entries > 0) {
        const std::uint32_t used =
            m_header.clrUsed == 0 ? static_cast<std::uint32_t>(entries) : m_header.clrUsed;
        if (used > static_cast<std::uint32_t>(entries)
            || !m_file.Seek(start + kFileHeaderSize + plat::kBitmapInfoHeaderSize)) {
            return kImageStatusShortPalette;
        }
        const std::size_t want = std::size_t{used} * sizeof(tRgbQuad);
        if (m_file.Read(m_colours.data(), want) != want) {
            return kImageStatusShortPalette;
        }
        // Indices past the table show its first colour, never other bytes.
        std::fill(m_colours.begin() + used, m_colours.begin() + entries, m_colours[0]);
        m_palette = m_colours.data();
    }
    return status;
}

// The stride must be positive, as it divides the budget: 1,000,000 bytes at 3,000 a row give 333
// rows. A row larger than the budget still makes a band of one. The count may exceed the image
// height; ReadBands cuts it to the rows left.
void tBMPDecoder::PrepareChunk(bool band)
{
    m_chunkRows = m_height;
    if (band) {
        m_chunkRows = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(m_chunkBudget / static_cast<std::uint64_t>(m_rowStride)));
    }
    m_chunkWidth = m_header.width;
    m_chunkBytes = m_chunkRows * m_rowStride;
    AnnounceChunk(m_chunkWidth, m_chunkRows, m_chunkBytes);
}

std::int32_t tBMPDecoder::ReadRegion(double minX, double minY, double maxX, double maxY)
{
    double px = 0.0;
    double py = 0.0;
    // The stride is 0 until Open has set it, so a call before that ends here, before anything
    // divides by it.
    if (m_rowStride <= 0 || !GetPixelSize(px, py)) {
        return kImageStatusOutside;
    }
    const tImagePoint first = GetFirstCorner();
    const tImagePoint second = GetSecondCorner();
    std::int64_t firstRow = 0;
    std::int64_t lastRow = 0;
    // firstRow is included, lastRow is not. Truncation goes towards zero, so an edge less than one
    // pixel outside the image is still accepted. With first.y 100, py 2, minY 103 and maxY 107,
    // the quotients 1.5 and 3.5 give rows 1 and 3, and the step below raises lastRow to 4.
    if (!TruncateToIndex((minY - first.y) / py, firstRow)
        || !TruncateToIndex((maxY - first.y) / py, lastRow) || firstRow < 0 || lastRow > m_height) {
        return kImageStatusOutside;
    }
    // A row the top edge cuts is read whole, as the bottom edge's is.
    if (lastRow < m_height && (maxY - first.y) / py > static_cast<double>(lastRow)) {
        ++lastRow;
    }
    // Scales the bytes of the chosen rows by the share of the width asked for. A result too large
    // or not finite counts as the maximum, and a negative one becomes 0 before the unsigned
    // comparison below.
    std::int64_t estimate = INT64_MAX;
    const double share = (maxX - minX) / (second.x - first.x);
    const double bytes = share * static_cast<double>(std::max<std::int64_t>(lastRow - firstRow, 0))
                         * static_cast<double>(m_rowStride);
    if (!TruncateToIndex(bytes, estimate)) {
        estimate = INT64_MAX;
    }
    estimate = std::max<std::int64_t>(estimate, 0);

    const bool oneBand = m_memoryLimit > static_cast<std::uint64_t>(estimate);
    // The rows of a top-down file are stored the other way up: they can only
    // be handed over as pixels.
    const bool pixels = oneBand || m_deliverData || !m_bottomUp;
    std::int32_t status = ReadBands(firstRow, lastRow, estimate, !oneBand, pixels, maxY);
    // The estimate covers part of the width, but a block holds whole rows: a tenth of the width
    // may be estimated at 10 MB and need 100 MB. The retry starts again at firstRow in bands, and
    // a bottom-up file whose caller does not need pixels then goes out as references.
    if (status == kImageStatusNoMemory && pixels && oneBand) {
        const bool retryPixels = m_deliverData || !m_bottomUp;
        status = ReadBands(firstRow, lastRow, estimate, true, retryPixels, maxY);
    }
    return status;
}

std::int32_t tBMPDecoder::ReadBands(std::int64_t firstRow,
                                    std::int64_t lastRow,
                                    std::int64_t estimate,
                                    bool band,
                                    bool pixels,
                                    double maxY)
{
    PrepareChunk(band);
    double px = 0.0;
    double py = 0.0;
    (void)GetPixelSize(px, py);
    const tImagePoint first = GetFirstCorner();
    const tImagePoint second = GetSecondCorner();
    m_bytesDone = 0;
    std::int32_t status = kImageStatusOk;
    double bottom = first.y + static_cast<double>(firstRow) * py;
    for (std::int64_t row = firstRow; row < lastRow && status == kImageStatusOk;) {
        const std::int64_t rows = std::min(m_chunkRows, lastRow - row);
        // The sink is told the new size before a band that differs from the announced one, such as
        // the shorter last band.
        if (rows != m_chunkRows) {
            m_chunkRows = rows;
            m_chunkBytes = rows * m_rowStride;
            AnnounceChunk(m_chunkWidth, m_chunkRows, m_chunkBytes);
        }
        double top = bottom + static_cast<double>(rows) * py;
        top = SnapEdge(top, maxY, py);
        const tImagePoint low{first.x, bottom, 0.0};
        const tImagePoint high{second.x, top, 0.0};
        m_currentRow = row;
        const std::int64_t bandBytes = rows * m_rowStride;
        m_bytesDone += bandBytes;
        if (pixels) {
            status = DeliverBand(row, rows, low, high);
        } else {
            // Row 0 is the first stored row only in a bottom-up file. ReadRegion asks for pixels
            // from top-down files, so this offset is not used for them.
            DeliverChunkReference(low, high, m_dataOffset + row * m_rowStride, bandBytes, status);
        }
        if (status == kImageStatusOk && m_file.IsTruncated()) {
            status = kImageStatusReadFailed;
        }
        if (status == kImageStatusOk || status == kImageStatusCancelled) {
            // The status goes in by reference, so a value other than OK set during the report
            // stops the loop.
            ReportProgress(0, estimate, m_bytesDone, status);
        }
        bottom = top;
        row += rows;
    }
    return status;
}

// Rows `row` .. row + rows - 1, counted from the bottom, as one chunk.
std::int32_t tBMPDecoder::DeliverBand(std::int64_t row,
                                      std::int64_t rows,
                                      const tImagePoint& first,
                                      const tImagePoint& second)
{
    const std::int64_t bytes = rows * m_rowStride;
    // Where the band's rows are stored: a top-down file holds them from the
    // top, lowest last.
    const std::int64_t storedRow = m_bottomUp ? row : m_height - row - rows;
    // In a top-down file of 100 rows, the band of rows 0 to 9 starts at stored row 90. Neither the
    // mapped view nor Read takes an offset, so both depend on the Seek below.
    const std::int64_t offset = m_dataOffset + storedRow * m_rowStride;
    if (offset < 0 || m_file.GetLength() < offset + bytes || !m_file.Seek(offset)) {
        return kImageStatusReadFailed;  // the file was cut short since Open
    }
    std::int32_t status = kImageStatusOk;
    CMapFile* mapped = m_memoryMapping ? m_file.GetMapFile() : nullptr;
    // Stored order matches delivery order here, so the mapped bytes go out without a block being
    // allocated.
    if (mapped != nullptr && m_bottomUp) {
        std::size_t available = 0;
        const unsigned char* data =
            mapped->GetBufferPointer(static_cast<std::size_t>(bytes), available);
        if (data == nullptr || static_cast<std::int64_t>(available) != bytes) {
            return kImageStatusReadFailed;
        }
        DeliverChunk(first, second, bytes, data, status);
        return status;
    }
    // The block is freed when this method returns, so the pointer given to the sink is valid only
    // during the call.
    std::unique_ptr<unsigned char[]> block = AllocateBlock(bytes);
    if (!block) {
        return kImageStatusNoMemory;
    }
    const auto stride = static_cast<std::size_t>(m_rowStride);
    if (mapped != nullptr) {
        std::size_t available = 0;
        const unsigned char* data =
            mapped->GetBufferPointer(static_cast<std::size_t>(bytes), available);
        if (data == nullptr || static_cast<std::int64_t>(available) != bytes) {
            return kImageStatusReadFailed;
        }
        for (std::int64_t i = 0; i < rows; ++i) {
            std::memcpy(block.get() + static_cast<std::size_t>(i) * stride,
                        data + static_cast<std::size_t>(rows - 1 - i) * stride, stride);
        }
    } else {
        if (m_file.Read(block.get(), static_cast<std::size_t>(bytes))
            != static_cast<std::size_t>(bytes)) {
            return kImageStatusReadFailed;
        }
        // Swapping from both ends turns the rows over without a second block. Of five rows, 0 and
        // 4 then 1 and 3 change places, and the middle one stays.
        if (!m_bottomUp) {
            for (std::int64_t i = 0; i < rows / 2; ++i) {
                unsigned char* low = block.get() + static_cast<std::size_t>(i) * stride;
                unsigned char* high = block.get() + static_cast<std::size_t>(rows - 1 - i) * stride;
                std::swap_ranges(low, low + stride, high);
            }
        }
    }
    DeliverChunk(first, second, bytes, block.get(), status);
    return status;
}
