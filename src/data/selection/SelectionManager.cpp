/*
 * Turns select calls and outside events into one current selection object. The select methods
 * build a new object with its point in the current system and hand it to ChangeSelection, which
 * announces it and swaps it in. The handlers for file, feature and waypoint events go through the
 * same methods, so a reselect or clear they cause is announced and can be vetoed too. Only a
 * coordinate system change edits the current object in place. Feature events are followed from the
 * loading of the data file until it is closed.
 */
#include "data/selection/SelectionManager.h"

#include "core/settings/CoordSysSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectableWaypoints.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"

namespace {

// Events of the data file.
constexpr std::int32_t kFileLoaded = 5;
constexpr std::int32_t kFileClosed = 7;
constexpr std::int32_t kFileClosing = 10;

// Events of the feature manager about one position of a feature (value:
// its index), besides those of tFeatureEventCode.
constexpr std::int32_t kPositionChanged = 2;
constexpr std::int32_t kPositionRemoved = 3;

}  // namespace

CSelectionManager::CSelectionManager(CFeatureManager& featureManager,
                                     tSelectableWaypoints* waypointList,
                                     tCoordSysSettings* coordinateSystem)
    : m_featureManager(featureManager)
    , m_waypointList(waypointList)
    , m_coordinateSystem(coordinateSystem)
    , m_changing(std::make_unique<tSelectionNotifier>())
    , m_changed(std::make_unique<tSelectionNotifier>())
    , m_open(std::make_unique<tSelectionNotifier>())
{
    // Feature events are not subscribed here; OnDataFileEvent does that when the file reports that
    // it is loaded.
    m_dataFileSubscription =
        m_featureManager.GetDataFile().SubscribeScoped(this, &CSelectionManager::OnDataFileEvent);
    if (m_waypointList != nullptr) {
        m_waypointSubscription =
            m_waypointList->SubscribeScoped(this, &CSelectionManager::OnWaypointEvent);
    }
    if (m_coordinateSystem != nullptr) {
        m_coordinateSubscription = m_coordinateSystem->SubscribeScoped(
            this, &CSelectionManager::OnCoordinateSystemChanged);
    }
}

CSelectionManager::~CSelectionManager()
{
    // The subscriptions end first, so that no event reaches a handler while the selection is being
    // released.
    m_coordinateSubscription.Reset();
    m_waypointSubscription.Reset();
    m_featureSubscription.Reset();
    m_dataFileSubscription.Reset();
    // Nobody is told: the document and its views go together.
    m_selection.reset();
}

void CSelectionManager::SelectFeature(tFeature* feature, std::int32_t vertexIndex)
{
    plat::AssertUiThread();
    if (feature == nullptr) {
        return;
    }
    // Stays blank when there is no valid vertex, or when the position has no averaged value to
    // show.
    CtPosition point(CurrentSystem());
    const tPositionList& positions = feature->GetPositions();
    // With 4 positions the indexes 0 to 3 pass; 4 and -1 both end as -1 with the blank point.
    if (vertexIndex >= 0 && static_cast<std::size_t>(vertexIndex) < positions.size()) {
        const tPosition& position = *positions[static_cast<std::size_t>(vertexIndex)];
        const auto* averaged = position.GetKind() == tAveragedPosition::kKind
                                   ? static_cast<const tAveragedPosition*>(&position)
                                   : nullptr;
        // An averaged position with a count of 0 has no coordinates to show yet: the vertex stays
        // selected, but its point is blank.
        if (averaged == nullptr || averaged->GetAveragedCount() > 0) {
            point = position.GetCoordinates();
        }
    } else {
        vertexIndex = -1;
    }
    // The feature may come from the current selection, as in Reselect and SelectVertex. The new
    // object takes its own reference before ChangeSelection lets the old one go, so the feature is
    // held throughout.
    ChangeSelection(
        std::make_unique<tFeatureSelection>(m_featureManager, feature, vertexIndex, point));
}

void CSelectionManager::SelectFeatureByIndex(std::int32_t entryIndex, std::int32_t vertexIndex)
{
    plat::AssertUiThread();
    tFeature* feature = m_featureManager.GetFeature(entryIndex);
    if (feature == nullptr) {
        return;
    }
    SelectFeature(feature, vertexIndex);
    // Gives back the reference that came with GetFeature. The selection took one of its own, so
    // the feature stays while it is selected.
    m_featureManager.ReleaseFeature(feature);
}

void CSelectionManager::SelectVertex(std::int32_t vertexIndex)
{
    plat::AssertUiThread();
    if (const tFeatureSelection* selection = FeatureSelection()) {
        SelectFeature(selection->GetFeature(), vertexIndex);
    }
}

void CSelectionManager::SelectWaypoint(std::int32_t waypointIndex)
{
    plat::AssertUiThread();
    if (m_waypointList == nullptr) {
        return;
    }
    const std::optional<tPoint3> waypoint = m_waypointList->GetWaypoint(waypointIndex);
    if (!waypoint) {
        return;
    }
    // The list gives latitude in x and longitude in y; its height is not carried over, kUnset is
    // passed instead.
    CtPosition position(CurrentSystem());
    (void)position.SetLatLongHeight(waypoint->x, waypoint->y, kUnset);
    ChangeSelection(std::make_unique<tWaypointSelection>(position, waypointIndex));
}

void CSelectionManager::SelectPoint(const CtPosition* position)
{
    plat::AssertUiThread();
    // Null still produces a selection of kind kPoint, unlike ClearSelection, which leaves no
    // object at all.
    ChangeSelection(std::make_unique<tPointSelection>(
        position != nullptr ? *position : CtPosition(CurrentSystem())));
}

void CSelectionManager::ClearSelection()
{
    plat::AssertUiThread();
    ChangeSelection(nullptr);
}

void CSelectionManager::Reselect()
{
    plat::AssertUiThread();
    if (const tFeatureSelection* selection = FeatureSelection()) {
        // Goes through a complete change although feature and vertex are the same, so both
        // notifiers fire. The index is checked again on the way: with vertex 2 selected and only
        // two positions left, the result is vertex -1.
        SelectFeature(selection->GetFeature(), selection->GetVertexIndex());
    }
}

void CSelectionManager::ReselectWaypoint()
{
    plat::AssertUiThread();
    if (const tWaypointSelection* selection = WaypointSelection()) {
        // The position is fetched from the list again; if the list no longer knows the index, the
        // present selection stays.
        SelectWaypoint(selection->GetWaypointIndex());
    }
}

tFeature* CSelectionManager::GetSelectedFeature() const
{
    const tFeatureSelection* selection = FeatureSelection();
    return selection != nullptr ? selection->GetFeature() : nullptr;
}

std::int32_t CSelectionManager::GetSelectedFeatureIndex() const
{
    const tFeature* feature = GetSelectedFeature();
    return feature != nullptr ? feature->GetEntryIndex() : -1;
}

std::int32_t CSelectionManager::GetSelectedVertexIndex() const
{
    const tFeatureSelection* selection = FeatureSelection();
    return selection != nullptr ? selection->GetVertexIndex() : -1;
}

std::int32_t CSelectionManager::GetSelectedWaypointIndex() const
{
    const tWaypointSelection* selection = WaypointSelection();
    return selection != nullptr ? selection->GetWaypointIndex() : -1;
}

// The pointer leads into the current selection object, so it must not be kept past the next
// change.
const CtPosition* CSelectionManager::GetSelectedPoint() const
{
    return m_selection ? &m_selection->GetPosition() : nullptr;
}

void CSelectionManager::ChangeSelection(std::unique_ptr<tSelection> selection)
{
    // Cleared before the notification, so that a veto left from earlier cannot block this change.
    m_veto = false;
    // During this call the getters still answer the old selection; the new one is known only
    // through the event.
    m_changing->Notify(selection.get());
    if (m_veto) {
        return;
    }
    // The old object lives until the end of the method, so subscribers can compare both. When
    // waypoint 4 replaces a point, the changing event carries the waypoint, the changed event
    // carries the point, and GetSelection already answers the waypoint.
    std::unique_ptr<tSelection> previous = std::exchange(m_selection, std::move(selection));
    m_changed->Notify(previous.get());
}

CtCoordinateSystem CSelectionManager::CurrentSystem() const
{
    return m_coordinateSystem != nullptr ? m_coordinateSystem->GetHolder() : CtCoordinateSystem();
}

const tFeatureSelection* CSelectionManager::FeatureSelection() const
{
    // The kind decides whether the downcast is valid, so each class must answer a kind of its own.
    return m_selection && m_selection->GetKind() == tSelection::kFeature
               ? static_cast<const tFeatureSelection*>(m_selection.get())
               : nullptr;
}

const tWaypointSelection* CSelectionManager::WaypointSelection() const
{
    return m_selection && m_selection->GetKind() == tSelection::kWaypoint
               ? static_cast<const tWaypointSelection*>(m_selection.get())
               : nullptr;
}

void CSelectionManager::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    case kFileLoaded:
        // A repeated load event without a close in between keeps the existing subscription.
        if (!m_featureSubscription.IsActive()) {
            m_featureSubscription =
                m_featureManager.SubscribeScoped(this, &CSelectionManager::OnFeatureEvent);
        }
        break;
    case kFileClosed:
        m_featureSubscription.Reset();
        break;
    case kFileClosing:
        // Point and waypoint selections do not depend on the feature manager and stay; waypoints
        // are cleared by their own list's closing event.
        if (FeatureSelection() != nullptr) {
            ClearSelection();
        }
        break;
    default:
        break;
    }
}

void CSelectionManager::OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value)
{
    const tFeature* selected = GetSelectedFeature();
    // The null test matters: with nothing selected, an event without a feature would otherwise
    // count as a match.
    const bool isSelected = feature != nullptr && feature == selected;
    switch (code) {
    case kFeatureDeleted:
        if (isSelected) {
            // A deleted feature of this kind is dropped from the selection; one of another kind
            // stays selected and is only rebuilt.
            if (feature->GetKind() == tFeature::kNotInFeature) {
                ClearSelection();
            } else {
                Reselect();
            }
        }
        break;
    case kFeatureUndeleted:
        if (isSelected && GetSelectedVertexIndex() != -1) {
            Reselect();
        } else {
            // Reached for a feature that is not selected, and for the selected one when it had no
            // vertex. Both end at vertex 0, or at -1 if the feature has no positions.
            SelectFeature(feature, 0);
        }
        break;
    case kPositionChanged:
    case kPositionRemoved:
        if (isSelected && value == GetSelectedVertexIndex()) {
            Reselect();
        }
        break;
    case kFeatureChanged:
        if (isSelected) {
            Reselect();
        }
        break;
    default:
        break;
    }
}

void CSelectionManager::OnWaypointEvent(std::int32_t code, std::int32_t value)
{
    const tWaypointSelection* selection = WaypointSelection();
    if (selection == nullptr) {
        return;
    }
    // The index must match for a change or a deletion. The closing event carries no index, so it
    // clears whichever waypoint is selected.
    if (code == tSelectableWaypoints::kEventChanged && value == selection->GetWaypointIndex()) {
        ReselectWaypoint();
    } else if ((code == tSelectableWaypoints::kEventDeleted
                && value == selection->GetWaypointIndex())
               || code == tSelectableWaypoints::kEventClosing) {
        ClearSelection();
    }
}

void CSelectionManager::OnCoordinateSystemChanged(std::uint8_t /*change*/)
{
    if (m_selection) {
        // Neither notifier fires here; the selection object stays the same and only its point is
        // switched over.
        m_selection->GetPosition().SetCoordinateSystem(CurrentSystem());
    }
}
