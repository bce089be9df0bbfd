#pragma once

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"

/// The extents of the four corners of `extents` mapped through the matrix;
/// never empty.
[[nodiscard]] tExtents TransformedExtents(const tExtents& extents, const tMatrix& matrix);
