#pragma once

#include "graphics/paint/Color.h"
#include "platform/gdi/DeviceContext.h"

#include <cstdint>
#include <span>
#include <vector>

class tBitmap;

/// A bitmap from a header with its colour table (`info`) and rows. Rows may
/// be empty: the bitmap is then all index 0. 1-bit images give a monochrome
/// device bitmap unless `forceSection` is set; every other image (and a
/// forced one) gives a DIB section of its own depth. Null when the image is
/// not one this layer reads or the rows are shorter than the image.
[[nodiscard]] plat::BitmapHandle CreateDIBFromInfo(std::span<const std::uint8_t> info,
                                                   std::span<const std::uint8_t> rows,
                                                   bool forceSection);

/// Copies width × height pixels from (0, 0) of one bitmap into another, the
/// monochrome rule applying (1 where the source is white). False when either
/// is null.
bool CopyToMonochrome(const plat::BitmapHandle& source,
                      const plat::BitmapHandle& target,
                      int width,
                      int height);

/// Replaces `target` with the 40-byte header of `source`, its masks and its
/// colour table as the header sizes them. False (target untouched) when the
/// source is shorter than that.
bool CopyBitmapInfo(std::span<const std::uint8_t> source, std::vector<std::uint8_t>& target);

/// The bitmap turned counter-clockwise by `angle` radians into a new DIB
/// section of its depth, sampled at pixel centres, uncovered pixels in
/// `background`; null when it cannot be made.
[[nodiscard]] plat::BitmapHandle RotateBitmap(const tBitmap& bitmap,
                                              double angle,
                                              const tColor& background);

/// Draws the source rectangle, stretched to width × height, at (x, y) of the
/// destination only where the destination shows its background colour.
/// False when nothing could be drawn.
bool TransparentBlitWithMask(plat::DeviceContext& destination,
                             int x,
                             int y,
                             int width,
                             int height,
                             const plat::DeviceContext& source,
                             int sourceX,
                             int sourceY,
                             int sourceWidth,
                             int sourceHeight);
