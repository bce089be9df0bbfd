#pragma once

#include <QPoint>
#include <QRect>
#include <QRgb>

#include <array>

namespace plat {
class DeviceContext;
}

/// The two colours of a dotted exclusive-or stroke, probed over the window
/// colour: the dots take the colour that turns the window colour white, the
/// gaps the one that turns it black, so the stroke shows on any picture and
/// a second stroke over the first restores every pixel.
struct tXorColours
{
    QRgb pen = 0;
    QRgb back = 0;

    /// The pair for the current window colour.
    [[nodiscard]] static tXorColours FromWindowColour();
};

/// A one-pixel dotted frame along the edges of the rectangle (its right and
/// bottom pixel columns included), every pixel touched once, inside the
/// device context's bitmap and clip.
void XorDottedFrame(plat::DeviceContext& dc, const QRect& frame, const tXorColours& colours);

/// A one-pixel dotted line from one end to the other, the last pixel only
/// `withEnd`, every pixel touched once.
void XorDottedLine(plat::DeviceContext& dc,
                   const QPoint& from,
                   const QPoint& to,
                   bool withEnd,
                   const tXorColours& colours);

/// The pixels a frame's edges cover: four strips one pixel wide (empty
/// rectangles for an empty frame).
[[nodiscard]] std::array<QRect, 4> FrameEdges(const QRect& frame);
