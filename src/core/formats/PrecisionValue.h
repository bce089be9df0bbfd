#pragma once

#include "core/values/Precision.h"

/// A position's quality block with the confidence level it is shown at:
/// each accessor scales its 1-sigma value by the level's factor from the
/// program-wide tables (tConfidenceFactors). An unset input, 1e308 or the
/// block's own unset (the largest double), answers 1e308.
class tPrecisionValue
{
public:
    /// A copy of the block, at a level 0..2.
    tPrecisionValue(const tPrecision& precision, int level);

    /// From a horizontal precision h and a vertical precision v already at
    /// the level: values 2, 3, 6 and 7 are h / sqrt(2) / horizontal factor,
    /// value 5 is v / positional factor, values 4 and 8 are 0, the rest unset.
    static tPrecisionValue FromHorizontalVertical(double h, double v, int level);

    /// Values 2, 3 and 5 times the positional factor.
    [[nodiscard]] double GetNorthPrecision() const;
    [[nodiscard]] double GetEastPrecision() const;
    [[nodiscard]] double GetVerticalPrecision() const;
    /// The root of the sum of the squares of values 2 and 3, times the
    /// horizontal factor.
    [[nodiscard]] double GetHorizontalPrecision() const;
    /// Values 6 and 7 times the ellipse factor.
    [[nodiscard]] double GetSemiMajorAxis() const;
    [[nodiscard]] double GetSemiMinorAxis() const;

    [[nodiscard]] const tPrecision& GetPrecision() const { return m_precision; }
    [[nodiscard]] int GetLevel() const { return m_level; }

private:
    /// Value n scaled by a table's function; 1e308 for an unset value.
    [[nodiscard]] double Scaled(int n, double (*scale)(double, int)) const;

    tPrecision m_precision;
    int m_level;
};
