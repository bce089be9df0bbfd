#pragma once

#include "core/values/Point3.h"
#include "graphics/geometry/Extents.h"

#include <QPointF>

#include <vector>

class tLineStyleBase;

/// Points of the polyline items, with their third coordinate.
using tPointVector = std::vector<tPoint3>;
/// Points of the line strings and polygons: x and y.
using tPoint2Vector = std::vector<QPointF>;

/// The rectangle of points 0 and 1 with its corners ordered, widened by
/// every further point; empty for fewer than two points.
[[nodiscard]] tExtents PointListExtents(const tPointVector& points);
[[nodiscard]] tExtents PointListExtents(const tPoint2Vector& points);

/// The union of the line style's extents of the four edges of the box; the
/// box itself without a style. Empty for an empty box.
[[nodiscard]] tExtents EdgeExtents(const tLineStyleBase* style, const tExtents& box);

/// The line style's extents of a segment; without a style the segment's
/// box.
[[nodiscard]] tExtents SegmentExtentsOf(const tLineStyleBase* style,
                                        const tPoint3& first,
                                        const tPoint3& second);

/// Whether some segment from point i to point i + 1 meets the box.
[[nodiscard]] bool PolylineMeetsBox(const tPointVector& points, const tExtents& box);
[[nodiscard]] bool PolylineMeetsBox(const tPoint2Vector& points, const tExtents& box);

/// The radius and angles of an arc round `centre` through `start` and
/// towards `end`: the distance of the start and the directions of both
/// ends seen from the centre.
struct tArcAngles
{
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
};
[[nodiscard]] tArcAngles ComputeArcAngles(const QPointF& start,
                                          const QPointF& end,
                                          const QPointF& centre);

/// The box of the two ends, widened by each of the circle's four axis
/// points (centre ± radius along x, then along y) that lies on the arc from
/// the start to the end, clockwise or counter-clockwise (y upwards), the
/// ends included.
[[nodiscard]] tExtents ArcExtents(const QPointF& start,
                                  const QPointF& end,
                                  const QPointF& centre,
                                  bool clockwise,
                                  double radius);
