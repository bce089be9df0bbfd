/*
 * Draws colour-keyed images into a buffer so that the stacking order holds whatever order they are
 * drawn in. A record per pixel keeps the rank and colour last drawn there: rank + 1 in the top
 * byte, the colour in the low 24 bits, 0 for none. DrawKeyed matches the records to the target's
 * size and clips, and DrawRect decides pixel by pixel. Lower rank numbers lie on top.
 */
#include "graphics/paint/ImageStack.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFU;

bool IsRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
           || image.format() == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

// With both sides 0, the next drawing into a non-null target allocates cleared records.
void tImageStack::Reset()
{
    m_owners = {};
    m_width = 0;
    m_height = 0;
}

void tImageStack::Forget(const QRect& rect)
{
    const QRect area = rect.intersected(QRect(0, 0, m_width, m_height));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto row = m_owners.begin() + static_cast<std::ptrdiff_t>(y) * m_width;
        // QRect's right edge is inclusive, hence the + 1 for the end of the range.
        std::fill(row + area.left(), row + area.right() + 1, 0U);
    }
}

bool tImageStack::DrawKeyed(QImage& target,
                            QPoint at,
                            const QImage& source,
                            const QRect& from,
                            QRgb key,
                            int rank,
                            const QRegion* clip)
{
    // DrawRect reads the rows as 32-bit QRgb values, so other formats are refused.
    if (target.isNull() || source.isNull() || !IsRgb32(target) || !IsRgb32(source)) {
        return false;
    }
    if (target.width() != m_width || target.height() != m_height) {
        // A buffer of another size holds nothing recorded here.
        m_owners.assign(static_cast<std::size_t>(target.width()) * target.height(), 0U);
        m_width = target.width();
        m_height = target.height();
    }
    // The target pixels that the source rectangle lands on, inside both.
    const QPoint offset = from.topLeft() - at;
    QRect area = QRect(at, from.size()).intersected(target.rect());
    // Moves the source bounds into target coordinates, so that every pixel left in the area has a
    // sample.
    area = area.intersected(source.rect().translated(-offset));
    if (area.isEmpty()) {
        return true;
    }
    // The + 1 keeps rank 0 (0x01000000) apart from an empty record.
    const std::uint32_t owner = static_cast<std::uint32_t>(std::clamp(rank, 0, kLowestRank) + 1)
                                << 24U;
    if (clip == nullptr) {
        DrawRect(target, offset, source, area, key, owner);
        return true;
    }
    for (const QRect& part : *clip) {
        const QRect piece = part.intersected(area);
        if (!piece.isEmpty()) {
            DrawRect(target, offset, source, piece, key, owner);
        }
    }
    return true;
}

void tImageStack::DrawRect(QImage& target,
                           QPoint offset,
                           const QImage& source,
                           const QRect& rect,
                           QRgb key,
                           std::uint32_t owner)
{
    // Alpha is left out of the comparison: a sample matches the key by its colour alone.
    const std::uint32_t keyRgb = key & kRgbMask;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(target.scanLine(y));
        const auto* samples = reinterpret_cast<const QRgb*>(source.constScanLine(y + offset.y()));
        std::uint32_t* owners = m_owners.data() + static_cast<std::ptrdiff_t>(y) * m_width;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const std::uint32_t sample = samples[x + offset.x()] & kRgbMask;
            if (sample == keyRgb) {
                continue;
            }
            const std::uint32_t shown = pixels[x] & kRgbMask;
            // For rank 2 the owner is 0x03000000, and only records above 0x03FFFFFF, from rank 3
            // on, may be replaced. The recorded colour must also still be the one shown; otherwise
            // something else has drawn there and the pixel is kept.
            const std::uint32_t recorded = owners[x];
            // The window colour, or a lower image's colour that nothing
            // drew over since.
            const bool free =
                shown == keyRgb || (recorded > owner + kRgbMask && (recorded & kRgbMask) == shown);
            if (free) {
                pixels[x] = 0xFF000000U | sample;
                owners[x] = owner | sample;
            }
        }
    }
}
