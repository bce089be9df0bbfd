#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/RotatedRect.h"

#include <QPointF>

#include <functional>

/// Conversions between extents, rotated rectangles and their images under
/// a matrix. Pure functions, any thread.

/// A rotated rectangle at angle 0 over the extents, its origin at the corner
/// that `corner` names: 0 (x1, y1) with width x2 − x1 and height y2 − y1;
/// 1 (x2, y1) with the width negated; 2 (x1, y2) with the height negated;
/// any other value as 0. Empty extents give a rectangle whose five values
/// are all 1e308.
[[nodiscard]] tRotatedRect ExtentsToRotatedRect(const tExtents& extents, int corner);

/// The same for a plain record of four values: origin (x1, y1), width
/// x2 − x1 and height y2 − y1; all five values 1e308 when any of the four
/// is unset.
[[nodiscard]] tRotatedRect ExtentsToRotatedRect(double x1, double y1, double x2, double y2);

/// The rectangle through the images of corners 0, 1 and 2; an unset
/// rectangle is answered unchanged.
[[nodiscard]] tRotatedRect TransformRotatedRect(const tMatrix& matrix, const tRotatedRect& rect);

/// Applies `map` to corners 0, 1 and 2 in that order and rebuilds the
/// rectangle through them. False, with the rectangle unchanged, when it is
/// unset or `map` fails on a corner.
bool MapRotatedRectCorners(const std::function<bool(QPointF&)>& map, tRotatedRect& rect);
