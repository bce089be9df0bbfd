#pragma once

#include "app/FrameHooks.h"

class CWaypointManager;
class QWidget;

/// The main frame's waypoint commands (107 Open, 109 New, 110 Close, 115
/// Import, the Waypoint Properties toggle and the question before a utility
/// starts) as hooks over the waypoint manager; `frame` owns their dialogs.
[[nodiscard]] tFrameHooks::tWaypoints MakeWaypointHooks(CWaypointManager& manager, QWidget* frame);
