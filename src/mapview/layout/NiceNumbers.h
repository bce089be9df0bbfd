#pragma once

/// The round numbers of printed maps: scales, scale-bar segments, grid and
/// graticule intervals. Each takes a positive, finite value; values compare
/// with the steps at a relative 1e-9, so that 249.99999999999997 counts as
/// 250. Anything else (0, negative, not finite) answers 1e308, unset.
namespace nice_numbers {

/// The largest of 1, 1.25, 2, 2.5, 5 times a power of ten not above x.
[[nodiscard]] double NiceStepDown(double x);
/// The largest of 1, 2, 2.5, 5 times a power of ten not above x.
[[nodiscard]] double NiceStepDown4(double x);
/// The smallest of 1, 1.25, 2, 2.5, 5, 10 times a power of ten not below x.
[[nodiscard]] double NiceStepUp(double x);
/// The largest of 1, 2, 3, 5, 10, 15, 20, 30 not above x; 1 below 2.
[[nodiscard]] double AngleStep(double x);
/// A scale ratio whose denominator is rounded up to a step of NiceStepUp:
/// with scale format 1 the denominator counts feet of ground per inch.
[[nodiscard]] double RoundScaleRatio(double ratio, int scaleFormat);
/// A ground length in metres, rounded down in the distance unit.
[[nodiscard]] double NiceScaleBarInterval(double metres, int distanceUnit);
/// A grid interval in model units (metres), rounded down in the coordinate
/// unit, at least 0.001 of that unit.
[[nodiscard]] double NiceGridInterval(double metres, int coordinateUnit);
/// An angle interval in radians, rounded to whole degrees, minutes or
/// seconds or their decimal steps as the angle format shows them (0
/// degrees, minutes and seconds; 1 degrees and decimal minutes; 2 decimal
/// degrees).
[[nodiscard]] double NiceAngleInterval(double radians, int angleFormat);

}  // namespace nice_numbers
