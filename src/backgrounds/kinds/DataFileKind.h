#pragma once

#include <QString>

class tDisplayList;
class tDisplayListItem;
class tLayer;
class tLayerItemMap;
struct tLayerSymbols;

namespace background_kind {
class tRegistry;
}

/// RVX data files as backgrounds: kinds 0 and 1.
namespace data_file_kind {

/// Registers the data-file kinds.
void Register(background_kind::tRegistry& registry);

/// The layer of a data file's feature type, made on first use with its
/// item (1 and 4 points, 2 and 999 lines, 3 areas; other types a layer
/// without an item, `item` null). Type 999 is keyed under string 6877 and
/// flagged as not in the feature library. The item's styles are the
/// list's, for the feature's items.
tLayer* FeatureLayer(tLayerItemMap& items,
                     tDisplayList& list,
                     const QString& name,
                     int featureType,
                     const tLayerSymbols& symbols,
                     tDisplayListItem** item);

}  // namespace data_file_kind
