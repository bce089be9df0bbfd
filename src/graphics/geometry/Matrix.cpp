/*
 * Holds an affine map of 3D points as three rows of four numbers, the last column being the
 * offset, and builds, chains and inverts such maps. Scale, Translate and Rotate act on the output
 * of the map so far, so their call order matters. A flag marks maps that pass z through unchanged,
 * letting Compose and TransformPoint3 skip the third row. A false flag on such a map only costs
 * work, but a true one elsewhere would lose the z terms.
 */
#include "graphics/geometry/Matrix.h"

#include <cmath>

void tMatrix::SetIdentity()
{
    *this = tMatrix();
}

tMatrix tMatrix::FromColumns(const std::array<double, 3>& x,
                             const std::array<double, 3>& y,
                             const std::array<double, 3>& z)
{
    tMatrix m;
    for (std::size_t row = 0; row < 3; ++row) {
        m.m_m[row][0] = x[row];
        m.m_m[row][1] = y[row];
        m.m_m[row][2] = z[row];
        m.m_m[row][3] = 0.0;
    }
    m.UpdatePlanar();
    return m;
}

void tMatrix::UpdatePlanar()
{
    m_planar = m_m[2][0] == 0.0 && m_m[2][1] == 0.0 && m_m[2][2] == 1.0 && m_m[2][3] == 0.0;
}

// The result applies this matrix first and b second: the product b·a, with 0 0 0 1 as the implied
// last row. Hence only column 3 picks up b's own offset.
tMatrix tMatrix::Compose(const tMatrix& b) const
{
    const tMatrix& a = *this;
    tMatrix r;
    const int rows = b.m_planar ? 2 : 3;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < 4; ++j) {
            double value = 0.0;
            for (int k = 0; k < 3; ++k) {
                value += b.m_m[i][k] * a.m_m[k][j];
            }
            if (j == 3) {
                value += b.m_m[i][3];
            }
            r.m_m[i][j] = value;
        }
    }
    if (b.m_planar) {
        // A planar second matrix leaves z as the first one made it.
        for (int j = 0; j < 4; ++j) {
            r.m_m[2][j] = a.m_m[2][j];
        }
    }
    r.UpdatePlanar();
    return r;
}

void tMatrix::Scale(double sx, double sy, double sz)
{
    // The offset column is scaled too: after a shift by 3, a scale by 2 leaves the origin at 6.
    for (int j = 0; j < 4; ++j) {
        m_m[0][j] *= sx;
        m_m[1][j] *= sy;
    }
    if (sz != 1.0) {
        for (int j = 0; j < 4; ++j) {
            m_m[2][j] *= sz;
        }
        m_planar = false;
    }
}

void tMatrix::Translate(double tx, double ty, double tz)
{
    m_m[0][3] += tx;
    m_m[1][3] += ty;
    m_m[2][3] += tz;
    if (tz != 0.0) {
        m_planar = false;
    }
}

void tMatrix::Rotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int j = 0; j < 4; ++j) {
        const double x = m_m[0][j];
        const double y = m_m[1][j];
        m_m[0][j] = c * x - s * y;
        m_m[1][j] = s * x + c * y;
    }
}

void tMatrix::TransformPoint3(double x,
                              double y,
                              double z,
                              double& outX,
                              double& outY,
                              double& outZ) const
{
    const QPointF p = TransformPoint3D(x, y, z);
    outX = p.x();
    outY = p.y();
    outZ = m_planar ? z : m_m[2][0] * x + m_m[2][1] * y + m_m[2][2] * z + m_m[2][3];
}

double tMatrix::Determinant() const
{
    const auto& m = m_m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
           - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
           + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool tMatrix::IsInvertible() const
{
    const double determinant = Determinant();
    // An overflowed or NaN determinant is refused along with 0; a tiny one passes.
    return std::isfinite(determinant) && determinant != 0.0;
}

// Adjugate over determinant. Nothing here tests for 0, so IsInvertible has to be asked beforehand.
tMatrix tMatrix::Inverse() const
{
    const auto& m = m_m;
    const double d = Determinant();
    tMatrix r;
    r.m_m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    r.m_m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    r.m_m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    r.m_m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    r.m_m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    r.m_m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    r.m_m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    r.m_m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    r.m_m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    for (int i = 0; i < 3; ++i) {
        // Needs the finished 3×3 part of r, which carries the negated offset back: x' = 2x + 6
        // inverts to 0.5x' − 3.
        r.m_m[i][3] = -(r.m_m[i][0] * m[0][3] + r.m_m[i][1] * m[1][3] + r.m_m[i][2] * m[2][3]);
    }
    r.m_planar = m_planar;
    return r;
}

// The flag is not compared: scaling z by 2 and then by 0.5 clears it but restores the numbers, and
// the matrices still count as equal.
bool tMatrix::operator!=(const tMatrix& other) const
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m_m[i][j] != other.m_m[i][j]) {
                return true;
            }
        }
    }
    return false;
}
