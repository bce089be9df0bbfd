#pragma once

#include <cstddef>

class tDisplayList;
class tLayerItemMap;
class tLoadProgress;

namespace background_kind {
class tRegistry;
}

/// DXF drawings as backgrounds: kinds 2 to 5.
namespace dxf_kind {

/// Registers the DXF kinds.
void Register(background_kind::tRegistry& registry);

/// Layers styled between two looks at the progress: a drawing may hold a
/// hundred thousand layers, and each is a lookup in the style table and
/// an item (some microseconds), so the dialog stays live.
inline constexpr std::size_t kLayersPerAsk = 256;

/// An item per layer of a DXF drawing's display list, keyed (3, 2, the
/// layer's name); the layer's user value becomes the key's kind word. With
/// a progress, it is kept alive every kLayersPerAsk layers; false when
/// Cancel was pressed (the items made so far stay).
bool AddLayerItems(tLayerItemMap& items, tDisplayList& list, tLoadProgress* progress = nullptr);

}  // namespace dxf_kind
