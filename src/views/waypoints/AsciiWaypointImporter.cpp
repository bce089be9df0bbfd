/*
 * Turns a text file of waypoints into a list, all or nothing: any failure, or a "no" to the
 * question about unplaced waypoints, leaves the list empty. Run reads the whole file, decodes and
 * splits it, then takes each non-blank line through ParsePlain or ParseDated into a tParsed and
 * through ConvertPoint into latitude, longitude and ellipsoidal height. The first non-blank line
 * decides the layout for the whole file. The parsers and ConvertPoint share the number fields, the
 * coordinate system and the geographic flag kept in the importer, so Run must set these before it
 * calls them.
 */
#include "views/waypoints/AsciiWaypointImporter.h"

#include "comui/coord/Position.h"
#include "comui/fields/FormatSettings.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "platform/kernel/File.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The decimal separators a number may be written with, whatever the locale.
const QString kSeparators = QStringLiteral(".\n,\n:");

// Windows-1252 at 0x80..0x9F; the five unused bytes keep their C1 codes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The longest line of the bytes, lines ending with LF, CR LF or CR.
qsizetype LongestLine(const QByteArray& bytes)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            // The length leaves out the line ending. For "ab\r\ncde" this records 2, the next line
            // starts at offset 4, and the final return compares 2 with 7 - 4 = 3.
            longest = std::max(longest, i - start);
            if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    return std::max(longest, size - start);
}

// Splits at the same endings as LongestLine and keeps blank lines as empty strings, so that a
// position in the list gives the line number in the file.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines.append(text.mid(start, i - start));
            // CR LF is one ending. Without the skip it would add an empty line after each real one
            // and double the line numbers shown in errors.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Text after the last ending is a line of its own, but an ending at the very end adds none:
    // "a\n" gives one line, not two.
    if (start < size) {
        lines.append(text.mid(start));
    }
    return lines;
}

// The first `count` characters (code points) of the text.
QString LeftCharacters(const QString& text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; taken < count && units < text.size(); ++taken) {
        // A surrogate pair is two UTF-16 units but one character, so it is stepped over whole and
        // the cut never splits it.
        units += (text[units].isHighSurrogate() && units + 1 < text.size()
                  && text[units + 1].isLowSurrogate())
                     ? 2
                     : 1;
    }
    return text.left(units);
}

// Counts code points, the same measure LeftCharacters cuts by; size() would count a surrogate pair
// as two.
qsizetype CharacterCount(const QString& text)
{
    return static_cast<qsizetype>(text.toUcs4().size());
}

// +1 for `positive`, -1 for `negative` (either case); nothing otherwise.
std::optional<double> Hemisphere(const QString& field, QChar positive, QChar negative)
{
    const QString text = field.trimmed();
    if (text.size() != 1) {
        return std::nullopt;
    }
    const QChar c = text[0].toUpper();
    if (c == positive) {
        return 1.0;
    }
    if (c == negative) {
        return -1.0;
    }
    return std::nullopt;
}

// Looser than Hemisphere, which accepts a single letter only: this merely tells the geographic
// dated layout from the grid one. A field such as "North" passes here and is then refused by
// ParseDated.
bool StartsWithLatitudeHemisphere(const QString& field)
{
    const QString text = field.trimmed();
    return text.startsWith(u'N', Qt::CaseInsensitive) || text.startsWith(u'S', Qt::CaseInsensitive);
}

void PrepareField(CtNumberField& field)
{
    field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, kSeparators);
    field.Clear();
}

}  // namespace

CAsciiWaypointImporter::CAsciiWaypointImporter(QObject* owner, const CtTimeZone& zone)
    : m_owner(owner)
    , m_zone(zone)
{
    // These two fields take their units from Run for each import. m_number is given none, so it
    // reads bare numbers such as degrees and minutes.
    for (CtDistanceField* field : {&m_horizontal, &m_vertical}) {
        PrepareField(*field);
        field->SetUnitText(QString());
    }
    PrepareField(m_number);
}

// Tries UTF-8 first, because text in another encoding with bytes above 0x7F seldom happens to be
// valid UTF-8. On any decoding error the whole text is decoded again as Windows-1252, never a
// mixture of both.
QString CAsciiWaypointImporter::DecodeText(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) {
        view = view.sliced(3);
    }
    // Stateless makes a sequence cut off at the end of the bytes count as an error too, so that it
    // also leads to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) {
        return text;
    }
    text.clear();
    text.reserve(view.size());
    for (const char byte : view) {
        const auto code = static_cast<unsigned char>(byte);
        // Only 0x80 to 0x9F need the table; the other bytes equal their Unicode code points. Byte
        // 0x80 takes entry 0, U+20AC, while 0xE9 becomes U+00E9 directly.
        text.append(code >= 0x80 && code < 0xA0 ? QChar(kWindows1252High[code - 0x80])
                                                : QChar(static_cast<char16_t>(code)));
    }
    return text;
}

// Gives an unset time for any text that does not fit. "05-Mar-24 13:07:09" is read as day 5, month
// 3, year 2024, 13:07:09 in the given zone, and then converted by the zone.
CtTime CAsciiWaypointImporter::ParseDateTime(const QString& text, const CtTimeZone& zone)
{
    static const std::array<const char*, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    // dd-MMM-yy HH:mm:ss
    if (text.size() != 18 || text[2] != u'-' || text[6] != u'-' || text[9] != u' '
        || text[12] != u':' || text[15] != u':') {
        return {};
    }
    const auto twoDigits = [&text](qsizetype at) -> int {
        const QChar a = text[at];
        const QChar b = text[at + 1];
        if (a < u'0' || a > u'9' || b < u'0' || b > u'9') {
            // A valid pair gives 0 to 99, so a negative result can only mean that a character was
            // not an ASCII digit.
            return -1;
        }
        return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
    };
    const int day = twoDigits(0);
    const int year = twoDigits(7);
    const int hour = twoDigits(10);
    const int minute = twoDigits(13);
    const int second = twoDigits(16);
    if (day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
        return {};
    }
    const QString monthText = text.mid(3, 3).toLower();
    int month = 0;
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (monthText == QLatin1String(kMonths[i])) {
            month = static_cast<int>(i) + 1;
        }
    }
    if (month == 0) {
        return {};
    }
    // Two-digit years turn at 69: 69 is 1969 and 68 is 2068. Ranges are not checked here, so the
    // unset test below is what refuses parts that FromParts does not accept.
    const CtTime local =
        CtTime::FromParts(year >= 69 ? 1900 + year : 2000 + year, month, day, hour, minute, second);
    if (!local.IsSet()) {
        return {};
    }
    return zone.FromZone(local);
}

// Reads a coordinate in the units last set on the shared field. `value` is written only on
// success; text that the field takes but that leaves it unset is a failure as well.
bool CAsciiWaypointImporter::ParseHorizontal(const QString& text, double& value)
{
    if (!m_horizontal.SetText(text) || m_horizontal.IsUnset()) {
        return false;
    }
    value = m_horizontal.GetValue();
    return true;
}

bool CAsciiWaypointImporter::ParseNumber(const QString& text, double& value)
{
    if (!m_number.SetText(text.trimmed()) || m_number.IsUnset()) {
        return false;
    }
    value = m_number.GetValue();
    return true;
}

bool CAsciiWaypointImporter::ParsePlain(const QString& input, tParsed& parsed)
{
    QString line = input;
    // Commas and tabs part the fields here, so a comma cannot be a decimal separator in this
    // layout. The replacement comes before the quotes are looked for, so it also changes commas
    // inside the name to spaces.
    line.replace(u',', u' ').replace(u'\t', u' ');
    QString numbers = line;
    const qsizetype open = line.indexOf(u'"');
    if (open >= 0) {
        const qsizetype close = line.indexOf(u'"', open + 1);
        if (close < 0) {
            return false;
        }
        parsed.name = line.mid(open + 1, close - open - 1);
        // Only what stands before the opening quote is parsed as numbers; text after the closing
        // quote is ignored.
        numbers = line.left(open);
    }
    numbers = numbers.trimmed();
    const qsizetype first = numbers.indexOf(u' ');
    if (first < 0 || !ParseHorizontal(numbers.left(first), parsed.x)) {
        return false;
    }
    const QString rest = numbers.mid(first).trimmed();
    const qsizetype second = rest.indexOf(u' ');
    if (second < 0) {
        // A missing height is a set height of 0, which ConvertPoint then takes as the system's own
        // kind of height.
        parsed.height = 0;
        return ParseHorizontal(rest, parsed.y);
    }
    const QString heightText = rest.mid(second).trimmed();
    // A space left inside the height text means a fourth number, and the line is refused.
    if (!ParseHorizontal(rest.left(second), parsed.y) || heightText.contains(u' ')
        || !m_vertical.SetText(heightText) || m_vertical.IsUnset()) {
        return false;
    }
    parsed.height = m_vertical.GetValue();
    return true;
}

// Reads one comma-separated record, with latitude or y before longitude or x, the reverse of
// ParsePlain. It needs a readable date and time: without them the line fails.
bool CAsciiWaypointImporter::ParseDated(const QString& line, tParsed& parsed)
{
    // The first six characters are dropped, so the name starts at the seventh. Run cuts the same
    // six when it checks the first line, and the two must stay in step.
    const QStringList fields = line.mid(6).split(u',');
    // The time field must be followed by a comma.
    const qsizetype needed = m_geographic ? 11 : 9;
    if (fields.size() < needed) {
        return false;
    }
    parsed.name = fields[0];
    qsizetype dateField = 0;
    if (m_geographic) {
        const std::optional<double> north = Hemisphere(fields[1], u'N', u'S');
        const std::optional<double> east = Hemisphere(fields[4], u'E', u'W');
        double latDegrees = 0;
        double latMinutes = 0;
        double lonDegrees = 0;
        double lonMinutes = 0;
        if (!north || !east || !ParseNumber(fields[2], latDegrees)
            || !ParseNumber(fields[3], latMinutes) || !ParseNumber(fields[5], lonDegrees)
            || !ParseNumber(fields[6], lonMinutes) || !m_vertical.SetText(fields[7].trimmed())
            || m_vertical.IsUnset()) {
            return false;
        }
        // The hemisphere sign applies to the sum of degrees and minutes: 51 and 30 with S give (30
        // / 60 + 51) * -1 = -51.5.
        parsed.y = (latMinutes / 60 + latDegrees) * *north;
        parsed.x = (lonMinutes / 60 + lonDegrees) * *east;
        parsed.height = m_vertical.GetValue();
        dateField = 8;
    } else {
        if (!ParseNumber(fields[2], parsed.y) || !ParseNumber(fields[4], parsed.x)
            || !ParseNumber(fields[5], parsed.height)) {
            return false;
        }
        dateField = 6;
    }
    // Trimming both parts and joining them with one space makes the exact 18 characters that
    // ParseDateTime insists on.
    parsed.time =
        ParseDateTime(fields[dateField].trimmed() + u' ' + fields[dateField + 1].trimmed(), m_zone);
    return parsed.time.IsSet();
}

// Works from y and x in degrees or grid units. False means the point cannot be placed, which Run
// treats as a question for the user and not as a faulty line; `point` is then left untouched.
bool CAsciiWaypointImporter::ConvertPoint(const tParsed& parsed, tPoint3& point) const
{
    double a = parsed.y;
    double b = parsed.x;
    if (!IsSet(a) || !IsSet(b)) {
        return false;
    }
    if (m_geographic) {
        a *= std::numbers::pi / 180;
        b *= std::numbers::pi / 180;
        // Longitude may go up to a full turn either way, so 270 degrees passes and 400 does not;
        // latitude stops at 90. The negated comparisons also refuse NaN, which a plain "greater
        // than" test would let through.
        if (!(std::fabs(b) <= 2 * std::numbers::pi) || !(std::fabs(a) <= std::numbers::pi / 2)) {
            return false;
        }
    }
    // The height is the system's kind of height; an unset one is 0 above
    // the ellipsoid.
    double height = 0;
    double secondHeight = kUnset;
    if (IsSet(parsed.height)) {
        if (m_system.GetHeightKind() == CtCoordinateSystem::kEllipsoid) {
            height = parsed.height;
        } else {
            // Exactly one of the two heights is set on every path. For a system whose height is
            // not ellipsoidal, 120 goes into secondHeight and the ellipsoidal one stays unset
            // instead of claiming 0.
            height = kUnset;
            secondHeight = parsed.height;
        }
    }
    CtPosition position(m_system);
    // The two setters take the heights in opposite order, and SetGrid takes y before x.
    const bool stored = m_geographic ? position.SetSystemLatLongHeight(a, b, height, secondHeight)
                                     : position.SetGrid(a, b, secondHeight, height);
    if (!stored || !position.IsSet()) {
        return false;
    }
    double latitude = kUnset;
    double longitude = kUnset;
    double ellipsoidal = kUnset;
    if (!position.GetLatLongHeight(latitude, longitude, ellipsoidal)) {
        return false;
    }
    point = {latitude, longitude, ellipsoidal};
    return true;
}

void CAsciiWaypointImporter::ShowLineError(qsizetype lineNumber, const QString& path) const
{
    QString text = LoadResString(str::kMessageWaypointLineFaulty);
    if (lineNumber > 1) {
        text += FormatMessage(LoadResString(str::kMessageWaypointLineAt),
                              {QString::number(lineNumber), path});
    }
    (void)CMessage::Error(text, m_owner).Show();
}

// Every false return has either shown its own message or follows the user's refusal, so the caller
// need not report it. A file that is empty or holds only blank lines succeeds with no waypoints.
bool CAsciiWaypointImporter::Run(const QString& path,
                                 const CtCoordinateSystem& system,
                                 std::vector<CWaypoint>& out)
{
    out.clear();
    m_system = system;
    m_geographic = system.IsGeographic();
    const int units = system.GetCoordinateUnits();
    (void)m_horizontal.SetUnits(units);
    (void)m_vertical.SetUnits(system.GetHeightUnits());

    const QFileInfo info(path);
    if (!info.exists()) {
        (void)CMessage::Error(FormatMessage(LoadResString(str::kMessageImportMissing), {path}),
                              m_owner)
            .Show();
        return false;
    }
    QByteArray bytes;
    {
        plat::File file;
        // Writers are shut out while the file is open, so the size should still hold when the
        // bytes are read. -1 stands for a failed open.
        const std::int64_t size =
            file.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite) ? file.Size() : -1;
        bool read = size >= 0;
        if (read) {
            bytes.resize(static_cast<qsizetype>(size));
            read = size == 0 || file.ReadExact(bytes.data(), static_cast<std::size_t>(size));
        }
        // Closed before any message appears, so the file is not held while the user reads it.
        static_cast<void>(file.Close());
        if (!read) {
            (void)CMessage::Error(
                FormatMessage(LoadResString(str::kMessageImportUnreadable), {path}), m_owner)
                .Show();
            return false;
        }
    }
    // Measured on the raw bytes, before decoding, so the limit does not depend on the encoding.
    if (LongestLine(bytes) > kMaxLineBytes) {
        // Which line it is matters less than that nothing is read.
        ShowLineError(1, path);
        return false;
    }
    const QStringList lines = SplitLines(DecodeText(bytes));

    bool dated = false;
    bool chosen = false;
    bool ask = true;
    qsizetype lineNumber = 0;
    for (const QString& line : lines) {
        // Counted before blank lines are skipped, so the number matches what a text editor shows.
        ++lineNumber;
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!chosen) {
            chosen = true;
            dated = line.startsWith(u'#') && line.endsWith(u'$');
            // The dated layout uses fixed units, which replace the system's units set above for
            // the rest of this run.
            if (dated) {
                const QStringList fields = line.mid(6).split(u',');
                // The second field must start with N or S exactly when the current system is
                // geographic. The size test comes first because it guards fields[1].
                if (fields.size() < 3 || StartsWithLatitudeHemisphere(fields[1]) != m_geographic) {
                    (void)CMessage::Error(LoadResString(str::kMessageImportWrongSystem), m_owner)
                        .Show();
                    out.clear();
                    return false;
                }
                (void)m_horizontal.SetUnits(0);
                (void)m_vertical.SetUnits(m_geographic ? 1 : 0);
            }
        }
        tParsed parsed;
        // A NUL character makes the line faulty, which also stops plain ASCII text that was saved
        // as UTF-16.
        const bool ok = !line.contains(QChar(u'\0'))
                        && (dated ? ParseDated(line, parsed) : ParsePlain(line, parsed));
        if (!ok) {
            ShowLineError(lineNumber, path);
            out.clear();
            return false;
        }
        CWaypoint waypoint;
        if (!ConvertPoint(parsed, waypoint.point)) {
            // The waypoint is kept without a position if the user agrees. The question comes up
            // once per import: a "yes" covers all later unplaced points, a "no" drops everything
            // read so far.
            waypoint.point = tPoint3{kUnset, kUnset, kUnset};
            if (ask) {
                const QString question = LoadResString(str::kMessageWaypointNotShown)
                                         + LoadResString(str::kQuestionImportUnplaced);
                if (CMessage::WarningQuestion(question, m_owner).Show() != plat::IDYES) {
                    out.clear();
                    return false;
                }
                ask = false;
            }
        }
        // Trimmed before the tests, so a name of spaces gets the default text and outer spaces do
        // not count towards the length limit.
        QString name = parsed.name.trimmed();
        if (name.isEmpty()) {
            name = LoadResString(str::kTextWaypoint);
        } else if (CharacterCount(name) > kMaxNameLength) {
            name = LeftCharacters(name, kMaxNameLength);
        }
        waypoint.name = name;
        if (parsed.time.IsSet()) {
            waypoint.time = parsed.time;
        }
        out.push_back(std::move(waypoint));
    }
    return true;
}
