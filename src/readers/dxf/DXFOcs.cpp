/*
 * Turns points given in an entity's own plane into world coordinates. DXFArbitraryAxis holds the
 * arithmetic: it derives two in-plane axes from the normal and sums the coordinates along them.
 * The point functions hand their coordinates to it, and the arc functions send three points
 * through those and then settle the order of the ends. No state is kept between calls.
 */
#include "readers/dxf/DXFOcs.h"

#include <cmath>
#include <utility>

namespace {

struct Vector
{
    double x;
    double y;
    double z;
};

Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector (a zero normal) stays zero instead of turning into NaNs.
Vector Unit(const Vector& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void DXFArbitraryAxis(const tDXFNormal& normal, double& x, double& y, double& z)
{
    // Below this limit the normal is almost parallel to the z axis, and a cross product with z
    // would be too short to give a steady direction, so y takes its place.
    constexpr double kLimit = 1.0 / 64.0;
    const Vector n{normal.x, normal.y, normal.z};
    const Vector w = std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit ? Vector{0.0, 1.0, 0.0}
                                                                        : Vector{0.0, 0.0, 1.0};
    const Vector ax = Unit(Cross(w, n));
    // For the normal (0, 0, -1) the axes come out as (-1, 0, 0) and (0, 1, 0), so the point (3, 2,
    // 0) lands on (-3, 2, 0).
    const Vector ay = Unit(Cross(n, ax));
    // The parameters are references that are overwritten one by one below, while each sum still
    // needs all three old values.
    const double px = x;
    const double py = y;
    const double pz = z;
    x = px * ax.x + py * ay.x + pz * n.x;
    y = px * ax.y + py * ay.y + pz * n.y;
    z = px * ax.z + py * ay.z + pz * n.z;
}

tDXFPoint2 DXFOcsToWcs(const tDXFPoint2& point, const tDXFNormal& normal)
{
    double x = point.x;
    double y = point.y;
    double z = 0.0;
    DXFArbitraryAxis(normal, x, y, z);
    return {x, y};
}

tDXFPoint3 DXFOcsToWcs3D(const tDXFPoint3& point, const tDXFNormal& normal)
{
    tDXFPoint3 result = point;
    DXFArbitraryAxis(normal, result.x, result.y, result.z);
    return result;
}

void DXFTransformArc2D(tDXFPoint2& centre,
                       tDXFPoint2& start,
                       tDXFPoint2& end,
                       const tDXFNormal& normal)
{
    centre = DXFOcsToWcs(centre, normal);
    start = DXFOcsToWcs(start, normal);
    end = DXFOcsToWcs(end, normal);
    if (normal.z < 0.0) {
        std::swap(start, end);
    }
}

void DXFTransformArc3D(tDXFPoint3& centre,
                       tDXFPoint3& start,
                       tDXFPoint3& end,
                       const tDXFNormal& normal)
{
    centre = DXFOcsToWcs3D(centre, normal);
    start = DXFOcsToWcs3D(start, normal);
    end = DXFOcsToWcs3D(end, normal);
    if (normal.z < 0.0) {
        std::swap(start, end);
    }
}
