/*
 * Loads a backdrop file into a display list and gives its layers items that carry their look and
 * visibility. Register ties both stored kinds to LoadBackdrop, which attaches whatever
 * ReadBackdrop returns, null included. ReadBackdrop goes from the header to the reach check, the
 * records and at last the layer items. The items refer to the list, and the entry holds their map.
 */
#include "backgrounds/kinds/BackdropKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

/// A name ending in ".SHP" (any case) cut to its base name, the folder
/// gone whichever separator it was written with; other names as they are.
QString ShapefileBaseName(const QString& name)
{
    if (!name.endsWith(QStringLiteral(".shp"), Qt::CaseInsensitive)) {
        return name;
    }
    // The later of the two separators counts. For "C:\maps\ROADS.SHP" that is index 7, so the name
    // from index 8 loses its last four characters and gives "ROADS"; with no separator both
    // searches give -1 and the cut starts at 0.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(slash + 1).chopped(4);
}

std::unique_ptr<tBackdropDisplayList> ReadBackdrop(CBackgroundLoader& loader,
                                                   CBackgroundEntry& entry,
                                                   tLoadProgress& progress)
{
    QFile file(entry.GetLoadedFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        loader.Cancel();
        return nullptr;
    }
    auto list = std::make_unique<tBackdropDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
    // Taken before the pointer is moved: the entry then owns the map, but the map itself stays
    // where it is.
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    tFastBackdropReader reader(file, *list);
    // The progress object travels as the untyped user pointer, and the callback's answer goes back
    // to the reader as a plain int.
    reader.SetProgress(
        [](void* user, std::uint64_t consumed) {
            return static_cast<int>(
                tLoadProgress::Callback(user, static_cast<std::int64_t>(consumed)));
        },
        &progress);
    std::uint32_t status = reader.ReadHeader();
    if (!FbkFailed(status)) {
        // The extent is known once the header is read, so a backdrop that fails this check costs
        // no reading of records.
        if (loader.CheckReach(entry, reader.GetExtent())) {
            status = reader.ReadRecords(1);
            if (!FbkFailed(status)) {
                // Waits for a successful read of the records, so a failed file leaves the map
                // without items.
                backdrop_kind::AddLayerItems(map, *list, loader.GetSymbols());
            }
        }
    }
    file.close();
    // A user who has already cancelled is not asked about the failure as well.
    if (FbkFailed(status) && !loader.IsCancelled()) {
        // A read that was cancelled is no fault of the file: it cancels the loader without a
        // message.
        if (status == kFbkStatusReadCancelled) {
            loader.Cancel();
        } else {
            static_cast<void>(
                loader.AskContinue(entry.fileName, CBackgroundLoader::ErrorText(status)));
        }
    }
    // Either one drops the list, so a cancel counts even when the status is good.
    if (loader.IsCancelled() || FbkFailed(status)) {
        return nullptr;
    }
    return list;
}

void LoadBackdrop(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
{
    entry.AttachBackdrop(ReadBackdrop(loader, entry, progress));
}

}  // namespace

void backdrop_kind::Register(background_kind::tRegistry& registry)
{
    for (const int stored : {tFileSniffer::kDuduOlder, tFileSniffer::kDuduNewer}) {
        registry.Add({.stored = stored,
                      .family = background_kind::tFamily::kBackdrop,
                      .load = &LoadBackdrop});
    }
}

void backdrop_kind::AddLayerItems(tLayerItemMap& items,
                                  tBackdropDisplayList& list,
                                  const tLayerSymbols& symbols)
{
    const std::uint8_t count = list.GetLayerCount();
    for (unsigned i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        const QString name = ShapefileBaseName(list.GetLayerName(index));
        const tLayerKey key(list.GetLayerUserValue(index), name.toUtf8());
        tLayerStyle* entry = items.EntryOf(key, list.IsLayerVisible(index) != 0);
        if (entry == nullptr) {
            continue;  // a kind of layer without a style
        }
        std::unique_ptr<tLayerItem> item;
        // The kind comes from a word stored in the file, so it may match no case; the item then
        // stays null and the layer is passed over below.
        switch (static_cast<tLayerKind>(key.GetLayerKind())) {
        case tLayerKind::kPoint:
            item = std::make_unique<tBackdropPointItem>(*entry, list, index, symbols);
            break;
        case tLayerKind::kLine:
            item = std::make_unique<tBackdropLineItem>(*entry, list, index);
            break;
        case tLayerKind::kArea:
            item = std::make_unique<tBackdropAreaItem>(*entry, list, index);
            break;
        case tLayerKind::kLayer:
            item = std::make_unique<tBackdropLayerItem>(*entry, list, index);
            break;
        case tLayerKind::kImage:
            continue;
        }
        if (!item) {
            continue;
        }
        // The look is applied before the move, after which this pointer is empty. The entry's
        // visibility is used here, not the list's flag directly.
        item->Apply(*entry, items.VisibilityFor(entry->visible));
        static_cast<void>(items.Add(key, std::move(item)));
    }
}
