#pragma once

class tBackdropDisplayList;
class tLayerItemMap;
struct tLayerSymbols;

namespace background_kind {
class tRegistry;
}

/// Dudu Dedezare files as backgrounds: kinds 8 and 9.
namespace backdrop_kind {

/// Registers the Dudu Dedezare kinds.
void Register(background_kind::tRegistry& registry);

/// An item per layer of the backdrop list (the list outlives the map):
/// keyed by the layer's stored word and its name (a ".SHP" name cut to its
/// base name, so that a cached shapefile shares the shapefile's entry);
/// kinds 4 and above get none. The entry's look applies at once.
void AddLayerItems(tLayerItemMap& items, tBackdropDisplayList& list, const tLayerSymbols& symbols);

}  // namespace backdrop_kind
