#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"

#include <vector>

/// Accumulates a path of positions and gives its figures: length, slope
/// length, the direction of its last segment with that segment's start as
/// the reference position, and the area and perimeter of the shape the path
/// closes. Also measures between two positions.
///
/// Kind 1 works on the ellipsoid of the system's datum (geodesics); kind 0
/// on the grid of a projected system (plane figures in grid metres). Any
/// other kind, and kind 0 on a geographic system, works as kind 1.
class CtPositionStatistics
{
public:
    enum : int
    {
        kGrid = 0,
        kEllipsoid = 1,
    };

    CtPositionStatistics(int kind, CtCoordinateSystem system);

    void Reset();

    /// Adds the next position of the path; false (nothing added) when it has
    /// no place in the statistics' system.
    [[nodiscard]] bool Add(const CtPosition& position);

    [[nodiscard]] int GetCount() const { return static_cast<int>(m_points.size()); }

    /// Works out the area and perimeter now; the getters otherwise do it on
    /// first use after a change.
    void Compute();

    /// Horizontal length of the path in metres; 0 below two positions.
    [[nodiscard]] double GetLength() const { return m_length; }
    /// Length along the slope; unset when a position of the path has no
    /// height.
    [[nodiscard]] double GetSlopeLength() const;
    /// Direction of the last segment at its start, radians clockwise from
    /// north in [0, 2π); unset below two positions or when the last segment
    /// has no length.
    [[nodiscard]] double GetDirection() const { return m_direction; }
    /// The start of the last segment (the only position while there is one);
    /// unset when the path is empty.
    [[nodiscard]] CtPosition GetReferencePosition() const;
    /// Area of the shape closed from the last position back to the first,
    /// square metres; 0 below three positions.
    [[nodiscard]] double GetArea();
    /// Length of that closed shape's outline, metres.
    [[nodiscard]] double GetPerimeter();

    /// Distance (metres) and direction (radians clockwise from north at
    /// `from`) between two positions on the ellipsoid of `from`'s system.
    /// False when either has no place there or the system is undefined.
    [[nodiscard]] static bool Measure(const CtPosition& from,
                                      const CtPosition& to,
                                      double& distance,
                                      double& direction);

private:
    struct Point
    {
        double a;  // latitude (ellipsoid) or northing (grid)
        double b;  // longitude or easting
        double height;
        CtPosition position;
    };

    bool UsesGrid() const;
    bool Segment(const Point& from, const Point& to, double& distance, double& direction) const;

    int m_kind;
    CtCoordinateSystem m_system;
    std::vector<Point> m_points;
    double m_length = 0.0;
    double m_slopeLength = 0.0;
    bool m_slopeKnown = true;
    double m_direction = kUnset;
    bool m_computed = false;
    double m_area = 0.0;
    double m_perimeter = 0.0;
};
