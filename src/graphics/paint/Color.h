#pragma once

#include "platform/gdi/ColorRef.h"

#include <cstdint>

/// A colour of the drawing library: red, green and blue, one byte each.
/// Copied by value; a new colour is black.
class tColor
{
public:
    tColor() = default;
    tColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : m_red(red)
        , m_green(green)
        , m_blue(blue)
    {}

    void Set(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        m_red = red;
        m_green = green;
        m_blue = blue;
    }

    /// The current system colour of a code: 0 highlight, 1 highlighted text,
    /// 2 window, 3 window text, 4 application workspace, 6 button face, 7
    /// button highlight, 8 button shadow, 9 grey text, any other the scroll
    /// bar. Any thread.
    [[nodiscard]] static tColor FromSysColor(int code);
    /// Entry 0..16 of the library's palette (see kPaletteSize); callers pass
    /// only such indices, others give black.
    [[nodiscard]] static tColor FromPalette(int index);

    [[nodiscard]] static tColor FromColorRef(plat::ColorRef colour)
    {
        return {plat::RedOf(colour), plat::GreenOf(colour), plat::BlueOf(colour)};
    }
    [[nodiscard]] plat::ColorRef ToColorRef() const
    {
        return plat::MakeColorRef(m_red, m_green, m_blue);
    }

    bool operator==(const tColor&) const = default;

    [[nodiscard]] std::uint8_t GetRed() const { return m_red; }
    [[nodiscard]] std::uint8_t GetGreen() const { return m_green; }
    [[nodiscard]] std::uint8_t GetBlue() const { return m_blue; }
    void SetRed(std::uint8_t red) { m_red = red; }
    void SetGreen(std::uint8_t green) { m_green = green; }
    void SetBlue(std::uint8_t blue) { m_blue = blue; }

private:
    std::uint8_t m_red = 0;
    std::uint8_t m_green = 0;
    std::uint8_t m_blue = 0;
};

/// Entries of the library's fixed palette.
inline constexpr int kPaletteSize = 17;

/// The index of the palette entry equal to the colour, tried in the order
/// that the files written with palette indices expect; 0 when none matches.
[[nodiscard]] int PaletteIndexOfColor(const tColor& colour);
