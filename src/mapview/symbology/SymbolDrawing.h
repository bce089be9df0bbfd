#pragma once

#include "graphics/paint/Color.h"
#include "mapview/symbology/SymbolSegment.h"

#include <vector>

class tBitmap;

namespace plat {
class DeviceContext;
}

/// Draws the top-left width × height pixels of a symbol at (x, y) of the
/// context; the pixels of the transparent colour (callers pass white) leave
/// the destination as it was. The symbol is only read, so drawing threads
/// may draw it at the same time. Drawing stays inside the context's bitmap
/// and clip region. False without a bitmap on either side.
bool DrawSymbolBitmap(plat::DeviceContext& dc,
                      const tBitmap& symbol,
                      int x,
                      int y,
                      int width,
                      int height,
                      const tColor& transparent);

/// Appends the symbol's pixels other than the background colour as line
/// segments, for drawing targets that take lines: lone pixels first as they
/// are met (rows from the top, columns from the left), then the horizontal,
/// vertical, falling and rising runs. The symbol counts as 16 × 16: a
/// neighbour outside that square is background.
void TraceSymbolSegments(std::vector<tSymbolSegment>& segments,
                         const tBitmap& symbol,
                         const tColor& background);
