/*
 * Keeps running totals for two independent directions, so a value missing in one does not discard
 * the other.
 */
#include "data/features/PrecisionAccumulator.h"

#include "platform/kernel/Unset.h"

#include <algorithm>
#include <cmath>

void tPrecisionAccumulator::Component::Add(double value)
{
    // Negative values are dropped as well, while zero counts and lowers the mean.
    if (!IsSet(value) || !std::isfinite(value) || value < 0.0) {
        return;
    }
    sumOfSquares += value * value;
    largest = std::max(largest, value);
    ++count;
}

double tPrecisionAccumulator::Component::Mean() const
{
    // Larger values weigh more than in a plain average: 1 and 7 give the root of 25, which is 5,
    // not 4.
    return count > 0 ? std::sqrt(sumOfSquares / count) : kUnset;
}

double tPrecisionAccumulator::Component::Largest() const
{
    return count > 0 ? largest : kUnset;
}

void tPrecisionAccumulator::Add(double horizontal, double vertical)
{
    m_horizontal.Add(horizontal);
    m_vertical.Add(vertical);
}

double tPrecisionAccumulator::GetHorizontal() const
{
    return m_horizontal.Mean();
}

double tPrecisionAccumulator::GetVertical() const
{
    return m_vertical.Mean();
}

double tPrecisionAccumulator::GetWorstHorizontal() const
{
    return m_horizontal.Largest();
}

double tPrecisionAccumulator::GetWorstVertical() const
{
    return m_vertical.Largest();
}
