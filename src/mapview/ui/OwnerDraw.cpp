/*
 * Paints solid and dotted shapes into a device context, and lets such drawing appear through a
 * QPainter. DrawThroughContext fills a bitmap, hands a context on it to the caller's callback, and
 * draws the finished image once the context is gone. Rectangles are half-open, so the last column
 * and row drawn are right - 1 and bottom - 1, and an empty rectangle draws nothing.
 */
#include "mapview/ui/OwnerDraw.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiObjects.h"

#include <QPainter>
#include <QRegion>

void FillSolidRect(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour)
{
    if (rect.IsEmpty()) {
        return;
    }
    const plat::BrushHandle previous = dc.SelectBrush(plat::CreateSolidBrush(colour));
    (void)dc.PaintRegion(
        QRegion(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    (void)dc.SelectBrush(previous);
}

void FrameSolidRect(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour)
{
    if (rect.IsEmpty()) {
        return;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The strips overlap at the corners, but a region holds each pixel once, so none is painted
    // twice.
    QRegion frame(rect.left, rect.top, width, 1);
    frame += QRegion(rect.left, rect.bottom - 1, width, 1);
    frame += QRegion(rect.left, rect.top, 1, height);
    frame += QRegion(rect.right - 1, rect.top, 1, height);
    const plat::BrushHandle previous = dc.SelectBrush(plat::CreateSolidBrush(colour));
    (void)dc.PaintRegion(frame);
    (void)dc.SelectBrush(previous);
}

void DrawDottedFrame(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour)
{
    if (rect.IsEmpty()) {
        return;
    }
    const int right = rect.right - 1;
    const int bottom = rect.bottom - 1;
    for (int x = rect.left; x <= right; ++x) {
        if ((x - rect.left) % 2 == 0) {
            (void)dc.SetPixel(x, rect.top, colour);
        }
        // The parity runs on from the top-left corner: at a height of 4, bottom - top is 3, so
        // this row's first dot is at left + 1.
        if ((x - rect.left + bottom - rect.top) % 2 == 0) {
            (void)dc.SetPixel(x, bottom, colour);
        }
    }
    for (int y = rect.top; y <= bottom; ++y) {
        if ((y - rect.top) % 2 == 0) {
            (void)dc.SetPixel(rect.left, y, colour);
        }
        if ((y - rect.top + right - rect.left) % 2 == 0) {
            (void)dc.SetPixel(right, y, colour);
        }
    }
}

void DrawThroughContext(
    QPainter& painter,
    const QRect& area,
    plat::ColorRef fill,
    const std::function<void(plat::DeviceContext& dc, const plat::RECT& rect)>& draw)
{
    const plat::BitmapHandle bitmap = plat::CreateCompatibleBitmap(area.width(), area.height());
    if (!bitmap) {
        return;
    }
    bitmap->image.fill(plat::ColorRefToQRgb(fill));
    {
        // The inner block ends the context before the image is read.
        plat::DeviceContext dc;
        (void)dc.SelectBitmap(bitmap);
        draw(dc, plat::RECT{0, 0, area.width(), area.height()});
    }
    painter.drawImage(area.topLeft(), bitmap->image);
}
