#pragma once

#include "core/values/Point3.h"
#include "graphics/geometry/Extents.h"

#include <QPointF>

#include <span>
#include <vector>

/// Plane geometry of hit tests and selection by rectangle: whether a
/// segment, polygon, circle or arc touches a box, bearings, angles in arcs,
/// and the arc of a polyline bulge. Pure functions of doubles: no state, no
/// locks, any thread. A box is a tExtents with x1 <= x2 and y1 <= y2; its
/// border belongs to it. A NaN coordinate makes every test false.

/// The arc of a bulge, always counter-clockwise from start to end.
struct BulgeArc
{
    QPointF start;
    QPointF end;
    QPointF centre;
};

/// False when the ends lie on the same outer side of the box; true for a
/// vertical or horizontal segment that passed that test; otherwise whether
/// the line meets one of the box's sides within the box.
[[nodiscard]] bool SegmentIntersectsBox(double x1,
                                        double y1,
                                        double x2,
                                        double y2,
                                        const tExtents& box);

/// The closed polygon (the last point joins the first) touches the box: a
/// side meets it, the box holds the first vertex, or the polygon encloses
/// the box's corner (x1, y1).
[[nodiscard]] bool PolygonIntersectsBox(std::span<const QPointF> points, const tExtents& box);

/// value lies between a and b inclusive, in either order.
[[nodiscard]] bool IsBetween(double a, double value, double b);

/// The angle, moved by whole turns until it is not below start, does not
/// exceed end. The turns are added in one step, so that any input ends;
/// an infinite or NaN angle or start is in no arc.
[[nodiscard]] bool AngleInArc(double start, double end, double angle);

[[nodiscard]] double SquaredDistance(double x1, double y1, double x2, double y2);

/// Direction from the first point to the second, −π … π; 0 for equal points.
[[nodiscard]] double Bearing(double x1, double y1, double x2, double y2);

/// Appends the crossings of the circle with the box's sides, in the order
/// x = x1, x = x2, y = y1, y = y2, each side's + root first; a crossing
/// beyond a side's ends is left out. Each point has z 0.
void CircleBoxIntersections(double cx,
                            double cy,
                            double radius,
                            const tExtents& box,
                            std::vector<tPoint3>& points);

/// The arc runs counter-clockwise from the start point to the end point
/// around the centre (with `reversed`, from the end point to the start
/// point); its radius is the distance of the start point.
[[nodiscard]] bool ArcIntersectsBox(double cx,
                                    double cy,
                                    double startX,
                                    double startY,
                                    double endX,
                                    double endY,
                                    const tExtents& box,
                                    bool reversed);

/// The circle lies inside the box or crosses one of its sides. A box wholly
/// inside the circle is not reported.
[[nodiscard]] bool CircleIntersectsBox(double cx, double cy, double radius, const tExtents& box);

/// The arc of a polyline vertex (x, y, z = bulge) towards the next vertex:
/// the bulge is the tangent of a quarter of the included angle, positive
/// for a counter-clockwise arc. False for a straight side: bulge 0, a
/// non-finite bulge, or an angle within 1e-8 of 0 or a whole turn.
bool BulgeToArc(const tPoint3& vertex, const QPointF& next, BulgeArc& arc);
