#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/geometry/RotatedRect.h"

class tPort;

/// The extents of the four corners of `extents` mapped through the matrix;
/// never empty.
[[nodiscard]] tExtents TransformedExtents(const tExtents& extents, const tMatrix& matrix);

/// The frame around a selected symbol: a 2-pixel line through the mapped
/// corners, in the port's background colour when `inBackground` (to erase
/// it), else the highlight colour. An unturned rectangle is first grown to
/// x − 1, y − 2, width + 2, height + 2, one pixel higher than below as
/// FillRotatedRect lifts its polygon by one pixel. Each side is clipped to
/// the range the port can draw.
void DrawRotatedRectFrame(tPort& port, const tMatrix& matrix, tRotatedRect rect, bool inBackground);

/// Paints the mapped rectangle in the port's background colour, one pixel
/// higher; corners beyond the port's range are left out (three corners
/// give a triangle).
void FillRotatedRect(tPort& port, const tMatrix& matrix, const tRotatedRect& rect);
