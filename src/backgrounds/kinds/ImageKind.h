#pragma once

#include <QString>

class tDisplayList;
class tLayer;
class tLayerItemMap;

namespace background_kind {
class tRegistry;
}

/// Images as backgrounds: BMP, TIFF, MrSID and JPEG, kinds 10 to 14.
namespace image_kind {

/// Registers the image kinds.
void Register(background_kind::tRegistry& registry);

/// A layer named by the image's base name and its item, keyed (4, the
/// source kind, base name); the list takes the layer. Internet maps style
/// their one image so too.
tLayer* AddLayerItem(tLayerItemMap& items, tDisplayList& list, const QString& path, int sourceKind);

}  // namespace image_kind
