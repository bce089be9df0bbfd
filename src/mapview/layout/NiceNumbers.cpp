/*
 * Rounds lengths, angles and scale ratios to steps that read well on a map. A value is split into
 * a mantissa and a power of ten, the mantissa is matched against an ascending table, and the power
 * is multiplied back; larger angles use a table without decades. Rounding happens in the displayed
 * unit, between two conversions, and kUnset is handed through for unusable input.
 */
#include "mapview/layout/NiceNumbers.h"

#include "comui/fields/Units.h"
#include "platform/kernel/Unset.h"

#include <array>
#include <cmath>
#include <span>

namespace nice_numbers {
namespace {

constexpr double kTolerance = 1e-9;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// The upper bound rejects kUnset itself, so an unset result fed into another rounding stays unset.
bool IsUsable(double x)
{
    return std::isfinite(x) && x > 0.0 && x < kUnset;
}

/// x as m · p with p a power of ten and 1 <= m < 10; a mantissa within the
/// tolerance below 10 counts as 10 (the next power), so that rounding noise
/// of a decade does not drop a whole step.
void Split(double x, double& m, double& p)
{
    p = std::pow(10.0, std::floor(std::log10(x)));
    m = x / p;
    // 999.9999999999 first gives m just under 10 and p = 100; this turns it into p = 1000 with m a
    // hair below 1, which is why the callers compare steps with the tolerance too.
    if (m * (1.0 + kTolerance) >= 10.0) {
        p *= 10.0;
        m /= 10.0;
    } else if (m < 1.0) {
        p /= 10.0;
        m *= 10.0;
    }
}

double StepDown(double x, std::span<const double> steps)
{
    if (!IsUsable(x)) {
        return kUnset;
    }
    double m = 0.0;
    double p = 0.0;
    Split(x, m, p);
    double result = steps.front();
    // The steps must ascend, because the last one that fits wins: 240 has m = 2.4, so 2.0 is kept
    // and the result is 200.
    for (const double step : steps) {
        if (step <= m * (1.0 + kTolerance)) {
            result = step;
        }
    }
    return result * p;
}

}  // namespace

double NiceStepDown(double x)
{
    static constexpr std::array kSteps{1.0, 1.25, 2.0, 2.5, 5.0};
    return StepDown(x, kSteps);
}

double NiceStepDown4(double x)
{
    static constexpr std::array kSteps{1.0, 2.0, 2.5, 5.0};
    return StepDown(x, kSteps);
}

double NiceStepUp(double x)
{
    if (!IsUsable(x)) {
        return kUnset;
    }
    // The 10.0 covers mantissas above 5: 700 splits into 7 and 100 and answers 1000.
    static constexpr std::array kSteps{1.0, 1.25, 2.0, 2.5, 5.0, 10.0};
    double m = 0.0;
    double p = 0.0;
    Split(x, m, p);
    for (const double step : kSteps) {
        if (step >= m * (1.0 - kTolerance)) {
            return step * p;
        }
    }
    return 10.0 * p;
}

double AngleStep(double x)
{
    static constexpr std::array kSteps{1.0, 2.0, 3.0, 5.0, 10.0, 15.0, 20.0, 30.0};
    double result = 1.0;
    for (const double step : kSteps) {
        if (step <= x * (1.0 + kTolerance)) {
            result = step;
        }
    }
    return result;
}

double RoundScaleRatio(double ratio, int scaleFormat)
{
    const double f = scaleFormat == 1 ? 12.0 : 1.0;
    if (!IsUsable(ratio)) {
        return kUnset;
    }
    // With format 1, a ratio of 1/5000 gives 416.7 feet per inch, rounded up to 500, and the
    // result is 1/6000.
    const double denominator = NiceStepUp(1.0 / (ratio * f));
    if (!IsUsable(denominator)) {
        return kUnset;
    }
    return 1.0 / denominator / f;
}

double NiceScaleBarInterval(double metres, int distanceUnit)
{
    const double value = CtUnits::ToUnit(CtUnits::Family::Length, distanceUnit, metres);
    const double nice = NiceStepDown4(value);
    // Tested before converting back, or kUnset would be scaled by the unit's factor.
    if (!IsUsable(nice)) {
        return kUnset;
    }
    return CtUnits::FromUnit(CtUnits::Family::Length, distanceUnit, nice);
}

double NiceGridInterval(double metres, int coordinateUnit)
{
    const double value = CtUnits::ToUnit(CtUnits::Family::Length, coordinateUnit, metres);
    double nice = NiceStepDown4(value);
    if (!IsUsable(nice)) {
        return kUnset;
    }
    if (nice < 0.001) {
        nice = 0.001;
    }
    return CtUnits::FromUnit(CtUnits::Family::Length, coordinateUnit, nice);
}

double NiceAngleInterval(double radians, int angleFormat)
{
    if (!IsUsable(radians)) {
        return kUnset;
    }
    const double d = radians * kDegreesPerRadian;
    double degrees = 0.0;
    // From 60 degrees up the result is a multiple of 60: 130 gives 120, while 45 goes to AngleStep
    // and gives 30.
    if (d * (1.0 + kTolerance) >= 60.0) {
        degrees = 60.0 * std::floor(d * (1.0 + kTolerance) / 60.0);
    } else if (d * (1.0 + kTolerance) >= 1.0) {
        degrees = AngleStep(d);
    } else if (angleFormat == 2) {
        degrees = std::max(NiceStepDown(d), 1e-7);
    } else {
        const double m = 60.0 * d;
        double minutes = 0.0;
        if (m * (1.0 + kTolerance) >= 1.0) {
            minutes = AngleStep(m);
        } else if (angleFormat == 1) {
            minutes = std::max(NiceStepDown(m), 0.01);
        } else {
            // For 0.004 degrees, s is 14.4 and the step is 10 seconds; format 1 would give 0.2
            // minutes and format 2 0.0025 degrees.
            const double s = 60.0 * m;
            const double seconds =
                s * (1.0 + kTolerance) >= 1.0 ? AngleStep(s) : std::max(NiceStepDown(s), 0.01);
            minutes = seconds / 60.0;
        }
        degrees = minutes / 60.0;
    }
    return degrees * kRadiansPerDegree;
}

}  // namespace nice_numbers
