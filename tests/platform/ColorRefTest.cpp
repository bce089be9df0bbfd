/*
 * Checks the conversion between two colour layouts, ColorRef with red in the low byte and QRgb
 * with blue there, and the system colour table that is built from a palette. The table outlives a
 * single test, so the fixture rebuilds it from the application's palette after each test that uses
 * it.
 */
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(ColorRef, ConvertsBothWaysWithRedInTheLowByte)
{
    struct Case
    {
        const char* name;
        plat::ColorRef colour;
        QRgb rgb;
    };
    // 0x00123456 holds blue 12, green 34 and red 56; as QRgb that is 0xFF563412, with the alpha
    // byte set to FF.
    const Case cases[] = {
        {"red", 0x000000FF, 0xFFFF0000},
        {"green", 0x0000FF00, 0xFF00FF00},
        {"blue", 0x00FF0000, 0xFF0000FF},
        {"mixed", 0x00123456, 0xFF563412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::ColorRefToQRgb(c.colour), c.rgb);
        EXPECT_EQ(plat::QRgbToColorRef(c.rgb), c.colour);
    }
    EXPECT_EQ(plat::MakeColorRef(0x56, 0x34, 0x12), 0x00123456u);
    // Alpha and the colour value's top byte do not carry over.
    EXPECT_EQ(plat::QRgbToColorRef(0x80563412), 0x00123456u);
    EXPECT_EQ(plat::ColorRefToQRgb(0x01123456), 0xFF563412u);
}

/// Restores the table from the application's palette after a test pinned it.
class SysColors : public ::testing::Test
{
protected:
    void TearDown() override { plat::UpdateSysColors(QGuiApplication::palette()); }
};

TEST_F(SysColors, TableFollowsThePaletteRoles)
{
    QPalette palette;
    // No two roles share a colour, so a table entry taken from the wrong role cannot pass by
    // chance. Highlight 0xFF0000C0 is blue C0, which becomes 0x00C00000 in the table.
    const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QRgb rgb;
    } roles[] = {
        {QPalette::Active, QPalette::Highlight, 0xFF0000C0},
        {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF01},
        {QPalette::Active, QPalette::Base, 0xFFF0F0F2},
        {QPalette::Active, QPalette::Text, 0xFF010203},
        {QPalette::Active, QPalette::Mid, 0xFF606060},
        {QPalette::Active, QPalette::Midlight, 0xFFC8C8C9},
        {QPalette::Active, QPalette::Button, 0xFFE0E0E1},
        {QPalette::Active, QPalette::Light, 0xFFFFFFFE},
        {QPalette::Active, QPalette::Dark, 0xFF404041},
        {QPalette::Disabled, QPalette::Text, 0xFF777778},
    };
    for (const auto& r : roles) {
        palette.setColor(r.group, r.role, QColor::fromRgb(r.rgb));
    }
    plat::UpdateSysColors(palette);

    // Grey text comes from the Disabled group, the other colours from Active. The last index
    // expects 0, which none of the roles set above would give.
    const struct
    {
        int index;
        plat::ColorRef expected;
    } cases[] = {
        {plat::kColorHighlight, 0x00C00000},    {plat::kColorHighlightText, 0x0001FFFF},
        {plat::kColorWindow, 0x00F2F0F0},       {plat::kColorWindowText, 0x00030201},
        {plat::kColorAppWorkspace, 0x00606060}, {plat::kColorScrollBar, 0x00C9C8C8},
        {plat::kColorButtonFace, 0x00E1E0E0},   {plat::kColorButtonHighlight, 0x00FEFFFF},
        {plat::kColorButtonShadow, 0x00414040}, {plat::kColorGrayText, 0x00787777},
        {plat::kColorWindow + 1, 0x00000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(plat::GetSysColor(c.index), c.expected);
    }
}

TEST_F(SysColors, WatcherFollowsApplicationPaletteChanges)
{
    const QPalette original = QGuiApplication::palette();
    plat::WatchSysColors();
    QPalette changed = original;
    changed.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);
    // The table is read straight after setPalette without running the event loop, so the watcher
    // has to update it within that call.
    EXPECT_EQ(plat::GetSysColor(plat::kColorWindow), 0x00030201u);
    // Put back before TearDown, which rebuilds the table from the application's palette.
    QGuiApplication::setPalette(original);
    EXPECT_EQ(plat::GetSysColor(plat::kColorWindow),
              plat::QRgbToColorRef(original.color(QPalette::Active, QPalette::Base).rgb()));
}

}  // namespace
