#include "backgrounds/kinds/DxfKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/webmap/FileSniffer.h"
#include "core/geo/CoordTransform.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/ArtistView.h"
#include "mapview/artists/MapDisplayList.h"
#include "readers/dxf/DXFImporter.h"
#include "readers/dxf/DXFStatus.h"

#include <cmath>
#include <memory>

namespace {

/// The background kind the keys of a drawing's layers name.
constexpr int kDxfLayerSource = 2;

/// Writers put (1e20, 1e20, 1e20) and (-1e20, -1e20, -1e20) in the header
/// until they compute the extents: a corner this far out is no extent.
constexpr double kUnsetExtent = 1e20;

bool IsSetCorner(const tDXFPoint3& p)
{
    for (const double v : {p.x, p.y}) {
        if (!std::isfinite(v) || std::fabs(v) >= kUnsetExtent) {
            return false;
        }
    }
    return true;
}

/// Whether the header's corners make a box the drawing can be checked
/// on: both set, and the lower corner below and left of the upper one.
bool IsUsableBox(const tDXFPoint3& min, const tDXFPoint3& max)
{
    return IsSetCorner(min) && IsSetCorner(max) && min.x <= max.x && min.y <= max.y;
}

bool IsMissingCorner(const tDXFPoint3& p)
{
    return p.x == 0.0 && p.y == 0.0 && p.z == 0.0;
}

std::unique_ptr<tDisplayList> ReadDxf(CBackgroundLoader& loader,
                                      CBackgroundEntry& entry,
                                      tLoadProgress& progress)
{
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
    tLayerItemMap& map = *items;
    entry.SetLayerItems(std::move(items));
    // The drawing's coordinates are the system's own grid or latitude and
    // longitude: a projected system's false origin is part of them, and no
    // system here shifts or turns its drawings, so none is applied.
    tDXFImporter importer(list.get(), entry.GetLoadedFileName(), CBackgroundLoader::DrawingFont(),
                          tDXFReader::kRecordFlat, tDXFReader::kFormatDetect,
                          entry.GetUnitsFactor(), 0.0, 0.0, true);
    importer.SetProgressCallback(
        [](void* user, std::int64_t value) {
            return static_cast<int>(tLoadProgress::Callback(user, value));
        },
        &progress, false);
    const std::int32_t read = importer.Read();
    if (read < 0 && read != kDXFStatusNoSection) {
        // Not a drawing the reader takes: said, not passed over in silence.
        if (read == kDXFStatusCancelled) {
            loader.Cancel();
        } else {
            static_cast<void>(loader.AskContinue(
                entry.fileName, CBackgroundLoader::DxfErrorText(read, importer.GetErrorLine(),
                                                                importer.GetErrorOffset())));
        }
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    const tDXFPoint3 min = importer.GetDrawingMin();
    const tDXFPoint3 max = importer.GetDrawingMax();
    tExtents extents;
    extents.Set(min.x, min.y, max.x, max.y);
    extents.Normalize(0);
    // A header box that is unset or upside down says nothing of where the
    // drawing lies: the entities read say it instead.
    const bool fromEntities =
        !(IsMissingCorner(min) && IsMissingCorner(max)) && !IsUsableBox(min, max);
    bool reached = true;
    if (fromEntities) {
        // Checked once the entities are read.
    } else if (IsEmptyExtents(extents)) {
        tDXFPoint3 first;
        importer.GetFirstEntityPoint(first);
        tCoordTransform* transform = entry.GetTransform();
        if (transform != nullptr && !transform->CanTransformPoint(first.x, first.y)) {
            reached = !loader.AskContinue(entry.fileName, CBackgroundLoader::OutOfReachText());
        }
    } else {
        reached = loader.CheckReach(entry, extents);
    }
    if (!reached) {
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    const std::int32_t body = importer.ReadBody();
    if (body == kDXFStatusCancelled) {
        loader.Cancel();
    } else if (body < 0) {
        static_cast<void>(loader.AskContinue(
            entry.fileName, CBackgroundLoader::DxfErrorText(body, importer.GetErrorLine(),
                                                            importer.GetErrorOffset())));
    }
    if (!loader.IsCancelled() && body >= 0 && fromEntities && list->GetItemCount() > 0) {
        reached = loader.CheckReach(entry, list->GetExtents(true));
    }
    if (!loader.IsCancelled() && reached && !dxf_kind::AddLayerItems(map, *list, &progress)) {
        loader.Cancel();
    }
    if (loader.IsCancelled() || body < 0 || !reached) {
        CBackgroundEntry::DestroyDisplayList(std::move(list));
        return nullptr;
    }
    return list;
}

void LoadDxf(CBackgroundLoader& loader, CBackgroundEntry& entry, tLoadProgress& progress)
{
    entry.AttachDisplayList(ReadDxf(loader, entry, progress));
}

}  // namespace

void dxf_kind::Register(background_kind::tRegistry& registry)
{
    for (const int stored : {tFileSniffer::kDxfBinary, tFileSniffer::kDxfCrLf, tFileSniffer::kDxfLf,
                             tFileSniffer::kDxfCr}) {
        registry.Add({.stored = stored,
                      .name = "DXF",
                      .family = background_kind::tFamily::kDrawing,
                      .load = &LoadDxf});
    }
}

bool dxf_kind::AddLayerItems(tLayerItemMap& items, tDisplayList& list, tLoadProgress* progress)
{
    std::size_t done = 0;
    for (tLayer* layer : list.GetLayerList()) {
        if (progress != nullptr && ++done % kLayersPerAsk == 0 && progress->KeepAlive() != 0) {
            return false;
        }
        const tLayerKey key(static_cast<int>(tLayerKind::kLayer), kDxfLayerSource, layer->GetName(),
                            false);
        layer->SetUserValue(static_cast<std::int32_t>(key.GetKindWord()));
        const bool shown = layer->GetPortMask() != 0;
        tLayerStyle* entry = items.EntryOf(key, shown);
        auto& item = items.Add(key, std::make_unique<tDisplayListItem>(*entry, list, layer, shown));
        static_cast<void>(item.SetVisible(items.VisibilityFor(entry->visible)));
    }
    return true;
}
