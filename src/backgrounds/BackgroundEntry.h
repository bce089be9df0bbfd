#pragma once

#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundList.h"
#include "graphics/geometry/Extents.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CMapServerAdapter;
class CMapServerProxy;
class tArtist;
class tBackdropDisplayList;
class tCoordTransform;
class tDisplayList;
class tLayerItemMap;
class tWebMapLayer;

/// One background as the program uses it: the list's record and, for an
/// internet map (kind 15), the service it shows. Its Dudu Dedezare cache is
/// found by name and taken only while the cache's description equals the
/// background's.
class CBackgroundEntry : public CBackgroundRecord
{
public:
    /// The service's type.
    enum tServerType : int
    {
        kArcIms = 0,
        kOpenGis = 1,
        kNoServer = 2,
    };

    /// The record's values, then the internet values.
    CBackgroundEntry(CtRegistry& registry, const QString& list);
    CBackgroundEntry(const QString& file, bool isShown, const QString& list);
    ~CBackgroundEntry() override;

    /// The record's values, then, for kind 15, the internet values.
    [[nodiscard]] bool WriteRegistry(CtRegistry& registry) const override;

    [[nodiscard]] int GetServerType() const { return m_serverType; }
    void SetServerType(int type);
    [[nodiscard]] const QString& GetServiceUrl() const { return m_serviceUrl; }
    /// Stored without a user name or password: those come only from the
    /// server's question.
    void SetServiceUrl(const QString& url);
    [[nodiscard]] const QString& GetServiceName() const { return m_serviceName; }
    void SetServiceName(const QString& name) { m_serviceName = name; }
    [[nodiscard]] const QString& GetServiceCoordSys() const { return m_serviceCoordSys; }
    /// Also chosen on the proxy, when there is one.
    void SetServiceCoordSys(const QString& coordSys);
    /// Comma-separated layer names.
    [[nodiscard]] const QString& GetServiceLayers() const { return m_serviceLayers; }
    /// Also selected on the proxy, when there is one.
    void SetServiceLayers(const QString& layers);
    [[nodiscard]] const tExtents& GetServiceExtent() const { return m_serviceExtent; }
    void SetServiceExtent(const tExtents& extent) { m_serviceExtent = extent; }

    // -- The internet map's service proxy and the layer that draws it -------

    /// Keeps the service's proxy (none: no proxy) and an adapter over its
    /// client for the internet map layer; the layer first lets go of the
    /// old one, and a shared proxy is let go of.
    void SetProxy(std::unique_ptr<CMapServerProxy> proxy);
    /// Gives its own proxy up (the layer lets go of it first), or lets go
    /// of a shared one (null).
    [[nodiscard]] std::unique_ptr<CMapServerProxy> TakeProxy();
    /// Its own proxy, else the one it shares with a loaded entry.
    [[nodiscard]] CMapServerProxy* GetProxy() const
    {
        return m_proxy ? m_proxy.get() : m_sharedProxy;
    }
    /// The entry owns its proxy (a shared one is the loaded entry's).
    [[nodiscard]] bool OwnsProxy() const { return m_proxy != nullptr; }

    /// While the backgrounds dialog runs, the edited list's entry of an
    /// internet map that is loaded works on the loaded entry's proxy (the
    /// dialog shows and edits the service the map draws) and notes its
    /// drawing. It owns neither: it never draws, frees or detaches them,
    /// and must let go before the loaded entry frees them. An entry with a
    /// proxy of its own shares nothing.
    void ShareInternetDrawables(const CBackgroundEntry& loaded);
    /// Lets go of what it shares; nothing is freed.
    void ForgetSharedDrawables();
    /// It shares the proxy or the drawing of `loaded`.
    [[nodiscard]] bool SharesDrawablesOf(const CBackgroundEntry& loaded) const;
    /// Hands the internet map layer the entry's proxy (`proxy` is the
    /// entry's own) or none (null). False when the entry has no such layer
    /// or `proxy` is not its own.
    bool SetInternetLayerProxy(const CMapServerProxy* proxy);
    /// Hands the internet map layer the area the service can deliver, in
    /// the current system's display coordinates; false without the layer.
    bool RequestInternetImage(const tExtents& extent);
    /// The internet map layer: for an internet map whose drawing is that
    /// one item; else null.
    [[nodiscard]] tWebMapLayer* GetWebMapLayer() const;
    /// How many service layers are shown: of the proxy's layers with one
    /// (6757), else the stored names (6756), else none (6755).
    [[nodiscard]] QString GetLayerSummary() const;

    /// The background's description as its cache stores it: file name, time
    /// stamp, size and a tag of the coordinate system (with the time-zone
    /// offset in seconds for data files).
    [[nodiscard]] QString GetDescription(std::int64_t offset) const;
    /// The cache's path: the folder, the background's base name, ".FBK".
    [[nodiscard]] QString GetFastBackdropName(const QString& folder) const;
    /// The kind as the cache header stores it, and back.
    [[nodiscard]] int GetCacheKindTag() const { return (kind & 31) * 32 + 1; }
    [[nodiscard]] static int KindFromCacheTag(int tag) { return (tag >> 5) & 31; }

    /// The extent as the registry holds it, "(x1 y1 x2 y2)", in the C
    /// locale whatever the user's; numbers read back exactly.
    [[nodiscard]] static QString FormatExtent(const tExtents& extent);
    /// False, with the extent untouched, when the text does not parse.
    [[nodiscard]] static bool ParseExtent(const QString& text, tExtents& extent);
    /// The coordinate-system tag of a description: a 64-bit hash of the
    /// system's registry text and the offset, in hexadecimal.
    [[nodiscard]] static QString SystemTag(const QString& registryText, std::int64_t offset);

    // -- Loading: the drawing, its artist, its transform and its layers -----

    /// Makes the entry ready for the loader in the current system: an
    /// internet map needs only its transform; a Dudu Dedezare file is read
    /// as it is (its header and system); any other kind is taken from its
    /// cache in `fbkFolder` when the cache still describes it, else from
    /// its own file. False with an error text for the user (6713 missing,
    /// 6733 unreadable Dudu Dedezare file, 6734 a kind that does not load,
    /// 6724 an image not in the current system), or with none when the
    /// systems cannot be converted.
    [[nodiscard]] bool Prepare(const CtCoordinateSystem& current,
                               const QString& fbkFolder,
                               std::int64_t offset,
                               QString& error);
    /// Takes a Dudu Dedezare file's header and system: as the background
    /// itself (it is never cached again) or as its cache, which counts only
    /// when its description is the entry's and its system the current one.
    [[nodiscard]] bool ReadFastBackdrop(const CtCoordinateSystem& current,
                                        const QString& path,
                                        std::int64_t offset,
                                        bool asBackground);
    /// The entry's own file, through a transform from its system to the
    /// current one; images and internet maps only in the current system.
    [[nodiscard]] bool PrepareTransform(const CtCoordinateSystem& current, QString& error);
    /// What the file's coordinates are multiplied by: π/180 for degrees of
    /// a geographic system (1 for radians), metres per unit of a projected
    /// one.
    [[nodiscard]] double GetUnitsFactor() const;

    /// The drawing read from the background's own file (or none); the
    /// backdrop list goes, and the artist is made again over it: a threaded
    /// display-list artist or a backdrop artist, not yet attached.
    void AttachDisplayList(std::unique_ptr<tDisplayList> list);
    void AttachBackdrop(std::unique_ptr<tBackdropDisplayList> list);
    /// Hands the display list over without freeing it (the artist goes);
    /// an internet map layer in it no longer asks through the entry's
    /// adapter, which stays with the entry.
    [[nodiscard]] std::unique_ptr<tDisplayList> ReleaseDisplayList();
    /// Artist, layer items and drawing go, in that order; the transform and
    /// the prepared state stay.
    void FreeContent();
    void SetTransform(std::unique_ptr<tCoordTransform> transform);
    void SetLayerItems(std::unique_ptr<tLayerItemMap> items);

    [[nodiscard]] tArtist* GetArtist() const { return m_artist.get(); }
    [[nodiscard]] tDisplayList* GetDisplayList() const { return m_displayList.get(); }
    [[nodiscard]] tBackdropDisplayList* GetBackdropList() const { return m_backdropList.get(); }
    [[nodiscard]] tLayerItemMap* GetLayerItems() const { return m_layerItems.get(); }
    [[nodiscard]] tCoordTransform* GetTransform() const { return m_transform.get(); }
    [[nodiscard]] const QString& GetLoadedFileName() const { return m_loadedFile; }
    [[nodiscard]] int GetLoadedKind() const { return m_loadedKind; }
    /// Items of the display list or primitives of the backdrop list.
    [[nodiscard]] std::size_t GetObjectCount() const;

    /// The drawing is in the entry's system and must be converted.
    bool needsReprojection = false;
    /// A Dudu Dedezare cache is to be written after loading.
    bool cachePending = false;
    /// False for Dudu Dedezare files, which are never cached.
    bool mayCache = true;
    /// The artist is in the map view.
    bool inView = false;

    /// Frees a display list with its items and layers.
    static void DestroyDisplayList(std::unique_ptr<tDisplayList> list);

private:
    void ReadInternetValues(CtRegistry& registry);

    // Loading state; the artist goes before the layer items and the drawing.
    QString m_loadedFile;
    int m_loadedKind = background_kind::kUnknown;
    std::unique_ptr<tDisplayList> m_displayList;
    std::unique_ptr<tBackdropDisplayList> m_backdropList;
    std::unique_ptr<tLayerItemMap> m_layerItems;
    std::unique_ptr<tCoordTransform> m_transform;
    std::unique_ptr<tArtist> m_artist;

    int m_serverType = kNoServer;
    QString m_serviceUrl;
    QString m_serviceName;
    QString m_serviceCoordSys;
    QString m_serviceLayers;
    tExtents m_serviceExtent;
    // The adapter goes before the proxy whose client it reaches.
    std::unique_ptr<CMapServerProxy> m_proxy;
    std::unique_ptr<CMapServerAdapter> m_adapter;
    // A loaded entry's, while this one is edited; not owned.
    CMapServerProxy* m_sharedProxy = nullptr;
    const tDisplayList* m_sharedDrawing = nullptr;
};

/// The background list whose records are entries.
class CBackgroundEntryList : public CBackgroundList
{
public:
    using CBackgroundList::CBackgroundList;

    [[nodiscard]] std::unique_ptr<CBackgroundRecord> CreateRecord(const QString& fileName,
                                                                  bool shown) override;
    [[nodiscard]] std::unique_ptr<CBackgroundRecord> CreateRecordFromRegistry(
        CtRegistry& registry) override;
};
