/*
 * Turns each added position into a point in the statistics' own system and keeps the lengths
 * running as points arrive. Area and perimeter need the whole path, so they are worked out on
 * demand and kept until Add or Reset clears m_computed. Add, Segment and Compute take the same
 * choice between grid and ellipsoid from UsesGrid, so a point's two coordinates mean the same in
 * all three. Measure uses none of this state.
 */
#include "comui/coord/PositionStatistics.h"

#include "comui/fields/AngleField.h"

#include <cmath>
#include <utility>

namespace {

/// Distance and forward azimuth between two places on the system's datum;
/// a segment of no length has no direction (unset).
bool Geodesic(const CtCoordinateSystem& system,
              double latitude1,
              double longitude1,
              double latitude2,
              double longitude2,
              double& distance,
              double& direction)
{
    double back = 0.0;
    if (!system.GeodeticInverse(latitude1, longitude1, latitude2, longitude2, distance, direction,
                                back)) {
        return false;
    }
    if (distance == 0.0) {
        direction = kUnset;
    }
    return true;
}

}  // namespace

CtPositionStatistics::CtPositionStatistics(int kind, CtCoordinateSystem system)
    : m_kind(kind)
    , m_system(std::move(system))
{}

void CtPositionStatistics::Reset()
{
    m_points.clear();
    m_length = 0.0;
    m_slopeLength = 0.0;
    m_slopeKnown = true;
    m_direction = kUnset;
    m_computed = false;
    m_area = 0.0;
    m_perimeter = 0.0;
}

// Rests on the kind and the system, which are set at construction and not changed by Add or Reset,
// so points already stored keep their meaning.
bool CtPositionStatistics::UsesGrid() const
{
    return m_kind == kGrid && m_system.GetKind() == CtCoordinateSystem::Kind::Projected;
}

bool CtPositionStatistics::Segment(const Point& from,
                                   const Point& to,
                                   double& distance,
                                   double& direction) const
{
    if (UsesGrid()) {
        const double dn = to.a - from.a;
        const double de = to.b - from.b;
        distance = std::hypot(dn, de);
        direction = kUnset;
        if (distance > 0.0) {
            // East goes first into atan2, so the angle runs clockwise from north. A step due west
            // (dn = 0, de = -1) gives -π/2, which Normalize turns into 3π/2.
            direction = CtAngleField::Normalize(std::atan2(de, dn));
        }
        return std::isfinite(distance);
    }
    return Geodesic(m_system, from.a, from.b, to.a, to.b, distance, direction);
}

bool CtPositionStatistics::Add(const CtPosition& position)
{
    CtPosition own = position;
    // The copy is moved to the statistics' system before it is read and stored, so
    // GetReferencePosition also answers in that system.
    own.SetCoordinateSystem(m_system);
    Point point{0.0, 0.0, 0.0, own};
    const bool ok = UsesGrid() ? own.GetGrid(point.a, point.b, point.height)
                               : own.GetSystemLatLongHeight(point.a, point.b, point.height);
    if (!ok) {
        return false;
    }
    if (!m_points.empty()) {
        double distance = 0.0;
        double direction = 0.0;
        // The segment is checked before a total changes, so a refused position leaves the path and
        // its figures as they were.
        if (!Segment(m_points.back(), point, distance, direction)) {
            return false;
        }
        m_length += distance;
        // Overwrites the earlier direction even with unset, which is what a position repeated on
        // the same place gives.
        m_direction = direction;
        if (IsSet(point.height) && IsSet(m_points.back().height)) {
            const double dh = point.height - m_points.back().height;
            // A distance of 3 m with a height difference of 4 m adds 5 m.
            m_slopeLength += std::hypot(distance, dh);
        } else {
            // One missing height makes the slope length unknown until Reset; later heights do not
            // bring it back.
            m_slopeKnown = false;
        }
    } else if (!IsSet(point.height)) {
        m_slopeKnown = false;
    }
    m_points.push_back(std::move(point));
    m_computed = false;
    return true;
}

double CtPositionStatistics::GetSlopeLength() const
{
    return m_slopeKnown ? m_slopeLength : kUnset;
}

CtPosition CtPositionStatistics::GetReferencePosition() const
{
    if (m_points.empty()) {
        return CtPosition(m_system);
    }
    return m_points.size() == 1 ? m_points.front().position
                                : m_points[m_points.size() - 2].position;
}

void CtPositionStatistics::Compute()
{
    m_area = 0.0;
    m_perimeter = 0.0;
    // Set before the early returns, so a short path or a failed polygon leaves zeros that are not
    // worked out again until the path changes.
    m_computed = true;
    const std::size_t count = m_points.size();
    if (count < 2) {
        return;
    }
    if (UsesGrid()) {
        // Shoelace formula about the first point, which keeps the products
        // small for grid coordinates in the millions.
        double twiceArea = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            const Point& p = m_points[i];
            // The modulo joins the last point to the first, so the perimeter includes the closing
            // side; for two points it is twice their distance.
            const Point& q = m_points[(i + 1) % count];
            const double pn = p.a - m_points[0].a;
            const double pe = p.b - m_points[0].b;
            const double qn = q.a - m_points[0].a;
            const double qe = q.b - m_points[0].b;
            // For (north, east) points (0, 0), (0, 10) and (10, 10) only the middle term counts,
            // 10 * 10 - 10 * 0 = 100, which gives an area of 50. The sign tells the sense of
            // rotation and is dropped below.
            twiceArea += pe * qn - qe * pn;
            m_perimeter += std::hypot(q.a - p.a, q.b - p.b);
        }
        m_area = count < 3 ? 0.0 : std::fabs(twiceArea) / 2.0;
        return;
    }
    std::vector<double> latitudes;
    std::vector<double> longitudes;
    latitudes.reserve(count);
    longitudes.reserve(count);
    for (const Point& point : m_points) {
        latitudes.push_back(point.a);
        longitudes.push_back(point.b);
    }
    double area = 0.0;
    double perimeter = 0.0;
    if (m_system.GeodeticPolygon(latitudes, longitudes, area, perimeter)) {
        m_area = area;
        m_perimeter = perimeter;
    }
}

double CtPositionStatistics::GetArea()
{
    if (!m_computed) {
        Compute();
    }
    return m_area;
}

double CtPositionStatistics::GetPerimeter()
{
    if (!m_computed) {
        Compute();
    }
    return m_perimeter;
}

bool CtPositionStatistics::Measure(const CtPosition& from,
                                   const CtPosition& to,
                                   double& distance,
                                   double& direction)
{
    // Both places are read in the system of `from`, so the geodesic does not mix datums.
    const CtCoordinateSystem& system = from.GetCoordinateSystem();
    CtPosition other = to;
    other.SetCoordinateSystem(system);
    double lat1 = 0.0;
    double lon1 = 0.0;
    double h1 = 0.0;
    double lat2 = 0.0;
    double lon2 = 0.0;
    double h2 = 0.0;
    if (!from.GetSystemLatLongHeight(lat1, lon1, h1)
        || !other.GetSystemLatLongHeight(lat2, lon2, h2)
        || !Geodesic(system, lat1, lon1, lat2, lon2, distance, direction)) {
        // Clears both results, as a failed step may already have written to them.
        distance = kUnset;
        direction = kUnset;
        return false;
    }
    return true;
}
