/*
 * Checks how a scale, held as a pair of paper and ground numbers, is normalised, scaled, written
 * as text and read back. The tests go from the free functions to two field types built on such a
 * pair, one writing a ratio and one writing inches to feet. In a field, normalisation shapes the
 * text but not the stored value. Text that is refused must leave the earlier value in place, so
 * the steps of a test share one field and build on its state.
 */
#include "comui/fields/FormatSettings.h"
#include "core/text/ScaleFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ScaleFieldsTest, NormaliseAndSplit)
{
    // Mode 0 divides both sides by the paper side, mode 1 by the ground side, mode 2 by the side
    // smaller in magnitude, and mode 3 changes nothing. So {2, 50000} becomes {1, 25000} in mode 0
    // and {0.00004, 1} in mode 1, and {-4, 2} becomes {-2, 1} in mode 2. Where the divisor would
    // be zero, the pair comes back unchanged.
    const struct
    {
        tScaleValue value;
        int normalisation;
        tScaleValue expected;
    } cases[] = {
        {{2, 50000}, 0, {1, 25000}}, {{2, 50000}, 1, {0.00004, 1}}, {{2, 50000}, 2, {1, 25000}},
        {{50000, 2}, 2, {25000, 1}}, {{3, 3}, 2, {1, 1}},           {{-4, 2}, 2, {-2, 1}},
        {{2, 50000}, 3, {2, 50000}}, {{0, 50000}, 0, {0, 50000}},   {{2, 0}, 1, {2, 0}},
    };
    for (const auto& c : cases) {
        const tScaleValue n = Normalise(c.value, c.normalisation);
        EXPECT_DOUBLE_EQ(n.GetPaper(), c.expected.GetPaper()) << c.normalisation;
        EXPECT_DOUBLE_EQ(n.GetGround(), c.expected.GetGround()) << c.normalisation;
    }

    // The variable is both input and output: the trimmed left part is returned and the trimmed
    // rest stays in the variable.
    QString text = QStringLiteral("  1 : 25000 ");
    EXPECT_EQ(SplitAtSeparator(text, QStringLiteral(":")), QStringLiteral("1"));
    EXPECT_EQ(text, QStringLiteral("25000"));
    // Without a separator the whole text counts as the right part and the returned left part is
    // empty.
    text = QStringLiteral(" 25000 ");
    EXPECT_EQ(SplitAtSeparator(text, QStringLiteral(":")), QString());
    EXPECT_EQ(text, QStringLiteral("25000"));
    // The split is made at the first separator, so the second colon stays in the rest.
    text = QStringLiteral(":5:6");
    EXPECT_EQ(SplitAtSeparator(text, QStringLiteral(":")), QString());
    EXPECT_EQ(text, QStringLiteral("5:6"));
}

TEST(ScaleFieldsTest, NumbersThatAreNotFiniteAreLeftAlone)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct
    {
        tScaleValue value;
        double x;
    } cases[] = {
        {{kNaN, 5}, 1}, {{1, kInf}, 1}, {{2, 50000}, kNaN}, {{2, 50000}, kInf}, {{-kInf, 3}, 2},
    };
    for (const auto& c : cases) {
        const tScaleValue paper = c.value.ScaledToPaper(c.x);
        const tScaleValue ground = c.value.ScaledToGround(c.x);
        for (const tScaleValue& scaled : {paper, ground}) {
            // NaN is not equal to itself, so the paper side is first compared by kind and by value
            // only when it is a number.
            EXPECT_TRUE(std::isnan(scaled.GetPaper()) == std::isnan(c.value.GetPaper()));
            if (!std::isnan(c.value.GetPaper())) {
                EXPECT_EQ(scaled.GetPaper(), c.value.GetPaper()) << c.x;
            }
            EXPECT_EQ(scaled.GetGround(), c.value.GetGround()) << c.x;
        }
    }
    // Normalised, a value with an infinite side stays as it is.
    EXPECT_EQ(Normalise({1, kInf}, 0), tScaleValue(1, kInf));
    EXPECT_EQ(Normalise({kInf, 4}, 2), tScaleValue(kInf, 4));

    // Texts of numbers that are not finite do not parse.
    tRatioScaleField field;
    // A known value, so that a refused text can be seen to leave it alone.
    field.SetValue({1, 25000});
    // 1e999 is spelled like an ordinary number but exceeds the range of a double, so it is refused
    // like inf.
    for (const char* bad : {"1:inf", "nan", "1:1e999", "inf:2"}) {
        EXPECT_FALSE(field.SetText(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(field.GetValue(), tScaleValue(1, 25000)) << bad;
    }
}

TEST(ScaleFieldsTest, RatioWritesAndReads)
{
    tRatioScaleField field;
    EXPECT_EQ(field.GetKind(), 1);
    EXPECT_EQ(field.GetNormalisation(), 3);
    field.SetNormalisation(0);
    field.SetValue({1, 25000});
    EXPECT_EQ(field.GetText(), QStringLiteral("1:25000"));

    // The value keeps 2:50000 as typed, while mode 0 writes it as 1:25000.
    ASSERT_TRUE(field.SetText(QStringLiteral("2:50000")));
    EXPECT_EQ(field.GetValue(), tScaleValue(2, 50000));
    EXPECT_EQ(field.GetText(), QStringLiteral("1:25000"));

    // A number alone, or one after an empty left side, is the ground side for a paper side of 1.
    ASSERT_TRUE(field.SetText(QStringLiteral(" 10000 ")));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 10000));
    ASSERT_TRUE(field.SetText(QStringLiteral(":500")));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 500));

    // A zero ground side is accepted, but zero on both sides is not. The value {1, 0} then has to
    // survive each refused text below.
    ASSERT_TRUE(field.SetText(QStringLiteral("1:0")));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 0));
    EXPECT_EQ(field.GetText(), QStringLiteral("1:0"));
    for (const char* bad : {"0:0", "x:5", "5:", "1:2:3", ""}) {
        EXPECT_FALSE(field.SetText(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(field.GetValue(), tScaleValue(1, 0)) << bad;
    }

    // The no-value text reads as 1:1; an unset value writes it.
    const QString unsetText = field.GetUnsetText();
    ASSERT_FALSE(unsetText.isEmpty());
    ASSERT_TRUE(field.SetText(unsetText));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 1));
    EXPECT_FALSE(field.IsUnset());
    field.Clear();
    EXPECT_TRUE(field.IsUnset());
    EXPECT_EQ(field.GetText(), unsetText);
}

TEST(ScaleFieldsTest, RatioDecimalsAndSeparator)
{
    tRatioScaleField field;
    field.SetValue({2, 50000});
    field.SetDecimals(1);
    EXPECT_EQ(field.GetText(), QStringLiteral("2.0:50000.0"));  // normalisation 3 keeps both
    // 2 / 50000 is 0.00004, which one decimal shows as 0.0, and the side brought to 1 is written
    // without decimals.
    field.SetNormalisation(1);
    EXPECT_EQ(field.GetText(), QStringLiteral("0.0:1"));

    // Scale 1:5 gets two decimals from its class.
    field.SetNormalisation(0);
    field.SetValue({1, 5});
    EXPECT_EQ(ComputeScaleClass(field), 2);
    EXPECT_EQ(field.GetText(), QStringLiteral("1:5.00"));

    // The list is parted by line breaks, and its first entry becomes the separator for both
    // writing and reading.
    field.SetSymbolList(CtFormatSettings::kAcceptedSeparators, QStringLiteral("/\n."));
    EXPECT_EQ(field.GetSeparator(), QStringLiteral("/"));
    EXPECT_EQ(field.GetText(), QStringLiteral("1/5.00"));
    ASSERT_TRUE(field.SetText(QStringLiteral("1/250")));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 250));
}

TEST(ScaleFieldsTest, InchFeetWritesAndReads)
{
    tInchFeetScaleField field;
    EXPECT_EQ(field.GetKind(), 2);
    // The value is in metres: 0.0254 is one inch, and 30.48 is 100 feet of 0.3048.
    field.SetValue({0.0254, 30.48});
    EXPECT_EQ(field.GetText(), QStringLiteral("1 in : 100 ft"));
    field.SetDecimals(2);
    EXPECT_EQ(field.GetText(), QStringLiteral("1 in : 100.00 ft"));

    // Numbers without a unit are inches on the left and feet on the right, so "1 : 100" gives
    // 0.0254 and 100 * 0.3048 = 30.48.
    const struct
    {
        const char* text;
        double paper;
        double ground;
    } cases[] = {
        {"1 : 100", 0.0254, 30.48},  {"2 in : 200 ft", 0.0508, 60.96},
        {"100", 0.0254, 30.48},       // a ground length alone: per inch
        {"1 m : 1 km", 1.0, 1000.0},  // other units are converted
        {"1:0", 0.0254, 0.0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(field.SetText(QString::fromLatin1(c.text))) << c.text;
        EXPECT_NEAR(field.GetValue().GetPaper(), c.paper, 1e-12) << c.text;
        EXPECT_NEAR(field.GetValue().GetGround(), c.ground, 1e-9) << c.text;
    }
    EXPECT_FALSE(field.SetText(QStringLiteral("0 : 0")));
    // The no-value text gives a plain {1, 1} in metres, not one inch to one foot.
    ASSERT_TRUE(field.SetText(field.GetUnsetText()));
    EXPECT_EQ(field.GetValue(), tScaleValue(1, 1));
}

}  // namespace
