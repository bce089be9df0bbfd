#pragma once

#include "graphics/paint/Color.h"

#include <cstdint>

/// One run of a traced symbol: a line of one colour in symbol pixels (y
/// downwards). Equal ends are a single pixel.
struct tSymbolSegment
{
    tColor colour;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;

    bool operator==(const tSymbolSegment&) const = default;
};
