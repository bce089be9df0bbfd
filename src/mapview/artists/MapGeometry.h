#pragma once

#include "graphics/geometry/Extents.h"

/// sqrt((bx - ax)² + (by - ay)²).
[[nodiscard]] double PlanarDistance(double ax, double ay, double bx, double by);

/// Whether the circle of radius r around (cx, cy) meets the rectangle
/// (edges count): the centre must lie in the rectangle grown by r; beside
/// a corner (outside both its x and its y range) the corner must lie
/// within r of the centre.
[[nodiscard]] bool CircleMeetsRect(double cx, double cy, double r, const tExtents& rect);

/// A precision radius as the map items keep it: a NaN, infinite or negative
/// radius from a data file is unset (kUnset).
[[nodiscard]] double CheckedRadius(double radius);
