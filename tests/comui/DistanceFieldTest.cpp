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
        EXPECT_NEAR(back.GetValue(), c.metres, 1e-9);
    }
}

TEST(DistanceField, UnitTextsOnParsing)
{
    CtDistanceField field;
    ASSERT_TRUE(field.SetUnits(0));
    ASSERT_TRUE(field.SetText(QStringLiteral("100 ft")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 30.48);
    ASSERT_TRUE(field.SetText(QStringLiteral("2km")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 2000);
    ASSERT_TRUE(field.SetText(QStringLiteral("7")));
    EXPECT_DOUBLE_EQ(field.GetValue(), 7);
    EXPECT_FALSE(field.SetText(QStringLiteral("3 parsecs")));
    EXPECT_FALSE(field.SetText(QStringLiteral("ft")));
    EXPECT_FALSE(field.SetText(QStringLiteral("3 ft ft")));
    EXPECT_FALSE(field.SetUnits(11));
    EXPECT_EQ(field.GetUnits(), 0);

    // Display option b = 0: only the field's own unit may follow the number.
    field.SetDisplayOptions(1, 0);
    EXPECT_FALSE(field.SetText(QStringLiteral("100 ft")));
    EXPECT_TRUE(field.SetText(QStringLiteral("100 m")));

    // No unit text, and display option a = 0, write a plain number.
    CtDistanceField plain(12.0);
    plain.SetUnitText(QString());
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00"));
    plain.ResetUnitText();
    plain.SetDisplayOptions(0, 1);
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00"));
    plain.SetDisplayOptions(1, 1);
    plain.SetUnitText(QStringLiteral("metres"));
    EXPECT_EQ(plain.GetText(), QStringLiteral("12.00 metres"));
    EXPECT_TRUE(plain.SetText(plain.GetText()));
    EXPECT_EQ(plain.GetValue(), 12.0);
}

}  // namespace
