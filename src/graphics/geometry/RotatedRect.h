#pragma once

#include "graphics/geometry/Extents.h"

#include <QPointF>

/// A rectangle turned by an angle: the world area under a pixel rectangle of
/// a rotated view, and the outline of text and symbol items. A plain value.
///
/// Corners: 0 the origin; 1 origin + width·(cos, sin); 2 corner 1 +
/// height·(−sin, cos); 3 origin + height·(−sin, cos). The rectangle is
/// unset when origin, width, height or angle holds 1e308; every query then
/// gives its neutral answer (empty extents, point (0, 0), false).
class tRotatedRect
{
public:
    /// Origin (0, 0), no size, angle 0.
    tRotatedRect();

    /// From a reference point: with `centred` clear (x, y) is the origin,
    /// with it set the centre of the rectangle.
    tRotatedRect(double x, double y, double width, double height, double angle, bool centred);

    /// The rectangle whose first side runs from p0 to p1 and whose second
    /// side reaches p2. A clockwise turn (cross product of p1 − p0 and
    /// p2 − p1 not positive) gives a negative height; p0 == p1 gives width 0
    /// and the side towards p2 turned by π/2.
    [[nodiscard]] static tRotatedRect FromThreePoints(const QPointF& p0,
                                                      const QPointF& p1,
                                                      const QPointF& p2);

    [[nodiscard]] bool IsUnset() const;

    [[nodiscard]] double GetX() const { return m_x; }
    [[nodiscard]] double GetY() const { return m_y; }
    [[nodiscard]] double GetWidth() const { return m_width; }
    [[nodiscard]] double GetHeight() const { return m_height; }
    [[nodiscard]] double GetAngle() const { return m_angle; }

    /// Corner 0, 1 or 3; any other n gives corner 2.
    [[nodiscard]] QPointF GetCorner(int n) const;
    /// Axis-aligned extents of the four corners, normalised with `mode` (see
    /// tExtents::Normalize).
    [[nodiscard]] tExtents BoundingExtents(int mode) const;
    /// Edges included; a negative height contains nothing.
    [[nodiscard]] bool ContainsPoint(double px, double py) const;
    /// Within five degrees of 0, π/2, π or 2π by the bounding extents;
    /// otherwise by corners and diagonals.
    [[nodiscard]] bool IntersectsExtents(const tExtents& extents) const;
    /// Whether segment p1–p2 crosses segment q1–q2. Segments whose slopes
    /// differ by less than the five-degree constant count as parallel and
    /// never cross. False for an unset rectangle.
    [[nodiscard]] bool SegmentsIntersect(const QPointF& p1,
                                         const QPointF& p2,
                                         const QPointF& q1,
                                         const QPointF& q2) const;

private:
    double Cos() const;
    double Sin() const;

    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_angle = 0.0;
    mutable bool m_cosValid = true;
    mutable double m_cos = 1.0;
    mutable bool m_sinValid = true;
    mutable double m_sin = 0.0;
};
