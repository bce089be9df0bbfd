#include "platform/gdi/Blit.h"

#include <QPainter>
#include <QRect>

#include <cstdint>
#include <vector>

// The blits of the device-context layer: pixel loops over scan lines, with
// the old system's rules between monochrome device bitmaps and colour.

namespace plat {
namespace {

bool KnownRop(std::uint32_t rop)
{
    return rop == kSrcCopy || rop == kSrcPaint || rop == kSrcAnd || rop == kSrcInvert
           || rop == kNotSrcCopy;
}

/// The raster operation on one pixel value (colour bits or a single bit).
std::uint32_t Apply(std::uint32_t rop, std::uint32_t source, std::uint32_t destination)
{
    switch (rop) {
    case kSrcAnd:
        return source & destination;
    case kSrcPaint:
        return source | destination;
    case kSrcInvert:
        return source ^ destination;
    case kNotSrcCopy:
        return ~source;
    default:
        return source;
    }
}

bool Bit(const uchar* line, int x)
{
    return ((line[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

void SetBit(uchar* line, int x, bool on)
{
    const auto mask = static_cast<uchar>(0x80u >> (x & 7));
    line[x >> 3] = static_cast<uchar>(on ? (line[x >> 3] | mask) : (line[x >> 3] & ~mask));
}

/// The source rectangle as read by the blit: bits for a monochrome device
/// bitmap, RGB32 colours for every other kind. A copy, so that a blit within
/// one bitmap reads the pixels as they were.
struct SourcePixels
{
    QImage image;
    bool mono = false;
    QRgb background = 0;  // the source context's background colour, opaque
};

SourcePixels ReadSource(const DeviceContext& source, const QRect& rect)
{
    SourcePixels pixels;
    const GdiBitmap& bitmap = *source.GetBitmap();
    pixels.mono = bitmap.IsMonochromeDevice();
    pixels.image = bitmap.image.copy(rect);
    if (!pixels.mono && pixels.image.format() != QImage::Format_RGB32) {
        pixels.image = pixels.image.convertToFormat(QImage::Format_RGB32);
    }
    pixels.background = ColorRefToQRgb(source.GetBkColor());
    return pixels;
}

/// Maps destination offsets [first, first + count) of a destination
/// `destinationSize` long to source offsets by the nearest pixel: only the
/// offsets that are drawn, however far the destination reaches.
std::vector<int> NearestMap(int first, int count, int destinationSize, int sourceSize)
{
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        map[static_cast<std::size_t>(i)] =
            static_cast<int>(static_cast<std::int64_t>(first + i) * sourceSize / destinationSize);
    }
    return map;
}

/// A blit onto a printer's page: the source's pixels inside its bitmap,
/// scaled over their part of the destination rectangle by the painter
/// without smoothing. A page cannot be read, so only the copying operations
/// work there.
bool StretchToPage(DeviceContext& destination,
                   const QRect& destinationRect,
                   const DeviceContext& source,
                   const QRect& sourceRect,
                   std::uint32_t rop)
{
    if (rop != kSrcCopy && rop != kNotSrcCopy) {
        return false;
    }
    QPainter& painter = *destination.GetPainterTarget();
    const QRect inside = sourceRect.intersected(source.GetBitmap()->image.rect());
    if (inside.isEmpty()) {
        return true;
    }
    const SourcePixels pixels = ReadSource(source, inside);
    QImage part(inside.size(), QImage::Format_RGB32);
    const QRgb background = ColorRefToQRgb(destination.GetBkColor());
    const QRgb text = ColorRefToQRgb(destination.GetTextColor());
    for (int y = 0; y < part.height(); ++y) {
        const uchar* in = pixels.image.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const QRgb colour = pixels.mono ? (Bit(in, x) ? background : text)
                                            : reinterpret_cast<const QRgb*>(in)[x];
            out[x] = 0xFF000000u | (Apply(rop, colour, 0) & 0x00FFFFFFu);
        }
    }
    const double sx = static_cast<double>(destinationRect.width()) / sourceRect.width();
    const double sy = static_cast<double>(destinationRect.height()) / sourceRect.height();
    const QRectF target(destinationRect.x() + (inside.x() - sourceRect.x()) * sx,
                        destinationRect.y() + (inside.y() - sourceRect.y()) * sy,
                        inside.width() * sx, inside.height() * sy);
    painter.save();
    if (const std::optional<QRegion>& clip = destination.GetClipRegion(); clip.has_value()) {
        painter.setClipRegion(*clip);
    } else {
        painter.setClipping(false);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, part);
    painter.restore();
    return true;
}

}  // namespace

bool StretchBlt(DeviceContext& destination,
                int x,
                int y,
                int width,
                int height,
                const DeviceContext& source,
                int sourceX,
                int sourceY,
                int sourceWidth,
                int sourceHeight,
                std::uint32_t rop)
{
    if (!KnownRop(rop) || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        return false;
    }
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) {
        return true;
    }
    const QRect sourceRect(sourceX, sourceY, sourceWidth, sourceHeight);
    if (source.GetPainterTarget() != nullptr) {
        return false;  // a page keeps nothing to read
    }
    if (destination.GetPainterTarget() != nullptr) {
        return StretchToPage(destination, QRect(x, y, width, height), source, sourceRect, rop);
    }
    // The part of the source rectangle that lies inside the source bitmap,
    // relative to the rectangle; only that part is read, however large the
    // rectangle.
    const QRect readable = sourceRect.intersected(source.GetBitmap()->image.rect());
    if (readable.isEmpty()) {
        return true;
    }
    const SourcePixels pixels = ReadSource(source, readable);
    const QRect inside = readable.translated(-sourceX, -sourceY);

    GdiBitmap& target = *destination.GetBitmap();
    const bool targetMono = target.IsMonochromeDevice();
    // Kinds other than RGB32 and monochrome are drawn as RGB32 and converted
    // back (indexed sections to their nearest colours).
    const bool converted = !targetMono && target.image.format() != QImage::Format_RGB32;
    QImage work = converted ? target.image.convertToFormat(QImage::Format_RGB32) : QImage();
    QImage& image = converted ? work : target.image;

    const QRect clipped = QRect(x, y, width, height).intersected(image.rect());
    if (clipped.isEmpty()) {
        return true;
    }
    const std::vector<int> columns =
        NearestMap(clipped.left() - x, clipped.width(), width, sourceWidth);
    const std::vector<int> rows =
        NearestMap(clipped.top() - y, clipped.height(), height, sourceHeight);
    const QRgb background = ColorRefToQRgb(destination.GetBkColor());
    const QRgb text = ColorRefToQRgb(destination.GetTextColor());

    for (int dy = clipped.top(); dy <= clipped.bottom(); ++dy) {
        const int sy = rows[static_cast<std::size_t>(dy - clipped.top())];
        if (sy < inside.top() || sy > inside.bottom()) {
            continue;
        }
        const uchar* in = pixels.image.constScanLine(sy - inside.top());
        uchar* out = image.scanLine(dy);
        for (int dx = clipped.left(); dx <= clipped.right(); ++dx) {
            const int column = columns[static_cast<std::size_t>(dx - clipped.left())];
            if (column < inside.left() || column > inside.right()) {
                continue;
            }
            const int sx = column - inside.left();
            if (targetMono) {
                const bool s = pixels.mono ? Bit(in, sx)
                                           : (reinterpret_cast<const QRgb*>(in)[sx] | 0xFF000000u)
                                                 == pixels.background;
                const std::uint32_t bit = Apply(rop, s ? 1u : 0u, Bit(out, dx) ? 1u : 0u);
                SetBit(out, dx, (bit & 1u) != 0);
            } else {
                const QRgb s = pixels.mono ? (Bit(in, sx) ? background : text)
                                           : reinterpret_cast<const QRgb*>(in)[sx];
                QRgb& d = reinterpret_cast<QRgb*>(out)[dx];
                d = 0xFF000000u | (Apply(rop, s, d) & 0x00FFFFFFu);
            }
        }
    }
    if (converted) {
        target.StoreRgb32(work);
    }
    return true;
}

bool BitBlt(DeviceContext& destination,
            int x,
            int y,
            int width,
            int height,
            const DeviceContext& source,
            int sourceX,
            int sourceY,
            std::uint32_t rop)
{
    return StretchBlt(destination, x, y, width, height, source, sourceX, sourceY, width, height,
                      rop);
}

}  // namespace plat
