#pragma once

#include "platform/gdi/DeviceContext.h"

#include <cstdint>

namespace plat {

/// Copies a rectangle from a source context into a destination context with
/// one of the RasterOp codes. The old system's rules hold: colour into a
/// monochrome device bitmap gives 1 where the pixel equals the source
/// context's background colour, 0 elsewhere; a monochrome device bitmap into
/// colour gives the destination's background colour for 1 and its text
/// colour for 0. Pixels whose source lies outside the source bitmap are left.
/// False for an unknown operation or a negative size. Onto a printer's page
/// (DeviceContext::SetPainterTarget) only kSrcCopy and kNotSrcCopy work;
/// from one nothing can be read (false).
bool BitBlt(DeviceContext& destination,
            int x,
            int y,
            int width,
            int height,
            const DeviceContext& source,
            int sourceX,
            int sourceY,
            std::uint32_t rop);

/// As BitBlt, the source rectangle scaled over the destination rectangle by
/// the nearest source pixel (the COLORONCOLOR rule).
bool StretchBlt(DeviceContext& destination,
                int x,
                int y,
                int width,
                int height,
                const DeviceContext& source,
                int sourceX,
                int sourceY,
                int sourceWidth,
                int sourceHeight,
                std::uint32_t rop);

}  // namespace plat
