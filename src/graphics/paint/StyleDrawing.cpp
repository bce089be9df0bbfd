/*
 * Maps rectangles through a matrix corner by corner, then either gathers the corners into extents
 * or paints them on a port. The two drawing functions leave the port's pen or fill settings
 * changed.
 */
#include "graphics/paint/StyleDrawing.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/Port.h"

#include <vector>

tExtents TransformedExtents(const tExtents& extents, const tMatrix& matrix)
{
    const QPointF first = matrix.TransformPoint(extents.x1, extents.y1);
    tExtents result;
    result.Set(first.x(), first.y(), first.x(), first.y());
    // All four corners count: a square from 0 to 2 turned by 45 degrees gets its x range, -1.41 to
    // 1.41, from the two corners off the diagonal.
    for (const QPointF& corner : {matrix.TransformPoint(extents.x2, extents.y1),
                                  matrix.TransformPoint(extents.x2, extents.y2),
                                  matrix.TransformPoint(extents.x1, extents.y2)}) {
        result.IncludePoint(corner.x(), corner.y());
    }
    return result;
}

void DrawRotatedRectFrame(tPort& port, const tMatrix& matrix, tRotatedRect rect, bool inBackground)
{
    port.SetPenColor(inBackground ? port.GetBackgroundColor() : tColor::FromSysColor(0));
    port.SetPenWidth(2);
    // For example x 10, y 20, width 30, height 40 becomes 9, 18, 32, 42: one unit more on each
    // side in x, two at the low y end and none at the high one.
    if (rect.GetAngle() == 0.0) {
        rect = tRotatedRect(rect.GetX() - 1.0, rect.GetY() - 2.0, rect.GetWidth() + 2.0,
                            rect.GetHeight() + 2.0, 0.0, false);
    }
    // Starting from the last corner lets four turns of the loop draw all four sides, the closing
    // one first.
    QPointF previous = matrix.TransformPoint(rect.GetCorner(3).x(), rect.GetCorner(3).y());
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF point =
            matrix.TransformPoint(rect.GetCorner(corner).x(), rect.GetCorner(corner).y());
        plat::POINT first;
        plat::POINT second;
        if (ClipLineToSquare(previous.x(), previous.y(), point.x(), point.y(), first, second,
                             kPixelMax, kPixelMin)) {
            port.MoveTo(first.x, first.y);
            port.LineTo(second.x, second.y);
        }
        // The unclipped point is carried on, so clipping one side does not bend the next.
        previous = point;
    }
}

void FillRotatedRect(tPort& port, const tMatrix& matrix, const tRotatedRect& rect)
{
    port.SetFillColor(port.GetBackgroundColor());
    std::vector<plat::POINT> points;
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF point =
            matrix.TransformPoint(rect.GetCorner(corner).x(), rect.GetCorner(corner).y());
        plat::POINT pixel;
        if (PointToPixel(point.x(), point.y(), pixel, kPixelMax, kPixelMin)) {
            pixel.y -= 1;
            points.push_back(pixel);
        }
    }
    port.Polygon(points);
}
