#include "mapview/artists/MapDisplayList.h"

tMapDisplayList::tMapDisplayList()
{
    SetKeepLayerExtents(true);
    tMatrix world;
    world.Scale(1e-6, 1e-6, 1.0);
    GetIndexTransform().SetWorld(world);
    // The layers' extents are what the view fits to the data: a symbol's
    // pixels count as a millionth of a unit there, so that a layer of point
    // symbols covers its points and not a symbol's box through the index
    // scale, where one pixel is a million units.
    tMatrix layers;
    layers.Scale(1e6, 1e6, 1.0);
    UseLayerTransform().SetWorld(layers);
}
