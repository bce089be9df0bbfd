#pragma once

#include <array>
#include <cstdint>

namespace plat {

/// A logical font as the suite stores it: the fields of the old system's
/// LOGFONT record. Drawing code turns it into a real font.
struct LogFont
{
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    /// Zero-terminated face name of at most 31 bytes (Latin-1).
    std::array<char, 32> faceName{};
};

}  // namespace plat
