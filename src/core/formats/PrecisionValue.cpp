/*
 * Holds a quality block at 1 sigma together with a confidence level and applies the level's factor
 * only when a value is read. GetPrecision therefore hands out unscaled values.
 * FromHorizontalVertical goes the other way: it divides the level's factors out of its inputs, so
 * that the accessors multiply them back in.
 */
#include "core/formats/PrecisionValue.h"

#include "core/settings/ConfidenceFactors.h"
#include "platform/kernel/Unset.h"

#include <cmath>

namespace {

// The block marks an unset value with the largest double, the rest of the
// program with 1e308; scaling the largest double would overflow to infinity.
bool IsUnsetInput(double x)
{
    return !IsSet(x) || x == tPrecision::kUnsetValue;
}

double Factor(const tConfidenceFactors::tTable& table, int level)
{
    // A level outside 0 to 2 falls back to column 0 instead of reading past the table.
    return table[static_cast<std::size_t>(level >= 0 && level <= 2 ? level : 0)];
}

}  // namespace

tPrecisionValue::tPrecisionValue(const tPrecision& precision, int level)
    : m_precision(precision)
    , m_level(level)
{}

tPrecisionValue tPrecisionValue::FromHorizontalVertical(double h, double v, int level)
{
    tPrecision block;
    block.Reset();
    const tConfidenceFactors& factors = tConfidenceFactors::Current();
    // Splits h evenly over two axes. With h = 2 and a factor of 2 each component is 0.7071;
    // GetHorizontalPrecision takes their root, 1, and scales it back to 2.
    const double component = h / std::sqrt(2.0) / Factor(factors.horizontal, level);
    for (const int n : {2, 3, 6, 7}) {
        block.Set(n, component);
    }
    block.Set(5, v / Factor(factors.positional, level));
    block.Set(4, 0.0);
    block.Set(8, 0.0);
    return tPrecisionValue(block, level);
}

double tPrecisionValue::Scaled(int n, double (*scale)(double, int)) const
{
    const double x = m_precision.Get(n);
    return IsUnsetInput(x) ? kUnset : scale(x, m_level);
}

double tPrecisionValue::GetNorthPrecision() const
{
    return Scaled(2, &ScalePositionalPrecision);
}

double tPrecisionValue::GetEastPrecision() const
{
    return Scaled(3, &ScalePositionalPrecision);
}

double tPrecisionValue::GetVerticalPrecision() const
{
    return Scaled(5, &ScalePositionalPrecision);
}

double tPrecisionValue::GetHorizontalPrecision() const
{
    const double a = m_precision.Get(2);
    const double b = m_precision.Get(3);
    // Checked before squaring, because the square of an unset value would overflow to infinity.
    if (IsUnsetInput(a) || IsUnsetInput(b)) {
        return kUnset;
    }
    return ScaleHorizontalPrecision(std::sqrt(a * a + b * b), m_level);
}

double tPrecisionValue::GetSemiMajorAxis() const
{
    return Scaled(6, &ScaleEllipsePrecision);
}

double tPrecisionValue::GetSemiMinorAxis() const
{
    return Scaled(7, &ScaleEllipsePrecision);
}
