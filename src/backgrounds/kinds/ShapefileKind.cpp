/*
 * Loads a shapefile into a display list and attaches that list to its background entry, with one
 * loader serving both stored shapefile kinds. The style item is made before the shapes are read,
 * because the importer needs the item's point or line style while it reads. The importer's layer
 * is fetched only after a successful read, so the item is left waiting in the entry's item map and
 * is joined to the layer then. Failure and Cancel both end with the list destroyed and a null one
 * attached.
 */
#include "backgrounds/kinds/ShapefileKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/images/ShapefileBackgroundImporter.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/TransparentBitmapStyle.h"
#include "readers/shape/ShapefileReader.h"

#include <QFileInfo>

#include <memory>

namespace {

constexpr int kNotShapefile = 6720;
/// The background kind the keys of a shapefile's layer name.
constexpr int kShapefileLayerSource = 6;

std::unique_ptr<tDisplayList> ReadShapefile(CBackgroundLoader& loader,
                                            CBackgroundEntry& entry,
                                            tLoadProgress& progress)
{
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    // The layer is named by the file's name without its folder: a cache
    // keeps 31 bytes of a layer name, and its ".shp" name finds the
    // shapefile's style again. No shift and no half turn, as for drawings.
    tShapefileBackgroundImporter importer(entry.GetLoadedFileName(), nullptr, nullptr, list.get(),
                                          QFileInfo(entry.fileName).fileName(),
                                          entry.GetUnitsFactor(), 0.0, 0.0, true);
    QString reason;
    bool failed = false;
    if (!importer.IsValid()) {
        reason = LoadResString(kNotShapefile);
        failed = true;
    } else {
        // The extent is tested before any shape is read, so a file the transform can't reach costs
        // no reading. An entry without a transform skips the test.
        const tShapePoint2 min = importer.GetWorldMin();
        const tShapePoint2 max = importer.GetWorldMax();
        tCoordTransform* transform = entry.GetTransform();
        if (transform != nullptr && !transform->CanTransformRect(min.x, min.y, max.x, max.y)) {
            reason = CBackgroundLoader::OutOfReachText();
            failed = true;
        }
    }
    if (!failed) {
        importer.SetProgressCallback(
            [](void* user, std::int64_t position) {
                return tLoadProgress::Callback(user, position);
            },
            &progress);
        auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
        // The reference is taken before the move: moving the pointer hands over ownership but
        // leaves the map at the same address, so it still serves the calls below.
        tLayerItemMap& map = *items;
        entry.SetLayerItems(std::move(items));
        // At most one of these gets set: a polyline file leaves `point` null, a point file leaves
        // `line` null, and a kind that isn't drawn leaves both null.
        tPointStyle* point = nullptr;
        tLineStyleBase* line = nullptr;
        shapefile_kind::AddLayerItem(map, *list, entry.GetLoadedFileName(), importer.GetKind(),
                                     loader.GetSymbols(), &point, &line);
        importer.SetPointStyle(point);
        importer.SetLineStyle(line);
        const std::int32_t status = importer.ReadAll();
        // Zero and above count as success. Cancel has its own negative status and stops the whole
        // load, while other negative ones fail this background alone.
        if (status >= 0) {
            map.AttachWaitingLayer(importer.GetLayer());
        } else if (status == kShapeStatusCancelled) {
            loader.Cancel();
        } else {
            failed = true;
        }
    }
    // Tested ahead of `failed`, so a cancelled load ends without a further question to the user.
    if (loader.IsCancelled()) {
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    if (failed) {
        static_cast<void>(loader.AskContinue(entry.fileName, reason));
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    return list;
}

void LoadShapefile(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
{
    entry.AttachDisplayList(ReadShapefile(loader, entry, progress));
}

}  // namespace

void shapefile_kind::Register(background_kind::tRegistry& registry)
{
    for (const int stored : {tFileSniffer::kShapefile, tFileSniffer::kShapefileOtherVersion}) {
        registry.Add({.stored = stored,
                      .name = "SHP",
                      .family = background_kind::tFamily::kDrawing,
                      .load = &LoadShapefile});
    }
}

// Both outputs are cleared first, so the early returns leave them null rather than stale; either
// pointer may itself be null if the caller doesn't want that style.
void shapefile_kind::AddLayerItem(tLayerItemMap& items,
                                  tDisplayList& list,
                                  const QString& path,
                                  int shapeKind,
                                  const tLayerSymbols& symbols,
                                  tPointStyle** pointStyle,
                                  tLineStyleBase** lineStyle)
{
    if (pointStyle != nullptr) {
        *pointStyle = nullptr;
    }
    if (lineStyle != nullptr) {
        *lineStyle = nullptr;
    }
    tLayerKind kind = tLayerKind::kLayer;
    switch (shapeKind) {
    case tShapefileReader::kKindPoint:
    case tShapefileReader::kKindPointZ:
    case tShapefileReader::kKindMultiPoint:
    case tShapefileReader::kKindMultiPointZ:
        kind = tLayerKind::kPoint;
        break;
    // Polygons share the line kind, so they are keyed and styled as outlines, with no area style.
    case tShapefileReader::kKindPolyline:
    case tShapefileReader::kKindPolylineZ:
    case tShapefileReader::kKindPolygon:
    case tShapefileReader::kKindPolygonZ:
        kind = tLayerKind::kLine;
        break;
    default:
        return;  // measured shapes and unknown kinds draw nothing
    }
    const QString base = QFileInfo(path).completeBaseName();
    // Only the last suffix is dropped: "maps/roads.v2.shp" holding polylines gives the key (kLine,
    // 6, "roads.v2", false).
    const tLayerKey key(static_cast<int>(kind), kShapefileLayerSource, base, false);
    tLayerStyle* entry = items.EntryOf(key, true);
    if (entry == nullptr) {
        return;
    }
    // The item starts with a null layer, unlike a DXF layer's item, which is made for a layer
    // already in the list.
    auto& item = items.Add(key, std::make_unique<tDisplayListItem>(*entry, list, nullptr, true));
    // Must come before the getters below, which hand out the item's own styles.
    item.MakeStyles(*entry, symbols);
    item.Apply(*entry, true);
    if (pointStyle != nullptr && kind == tLayerKind::kPoint) {
        *pointStyle = item.GetSymbolStyle();
    }
    if (lineStyle != nullptr && kind == tLayerKind::kLine) {
        *lineStyle = item.GetLineStyle();
    }
    items.WaitForLayer(item);
}
