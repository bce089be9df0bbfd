#pragma once

#include "readers/dxf/DXFEntity.h"

// Object coordinates of planar entities (arcs, circles, 2-D polylines and
// their vertices) to world coordinates by the arbitrary-axis rule of the
// format. The normal is the entity's extrusion direction, used as given
// (not normalised).

/// Transforms (x, y, z) in place.
void DXFArbitraryAxis(const tDXFNormal& normal, double& x, double& y, double& z);

/// Transforms (x, y, 0) and answers the world x and y.
[[nodiscard]] tDXFPoint2 DXFOcsToWcs(const tDXFPoint2& point, const tDXFNormal& normal);

/// Transforms a point of three doubles; its has-z flag is kept.
[[nodiscard]] tDXFPoint3 DXFOcsToWcs3D(const tDXFPoint3& point, const tDXFNormal& normal);

/// Transforms an arc's centre, start and end point. A normal with a
/// negative z mirrors the plane, which turns the arc's sense; start and end
/// are then swapped, so that the arc still runs counter-clockwise.
void DXFTransformArc2D(tDXFPoint2& centre,
                       tDXFPoint2& start,
                       tDXFPoint2& end,
                       const tDXFNormal& normal);
void DXFTransformArc3D(tDXFPoint3& centre,
                       tDXFPoint3& start,
                       tDXFPoint3& end,
                       const tDXFNormal& normal);
