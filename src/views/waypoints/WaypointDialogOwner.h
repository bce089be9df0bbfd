#pragma once

#include "views/waypoints/KeptWaypoint.h"

#include <optional>

class CtPosition;
class QString;
class tPositionEntryData;

/// What the New and Edit Waypoint dialogs ask of the window that opened them
/// (Waypoint Properties in the program, a recording owner in tests).
class tWaypointDialogOwner
{
public:
    /// Adds a new waypoint to the list; false when the list refuses it.
    virtual bool AddWaypoint(const tPositionEntryData& record) = 0;
    /// The current waypoint gets the name and the position's primary
    /// latitude/longitude/height triple.
    virtual bool UpdateCurrentWaypoint(const QString& name, const CtPosition& position) = 0;
    /// The current local time as "ddhhmmss".
    [[nodiscard]] virtual QString MakeDefaultWaypointName() const = 0;
    /// True when x, y or z of the position's primary triple is unset.
    [[nodiscard]] virtual bool IsPositionUnset(const CtPosition& position) const = 0;
    /// Refills the list, selects the current waypoint and brings the
    /// owner's frame back after the dialog closed.
    virtual bool RefreshAfterDialog() = 0;

protected:
    ~tWaypointDialogOwner() = default;
};

/// The waypoint manager's position-from-selection flag: while it is set, a
/// position selected elsewhere is copied into an open waypoint dialog. The
/// setter takes the map's update lock when set and returns it when cleared.
class tWaypointSelectionFlag
{
public:
    virtual void SetPositionFromSelection(bool on) = 0;
    [[nodiscard]] virtual bool IsPositionFromSelection() const = 0;

protected:
    ~tWaypointSelectionFlag() = default;
};

/// The New and Edit Waypoint dialogs as their owner and the waypoint
/// manager reach them once the window manager has opened them.
class tWaypointDialogTarget
{
public:
    /// Readies the dialog for the owner it reports to, with the waypoint
    /// manager's map flag (null: the dialog keeps the box's state itself),
    /// for a new waypoint (true) or for editing the owner's current one.
    virtual void Setup(tWaypointDialogOwner& owner, tWaypointSelectionFlag* flag, bool newMode) = 0;
    /// The name shown, without its number prefix; not modified.
    virtual void LoadName(const QString& name) = 0;
    /// The waypoint's name and point (latitude, longitude, height); not
    /// modified.
    virtual void LoadWaypoint(const tPositionEntryData& waypoint) = 0;
    /// A position selected elsewhere while the position-from-selection
    /// flag is set; modified.
    virtual void OnSelectedPoint(const CtPosition& position) = 0;
    /// Cancel: asks about pending changes; true when the dialog closed.
    virtual bool Close() = 0;
    /// The program ends with no one there to answer: closes without a
    /// question, and answers what was typed when it had changes not saved
    /// (its file and edited waypoint left for the caller to fill in).
    virtual std::optional<tKeptWaypoint> CloseUnattended() = 0;
    /// Shows the kept name and coordinates as typed, the entry's time kept;
    /// modified. After Setup.
    virtual void Restore(const tKeptWaypoint& kept) = 0;
    /// The current coordinate system, the units or the display style
    /// changed: the panels are labelled and shown again.
    virtual void OnCoordSysChanged() = 0;
    virtual void OnUnitsChanged() = 0;
    virtual void OnDisplayStyleChanged() = 0;
    /// The map's data changed: the map box is enabled when the map has
    /// data; true when it is.
    virtual bool UpdateMapCheck() = 0;

protected:
    ~tWaypointDialogTarget() = default;
};
