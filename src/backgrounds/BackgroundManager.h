#pragma once

#include "backgrounds/LayerItems.h"
#include "comui/coord/CoordinateSystem.h"
#include "graphics/displaylist/ExportContext.h"
#include "graphics/geometry/Extents.h"
#include "mapview/artists/ArtistManager.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class CBackgroundEntry;
class CBackgroundEntryList;
class CLayerStyleTable;
class tBufferedArtistView;

/// Owns the backgrounds that are loaded and drawn under the map: the loaded
/// list, the layer-style table and the link to the map view. Nothing is
/// loaded at start-up; ApplyChanges, with the list the Backgrounds command
/// edited, drops what went, keeps what stayed and loads what is new, then
/// converts the new vector backgrounds into the current system, writes
/// their Dudu Dedezare caches and puts them into the view.
///
/// User-interface thread.
class CBackgroundManager : public tMapBackgrounds
{
public:
    /// What the manager asks of the program.
    struct tContext
    {
        /// The map window drawn again (with or without erasing).
        std::function<void(bool erase)> invalidate;
        /// The view fitted to the backgrounds when it shows no data.
        std::function<void()> fitIfNoData;
        /// The current coordinate system.
        std::function<CtCoordinateSystem()> currentSystem;
        /// The folder of the Dudu Dedezare caches.
        std::function<QString()> fbkFolder;
        /// The program's time-zone offset in seconds.
        std::function<std::int64_t()> zoneOffset;
        /// The layer-style file; empty: none is read or written.
        QString styleFile;
        /// What point layers draw with.
        tLayerSymbols symbols;
    };

    /// Reads the layer-style file.
    explicit CBackgroundManager(tContext context);
    /// Writes the layer-style file; every background leaves the view and
    /// goes.
    ~CBackgroundManager() override;
    CBackgroundManager(const CBackgroundManager&) = delete;
    CBackgroundManager& operator=(const CBackgroundManager&) = delete;

    // tMapBackgrounds
    void AttachView(tMapViewLink& view) override;
    void DetachView() override;
    /// Vector backgrounds are converted into the new system (and cached
    /// again); images and internet maps not in it are dropped.
    void OnCoordinateSystemChanged() override;
    [[nodiscard]] bool HasShownBackground() const override;

    /// The update sequence after the backgrounds dialog's OK: changed and
    /// hidden backgrounds go (a changed one's cache with it), new shown ones
    /// are prepared (a first failure asks once whether to go on), loaded,
    /// converted, cached and shown. The edited list keeps the entries that
    /// were not loaded.
    void ApplyChanges(CBackgroundEntryList& edited);

    /// Before the backgrounds dialog: loaded internet maps no longer in the
    /// edited list let go of their services (their layers ask no more);
    /// an edited internet map stored with the same server type, URL,
    /// service, service system and layers as a loaded one shares that
    /// one's proxy and drawing, so that the dialog edits the service the
    /// map draws. The loaded entries keep owning what they share.
    void RestoreInternetDrawables(CBackgroundEntryList& edited);
    /// After a cancelled dialog: the edited entries let go of what they
    /// share with loaded ones; destroying the edited list then frees
    /// nothing the map draws. ApplyChanges does the same when it ends.
    /// The dialog's changes to a loaded map's service are in the list
    /// already, and an edit is on the map's proxy: the map takes them (and
    /// a proxy made for it in the dialog), or, where they need another
    /// system, its proxy takes back the map's own choice until the next
    /// update loads it in that system.
    void ForgetSharedInternetDrawables(CBackgroundEntryList& edited);

    /// A copy of the layer styles of the loaded backgrounds, for the layers
    /// dialog; and its edits back into the backgrounds.
    [[nodiscard]] std::unique_ptr<CLayerStyleTable> CopyLayerStyles() const;
    void ApplyLayerStyles(const CLayerStyleTable& edited);

    /// Every internet map asks for a new image at its next drawing.
    void RefreshInternetBackgrounds();
    /// The union of the backgrounds' extents in the view; empty without a
    /// view.
    [[nodiscard]] tExtents GetBackgroundsExtents() const;

    [[nodiscard]] CBackgroundEntryList& GetLoaded() { return *m_loaded; }
    [[nodiscard]] CLayerStyleTable& GetStyleTable() { return *m_styles; }

    /// Writes the entry's Dudu Dedezare cache into the folder: under a
    /// temporary name, renamed over the cache only when the writer
    /// succeeded; removed on failure. False when no cache was written.
    /// `progress` (with its user value) is asked before each object and
    /// within an object of many records; non-zero stops the writing.
    static bool WriteFastBackdrop(CBackgroundEntry& entry,
                                  const QString& folder,
                                  std::int64_t offset,
                                  tExportProgress progress = nullptr,
                                  void* user = nullptr);

private:
    void AddToView(CBackgroundEntry& entry);
    void RemoveFromView(CBackgroundEntry& entry);
    void RemoveChanged(CBackgroundEntryList& edited);
    void RemoveHidden(CBackgroundEntryList& edited);
    /// The new shown entries, prepared, move from the edited list into
    /// `toLoad`; false when the user said No (nothing is loaded).
    bool CollectNew(CBackgroundEntryList& edited, CBackgroundEntryList& toLoad);
    /// The loaded internet map an edited one with a proxy updates: the one
    /// whose proxy it shares, or (with a proxy of its own) the one of its
    /// name; else null.
    [[nodiscard]] CBackgroundEntry* LoadedMapOf(const CBackgroundEntry& edited) const;
    /// The loaded map takes the edited one's choice of service, and its
    /// proxy when it has one of its own.
    void UpdateLoadedInternetMap(CBackgroundEntryList& list,
                                 CBackgroundEntry& edited,
                                 CBackgroundEntry& loaded);
    /// Entries without a drawing go.
    static void DropUnloaded(CBackgroundEntryList& list);
    void Reproject(CBackgroundEntryList& list);
    void WriteCaches(CBackgroundEntryList& list);
    void UnloadAll();
    /// The context's cache folder (empty without one) and time-zone offset
    /// in seconds (0 without one).
    [[nodiscard]] QString CacheFolder() const;
    [[nodiscard]] std::int64_t ZoneOffset() const;
    /// The loaded entry with the file name, or null.
    [[nodiscard]] CBackgroundEntry* FindLoaded(const QString& fileName) const;

    tContext m_context;
    std::unique_ptr<CBackgroundEntryList> m_loaded;
    std::unique_ptr<CLayerStyleTable> m_styles;
    tBufferedArtistView* m_view = nullptr;  // not owned
};
