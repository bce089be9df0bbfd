/*
 * Copies the affine rows element by element and completes them to a square, homogeneous matrix.
 */
#include "graphics/geometry/Matrix4.h"

tMatrix4::tMatrix4(const tMatrix& matrix)
    : m_planar(matrix.IsPlanar())
    , m_m{}
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            m_m[row][column] = matrix.Get(row, column);
        }
    }
    m_m[3][3] = 1.0;
}
