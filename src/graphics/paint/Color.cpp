/*
 * Converts between tColor and two outside notations: system colour codes and indices into a fixed
 * 17-entry palette. PaletteIndexOfColor reads entries back through FromPalette, so both directions
 * share one table and an exact palette colour returns to its own index.
 */
#include "graphics/paint/Color.h"

#include "platform/gdi/SysColors.h"

#include <array>

namespace {

/// The palette as 0xRRGGBB.
constexpr std::array<std::uint32_t, kPaletteSize> kPalette = {
    0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF,
    0xFF0000, 0xFFFF00, 0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000,
};

/// The order in which a colour is matched against the palette: bright
/// colours first, black last.
constexpr std::array<int, kPaletteSize> kMatchOrder = {9,  7,  5,  8,  6, 10, 1, 15, 13,
                                                       11, 14, 12, 16, 3, 2,  4, 0};

}  // namespace

tColor tColor::FromSysColor(int code)
{
    int index = plat::kColorScrollBar;
    switch (code) {
    case 0:
        index = plat::kColorHighlight;
        break;
    case 1:
        index = plat::kColorHighlightText;
        break;
    case 2:
        index = plat::kColorWindow;
        break;
    case 3:
        index = plat::kColorWindowText;
        break;
    case 4:
        index = plat::kColorAppWorkspace;
        break;
    case 6:
        index = plat::kColorButtonFace;
        break;
    case 7:
        index = plat::kColorButtonHighlight;
        break;
    case 8:
        index = plat::kColorButtonShadow;
        break;
    case 9:
        index = plat::kColorGrayText;
        break;
    default:
        break;
    }
    return FromColorRef(plat::GetSysColor(index));
}

tColor tColor::FromPalette(int index)
{
    if (index < 0 || index >= kPaletteSize) {
        return {};
    }
    const std::uint32_t rgb = kPalette[static_cast<std::size_t>(index)];
    // Each cast keeps the low byte of the shifted value: entry 16, 0x808000, gives red 0x80, green
    // 0x80 and blue 0.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

int PaletteIndexOfColor(const tColor& colour)
{
    // Entries all differ, so at most one matches, and only exactly: (255, 0, 0) gives 9 at once,
    // while (254, 0, 0) finds nothing and gets 0, the same answer as black.
    for (const int index : kMatchOrder) {
        if (tColor::FromPalette(index) == colour) {
            return index;
        }
    }
    return 0;
}
