#pragma once

#include "platform/kernel/Unset.h"

/// Three doubles x, y, z. In display coordinates x is the easting or the
/// longitude, y the northing or the latitude and z the height, angles in
/// radians. A coordinate holding kUnset (1e308) is not set; a point made
/// without values is unset in all three.
///
/// Carried by value in large vectors of items, so it stays a plain
/// trivially copyable type without a vtable.
class tPoint3
{
public:
    constexpr tPoint3() = default;

    constexpr tPoint3(double xValue, double yValue, double zValue)
        : x(xValue)
        , y(yValue)
        , z(zValue)
    {}

    /// All three coordinates become 0.
    constexpr void SetZero()
    {
        x = 0.0;
        y = 0.0;
        z = 0.0;
    }

    /// All three coordinates become unset.
    constexpr void SetUnset()
    {
        x = kUnset;
        y = kUnset;
        z = kUnset;
    }

    /// Exact comparison, coordinate by coordinate.
    constexpr bool operator==(const tPoint3&) const = default;

    double x = kUnset;
    double y = kUnset;
    double z = kUnset;
};
