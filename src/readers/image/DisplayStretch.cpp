/*
 * Draws a scaled part of an image into an RGB32 image by picking one source pixel for each visible
 * target pixel. The target rectangle is first clipped to what may show. Two maps, one for columns
 * and one for rows, then hold the source offsets for that clipped area, and a loop specialised by
 * pixel format reads through them. Large target coordinates stay in 64 bits until clipping has
 * brought them inside the target image.
 */
#include "readers/image/DisplayStretch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Offsets of the source pixels under target offsets [first, first + count)
// of a target `size` long: i · sourceSize / size, as the device-context
// layer's own stretch picks them.
void NearestMap(std::int64_t first,
                int count,
                std::int64_t size,
                int sourceSize,
                int start,
                int limit,
                std::vector<int>& map)
{
    // `first` is not negative, so the division below rounds down: 3 source pixels over 6 target
    // pixels give 0, 0, 1, 1, 2, 2.
    map.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The callers keep `size` within 2^32 and the source within 2^31:
        // the product fits.
        const std::int64_t at = start + (first + i) * sourceSize / size;
        // -1 marks a place outside the source image; the drawing loop skips it and leaves the
        // target pixel as it was.
        map[static_cast<std::size_t>(i)] = at >= 0 && at < limit ? static_cast<int>(at) : -1;
    }
}

// Repeating the top bits in the low ones spreads 0..31 over the full 0..255: 31 becomes 248 | 7 =
// 255, and 16 becomes 128 | 4 = 132.
QRgb Expand555(std::uint16_t v)
{
    const auto five = [](int x) {
        return (x << 3) | (x >> 2);
    };
    return qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
}

// Green has six bits, so it is shifted by 2 and filled from its top two: 63 becomes 252 | 3 = 255.
QRgb Expand565(std::uint16_t v)
{
    const int r = (v >> 11) & 31;
    const int g = (v >> 5) & 63;
    const int b = v & 31;
    return qRgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

}  // namespace

bool StretchToRgb32(const QImage& source, const QRect& from, QImage& target, const QRect& to)
{
    return StretchToRgb32(source, from, target,
                          tStretchTarget{to.x(), to.y(), to.width(), to.height()}, target.rect());
}

bool StretchToRgb32(const QImage& source,
                    const QRect& from,
                    QImage& target,
                    const tStretchTarget& to,
                    const QRect& visibleLimit)
{
    const QImage::Format format = source.format();
    const bool known = format == QImage::Format_Mono || format == QImage::Format_Indexed8
                       || format == QImage::Format_RGB555 || format == QImage::Format_RGB16
                       || format == QImage::Format_BGR888 || format == QImage::Format_RGB32;
    if (!known || target.format() != QImage::Format_RGB32) {
        return false;
    }
    // Having nothing to draw counts as success, but only after the formats have been accepted.
    if (to.width <= 0 || to.height <= 0 || from.isEmpty()) {
        return true;
    }
    // The target pixels inside both the target rectangle and what may show.
    const QRect limit = visibleLimit.intersected(target.rect());
    // All four edges are inclusive, as QRect's right() and bottom() are, hence the -1 on the far
    // sides. An empty intersection ends with right below left or bottom below top.
    const std::int64_t left = std::max<std::int64_t>(to.x, limit.left());
    const std::int64_t top = std::max<std::int64_t>(to.y, limit.top());
    const std::int64_t right = std::min<std::int64_t>(to.x + to.width - 1, limit.right());
    const std::int64_t bottom = std::min<std::int64_t>(to.y + to.height - 1, limit.bottom());
    if (right < left || bottom < top) {
        return true;
    }
    const QRect visible(QPoint(static_cast<int>(left), static_cast<int>(top)),
                        QPoint(static_cast<int>(right), static_cast<int>(bottom)));
    std::vector<int> columns;
    std::vector<int> rows;
    // Offsets are relative to the target rectangle, not the image. With to.x -1000, a width of
    // 4000 and 4 source columns, target column 0 has offset 1000 and shows source column 1.
    NearestMap(left - to.x, visible.width(), to.width, from.width(), from.left(), source.width(),
               columns);
    NearestMap(top - to.y, visible.height(), to.height, from.height(), from.top(), source.height(),
               rows);
    // With 256 entries, a byte index cannot run past the table. Indices beyond the image's own
    // colours find 0, which shows as black.
    std::array<QRgb, 256> table{};
    const QList<QRgb> colours = source.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = colours[i] | 0xFF000000u;
    }
    // One loop per format, the pixel read by `read`.
    const auto each = [&](auto read) {
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const int sy = rows[static_cast<std::size_t>(y - visible.top())];
            if (sy < 0) {
                continue;
            }
            // constScanLine does not detach a shared source, while scanLine below gives the target
            // its own copy of the pixels if they are shared.
            const uchar* in = source.constScanLine(sy);
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + visible.left();
            for (int i = 0; i < visible.width(); ++i) {
                const int sx = columns[static_cast<std::size_t>(i)];
                if (sx >= 0) {
                    out[i] = read(in, sx);
                }
            }
        }
    };
    switch (format) {
    // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
    case QImage::Format_Mono:
        each([&table](const uchar* in, int sx) {
            return table[static_cast<std::size_t>((in[sx >> 3] >> (7 - (sx & 7))) & 1)];
        });
        break;
    case QImage::Format_Indexed8:
        each([&table](const uchar* in, int sx) { return table[in[sx]]; });
        break;
    case QImage::Format_RGB555:
        each([](const uchar* in, int sx) {
            const uchar* p = in + 2 * static_cast<std::ptrdiff_t>(sx);
            return Expand555(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        });
        break;
    case QImage::Format_RGB16:
        each([](const uchar* in, int sx) {
            const uchar* p = in + 2 * static_cast<std::ptrdiff_t>(sx);
            return Expand565(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        });
        break;
    // Blue is stored first, so red is the third byte.
    case QImage::Format_BGR888:
        each([](const uchar* in, int sx) {
            const uchar* p = in + 3 * static_cast<std::ptrdiff_t>(sx);
            return qRgb(p[2], p[1], p[0]);
        });
        break;
    // The format check at the top leaves only RGB32 for this case. Its top byte carries no defined
    // alpha, so it is set to opaque.
    default:
        each([](const uchar* in, int sx) {
            return reinterpret_cast<const QRgb*>(in)[sx] | 0xFF000000u;
        });
        break;
    }
    return true;
}
