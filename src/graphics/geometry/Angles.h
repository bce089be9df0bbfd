#pragma once

#include <numbers>

/// Angle constants of the graphics library, in radians. The five-degree
/// value is the tolerance of the rotated-rectangle tests.
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;
inline constexpr double kOneDegree = std::numbers::pi / 180.0;
inline constexpr double kFiveDegrees = std::numbers::pi / 36.0;
