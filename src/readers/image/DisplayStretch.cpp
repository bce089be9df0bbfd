#include "readers/image/DisplayStretch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Offsets of the source pixels under each target offset: i · size / count,
// as the device-context layer's own stretch picks them.
void NearestMap(int count, int size, int start, int limit, std::vector<int>& map)
{
    map.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int at = start + static_cast<int>(static_cast<std::int64_t>(i) * size / count);
        map[static_cast<std::size_t>(i)] = at >= 0 && at < limit ? at : -1;
    }
}

QRgb Expand555(std::uint16_t v)
{
    const auto five = [](int x) {
        return (x << 3) | (x >> 2);
    };
    return qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
}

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
    const QImage::Format format = source.format();
    const bool known = format == QImage::Format_Mono || format == QImage::Format_Indexed8
                       || format == QImage::Format_RGB555 || format == QImage::Format_RGB16
                       || format == QImage::Format_BGR888 || format == QImage::Format_RGB32;
    if (!known || target.format() != QImage::Format_RGB32) {
        return false;
    }
    if (to.isEmpty() || from.isEmpty()) {
        return true;
    }
    const QRect visible = to.intersected(target.rect());
    if (visible.isEmpty()) {
        return true;
    }
    std::vector<int> columns;
    std::vector<int> rows;
    NearestMap(to.width(), from.width(), from.left(), source.width(), columns);
    NearestMap(to.height(), from.height(), from.top(), source.height(), rows);
    std::array<QRgb, 256> table{};
    const QList<QRgb> colours = source.colorTable();
    for (qsizetype i = 0; i < colours.size() && i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = colours[i] | 0xFF000000u;
    }
    const int firstColumn = visible.left() - to.left();
    const int lastColumn = visible.right() - to.left();
    // One loop per format, the pixel read by `read`.
    const auto each = [&](auto read) {
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const int sy = rows[static_cast<std::size_t>(y - to.top())];
            if (sy < 0) {
                continue;
            }
            const uchar* in = source.constScanLine(sy);
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + to.left();
            for (int i = firstColumn; i <= lastColumn; ++i) {
                const int sx = columns[static_cast<std::size_t>(i)];
                if (sx >= 0) {
                    out[i] = read(in, sx);
                }
            }
        }
    };
    switch (format) {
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
    case QImage::Format_BGR888:
        each([](const uchar* in, int sx) {
            const uchar* p = in + 3 * static_cast<std::ptrdiff_t>(sx);
            return qRgb(p[2], p[1], p[0]);
        });
        break;
    default:
        each([](const uchar* in, int sx) {
            return reinterpret_cast<const QRgb*>(in)[sx] | 0xFF000000u;
        });
        break;
    }
    return true;
}
