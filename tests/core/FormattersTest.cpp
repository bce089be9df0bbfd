/*
 * Checks the text and number helpers: rounding of token lists, choice of angle format and
 * decimals, paths, heights, numbered and recent texts, and the value fields. Most tests run a
 * table of inputs with expected results, and the failure message names the input. Some
 * deliberately reuse one object from case to case, so the order of their calls matters. Angles are
 * passed to the code in radians, though the tables are written in degrees.
 */
#include "comui/coord/PositionConverter.h"
#include "comui/fields/DistanceField.h"
#include "core/text/TextHelpers.h"
#include "core/text/ValueFormats.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;

/// A length field in metres that writes plain numbers.
CtDistanceField PlainMetres()
{
    CtDistanceField field;
    // With these options the expected texts carry no unit, whereas a field without them writes
    // "100 ft".
    field.SetDisplayOptions(0, 1);
    return field;
}

// The separators are comma, space and semicolon, and the result is joined with commas. With step
// left false, rounding works on the digits.
QString Significant(const QString& text,
                    int decimals,
                    int digits,
                    bool step = false,
                    const CtDistanceField& prototype = PlainMetres())
{
    return FormatSignificant(text, QStringLiteral(", ;"), prototype, decimals, digits, step)
        .GetText();
}

// The last of the requested digits decides: above 5 it carries into the digit before, below 5 it
// becomes 0, and 5 stays. Later digits become 0. With three digits, 1263 has 6 in third place and
// gives 1300, 1243 has 4 and gives 1200, and 1253 gives 1250.
TEST(FormatSignificantTest, DigitModeRoundsOnTheDigits)
{
    const struct
    {
        const char* text;
        int decimals;
        // Counted from the first digit, not from the first nonzero one. Zero, or more digits than
        // the text has, leaves the number as it is.
        int digits;
        const char* expected;
    } cases[] = {
        {"1263", 0, 3, "1300"},   {"1243", 0, 3, "1200"},     {"1253", 0, 3, "1250"},  // '5' stays
        {"9963", 0, 3, "10000"},  // a carry past the first digit
        {"9.96", 2, 2, "10.00"},  // carried across the point and past the first digit
        {"19.96", 2, 3, "20.00"}, {"0.01234", 3, 4, "0.010"},  // leading zeros count as digits
        {"-96", 0, 1, "-100"},                                 // the new digit goes after the sign
        {"1263", 0, 0, "1263"},   {"12", 0, 5, "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Significant(QString::fromLatin1(c.text), c.decimals, c.digits),
                  QString::fromLatin1(c.expected))
            << c.text << " " << c.digits;
    }
}

TEST(FormatSignificantTest, TokensAreSplitAndKeptWhenUnreadable)
{
    // A run of separators yields no empty tokens, and "abc" passes through unchanged in its place.
    EXPECT_EQ(Significant(QStringLiteral("1263,, 1243;abc  1253"), 0, 3),
              QStringLiteral("1300,1200,abc,1250"));
    // Tokens are read in metres and written in the prototype's unit and text:
    // the carry skips the unit text.
    CtDistanceField feet;
    (void)feet.SetUnits(1);
    EXPECT_EQ(Significant(QStringLiteral("30.48"), 0, 2, false, feet), QStringLiteral("100 ft"));
    EXPECT_EQ(Significant(QStringLiteral("29.87"), 0, 1, false, feet), QStringLiteral("100 ft"));
    EXPECT_TRUE(
        FormatSignificant(QString(), QStringLiteral(","), feet, 0, 1, false).GetTokens().isEmpty());
}

TEST(FormatSignificantTest, StepModeTakesOneTwoOrFive)
{
    const struct
    {
        const char* metres;
        int unit;
        const char* expected;
    } cases[] = {
        {"0.42", 0, "0.5"},    {"23", 0, "20"},      {"74", 0, "50"},
        {"76", 0, "100"},      {"1", 0, "1"},        {"0.1", 0, "0.1"},
        {"2000", 0, "2000"},   {"1609.344", 5, "1"},  // 1 mile x 1.6 = 1.6: a step of 1
        {"1770.2784", 5, "2"},                        // 1.1 miles x 1.6 = 1.76
        {"2963.2", 6, "2"},                           // 1.6 nautical miles x 1.6 = 2.56
        {"0.0762", 2, "1"},                           // 3 inches x 0.5 = 1.5
        {"0", 0, "0"},         {"-5", 0, "-5"},
    };
    for (const auto& c : cases) {
        // A new prototype for each case, because SetUnits changes it.
        CtDistanceField prototype = PlainMetres();
        (void)prototype.SetUnits(c.unit);
        // Three decimals are requested, but the step is written without trailing zeros, as in "20"
        // or "0.5".
        EXPECT_EQ(Significant(QString::fromLatin1(c.metres), 3, 2, true, prototype),
                  QString::fromLatin1(c.expected))
            << c.metres << " in unit " << c.unit;
    }
}

// The number is rounded to the given places first, and trailing zeros do not count: 2.1254 at 3
// places becomes 2.125 and gives 3, while 2.9999999 becomes 3.000 and gives 0. Values that are not
// finite give 0.
TEST(CountDecimalPlacesTest, DecimalsAfterRounding)
{
    const struct
    {
        double x;
        // An upper limit for the answer; even 40, far beyond the precision of a double, must work.
        int places;
        int expected;
    } cases[] = {
        {2.5, 3, 1},
        {2.0, 3, 0},
        {2.125, 3, 3},
        {2.1254, 3, 3},
        {2.9999999, 3, 0},
        {-1.25, 3, 2},
        {0.1, 7, 1},
        {107999.99999999999, 3, 0},
        {std::numeric_limits<double>::quiet_NaN(), 3, 0},
        {std::numeric_limits<double>::infinity(), 3, 0},
        {-std::numeric_limits<double>::infinity(), 3, 0},
        {1e300, 7, 0},
        {2.5, 40, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountDecimalPlaces(c.x, c.places), c.expected) << c.x << " " << c.places;
    }
}

// The format is reduced to the simplest one that shows the angle exactly: whole degrees go from 0
// or 1 to format 2, and whole minutes go to format 1.
TEST(ChooseAngleFormatTest, WholeDegreesAndMinutes)
{
    // Each whole degree and minute of the circle is tried, because the rounding error of the
    // conversion to radians differs from angle to angle and must not show up as decimals.
    for (int degrees = 0; degrees < 360; ++degrees) {
        const double radians = degrees * kRadiansPerDegree;
        for (int format = 0; format <= 1; ++format) {
            const tAngleChoice choice = ChooseAngleFormat(format, radians);
            EXPECT_EQ(choice.format, 2) << degrees << " in format " << format;
            EXPECT_EQ(choice.decimals, 0) << degrees;
        }
        EXPECT_EQ(ChooseAngleFormat(2, radians).decimals, 0) << degrees;
        // Starts at 1, since zero minutes is the whole degree checked above.
        for (int minutes = 1; minutes < 60; ++minutes) {
            const double angle = (degrees + minutes / 60.0) * kRadiansPerDegree;
            for (int format = 0; format <= 1; ++format) {
                const tAngleChoice choice = ChooseAngleFormat(format, angle);
                EXPECT_EQ(choice.format, 1) << degrees << " " << minutes << " in " << format;
                EXPECT_EQ(choice.decimals, 0) << degrees << " " << minutes;
            }
        }
    }
}

// Decimals belong to the smallest part shown: 15.5 seconds needs 1 in format 0, and 30.25 minutes
// needs 2 in format 1. 30.123456789 degrees stops at 7. Bad input gives 0 decimals and keeps its
// format.
TEST(ChooseAngleFormatTest, FractionsAndBadInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        int format;
        // 1e306 is finite, but as seconds, 3600 times as much, it exceeds the range of a double.
        double degrees;
        int decimals;
        int expectedFormat;
    } cases[] = {
        {0, 12 + 30 / 60.0 + 15 / 3600.0, 0, 0},
        {0, 12 + 30 / 60.0 + 15.5 / 3600.0, 1, 0},
        {0, -(3 + 15 / 60.0), 0, 1},
        {1, 12 + 30.25 / 60.0, 2, 1},
        {2, 30.5, 1, 2},
        {2, 30.123456789, 7, 2},
        {3, 30.5, 0, 3},
        {0, nan, 0, 0},
        {1, std::numeric_limits<double>::infinity(), 0, 1},
        {0, 1e306, 0, 0},
    };
    for (const auto& c : cases) {
        const tAngleChoice choice = ChooseAngleFormat(c.format, c.degrees * kRadiansPerDegree);
        EXPECT_EQ(choice.decimals, c.decimals) << c.degrees << " in " << c.format;
        EXPECT_EQ(choice.format, c.expectedFormat) << c.degrees << " in " << c.format;
    }
}

TEST(TextHelpersTest, FolderOfPath)
{
    const QString dir = velmor::test::MakeTempDir();
    // The folder has to exist: "/sub" without a slash is returned whole as a folder, while
    // "missing.txt" does not exist and is cut off.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("sub")));
    EXPECT_EQ(GetFolderOfPath(dir + QStringLiteral("/sub/")), dir + QStringLiteral("/sub"));
    EXPECT_EQ(GetFolderOfPath(dir + QStringLiteral("/sub//")), dir + QStringLiteral("/sub"));
    EXPECT_EQ(GetFolderOfPath(dir + QStringLiteral("/sub")), dir + QStringLiteral("/sub"));
    // The root keeps its slash, which would otherwise leave an empty path.
    EXPECT_EQ(GetFolderOfPath(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(GetFolderOfPath(dir + QStringLiteral("/sub/missing.txt")),
              dir + QStringLiteral("/sub"));
}

TEST(TextHelpersTest, PositionHeight)
{
    CtPositionConverter position(CtCoordinateSystem::Utm(33, true));
    EXPECT_EQ(GetPositionHeight(position, 1, 1), kUnset);  // nothing converted yet
    ASSERT_TRUE(position.Set(CtPosition::Form::Grid, 5817855.240817, 391390.731340, 35.0));
    // All four combinations must return the height that was set.
    for (const int grid : {0, 1}) {
        for (const int reference : {0, 1}) {
            EXPECT_NEAR(GetPositionHeight(position, grid, reference), 35.0, 1e-9)
                << grid << " " << reference;
        }
    }
}

TEST(TextHelpersTest, NumberedText)
{
    // A prefix is one to three digits followed by a point, and the point belongs to it. "1234." is
    // too long and ".5" has no digit before the point, so both remain plain text.
    tNumberedText text(QStringLiteral("12.Fence post"));
    EXPECT_EQ(text.GetPrefix(), QStringLiteral("12."));
    EXPECT_EQ(text.GetText(), QStringLiteral("Fence post"));
    EXPECT_EQ(text.GetFullText(), QStringLiteral("12.Fence post"));

    const struct
    {
        const char* text;
        const char* prefix;
        const char* rest;
    } cases[] = {
        {"1234.Fence", "", "1234.Fence"},
        {"123.Gate", "123.", "Gate"},
        {".5 m", "", ".5 m"},
        {"1a.Post", "", "1a.Post"},
        {"7.Line\nTwo\n", "7.", "LineTwo"},
        {"Line\nTwo", "", "LineTwo"},
    };
    for (const auto& c : cases) {
        // The same object is reused, so a prefix from the previous case must be cleared. Line
        // breaks are removed without leaving a space.
        text.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(text.GetPrefix(), QString::fromLatin1(c.prefix)) << c.text;
        EXPECT_EQ(text.GetText(), QString::fromLatin1(c.rest)) << c.text;
    }

    text.SetText(QStringLiteral("12.Fence"));
    // Text without a number takes over the current "12."; text that brings its own number, as
    // below, replaces it.
    text.SetKeepNumber(QStringLiteral("Wall"));
    EXPECT_EQ(text.GetFullText(), QStringLiteral("12.Wall"));
    text.SetKeepNumber(QStringLiteral("3.Hedge"));
    EXPECT_EQ(text.GetFullText(), QStringLiteral("3.Hedge"));
}

TEST(TextHelpersTest, RecentValues)
{
    // Entries are trimmed, then blank and repeated ones are dropped, which leaves two of the five
    // in their original order.
    tStringVectorValue list({QStringLiteral(" oak "), QString(), QStringLiteral("oak"),
                             QStringLiteral("ash"), QStringLiteral("  ")});
    const std::vector<QString> start{QStringLiteral("oak"), QStringLiteral("ash")};
    EXPECT_EQ(list.GetStrings(), start);
    list.Append(QStringLiteral("oak "));
    EXPECT_EQ(list.GetStrings(), start);
    // A new value goes to the front.
    list.Append(QStringLiteral("elm"));
    EXPECT_EQ(list.GetStrings().front(), QStringLiteral("elm"));
    for (int i = 0; i < 20; ++i) {
        list.Append(QString::number(i));
    }
    const std::vector<QString> strings = list.GetStrings();
    // The list holds 12 values and drops the oldest: after appending 0 to 19, it runs from 19 down
    // to 8.
    ASSERT_EQ(strings.size(), 12U);
    EXPECT_EQ(strings.front(), QStringLiteral("19"));
    EXPECT_EQ(strings.back(), QStringLiteral("8"));
}

TEST(TextHelpersTest, JapaneseLocale)
{
    EXPECT_TRUE(IsJapaneseLocale(QLocale(QStringLiteral("ja_JP"))));
    EXPECT_FALSE(IsJapaneseLocale(QLocale(QStringLiteral("en_US"))));
}

TEST(ValueFormatsTest, IntValueInAColumn)
{
    // Until a value is set the text is a question mark.
    tIntValueFormat format(4);
    EXPECT_EQ(format.GetText(), QStringLiteral("?"));
    const struct
    {
        double value;
        // Up to four characters get a space in front, so 1234 takes five places. 12345 is too long
        // and is replaced by a mark that says "more than".
        const char* expected;
    } cases[] = {
        {123, " 123"}, {12345, ">99"}, {1234, " 1234"}, {12.5, " 12.5"}, {-12, " -12"},
    };
    for (const auto& c : cases) {
        format.SetValue(c.value);
        EXPECT_EQ(format.GetText(), QString::fromLatin1(c.expected)) << c.value;
    }
    // With a width of 1 only the ">" is left, without any nines.
    tIntValueFormat narrow(1, 123);
    EXPECT_EQ(narrow.GetText(), QStringLiteral(">"));
    ASSERT_TRUE(format.SetText(QStringLiteral("42")));
    EXPECT_EQ(format.GetValue(), 42.0);
}

TEST(ValueFormatsTest, SatelliteNumbersAndLists)
{
    EXPECT_EQ(tSatelliteNumberFormat(5).GetText(), QStringLiteral("05"));
    EXPECT_EQ(tSatelliteNumberFormat(12).GetText(), QStringLiteral("12"));
    EXPECT_EQ(tSatelliteNumberFormat(123).GetText(), QStringLiteral("123"));
    tSatelliteNumberFormat parsed;
    // Signs and hexadecimal notation are refused.
    EXPECT_FALSE(parsed.SetText(QStringLiteral("-3")));
    EXPECT_FALSE(parsed.SetText(QStringLiteral("0x10")));

    tSatelliteList list;
    list.count = 5;
    // The output is sorted, the repeated 12 appears once, and 40 is left out.
    list.numbers = {3, 12, 12, 40, 1};
    tSatelliteListFormat format(list);
    EXPECT_EQ(format.Format(), QStringLiteral("01 03 12"));
    format.SetBreak(2, QStringLiteral("\n"));
    EXPECT_EQ(format.Format(), QStringLiteral("01 03\n12"));
    // This replaces the earlier break: the bar now follows each number but the last, and the line
    // feed is gone.
    format.SetBreak(1, QStringLiteral("|"));
    EXPECT_EQ(format.Format(), QStringLiteral("01|03|12"));

    // A count beyond the record is clamped; one below zero holds nothing.
    tSatelliteList full;
    full.count = 1000;
    for (std::size_t i = 0; i < full.numbers.size(); ++i) {
        full.numbers[i] = static_cast<std::uint16_t>(i);
    }
    full.numbers.back() = 31;
    EXPECT_EQ(tSatelliteListFormat(full).Format().split(u' ').size(), 31);
    full.count = -4;
    EXPECT_EQ(tSatelliteListFormat(full).Format(), QString());
}

TEST(ValueFormatsTest, AttributeDateAndTime)
{
    const struct
    {
        int style;
        const char* pattern;
    } dates[] = {{1, "MM/dd/yyyy"}, {2, "yyyy/MM/dd"}, {0, "dd/MM/yyyy"}, {7, "dd/MM/yyyy"}};
    // Styles other than 1 and 2, such as 0 and 7, give the day-first pattern.
    for (const auto& d : dates) {
        tAttributeDateField field(d.style);
        EXPECT_EQ(field.GetPattern(), QString::fromLatin1(d.pattern)) << d.style;
        EXPECT_TRUE(field.IsLenient());
    }
    tAttributeDateField date(1);
    ASSERT_TRUE(date.SetText(QStringLiteral("03/14/2024")));
    EXPECT_EQ(date.GetDate(), CtDate::FromParts(2024, 3, 14));
    EXPECT_EQ(tAttributeTimeField(true).GetPattern(), QStringLiteral("HH:mm:ss"));
    tAttributeTimeField time(false);
    EXPECT_EQ(time.GetPattern(), QStringLiteral("h:mm:ss tt"));
    ASSERT_TRUE(time.SetText(QStringLiteral("2:05:09 PM")));
    EXPECT_EQ(time.GetText(), QStringLiteral("2:05:09 PM"));
}

TEST(ValueFormatsTest, CoordinateAnglesReadUpperCased)
{
    tLatitudeField latitude;
    // Surrounding spaces and lower case are accepted; south, and west below, make the angle
    // negative.
    ASSERT_TRUE(latitude.SetText(QStringLiteral("  12.5s ")));
    EXPECT_NEAR(latitude.GetValue(), -12.5 * kRadiansPerDegree, 1e-15);
    tLongitudeField longitude;
    ASSERT_TRUE(longitude.SetText(QStringLiteral("3.25w")));
    EXPECT_NEAR(longitude.GetValue(), -3.25 * kRadiansPerDegree, 1e-15);
    // 91 degrees is beyond the pole, so the text is refused and the field keeps its previous
    // value.
    EXPECT_FALSE(latitude.SetText(QStringLiteral("91n")));
    EXPECT_NEAR(latitude.GetValue(), -12.5 * kRadiansPerDegree, 1e-15);
}

}  // namespace
