#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "core/notify/EventNotifier.h"
#include "mapview/artists/ArtistStyleSet.h"
#include "mapview/artists/HitList.h"
#include "mapview/artists/SurveyDrawable.h"
#include "mapview/artists/ThreadedArtist.h"
#include "mapview/symbology/SymbologyChange.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CFeatureManager;
class CFeatureSymbology;
class tArtistHost;
class tFeatureLineStyle;
class tLayer;
class tSelection;
class tSymbologyEntry;

/// The common base of the survey and waypoint artists: for one data source
/// it keeps the drawable of every feature or waypoint under its data key,
/// the styles made for every symbology key (one style set each) and one
/// layer of the display list per symbology key, follows the symbology's
/// changes, and answers the hit tests of selection, snapping and deletion.
///
/// Symbology keys: 0 and above a feature type's index; -2 runs of positions
/// outside features, -3 waypoints, -4 the default point style, -5 the
/// precision circles around positions.
///
/// The tables are touched only on the user-interface thread; the display
/// list's items, styles and layers change under its lock.
class tLarunArtist : public tThreadedArtist
{
public:
    /// Empty tables, not active, no on-screen port; follows the
    /// symbology's changes. The symbology, the host and the display list
    /// outlive the artist.
    tLarunArtist(CFeatureSymbology& symbology, tArtistHost& host, tDisplayList& list);
    /// Stops following the symbology, deletes the drawables and style sets,
    /// then the drawing thread is stopped.
    ~tLarunArtist() override;
    tLarunArtist(const tLarunArtist&) = delete;
    tLarunArtist& operator=(const tLarunArtist&) = delete;

    /// A layer attached with no window is the on-screen port (print ports
    /// come with their window and are not remembered).
    bool AttachPort(tPortView* layer, plat::HWND window) override;
    /// The on-screen port is forgotten when it goes.
    void DetachPort(tPortView* layer) override;

    /// Active already: true. With `populate`, a failed Populate clears the
    /// artist and answers false. Otherwise the artist becomes active and,
    /// when it has something to show, is added to the view, fitted.
    virtual bool Activate(bool populate);
    /// Selects a vertex of a drawable; nothing here.
    virtual void SelectVertex(tSurveyDrawable* drawable, int vertex);
    /// Makes the drawables of the data source; false here.
    virtual bool Populate();
    /// Not active, and cleared.
    void Deactivate();
    /// Inactive: true. Otherwise cleared and populated again: active and
    /// shown on success; deactivated and false on failure.
    [[nodiscard]] bool Rebuild();
    /// Rebuild, unless the current coordinate system is the one the
    /// drawables were made in (at the last activation or rebuild).
    bool OnCoordinateSystemChanged();
    /// The selection changed from `previous` to `current`; nothing here.
    virtual void OnSelectionChanged(const tSelection* previous, const tSelection* current);
    /// Leaves the view, then deletes the items, the drawables, the layers,
    /// the styles and the style sets, in that order.
    void Clear();

    [[nodiscard]] bool IsActive() const { return m_active; }
    /// The port view of the map's layer; null before it is attached.
    [[nodiscard]] tPortView* GetScreenPort() const { return m_screenPort; }

    /// The drawable of the data key; null when there is none.
    [[nodiscard]] tSurveyDrawable* FindItem(std::int32_t key) const;
    /// Stores the drawable under its own key (a drawable there before is
    /// deleted); the first drawable of an active artist brings it into the
    /// view.
    void RegisterItem(std::unique_ptr<tSurveyDrawable> drawable);
    /// Deletes the drawable of the key; the view redraws the rectangle it
    /// covered.
    void RemoveItem(std::int32_t key);
    /// The drawable of the old key takes the new key (a drawable there is
    /// deleted); null when the old key has none.
    tSurveyDrawable* Rekey(std::int32_t oldKey, std::int32_t newKey);
    /// Selects (on) or deselects the drawable's item and has it drawn again.
    void SetItemHighlight(std::int32_t key, bool on);

    /// Make a point or line drawable of `styleKey` with its style set and
    /// layer (each made on first use) and register it under `key`; the line
    /// takes both vectors over. Null, with nothing made, when the key has
    /// no style set.
    tSurveyDrawable* AddPointDrawable(std::int32_t key,
                                      std::int32_t styleKey,
                                      double x,
                                      double y,
                                      double radius);
    tSurveyDrawable* AddLineDrawable(std::int32_t key,
                                     std::int32_t styleKey,
                                     std::unique_ptr<std::vector<tPoint3>> points,
                                     std::unique_ptr<std::vector<std::uint8_t>> vertexFlags,
                                     bool closed);

    /// The key's style set, made on first use from its symbology entry: a
    /// line entry gives a line (drawn when the positions are joined),
    /// vertex markers of the line's width and averaged-vertex markers 2
    /// larger (drawn when they are not); a point entry a bitmap symbol in
    /// the symbol set's key colour with its hot spot at (7, 7). Both take
    /// the precision style. Null for any other entry and for a key without
    /// one.
    tArtistStyleSet* GetStyleSet(std::int32_t styleKey);
    /// The style of the precision circles, made on first use from the
    /// entry of key -5 and kept as the precision style of that key's set;
    /// drawn while that entry is shown. Null without the entry.
    tFeatureLineStyle* GetPrecisionStyle();
    /// The key's layer, made on first use, named after its entry and
    /// visible in every port when the key is shown, else in none.
    tLayer* GetLayer(std::int32_t styleKey);
    /// 2 for a point entry, 4 for a line or colour entry, 0 without one.
    [[nodiscard]] int GetStyleGeometry(std::int32_t styleKey) const;
    /// Keys -5, -4 and -3 by their entry's shown flag; -2 and the feature
    /// types by the symbology's show mode.
    [[nodiscard]] bool IsShown(std::int32_t styleKey) const;

    /// The nearest vertex within the rectangle's items is selected; without
    /// `anyVertex` it must lie inside the rectangle (edges count).
    bool SelectNearest(const tExtents& worldRect, tPortView* port, bool anyVertex);
    /// The nearest vertex's point, when it lies inside the rectangle.
    bool FindNearestPoint(const tExtents& worldRect, tPortView* port, tPoint3& point);
    /// The features whose positions lie inside the rectangle: a point
    /// feature whose first position does (no numbers), a line's vertices
    /// inside (numbers from the last to the first). Answers the count of
    /// positions; 0 for an empty rectangle or without an on-screen port.
    int CollectInRect(const tExtents& worldRect,
                      tPortView* port,
                      tHitList& out,
                      CFeatureManager& featureManager);

    /// The symbology's change: see the class comment of tSymbologyChange.
    void OnSymbologyChanged(tSymbologyChange change);

protected:
    /// An active artist with something to show and no on-screen port yet
    /// asks the host to add it to the view.
    void Announce(bool fit);
    [[nodiscard]] CFeatureSymbology& GetSymbology() const { return m_symbology; }
    [[nodiscard]] tArtistHost& GetHost() const { return m_host; }

private:
    /// The symbology entry of a key; null without one.
    [[nodiscard]] const tSymbologyEntry* GetEntry(std::int32_t styleKey) const;
    /// The nearest vertex of the items the rectangle hits in the on-screen
    /// port; false without one or when nothing is hit.
    bool FindNearest(const tExtents& worldRect,
                     tSurveyDrawable*& drawable,
                     int& vertex,
                     tPoint3& point);
    /// The drawables of the items the rectangle hits in the on-screen port,
    /// under the list's lock; with `circles`, items hit by their precision
    /// circles alone count too.
    std::vector<tSurveyDrawable*> HitDrawables(const tExtents& worldRect, bool circles);
    /// The current coordinate system is the one the drawables are made in.
    void RememberSystem();
    /// One change record applied; whether anything changed.
    bool ApplyChange(std::int32_t styleKey, std::uint16_t bits);

    CFeatureSymbology& m_symbology;
    tArtistHost& m_host;
    tPortView* m_screenPort = nullptr;  // not owned
    bool m_active = false;
    CtCoordinateSystem m_system;  // the drawables are made in it
    std::unordered_map<std::int32_t, std::unique_ptr<tArtistStyleSet>> m_styleSets;
    std::unordered_map<std::int32_t, tLayer*> m_layers;  // owned by the display list
    std::unordered_map<std::int32_t, std::unique_ptr<tSurveyDrawable>> m_items;
    tSubscription m_symbologySubscription;  // last: goes first
};
