/*
 * Checks a length field that holds metres and writes them in a chosen unit. SetUnits picks the
 * unit by its code, and the display options and unit text then decide whether and how the unit
 * follows the number. Reading accepts a number with or without a unit, and a unit in the text
 * takes precedence over the field's own.
 */
#include "comui/fields/DistanceField.h"

#include <gtest/gtest.h>

namespace {

TEST(DistanceField, WritesAndReadsInItsUnits)
{
    struct Case
    {
        const char* name;
        int units;
        double metres;
        const char* text;
    };
    // The texts follow from the size of each unit: 30.48 / 0.3048 is 100 ft, 926 / 1852 is 0.50
    // nmi, and a survey foot is 1200/3937 m, slightly longer than a foot.
    const Case cases[] = {
        {"metres", 0, 1234.5, "1234.50 m"},
        {"feet", 1, 30.48, "100.00 ft"},
        {"survey feet", 3, 1200.0 / 3937.0 * 100, "100.00 sft"},
        {"kilometres", 4, 1500, "1.50 km"},
        {"nautical miles", 6, 926, "0.50 nmi"},
        {"millimetres", 8, 0.0125, "12.50 mm"},
        {"centimetres", 12, -0.5, "-50.00 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtDistanceField field(c.metres);
        ASSERT_TRUE(field.SetUnits(c.units));
        EXPECT_EQ(field.GetText(), QString::fromUtf8(c.text));
        CtDistanceField back;
        ASSERT_TRUE(back.SetUnits(c.units));
        ASSERT_TRUE(back.SetText(field.GetText()));
        // The texts here lose nothing at two decimals, so only the rounding of the conversion to
        // the unit and back is allowed for.
        EXPECT_NEAR(back.GetValue(), c.metres, 1e-9);
    }
}

TEST(DistanceField, UnitTextsOnParsing)
{
    CtDistanceField field;
    ASSERT_TRUE(field.SetUnits(0));
    // The unit in the text applies to that reading alone. The plain 7 further down is again in
    // metres, the field's own unit.
    ASSERT_TRUE(field.SetText(QStringLiteral("100 ft")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 30.48);
    ASSERT_TRUE(field.SetText(QStringLiteral("2km")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 2000);
    ASSERT_TRUE(field.SetText(QStringLiteral("7")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 7);
    // A text needs exactly one number and at most one known unit after it.
    EXPECT_FALSE(field.SetText(QStringLiteral("3 parsecs")));
    EXPECT_FALSE(field.SetText(QStringLiteral("ft")));
    EXPECT_FALSE(field.SetText(QStringLiteral("3 ft ft")));
    // Code 11 is not a unit. It is refused, and the field keeps the unit it had.
    EXPECT_FALSE(field.SetUnits(11));
    EXPECT_EQ(field.GetUnits(), 0);

    // Display option b = 0 only changes what is written.
    field.SetDisplayOptions(1, 0);
    EXPECT_TRUE(field.SetText(QStringLiteral("100 ft")));
    // 30.48 keeps its decimals because it is not whole, whereas 100 below loses them.
    EXPECT_EQ(field.GetText(), QStringLiteral("30.48 m"));
    EXPECT_TRUE(field.SetText(QStringLiteral("100 m")));
    EXPECT_EQ(field.GetText(), QStringLiteral("100 m"));

    // No unit text, and display option a = 0, write a plain number.
    CtDistanceField plain(12.0);
    // An empty unit text removes the unit from the output, and ResetUnitText has to bring it back
    // before the display option can be tested on its own.
    plain.SetUnitText(QString());
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00"));
    plain.ResetUnitText();
    plain.SetDisplayOptions(0, 1);
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00"));
    // The unit must be shown again, or the custom text set next would not appear.
    plain.SetDisplayOptions(1, 1);
    plain.SetUnitText(QStringLiteral("metres"));
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00 metres"));
    // The field's own unit text is accepted on reading too, so a custom text does not break the
    // round trip.
    EXPECT_TRUE(plain.SetText(plain.GetText()));
    EXPECT_EQ(plain.GetValue(), 12.0);
}

// A list's column header takes its unit text from the field of its unit: the
// text written for 0 with display options (1, 0), less its first character.
// That works for every length unit because a whole value is written without
// its fraction.
TEST(DistanceField, ZeroWithDisplayOptionsOneZeroGivesTheUnitText)
{
    const struct
    {
        int unit;
        const char16_t* header;
    } cases[] = {
        {0, u" m"},   {1, u" ft"}, {2, u" in"}, {3, u" sft"}, {4, u" km"},  {5, u" mi"},
        {6, u" nmi"}, {7, u" yd"}, {8, u" mm"}, {9, u" ch"},  {10, u" rd"}, {12, u" cm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // The count of decimals must make no difference, as the zero has to come out as the single
        // character 0. With "0.00 m" the cut below would leave ".00 m".
        for (const int decimals : {0, 2, 3, 15}) {
            CtDistanceField field(0.0);
            ASSERT_TRUE(field.SetUnits(c.unit));
            field.SetDecimals(decimals);
            // Significant digits are switched on for one of the four counts, so both settings are
            // covered.
            field.SetSignificantDigits(decimals == 3);
            field.SetDisplayOptions(1, 0);
            EXPECT_EQ(field.GetText().mid(1), QString::fromUtf16(c.header));
        }
    }
    // Only a whole value loses its fraction.
    CtDistanceField field(2.5);
    field.SetDisplayOptions(1, 0);
    EXPECT_EQ(field.GetText(), QStringLiteral("2.50 m"));
    field.SetValue(-3.0);
    EXPECT_EQ(field.GetText(), QStringLiteral("-3 m"));
    field.SetValue(0.004);  // rounds to a whole 0
    EXPECT_EQ(field.GetText(), QStringLiteral("0 m"));
    // The user's own separators must not bring the fraction of a whole value back.
    field.SetUseUserSeparators(true);
    field.SetValue(7.0);
    EXPECT_EQ(field.GetText(), QStringLiteral("7 m"));
}

}  // namespace
