#pragma once

#include <QPointF>

#include <array>

/// An affine matrix of three rows of four elements:
///   x' = m00·x + m01·y + m02·z + m03
///   y' = m10·x + m11·y + m12·z + m13
///   z' = m20·x + m21·y + m22·z + m23
/// with a planar flag, set when the z row is exactly (0, 0, 1, 0). A value,
/// copied whole. A new matrix is the identity.
///
/// Scale, Translate and Rotate act after the existing mapping: a point is
/// first mapped by the old matrix, then scaled, moved or turned.
class tMatrix
{
public:
    tMatrix() = default;

    void SetIdentity();
    /// The linear map whose columns are the images of the x, y and z axes
    /// (no translation).
    [[nodiscard]] static tMatrix FromColumns(const std::array<double, 3>& x,
                                             const std::array<double, 3>& y,
                                             const std::array<double, 3>& z);

    /// The matrix that applies this one first and then `second`.
    [[nodiscard]] tMatrix Compose(const tMatrix& second) const;

    /// Multiplies the x row by sx and the y row by sy; an sz other than
    /// exactly 1 also scales the z row and clears the planar flag.
    void Scale(double sx, double sy, double sz);
    /// Adds to the translation column; a tz other than 0 clears the planar
    /// flag.
    void Translate(double tx, double ty, double tz);
    /// The same operations under the names other code uses.
    void SetScale(double sx, double sy, double sz) { Scale(sx, sy, sz); }
    void SetTranslation(double tx, double ty, double tz) { Translate(tx, ty, tz); }
    /// Turns the result counter-clockwise about z by `angle` radians.
    void Rotate(double angle);

    /// Inline: drawing maps every point it draws.
    [[nodiscard]] QPointF TransformPoint(double x, double y) const
    {
        return {m_m[0][0] * x + m_m[0][1] * y + m_m[0][3],
                m_m[1][0] * x + m_m[1][1] * y + m_m[1][3]};
    }
    /// The 2-D image of a 3-D point (z taken into account).
    [[nodiscard]] QPointF TransformPoint3D(double x, double y, double z) const
    {
        return {m_m[0][0] * x + m_m[0][1] * y + m_m[0][2] * z + m_m[0][3],
                m_m[1][0] * x + m_m[1][1] * y + m_m[1][2] * z + m_m[1][3]};
    }
    /// The 3-D image; a planar matrix passes z through unchanged.
    void TransformPoint3(double x, double y, double z, double& outX, double& outY, double& outZ)
        const;

    /// Determinant of the 3×3 part.
    [[nodiscard]] double Determinant() const;
    /// The inverse by cofactors; the planar flag is carried over. A singular
    /// matrix (see IsInvertible) gives non-finite elements.
    [[nodiscard]] tMatrix Inverse() const;
    /// The determinant is finite and not 0, so Inverse gives a usable matrix.
    [[nodiscard]] bool IsInvertible() const;

    [[nodiscard]] bool IsPlanar() const { return m_planar; }

    /// Element (row 0..2, column 0..3).
    [[nodiscard]] double Get(int row, int column) const { return m_m[row][column]; }

    /// False when all twelve elements are equal; the planar flag is not
    /// compared.
    bool operator!=(const tMatrix& other) const;
    bool operator==(const tMatrix& other) const { return !(*this != other); }

private:
    void UpdatePlanar();

    bool m_planar = true;
    double m_m[3][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}};
};
