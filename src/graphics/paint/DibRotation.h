#pragma once

#include "graphics/paint/BitmapSource.h"
#include "graphics/paint/Color.h"

#include <cstdint>
#include <span>

/// A packed image turned counter-clockwise by `angle` radians (rows counted
/// from the bottom): the same depth, header and colour table, new width,
/// height and image size. Uncovered pixels take `background`: for 1 bit set
/// when it is white; for 4 and 8 bits the first table entry equal to it (0
/// when none); for 16 bits 5-5-5 unless the masks say 5-6-5; above that
/// the colour itself. `centres` samples the source at pixel centres; without
/// it at pixel corners. Empty for a top-down image, one this layer does not
/// read, a non-finite angle or a result beyond 32767 pixels a side.
[[nodiscard]] tPackedDib RotatePackedDib(std::span<const std::uint8_t> packed,
                                         double angle,
                                         const tColor& background,
                                         bool centres);
