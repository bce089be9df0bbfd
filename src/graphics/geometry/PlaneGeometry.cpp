/*
 * Decides whether segments, polygons, circles and arcs touch an axis-aligned box, and turns a
 * polyline bulge into an arc. The polygon test runs the segment test on its sides before it counts
 * ray crossings. The circle and arc tests gather crossings with the box's sides through
 * CircleBoxIntersections, and the arc test then looks for one whose bearing lies in its sweep. No
 * state passes between calls; the comparisons take x1 and y1 as the lower sides of the box.
 */
#include "graphics/geometry/PlaneGeometry.h"

#include "graphics/geometry/Angles.h"

#include <cmath>
#include <utility>

bool SegmentIntersectsBox(double x1, double y1, double x2, double y2, const tExtents& box)
{
    // A NaN end would pass the side tests below and count as level.
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) {
        return false;
    }
    // Strict comparisons, so a segment that only touches the border goes on to the tests below.
    if ((x1 < box.x1 && x2 < box.x1) || (x1 > box.x2 && x2 > box.x2) || (y1 < box.y1 && y2 < box.y1)
        || (y1 > box.y2 && y2 > box.y2)) {
        return false;
    }
    if (x1 - x2 == 0.0 || y1 - y2 == 0.0) {
        // The test above already proved the overlap.
        return true;
    }
    // Neither difference is 0 here, so both divisions are defined. Testing the whole line is
    // enough: once the ends share no outer side, a line that meets the box meets it between them.
    const double slope = (y2 - y1) / (x2 - x1);
    const double atLeft = y1 + (box.x1 - x1) * slope;
    const double atRight = y1 + (box.x2 - x1) * slope;
    if (IsBetween(box.y1, atLeft, box.y2) || IsBetween(box.y1, atRight, box.y2)) {
        return true;
    }
    // A steep line can miss both vertical sides within the box. From (1, −10) to (2, 10) with the
    // box 0 … 3 by 0 … 1, atLeft is −30 and atRight 30, but atBottom is 1 + 10 · 0.05 = 1.5, a
    // hit.
    const double inverse = (x2 - x1) / (y2 - y1);
    const double atBottom = x1 + (box.y1 - y1) * inverse;
    const double atTop = x1 + (box.y2 - y1) * inverse;
    return IsBetween(box.x1, atBottom, box.x2) || IsBetween(box.x1, atTop, box.x2);
}

bool PolygonIntersectsBox(std::span<const QPointF> points, const tExtents& box)
{
    if (points.empty()) {
        return false;
    }
    // Starting from the last point makes the closing side the first one tested.
    const QPointF* previous = &points.back();
    for (const QPointF& current : points) {
        if (SegmentIntersectsBox(previous->x(), previous->y(), current.x(), current.y(), box)) {
            return true;
        }
        previous = &current;
    }
    if (box.ContainsPoint(points.front().x(), points.front().y())) {
        return true;
    }
    // Crossings of the ray from the corner (x1, y1) towards −x.
    const double h = box.y1;
    // No side meets the box at this point, so the polygon holds all of it or none, and the parity
    // for one corner decides.
    int crossings = 0;
    previous = &points.back();
    for (const QPointF& current : points) {
        const double xp = previous->x();
        const double yp = previous->y();
        const double xc = current.x();
        const double yc = current.y();
        if (yp != h && yc != h) {
            if ((yp > h) != (yc > h)) {
                const double x = xc - (yc - h) * (xc - xp) / (yc - yp);
                if (x < box.x1) {
                    ++crossings;
                }
            }
        } else if (yc == h && yp != h) {
            // A vertex level with the ray counts only for a side that lies below it. A peak adds
            // two, a dip none and a side passing through one, so the parity stays right; level
            // sides add nothing.
            if (yp < h && xc < box.x1) {
                ++crossings;
            }
        } else if (yp == h && yc != h) {
            if (h > yc && xp < box.x1) {
                ++crossings;
            }
        }
        previous = &current;
    }
    return crossings % 2 == 1;
}

bool IsBetween(double a, double value, double b)
{
    return a <= b ? a <= value && value <= b : b <= value && value <= a;
}

bool AngleInArc(double start, double end, double angle)
{
    if (!std::isfinite(start) || !std::isfinite(angle)) {
        return false;  // whole turns never bring such an angle into an arc
    }
    if (angle < start) {
        // With start 3 and angle −2 the gap of 5 rounds up to one turn, giving about 4.28. Angles
        // are only raised, so end may exceed π but angle should not start a turn or more above
        // start.
        angle += std::ceil((start - angle) / kTwoPi) * kTwoPi;
        // Rounding of the step can leave it a hair below.
        if (angle < start) {
            angle += kTwoPi;
        }
    }
    return angle <= end;
}

double SquaredDistance(double x1, double y1, double x2, double y2)
{
    return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

double Bearing(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 && y1 == y2) {
        return 0.0;
    }
    return std::atan2(y2 - y1, x2 - x1);
}

namespace {

/// The crossings of the circle with the side line at `side` (x = side when
/// `vertical`, else y = side), + root first, kept when they lie in lo … hi.
void AppendSideCrossings(double side,
                         double centreAcross,
                         double centreAlong,
                         double r2,
                         double lo,
                         double hi,
                         bool vertical,
                         std::vector<tPoint3>& points)
{
    // The square of half the chord that the circle cuts from the side line. With radius 5 and the
    // side 3 from the centre, m is 25 − 9 = 16 and the crossings lie 4 either way.
    const double m = r2 - (side - centreAcross) * (side - centreAcross);
    // Written as a negation so that a NaN is rejected too. A tangent line has m = 0 and appends
    // its point twice.
    if (!(m >= 0.0)) {
        return;
    }
    const double root = std::sqrt(m);
    for (const double along : {centreAlong + root, centreAlong - root}) {
        if (IsBetween(lo, along, hi)) {
            points.push_back(vertical ? tPoint3(side, along, 0.0) : tPoint3(along, side, 0.0));
        }
    }
}

}  // namespace

void CircleBoxIntersections(double cx,
                            double cy,
                            double radius,
                            const tExtents& box,
                            std::vector<tPoint3>& points)
{
    const double r2 = radius * radius;
    AppendSideCrossings(box.x1, cx, cy, r2, box.y1, box.y2, true, points);
    AppendSideCrossings(box.x2, cx, cy, r2, box.y1, box.y2, true, points);
    AppendSideCrossings(box.y1, cy, cx, r2, box.x1, box.x2, false, points);
    AppendSideCrossings(box.y2, cy, cx, r2, box.x1, box.x2, false, points);
}

bool ArcIntersectsBox(double cx,
                      double cy,
                      double startX,
                      double startY,
                      double endX,
                      double endY,
                      const tExtents& box,
                      bool reversed)
{
    if (box.ContainsPoint(startX, startY) || box.ContainsPoint(endX, endY)) {
        return true;
    }
    double a = Bearing(cx, cy, startX, startY);
    double b = Bearing(cx, cy, endX, endY);
    if (reversed) {
        std::swap(a, b);
    }
    // Makes the sweep positive across the ±π seam: a = 3 and b = −3 become 3 … 3.28. Equal
    // bearings give a full turn.
    if (a >= b) {
        b += kTwoPi;
    }
    const double radius = std::sqrt(SquaredDistance(cx, cy, startX, startY));
    std::vector<tPoint3> crossings;
    CircleBoxIntersections(cx, cy, radius, box, crossings);
    for (const tPoint3& p : crossings) {
        if (AngleInArc(a, b, Bearing(cx, cy, p.x, p.y))) {
            return true;
        }
    }
    return false;
}

bool CircleIntersectsBox(double cx, double cy, double radius, const tExtents& box)
{
    // A circle inside the box crosses no side, so the crossings alone would miss it; two opposite
    // corners of its bounding square prove it.
    if (box.ContainsPoint(cx - radius, cy - radius)
        && box.ContainsPoint(cx + radius, cy + radius)) {
        return true;
    }
    std::vector<tPoint3> crossings;
    CircleBoxIntersections(cx, cy, radius, box, crossings);
    return !crossings.empty();
}

bool BulgeToArc(const tPoint3& vertex, const QPointF& next, BulgeArc& arc)
{
    const double bulge = vertex.z;
    if (bulge == 0.0 || !std::isfinite(bulge)) {
        return false;
    }
    double theta = 4.0 * std::atan(std::fabs(bulge));
    // A huge bulge can round to a whole turn; it becomes 0 here and is rejected below, before k
    // would divide by almost 0.
    if (theta >= kTwoPi) {
        theta -= std::floor(theta / kTwoPi) * kTwoPi;
    }
    if (std::fabs(theta) < 1e-8 || std::fabs(kTwoPi - theta) < 1e-8) {
        return false;
    }
    const double x1 = vertex.x;
    const double y1 = vertex.y;
    const double x2 = next.x();
    const double y2 = next.y();
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    // Half the cotangent of θ/2: the centre's distance from the chord
    // midpoint per unit of chord length.
    const double k = std::cos(theta / 2.0) / std::sqrt(std::fabs(2.0 * (1.0 - std::cos(theta))));
    // A negative bulge swaps the ends and mirrors the centre, which keeps the arc
    // counter-clockwise. For a quarter circle (bulge about 0.414) from (0, 0) to (2, 0), k is 0.5
    // and the centre is (1, 1). Beyond a half circle k is negative and the centre changes sides of
    // the chord.
    if (bulge > 0.0) {
        arc = {{x1, y1}, {x2, y2}, {mx - k * (y2 - y1), my + k * (x2 - x1)}};
    } else {
        arc = {{x2, y2}, {x1, y1}, {mx + k * (y2 - y1), my - k * (x2 - x1)}};
    }
    return true;
}
