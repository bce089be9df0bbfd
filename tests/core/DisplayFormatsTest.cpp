/*
 * Checks the factory that makes formatted fields from the current settings: lengths, areas,
 * angles, bearings, scales, dates and spans. The fixture joins a settings hub, its service
 * registration and the formats object, and each test loads or changes settings before it asks for
 * fields. A field takes its units and format when it is made, so the order of setting and creating
 * decides the result. Patterns come from built-in defaults until the locale's are loaded. Symbols
 * live in a process-wide current set, which each test leaves in its default state.
 */
#include "comui/fields/DateTimeField.h"
#include "comui/fields/FormatSettings.h"
#include "comui/time/Time.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/UnitsSettings.h"
#include "platform/kernel/Services.h"
#include "support/SettingsTestSupport.h"

#include <QLocale>

#include <string>

namespace {

const QString kStyle = QStringLiteral("Common\\Style Of Display");

/// A loaded settings hub with the display formats over it; the library's
/// current symbols are put back afterwards.
class DisplayFormatsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The base class set-up runs first, and the shared library's resources are loaded on top
        // of it.
        SettingsTest::SetUp();
        ASSERT_TRUE(
            m_modules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll")))
            << m_modules.GetLastError().toStdString();
    }

    void TearDown() override
    {
        // The installed symbols outlast the fixture, so a default set is put in place before the
        // base class clears up; otherwise the next test would start with this one's.
        CtFormatSettings::Install(CtFormatSettings());
        SettingsTest::TearDown();
    }

    // Not part of SetUp, because some tests need the state before loading, such as one that first
    // stores a value for the load to find.
    void Load() { ASSERT_FALSE(m_hub.LoadAll().IsSet()); }

    // The order counts: the scope registers the hub and the formats object refers to it, so both
    // come after it and go before it.
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<tCommonSettings> m_scope{m_hub};
    tDisplayFormats m_formats{m_hub, QLocale(QStringLiteral("en_GB"))};
};

TEST_F(DisplayFormatsTest, PatternsBeforeTheLocale)
{
    // The German locale is given but not yet used: until LoadLocalePatterns is called the built-in
    // patterns hold, with a day-half mark and the date before the time.
    tDisplayFormats formats(m_hub, QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(formats.GetTimePattern(), QStringLiteral("hh:mm:sstt"));
    EXPECT_EQ(formats.GetShortTimePattern(), QStringLiteral("hh:mmtt"));
    EXPECT_EQ(formats.GetPreciseTimePattern(), QStringLiteral("hh:mm:ss,nnntt"));
    EXPECT_EQ(formats.GetDatePattern(), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(formats.GetDateTimePattern(), QStringLiteral("dd-MM-yyyy hh:mm:sstt"));
}

// The patterns made from a locale's own formats (whatever Qt's locale data
// say they are) read back what they write: a moment written through each
// and read again keeps the parts the pattern shows. A 12-hour clock keeps
// its day-half mark, the precise time the locale's decimal point, and the
// date and time pattern is the time and the date.
TEST_F(DisplayFormatsTest, LocalePatternsReadBack)
{
    // The parts are chosen to expose mix-ups. Hour 14 becomes 2 on a 12-hour clock and reads back
    // as 14 only with its mark, and the 9th of March would turn into the 3rd of September if day
    // and month were swapped.
    const CtTime moment = CtTime::FromParts(2024, 3, 9, 14, 5, 7, 250);
    enum Shown : unsigned
    {
        kDate = 1,
        kMinutes = 2,
        kSeconds = 4,
        kMilliseconds = 8
    };
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "fi_FI", "ja_JP"}) {
        const QLocale locale(QString::fromLatin1(name));
        tDisplayFormats formats(m_hub, locale);
        formats.LoadLocalePatterns();
        const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
        // Qt writes the day-half mark in a time format with the letter a in either case, so
        // finding one means a 12-hour clock.
        const bool twelveHour = shortTime.contains(u'a') || shortTime.contains(u'A');
        EXPECT_EQ(formats.GetTimePattern().endsWith(QStringLiteral(" tt")), twelveHour) << name;
        EXPECT_TRUE(
            formats.GetPreciseTimePattern().contains(locale.decimalPoint() + QStringLiteral("nnn")))
            << name;
        EXPECT_EQ(formats.GetDateTimePattern(),
                  formats.GetTimePattern() + u' ' + formats.GetDatePattern())
            << name;

        // Each pattern is paired with the parts it shows, as a set of bits; the parts it does not
        // show are lost in the text and cannot be expected back.
        const struct
        {
            QString pattern;
            unsigned parts;
        } patterns[] = {
            {formats.GetTimePattern(), kMinutes | kSeconds},
            {formats.GetShortTimePattern(), kMinutes},
            {formats.GetPreciseTimePattern(), kMinutes | kSeconds | kMilliseconds},
            {formats.GetDatePattern(), kDate},
            {formats.GetDateTimePattern(), kDate | kMinutes | kSeconds},
        };
        for (const auto& [pattern, parts] : patterns) {
            const std::string where = std::string(name) + " " + pattern.toStdString();
            EXPECT_TRUE(CtDateTimeField::IsReadablePattern(pattern)) << where;
            CtDateTimeField written(pattern, moment);
            // This field starts without the moment, so whatever it holds after SetText came from
            // the text alone.
            CtDateTimeField read(pattern);
            ASSERT_TRUE(read.SetText(written.GetText()))
                << where << ": " << written.GetText().toStdString();
            const CtTime back = read.GetTime();
            if ((parts & kDate) != 0) {
                EXPECT_EQ(back.GetYear(), 2024) << where;
                EXPECT_EQ(back.GetMonth(), 3) << where;
                EXPECT_EQ(back.GetDay(), 9) << where;
            }
            if ((parts & kMinutes) != 0) {
                EXPECT_EQ(back.GetHour(), 14) << where;
                EXPECT_EQ(back.GetMinute(), 5) << where;
            }
            // Seconds and milliseconds are checked for each pattern: where it does not show them
            // they must read as 0, not as leftovers.
            EXPECT_EQ(back.GetSecond(), (parts & kSeconds) != 0 ? 7 : 0) << where;
            EXPECT_EQ(back.GetMillisecond(), (parts & kMilliseconds) != 0 ? 250 : 0) << where;
        }
    }
}

TEST(TranslateDatePatternTest, LettersQuotesAndUnknownLetters)
{
    // Outer blanks go. A year of one or three letters becomes yyyy while yy stays, and more than
    // four d are cut to dddd. An unknown letter such as G is put in quotes so that it stands as
    // text. Parts already quoted pass unchanged, with a doubled quote inside them kept.
    const struct
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"  M/d/yy ", "M/d/yy"},
        {"dd.MM.y", "dd.MM.yyyy"},
        {"d 'de' MMMM 'de' yyy", "d 'de' MMMM 'de' yyyy"},
        {"dd.MM.yy G", "dd.MM.yy 'G'"},
        {"'o''clock' ddddd", "'o''clock' dddd"},
        {"yyyy'年'M'月'd'日'", "yyyy'年'M'月'd'日'"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The texts are read as UTF-8 because one case holds Japanese characters.
        EXPECT_EQ(TranslateDatePattern(QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST_F(DisplayFormatsTest, FieldsTakeTheSettingsOfTheMoment)
{
    Load();
    // Needed for the British patterns checked further down; without it the fields would carry the
    // built-in ones.
    m_formats.LoadLocalePatterns();
    tUnitsSettings& units = m_hub.GetUnitsSettings();
    // The length units differ from one another, so a field wired to the wrong setting shows up in
    // the table below.
    units.SetDistanceUnits(1);
    units.SetOffsetUnits(12);
    units.SetPrecisionUnits(8);
    units.SetCoordinateUnits(3);
    units.SetHeightUnits(2);
    units.SetAreaUnits(2);
    m_hub.GetDisplayStyle().SetAngleFormat(1);

    // Made while the distance unit is 1 and kept past the change to 0 further down, to show that
    // fields do not follow later changes.
    const auto distance = m_formats.CreateDistanceField();
    const struct
    {
        const char* name;
        std::unique_ptr<CtDistanceField> field;
        int units;
        int decimals;
        bool significant;
    } lengths[] = {
        {"distance", m_formats.CreateDistanceField(), 1, 3, true},
        {"offset", m_formats.CreateOffsetField(), 12, 1, true},
        {"precision", m_formats.CreatePrecisionField(), 8, 1, true},
        {"unit 7", m_formats.CreateUnitField(7), 7, 3, false},
        {"coordinate", m_formats.CreateCoordinateField(), 3, 3, false},
        {"coordinate 2", m_formats.CreateCoordinateField2(), 3, 3, false},
        {"height", m_formats.CreateHeightField(), 2, 3, false},
    };
    // A new field is unset but already carries its format. Distance, offset and precision use
    // significant digits; the coordinate, height and plain unit fields use fixed decimals.
    for (const auto& l : lengths) {
        ASSERT_NE(l.field, nullptr) << l.name;
        EXPECT_TRUE(l.field->IsUnset()) << l.name;
        EXPECT_EQ(l.field->GetUnits(), l.units) << l.name;
        EXPECT_EQ(l.field->GetDecimals(), l.decimals) << l.name;
        EXPECT_EQ(l.field->GetSignificantDigits(), l.significant) << l.name;
        EXPECT_EQ(l.field->GetDisplayOptionA(), 1) << l.name;
        EXPECT_EQ(l.field->GetDisplayOptionB(), 1) << l.name;
    }
    // A field made before a change keeps its own units.
    units.SetDistanceUnits(0);
    const auto later = m_formats.CreateDistanceField();
    // Values go in as metres whatever the field's unit. 1609.344 m is one mile, so the older field
    // shows 5280 ft and the newer one 1609 m.
    distance->SetValue(1609.344);
    later->SetValue(1609.344);
    EXPECT_EQ(distance->GetText(), QStringLiteral("5280 ft"));
    EXPECT_EQ(later->GetText(), QStringLiteral("1609 m"));

    // Significant digits with 3 decimals: fewer decimals for larger values.
    const struct
    {
        double metres;
        const char* text;
    } significant[] = {{1234.5678, "1235 m"}, {12.345, "12.35 m"}, {0.01234, "0.012 m"}};
    // The three decimals are an upper limit. 1234.5678 keeps none and rounds to 1235, 12.345 keeps
    // two and gives 12.35, and 0.01234 uses all three and gives 0.012.
    for (const auto& c : significant) {
        later->SetValue(c.metres);
        EXPECT_EQ(later->GetText(), QString::fromLatin1(c.text)) << c.metres;
    }

    const auto area = m_formats.CreateAreaField();
    EXPECT_EQ(area->GetUnits(), 2);
    EXPECT_TRUE(area->IsUnset());

    const auto angle = m_formats.CreateAngleField();
    EXPECT_EQ(angle->GetAngleFormat(), 1);
    EXPECT_EQ(angle->GetDecimals(), 2);
    EXPECT_TRUE(angle->IsUnset());

    const auto dateTime = m_formats.CreateDateTimeField();
    EXPECT_EQ(dateTime->GetPattern(), QStringLiteral("HH:mm:ss dd/MM/yyyy"));
    // Unlike the date field below, a new date and time field is not unset: it shows the first
    // moment of 1601.
    EXPECT_EQ(dateTime->GetText(), QStringLiteral("00:00:00 01/01/1601"));
    const auto date = m_formats.CreateDateField();
    EXPECT_EQ(date->GetPattern(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(date->IsUnset());
    const auto duration = m_formats.CreateDurationField();
    EXPECT_EQ(duration->GetPattern(), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(duration->GetSpan(), CtTimeSpan::FromTicks(0));
    const auto precise = m_formats.CreatePreciseSpanField();
    // The part before the decimal point follows the time pattern, and the point itself is the
    // locale's.
    EXPECT_EQ(precise->GetPattern(), QStringLiteral("HH:mm:ss.nnn"));
    EXPECT_EQ(precise->GetText(), QStringLiteral("00:00:00.000"));
    const auto span = m_formats.CreateSpanField();
    EXPECT_EQ(span->GetSpan(), CtTimeSpan::FromTicks(0));
}

TEST_F(DisplayFormatsTest, AngleFieldsFollowTheAngleFormat)
{
    Load();
    // Formats 0, 1 and 2 are passed on with 5, 7 and 9 decimals. Format 3 is not passed on: the
    // fields then use format 2 with 2 decimals.
    const struct
    {
        int format;
        int expectedFormat;
        int decimals;
    } cases[] = {{0, 0, 5}, {1, 1, 7}, {2, 2, 9}, {3, 2, 2}};  // 3: the fields' own
    for (const auto& c : cases) {
        // The format has to be set before the fields are made, since they take it at creation.
        m_hub.GetDisplayStyle().SetAngleFormat(c.format);
        const auto latitude = m_formats.CreateLatitudeField();
        const auto longitude = m_formats.CreateLongitudeField();
        EXPECT_EQ(latitude->GetAngleFormat(), c.expectedFormat) << c.format;
        EXPECT_EQ(latitude->GetDecimals(), c.decimals) << c.format;
        EXPECT_EQ(longitude->GetAngleFormat(), c.expectedFormat) << c.format;
        EXPECT_EQ(longitude->GetDecimals(), c.decimals) << c.format;
        EXPECT_TRUE(latitude->IsUnset());
    }
}

TEST_F(DisplayFormatsTest, BearingFollowsTheNorthReference)
{
    Load();
    tUnitsSettings& units = m_hub.GetUnitsSettings();
    units.SetMagneticDeclination(0.25);
    // The automatic flag matters only for north reference 1, where it picks mode 1 and its absence
    // mode 2. References 0 and 2 both give mode 0.
    const struct
    {
        int north;
        bool automatic;
        int mode;
    } cases[] = {{0, true, 0}, {0, false, 0}, {1, true, 1}, {1, false, 2}, {2, false, 0}};
    for (const auto& c : cases) {
        units.SetNorthReference(c.north);
        units.SetAutoMagneticDeclination(c.automatic);
        const auto bearing = m_formats.CreateBearingField();
        EXPECT_EQ(bearing->GetNorthMode(), c.mode) << c.north << c.automatic;
        // The angle format and the single decimal are the same for each north reference.
        EXPECT_EQ(bearing->GetAngleFormat(), 2);
        EXPECT_EQ(bearing->GetDecimals(), 1);
        EXPECT_TRUE(bearing->IsUnset());
    }
}

TEST_F(DisplayFormatsTest, ScaleFieldByScaleFormat)
{
    Load();
    tDisplayStyle& style = m_hub.GetDisplayStyle();
    style.SetScaleFormat(0);
    const auto ratio = m_formats.CreateScaleField();
    ASSERT_NE(ratio, nullptr);
    EXPECT_EQ(ratio->GetKind(), 1);
    EXPECT_EQ(ratio->GetNormalisation(), 0);
    // A scale field starts at 1 to 1 and is not unset, unlike the length and angle fields.
    EXPECT_EQ(ratio->GetValue(), tScaleValue(1, 1));
    ratio->SetValue({1, 5});
    EXPECT_EQ(ComputeScaleClass(*ratio), 2);
    EXPECT_EQ(ratio->GetText(), QStringLiteral("1:5.00"));

    style.SetScaleFormat(1);
    const auto inchFeet = m_formats.CreateScaleField();
    ASSERT_NE(inchFeet, nullptr);
    EXPECT_EQ(inchFeet->GetKind(), 2);
    EXPECT_EQ(inchFeet->GetNormalisation(), 0);
    // Both sides are given in metres: 0.0254 m is one inch and 30.48 m is 100 feet, hence the text
    // 1 in : 100 ft.
    inchFeet->SetValue({0.0254, 30.48});
    EXPECT_EQ(inchFeet->GetText(), QStringLiteral("1 in : 100 ft"));

    // A scale format other than 0 and 1 gives no field at all, so callers must check for null.
    for (const int format : {2, -1}) {
        style.SetScaleFormat(format);
        EXPECT_EQ(m_formats.CreateScaleField(), nullptr) << format;
    }
}

TEST_F(DisplayFormatsTest, SymbolsAndTheStoredEmptyValueText)
{
    // Stored before Load so that loading finds it; until then the empty-value text stays at its
    // default.
    ASSERT_TRUE(m_registry.SetString(kStyle, QStringLiteral("Null string"), QStringLiteral("n/a")));
    // Start-up order: symbols installed before the settings load.
    CtFormatSettings symbols;
    // Set before InstallSymbols to show that a value the caller chose survives, while the other
    // symbols are filled in.
    symbols.SetSymbol(CtFormatSettings::kAcceptedSeparators, QStringLiteral(","));
    m_formats.InstallSymbols(symbols);
    const std::shared_ptr<const CtFormatSettings> current = CtFormatSettings::GetCurrent();
    // The star is the text for unset values as long as no settings have been loaded.
    EXPECT_EQ(current->GetSymbol(CtFormatSettings::kUnsetText), QStringLiteral("*"));
    EXPECT_EQ(current->GetSymbol(CtFormatSettings::kDegreeMark), QStringLiteral("°"));
    EXPECT_EQ(current->GetSymbol(CtFormatSettings::kSeparators), QStringLiteral(":.-"));
    EXPECT_EQ(current->GetSymbol(CtFormatSettings::kAcceptedSeparators), QStringLiteral(","));
    EXPECT_EQ(current->GetSymbolList(CtFormatSettings::kMonthNames).size(), 12);
    EXPECT_EQ(current->GetSymbolList(CtFormatSettings::kDayNames).front(),
              QStringLiteral("Sunday"));

    Load();
    // Takes over the loaded text at once and goes on following the style, which is why the
    // SetNullString call further down needs no second call.
    m_formats.FollowDisplayStyle();
    EXPECT_EQ(m_formats.CreateDistanceField()->GetText(), QStringLiteral("n/a"));
    EXPECT_EQ(m_formats.CreateAngleField()->GetText(), QStringLiteral("n/a"));
    // The change reaches the very object handed to InstallSymbols, so that object has to stay
    // alive while style changes can still arrive.
    EXPECT_EQ(symbols.GetSymbol(CtFormatSettings::kUnsetText), QStringLiteral("n/a"));

    // A change of the text reaches fields made afterwards; others do not change.
    m_hub.GetDisplayStyle().SetAngleFormat(2);
    EXPECT_EQ(m_formats.CreateAngleField()->GetText(), QStringLiteral("n/a"));
    m_hub.GetDisplayStyle().SetNullString(QStringLiteral("(none)"));
    EXPECT_EQ(m_formats.CreateDistanceField()->GetText(), QStringLiteral("(none)"));
}

}  // namespace
