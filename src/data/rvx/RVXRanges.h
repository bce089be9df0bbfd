#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

/// Bounds of the validity rules, the 4-character codes that several record
/// bodies begin with, and the C-string length of the texts they carry.
namespace rvx {

/// Float fields are compared against pi (and its multiples) in float width,
/// so that a float holding pi lies in range.
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = kPi / 2.0;
inline constexpr double kTwoPi = kPi * 2.0;
inline constexpr float kPiF = static_cast<float>(kPi);
inline constexpr float kHalfPiF = static_cast<float>(kHalfPi);
inline constexpr float kTwoPiF = static_cast<float>(kTwoPi);

/// Seconds in a GPS week, the top of every time of week.
inline constexpr double kWeekSeconds = 604800.0;
inline constexpr float kWeekSecondsF = 604800.0f;

/// The last GPS week a record may name.
inline constexpr std::int16_t kMaxGpsWeek = 2080;

/// Satellite numbers run from 1 to 32.
inline constexpr int kMinSatellite = 1;
inline constexpr int kMaxSatellite = 32;

/// Length of a record code in bytes.
inline constexpr std::size_t kCodeSize = 4;

/// The code at the start of a body as a text: the bytes up to the first NUL,
/// at most four.
[[nodiscard]] inline std::string CodeText(const std::uint8_t* code)
{
    std::size_t length = 0;
    while (length < kCodeSize && code[length] != 0) {
        ++length;
    }
    return {reinterpret_cast<const char*>(code), length};
}

/// Stores the first four characters of a code text, padded with zero bytes
/// when it is shorter.
inline void StoreCode(std::uint8_t* code, std::string_view text)
{
    std::memset(code, 0, kCodeSize);
    std::memcpy(code, text.data(), text.size() < kCodeSize ? text.size() : kCodeSize);
}

/// The length of a text as the file stores it: up to its first NUL.
[[nodiscard]] inline std::size_t TextLength(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text.size() : nul;
}

}  // namespace rvx
