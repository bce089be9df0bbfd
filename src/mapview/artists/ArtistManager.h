#pragma once

#include "core/notify/EventNotifier.h"
#include "graphics/geometry/Extents.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/artists/ArtistHost.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class CFeatureManager;
class CFeatureSymbology;
class CSelectionManager;
class CSurveyArtist;
class tDisplayList;
class tLarunArtist;
class tSelection;
class tSelectionArtist;

/// An extent counts as empty when a corner has an unset (1e308) or NaN x or
/// y, or when all four coordinates are 0 (what an artist with nothing
/// answers).
[[nodiscard]] bool IsExtentsEmpty(const tExtents& extents);

/// What the artist manager asks of the backgrounds shown under the map.
class tMapBackgrounds
{
public:
    virtual ~tMapBackgrounds() = default;
    /// The shown backgrounds join the view.
    virtual void AttachView(tMapViewLink& view) = 0;
    virtual void DetachView() = 0;
    /// Every background takes the current coordinate system.
    virtual void OnCoordinateSystemChanged() = 0;
    [[nodiscard]] virtual bool HasShownBackground() const = 0;
};

/// Ties the one open Map view to the document's artists: while a view is
/// attached it owns the survey artist over the open data file, the
/// waypoint artist (when one is registered) over the waypoint file, one
/// map display list for each and the selection highlight; it owns the
/// backgrounds for the program's life. The Map view, its tools and the
/// main frame reach the data through it: select at a point or rectangle,
/// open the selection, snap to the data, delete positions inside a
/// rectangle, follow a change of the current coordinate system.
///
/// The view's layers are ordered: selection highlight 0, survey data 1,
/// waypoints 2 (the backgrounds add their own).
///
/// User-interface thread only.
class CArtistManager
    : public tArtistManagerBase
    , public tArtistHost
{
public:
    /// What the manager asks of the window manager: the document wires
    /// them. Without them the Map window counts as closed.
    struct tMapWindow
    {
        std::function<bool()> isOpen;
        std::function<bool()> close;
    };
    /// The waypoint artist over its display list, hosted by this manager.
    using tWaypointArtistFactory =
        std::function<std::unique_ptr<tLarunArtist>(tArtistHost& host, tDisplayList& list)>;

    /// Follows the current coordinate system.
    CArtistManager(CFeatureManager& featureManager,
                   CSelectionManager& selectionManager,
                   CFeatureSymbology& symbology);
    /// Stops following, lets the view go and deletes the backgrounds.
    ~CArtistManager() override;
    CArtistManager(const CArtistManager&) = delete;
    CArtistManager& operator=(const CArtistManager&) = delete;

    void SetMapWindow(tMapWindow window) { m_mapWindow = std::move(window); }
    void SetWaypointArtistFactory(tWaypointArtistFactory factory)
    {
        m_waypointFactory = std::move(factory);
    }
    /// The backgrounds, owned until DetachView (true) or the manager goes.
    void SetBackgrounds(std::unique_ptr<tMapBackgrounds> backgrounds)
    {
        m_backgrounds = std::move(backgrounds);
    }
    /// The backgrounds while the manager holds them; null after they went.
    [[nodiscard]] tMapBackgrounds* GetBackgrounds() const { return m_backgrounds.get(); }

    // tArtistManagerBase
    /// The highlight (order 0), the survey and waypoint artists over new
    /// lists, each activated with a full rebuild, then the backgrounds. A
    /// rebuild that fails or is cancelled answers false, leaving what was
    /// made for DetachView.
    bool AttachView(tMapViewLink& view) override;
    /// The backgrounds leave; the waypoint then the survey artist are
    /// deactivated, deleted (their drawing threads end) and their lists
    /// after them; the highlight goes. With `deleteBackgrounds` the
    /// backgrounds are deleted too, view or not.
    void DetachView(bool deleteBackgrounds) override;
    /// An empty rectangle clears the selection; else the nearest vertex of
    /// the survey, then the waypoint data is selected, else the map point
    /// at the rectangle's centre.
    void SelectAt(const tExtents& rect, tArtistView& view, bool anyVertex) override;
    /// -1 when neither a feature nor a waypoint is selected; else the
    /// selection goes out on the selection's open notifier and 0.
    int OpenSelection() override;
    [[nodiscard]] QPointF SnapToData(const tExtents& rect, tArtistView& view) override;
    /// The positions inside the rectangle, after the question 8031 (8033
    /// when there are none), deleted feature by feature.
    void DeleteFeaturesInRect(const tExtents& rect, tArtistView& view) override;

    // tArtistHost
    void OnArtistAdded(tLarunArtist* artist, bool fit) override;
    void OnArtistRemoved(tLarunArtist* artist) override;
    /// The rectangle joins the buffered view's pending one and the window
    /// shows it again (no erase).
    void RedrawRect(const plat::RECT& rect) override;
    /// The view's client record is read again, the whole view marked
    /// pending for its artists and the window shown again with the erase
    /// flag.
    void InvalidateView(bool erase) override;
    /// Posted: the window closes after the current delivery of events.
    void CloseMapWindow() override;

    /// Zooms to the artist's data: survey data wins over waypoints, which
    /// decide only when there is no survey data; an empty view shows its
    /// full extents.
    void FitToArtist(tArtistView& view, tLarunArtist* artist);
    /// The backgrounds' extents when neither artist shows anything.
    void FitViewIfNoData(tArtistView& view);
    [[nodiscard]] bool HasShownBackground() const;
    /// The question 6723 (Yes and No): true for Yes.
    [[nodiscard]] bool ConfirmCoordinateSystemChange() const;
    /// The survey list's extents recomputed and the view drawn again (the
    /// precision circles were switched on or off).
    void RefreshSurveyDisplay();
    [[nodiscard]] bool IsMapWindowOpen() const;

    /// The current coordinate system changed: the view carries its region
    /// (6363 when it cannot), the artists rebuild, the backgrounds follow.
    void OnCoordinateSystemChanged(std::uint8_t change);

    [[nodiscard]] CSurveyArtist* GetSurveyArtist() const { return m_survey.get(); }
    [[nodiscard]] tLarunArtist* GetWaypointArtist() const { return m_waypoints.get(); }
    [[nodiscard]] tSelectionArtist* GetSelectionArtist() const { return m_highlight.get(); }
    [[nodiscard]] tMapViewLink* GetView() const { return m_view; }

private:
    /// DetachView's work (also for the destructor).
    void Detach(bool deleteBackgrounds);
    void OnSelectionChanged(tSelection* previous);
    /// Deactivates and deletes the artist (its drawing thread ends), then
    /// deletes its list.
    template <class TArtist>
    void DropArtist(std::unique_ptr<TArtist>& artist, std::unique_ptr<tDisplayList>& list);
    [[nodiscard]] tExtents ArtistExtents(const tLarunArtist* artist) const;

    CFeatureManager& m_features;
    CSelectionManager& m_selection;
    CFeatureSymbology& m_symbology;
    tMapViewLink* m_view = nullptr;  // not owned
    std::unique_ptr<tDisplayList> m_surveyList;
    std::unique_ptr<CSurveyArtist> m_survey;
    std::unique_ptr<tDisplayList> m_waypointList;
    std::unique_ptr<tLarunArtist> m_waypoints;
    std::unique_ptr<tSelectionArtist> m_highlight;
    std::unique_ptr<tMapBackgrounds> m_backgrounds;
    tMapWindow m_mapWindow;
    tWaypointArtistFactory m_waypointFactory;
    bool m_closePosted = false;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    tSubscription m_selectionSubscription;
    tSubscription m_coordinateSubscription;
};
