#pragma once

#include "platform/kernel/Unset.h"

#include <cmath>
#include <numbers>

/// Checks of the numbers that the coordinate classes take: angles in
/// radians, lengths in metres, kUnset for a value that is not given.
namespace coordsys {

/// A value that is given and finite.
[[nodiscard]] inline bool IsFiniteSet(double value)
{
    return IsSet(value) && std::isfinite(value);
}

/// A height that is either left unset or finite.
[[nodiscard]] inline bool IsUnsetOrFinite(double value)
{
    return !IsSet(value) || std::isfinite(value);
}

/// A latitude that is given, finite and within ±π/2.
[[nodiscard]] inline bool IsValidLatitude(double latitude)
{
    return IsFiniteSet(latitude) && std::fabs(latitude) <= std::numbers::pi / 2.0;
}

}  // namespace coordsys
