#pragma once

#include "graphics/geometry/Extents.h"
#include "platform/gdi/Rect.h"

#include <cstdint>
#include <vector>

/// Conversions and clips between world doubles and the 32-bit integers of
/// the device. Pure functions: no state, no locks, any thread. Conversions
/// truncate toward zero unless said otherwise. A NaN never reaches an
/// integer conversion: range tests reject it, and the saturating forms give
/// the documented value.

/// The bounds the drawing code passes: device coordinates beyond them make
/// the drawing calls misbehave.
inline constexpr std::int32_t kPixelMin = -32767;
inline constexpr std::int32_t kPixelMax = 32766;

/// The point as a pixel when min <= x <= max and min <= y <= max. A
/// coordinate that fails its test, or follows one that failed (y after x),
/// comes out −1: a point rejected for its y keeps its pixel x. NaN fails.
/// Inline, and the pixel stored whole: callers read it back at once.
inline bool PointToPixel(double x, double y, plat::POINT& pixel, std::int32_t max, std::int32_t min)
{
    // Written so that NaN is out of range.
    const bool xIn = x >= min && x <= max;
    const bool yIn = xIn && y >= min && y <= max;
    pixel = {xIn ? static_cast<std::int32_t>(x) : -1, yIn ? static_cast<std::int32_t>(y) : -1};
    return yIn;
}

/// Each coordinate truncated, saturated to the 32-bit range: at or below
/// −2147483648.0 gives −2147483648, at or above 2147483647.0 gives
/// 2147483647. NaN gives −2147483648, the value the processor's own
/// conversion yields for it.
[[nodiscard]] plat::POINT SaturatePoint(double x, double y);

/// Clips the segment to the square min..max on both axes (edges in the
/// order x >= min, x <= max, y >= min, y <= max; a point on an edge is
/// inside) and truncates the remaining ends. False, with both outputs
/// (−1, −1), when nothing remains or the segment holds a NaN or reaches
/// infinity such that no end can be computed.
bool ClipLineToSquare(double x1,
                      double y1,
                      double x2,
                      double y2,
                      plat::POINT& first,
                      plat::POINT& second,
                      std::int32_t max,
                      std::int32_t min);

/// Clips a polygon to the window −10 <= x, y <= limit + 10 (edges in the
/// order x <= limit + 10, y <= limit + 10, x >= −10, y >= −10, each
/// inclusive) and answers `out`. `polygon` is working storage and holds an
/// intermediate result afterwards. A polygon wholly outside one edge gives
/// an empty result.
std::vector<plat::POINT>& ClipPolygonToSquare(std::vector<plat::POINT>& out,
                                              std::vector<plat::POINT>& polygon,
                                              std::int32_t limit);

/// Device rectangle of world extents: left from x1, top from y2, right from
/// x2, bottom from y1 (y grows upwards in the world, downwards on the
/// device). Each coordinate is first clamped to the 32-bit range, then
/// rounded by the mode:
///   0 all ceiling; 1 left and right ceiling, top and bottom floor;
///   2 left and right floor, top and bottom ceiling; 3 all floor;
///   4 outward (left floor, top ceiling, right ceiling, bottom floor);
///   5 inward; 6 toward zero; 7 nearest, half up; other modes (0, 0, 0, 0).
/// Empty extents give (0, 0, 0, 0); a NaN coordinate gives −2147483648.
[[nodiscard]] plat::RECT ExtentsToRect(const tExtents& extents, int mode);

/// absolute := a ∩ b; false when that is empty (absolute is then all 0).
/// Otherwise relative := the same intersection with both rectangles moved
/// so that a's top-left corner is at (0, 0); answers whether it is not empty.
bool ClipRectPair(const plat::RECT& a,
                  const plat::RECT& b,
                  plat::RECT& relative,
                  plat::RECT& absolute);
