/*
 * Keeps the list of time zones in a text file and converts offsets between the forms involved. The
 * file holds decimal hours ("5.50"), while an entry holds the text "h:mm" ("5:30").
 * ParseTimeZoneList goes from hours to that text; FormatTimeZoneList goes back through
 * ParseZoneOffset and a time span. ReadTimeZoneList and WriteTimeZoneList add the file access
 * around these two, and InstallDefaultTimeZoneList writes the built-in list where no file exists
 * yet.
 */
#include "core/text/TimeZoneList.h"

#include "comui/fields/TimeSpanField.h"
#include "platform/kernel/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <cstdlib>

namespace {

/// The leading decimal number of hours of an offset text, or false.
bool ReadDecimalHours(const QString& text, double& hours)
{
    // The pattern is tied to the start of the text only, so anything after the number is ignored:
    // "5.5 h" reads as 5.5. "5." and ".5" are numbers too, but a lone sign or point is not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    bool ok = false;
    hours = match.captured(0).toDouble(&ok);
    // The limit keeps the later conversion to whole minutes in a small range; 1000 itself is
    // already refused.
    return ok && std::isfinite(hours) && std::fabs(hours) < 1000.0;
}

/// The offset in decimal hours as the list file writes it ("5.50").
QString DecimalHoursText(const CtTimeSpan& offset)
{
    CtTimeSpanField field(offset);
    field.SetUnitText(QStringLiteral("h"));
    field.SetOption(CtTimeSpanField::kSigned);
    field.SetOption(CtTimeSpanField::kNoUnitText);
    return field.GetText();
}

}  // namespace

QString TimeZoneListPath()
{
    return plat::ProfilePath(QStringLiteral("timezone.ini"));
}

QString FormatZoneOffset(const CtTimeSpan& offset)
{
    // An unset offset never reaches the field, so the caller gets an empty text and not the
    // field's own way of writing an unset value.
    if (offset.IsUnset()) {
        return {};
    }
    CtTimeSpanField field(offset);
    field.SetOption(CtTimeSpanField::kSigned);
    field.SetOption(CtTimeSpanField::kHoursMinutes);
    field.SetOption(CtTimeSpanField::kNoUnitText);
    return field.GetText();
}

CtTimeSpan ParseZoneOffset(const QString& text)
{
    CtTimeSpanField field;
    // A fixed pattern that the field reads back: it is never refused.
    static_cast<void>(field.SetPattern(QStringLiteral("h':'mm")));
    field.SetOption(CtTimeSpanField::kSigned);
    // Refused text gives an unset span, which FormatTimeZoneList tests for to leave the entry out.
    if (!field.SetText(text.trimmed())) {
        return {};
    }
    return field.GetSpan();
}

std::vector<tZoneListEntry> ParseTimeZoneList(const QByteArray& content)
{
    std::vector<tZoneListEntry> entries;
    // Splitting at LF leaves the CR of a CR LF line at its end, where trimming the offset part
    // removes it. The empty piece after a final LF has no colon and is skipped.
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        // Trimming also takes off the padding that FormatTimeZoneList writes. An empty name
        // becomes a single blank, and "A" becomes "A ".
        QString name = line.left(colon).trimmed();
        if (name.size() < 2) {
            name += QLatin1Char(' ');
        }
        double hours = 0.0;
        if (!ReadDecimalHours(line.mid(colon + 1).trimmed(), hours)) {
            // This ends the whole list, unlike a line without a colon: later lines are dropped
            // even if they would read, and the entries found so far are kept.
            break;
        }
        // Rounding to whole minutes comes before the split into hours and minutes, so a carry
        // reaches the hours: 1.999 is 119.94 minutes, rounded to 120, and gives "2:00" and not
        // "1:60".
        const long long minutes = std::llround(std::fabs(hours) * 60.0);
        // The minutes have lost their sign, so it is put in front as text; otherwise -0.50 would
        // come out as "0:30". An offset that rounds to nothing, such as -0.001, gets no minus.
        const QString sign = hours < 0.0 && minutes != 0 ? QStringLiteral("-") : QString();
        entries.push_back({name, sign
                                     + QStringLiteral("%1:%2")
                                           .arg(minutes / 60)
                                           .arg(minutes % 60, 2, 10, QLatin1Char('0'))});
    }
    return entries;
}

QByteArray FormatTimeZoneList(const std::vector<tZoneListEntry>& entries)
{
    QByteArray out;
    for (const tZoneListEntry& entry : entries) {
        const CtTimeSpan offset = ParseZoneOffset(entry.offsetText);
        // Skipping the entry here matters because ParseTimeZoneList stops at the first offset that
        // is not a number, which would hide the zones after it.
        if (offset.IsUnset()) {
            continue;
        }
        // The padding does not cut: a name longer than 20 characters is written whole and moves
        // the colon to the right.
        out += entry.name.leftJustified(20).toUtf8();
        out += ':';
        out += DecimalHoursText(offset).rightJustified(6).toUtf8();
        out += '\n';
    }
    return out;
}

bool ReadTimeZoneList(const QString& path, std::vector<tZoneListEntry>& entries)
{
    // Cleared before the open, so that a failure does not leave the caller's earlier entries in
    // place.
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = file.readAll();
    entries = ParseTimeZoneList(content);
    // Tested after parsing, so a read error still hands over the entries from the part that was
    // read.
    return file.error() == QFileDevice::NoError;
}

bool WriteTimeZoneList(const QString& path, const std::vector<tZoneListEntry>& entries)
{
    // The text goes to a temporary file that replaces the real one only in commit(); leaving early
    // keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(FormatTimeZoneList(entries));
    // commit() also fails when an earlier write failed, so the result of write() needs no test of
    // its own.
    return file.commit();
}

std::vector<tZoneListEntry> DefaultTimeZoneList()
{
    // The offsets must be in the form ParseZoneOffset reads, or the entry would be missing from
    // the written file. The order here is the order in the file: UTC, then west to -12:00, then
    // east to 13:00.
    return {
        {QStringLiteral("UTC"), QStringLiteral("0:00")},
        {QStringLiteral("Azores"), QStringLiteral("-1:00")},
        {QStringLiteral("Mid-Atlantic"), QStringLiteral("-2:00")},
        {QStringLiteral("Brasilia"), QStringLiteral("-3:00")},
        {QStringLiteral("Newfoundland"), QStringLiteral("-3:30")},
        {QStringLiteral("Atlantic"), QStringLiteral("-4:00")},
        {QStringLiteral("Eastern"), QStringLiteral("-5:00")},
        {QStringLiteral("Central"), QStringLiteral("-6:00")},
        {QStringLiteral("Mountain"), QStringLiteral("-7:00")},
        {QStringLiteral("Pacific"), QStringLiteral("-8:00")},
        {QStringLiteral("Alaska"), QStringLiteral("-9:00")},
        {QStringLiteral("Hawaii"), QStringLiteral("-10:00")},
        {QStringLiteral("Samoa"), QStringLiteral("-11:00")},
        {QStringLiteral("Dateline West"), QStringLiteral("-12:00")},
        {QStringLiteral("Central Europe"), QStringLiteral("1:00")},
        {QStringLiteral("Eastern Europe"), QStringLiteral("2:00")},
        {QStringLiteral("Moscow"), QStringLiteral("3:00")},
        {QStringLiteral("Tehran"), QStringLiteral("3:30")},
        {QStringLiteral("Gulf"), QStringLiteral("4:00")},
        {QStringLiteral("Kabul"), QStringLiteral("4:30")},
        {QStringLiteral("Pakistan"), QStringLiteral("5:00")},
        {QStringLiteral("India"), QStringLiteral("5:30")},
        {QStringLiteral("Nepal"), QStringLiteral("5:45")},
        {QStringLiteral("Bangladesh"), QStringLiteral("6:00")},
        {QStringLiteral("Myanmar"), QStringLiteral("6:30")},
        {QStringLiteral("Indochina"), QStringLiteral("7:00")},
        {QStringLiteral("China"), QStringLiteral("8:00")},
        {QStringLiteral("Japan"), QStringLiteral("9:00")},
        {QStringLiteral("Central Australia"), QStringLiteral("9:30")},
        {QStringLiteral("Eastern Australia"), QStringLiteral("10:00")},
        {QStringLiteral("Solomon Islands"), QStringLiteral("11:00")},
        {QStringLiteral("New Zealand"), QStringLiteral("12:00")},
        {QStringLiteral("Tonga"), QStringLiteral("13:00")},
    };
}

bool InstallDefaultTimeZoneList()
{
    const QString path = TimeZoneListPath();
    // A file that exists is left alone whatever it holds, so a changed list is not overwritten.
    if (QFileInfo::exists(path)) {
        return true;
    }
    // The folder has to exist before the write, as QSaveFile does not create it; mkpath also
    // succeeds when it is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    return WriteTimeZoneList(path, DefaultTimeZoneList());
}
