#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// A dense matrix of doubles for the local-site fits: a row count, a column
/// count and one separately allocated array per row. Elements holding the
/// unset marker (1e308) take part in the arithmetic as that number; a
/// division by zero or with an unset operand gives the unset marker.
class tLsqMatrix
{
public:
    /// Results of Invert and SolveLeastSquares.
    static constexpr int kNoStorage = 0;
    static constexpr int kSingular = 1;
    static constexpr int kDone = 2;

    tLsqMatrix() = default;
    tLsqMatrix(const tLsqMatrix&) = delete;
    tLsqMatrix& operator=(const tLsqMatrix&) = delete;
    tLsqMatrix(tLsqMatrix&&) noexcept = default;
    tLsqMatrix& operator=(tLsqMatrix&&) noexcept = default;

    /// Rows of zeros; false when any row cannot be allocated (what was
    /// allocated is freed again and the matrix is empty).
    [[nodiscard]] bool Allocate(int rows, int columns);
    void Free();

    [[nodiscard]] int Rows() const { return m_rows; }
    [[nodiscard]] int Columns() const { return m_columns; }
    [[nodiscard]] double Get(int row, int column) const
    {
        return m_data[Index(row)][Index(column)];
    }
    void Set(int row, int column, double value) { m_data[Index(row)][Index(column)] = value; }
    void Zero();
    /// The identity of its size (square or not: ones on the diagonal).
    void SetIdentity();

    /// A copy of the source into `out`; false without storage.
    [[nodiscard]] static bool Copy(const tLsqMatrix& source, tLsqMatrix& out);
    /// Element-wise sum of two matrices of one shape; false without storage
    /// or when the shapes differ.
    [[nodiscard]] static bool Add(const tLsqMatrix& a, const tLsqMatrix& b, tLsqMatrix& out);
    /// a·b; false without storage or when the inner sizes differ.
    [[nodiscard]] static bool Multiply(const tLsqMatrix& a, const tLsqMatrix& b, tLsqMatrix& out);
    [[nodiscard]] static bool Transpose(const tLsqMatrix& a, tLsqMatrix& out);

    /// Gauss-Jordan with partial pivoting on a working copy; the input is
    /// left unchanged. kSingular for a pivot of exactly 0, a pivot row of
    /// zeros or a matrix that is not square.
    [[nodiscard]] static int Invert(const tLsqMatrix& matrix, tLsqMatrix& inverse);
    /// x = (AᵀA)⁻¹Aᵀb for A of n rows and k columns and b of n rows and one
    /// column; the inverse's result is passed on.
    [[nodiscard]] static int SolveLeastSquares(const tLsqMatrix& a,
                                               tLsqMatrix& x,
                                               const tLsqMatrix& b);

private:
    [[nodiscard]] static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    int m_rows = 0;
    int m_columns = 0;
    std::vector<std::unique_ptr<double[]>> m_data;
};
