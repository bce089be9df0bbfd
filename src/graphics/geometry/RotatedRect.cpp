/*
 * Describes a rectangle by its origin corner, signed size and angle, and answers corner,
 * containment and overlap queries from them. The queries take the cosine and sine from caches
 * filled on first use, so const calls can write to the object and threads sharing one instance
 * need a lock. The overlap test goes from cheap to costly: bounding extents for nearly aligned
 * angles, then corners of either shape inside the other, then crossing diagonals.
 */
#include "graphics/geometry/RotatedRect.h"

#include "graphics/geometry/Angles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A segment counts as vertical when |dy| > 78.69·|dx| (about 89.27 degrees).
constexpr double kVerticalRatio = 78.69;
// Two slopes closer than this count as parallel: the five-degree constant,
// compared as a difference of slopes.
constexpr double kParallelSlope = 0.0872664626;

// Multiplying instead of dividing keeps dx = 0 harmless. Two equal points are not vertical, since
// 0 > 0 fails.
bool IsVertical(const QPointF& a, const QPointF& b)
{
    return std::fabs(b.y() - a.y()) > kVerticalRatio * std::fabs(b.x() - a.x());
}

/// The line x = x0 between ya and yb against segment s1–s2 (s1.x <= s2.x).
bool VerticalTest(double x0, double ya, double yb, const QPointF& s1, const QPointF& s2)
{
    // Strict bounds: a line through an end of the segment does not count, and two vertical
    // segments never cross.
    if (!(s1.x() < x0 && x0 < s2.x()) || IsVertical(s1, s2)) {
        return false;
    }
    const double y = s1.y() + (x0 - s1.x()) / (s2.x() - s1.x()) * (s2.y() - s1.y());
    return std::min(ya, yb) <= y && y <= std::max(ya, yb);
}

bool Near(double angle, double target)
{
    return std::fabs(angle - target) < kFiveDegrees;
}

}  // namespace

tRotatedRect::tRotatedRect() = default;

tRotatedRect::tRotatedRect(double x,
                           double y,
                           double width,
                           double height,
                           double angle,
                           bool centred)
    : m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
    , m_angle(angle)
    , m_cosValid(angle == 0.0)
    , m_cos(1.0)
    , m_sinValid(angle == 0.0)
    , m_sin(0.0)
{
    // An unset rectangle keeps its marker values, so that IsUnset still recognises it.
    if (centred && !IsUnset()) {
        const double c = Cos();
        const double s = Sin();
        // Steps back from the centre by half of each turned side. Centre (5, 5), width 4, height 2
        // and angle 0 give the origin (3, 4).
        m_x = x - (width / 2.0 * c - height / 2.0 * s);
        m_y = y - (height / 2.0 * c + width / 2.0 * s);
    }
}

tRotatedRect tRotatedRect::FromThreePoints(const QPointF& p0, const QPointF& p1, const QPointF& p2)
{
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    bool clockwise = true;
    bool degenerate = false;
    if (p1.x() != p0.x() || p1.y() != p0.y()) {
        dx = p1.x() - p0.x();
        dy = p1.y() - p0.y();
        width = std::hypot(dx, dy);
        // From (0, 0) over (4, 0) to (4, 2) the cross product is 8 and the height stays positive;
        // with (4, −2) it is −8 and the height becomes −2.
        const double cross = dx * (p2.y() - p1.y()) - dy * (p2.x() - p1.x());
        clockwise = !(cross > 0.0);
    } else {
        dx = p2.x() - p1.x();
        dy = p2.y() - p1.y();
        degenerate = true;
    }
    if (dx != 0.0 || dy != 0.0) {
        // Only the length of the second side is used. If the sides are not perpendicular, corner 2
        // does not land on p2.
        height = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
        if (dy != 0.0) {
            angle = std::atan2(dy, dx);
        } else {
            // With dy = −0 and a negative dx, atan2 would give −π; this branch gives π.
            angle = dx < 0.0 ? std::numbers::pi : 0.0;
        }
        if (degenerate) {
            // The quarter turn and the negative height below cancel out, so the side still points
            // at p2: for p0 = p1 = (0, 0) and p2 = (3, 0) the angle is π/2, the height −3 and
            // corner 2 is (3, 0), up to rounding.
            angle = std::fmod(angle + kHalfPi, kTwoPi);
            if (angle < 0.0) {
                angle += kTwoPi;
            }
            // A turn a hair below 0 rounds to 2π when 2π is added; it is 0.
            if (angle >= kTwoPi) {
                angle = 0.0;
            }
        }
        if (clockwise) {
            height = -height;
        }
    }
    return {p0.x(), p0.y(), width, height, angle, false};
}

bool tRotatedRect::IsUnset() const
{
    return !IsSet(m_x) || !IsSet(m_y) || !IsSet(m_width) || !IsSet(m_height) || !IsSet(m_angle);
}

double tRotatedRect::Cos() const
{
    // The cached value cannot go stale, because no method changes the angle after construction.
    if (!m_cosValid) {
        m_cos = std::cos(m_angle);
        m_cosValid = true;
    }
    return m_cos;
}

double tRotatedRect::Sin() const
{
    if (!m_sinValid) {
        m_sin = std::sin(m_angle);
        m_sinValid = true;
    }
    return m_sin;
}

QPointF tRotatedRect::GetCorner(int n) const
{
    if (IsUnset()) {
        return {0.0, 0.0};
    }
    const double c = Cos();
    const double s = Sin();
    switch (n) {
    case 0:
        return {m_x, m_y};
    case 1:
        return {m_x + m_width * c, m_y + m_width * s};
    case 3:
        return {m_x - m_height * s, m_y + m_height * c};
    default:
        return {m_x + m_width * c - m_height * s, m_y + m_width * s + m_height * c};
    }
}

tExtents tRotatedRect::BoundingExtents(int mode) const
{
    tExtents extents(1);
    if (IsUnset()) {
        return extents;
    }
    extents.SetCorners(GetCorner(0), GetCorner(1));
    extents.Normalize(0);
    const QPointF c2 = GetCorner(2);
    const QPointF c3 = GetCorner(3);
    extents.IncludePoint(c2.x(), c2.y());
    extents.IncludePoint(c3.x(), c3.y());
    if (mode != 0) {
        extents.Normalize(mode);
    }
    return extents;
}

bool tRotatedRect::ContainsPoint(double px, double py) const
{
    if (IsUnset()) {
        return false;
    }
    double lx = px;
    double ly = py;
    // Turns the point back about the origin, so that plain range checks suffice. With origin (0,
    // 0), size 4 by 2 and angle π/2, the point (−1, 3) becomes (3, 1), which is inside.
    if (m_angle != 0.0) {
        const double c = Cos();
        const double s = Sin();
        lx = m_x + c * (px - m_x) + s * (py - m_y);
        ly = m_y - s * (px - m_x) + c * (py - m_y);
    }
    return m_x <= lx && lx <= m_x + m_width && m_y <= ly && ly <= m_y + m_height;
}

bool tRotatedRect::IntersectsExtents(const tExtents& e) const
{
    if (IsUnset()) {
        return false;
    }
    if (Near(m_angle, 0.0) || Near(m_angle, kHalfPi) || Near(m_angle, std::numbers::pi)
        || Near(m_angle, kTwoPi)) {
        return BoundingExtents(0).Intersects(e);
    }
    for (int n : {0, 1, 2, 3}) {
        const QPointF corner = GetCorner(n);
        if (e.ContainsPoint(corner.x(), corner.y())) {
            return true;
        }
    }
    if (ContainsPoint(e.x1, e.y2) || ContainsPoint(e.x1, e.y1) || ContainsPoint(e.x2, e.y2)
        || ContainsPoint(e.x2, e.y1)) {
        return true;
    }
    // A long bar through the extents can leave no corner of either shape inside the other, so
    // diagonals are tested as well.
    if (SegmentsIntersect(GetCorner(1), GetCorner(3), {e.x1, e.y1}, {e.x2, e.y2})) {
        return true;
    }
    return SegmentsIntersect(GetCorner(0), GetCorner(2), {e.x2, e.y1}, {e.x1, e.y2});
}

bool tRotatedRect::SegmentsIntersect(const QPointF& p1In,
                                     const QPointF& p2In,
                                     const QPointF& q1In,
                                     const QPointF& q2In) const
{
    if (IsUnset()) {
        return false;
    }
    QPointF p1 = p1In;
    QPointF p2 = p2In;
    QPointF q1 = q1In;
    QPointF q2 = q2In;
    // The range checks below and VerticalTest need the left end first.
    if (p1.x() > p2.x()) {
        std::swap(p1, p2);
    }
    if (IsVertical(q1, q2)) {
        return VerticalTest(q1.x(), q1.y(), q2.y(), p1, p2);
    }
    if (q1.x() > q2.x()) {
        std::swap(q1, q2);
    }
    if (IsVertical(p1, p2)) {
        return VerticalTest(p1.x(), p1.y(), p2.y(), q1, q2);
    }
    const double sp = (p2.y() - p1.y()) / (p2.x() - p1.x());
    const double sq = (q2.y() - q1.y()) / (q2.x() - q1.x());
    // The negation also rejects the NaN slope of a zero-length segment, and the threshold keeps
    // the divisor below away from 0.
    if (!(std::fabs(sp - sq) >= kParallelSlope)) {
        return false;
    }
    const double bp = p2.y() - p2.x() * sp;
    const double bq = q2.y() - q2.x() * sq;
    // Equates the two lines. The diagonals of a square of side 4 have slopes 1 and −1 and
    // intercepts 0 and 4, so x = 4 / 2 = 2. The lines share their y there, so checking x is
    // enough.
    const double x = (bq - bp) / (sp - sq);
    return p1.x() <= x && x <= p2.x() && q1.x() <= x && x <= q2.x();
}
