#pragma once

#include <cstdint>

namespace plat {

/// A device point in 32-bit pixels, as the drawing calls take it.
struct POINT
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const POINT&) const = default;
};

/// A device rectangle in 32-bit pixels. The right and bottom edges lie
/// outside: a rectangle is empty when right <= left or bottom <= top.
struct RECT
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    [[nodiscard]] bool IsEmpty() const { return right <= left || bottom <= top; }

    bool operator==(const RECT&) const = default;
};

}  // namespace plat
