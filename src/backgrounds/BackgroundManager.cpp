/*
 * Keeps the loaded background drawings in step with an edited list, the map's coordinate system
 * and the attached view. An update takes out of the loaded list what changed its system, was
 * hidden or is gone, moves newly prepared entries into a temporary list, loads, reprojects, caches
 * and shows them there, and appends them to the loaded list last. An edited entry can share the
 * proxy of a loaded internet map, so the sharers let go before the owner frees or replaces it. A
 * change of the map's coordinate system sends the loaded drawings through the same reprojection
 * and cache steps. Content leaves the view before it is freed, and redraws are asked for through
 * an optional callback.
 */
#include "backgrounds/BackgroundManager.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/LayerStyles.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Item.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/DisplayListReprojector.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "mapview/ArtistView.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapViewLink.h"
#include "mapview/artists/BackdropArtist.h"
#include "platform/user/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <exception>
#include <vector>

namespace {

// Ids of program strings, read with LoadResString. A %s in the text of kReprojectFailed is
// replaced with the drawing's file name.
constexpr int kPrepareQuestion = 6726;
constexpr int kReprojectFailed = 6728;
constexpr int kCacheCaption = 6729;
constexpr int kCacheText = 6730;
constexpr int kCacheCancelText = 6727;
constexpr int kReprojectCaption = 6731;
constexpr int kReprojectText = 6732;

/// Views order their artists by this: images under drawings.
constexpr int kRasterOrder = 4;
constexpr int kVectorOrder = 3;

CBackgroundEntry& EntryAt(CBackgroundEntryList& list, std::size_t index)
{
    // The cast is unchecked, so a list passed here must hold CBackgroundEntry objects throughout.
    return static_cast<CBackgroundEntry&>(list.At(index));
}

/// The record's coordinate system and units differ from the entry's.
bool SystemChanged(const CBackgroundEntry& loaded, const CBackgroundRecord& edited)
{
    const CtCoordinateSystem* a = loaded.GetCoordinateSystem();
    const CtCoordinateSystem* b = edited.GetCoordinateSystem();
    // A system on one side alone counts as a change. Past this test both pointers are null or both
    // are set, which is what allows b to be dereferenced below; two entries without a system can
    // still differ by their units.
    if ((a == nullptr) != (b == nullptr)) {
        return true;
    }
    if (a != nullptr && !a->Equals(*b)) {
        return true;
    }
    return loaded.units != edited.units;
}

/// The index of the record with the file name in the list, or -1.
std::ptrdiff_t IndexOf(CBackgroundEntryList& list, const QString& fileName)
{
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        // The names are compared exactly, letter case included, and the first match wins when a
        // name occurs twice.
        if (list.At(i).fileName == fileName) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

/// Both name the same service with the same choice of system and layers.
bool SameService(const CBackgroundEntry& a, const CBackgroundEntry& b)
{
    // File names take no part, so a service listed again under another name still matches. The
    // service extent is left out too: a change of area alone keeps the entries paired.
    return a.GetServerType() == b.GetServerType() && a.GetServiceUrl() == b.GetServiceUrl()
           && a.GetServiceName() == b.GetServiceName()
           && a.GetServiceCoordSys() == b.GetServiceCoordSys()
           && a.GetServiceLayers() == b.GetServiceLayers();
}

/// Edited entries that share the loaded entry's proxy or drawing let go of
/// them, before the loaded entry frees them.
void ForgetSharesOf(CBackgroundEntryList& edited, const CBackgroundEntry& loaded)
{
    for (std::size_t i = 0; i < edited.GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(edited, i);
        // The whole list is searched, since several edited entries can share one loaded map.
        if (entry.SharesDrawablesOf(loaded)) {
            entry.ForgetSharedDrawables();
        }
    }
}

/// The loaded internet map takes the edited entry's choice of service
/// system, layers and area, and asks for a new image at its next drawing.
void TakeServiceChoice(CBackgroundEntry& loaded, const CBackgroundEntry& edited)
{
    loaded.SetServiceCoordSys(edited.GetServiceCoordSys());
    loaded.SetServiceLayers(edited.GetServiceLayers());
    loaded.SetServiceExtent(edited.GetServiceExtent());
    // The area as the loader gives it to the layer: in the system's
    // display coordinates.
    tExtents area = edited.GetServiceExtent();
    double factor = 1.0;
    const CtCoordinateSystem* own = loaded.GetCoordinateSystem();
    tCoordTransform* transform = loaded.GetTransform();
    // An area is requested only when the map has a system, the area can be shown in it and the
    // transform, if there is one, can convert the whole rectangle. CheckImageExtents may rescale
    // the area, which is why it works on a copy and the entry keeps the extent as it was chosen.
    if (own != nullptr && CheckImageExtents(area, *own, factor)
        && (transform == nullptr
            || transform->CanTransformRect(area.x1, area.y1, area.x2, area.y2))) {
        static_cast<void>(loaded.RequestInternetImage(area));
    }
    if (tWebMapLayer* layer = loaded.GetWebMapLayer()) {
        // Runs whatever the area test gave, because a different choice of layers alone also calls
        // for a new image.
        layer->SetEnabled(true);
        layer->ResetRequests();
    }
}

/// Steps of the caches' progress for each object: a line of millions of
/// points is one object, and the bar moves while it is written.
constexpr double kCacheStepsPerObject = 1000.0;

std::int32_t WriterProgress(void* progress, std::uint32_t index, double share)
{
    // Turns an object's index and the share of it already written into steps: index 2 with share
    // 0.5 gives 2500. WriteCaches sizes its bar with the same factor, so the two must change
    // together. Without a progress object the answer is 0, the same as when Cancel was not
    // pressed.
    return progress == nullptr
               ? 0
               : tLoadProgress::Callback(progress, std::llround((static_cast<double>(index) + share)
                                                                * kCacheStepsPerObject));
}

}  // namespace

CBackgroundManager::CBackgroundManager(tContext context)
    : m_context(std::move(context))
    , m_loaded(std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName()))
    , m_styles(std::make_unique<CLayerStyleTable>())
{
    // The member is read here because the parameter has been moved from. A style file that fails
    // to load does not stop the construction.
    if (!m_context.styleFile.isEmpty()) {
        static_cast<void>(m_styles->Load(m_context.styleFile));
    }
}

CBackgroundManager::~CBackgroundManager()
{
    // A failed save is dropped silently, as a destructor has nobody to hand the error text to.
    if (!m_context.styleFile.isEmpty()) {
        QString error;
        static_cast<void>(m_styles->Save(m_context.styleFile, error));
    }
    // Takes the artists out through m_view, so an attached view must still exist at this point
    // unless DetachView was called before.
    UnloadAll();
}

void CBackgroundManager::AttachView(tMapViewLink& view)
{
    // The pointer is kept but not owned. An earlier view has to be detached first: entries still
    // marked inView are skipped by AddToView and would not reach the new one.
    m_view = &view.GetArtistView();
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        AddToView(EntryAt(*m_loaded, i));
    }
    if (!IsEmptyExtents(GetBackgroundsExtents()) && m_context.invalidate) {
        m_context.invalidate(false);
    }
}

void CBackgroundManager::DetachView()
{
    // Has to be asked before the loop, since the extents count only entries that are in the view.
    const bool wasEmpty = IsEmptyExtents(GetBackgroundsExtents());
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        RemoveFromView(EntryAt(*m_loaded, i));
    }
    // Cleared after the loop, because RemoveFromView takes an artist out only while m_view is set.
    m_view = nullptr;
    if (!wasEmpty && m_context.invalidate) {
        m_context.invalidate(true);
    }
}

bool CBackgroundManager::HasShownBackground() const
{
    // One loaded entry with at least one layer item is enough. Neither the view nor the inView
    // flag is asked, so the answer is the same with no view attached.
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        const tLayerItemMap* items = EntryAt(*m_loaded, i).GetLayerItems();
        if (items != nullptr && items->GetCount() > 0) {
            return true;
        }
    }
    return false;
}

tExtents CBackgroundManager::GetBackgroundsExtents() const
{
    tExtents all(1);
    if (m_view == nullptr) {
        return all;
    }
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(*m_loaded, i);
        // Entries out of the view add nothing, which lets callers compare the extents before and
        // after a change to choose the kind of redraw.
        if (entry.inView && entry.GetArtist() != nullptr) {
            UnionExtents(all, m_view->GetArtistExtents(entry.GetArtist()));
        }
    }
    return all;
}

void CBackgroundManager::AddToView(CBackgroundEntry& entry)
{
    // A second call for an entry already in the view changes nothing, so one artist is not
    // inserted twice.
    if (m_view == nullptr || entry.GetArtist() == nullptr || entry.inView) {
        return;
    }
    // The port keeps this plain pointer, so the style table must outlive it. Monochrome is read
    // each time the port asks, so ApplyLayerStyles can switch it in place without making new
    // ports.
    CLayerStyleTable* styles = m_styles.get();
    tPort* port = new tBackgroundLayerPort(*m_view, [styles] { return styles->IsMonochrome(); });
    m_view->InsertArtist(entry.GetArtist(), port,
                         background_kind::IsRasterKind(entry.kind) ? kRasterOrder : kVectorOrder);
    entry.inView = true;
    // Called after the insertion, so the new artist is already in the view when the fit is
    // decided.
    if (m_context.fitIfNoData) {
        m_context.fitIfNoData();
    }
}

void CBackgroundManager::RemoveFromView(CBackgroundEntry& entry)
{
    if (!entry.inView) {
        return;
    }
    // The flag is cleared even without a view, so the entry can be added again later. The artist
    // must still exist here, hence callers that free the content call this first.
    entry.inView = false;
    if (m_view != nullptr && entry.GetArtist() != nullptr) {
        m_view->RemoveArtist(entry.GetArtist());
    }
}

QString CBackgroundManager::CacheFolder() const
{
    // An empty name means there is no cache: RemoveChanged then deletes no file and WriteCaches
    // writes none.
    return m_context.fbkFolder ? m_context.fbkFolder() : QString();
}

std::int64_t CBackgroundManager::ZoneOffset() const
{
    return m_context.zoneOffset ? m_context.zoneOffset() : 0;
}

CBackgroundEntry* CBackgroundManager::FindLoaded(const QString& fileName) const
{
    // Returns null when no loaded entry has the name. The pointer refers to an entry of the loaded
    // list and must not be kept beyond its removal.
    const std::ptrdiff_t index = IndexOf(*m_loaded, fileName);
    return index < 0 ? nullptr : &EntryAt(*m_loaded, static_cast<std::size_t>(index));
}

void CBackgroundManager::RestoreInternetDrawables(CBackgroundEntryList& edited)
{
    // Runs before the pairing below, so that the proxies of maps gone from the edited list are
    // dropped before a proxy is looked for to lend.
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        CBackgroundEntry& loaded = EntryAt(*m_loaded, i);
        if (loaded.OwnsProxy() && IndexOf(edited, loaded.fileName) < 0) {
            // Gone from the list: its layer lets go first, then the proxy
            // goes. The entry itself goes at the next update.
            loaded.SetProxy(nullptr);
        }
    }
    for (std::size_t i = 0; i < edited.GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(edited, i);
        if (entry.kind != background_kind::kInternet || entry.GetProxy() != nullptr) {
            continue;
        }
        for (std::size_t j = 0; j < m_loaded->GetCount(); ++j) {
            const CBackgroundEntry& loaded = EntryAt(*m_loaded, j);
            // Only an owner lends its proxy, and the first match ends the search. Several edited
            // entries may end up sharing the same loaded map, which is why letting go always walks
            // the whole edited list.
            if (loaded.kind == background_kind::kInternet && loaded.OwnsProxy()
                && SameService(entry, loaded)) {
                entry.ShareInternetDrawables(loaded);
                break;
            }
        }
    }
}

void CBackgroundManager::ForgetSharedInternetDrawables(CBackgroundEntryList& edited)
{
    bool changed = false;
    for (std::size_t i = 0; i < edited.GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(edited, i);
        CBackgroundEntry* loaded = LoadedMapOf(entry);
        // Nothing is to be done without a loaded map, or when the entry borrows the proxy and
        // still names the same service. An entry with a proxy of its own goes on even when the
        // service is the same, so that its proxy can be taken over.
        if (loaded == nullptr || (!entry.OwnsProxy() && SameService(entry, *loaded))) {
            continue;
        }
        // The dialog changed the service of a loaded map: in the list at
        // once, and on the proxy the map draws through (an edit) or with a
        // proxy of its own (the map added again).
        if (SystemChanged(*loaded, entry)) {
            // Another system needs loading again (the next update does):
            // until then the map's proxy asks in the system it is drawn in.
            if (!entry.OwnsProxy()) {
                // The values set below are the loaded entry's own. They look redundant, but the
                // dialog edited the shared proxy, and setting them again puts the choice of the
                // drawn map back on it. An entry with its own proxy needs none of this and keeps
                // that proxy for the next update.
                entry.ForgetSharedDrawables();
                loaded->SetServiceCoordSys(loaded->GetServiceCoordSys());
                loaded->SetServiceLayers(loaded->GetServiceLayers());
            }
            continue;
        }
        // The map shows what the list holds, and the next dialog finds it.
        UpdateLoadedInternetMap(edited, entry, *loaded);
        changed = true;
    }
    // Runs for all loaded entries, changed or not: the edited list belongs to the caller and must
    // not keep pointers to drawables that the loaded entries may free.
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        ForgetSharesOf(edited, EntryAt(*m_loaded, i));
    }
    if (changed && m_context.invalidate) {
        m_context.invalidate(true);
    }
}

void CBackgroundManager::ApplyChanges(CBackgroundEntryList& edited)
{
    // Taken before anything is removed; together with the extents at the end it decides which
    // redraw is asked for.
    const bool wasEmpty = IsEmptyExtents(GetBackgroundsExtents());
    CBackgroundEntryList toLoad(CBackgroundList::ProgramListName());
    // Comes before CollectNew, which skips files that are still loaded: an entry with a new system
    // must have left the loaded list to be prepared and loaded again.
    RemoveChanged(edited);
    RemoveHidden(edited);
    const bool go = CollectNew(edited, toLoad);
    // Whatever stayed in the edited list is the caller's to free.
    ForgetSharedInternetDrawables(edited);
    if (go && toLoad.GetCount() > 0) {
        CBackgroundLoader loader(*m_styles, m_context.currentSystem(), m_context.symbols);
        // When this is false the drawings are already freed. Their entries stay in the local list
        // and do not go back to the edited one, while the backgrounds that were loaded before
        // remain.
        if (loader.LoadAll(toLoad)) {
            DropUnloaded(toLoad);
            Reproject(toLoad);
            WriteCaches(toLoad);
            for (std::size_t i = 0; i < toLoad.GetCount(); ++i) {
                AddToView(EntryAt(toLoad, i));
            }
            // Taking from the front keeps the order. The count is read anew on each turn because
            // entries can have been dropped since the loading, and because each detachment
            // shortens the list.
            while (toLoad.GetCount() > 0) {
                m_loaded->Append(toLoad.DetachAt(0));
            }
        }
    }
    if (!m_context.invalidate) {
        return;
    }
    // True is passed when backgrounds were visible before, even if none is left now; false when
    // the first ones have just appeared. With none before and none after, no redraw is asked for.
    if (!wasEmpty) {
        m_context.invalidate(true);
    } else if (!IsEmptyExtents(GetBackgroundsExtents())) {
        m_context.invalidate(false);
    }
}

void CBackgroundManager::RemoveChanged(CBackgroundEntryList& edited)
{
    const QString folder = CacheFolder();
    // Walks backwards, since detaching entry i moves the later ones down and leaves the indices
    // still to be visited unchanged.
    for (std::size_t i = m_loaded->GetCount(); i-- > 0;) {
        CBackgroundEntry& loaded = EntryAt(*m_loaded, i);
        const std::ptrdiff_t at = IndexOf(edited, loaded.fileName);
        if (at < 0) {
            continue;
        }
        const CBackgroundRecord& record = edited.At(static_cast<std::size_t>(at));
        if (!SystemChanged(loaded, record)) {
            continue;
        }
        CBackgroundEntry& entry = EntryAt(edited, static_cast<std::size_t>(at));
        // Must be worked out before ForgetSharesOf, which makes the edited entry let go of the
        // proxy compared here. An edited entry that already has its own proxy keeps it, and the
        // loaded one is then not handed over.
        const bool handOver = loaded.kind == background_kind::kInternet && loaded.OwnsProxy()
                              && !entry.OwnsProxy() && entry.GetProxy() == loaded.GetProxy();
        ForgetSharesOf(edited, loaded);
        if (handOver) {
            // The edited entry loads the service again through the same
            // proxy; the layer lets go of it first.
            entry.SetProxy(loaded.TakeProxy());
        } else {
            // The layer lets go of the proxy before FreeContent runs on the entry.
            static_cast<void>(loaded.SetInternetLayerProxy(nullptr));
        }
        RemoveFromView(loaded);
        loaded.FreeContent();
        // Images and internet maps have no cache: a file of their base name
        // is another background's.
        if (!background_kind::IsBackdropKind(record.kind)
            && !background_kind::IsRasterKind(record.kind) && !folder.isEmpty()) {
            // The cache was written from the drawing as read in the former system or units, so it
            // must not outlive them.
            QFile::remove(loaded.GetFastBackdropName(folder));
        }
        static_cast<void>(m_loaded->DetachAt(i));
    }
}

void CBackgroundManager::RemoveHidden(CBackgroundEntryList& edited)
{
    for (std::size_t i = m_loaded->GetCount(); i-- > 0;) {
        CBackgroundEntry& loaded = EntryAt(*m_loaded, i);
        const std::ptrdiff_t at = IndexOf(edited, loaded.fileName);
        // Entries still listed and shown stay; those hidden or no longer listed go. Unlike in
        // RemoveChanged the cache file is left on disk, as the drawing's system has not changed.
        if (at >= 0 && edited.At(static_cast<std::size_t>(at)).shown) {
            continue;
        }
        ForgetSharesOf(edited, loaded);
        RemoveFromView(loaded);
        loaded.FreeContent();
        static_cast<void>(m_loaded->DetachAt(i));
    }
}

bool CBackgroundManager::CollectNew(CBackgroundEntryList& edited, CBackgroundEntryList& toLoad)
{
    const CtCoordinateSystem current = m_context.currentSystem();
    const QString folder = CacheFolder();
    const std::int64_t offset = ZoneOffset();
    bool asked = false;
    for (std::size_t i = 0; i < edited.GetCount();) {
        CBackgroundEntry& entry = EntryAt(edited, i);
        // A map that stays loaded takes its new choices here, before the test below passes over it
        // as already loaded.
        if (CBackgroundEntry* loaded = LoadedMapOf(entry)) {
            UpdateLoadedInternetMap(edited, entry, *loaded);
        }
        if (!entry.shown || FindLoaded(entry.fileName) != nullptr) {
            ++i;
            continue;
        }
        QString error;
        if (entry.Prepare(current, folder, offset, error)) {
            // The index is not advanced: detaching brings the next entry to position i. Entries
            // that stay in the edited list advance it instead.
            toLoad.Append(edited.DetachAt(i));
            continue;
        }
        // The question comes once for each update, at the first entry that cannot be prepared.
        // After a Yes, later failures are passed over without a message, and each failed entry
        // stays in the edited list.
        if (!asked) {
            asked = true;
            QString text = error;
            if (!text.isEmpty()) {
                text += QStringLiteral("\n");
            }
            text += LoadResString(kPrepareQuestion);
            if (CMessage::Question(text).Show() != plat::IDYES) {
                // Nothing of this update is loaded: the entries go back.
                while (toLoad.GetCount() > 0) {
                    // Entries that were prepared return at the end of the edited list, so they may
                    // stand in another order than before.
                    edited.Append(toLoad.DetachAt(0));
                }
                return false;
            }
        }
        ++i;
    }
    return true;
}

CBackgroundEntry* CBackgroundManager::LoadedMapOf(const CBackgroundEntry& edited) const
{
    // Entries without a proxy are ruled out first; otherwise a null proxy would match the first
    // loaded entry that has none either.
    if (edited.kind != background_kind::kInternet || edited.GetProxy() == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        CBackgroundEntry& loaded = EntryAt(*m_loaded, i);
        // A borrowed proxy identifies the loaded map by itself. A proxy of the entry's own is
        // unknown to the loaded list, so the file name has to pair the two.
        if (edited.OwnsProxy()
                ? loaded.kind == background_kind::kInternet && loaded.fileName == edited.fileName
                : loaded.GetProxy() == edited.GetProxy()) {
            return &loaded;
        }
    }
    return nullptr;
}

void CBackgroundManager::UpdateLoadedInternetMap(CBackgroundEntryList& list,
                                                 CBackgroundEntry& edited,
                                                 CBackgroundEntry& loaded)
{
    if (!edited.OwnsProxy()) {
        // The dialog edited the proxy the map draws through: the edited
        // entry lets go, the loaded one takes the choice.
        edited.ForgetSharedDrawables();
    } else {
        // A proxy made in the dialog for a loaded service replaces the
        // loaded one's (no edited entry may still reach that one); the
        // layer asks through the new one from now on.
        ForgetSharesOf(list, loaded);
        // Ownership moves to the loaded entry, and the layer has to be pointed at the new proxy in
        // the next step. The edited entry's service choices are fields of its own, so
        // TakeServiceChoice can still read them afterwards.
        loaded.SetProxy(edited.TakeProxy());
        static_cast<void>(loaded.SetInternetLayerProxy(loaded.GetProxy()));
    }
    TakeServiceChoice(loaded, edited);
}

void CBackgroundManager::DropUnloaded(CBackgroundEntryList& list)
{
    for (std::size_t i = list.GetCount(); i-- > 0;) {
        CBackgroundEntry& entry = EntryAt(list, i);
        // Without either kind of list an entry has nothing to convert, cache or draw, so it must
        // not reach the loaded list.
        if (entry.GetDisplayList() == nullptr && entry.GetBackdropList() == nullptr) {
            static_cast<void>(list.DetachAt(i));
        }
    }
}

void CBackgroundManager::Reproject(CBackgroundEntryList& list)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        const CBackgroundEntry& entry = EntryAt(list, i);
        // The sum of the objects is the length of the bar. When it is 0 no dialog opens, but the
        // closing loop still runs.
        if (entry.needsReprojection) {
            total += entry.GetObjectCount();
        }
    }
    if (total > 0) {
        tLoadProgress progress(LoadResString(kReprojectCaption), static_cast<double>(total));
        progress.SetCaption(LoadResString(kReprojectText));
        for (std::size_t i = list.GetCount(); i-- > 0;) {
            CBackgroundEntry& entry = EntryAt(list, i);
            tCoordTransform* transform = entry.GetTransform();
            if (!entry.needsReprojection || transform == nullptr) {
                continue;
            }
            // Set for drawings already on screen when the map's system changes; entries of an
            // update are not in the view yet. The artist is out of the view while its points are
            // converted and goes back only after a successful run.
            const bool wasInView = entry.inView;
            RemoveFromView(entry);
            // The index reported by each run starts at 0 again, so the progress has to treat it as
            // a new reader.
            progress.StartReader();
            const tFbkPointConverter convert = [transform](QPointF& point) {
                double x = point.x();
                double y = point.y();
                // Works on copies, so a point that cannot be converted keeps its old coordinates,
                // and false reports the failure.
                if (!transform->TransformPoint(x, y)) {
                    return false;
                }
                point = QPointF(x, y);
                return true;
            };
            const auto items = [](tItem&, const tFbkPointConverter&) {
                return true;
            };
            const auto report = [](void* user, std::uint32_t index) {
                return tLoadProgress::Callback(user, index) != 0;
            };
            std::uint32_t status = 0;
            if (entry.GetDisplayList() != nullptr) {
                tDisplayListReprojector run(entry.GetDisplayList(), convert, items, report,
                                            &progress);
                status = run.Run();
            } else if (entry.GetBackdropList() != nullptr) {
                tDisplayListReprojector run(entry.GetBackdropList(), convert, items, report,
                                            &progress);
                status = run.Run();
            }
            transform->ResetConverters();
            if (FbkFailed(status)) {
                // A cancelled run drops its drawing without a message, since the user asked for
                // it; other failures name the file. Either way the loop goes on to the remaining
                // entries.
                if (status != kFbkStatusConversionCancelled) {
                    static_cast<void>(CMessage::Error(LoadResString(kReprojectFailed)
                                                          .replace(QStringLiteral("%s"),
                                                                   entry.GetLoadedFileName()))
                                          .Show());
                }
                // A run that stopped midway may leave points of both systems in one drawing, so it
                // cannot be kept. It is already out of the view here, which allows the content to
                // be freed.
                entry.FreeContent();
                static_cast<void>(list.DetachAt(i));
                continue;
            }
            if (wasInView) {
                AddToView(entry);
            }
        }
        progress.End();
    }
    // From here on the drawing's coordinates count as being in the target system, so the target
    // becomes the source. A drawing read in A and shown in B is later converted from B to C; with
    // the old source, points already in B would be converted as if they were in A.
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(list, i);
        entry.needsReprojection = false;
        if (tCoordTransform* transform = entry.GetTransform()) {
            transform->SetSource(transform->GetTarget());
        }
    }
}

void CBackgroundManager::WriteCaches(CBackgroundEntryList& list)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        const CBackgroundEntry& entry = EntryAt(list, i);
        if (entry.cachePending && !background_kind::IsRasterKind(entry.kind)) {
            total += entry.GetObjectCount();
        }
    }
    if (total > 0) {
        const QString folder = CacheFolder();
        const std::int64_t offset = ZoneOffset();
        // Three objects give a bar of 3000 steps, the scale in which WriterProgress reports.
        tLoadProgress progress(LoadResString(kCacheCaption),
                               static_cast<double>(total) * kCacheStepsPerObject);
        progress.SetCaption(LoadResString(kCacheText) + QLatin1Char('\n')
                            + LoadResString(kCacheCancelText));
        // The window shows what it does before the first object is
        // written, not what the screen held where it opened.
        static_cast<void>(progress.KeepAlive());
        // Cancel stops the writing: the cache being written is dropped
        // whole, and the loaded backgrounds stay.
        for (std::size_t i = 0; i < list.GetCount() && !progress.IsCancelled(); ++i) {
            CBackgroundEntry& entry = EntryAt(list, i);
            if (entry.cachePending && !background_kind::IsRasterKind(entry.kind)
                && !folder.isEmpty()) {
                progress.StartReader();
                // The result is ignored: a background without a cache is still loaded and can be
                // shown.
                static_cast<void>(
                    WriteFastBackdrop(entry, folder, offset, WriterProgress, &progress));
            }
        }
        progress.End();
    }
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        // Cleared for all entries, including those that failed or were not reached after Cancel,
        // so no later call tries them again until a change of system marks them anew.
        EntryAt(list, i).cachePending = false;
    }
}

bool CBackgroundManager::WriteFastBackdrop(CBackgroundEntry& entry,
                                           const QString& folder,
                                           std::int64_t offset,
                                           tExportProgress progress,
                                           void* user)
{
    // The transform is needed for its target, which is stored with the cache as the system its
    // coordinates are in. That holds only after Reproject, so writing earlier would label the
    // points with the wrong system.
    const tCoordTransform* transform = entry.GetTransform();
    if (transform == nullptr
        || (entry.GetDisplayList() == nullptr && entry.GetBackdropList() == nullptr)) {
        return false;
    }
    // Also succeeds when the folder already exists, so this fails only if it cannot be made.
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // A cache is complete or absent: it is written under a temporary name
    // and takes the cache's name only once the writer has succeeded.
    QSaveFile file(entry.GetFastBackdropName(folder));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    try {
        std::unique_ptr<tFastBackdropWriter> writer;
        if (entry.GetDisplayList() != nullptr) {
            writer = std::make_unique<tFastBackdropWriter>(file, *entry.GetDisplayList(), nullptr,
                                                           false, true);
        } else {
            writer = std::make_unique<tFastBackdropWriter>(file, *entry.GetBackdropList(), nullptr,
                                                           false, true);
        }
        writer->SetProgress(progress, user);
        writer->SetOwnerFlag(0);
        writer->SetOwnerData(transform->GetTarget().ToRegistryText().toUtf8());
        writer->SetDescription(entry.GetDescription(offset));
        writer->SetOwnerValue(static_cast<std::uint32_t>(entry.GetCacheKindTag()));
        const std::uint32_t status = writer->Write();
        // The writer works on the file, so it is destroyed before the file is cancelled or
        // committed.
        writer.reset();
        if (FbkFailed(status)) {
            file.cancelWriting();
            return false;
        }
    } catch (const std::exception&) {
        // Unwinding has already destroyed the writer here. Cancelling discards the temporary file,
        // and a cache already present under the final name stays as it was.
        file.cancelWriting();
        return false;
    }
    // Only this step gives the file its final name; false means that the cache was not replaced.
    return file.commit();
}

void CBackgroundManager::OnCoordinateSystemChanged()
{
    const CtCoordinateSystem current = m_context.currentSystem();
    bool changed = false;
    for (std::size_t i = m_loaded->GetCount(); i-- > 0;) {
        CBackgroundEntry& entry = EntryAt(*m_loaded, i);
        tCoordTransform* transform = entry.GetTransform();
        // Entries without a transform cannot follow the map, and backdrop kinds are left as they
        // are.
        if (transform == nullptr || background_kind::IsBackdropKind(entry.kind)) {
            continue;
        }
        transform->SetTarget(current);
        // Reproject left the source at the system the drawing is in, so an identity means that it
        // already lies in the new system and needs neither conversion nor a new cache.
        if (transform->IsIdentity()) {
            continue;
        }
        if (background_kind::IsRasterKind(entry.kind)) {
            // Images and internet maps are shown only in their own system.
            RemoveFromView(entry);
            entry.FreeContent();
            static_cast<void>(m_loaded->DetachAt(i));
            changed = true;
            continue;
        }
        entry.needsReprojection = true;
        // Both flags are used up by the two calls after the loop. Entries that may not be cached
        // are converted all the same.
        entry.cachePending = entry.mayCache;
        changed = true;
    }
    // The conversion has to come first, because the cache stores the converted points together
    // with the target system.
    Reproject(*m_loaded);
    WriteCaches(*m_loaded);
    if (changed && m_context.invalidate) {
        m_context.invalidate(true);
    }
}

std::unique_ptr<CLayerStyleTable> CBackgroundManager::CopyLayerStyles() const
{
    auto copy = std::make_unique<CLayerStyleTable>();
    // The copy gets the mode, the monochrome switch and the styles of the layers now loaded.
    // Styles that the program's table holds for other layers are not carried over, and the caller
    // owns the result.
    copy->SetMode(m_styles->GetMode());
    copy->SetMonochrome(m_styles->IsMonochrome());
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        if (const tLayerItemMap* items = EntryAt(*m_loaded, i).GetLayerItems()) {
            items->CloneStylesInto(*copy);
        }
    }
    return copy;
}

void CBackgroundManager::ApplyLayerStyles(const CLayerStyleTable& edited)
{
    // Compared before the next line overwrites the old setting, or the change would go unnoticed.
    bool changed = edited.IsMonochrome() != m_styles->IsMonochrome();
    m_styles->SetMonochrome(edited.IsMonochrome());
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        if (tLayerItemMap* items = EntryAt(*m_loaded, i).GetLayerItems()) {
            // Apply stands on the left of the || on purpose: the other way round, the first change
            // would short-circuit the test and the remaining backgrounds would keep their old
            // styles.
            changed = items->Apply(edited) || changed;
        }
    }
    // The program's table takes the edits too, so drawings loaded later are styled from them and
    // the destructor saves them.
    m_styles->ApplyFrom(edited);
    if (changed && m_context.invalidate) {
        m_context.invalidate(true);
    }
}

void CBackgroundManager::RefreshInternetBackgrounds()
{
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        if (tWebMapLayer* layer = EntryAt(*m_loaded, i).GetWebMapLayer()) {
            // Resets the requests alone and asks for no redraw, so the caller has to see to one.
            // Entries without a web map layer are passed over.
            layer->ResetRequests();
        }
    }
}

void CBackgroundManager::UnloadAll()
{
    for (std::size_t i = 0; i < m_loaded->GetCount(); ++i) {
        CBackgroundEntry& entry = EntryAt(*m_loaded, i);
        // The artist leaves the view while it still exists, and the entries themselves go only
        // with the Clear at the end. No redraw is asked for here.
        RemoveFromView(entry);
        entry.FreeContent();
    }
    m_loaded->Clear();
}
