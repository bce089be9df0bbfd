/*
 * Builds fonts from logical descriptions and checks, through Qt's own font queries, which family,
 * size and attributes result. The family checks need the Liberation fonts to be installed.
 */
#include "platform/gdi/Font.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cstring>

namespace {

plat::LogFont Face(const char* name, std::int32_t height)
{
    plat::LogFont font;
    font.height = height;
    font.weight = 400;
    // At most size minus one characters are copied, so the last element keeps the value LogFont
    // gave it.
    std::strncpy(font.faceName.data(), name, font.faceName.size() - 1);
    return font;
}

TEST(Font, ArialAndTimesResolveToLiberation)
{
    EXPECT_EQ(QFontInfo(plat::Font(Face("Arial", -20)).GetQFont()).family(),
              QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(plat::Font(Face("Times New Roman", -20)).GetQFont()).family(),
              QStringLiteral("Liberation Serif"));
}

TEST(Font, NegativeHeightIsThePixelSizePositiveTheCell)
{
    const plat::Font character(Face("Arial", -40));
    EXPECT_EQ(character.GetQFont().pixelSize(), 40);

    const plat::Font cell(Face("Arial", 40));
    const QFontMetricsF metrics(cell.GetQFont());
    // A positive height covers ascent plus descent, so the pixel size has to come out smaller than
    // 40. The tolerance allows for pixel sizes being whole numbers.
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 40.0, 1.0);
    EXPECT_LT(cell.GetQFont().pixelSize(), 40);
}

TEST(Font, AttributesAndTheLogicalFontKept)
{
    plat::LogFont logFont = Face("Arial", -12);
    logFont.weight = 700;
    logFont.italic = 1;
    logFont.underline = 1;
    logFont.escapement = 900;
    const plat::FontHandle font = plat::CreateFontIndirect(logFont);
    EXPECT_EQ(font->GetQFont().weight(), QFont::Bold);
    EXPECT_TRUE(font->GetQFont().italic());
    EXPECT_TRUE(font->GetQFont().underline());
    // The escapement is not looked for in the QFont, but must survive in the stored description.
    EXPECT_EQ(std::memcmp(&font->GetLogFont(), &logFont, sizeof logFont), 0);
}

TEST(Font, MissingFaceFallsBackByFamily)
{
    plat::LogFont logFont = Face("No Such Face Anywhere", -16);
    logFont.pitchAndFamily = 0x10;  // roman
    // QFontInfo describes the font actually matched, not the one requested.
    const QFontInfo info(plat::Font(logFont).GetQFont());
    EXPECT_FALSE(info.family().isEmpty());
    EXPECT_NE(info.family(), QStringLiteral("No Such Face Anywhere"));
    EXPECT_EQ(info.pixelSize(), 16);
}

}  // namespace
