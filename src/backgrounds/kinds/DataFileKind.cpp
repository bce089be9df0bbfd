/*
 * Reads an RVX file into a display list whose layers and styles come from the background's layer
 * items. ReadDataFile opens the file, gives the entry a new item map and runs
 * tLayeredDrawingReader, whose GetStyles turns to FeatureLayer to find or make each layer. The
 * reader refers to the list and the map, so both must outlive it. LoadDataFile attaches the
 * result, which is null after a failure, a cancel, an empty file or a failed reach check.
 */
#include "backgrounds/kinds/DataFileKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "core/messages/ResString.h"
#include "core/values/CancelledStatus.h"
#include "data/rvx/RVXDiskFile.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/RVXDrawingReader.h"
#include "mapview/artists/TransparentBitmapStyle.h"

#include <memory>
#include <string>

namespace {

/// The background kind the keys of a data file's layers name.
constexpr int kDataFileLayerSource = 0;

/// The data-file reader of the backgrounds: each feature type's layer and
/// styles come from the layer items.
class tLayeredDrawingReader : public tRVXDrawingReader
{
public:
    tLayeredDrawingReader(tRVXFile& file,
                          tDisplayList& list,
                          const CtCoordinateSystem& system,
                          tLayerItemMap& items,
                          const tLayerSymbols& symbols)
        : tRVXDrawingReader(file, list, system)
        , m_list(list)
        , m_items(items)
        , m_symbols(symbols)
    {}

protected:
    // The layer and its item come from FeatureLayer, and the styles from the item. A plain layer
    // has no item, so the reader gets that layer with three null styles.
    void GetStyles(const std::string& name,
                   const std::string& /*code*/,
                   std::int32_t kind,
                   tLayer*& layer,
                   tPointStyle*& symbol,
                   tLineStyleBase*& line,
                   tFillStyle*& fill) override
    {
        tDisplayListItem* item = nullptr;
        // Features of the outside kind share one fixed name, and so one layer, whatever name comes
        // with them.
        const QString layerName =
            kind == kOutsideKind ? QString::fromLatin1(kOutsideName) : QString::fromStdString(name);
        layer = data_file_kind::FeatureLayer(m_items, m_list, layerName, kind, m_symbols, &item);
        symbol = nullptr;
        line = nullptr;
        fill = nullptr;
        if (item != nullptr) {
            // The symbol is handed over for these two kinds alone; line and fill are passed for
            // every kind that has an item.
            if (kind == kPointKind || kind == kFlagpinKind) {
                symbol = item->GetSymbolStyle();
            }
            line = item->GetLineStyle();
            fill = item->GetFillStyle();
        }
    }

private:
    tDisplayList& m_list;
    tLayerItemMap& m_items;
    // Copied, unlike the list and the map, so the reader does not depend on how long the argument
    // lives.
    tLayerSymbols m_symbols;
};

std::unique_ptr<tDisplayList> ReadDataFile(CBackgroundLoader& loader,
                                           CBackgroundEntry& entry,
                                           tLoadProgress& progress)
{
    tRVXDiskFile file;
    if (!file.Open(entry.GetLoadedFileName(), plat::FileAccess::Read)) {
        // Said rather than passed over: the user asked for this background.
        static_cast<void>(loader.AskContinue(entry.fileName, CBackgroundLoader::NotOpenedText()));
        return nullptr;
    }
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    // An entry without a coordinate system of its own is read in the loader's.
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    tLayeredDrawingReader reader(file, *list, own != nullptr ? *own : loader.GetSystem(), map,
                                 loader.GetSymbols());
    // The reader takes a yes or no where the callback gives a number: 0 becomes true, anything
    // else false.
    reader.SetProgress([&progress](std::int64_t position) {
        return tLoadProgress::Callback(&progress, position) == 0;
    });
    const std::int32_t status = reader.Read();
    // Closed before the status is looked at, so that every way out below leaves the file closed.
    static_cast<void>(file.Close());
    // Both cancel codes are tested ahead of the general failure, so that a user who cancelled is
    // not shown a reason.
    if (status == tRVXDrawingReader::kCancelled || status == kCancelledStatus) {
        loader.Cancel();
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    if (status != 0) {
        QString reason = CBackgroundLoader::ErrorText(static_cast<std::uint32_t>(status));
        // Not every status has a text; the general one keeps the message from being blank.
        if (reason.isEmpty()) {
            reason = CBackgroundLoader::NotOpenedText();
        }
        static_cast<void>(loader.AskContinue(entry.fileName, reason));
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    // The count is tested first: an empty list is dropped without asking for its extents or
    // calling the reach check.
    if (list->GetItemCount() == 0 || !loader.CheckReach(entry, list->GetExtents(true))) {
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    // Done after the read, when the layers the file asked for are in the map.
    map.ApplyVisibility();
    return list;
}

void LoadDataFile(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
{
    entry.AttachDisplayList(ReadDataFile(loader, entry, progress));
}

}  // namespace

void data_file_kind::Register(background_kind::tRegistry& registry)
{
    for (const int stored : {tFileSniffer::kRvxOlder, tFileSniffer::kRvxNewer}) {
        registry.Add({.stored = stored,
                      .name = "RVX",
                      .family = background_kind::tFamily::kDataFile,
                      .load = &LoadDataFile});
    }
}

// Finds the layer for a feature type's name and kind, or makes it on first use, so that repeated
// calls share one layer and one item. The item is returned through the last argument, which may be
// null; it belongs to the map, and callers must not delete it.
tLayer* data_file_kind::FeatureLayer(tLayerItemMap& items,
                                     tDisplayList& list,
                                     const QString& name,
                                     int featureType,
                                     const tLayerSymbols& symbols,
                                     tDisplayListItem** item)
{
    constexpr int kUnknownType = 999;
    constexpr int kUnknownTypeName = 6877;
    tLayerKind kind = tLayerKind::kLayer;
    // Type 999 is drawn as lines, like type 2. A type not listed, such as 5, keeps kLayer and
    // becomes a plain layer.
    switch (featureType) {
    case 1:
    case 4:
        kind = tLayerKind::kPoint;
        break;
    case 2:
    case kUnknownType:
        kind = tLayerKind::kLine;
        break;
    case 3:
        kind = tLayerKind::kArea;
        break;
    default:
        break;
    }
    const bool unknown = featureType == kUnknownType;
    // Features of type 999 are gathered under one name from the string table; the name passed in
    // is ignored.
    const QString layerName = unknown ? LoadResString(kUnknownTypeName) : name;
    // The key holds the layer kind, not the feature type: types 1 and 4 with the same name both
    // give kPoint and share a layer.
    const tLayerKey key(static_cast<int>(kind), kDataFileLayerSource, layerName, unknown);
    if (item != nullptr) {
        *item = nullptr;
    }
    // Leaves with the item still null, which callers must allow for.
    if (kind == tLayerKind::kLayer) {
        return items.PlainLayer(list, key, layerName);
    }
    // The cast gives null both for a key not found and for an item of another class; either way a
    // new item is made below.
    if (auto* found = dynamic_cast<tDisplayListItem*>(items.Find(key))) {
        if (item != nullptr) {
            *item = found;
        }
        return found->GetLayer();
    }
    // The layer comes first because the item is built around it.
    tLayer* layer = tLayerItemMap::AddLayer(list, key, layerName);
    tLayerStyle* entry = items.EntryOf(key, true);
    auto& made = items.Add(
        key, std::make_unique<tDisplayListItem>(*entry, list, layer, layer->GetPortMask() != 0));
    // The styles must be there before the return, since GetStyles reads them from the item
    // straight away.
    made.MakeStyles(*entry, symbols);
    made.Apply(*entry, items.VisibilityFor(entry->visible));
    if (item != nullptr) {
        *item = &made;
    }
    return layer;
}
