#pragma once

class tDisplayList;
class tLayerItemMap;

namespace background_kind {
class tRegistry;
}

/// DXF drawings as backgrounds: kinds 2 to 5.
namespace dxf_kind {

/// Registers the DXF kinds.
void Register(background_kind::tRegistry& registry);

/// An item per layer of a DXF drawing's display list, keyed (3, 2, the
/// layer's name); the layer's user value becomes the key's kind word.
void AddLayerItems(tLayerItemMap& items, tDisplayList& list);

}  // namespace dxf_kind
