/*
 * Computes boxes, box hits and arc angles for item geometry, keeping no state between calls. Two
 * templates walk a point list through coordinate accessors passed in, and the public overloads
 * supply the pair that fits the point type, dropping any third coordinate. Where a line style is
 * given, it decides how far a segment reaches; otherwise the bare coordinates do.
 */
#include "graphics/items/ItemGeometry.h"

#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/paint/LineStyle.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

template <class Points, class X, class Y>
tExtents ListExtents(const Points& points, X x, Y y)
{
    tExtents extents(1);
    if (points.size() < 2) {
        return extents;
    }
    extents.Set(x(points[0]), y(points[0]), x(points[1]), y(points[1]));
    // The first two points may come in any order, so the corners are sorted before further points
    // widen the box: (3,1), (1,4), (5,2) give (1,1)-(3,4), then (1,1)-(5,4).
    extents.Normalize(0);
    for (std::size_t i = 2; i < points.size(); ++i) {
        extents.IncludePoint(x(points[i]), y(points[i]));
    }
    return extents;
}

template <class Points, class X, class Y>
bool ListMeetsBox(const Points& points, const tExtents& box, X x, Y y)
{
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list. The segment
    // from the last point back to the first is not tested.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (SegmentIntersectsBox(x(points[i]), y(points[i]), x(points[i + 1]), y(points[i + 1]),
                                 box)) {
            return true;
        }
    }
    return false;
}

double X3(const tPoint3& p)
{
    return p.x;
}
double Y3(const tPoint3& p)
{
    return p.y;
}
double X2(const QPointF& p)
{
    return p.x();
}
double Y2(const QPointF& p)
{
    return p.y();
}

}  // namespace

tExtents PointListExtents(const tPointVector& points)
{
    return ListExtents(points, X3, Y3);
}

tExtents PointListExtents(const tPoint2Vector& points)
{
    return ListExtents(points, X2, Y2);
}

tExtents EdgeExtents(const tLineStyleBase* style, const tExtents& box)
{
    if (box.IsEmpty() || style == nullptr) {
        return box;
    }
    const std::array<tPoint3, 4> corners = {
        tPoint3(box.x1, box.y1, 0.0), tPoint3(box.x2, box.y1, 0.0), tPoint3(box.x2, box.y2, 0.0),
        tPoint3(box.x1, box.y2, 0.0)};
    tExtents united(1);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo closes the ring: for i = 3 the second corner is (3 + 1) % 4 = 0.
        united.IncludeExtents(style->SegmentExtents(nullptr, corners[i], corners[(i + 1) % 4]));
    }
    return united;
}

tExtents SegmentExtentsOf(const tLineStyleBase* style, const tPoint3& first, const tPoint3& second)
{
    if (style != nullptr) {
        return style->SegmentExtents(nullptr, first, second);
    }
    tExtents extents;
    extents.Set(first.x, first.y, second.x, second.y);
    extents.Normalize(0);
    return extents;
}

bool PolylineMeetsBox(const tPointVector& points, const tExtents& box)
{
    return ListMeetsBox(points, box, X3, Y3);
}

bool PolylineMeetsBox(const tPoint2Vector& points, const tExtents& box)
{
    return ListMeetsBox(points, box, X2, Y2);
}

tArcAngles ComputeArcAngles(const QPointF& start, const QPointF& end, const QPointF& centre)
{
    tArcAngles angles;
    // Only the start sets the radius; the end gives just a direction. Round (0,0), start (3,4) and
    // end (0,10) give radius 5.
    angles.radius = std::hypot(start.x() - centre.x(), start.y() - centre.y());
    angles.startAngle = Bearing(centre.x(), centre.y(), start.x(), start.y());
    angles.endAngle = Bearing(centre.x(), centre.y(), end.x(), end.y());
    return angles;
}

tExtents ArcExtents(const QPointF& start,
                    const QPointF& end,
                    const QPointF& centre,
                    bool clockwise,
                    double radius)
{
    tExtents extents;
    extents.Set(start.x(), start.y(), end.x(), end.y());
    extents.Normalize(0);
    // Counter-clockwise from `from` to `to`; a clockwise arc is the
    // counter-clockwise one from its end to its start.
    double from = Bearing(centre.x(), centre.y(), start.x(), start.y());
    double to = Bearing(centre.x(), centre.y(), end.x(), end.y());
    if (clockwise) {
        std::swap(from, to);
    }
    // Keeps the span running upwards from `from`: π/2 to 0 becomes π/2 to 2π, three quarters of a
    // turn.
    if (to < from) {
        to += 2.0 * std::numbers::pi;
    }
    const std::array<QPointF, 4> axis = {
        QPointF(centre.x() + radius, centre.y()), QPointF(centre.x() - radius, centre.y()),
        QPointF(centre.x(), centre.y() + radius), QPointF(centre.x(), centre.y() - radius)};
    // Same order as `axis`: entry i is the direction of axis point i from the centre.
    const std::array<double, 4> directions = {0.0, std::numbers::pi, std::numbers::pi / 2.0,
                                              -std::numbers::pi / 2.0};
    for (std::size_t i = 0; i < axis.size(); ++i) {
        if (AngleInArc(from, to, directions[i])) {
            extents.IncludePoint(axis[i].x(), axis[i].y());
        }
    }
    return extents;
}
