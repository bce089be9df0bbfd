#pragma once

#include <array>
#include <cstdint>
#include <limits>

/// The 80-byte quality block of a position: nine doubles (values 1 to 9; the
/// largest double means unset), three 16-bit values and two zero bytes, in
/// this byte order (little-endian, no padding). Values 2 and 3 are the two
/// horizontal components and 5 the vertical one (1 sigma), 6 and 7 the axes
/// of the error ellipse.
struct tPrecision
{
    static constexpr double kUnsetValue = std::numeric_limits<double>::max();

    std::array<double, 9> values{};
    std::array<std::int16_t, 3> words{};
    std::array<std::uint8_t, 2> zero{};

    /// Every double unset, the words -1, -1 and 0, the last bytes 0.
    void Reset();

    /// Value n of 1..9.
    [[nodiscard]] double Get(int n) const { return values.at(static_cast<std::size_t>(n - 1)); }
    void Set(int n, double value) { values.at(static_cast<std::size_t>(n - 1)) = value; }
};

static_assert(sizeof(tPrecision) == 80, "the quality block is 80 bytes");
