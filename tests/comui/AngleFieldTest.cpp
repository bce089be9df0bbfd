/*
 * Checks how angles held in radians are written as text and read back, for plain angles, latitudes
 * and longitudes. The table-driven tests set format, decimals and display options on a field
 * before they ask for its text, because the text depends on these settings. The other direction
 * feeds texts to SetText and looks at the held value, which a refused text must leave as it was.
 * Latitude and longitude fields are also handled through their base CtAngleField, where they
 * differ by hemisphere letters and by the largest angle they accept.
 */
#include "comui/fields/AngleField.h"
#include "comui/fields/LatitudeField.h"
#include "comui/fields/LongitudeField.h"
#include "platform/kernel/Unset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Adds the three parts as they stand, so a negative angle has to be written as -Dms(12, 3, 4.25).
// Dms(-12, 3, 4.25) would move the minutes towards zero and give about -11.95 degrees.
double Dms(double d, double m, double s)
{
    return (d + m / 60.0 + s / 3600.0) * kRadiansPerDegree;
}

// One value in radians goes into three kinds of field, which must agree on the digits and differ
// only in how they show the sign: a minus for the plain angle, a letter for the other two. In the
// carry case 59.999 seconds round to 60.00 at two decimals, so the minutes become 60 and the
// degrees 11. In the zero case -1e-12 radians round to 0 seconds, and neither a minus nor an S or
// W may remain.
TEST(AngleField, WritesEachForm)
{
    struct Case
    {
        const char* name;
        int format;
        int decimals;
        double radians;
        bool marks;
        const char* angle;
        const char* latitude;
        const char* longitude;
    };
    const Case cases[] = {
        {"dms", 0, 2, Dms(45, 30, 15.5), true, "45°30'15.50\"", "45°30'15.50\" N",
         "45°30'15.50\" E"},
        {"dms negative", 0, 1, -Dms(12, 3, 4.25), true, "-12°03'04.3\"", "12°03'04.3\" S",
         "12°03'04.3\" W"},
        {"dms carries 60 seconds", 0, 2, Dms(10, 59, 59.999), true, "11°00'00.00\"",
         "11°00'00.00\" N", "11°00'00.00\" E"},
        {"dm", 1, 4, Dms(45, 30, 15), true, "45°30.2500'", "45°30.2500' N", "45°30.2500' E"},
        {"decimal degrees", 2, 6, Dms(45.5, 0, 0), true, "45.500000°", "45.500000° N",
         "45.500000° E"},
        {"no marks dms", 0, 0, -Dms(1, 2, 3), false, "-1 02 03", "1 02 03 S", "1 02 03 W"},
        {"no marks dd", 2, 3, Dms(7.25, 0, 0), false, "7.250", "7.250 N", "7.250 E"},
        {"zero is not negative", 0, 0, -1e-12, true, "0°00'00\"", "0°00'00\" N", "0°00'00\" E"},
        {"dms no decimals", 0, 0, Dms(179, 59, 59), true, "179°59'59\"", "179°59'59\" N",
         "179°59'59\" E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtAngleField angle(c.radians);
        CtLatitudeField latitude(c.radians);
        CtLongitudeField longitude(c.radians);
        // The casts give the braced list one element type, without which the loop could not deduce
        // it. The settings then reach all three fields through the base class.
        for (CtAngleField* field : {&angle, static_cast<CtAngleField*>(&latitude),
                                    static_cast<CtAngleField*>(&longitude)}) {
            ASSERT_TRUE(field->SetAngleFormat(c.format));
            field->SetDecimals(c.decimals);
            // The first option turns the marks on or off. The second stays 1, so that whole values
            // keep their zeros, as in 45.500000°.
            field->SetDisplayOptions(c.marks ? 1 : 0, 1);
        }
        // The expected texts are UTF-8 because of the degree sign, so they go through fromUtf8 and
        // not through a Latin-1 conversion.
        EXPECT_EQ(angle.GetText(), QString::fromUtf8(c.angle));
        EXPECT_EQ(latitude.GetText(), QString::fromUtf8(c.latitude));
        EXPECT_EQ(longitude.GetText(), QString::fromUtf8(c.longitude));
    }
}

TEST(AngleField, RoundTripsInEveryFormAndKind)
{
    // The values sit at the edges: zero, the pole itself, one last digit short of the pole, and
    // one last digit above zero. The pole must still be accepted on reading, and 59.99999 seconds
    // must not round up past it.
    const double values[] = {0.0,
                             Dms(51, 28, 40.12345),
                             -Dms(33, 51, 54.5),
                             Dms(89, 59, 59.99999),
                             -std::numbers::pi / 2,
                             Dms(0, 0, 0.00001)};
    for (int format = 0; format <= 2; ++format) {
        for (bool marks : {true, false}) {
            for (double value : values) {
                SCOPED_TRACE(::testing::Message()
                             << "format " << format << " marks " << marks << " value " << value);
                CtLatitudeField latitude(value);
                EXPECT_TRUE(latitude.SetAngleFormat(format));
                latitude.SetDecimals(5 + 2 * format);  // as the program's coordinate fields
                latitude.SetDisplayOptions(marks ? 1 : 0, 1);
                // The reading field keeps its default format, so the text alone has to tell which
                // form it is in.
                CtLatitudeField back;
                // A refused text ends the test here, since the value compared below would then
                // only be the initial one.
                ASSERT_TRUE(back.SetText(latitude.GetText())) << latitude.GetText().toStdString();
                // Half a unit of the last digit is at most 5e-6 seconds, or about 2.4e-11 radians,
                // which leaves room within 1e-10. The minutes form with 7 decimals and the degrees
                // form with 9 are finer still.
                EXPECT_NEAR(back.GetValue(), value, 1e-10);
            }
        }
    }
}

// Blanks, colons and marks separate the parts equally well, and the last part may carry a
// fraction. 45°30.6' is 45 + 30.6/60 = 45.51, the same angle as 45 30 36, which is 45 + 30/60 +
// 36/3600.
TEST(AngleField, ParsesTheUsualForms)
{
    struct Case
    {
        const char* name;
        const char* text;
        double degrees;
    };
    const Case cases[] = {
        {"decimal", "45.5", 45.5},
        {"signed", "-45.5", -45.5},
        {"degree mark", "45.5°", 45.5},
        {"degrees minutes blanks", "45 30", 45.5},
        {"degrees minutes marks", "45°30'", 45.5},
        {"degrees minutes decimals", "45°30.6'", 45.51},
        {"dms marks", "45°30'36\"", 45.51},
        {"dms blanks", "45 30 36", 45.51},
        {"dms colons", "45:30:36", 45.51},
        {"dms two apostrophes", "45°30'36''", 45.51},
        {"masculine ordinal as degree", "45º30'", 45.5},
        {"blanks between marks", "45 ° 30 ' 36 \"", 45.51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtAngleField field;
        ASSERT_TRUE(field.SetText(QString::fromUtf8(c.text)));
        EXPECT_NEAR(field.GetDegrees(), c.degrees, 1e-12);
    }
}

// A letter may stand before or after the number and in either case, but it replaces the sign, so a
// text with both is refused. The limits themselves are valid, 90 for latitudes and 180 for
// longitudes, and anything above is not: 180 00 01 is about 180.0003 degrees.
TEST(AngleField, HemisphereLetters)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool latitude;
        bool parses;
        double degrees;
    };
    const Case cases[] = {
        {"north after", "45 30 N", true, true, 45.5},
        {"south after", "45 30 S", true, true, -45.5},
        {"south before", "S45°30'", true, true, -45.5},
        {"lower case", "s 10.5", true, true, -10.5},
        {"west", "120.25W", false, true, -120.25},
        {"east", "E 0.5", false, true, 0.5},
        {"sign", "-12.5", true, true, -12.5},
        {"exactly 90", "90 S", true, true, -90},
        {"exactly 180", "180 W", false, true, -180},
        {"beyond 90", "90.0001 N", true, false, 0},
        {"beyond 90 by minutes", "89 60", true, false, 0},
        {"beyond 180", "180 00 01 E", false, false, 0},
        {"sign and letter", "-45 N", true, false, 0},
        {"letter of the other kind", "45 E", true, false, 0},
        {"latitude letter for longitude", "45 N", false, false, 0},
        {"two letters", "N 45 S", true, false, 0},
        {"letter alone", "N", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtLatitudeField latitude(0.1);
        CtLongitudeField longitude(0.1);
        // The cast gives both arms the type CtAngleField, so the reference binds to the chosen
        // field itself.
        CtAngleField& field = c.latitude ? static_cast<CtAngleField&>(latitude) : longitude;
        EXPECT_EQ(field.SetText(QString::fromUtf8(c.text)), c.parses);
        // A refused text must leave the initial 0.1 radians, about 5.73 degrees, in the field.
        EXPECT_NEAR(field.GetDegrees(), c.parses ? c.degrees : 0.1 * 180 / std::numbers::pi, 1e-12);
    }
    // A plain angle has no hemisphere, so it refuses a letter that a latitude would take.
    CtAngleField plain;
    EXPECT_FALSE(plain.SetText(QStringLiteral("45 N")));
}

// Only the last part may have a fraction, minutes and seconds must stay below 60, and a sign may
// stand only at the very front. A separator needs a number on both sides, marks must come in their
// order, and exponents and decimal commas are not read.
TEST(AngleField, RefusesMalformedAngles)
{
    const char* texts[] = {
        "",      "  ",        "abc",    "45 30 15 10", "45.5 30", "45 30.5 10",
        "45 60", "45 30 60",  "45 -30", "45°°",        "45:",     "45'30°",
        "1e3",   "45 30 15x", "--45",   "45,5",        "1e400",   ":45",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CtAngleField field(1.0);
        EXPECT_FALSE(field.SetText(QString::fromUtf8(text)));
        // Compared exactly, since a refused text may not even pass the old value through a
        // conversion to degrees and back.
        EXPECT_EQ(field.GetValue(), 1.0);
    }
}

TEST(AngleField, FormatDecimalsAndNormalize)
{
    CtAngleField field(0.5);
    // An unknown format is refused and the default, decimal degrees, stays in force.
    EXPECT_FALSE(field.SetAngleFormat(3));
    EXPECT_EQ(field.GetAngleFormat(), CtAngleField::kDecimalDegrees);
    // Too many decimals are not refused but cut to the largest count, 12.
    field.SetDecimals(40);
    EXPECT_EQ(field.GetDecimals(), 12);
    // The unset value has a text of its own, the asterisk, and reading that text succeeds and
    // gives an unset field.
    field.SetValue(kUnset);
    EXPECT_EQ(field.GetText(), QStringLiteral("*"));
    EXPECT_TRUE(field.SetText(QStringLiteral("*")));
    EXPECT_TRUE(field.IsUnset());
    // Huge values still write something that is not garbage.
    EXPECT_TRUE(field.SetAngleFormat(0));
    field.SetValue(1e200);
    EXPECT_FALSE(field.GetText().isEmpty());

    // Whole turns are added or taken away until the angle lies in the first turn: -π/2 + 2π = 1.5π
    // and 5π - 4π = π.
    EXPECT_DOUBLE_EQ(CtAngleField::Normalize(-std::numbers::pi / 2), 1.5 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(CtAngleField::Normalize(5 * std::numbers::pi), std::numbers::pi);
    // The unset marker has to pass through unchanged. Folded into a turn it would look like an
    // ordinary angle.
    EXPECT_EQ(CtAngleField::Normalize(kUnset), kUnset);
}

}  // namespace
