/*
 * Checks the fixed colour palette, the byte order of colour references, the mapping of system
 * colour codes to Qt palette roles and the XOR probe. The system colours are state shared by the
 * whole process, so the SysColorCodes fixture replaces them before each of its tests and restores
 * them afterwards.
 */
#include "graphics/paint/Color.h"
#include "graphics/paint/XorColorProbe.h"
#include "platform/gdi/SysColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Values are written as 0xRRGGBB. The way back from colour to index works because the 17 entries
// all differ. A colour outside the table gives index 0, the same answer as black, so a result of 0
// does not prove a match.
TEST(Color, PaletteTable)
{
    const std::uint32_t expected[kPaletteSize] = {
        0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF,
        0xFF0000, 0xFFFF00, 0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000,
    };
    for (int i = 0; i < kPaletteSize; ++i) {
        SCOPED_TRACE(i);
        const tColor c = tColor::FromPalette(i);
        EXPECT_EQ(c.GetRed(), expected[i] >> 16);
        EXPECT_EQ(c.GetGreen(), (expected[i] >> 8) & 0xFF);
        EXPECT_EQ(c.GetBlue(), expected[i] & 0xFF);
        EXPECT_EQ(PaletteIndexOfColor(c), i);
    }
    EXPECT_EQ(tColor::FromPalette(9), tColor(255, 0, 0));
    EXPECT_EQ(tColor::FromPalette(5), tColor(0, 0, 255));
    EXPECT_EQ(PaletteIndexOfColor(tColor(1, 2, 3)), 0);
}

TEST(Color, BytesAndComparison)
{
    tColor c;
    EXPECT_EQ(c, tColor(0, 0, 0));
    c.Set(10, 20, 30);
    EXPECT_NE(c, tColor(10, 21, 30));
    c.SetGreen(21);
    EXPECT_EQ(c, tColor(10, 21, 30));
    // A colour reference keeps red in the lowest byte: 10, 21 and 30 are 0x0A, 0x15 and 0x1E,
    // which gives 0x001E150A.
    EXPECT_EQ(c.ToColorRef(), 0x001E150Au);
    EXPECT_EQ(tColor::FromColorRef(0x001E150A), c);
}

/// Pins the system colours to a palette of distinct values for one test.
class SysColorCodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each role gets its own red value, so the red that comes back names the role that was
        // read. The grey text is set in the disabled group, the others in the active one.
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(1, 0, 0));
        palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(2, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Base, QColor(3, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Mid, QColor(5, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Midlight, QColor(6, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Button, QColor(7, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Light, QColor(8, 0, 0));
        palette.setColor(QPalette::Active, QPalette::Dark, QColor(9, 0, 0));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 0, 0));
        plat::UpdateSysColors(palette);
    }
    // Without this, later tests in the same process would still see the artificial colours.
    void TearDown() override { plat::UpdateSysColors(QGuiApplication::palette()); }
};

TEST_F(SysColorCodes, EachCodeReadsItsRole)
{
    const struct
    {
        int code;
        int red;
    } cases[] = {
        {0, 1},   // highlight
        {1, 2},   // highlighted text
        {2, 3},   // window
        {3, 4},   // window text
        {4, 5},   // application workspace
        {5, 6},   // scroll bar
        {6, 7},   // button face
        {7, 8},   // button highlight
        {8, 9},   // button shadow
        {9, 10},  // grey text
        {42, 6}, {-1, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(tColor::FromSysColor(c.code), tColor(static_cast<std::uint8_t>(c.red), 0, 0));
    }
}

TEST_F(SysColorCodes, XorProbeAnswersBackgroundXorColour)
{
    QPalette palette;
    // Code 2, given to the probe, is the window colour, which is read from the Base role. White
    // flips each bit of it: 0xF00F55 becomes 0x0FF0AA. Black leaves it unchanged, and the colour
    // itself gives zero.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0xF0, 0x0F, 0x55));
    plat::UpdateSysColors(palette);
    CXorColorProbe probe(2);
    const struct
    {
        tColor colour;
        tColor expected;
    } cases[] = {
        {tColor::FromPalette(1), tColor(0x0F, 0xF0, 0xAA)},
        {tColor::FromPalette(0), tColor(0xF0, 0x0F, 0x55)},
        {tColor(0xF0, 0x0F, 0x55), tColor(0, 0, 0)},
        // Asked again: the answer does not depend on the earlier calls.
        {tColor::FromPalette(1), tColor(0x0F, 0xF0, 0xAA)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(probe.GetXorResult(c.colour), c.expected);
    }
}

}  // namespace
