#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/fields/DistanceField.h"
#include "comui/fields/NumberField.h"
#include "comui/time/TimeZone.h"
#include "views/waypoints/Waypoint.h"

#include <QString>

#include <optional>
#include <vector>

class QObject;

/// Reads a text file of waypoints, one a line, in one of two formats:
///
/// - plain: `x y [height] ["name"]`, commas and tabs counting as blanks, the
///   numbers in the chosen coordinate system's units, the time now;
/// - dated: every line starts with six characters that are skipped, then
///   comma-separated fields (name, hemisphere, degrees, minutes, hemisphere,
///   degrees, minutes, height, date, time for a geographic file; name, -, y,
///   -, x, height, date, time for a grid file), the date and time
///   "dd-MMM-yy HH:mm:ss" in the program's time zone. A file is dated when
///   its first line starts with "#" and ends with "$".
///
/// Numbers are read with ".", "," or ":" as the decimal separator, never in
/// the user's locale. The text is UTF-8 when it is valid UTF-8, else
/// Windows-1252; a byte-order mark is skipped; lines end with LF, CR LF or
/// CR. Every failure is shown as an error box and ends the read; the
/// waypoints read so far are dropped, so a caller adds a file's waypoints
/// only when the whole file was read. User-interface thread.
class CAsciiWaypointImporter
{
public:
    /// The longest line read, in bytes; a longer one is faulty.
    static constexpr qsizetype kMaxLineBytes = qsizetype{64} * 1024;
    /// Names are cut to this many characters.
    static constexpr qsizetype kMaxNameLength = 12;

    /// `owner` owns the boxes; dated lines are read in `zone`.
    CAsciiWaypointImporter(QObject* owner, const CtTimeZone& zone);

    /// Reads the file at path with coordinates in `system`. True with the
    /// waypoints in `out` (in file order, indexes unset) when the whole
    /// file was read; false, `out` emptied, after the box that says why.
    [[nodiscard]] bool Run(const QString& path,
                           const CtCoordinateSystem& system,
                           std::vector<CWaypoint>& out);

    /// The file's bytes as text: UTF-8 when valid, else Windows-1252, a
    /// UTF-8 byte-order mark skipped.
    [[nodiscard]] static QString DecodeText(const QByteArray& bytes);
    /// Two-digit years: 69 to 99 are 1969 to 1999, 00 to 68 2000 to 2068.
    /// An unset time for anything but "dd-MMM-yy HH:mm:ss" with an English
    /// month name in any case.
    [[nodiscard]] static CtTime ParseDateTime(const QString& text, const CtTimeZone& zone);

private:
    struct tParsed
    {
        QString name;
        double x = kUnset;
        double y = kUnset;
        double height = kUnset;
        CtTime time;
    };

    [[nodiscard]] bool ParsePlain(const QString& line, tParsed& parsed);
    [[nodiscard]] bool ParseDated(const QString& line, tParsed& parsed);
    [[nodiscard]] bool ParseHorizontal(const QString& text, double& value);
    [[nodiscard]] bool ParseNumber(const QString& text, double& value);
    /// The parsed line's place as the waypoint's point; false when it does
    /// not convert.
    [[nodiscard]] bool ConvertPoint(const tParsed& parsed, tPoint3& point) const;
    void ShowLineError(qsizetype lineNumber, const QString& path) const;

    QObject* m_owner;
    CtTimeZone m_zone;
    CtCoordinateSystem m_system;
    bool m_geographic = false;
    CtDistanceField m_horizontal;
    CtDistanceField m_vertical;
    CtNumberField m_number;
};
