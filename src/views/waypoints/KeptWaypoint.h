#pragma once

#include "comui/time/Time.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

/// A waypoint being typed in New or Edit Waypoint when the program was made
/// to end with no one there to save it (the quit signal): what the dialog
/// showed, as text, for the next start to offer again. It is kept in a
/// small file of the data folder beside the waypoint list's scratch file.
struct tKeptWaypoint
{
    /// The waypoint file the dialog was for.
    QString file;
    /// New Waypoint (true) or Edit Waypoint.
    bool newWaypoint = true;
    /// Edit: the edited waypoint's place among the file's live waypoints
    /// (a save writes those alone, in their order).
    std::int32_t liveIndex = -1;
    /// The name as shown (without its number prefix) and the three
    /// coordinates as typed, in the dialog's order.
    QString name;
    std::array<QString, 3> coordinates;
    /// New: when the entry began, the time its waypoint gets.
    CtTime time;
};

/// Writes the file at path anew; false, with the system's reason in
/// `reason` (when given), when it could not be written whole: nothing is
/// left of it then.
[[nodiscard]] bool WriteKeptWaypoint(const QString& path,
                                     const tKeptWaypoint& kept,
                                     QString* reason = nullptr);
/// The waypoint of the file at path; none for a missing, unreadable or
/// damaged file.
[[nodiscard]] std::optional<tKeptWaypoint> ReadKeptWaypoint(const QString& path);
