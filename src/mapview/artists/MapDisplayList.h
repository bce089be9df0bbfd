#pragma once

#include "graphics/displaylist/DisplayList.h"

/// The display list of the map's artists and background loaders: extents
/// are kept per layer (the artists answer extents by layer), and items are
/// indexed through a world transform scaled by 1e-6 in x and y (1 in z),
/// a thousandth of the library list's scale. The layers' extents leave the
/// pixel sizes of symbols out.
class tMapDisplayList : public tDisplayList
{
public:
    tMapDisplayList();
};
