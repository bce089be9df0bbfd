#include "mapview/symbology/SymbolDrawing.h"

#include "graphics/paint/Bitmap.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

/// The traced square: neighbours outside it count as background.
constexpr int kTraceSide = 16;

/// The RGB32 pixels of an image, read without writing it: the image itself
/// when it has that format, else a converted copy.
QImage Rgb32View(const QImage& image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QRgb Opaque(QRgb pixel)
{
    return pixel | 0xFF000000u;
}

/// The colour a traced pixel is compared by; no colour outside the bitmap.
class tTracePixels
{
public:
    explicit tTracePixels(const QImage& image)
        : m_image(Rgb32View(image))
    {}

    [[nodiscard]] int Width() const { return m_image.width(); }
    [[nodiscard]] int Height() const { return m_image.height(); }

    /// The pixel of the bitmap; nothing outside it.
    [[nodiscard]] std::optional<QRgb> At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) {
            return std::nullopt;
        }
        return Opaque(reinterpret_cast<const QRgb*>(m_image.constScanLine(y))[x]);
    }

    /// Whether the neighbour (x, y) has colour `colour`: one outside the
    /// 16 × 16 square is background, so never the colour of a traced pixel.
    [[nodiscard]] bool Is(int x, int y, QRgb colour) const
    {
        if (x < 0 || y < 0 || x >= kTraceSide || y >= kTraceSide) {
            return false;
        }
        const std::optional<QRgb> pixel = At(x, y);
        return pixel && *pixel == colour;
    }

private:
    QImage m_image;
};

/// Joins the segment to the first of its colour that it continues (its start
/// on that one's end) or leads into (its end on that one's start), tested in
/// that order on each segment; appends it when none fits.
void AddSegment(std::vector<tSymbolSegment>& list, const tSymbolSegment& segment)
{
    for (tSymbolSegment& existing : list) {
        if (!(existing.colour == segment.colour)) {
            continue;
        }
        if (existing.x2 == segment.x1 && existing.y2 == segment.y1) {
            existing.x2 = segment.x2;
            existing.y2 = segment.y2;
            return;
        }
        if (existing.x1 == segment.x2 && existing.y1 == segment.y2) {
            existing.x1 = segment.x1;
            existing.y1 = segment.y1;
            return;
        }
    }
    list.push_back(segment);
}

}  // namespace

bool DrawSymbolBitmap(plat::DeviceContext& dc,
                      const tBitmap& symbol,
                      int x,
                      int y,
                      int width,
                      int height,
                      const tColor& transparent)
{
    const plat::BitmapHandle& source = symbol.GetHandle();
    const plat::BitmapHandle& target = dc.GetBitmap();
    if (!source || !target) {
        return false;
    }
    // What the old mask blits came to: an opaque pixel of the symbol replaces
    // the destination's, a transparent one leaves it. Done on scanlines, so
    // the shared symbol is never written while drawing threads read it.
    const QImage from = Rgb32View(source->image);
    const bool direct = target->image.format() == QImage::Format_RGB32
                        || target->image.format() == QImage::Format_ARGB32;
    QImage converted = direct ? QImage() : target->image.convertToFormat(QImage::Format_RGB32);
    QImage& to = direct ? target->image : converted;
    const QRgb key = Opaque(plat::ColorRefToQRgb(transparent.ToColorRef()));
    const std::optional<QRegion>& clip = dc.GetClipRegion();
    const int columns = std::min({width, from.width()});
    const int rows = std::min({height, from.height()});
    for (int row = 0; row < rows; ++row) {
        const int toY = y + row;
        if (toY < 0 || toY >= to.height()) {
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(row));
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(toY));
        for (int column = 0; column < columns; ++column) {
            const int toX = x + column;
            if (toX < 0 || toX >= to.width() || Opaque(in[column]) == key
                || (clip && !clip->contains(QPoint(toX, toY)))) {
                continue;
            }
            out[toX] = Opaque(in[column]);
        }
    }
    if (!direct) {
        target->StoreRgb32(converted);
    }
    return true;
}

void TraceSymbolSegments(std::vector<tSymbolSegment>& segments,
                         const tBitmap& symbol,
                         const tColor& background)
{
    const plat::BitmapHandle& handle = symbol.GetHandle();
    if (!handle) {
        return;
    }
    const tTracePixels pixels(handle->image);
    const QRgb backgroundRgb = Opaque(plat::ColorRefToQRgb(background.ToColorRef()));
    std::vector<tSymbolSegment> horizontal;
    std::vector<tSymbolSegment> vertical;
    std::vector<tSymbolSegment> falling;
    std::vector<tSymbolSegment> rising;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            const QRgb p = *pixels.At(x, y);
            if (p == backgroundRgb) {
                continue;
            }
            const auto is = [&](int dx, int dy) {
                return pixels.Is(x + dx, y + dy, p);
            };
            const tColor colour(static_cast<std::uint8_t>(qRed(p)),
                                static_cast<std::uint8_t>(qGreen(p)),
                                static_cast<std::uint8_t>(qBlue(p)));
            const auto segment = [&](int x2, int y2) {
                return tSymbolSegment{colour, x, y, x2, y2};
            };
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx != 0 || dy != 0) && is(dx, dy)) {
                        alone = false;
                        break;
                    }
                }
            }
            if (alone) {
                segments.push_back(segment(x, y));
            }
            if (is(1, 0)) {
                AddSegment(horizontal, segment(x + 1, y));
            }
            if (is(0, 1)) {
                AddSegment(vertical, segment(x, y + 1));
            }
            // A diagonal step is left out where the horizontal and vertical
            // runs already draw the corner it would cut.
            if (is(1, 1)
                && !((is(0, 1) && is(1, 0)) || (is(-1, 0) && is(1, 0) && is(1, 2))
                     || (is(0, -1) && is(0, 1) && is(2, 1)))) {
                AddSegment(falling, segment(x + 1, y + 1));
            }
            if (is(1, -1)
                && !((is(0, -1) && is(1, 0)) || (is(0, -1) && is(0, 1) && is(2, -1))
                     || (is(1, 0) && is(-1, 0) && is(1, -2)))) {
                AddSegment(rising, segment(x + 1, y - 1));
            }
        }
    }
    for (const std::vector<tSymbolSegment>* list : {&horizontal, &vertical, &falling, &rising}) {
        segments.insert(segments.end(), list->begin(), list->end());
    }
}
