/*
 * Keeps one point item on the map for each waypoint that can be shown, with the waypoint's index
 * as the item's key. Populate goes through the whole list, while list events add, remake or remove
 * single items; both ways make items through AddWaypointItem. The flags m_rebuilding and m_stop
 * carry the user's answer from ProjectWaypoint back to Populate's loop.
 */
#include "views/waypoints/WaypointArtist.h"

#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "data/selection/Selection.h"
#include "data/selection/SelectionManager.h"
#include "mapview/artists/SurveyDrawable.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/WaypointList.h"

namespace {

// A null selection or one of another kind gives -1, so callers need only test for an index of 0 or
// more.
std::int32_t WaypointOf(const tSelection* selection)
{
    const auto* waypoint = dynamic_cast<const tWaypointSelection*>(selection);
    return waypoint != nullptr ? waypoint->GetWaypointIndex() : -1;
}

}  // namespace

CWaypointArtist::CWaypointArtist(CWaypointList& list,
                                 CSelectionManager& selection,
                                 CFeatureSymbology& symbology,
                                 tArtistHost& host,
                                 tDisplayList& displayList)
    : tLarunArtist(symbology, host, displayList)
    , m_selection(selection)
    , m_list(list)
{
    m_listSubscription = m_list.SubscribeScoped(this, &CWaypointArtist::OnListEvent);
}

CWaypointArtist::~CWaypointArtist()
{
    // The subscription ends before the rest of the artist is taken down, so no list event reaches
    // a half-destroyed object.
    m_listSubscription.Reset();
}

bool CWaypointArtist::Activate(bool populate)
{
    if (!m_list.IsOpen()) {
        return true;
    }
    return tLarunArtist::Activate(populate);
}

void CWaypointArtist::SelectVertex(tSurveyDrawable* drawable, int /*vertex*/)
{
    if (drawable != nullptr) {
        m_selection.SelectWaypoint(drawable->GetKey());
    }
}

tPoint3 CWaypointArtist::ProjectWaypoint(const tPoint3& point)
{
    // Only x and y are ever filled in; z stays unset in the result. A waypoint without x or y
    // returns early and never raises the question below.
    tPoint3 projected{kUnset, kUnset, kUnset};
    if (!IsSet(point.x) || !IsSet(point.y)) {
        return projected;
    }
    // The map is flat: a waypoint without a height is drawn all the same.
    const tPoint3 place{point.x, point.y, IsSet(point.z) ? point.z : 0.0};
    const tPoint3 display = GetCommonSettings().GetCoordSysSettings().PointToDisplay(place);
    projected.x = display.x;
    projected.y = display.y;
    // Clearing m_rebuilding before the box is shown limits the question to one per rebuild: later
    // waypoints that do not convert are left out silently. Outside a rebuild nothing is asked. An
    // answer other than Yes sets m_stop, which Populate reads after the current waypoint.
    if (m_rebuilding && (!IsSet(projected.x) || !IsSet(projected.y))) {
        m_rebuilding = false;
        const QString question = LoadResString(str::kMessageWaypointNotShown)
                                 + LoadResString(str::kQuestionContinueDrawing);
        m_stop = CMessage::WarningQuestion(question, GetMessageOwner()).Show() != plat::IDYES;
    }
    return projected;
}

void CWaypointArtist::AddWaypointItem(std::int32_t index)
{
    CWaypoint waypoint;
    // The order matters: the deleted mark is only meaningful once GetWaypoint has filled the
    // waypoint in.
    if (FindItem(index) != nullptr || !m_list.GetWaypoint(waypoint, index)
        || waypoint.IsDeleted()) {
        return;
    }
    const tPoint3 projected = ProjectWaypoint(waypoint.point);
    if (!IsSet(projected.x) || !IsSet(projected.y)) {
        return;
    }
    if (AddPointDrawable(index, kStyleKey, projected.x, projected.y, kUnset) == nullptr) {
        return;
    }
    // A remade item has lost its highlight, so the selected waypoint needs it set again here.
    if (m_selection.GetSelectedWaypointIndex() == index) {
        SetItemHighlight(index, true);
    }
}

bool CWaypointArtist::Populate()
{
    const std::int32_t count = m_list.GetCount();
    if (count == 0) {
        return true;
    }
    CProgress progress(GetMessageOwner(), count);
    progress.SetCaption(LoadResString(str::kCaptionDrawingWaypoints));
    progress.DisableCancel();
    m_rebuilding = true;
    // An answer left from an earlier rebuild would otherwise stop this one at its first waypoint.
    m_stop = false;
    bool complete = true;
    for (std::int32_t index = 0; index < count; ++index) {
        AddWaypointItem(index);
        progress.Step();
        if (progress.IsCancelled() || m_stop) {
            complete = false;
            break;
        }
    }
    m_rebuilding = false;
    progress.End();
    return complete && !m_stop;
}

void CWaypointArtist::OnSelectionChanged(const tSelection* previous, const tSelection* current)
{
    const std::int32_t before = WaypointOf(previous);
    const std::int32_t now = WaypointOf(current);
    if (before == now) {
        return;
    }
    // The item can be missing, as when the waypoint was deleted or does not convert, so both
    // changes look it up first.
    if (before >= 0 && FindItem(before) != nullptr) {
        SetItemHighlight(before, false);
    }
    if (now >= 0 && FindItem(now) != nullptr) {
        SetItemHighlight(now, true);
    }
}

void CWaypointArtist::OnListEvent(std::int32_t code, std::int32_t index)
{
    switch (code) {
    case CWaypointList::kEventAdded:
        AddWaypointItem(index);
        break;
    case CWaypointList::kEventChanged:
        // AddWaypointItem leaves an existing item alone, so without this removal the old position
        // would stay on the map.
        RemoveItem(index);
        AddWaypointItem(index);
        break;
    case CWaypointList::kEventDeleted:
        RemoveItem(index);
        break;
    case CWaypointList::kEventOpened:
        static_cast<void>(Activate(true));
        break;
    case CWaypointList::kEventClosed:
        Deactivate();
        break;
    default:
        break;
    }
}
