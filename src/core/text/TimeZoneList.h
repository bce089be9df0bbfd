#pragma once

#include "comui/time/TimeSpan.h"

#include <QByteArray>
#include <QString>

#include <vector>

/// One zone of the list file "timezone.ini": its name and its offset as the
/// zone list shows it ("h:mm", "-0:30").
struct tZoneListEntry
{
    QString name;
    QString offsetText;

    bool operator==(const tZoneListEntry&) const = default;
};

/// The path of the list file in the Windows folder.
[[nodiscard]] QString TimeZoneListPath();

/// Reads a list file's text. Lines without ':' are skipped; the name is the
/// text before the first ':' without surrounding blanks, with one blank added
/// when it is shorter than two characters; the offset after it is a decimal
/// number of hours ("5.50", "-0.50", "3.5"). The first line whose offset does
/// not start with a number ends the list. LF and CR LF lines are both read.
[[nodiscard]] std::vector<tZoneListEntry> ParseTimeZoneList(const QByteArray& content);

/// The list as the file holds it: "%-20s:%6s\n" of the name and the offset
/// in decimal hours ("5.75"). An entry whose offset text does not read as
/// "h:mm" is left out.
[[nodiscard]] QByteArray FormatTimeZoneList(const std::vector<tZoneListEntry>& entries);

/// Reads the file; false when it cannot be opened (the list is then empty)
/// or read (the list holds what was read).
[[nodiscard]] bool ReadTimeZoneList(const QString& path, std::vector<tZoneListEntry>& entries);
/// Rewrites the file whole; false, leaving the old file, on an error.
[[nodiscard]] bool WriteTimeZoneList(const QString& path,
                                     const std::vector<tZoneListEntry>& entries);

/// The zones the program ships with.
[[nodiscard]] std::vector<tZoneListEntry> DefaultTimeZoneList();
/// Puts the shipped list in place when the list file is missing. False when
/// it was missing and could not be written.
[[nodiscard]] bool InstallDefaultTimeZoneList();

/// An offset as "h:mm" with its sign ("-5:00", "5:45"); empty when unset.
[[nodiscard]] QString FormatZoneOffset(const CtTimeSpan& offset);
/// Reads "h:mm" with an optional sign; unset when it does not read.
[[nodiscard]] CtTimeSpan ParseZoneOffset(const QString& text);
