#include "mapview/artists/MapDisplayList.h"

tMapDisplayList::tMapDisplayList()
{
    SetKeepLayerExtents(true);
    tMatrix world;
    world.Scale(1e-6, 1e-6, 1.0);
    GetIndexTransform().SetWorld(world);
}
