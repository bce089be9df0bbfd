#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

struct PaletteEntry
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

/// A logical palette. The display is true-colour, so a palette only records
/// its entries: selecting and realising it changes no pixel.
struct LogPalette
{
    std::uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

/// Null stands for the stock default palette.
using PaletteHandle = std::shared_ptr<const LogPalette>;

}  // namespace plat
