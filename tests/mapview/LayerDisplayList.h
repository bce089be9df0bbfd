#pragma once

#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/ArtistLayer.h"

namespace velmor::test {

/// The display list the layer's artist draws from, or none when the artist
/// keeps no list (a backdrop, say).
[[nodiscard]] inline tDisplayList* DisplayListOf(const tArtistLayer& layer)
{
    tArtist* artist = layer.GetArtist()->QueryType(tArtist::kDisplayListArtistType);
    return artist == nullptr ? nullptr
                             : &static_cast<tDisplayListArtist*>(artist)->GetDisplayList();
}

}  // namespace velmor::test
