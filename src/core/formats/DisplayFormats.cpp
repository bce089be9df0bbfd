/*
 * Creates the fields and the position panel that show values in the user's units, formats and
 * locale. The factories read the settings at the moment of the call and hand the new object to the
 * caller, so a later change of settings does not pass through here to fields already made. Time
 * and date fields use the stored patterns, which LoadLocalePatterns replaces, so it has to run
 * before the factories that should follow the locale. InstallSymbols and FollowDisplayStyle keep
 * the shared text for empty values in step with the display style, in that order.
 */
#include "core/formats/DisplayFormats.h"

#include "comui/fields/FormatSettings.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/ScaleFields.h"
#include "platform/kernel/Services.h"
#include "resources/ResourceIds.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

/// Removes the first "separator + ss" of a time pattern, or puts `insert`
/// after it.
QString WithSeconds(const QString& pattern, const QString& separator, const QString& insert)
{
    // With ":" as separator, "HH:mm:ss" becomes "HH:mm" when the seconds are removed, and
    // "HH:mm:ss.nnn" when ".nnn" is inserted. A pattern without that exact separator before "ss"
    // comes back unchanged.
    const QString seconds = separator + QStringLiteral("ss");
    const qsizetype at = pattern.indexOf(seconds);
    if (at < 0) {
        return pattern;
    }
    QString result = pattern;
    // A null string asks for removal; an empty one that is not null would count as an insertion
    // and change nothing.
    if (insert.isNull()) {
        result.remove(at, seconds.size());
    } else {
        result.insert(at + seconds.size(), insert);
    }
    return result;
}

/// The locale's time format without its quoted text.
QString Unquoted(const QString& format)
{
    QString text;
    bool quoted = false;
    // Quoted letters must go, or LoadLocalePatterns could take them for the hour or a day-half
    // mark: "HH 'h' mm" keeps just its two fields and the blanks. A doubled quote switches the
    // state twice and leaves no text.
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted) {
            text += c;
        }
    }
    return text;
}

}  // namespace

tDisplayFormats::tDisplayFormats(tCommonSettings& settings, const QLocale& locale)
    : m_settings(settings)
    , m_locale(locale)
{
    QString decimal = m_locale.decimalPoint();
    if (decimal.isEmpty()) {
        decimal = QStringLiteral(".");
    }
    // Derived from the initial time pattern, so that the three time patterns agree even if
    // LoadLocalePatterns is not called.
    m_shortTimePattern = WithSeconds(m_timePattern, QStringLiteral(":"), QString());
    m_preciseTimePattern =
        WithSeconds(m_timePattern, QStringLiteral(":"), decimal + QStringLiteral("nnn"));
}

tDisplayFormats::~tDisplayFormats() = default;

int tDisplayFormats::GetAngleFormat() const
{
    return m_settings.GetDisplayStyle().GetAngleFormat();
}

// Shared by latitude and longitude. The decimals grow with the angle format, 5 for format 0, 7 for
// 1 and 9 for 2, and are set only when the field accepts the format.
template <class Field>
std::unique_ptr<Field> tDisplayFormats::MakeCoordinateAngle() const
{
    auto field = std::make_unique<Field>();
    const int format = GetAngleFormat();
    if (field->SetAngleFormat(format)) {
        field->SetDecimals(5 + 2 * format);
    }
    return field;
}

std::unique_ptr<tLatitudeField> tDisplayFormats::CreateLatitudeField()
{
    return MakeCoordinateAngle<tLatitudeField>();
}

std::unique_ptr<tLongitudeField> tDisplayFormats::CreateLongitudeField()
{
    return MakeCoordinateAngle<tLongitudeField>();
}

std::unique_ptr<CtDistanceField> tDisplayFormats::MakeDistance(int decimals, int units) const
{
    auto field = std::make_unique<CtDistanceField>();
    field->SetDecimals(decimals);
    field->SetSignificantDigits(true);
    (void)field->SetUnits(units);
    field->SetDisplayOptions(1, 1);
    return field;
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateDistanceField()
{
    return MakeDistance(3, m_settings.GetUnitsSettings().GetDistanceUnits());
}

std::unique_ptr<CtDateTimeField> tDisplayFormats::CreatePreciseSpanField()
{
    auto field = std::make_unique<CtDateTimeField>(m_dateTimePattern);
    // The field is built with the date and time pattern, but the precise time pattern set last is
    // the one it keeps.
    field->SetSpan(CtTimeSpan::FromTicks(0));
    (void)field->SetPattern(m_preciseTimePattern);
    return field;
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateOffsetField()
{
    return MakeDistance(1, m_settings.GetUnitsSettings().GetOffsetUnits());
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreatePrecisionField()
{
    return MakeDistance(1, m_settings.GetUnitsSettings().GetPrecisionUnits());
}

std::unique_ptr<tBearingField> tDisplayFormats::CreateBearingField()
{
    const tUnitsSettings& units = m_settings.GetUnitsSettings();
    auto field = std::make_unique<tBearingField>();
    (void)field->SetAngleFormat(CtAngleField::kDecimalDegrees);
    field->SetDecimals(1);
    // Set before the mode, because mode 2 builds the north reference from the declination stored
    // by then. No position is set here: in mode 1 the reference starts from the field's default
    // position until the caller gives one.
    field->SetDeclination(units.GetMagneticDeclination());
    int mode = 0;
    // Magnetic north with automatic declination gives mode 1, and with the user's fixed
    // declination mode 2. Any other north reference leaves mode 0, true north.
    if (units.GetNorthReference() == 1) {
        mode = units.GetAutoMagneticDeclination() ? 1 : 2;
    }
    field->SetNorthMode(mode);
    return field;
}

std::unique_ptr<tScaleField> tDisplayFormats::CreateScaleField()
{
    std::unique_ptr<tScaleField> field;
    switch (m_settings.GetDisplayStyle().GetScaleFormat()) {
    case 0:
        field = std::make_unique<tRatioScaleField>();
        break;
    case 1:
        field = std::make_unique<tInchFeetScaleField>();
        break;
    default:
        // Any other scale format has no field, so callers must be ready for null.
        return nullptr;
    }
    field->SetValue(tScaleValue(1, 1));
    field->SetNormalisation(0);
    field->SetDisplayOptions(1, 1);
    return field;
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateUnitField(int unitCode)
{
    auto field = std::make_unique<CtDistanceField>();
    (void)field->SetUnits(unitCode);
    field->ResetUnitText();
    field->SetDecimals(3);
    field->SetDisplayOptions(1, 1);
    return field;
}

std::unique_ptr<CtDateTimeField> tDisplayFormats::CreateDateTimeField()
{
    return std::make_unique<CtDateTimeField>(m_dateTimePattern, CtTime::FromFileTime(0));
}

std::unique_ptr<CtDateTimeField> tDisplayFormats::CreateDateField()
{
    auto field = std::make_unique<CtDateTimeField>(m_datePattern);
    field->SetDate(CtDate());
    return field;
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateCoordinateField()
{
    return CreateUnitField(m_settings.GetUnitsSettings().GetCoordinateUnits());
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateCoordinateField2()
{
    // Equal to CreateCoordinateField; the position panel takes its grid field from here.
    return CreateCoordinateField();
}

std::unique_ptr<CtDistanceField> tDisplayFormats::CreateHeightField()
{
    return CreateUnitField(m_settings.GetUnitsSettings().GetHeightUnits());
}

std::unique_ptr<CPositionEntryPanel> tDisplayFormats::CreatePositionEntryPanel(
    CPositionEntryPanel::tControls controls)
{
    auto panel = std::make_unique<CPositionEntryPanel>(std::move(controls));
    auto grid = CreateCoordinateField2();
    grid->SetDisplayOptions(1, 1);
    auto latitude = CreateLatitudeField();
    latitude->SetDisplayOptions(0, 1);
    auto longitude = CreateLongitudeField();
    longitude->SetDisplayOptions(0, 1);
    auto height = CreateHeightField();
    height->SetDisplayOptions(1, 1);
    // The panel takes ownership, so the local pointers are empty from here on and the display
    // options had to be set before.
    panel->SetGridField(std::move(grid));
    panel->SetLatitudeField(std::move(latitude));
    panel->SetLongitudeField(std::move(longitude));
    panel->SetHeightField(std::move(height));
    // Sets A and C without their height rows, set B whole.
    constexpr int kRows[7] = {0, 1, 3, 4, 5, 6, 7};
    // Strings 7353 to 7359 go to the listed rows in order; with i = 2, string 7355 goes to row 3.
    // Rows 2 and 8 are left out because their height captions depend on the altitude reference,
    // and ConfigurePositionPanel sets them.
    for (int i = 0; i < 7; ++i) {
        panel->SetCaptionText(kRows[i], LoadResString(7353 + i));
    }
    ConfigurePositionPanel(*panel);
    return panel;
}

// Brings a panel in line with the current settings. It works from the panel's present state, so it
// can be applied again to a panel that already holds a position.
void tDisplayFormats::ConfigurePositionPanel(CPositionEntryPanel& panel)
{
    CtPosition position = panel.GetPosition();
    const int reference = m_settings.GetUnitsSettings().GetAltitudeReference();
    panel.SetCaptionText(2, LoadResString(reference != 0 ? 7362 : 7360));
    panel.SetCaptionText(8, LoadResString(reference != 0 ? 7363 : 7361));
    panel.SetHeightKind(reference);
    const tCoordSysSettings& systems = m_settings.GetCoordSysSettings();
    // Without a current system the position keeps the one it came with.
    if (const CtCoordinateSystem* system = systems.GetCurrentSystem()) {
        position.SetCoordinateSystem(*system);
    }
    panel.SetPosition(position);
    panel.SetCoordinateForm(systems.IsGeographic() ? 2 : 6);
    // The order can only be toggled here, so it is first brought back to unswapped and then
    // swapped if the style asks for it. A panel that is already swapped is toggled twice and ends
    // up swapped, whatever the number of calls.
    if (panel.IsOrderSwapped()) {
        panel.ToggleOrderSwap();
    }
    if (m_settings.GetDisplayStyle().IsCoordinateOrderSwapped()) {
        panel.ToggleOrderSwap();
    }
    // The stored position is given again once the coordinate form and the order are settled, and
    // the captions are updated last, after their texts, the height kind and the form have been
    // set.
    panel.SetPosition(panel.GetStoredPosition());
    panel.UpdateCaptions();
}

std::unique_ptr<CtAngleField> tDisplayFormats::CreateAngleField()
{
    auto field = std::make_unique<CtAngleField>();
    (void)field->SetAngleFormat(GetAngleFormat());
    field->SetDecimals(2);
    return field;
}

std::unique_ptr<CtTimeSpanField> tDisplayFormats::CreateSpanField()
{
    return std::make_unique<CtTimeSpanField>(CtTimeSpan::FromTicks(0));
}

std::unique_ptr<CtDateTimeField> tDisplayFormats::CreateDurationField()
{
    auto field = std::make_unique<CtDateTimeField>(m_timePattern);
    field->SetSpan(CtTimeSpan::FromTicks(0));
    return field;
}

std::unique_ptr<tTimeField> tDisplayFormats::CreateTimeField() const
{
    return std::make_unique<tTimeField>(m_timePattern);
}

std::unique_ptr<CtAreaField> tDisplayFormats::CreateAreaField()
{
    auto field = std::make_unique<CtAreaField>();
    (void)field->SetUnits(m_settings.GetUnitsSettings().GetAreaUnits());
    field->SetDisplayOptions(1, 1);
    return field;
}

// Builds the time patterns from the locale's hour style and separator, with minutes and seconds
// added in a fixed form. "h:mm AP" gives "h:mm:ss tt", and "HH.mm" gives "HH.mm.ss". If the format
// has no hour letter, the starting values stand and give "hh:mm:ss tt".
void tDisplayFormats::LoadLocalePatterns()
{
    const QString decimal = m_locale.decimalPoint();

    // The hour of the short time format: its letter, its length (two with a
    // leading zero), what follows it up to the minutes (the separator), and
    // whether a day-half mark makes it a 12-hour clock.
    const QString time = Unquoted(m_locale.timeFormat(QLocale::ShortFormat));
    const qsizetype hourAt = time.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    bool leadingZero = true;
    QString separator = QStringLiteral(":");
    bool twentyFourHour = false;
    if (hourAt >= 0) {
        qsizetype end = hourAt;
        while (end < time.size() && time.at(end) == time.at(hourAt)) {
            ++end;
        }
        // Counts the repeated hour letters: "HH" is a run of 2 and keeps the leading zero, "H" a
        // run of 1 and does not.
        leadingZero = end - hourAt >= 2;
        qsizetype next = end;
        while (next < time.size() && !time.at(next).isLetter()) {
            ++next;
        }
        // When there are just blanks between hour and minutes, the separator stays ":".
        if (const QString between = time.mid(end, next - end).trimmed(); !between.isEmpty()) {
            separator = between;
        }
        // The locale's day-half marks are written with the letter A in either case, so its absence
        // means a 24-hour clock. The case of the hour letter is not consulted.
        twentyFourHour = !time.contains(u'A') && !time.contains(u'a');
    }
    QString hour;
    if (twentyFourHour) {
        hour = leadingZero ? QStringLiteral("HH") : QStringLiteral("H");
    } else {
        hour = leadingZero ? QStringLiteral("hh") : QStringLiteral("h");
    }
    m_timePattern = hour + separator + QStringLiteral("mm") + separator + QStringLiteral("ss");
    if (!twentyFourHour) {
        m_timePattern += QStringLiteral(" tt");
    }
    // Both calls need the separator the pattern was just built with, or the seconds would not be
    // found. The fraction goes straight after them and before any day-half mark, as in
    // "h:mm:ss.nnn tt".
    m_shortTimePattern = WithSeconds(m_timePattern, separator, QString());
    m_preciseTimePattern = WithSeconds(m_timePattern, separator, decimal + QStringLiteral("nnn"));

    const QString date = TranslateDatePattern(m_locale.dateFormat(QLocale::ShortFormat));
    // An empty locale format leaves the earlier date pattern in place.
    if (!date.isEmpty()) {
        m_datePattern = date;
    }
    m_dateTimePattern = m_timePattern + u' ' + m_datePattern;
}

void tDisplayFormats::InstallSymbols(CtFormatSettings& symbols)
{
    // The string ids run parallel to the kinds, first id plus kind, so the kinds and the strings
    // must keep the same order. Month and day names have ids outside this rule.
    for (int kind = CtFormatSettings::kUnsetText; kind <= CtFormatSettings::kSeparators; ++kind) {
        (void)symbols.SetSymbolId(kind, str::kFirstFormatSymbol + kind);
    }
    (void)symbols.SetSymbolId(CtFormatSettings::kMonthNames, 4082);
    (void)symbols.SetSymbolId(CtFormatSettings::kDayNames, 4083);
    // Kept as a plain pointer for later changes of the empty-value text, so the symbols must
    // outlive their use by this object.
    m_symbols = &symbols;
    CtFormatSettings::Install(symbols);
}

// Call after InstallSymbols: without symbols the text taken here is dropped, and it is not taken
// again until the style's empty-value text next changes.
void tDisplayFormats::FollowDisplayStyle()
{
    tDisplayStyle& style = m_settings.GetDisplayStyle();
    m_styleSubscription = style.SubscribeScoped(this, &tDisplayFormats::OnDisplayStyleChanged);
    TakeEmptyValueText();
}

void tDisplayFormats::OnDisplayStyleChanged(std::uint16_t bits)
{
    // The bits tell what changed in the style; the others do not concern the symbols.
    if ((bits & tDisplayStyle::kNullStringChanged) != 0) {
        TakeEmptyValueText();
    }
}

void tDisplayFormats::TakeEmptyValueText()
{
    if (m_symbols == nullptr) {
        return;
    }
    // Replaces the text that InstallSymbols chose by string id, then installs the changed set
    // again.
    m_symbols->SetSymbol(CtFormatSettings::kUnsetText,
                         m_settings.GetDisplayStyle().GetNullString());
    CtFormatSettings::Install(*m_symbols);
}

tDisplayFormats& GetDisplayFormats()
{
    return plat::Services::Get<tDisplayFormats>();
}

// Walks the format in runs of equal characters and rewrites each for the field's patterns: "d.M.y"
// becomes "d.M.yyyy", and "dd/MM/yy" stays as it is. An empty format gives an empty pattern.
QString TranslateDatePattern(const QString& localeFormat)
{
    const QString format = localeFormat.trimmed();
    QString pattern;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Quoted text up to the closing quote, doubled quotes included.
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format.at(end) == u'\'') {
                    // A doubled quote stands for a quote inside the text, so both are skipped and
                    // the search for the closing one goes on.
                    if (end + 1 < format.size() && format.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Copied with its quotes. If the closing quote is missing, mid stops at the end of the
            // string and the loop ends there.
            pattern += format.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && format.at(end) == c) {
            ++end;
        }
        const qsizetype run = end - i;
        if (c == u'd' || c == u'M') {
            // Runs of more than four are cut to four.
            pattern += QString(std::min<qsizetype>(run, 4), c);
        } else if (c == u'y') {
            // Just a run of exactly two keeps the short year; any other length becomes four
            // digits.
            pattern += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c.isLetter()) {
            // Other letters are quoted so that they stand as plain text instead of being read as
            // pattern letters.
            pattern += u'\'' + format.mid(i, run) + u'\'';
        } else {
            pattern += format.mid(i, run);
        }
        i = end;
    }
    return pattern;
}
