#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/Rect.h"

#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

namespace plat {
class DeviceContext;
}

// Drawing of the owner-drawn controls of the map's style dialogs: each item
// is drawn through a memory device context, so that it keeps the context's
// pixel rules, onto an image that the widget's painter then shows.

/// Fills [left, right) × [top, bottom) with a colour.
void FillSolidRect(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour);
/// A one-pixel frame just inside the rectangle.
void FrameSolidRect(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour);
/// A dotted one-pixel frame just inside the rectangle, every other pixel
/// from the top-left corner: the focus outline.
void DrawDottedFrame(plat::DeviceContext& dc, const plat::RECT& rect, plat::ColorRef colour);

/// Runs `draw` on a memory device context over an image of the area's size
/// (filled with `fill` first), the area's top left at (0, 0) of the context,
/// and shows the image at the area with the painter.
void DrawThroughContext(
    QPainter& painter,
    const QRect& area,
    plat::ColorRef fill,
    const std::function<void(plat::DeviceContext& dc, const plat::RECT& rect)>& draw);
