/*
 * Converts plain extents to turned rectangles and carries turned rectangles through a matrix or a
 * caller's mapping. Both mappings move corners 0, 1 and 2 and rebuild with FromThreePoints, so the
 * result is a rectangle even if the mapping skews; unset rectangles are never mapped.
 */
#include "graphics/geometry/RotatedRectConversion.h"

#include "platform/kernel/Unset.h"

namespace {

tRotatedRect Unset()
{
    return {kUnset, kUnset, kUnset, kUnset, kUnset, false};
}

}  // namespace

tRotatedRect ExtentsToRotatedRect(const tExtents& e, int corner)
{
    if (e.IsEmpty()) {
        return Unset();
    }
    const double width = e.x2 - e.x1;
    const double height = e.y2 - e.y1;
    // The corner becomes the origin, and a negative size keeps the area the same: extents 1 … 4 by
    // 2 … 6 with corner 1 give origin (4, 2), width −3 and height 4.
    switch (corner) {
    case 1:
        return {e.x2, e.y1, -width, height, 0.0, false};
    case 2:
        return {e.x1, e.y2, width, -height, 0.0, false};
    default:
        return {e.x1, e.y1, width, height, 0.0, false};
    }
}

tRotatedRect ExtentsToRotatedRect(double x1, double y1, double x2, double y2)
{
    if (!IsSet(x1) || !IsSet(y1) || !IsSet(x2) || !IsSet(y2)) {
        return Unset();
    }
    return {x1, y1, x2 - x1, y2 - y1, 0.0, false};
}

tRotatedRect TransformRotatedRect(const tMatrix& matrix, const tRotatedRect& rect)
{
    if (rect.IsUnset()) {
        return rect;
    }
    const auto map = [&matrix](const QPointF& p) {
        return matrix.TransformPoint(p.x(), p.y());
    };
    return tRotatedRect::FromThreePoints(map(rect.GetCorner(0)), map(rect.GetCorner(1)),
                                         map(rect.GetCorner(2)));
}

bool MapRotatedRectCorners(const std::function<bool(QPointF&)>& map, tRotatedRect& rect)
{
    if (rect.IsUnset()) {
        return false;
    }
    // Works on copies, so a point that fails to map leaves rect unchanged.
    QPointF corners[3] = {rect.GetCorner(0), rect.GetCorner(1), rect.GetCorner(2)};
    for (QPointF& corner : corners) {
        if (!map(corner)) {
            return false;
        }
    }
    rect = tRotatedRect::FromThreePoints(corners[0], corners[1], corners[2]);
    return true;
}
