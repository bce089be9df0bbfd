#pragma once

#include "core/notify/Notifier.h"
#include "mapview/artists/LarunArtist.h"

#include <cstdint>

class CSelectionManager;
class CWaypointList;

/// Draws the open waypoint file on the map: one point item per waypoint
/// that is not deleted, at its position in the current coordinate system,
/// keyed by the waypoint's index and drawn with the waypoint style (-3);
/// the selected waypoint drawn selected. It follows the list's events:
///
/// | event | action |
/// |---|---|
/// | 1 added, 4 | its item is made |
/// | 2 changed | its item is made again |
/// | 3 deleted | its item goes |
/// | 5 opened | activated with a full rebuild |
/// | 7 closed | deactivated and emptied |
///
/// A rebuild asks once whether to go on when a waypoint cannot be shown in
/// the current system; No stops it, and the artist stays inactive.
/// User-interface thread.
class CWaypointArtist : public tLarunArtist
{
public:
    /// The symbol key of the waypoints.
    static constexpr std::int32_t kStyleKey = -3;

    CWaypointArtist(CWaypointList& list,
                    CSelectionManager& selection,
                    CFeatureSymbology& symbology,
                    tArtistHost& host,
                    tDisplayList& displayList);
    ~CWaypointArtist() override;
    CWaypointArtist(const CWaypointArtist&) = delete;
    CWaypointArtist& operator=(const CWaypointArtist&) = delete;

    /// With a file open, the base's activation; without one, true.
    bool Activate(bool populate) override;
    /// Selects the waypoint of the picked item.
    void SelectVertex(tSurveyDrawable* drawable, int vertex) override;
    /// One item per waypoint, with a progress dialog for a list that has
    /// any; false when the user stopped or cancelled.
    bool Populate() override;
    /// The old waypoint's item drawn as not selected, the new one's as
    /// selected.
    void OnSelectionChanged(const tSelection* previous, const tSelection* current) override;

    /// The item of waypoint index, unless it has one, is deleted or cannot
    /// be shown.
    void AddWaypointItem(std::int32_t index);

private:
    void OnListEvent(std::int32_t code, std::int32_t index);
    /// The map coordinates of a waypoint's point; unset x or y when it
    /// cannot be shown there (asking the rebuild's question once).
    [[nodiscard]] tPoint3 ProjectWaypoint(const tPoint3& point);

    CSelectionManager& m_selection;
    CWaypointList& m_list;
    bool m_rebuilding = false;
    bool m_stop = false;
    tSubscription m_listSubscription;
};
