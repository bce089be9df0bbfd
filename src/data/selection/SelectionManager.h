#pragma once

#include "core/notify/Notifier.h"
#include "data/selection/Selection.h"

#include <cstdint>
#include <memory>

class CFeatureManager;
class tSelectableWaypoints;
class tCoordSysSettings;
class tFeature;

/// The document's one selection: nothing, a point on the map, a waypoint,
/// or a feature with one of its vertices. Every select and clear ends in
/// one change:
/// 1. the veto flag is cleared;
/// 2. the new object (or null) goes out on the changing notifier;
/// 3. when a subscriber vetoed (VetoSelectionChange), the new object is
///    dropped and nothing changed;
/// 4. otherwise it becomes current, the previous object (or null) goes out
///    on the changed notifier, and the previous object is deleted (which
///    releases its feature).
///
/// It follows the data file (loaded: it watches the feature manager;
/// closed: it stops; closing: a feature selection is cleared), the feature
/// manager (deleted, undeleted and changed features reselect or clear),
/// the waypoint list (a changed waypoint reselects, a deleted one or all
/// of them gone clears) and the coordinate system (the point takes the new
/// system).
///
/// User-interface thread only.
class CSelectionManager
{
public:
    /// The waypoint list and the coordinate-system settings may be null:
    /// then no waypoint can be selected, and points are in WGS 84.
    CSelectionManager(CFeatureManager& featureManager,
                      tSelectableWaypoints* waypointList,
                      tCoordSysSettings* coordinateSystem);
    ~CSelectionManager();
    CSelectionManager(const CSelectionManager&) = delete;
    CSelectionManager& operator=(const CSelectionManager&) = delete;

    /// Selects the feature (null: nothing changes) with the vertex: the
    /// point is that position's as shown; a vertex index below 0 or beyond
    /// the last position becomes -1 with a blank point.
    void SelectFeature(tFeature* feature, std::int32_t vertexIndex);
    /// The feature of the entry; an entry that gives none changes nothing.
    void SelectFeatureByIndex(std::int32_t entryIndex, std::int32_t vertexIndex);
    /// Another vertex of the selected feature; nothing without one.
    void SelectVertex(std::int32_t vertexIndex);
    /// The waypoint's position in the current system; an index that gives
    /// none changes nothing.
    void SelectWaypoint(std::int32_t waypointIndex);
    /// A copy of the position; null selects a blank point.
    void SelectPoint(const CtPosition* position);
    void ClearSelection();
    /// The selected feature and vertex again, so the point follows an edit.
    void Reselect();
    void ReselectWaypoint();
    /// For subscribers of the changing notifier: the change does not happen.
    void VetoSelectionChange() { m_veto = true; }

    [[nodiscard]] tFeature* GetSelectedFeature() const;
    [[nodiscard]] std::int32_t GetSelectedFeatureIndex() const;
    [[nodiscard]] std::int32_t GetSelectedVertexIndex() const;
    [[nodiscard]] std::int32_t GetSelectedWaypointIndex() const;
    /// The point of any selection; null without one.
    [[nodiscard]] const CtPosition* GetSelectedPoint() const;
    /// The current selection object; null without one.
    [[nodiscard]] const tSelection* GetSelection() const { return m_selection.get(); }

    [[nodiscard]] tSelectionNotifier& GetChangingNotifier() { return *m_changing; }
    [[nodiscard]] tSelectionNotifier& GetSelectionNotifier() { return *m_changed; }
    /// Sent on by the map's select tool when a selection is double-clicked.
    [[nodiscard]] tSelectionNotifier& GetOpenNotifier() { return *m_open; }

private:
    /// Steps 1-4 of a change; takes the new object.
    void ChangeSelection(std::unique_ptr<tSelection> selection);
    [[nodiscard]] CtCoordinateSystem CurrentSystem() const;
    [[nodiscard]] const tFeatureSelection* FeatureSelection() const;
    [[nodiscard]] const tWaypointSelection* WaypointSelection() const;

    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    void OnFeatureEvent(std::int32_t code, tFeature* feature, std::int32_t value);
    void OnWaypointEvent(std::int32_t code, std::int32_t value);
    void OnCoordinateSystemChanged(std::uint8_t change);

    CFeatureManager& m_featureManager;
    tSelectableWaypoints* m_waypointList;
    tCoordSysSettings* m_coordinateSystem;
    bool m_veto = false;
    std::unique_ptr<tSelectionNotifier> m_changing;
    std::unique_ptr<tSelection> m_selection;
    std::unique_ptr<tSelectionNotifier> m_changed;
    std::unique_ptr<tSelectionNotifier> m_open;
    tSubscription m_dataFileSubscription;
    tSubscription m_featureSubscription;
    tSubscription m_waypointSubscription;
    tSubscription m_coordinateSubscription;
};
