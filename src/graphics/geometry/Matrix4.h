#pragma once

#include "graphics/geometry/Matrix.h"

/// A 4 × 4 homogeneous view of a tMatrix for the matrix algebra: the three
/// rows of the matrix as they stand, then the row (0, 0, 0, 1), and the
/// matrix's planar flag. A copy, not a reference to the matrix.
class tMatrix4
{
public:
    explicit tMatrix4(const tMatrix& matrix);

    /// Element k, 0 … 15, counted column by column: row k mod 4, column
    /// k / 4. Element 15 is the fourth row's 1. k outside 0 … 15 is not
    /// allowed.
    [[nodiscard]] double& Element(int k) { return m_m[k % 4][k / 4]; }
    [[nodiscard]] double Element(int k) const { return m_m[k % 4][k / 4]; }

    [[nodiscard]] bool IsPlanar() const { return m_planar; }

private:
    bool m_planar;
    double m_m[4][4];
};
