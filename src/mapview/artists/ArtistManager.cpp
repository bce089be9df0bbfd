/*
 * Binds the survey, waypoint, highlight and background artists to the Map view and answers the map
 * tools' questions about the data. AttachView builds the artists for a view, and they call back
 * through the host methods to be added, removed and redrawn; Detach takes them down in the reverse
 * direction. Selection and coordinate-system notifications come in here and are passed on to the
 * view and the artists. The view pointer is the shared state: the host methods do nothing while it
 * is null, so it has to be set before artists are activated and cleared after they are gone.
 * Backgrounds can outlive a view.
 */
#include "mapview/artists/ArtistManager.h"

#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapViewLink.h"
#include "mapview/SelectionArtist.h"
#include "mapview/artists/HitList.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/SurveyArtist.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuestionRegionLost = str::kQuestionRegionLost;
constexpr int kQuestionBackgrounds = str::kQuestionBackgrounds;
constexpr int kQuestionDelete = str::kQuestionDelete;
constexpr int kMessageNothingToDelete = str::kMessageNothingToDelete;

/// Layer orders of the Map view.
constexpr int kSurveyOrder = 1;
constexpr int kWaypointOrder = 2;
constexpr int kHighlightOrder = 0;

bool IsUnsetCoordinate(double value)
{
    return !IsSet(value) || std::isnan(value);
}

}  // namespace

// One unset or NaN coordinate is enough to make the extents empty, as are four zeros. Extents such
// as (0, 0, 5, 0) pass as not empty here, which is why the tools' questions also ask the
// rectangle's own IsEmpty.
bool IsExtentsEmpty(const tExtents& extents)
{
    if (IsUnsetCoordinate(extents.x1) || IsUnsetCoordinate(extents.y1)
        || IsUnsetCoordinate(extents.x2) || IsUnsetCoordinate(extents.y2)) {
        return true;
    }
    return extents.x1 == 0.0 && extents.y1 == 0.0 && extents.x2 == 0.0 && extents.y2 == 0.0;
}

CArtistManager::CArtistManager(CFeatureManager& featureManager,
                               CSelectionManager& selectionManager,
                               CFeatureSymbology& symbology)
    : m_features(featureManager)
    , m_selection(selectionManager)
    , m_symbology(symbology)
{
    // No Map window exists yet when the document makes its managers: the
    // view attaches itself when it is made.
    m_coordinateSubscription = GetCommonSettings().GetCoordSysSettings().SubscribeScoped(
        this, &CArtistManager::OnCoordinateSystemChanged);
}

CArtistManager::~CArtistManager()
{
    // The subscription goes first, so that no coordinate change reaches a manager half taken down.
    // The backgrounds are detached before they are destroyed. Resetting the context object drops a
    // close still waiting in the timer, whose lambda holds this manager's pointer.
    m_coordinateSubscription = {};
    Detach(false);
    m_backgrounds.reset();
    m_context.reset();
}

// ---------------------------------------------------------------------------
// Attaching and detaching

bool CArtistManager::AttachView(tMapViewLink& view)
{
    // A second attach replaces the first view but keeps the backgrounds, which are attached to the
    // new one further down.
    if (m_view != nullptr) {
        Detach(false);
    }
    // Set before any artist is activated, because OnArtistAdded ignores an artist that reports
    // itself while there is no view.
    m_view = &view;
    tBufferedArtistView& artists = view.GetArtistView();
    m_highlight = std::make_unique<tSelectionArtist>(artists);
    artists.AddArtist(m_highlight.get(), kHighlightOrder);
    m_selectionSubscription = m_selection.GetSelectionNotifier().SubscribeScoped(
        this, &CArtistManager::OnSelectionChanged);

    // The list is made before its artist, which is handed a reference to it and must not outlive
    // it.
    m_surveyList = std::make_unique<tMapDisplayList>();
    m_survey =
        std::make_unique<CSurveyArtist>(m_features, m_selection, m_symbology, *this, *m_surveyList);
    if (m_waypointFactory) {
        m_waypointList = std::make_unique<tMapDisplayList>();
        m_waypoints = m_waypointFactory(*this, *m_waypointList);
        // A factory may decline by returning null. The list is then dropped too, and the later
        // steps skip the waypoints.
        if (!m_waypoints) {
            m_waypointList.reset();
        }
    }
    // A failure returns with the view and the artists made so far still in place; a later Detach
    // takes them down.
    if (!m_survey->Activate(true)) {
        return false;
    }
    if (m_waypoints && !m_waypoints->Activate(true)) {
        return false;
    }
    if (m_backgrounds) {
        m_backgrounds->AttachView(view);
    }
    // Brings the highlight, the view and the new artists to the selection that already exists.
    // Null says there is no previous one.
    OnSelectionChanged(nullptr);
    return true;
}

// Deactivates the artist while it is still whole and the view is still known, so that a call to
// OnArtistRemoved from it takes effect. Either pointer may be null already.
template <class TArtist>
void CArtistManager::DropArtist(std::unique_ptr<TArtist>& artist,
                                std::unique_ptr<tDisplayList>& list)
{
    if (artist) {
        artist->Deactivate();
        // The artist first: its drawing thread stops with it, then nothing
        // reads the list.
        artist.reset();
    }
    list.reset();
}

void CArtistManager::DetachView(bool deleteBackgrounds)
{
    Detach(deleteBackgrounds);
}

void CArtistManager::Detach(bool deleteBackgrounds)
{
    // The view pointer is cleared last, because OnArtistRemoved does nothing without it and the
    // view would keep a pointer to a destroyed artist. The highlight does not come through the
    // host, so it is removed by hand before it is destroyed.
    if (m_view != nullptr) {
        if (m_backgrounds) {
            m_backgrounds->DetachView();
        }
        DropArtist(m_waypoints, m_waypointList);
        DropArtist(m_survey, m_surveyList);
        m_selectionSubscription = {};
        if (m_highlight) {
            m_view->GetArtistView().RemoveArtist(m_highlight.get());
            m_highlight.reset();
        }
        m_view = nullptr;
    }
    // This stands outside the test for a view, so the backgrounds can be deleted when no Map
    // window is attached.
    if (deleteBackgrounds) {
        m_backgrounds.reset();
    }
}

// ---------------------------------------------------------------------------
// The artists' host

tExtents CArtistManager::ArtistExtents(const tLarunArtist* artist) const
{
    if (m_view == nullptr || artist == nullptr) {
        return tExtents(0);
    }
    return m_view->GetArtistView().GetArtistExtents(artist);
}

void CArtistManager::OnArtistAdded(tLarunArtist* artist, bool fit)
{
    if (m_view == nullptr || artist == nullptr) {
        return;
    }
    tBufferedArtistView& view = m_view->GetArtistView();
    // The artist is recognised by its address, so m_waypoints must be assigned before the artist
    // reports itself. Any other artist is given the survey's order.
    const bool waypoints = artist == m_waypoints.get();
    view.AddArtist(artist, waypoints ? kWaypointOrder : kSurveyOrder);
    if (fit && (waypoints || artist == m_survey.get())) {
        FitToArtist(view, artist);
    }
    if (!IsExtentsEmpty(ArtistExtents(artist))) {
        InvalidateView(false);
    }
}

void CArtistManager::OnArtistRemoved(tLarunArtist* artist)
{
    if (m_view == nullptr || artist == nullptr) {
        return;
    }
    // Asked before the removal, while the view still has the artist. One that showed something
    // leaves old pixels behind, so the view is then erased as well.
    const bool wasEmpty = IsExtentsEmpty(ArtistExtents(artist));
    m_view->GetArtistView().RemoveArtist(artist);
    if (!wasEmpty) {
        InvalidateView(true);
    }
}

void CArtistManager::RedrawRect(const plat::RECT& rect)
{
    if (m_view == nullptr) {
        return;
    }
    // The corners may come in either order, and right and bottom are exclusive while QRect's
    // corners are inclusive. Left 30 and right 10 give columns 10 to 29; equal sides give an empty
    // area.
    const QRect area =
        QRect(QPoint(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom)),
              QPoint(std::max(rect.left, rect.right) - 1, std::max(rect.top, rect.bottom) - 1));
    if (area.isEmpty()) {
        return;
    }
    tBufferedArtistView& view = m_view->GetArtistView();
    view.AddPending(area);
    view.GetWindow().Invalidate(area, false);
}

void CArtistManager::InvalidateView(bool erase)
{
    if (m_view == nullptr) {
        return;
    }
    tBufferedArtistView& view = m_view->GetArtistView();
    view.UpdateClientRect();
    // The buffered view has its artists draw only what is pending: without
    // this the window would show their old pictures again.
    view.MarkAllPending();
    view.GetWindow().Invalidate(QRect(QPoint(0, 0), view.GetWindow().GetClientSize()), erase);
}

void CArtistManager::CloseMapWindow()
{
    // Several requests before the timer fires, for example from two artists failing on the same
    // event, lead to a single close.
    if (m_closePosted || !m_context) {
        return;
    }
    m_closePosted = true;
    // The zero timer runs from the event loop, after the calling artist has returned. The flag is
    // cleared before the close so that later requests count again, and the window is checked then
    // because it may have been closed in between.
    QTimer::singleShot(0, m_context.get(), [this] {
        m_closePosted = false;
        if (m_mapWindow.close && IsMapWindowOpen()) {
            (void)m_mapWindow.close();
        }
    });
}

bool CArtistManager::IsMapWindowOpen() const
{
    return m_mapWindow.isOpen && m_mapWindow.isOpen();
}

// ---------------------------------------------------------------------------
// Fitting

void CArtistManager::FitToArtist(tArtistView& view, tLarunArtist* artist)
{
    // With no full extents to go by, the choice is left to the view. Otherwise the survey zooms to
    // its own data, and the waypoints are zoomed to only while the survey has none, so that adding
    // them does not move the user away from the survey.
    if (IsExtentsEmpty(view.GetFullExtents(false))) {
        view.ZoomToFullExtents();
        return;
    }
    const tExtents survey = ArtistExtents(m_survey.get());
    if (artist == m_survey.get()) {
        if (!IsExtentsEmpty(survey)) {
            view.ZoomToExtents(survey);
        }
        return;
    }
    if (IsExtentsEmpty(survey)) {
        const tExtents waypoints = ArtistExtents(m_waypoints.get());
        if (!IsExtentsEmpty(waypoints)) {
            view.ZoomToExtents(waypoints);
        }
    }
}

void CArtistManager::FitViewIfNoData(tArtistView& view)
{
    if (IsExtentsEmpty(ArtistExtents(m_survey.get()))
        && IsExtentsEmpty(ArtistExtents(m_waypoints.get()))) {
        view.ZoomToFullExtents();
    }
}

bool CArtistManager::HasShownBackground() const
{
    return m_backgrounds && m_backgrounds->HasShownBackground();
}

bool CArtistManager::ConfirmCoordinateSystemChange() const
{
    // Any answer other than Yes, including closing the box, counts as a refusal.
    return CMessage::WarningQuestion(LoadResString(kQuestionBackgrounds), GetMessageOwner()).Show()
           == plat::IDYES;
}

void CArtistManager::RefreshSurveyDisplay()
{
    if (!m_surveyList) {
        return;
    }
    // The extents are brought up to date before the repaint is asked for, so that the new picture
    // is not drawn from the old ones.
    m_surveyList->RecomputeLayerExtents();
    InvalidateView(true);
}

// ---------------------------------------------------------------------------
// The tools' questions

void CArtistManager::SelectAt(const tExtents& rect, tArtistView& /*view*/, bool anyVertex)
{
    // An empty rectangle clears the selection. Otherwise the survey is asked first and the
    // waypoints only when it finds nothing, so a survey hit wins even where a waypoint lies
    // nearer.
    if (IsExtentsEmpty(rect) || rect.IsEmpty()) {
        m_selection.ClearSelection();
        return;
    }
    if (m_survey && m_survey->SelectNearest(rect, m_survey->GetScreenPort(), anyVertex)) {
        return;
    }
    if (m_waypoints && m_waypoints->SelectNearest(rect, m_waypoints->GetScreenPort(), anyVertex)) {
        return;
    }
    // A place off the data lies on the map's plane: height 0 above mean sea
    // level (none with the ellipsoid as the altitude reference).
    const QPointF centre = rect.Centre();
    const tCommonSettings& settings = GetCommonSettings();
    const CtPosition position = settings.GetCoordSysSettings().DisplayToPosition(
        tPoint3(centre.x(), centre.y(), 0.0), settings.GetUnitsSettings().GetAltitudeReference());
    // The position is a local variable, so the pointer is good only during this call.
    m_selection.SelectPoint(&position);
}

// Returns -1 without notifying anyone when neither a feature nor a waypoint is selected, and 0
// once the listeners have been told.
int CArtistManager::OpenSelection()
{
    if (m_selection.GetSelectedFeature() == nullptr && m_selection.GetSelectedWaypointIndex() < 0) {
        return -1;
    }
    // The notifier delivers a copy of the selection.
    m_selection.GetOpenNotifier().Notify(const_cast<tSelection*>(m_selection.GetSelection()));
    return 0;
}

QPointF CArtistManager::SnapToData(const tExtents& rect, tArtistView& /*view*/)
{
    // An empty rectangle gives unset coordinates, which the caller has to test for. Otherwise
    // there is always a point: the survey's, else a waypoint's, else the centre of the rectangle.
    if (IsExtentsEmpty(rect) || rect.IsEmpty()) {
        return {kUnset, kUnset};
    }
    tPoint3 point;
    if (m_survey && m_survey->FindNearestPoint(rect, m_survey->GetScreenPort(), point)) {
        return {point.x, point.y};
    }
    if (m_waypoints && m_waypoints->FindNearestPoint(rect, m_waypoints->GetScreenPort(), point)) {
        return {point.x, point.y};
    }
    return rect.Centre();
}

void CArtistManager::DeleteFeaturesInRect(const tExtents& rect, tArtistView& /*view*/)
{
    if (IsExtentsEmpty(rect) || rect.IsEmpty()) {
        return;
    }
    tHitList hits;
    // Only survey data is collected, so waypoints in the rectangle are not deleted. Without a
    // survey artist the list stays empty and the user gets the message that there is nothing to
    // delete.
    if (m_survey) {
        (void)m_survey->CollectInRect(rect, m_survey->GetScreenPort(), hits, m_features);
    }
    if (hits.empty()) {
        (void)CMessage::Information(LoadResString(kMessageNothingToDelete), GetMessageOwner())
            .Show();
        return;
    }
    if (CMessage::Question(LoadResString(kQuestionDelete), GetMessageOwner()).Show()
        != plat::IDYES) {
        return;
    }
    const plat::WaitCursor wait;
    for (const tHitEntry& hit : hits) {
        tFeature* feature = m_features.GetFeature(hit.key);
        if (feature == nullptr) {
            continue;  // a key that no longer gives a feature
        }
        feature->DeletePositions(hit.numbers);
        // Each feature obtained from GetFeature is given back here; the null case above has
        // nothing to release.
        m_features.ReleaseFeature(feature);
    }
}

// ---------------------------------------------------------------------------
// Notifications

void CArtistManager::OnSelectionChanged(tSelection* previous)
{
    if (m_view == nullptr) {
        return;
    }
    tBufferedArtistView& view = m_view->GetArtistView();
    // The lock is taken only to read how many drawings are under way, and released at once so that
    // it is not held during the calls below. The highlight is told whether that count was 0.
    const int drawing = view.LockUpdateCount();
    view.UnlockUpdateCount();
    if (m_highlight) {
        m_highlight->SetPoint(m_selection.GetSelectedPoint(), drawing == 0);
    }
    m_view->FollowSelection();
    const tSelection* current = m_selection.GetSelection();
    if (m_survey) {
        m_survey->OnSelectionChanged(previous, current);
    }
    if (m_waypoints) {
        m_waypoints->OnSelectionChanged(previous, current);
    }
}

void CArtistManager::OnCoordinateSystemChanged(std::uint8_t /*change*/)
{
    // The three flags steer the rest: hadData false allows a refit at the end, carry lets the
    // artists convert, and ok false rules the refit out. If the view loses its region and the user
    // answers Yes, the artists convert and the map is refitted; on No, the window closes and both
    // are skipped.
    bool hadData = false;
    bool ok = true;
    bool carry = true;
    if (m_view != nullptr) {
        hadData = m_view->HasMapData();
        if (!m_view->OnCoordinateSystemChanged()) {
            if (CMessage::WarningQuestion(LoadResString(kQuestionRegionLost), GetMessageOwner())
                    .Show()
                == plat::IDYES) {
                hadData = false;  // refitted at the end
            } else {
                CloseMapWindow();
                carry = false;
                ok = false;
            }
        }
    }
    if (carry && m_view != nullptr) {
        if (m_highlight) {
            m_highlight->SetPoint(m_selection.GetSelectedPoint(), false);
        }
        // Both results are worked out before they are tested, so the waypoints are converted even
        // when the survey fails.
        const bool survey = !m_survey || m_survey->OnCoordinateSystemChanged();
        const bool waypoints = !m_waypoints || m_waypoints->OnCoordinateSystemChanged();
        if (!survey || !waypoints) {
            CloseMapWindow();
            ok = false;
        }
    }
    // The backgrounds are told in every case, also with no view or with a close pending, because
    // they may be shown in a later Map window.
    if (m_backgrounds) {
        m_backgrounds->OnCoordinateSystemChanged();
    }
    // An ordinary change keeps the region the user was looking at. The refit is for a region given
    // up above, or for data that the map did not have before the change.
    if (ok && m_view != nullptr && m_view->HasMapData() && !hadData) {
        m_view->GetArtistView().ZoomToFullExtents();
    }
}
