/*
 * Measures plane distances, tests circles against rectangles and turns unusable radii into kUnset.
 */
#include "mapview/artists/MapGeometry.h"

#include "platform/kernel/Unset.h"

#include <cmath>

double PlanarDistance(double ax, double ay, double bx, double by)
{
    return std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
}

bool CircleMeetsRect(double cx, double cy, double r, const tExtents& rect)
{
    // The negated comparison also rejects a NaN centre or radius. With r = 5 and a rectangle from
    // (0, 0) to (10, 10), the centre (14, 14) passes here, but its corner lies about 5.66 away and
    // the answer is false.
    if (rect.IsEmpty()
        || !(cx >= rect.x1 - r && cx <= rect.x2 + r && cy >= rect.y1 - r && cy <= rect.y2 + r)) {
        return false;
    }
    double cornerX = 0.0;
    if (cx < rect.x1) {
        cornerX = rect.x1;
    } else if (cx > rect.x2) {
        cornerX = rect.x2;
    } else {
        return true;
    }
    double cornerY = 0.0;
    if (cy < rect.y1) {
        cornerY = rect.y1;
    } else if (cy > rect.y2) {
        cornerY = rect.y2;
    } else {
        return true;
    }
    return PlanarDistance(cx, cy, cornerX, cornerY) <= r;
}

double CheckedRadius(double radius)
{
    return std::isfinite(radius) && radius >= 0.0 ? radius : kUnset;
}
