/*
 * Places a raster image in world coordinates by scaling and shifting the corners its base class
 * reports, and keeps the bitmap headers and colours that go with it. Open must run first: it fills
 * the image header that OnChunkFormat copies for the chunks. Corners and points share one
 * transform, so the scale and offsets set at construction act on both.
 */
#include "readers/image/RasterLayer.h"

#include "readers/image/ImageStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Without mirror all three values are negated, which turns x * scale - xOffset into xOffset - x *
// scale: for x 3, scale 2 and offset 10 that is 4 instead of -4.
tRasterLayer::tRasterLayer(const QString& path,
                           std::size_t bufferSize,
                           bool memoryMapping,
                           double scale,
                           double yOffset,
                           double xOffset,
                           bool mirror)
    : tRasterImageFile(path, bufferSize, memoryMapping)
    , m_scale(mirror ? scale : -scale)
    , m_effectiveX(mirror ? xOffset : -xOffset)
    , m_effectiveY(mirror ? yOffset : -yOffset)
{}

double tRasterLayer::PixelsPerUnit(double pixels, double from, double to)
{
    const double extent = to - from;
    if (extent == 0.0 || !std::isfinite(extent)) {
        return 0.0;
    }
    // A tiny extent can overflow the quotient to infinity, which also becomes 0.
    const double value = pixels / extent;
    return std::isfinite(value) ? value : 0.0;
}

std::int32_t tRasterLayer::Open()
{
    const std::int32_t status = tRasterImageFile::Open();
    // A missing world file does not stop the opening; that status is handed back at the end.
    if (status != kImageStatusOk && status != kImageStatusNoWorldFile) {
        return status;
    }
    tImagePoint first;
    tImagePoint second;
    GetWorldMin(first);
    GetWorldMax(second);
    // The corners are compared after the transform, so a negative m_scale swaps them: x from 10 to
    // 20 at scale -1 and offset 0 runs from -10 to -20 and is refused.
    if (second.x < first.x || second.y < first.y) {
        return kImageStatusBadWorldFile;
    }
    const std::int32_t header = GetImageInfo(&m_imageInfo);
    m_pixelsPerUnitX = PixelsPerUnit(m_imageInfo.width, first.x, second.x);
    m_pixelsPerUnitY = PixelsPerUnit(std::abs(m_imageInfo.height), first.y, second.y);
    if (header != kImageStatusOk) {
        return header;
    }
    const tRgbQuad* palette = nullptr;
    if (GetPalette(palette) == kImageStatusOk && palette != nullptr) {
        // At least 1, as it divides the bit count below: 24 bits in 3 samples look up the palette
        // size for 8.
        const int samples = std::max(GetSamplesPerPixel(), 1);
        const int entries =
            std::clamp(tImageDecoder::GetPaletteSize(m_imageInfo.bitCount / samples), 0, 256);
        std::copy_n(palette, entries, m_imageColours.begin());
    }
    return status;
}

void tRasterLayer::OnChunkFormat(std::int64_t width, std::int64_t rows, std::int64_t bytes)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The remaining fields, such as the bit count, stay those of the whole image.
    m_chunkInfo = m_imageInfo;
    m_chunkInfo.width = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 0, kMax));
    m_chunkInfo.height = static_cast<std::int32_t>(std::clamp<std::int64_t>(rows, 0, kMax));
    m_chunkInfo.sizeImage =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(bytes, 0, 0xFFFFFFFFll));
    m_chunkChanged = true;
}

tImagePoint tRasterLayer::TransformPoint(const tImagePoint& point) const
{
    return {point.x * m_scale - m_effectiveX, point.y * m_scale - m_effectiveY, point.z};
}

void tRasterLayer::SetScale(double scale)
{
    // Zero would collapse the image to a point, so the old scale stays. The sign is taken as
    // given, whatever mirror was.
    if (scale != 0.0) {
        m_scale = scale;
    }
}

tImagePoint tRasterLayer::TransformPoint2D(const tImagePoint& point) const
{
    tImagePoint mapped = TransformPoint({point.x, point.y, 0.0});
    mapped.z = 0.0;
    return mapped;
}

tImagePoint tRasterLayer::MapCorner(const tImagePoint& corner) const
{
    // The base reports (0, 0, 0) without a decoder; it passes through unshifted.
    if (corner.x == 0.0 && corner.y == 0.0 && corner.z == 0.0) {
        return corner;
    }
    return TransformPoint(corner);
}

void tRasterLayer::GetWorldMin(tImagePoint& corner) const
{
    corner = MapCorner(GetFirstCorner());
}

void tRasterLayer::GetWorldMax(tImagePoint& corner) const
{
    corner = MapCorner(GetSecondCorner());
}
