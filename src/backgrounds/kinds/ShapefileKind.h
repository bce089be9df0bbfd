#pragma once

#include <QString>

class tDisplayList;
class tLayerItemMap;
class tLineStyleBase;
class tPointStyle;
struct tLayerSymbols;

namespace background_kind {
class tRegistry;
}

/// Shape files as backgrounds: kinds 6 and 7.
namespace shapefile_kind {

/// Registers the shape-file kinds.
void Register(background_kind::tRegistry& registry);

/// The item of a shapefile about to be read into the list, keyed (the
/// layer kind of the shape kind, 6, the file's base name): point and
/// multipoint shapes a point item whose symbol style comes back in
/// `pointStyle`; polylines and polygons a line item whose line style comes
/// back in `lineStyle`; other kinds nothing (both null). The styles are the
/// list's; the item waits for the layer the import makes
/// (tLayerItemMap::AttachWaitingLayer).
void AddLayerItem(tLayerItemMap& items,
                  tDisplayList& list,
                  const QString& path,
                  int shapeKind,
                  const tLayerSymbols& symbols,
                  tPointStyle** pointStyle,
                  tLineStyleBase** lineStyle);

}  // namespace shapefile_kind
