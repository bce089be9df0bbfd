/*
 * Checks how a font description is turned into a logical font and back. Each test builds
 * descriptions, changes them through the setters or goes through a platform font, and then looks
 * at the resulting logical font. Several comparisons are made on the raw bytes, so a field that is
 * set by accident fails them just as a wrong one does.
 */
#include "graphics/paint/FontSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace {

// Reads up to the terminating zero, so a name of full length also shows that its terminator was
// kept.
QString FaceOf(const tFontSpec& description)
{
    return QString::fromLatin1(description.GetLogFont().faceName.data());
}

TEST(FontSpec, NewDescription)
{
    // Families 1 to 5 each have a value of their own; 0, 6 and −1 stand for numbers outside that
    // range and give 0.
    const struct
    {
        int family;
        std::uint8_t pitchAndFamily;
    } cases[] = {{1, 0x50}, {2, 0x30}, {3, 0x10}, {4, 0x40}, {5, 0x20}, {0, 0}, {6, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const tFontSpec description(c.family, QStringLiteral("Arial"));
        plat::LogFont expected;
        expected.weight = 400;
        expected.pitchAndFamily = c.pitchAndFamily;
        std::memcpy(expected.faceName.data(), "Arial", 5);
        EXPECT_EQ(std::memcmp(&description.GetLogFont(), &expected, sizeof expected), 0);
        EXPECT_EQ(description.GetPointSize(), 0);
    }
}

TEST(FontSpec, FaceNameCutTo31Characters)
{
    const QString exact(31, QLatin1Char('a'));
    EXPECT_EQ(FaceOf(tFontSpec(0, exact)), exact);
    // Of these forty characters the last nine are dropped.
    const QString longer = QStringLiteral("0123456789012345678901234567890123456789");
    EXPECT_EQ(FaceOf(tFontSpec(0, longer)), longer.left(31));
}

TEST(FontSpec, SizeHeightAndWeight)
{
    tFontSpec description(5, QStringLiteral("Arial"));
    // Height and point size exclude each other: setting one puts the other back to 0, so the order
    // of the calls decides which is left.
    description.SetHeight(-13);
    description.SetPointSize(10);
    EXPECT_EQ(description.GetPointSize(), 10);
    EXPECT_EQ(description.GetHeight(), 0);
    description.SetHeight(-13);
    EXPECT_EQ(description.GetPointSize(), 0);
    EXPECT_EQ(description.GetHeight(), -13);

    // Only codes 0 and 2 differ from the normal weight; an unknown code such as 7 or −1 falls back
    // to 400.
    const struct
    {
        int code;
        std::int32_t weight;
    } weights[] = {{0, 300}, {1, 400}, {2, 700}, {7, 400}, {-1, 400}};
    for (const auto& w : weights) {
        SCOPED_TRACE(w.code);
        description.SetWeight(w.code);
        EXPECT_EQ(description.GetLogFont().weight, w.weight);
    }
}

TEST(FontSpec, EscapementInTenthsOfADegree)
{
    // Tenths are cut towards zero, not rounded: 0.3 radians are 171.9 tenths and give 171, and
    // −0.00001 gives 0, not −1. The angle read back is that of the whole tenths, and a negative
    // one is not wrapped to a positive.
    const struct
    {
        double radians;
        std::int32_t tenths;
        double back;
    } cases[] = {
        {std::numbers::pi / 2, 900, std::numbers::pi / 2},
        {-0.00001, 0, 0.0},
        {0.3, 171, 171 * std::numbers::pi / 1800},
        {-std::numbers::pi, -1800, -std::numbers::pi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radians);
        tFontSpec description(0, QString());
        description.SetEscapement(c.radians);
        EXPECT_EQ(description.GetLogFont().escapement, c.tenths);
        EXPECT_DOUBLE_EQ(description.GetEscapement(), c.back);
    }
}

TEST(FontSpec, DiffersByteForByte)
{
    const tFontSpec a(5, QStringLiteral("Arial"));
    tFontSpec b(5, QStringLiteral("Arial"));
    EXPECT_FALSE(a.Differs(b));

    plat::LogFont italic;
    b.CopyLogFont(italic);
    // The italic byte is the one field changed, which is enough for the two descriptions to
    // differ.
    italic.italic = 1;
    const tFontSpec c = tFontSpec::FromFont(plat::Font(italic));
    EXPECT_TRUE(a.Differs(c));

    b.SetPointSize(0);
    EXPECT_FALSE(a.Differs(b));
    b.SetPointSize(12);
    EXPECT_TRUE(a.Differs(b));

    // A copy is equal in every byte.
    const tFontSpec copy = c;
    EXPECT_FALSE(copy.Differs(c));
}

TEST(FontSpec, LogicalFontRoundTripsThroughAFont)
{
    // The print font is stored as a logical font and comes back as one.
    plat::LogFont stored;
    stored.height = -17;
    stored.weight = 700;
    stored.charSet = 1;
    stored.pitchAndFamily = 48;
    std::memcpy(stored.faceName.data(), "Courier New", 11);
    const tFontSpec description = tFontSpec::FromFont(plat::Font(stored));
    EXPECT_EQ(description.GetPointSize(), 0);
    plat::LogFont out;
    description.CopyLogFont(out);
    EXPECT_EQ(std::memcmp(&out, &stored, sizeof out), 0);
}

}  // namespace
