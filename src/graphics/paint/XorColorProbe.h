#pragma once

#include "graphics/paint/Color.h"
#include "platform/gdi/DeviceContext.h"

/// Learns which colour a pixel takes when a colour is drawn with an
/// exclusive-or pen over a system background colour: a memory context with
/// a 1 × 1 bitmap of the screen's format. One thread at a time.
class CXorColorProbe
{
public:
    /// `backgroundCode` is a system-colour code of tColor::FromSysColor.
    explicit CXorColorProbe(int backgroundCode);

    /// Sets the pixel to the background colour, then draws the colour over it
    /// with the exclusive-or pen, and answers the pixel.
    [[nodiscard]] tColor GetXorResult(const tColor& colour);

private:
    plat::DeviceContext m_dc;
    plat::BitmapHandle m_bitmap;
    int m_backgroundCode;
};
