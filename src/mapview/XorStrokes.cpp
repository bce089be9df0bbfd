/*
 * Draws dotted frames and lines by exclusive-or straight into the bitmap of a device context, so
 * that the same stroke drawn again removes itself. The strokes compute their pixels and hand them
 * one by one to a small target class, which drops those outside its bounds. Removal depends on
 * touching each pixel once per stroke and on repeating it with the same points and colours.
 */
#include "mapview/XorStrokes.h"

#include "graphics/paint/XorColorProbe.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"

#include <QImage>

#include <cstdlib>
#include <optional>

namespace {

// System-colour code of the window background.
constexpr int kWindowCode = 2;

/// Exclusive-or of one pixel of the bitmap, inside the bitmap and the clip.
class tXorTarget
{
public:
    explicit tXorTarget(plat::DeviceContext& dc)
        : m_image(dc.GetBitmap() ? &dc.GetBitmap()->image : nullptr)
    {
        if (m_image != nullptr) {
            m_bounds = m_image->rect();
            const std::optional<QRegion>& clip = dc.GetClipRegion();
            if (clip.has_value()) {
                m_bounds &= clip->boundingRect();
            }
        }
    }

    void Xor(int x, int y, QRgb value)
    {
        // Without a bitmap nothing is drawn, and pixels beyond the bounds are skipped singly, so a
        // stroke may run off the picture.
        if (m_image == nullptr || !m_bounds.contains(x, y)) {
            return;
        }
        const QRgb pixel = m_image->pixel(x, y);
        // Applied twice, a value cancels out: 0x40 ^ 0xF0 is 0xB0, and 0xB0 ^ 0xF0 is 0x40 again.
        // Alpha takes no part, as qRgb makes the pixel opaque.
        m_image->setPixel(x, y,
                          qRgb(qRed(pixel) ^ qRed(value), qGreen(pixel) ^ qGreen(value),
                               qBlue(pixel) ^ qBlue(value)));
    }

private:
    QImage* m_image;
    QRect m_bounds;
};

}  // namespace

tXorColours tXorColours::FromWindowColour()
{
    // The colour is probed at each call. A stroke is removed only by the pair it was drawn with,
    // so that pair is needed again if the window colour may have changed.
    CXorColorProbe probe(kWindowCode);
    return {plat::ColorRefToQRgb(probe.GetXorResult(tColor(255, 255, 255)).ToColorRef()),
            plat::ColorRefToQRgb(probe.GetXorResult(tColor(0, 0, 0)).ToColorRef())};
}

void XorDottedFrame(plat::DeviceContext& dc, const QRect& frame, const tXorColours& colours)
{
    if (frame.isEmpty()) {
        return;
    }
    tXorTarget target(dc);
    const auto dot = [&](int x, int y) {
        target.Xor(x, y, ((x + y) & 1) == 0 ? colours.pen : colours.back);
    };
    const int left = frame.left();
    const int top = frame.top();
    const int right = frame.right();
    const int bottom = frame.bottom();
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        // In a frame one pixel high both edges are the same row, and a second dot would undo the
        // first. The sides below leave out the corners for the same reason.
        if (bottom != top) {
            dot(x, bottom);
        }
    }
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left) {
            dot(right, y);
        }
    }
}

void XorDottedLine(plat::DeviceContext& dc,
                   const QPoint& from,
                   const QPoint& to,
                   bool withEnd,
                   const tXorColours& colours)
{
    // From (0, 0) to (3, 1) the walk visits (0, 0), (1, 0), (2, 1) and (3, 1). The dots are
    // counted from the start, so removing a line takes the same ends in the same order.
    tXorTarget target(dc);
    // Bresenham's walk; the dots alternate along the line.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (int step = 0;; ++step) {
        const bool last = x == to.x() && y == to.y();
        if (last && !withEnd) {
            return;
        }
        target.Xor(x, y, (step & 1) == 0 ? colours.pen : colours.back);
        if (last) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

std::array<QRect, 4> FrameEdges(const QRect& frame)
{
    if (frame.isEmpty()) {
        return {};
    }
    // The strips share their corner pixels, so they suit marking an area but not stroking it. For
    // a frame at (10, 20) of size 5 by 4, the bottom strip is row 23 and the right one column 14.
    return {QRect(frame.left(), frame.top(), frame.width(), 1),
            QRect(frame.left(), frame.bottom(), frame.width(), 1),
            QRect(frame.left(), frame.top(), 1, frame.height()),
            QRect(frame.right(), frame.top(), 1, frame.height())};
}
