#pragma once

#include "core/notify/IdRefNotifier.h"
#include "core/values/Point3.h"

#include <cstdint>
#include <optional>

/// What the selection needs of the waypoint list (CWaypointList): the
/// position of a waypoint and the list's events, among them
///
/// | code | when | value |
/// |---|---|---|
/// | 2 | a waypoint changed | its index |
/// | 3 | a waypoint was deleted | its index |
/// | 6 | the list is about to close | - |
class tSelectableWaypoints : public tIdRefNotifier
{
public:
    static constexpr std::int32_t kEventChanged = 2;
    static constexpr std::int32_t kEventDeleted = 3;
    static constexpr std::int32_t kEventClosing = 6;

    /// The waypoint's latitude and longitude (radians) and height (metres,
    /// or 1e308); nothing when there is no such waypoint.
    [[nodiscard]] virtual std::optional<tPoint3> GetWaypoint(std::int32_t index) const = 0;
};
