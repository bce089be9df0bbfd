#pragma once

#include <QRgb>

#include <cstdint>

namespace plat {

/// The old system's colour value: 0x00BBGGRR, red in the low byte. Qt's QRgb
/// is 0xAARRGGBB, blue in the low byte; the two functions below are the only
/// place where one becomes the other.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return ColorRef{red} | (ColorRef{green} << 8) | (ColorRef{blue} << 16);
}

constexpr std::uint8_t RedOf(ColorRef colour)
{
    return static_cast<std::uint8_t>(colour & 0xFF);
}

constexpr std::uint8_t GreenOf(ColorRef colour)
{
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}

constexpr std::uint8_t BlueOf(ColorRef colour)
{
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

/// An opaque QRgb of the colour; the top byte of the colour value is ignored.
constexpr QRgb ColorRefToQRgb(ColorRef colour)
{
    return 0xFF000000u | (QRgb{RedOf(colour)} << 16) | (QRgb{GreenOf(colour)} << 8)
           | QRgb{BlueOf(colour)};
}

/// The colour value of a QRgb; alpha is dropped.
constexpr ColorRef QRgbToColorRef(QRgb rgb)
{
    return MakeColorRef(static_cast<std::uint8_t>(qRed(rgb)),
                        static_cast<std::uint8_t>(qGreen(rgb)),
                        static_cast<std::uint8_t>(qBlue(rgb)));
}

}  // namespace plat
