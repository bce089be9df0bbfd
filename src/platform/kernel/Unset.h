#pragma once

/// The program's marker for a coordinate, extent, precision, offset or radius
/// that is not set. It is handed unchanged to the coordinate-system layer,
/// whose own unset value is the same.
inline constexpr double kUnset = 1e308;

/// A double counts as set when it differs from the unset marker.
constexpr bool IsSet(double value)
{
    return value != kUnset;
}
