/*
 * Stores matrices row by row and builds a least-squares solution from transpose, product and
 * inverse. SolveLeastSquares chains these and passes a singular result on unchanged. Copy, Add,
 * Multiply and Transpose size their output through Allocate, which drops its old contents first,
 * so the output must be a different object from the inputs. Get and Set do not check their
 * indices; the loops here stay within the stored counts.
 */
#include "views/localsites/LsqMatrix.h"

#include "platform/kernel/Unset.h"

#include <cmath>
#include <new>
#include <utility>

namespace {

/// An element's weight in the pivot choice: an unset element counts as the
/// marker itself, whatever its sign.
double PivotWeight(double value)
{
    // An unset element therefore outweighs ordinary values and is taken as the pivot.
    return IsSet(value) ? std::fabs(value) : kUnset;
}

double Divide(double a, double b)
{
    if (!IsSet(a) || !IsSet(b) || b == 0.0) {
        return kUnset;
    }
    return a / b;
}

}  // namespace

bool tLsqMatrix::Allocate(int rows, int columns)
{
    // The old rows go before the new size is tested, so a refused size such as 0 by 3 also leaves
    // the matrix empty.
    Free();
    if (rows <= 0 || columns <= 0) {
        return false;
    }
    // The rows gather in a local vector and reach the members only once all of them exist, so the
    // counts cannot promise a row that failed.
    std::vector<std::unique_ptr<double[]>> data;
    for (int row = 0; row < rows; ++row) {
        std::unique_ptr<double[]> line(new (std::nothrow) double[Index(columns)]());
        if (!line) {
            return false;
        }
        data.push_back(std::move(line));
    }
    m_data = std::move(data);
    m_rows = rows;
    m_columns = columns;
    return true;
}

void tLsqMatrix::Free()
{
    m_data.clear();
    m_rows = 0;
    m_columns = 0;
}

void tLsqMatrix::Zero()
{
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            Set(row, column, 0.0);
        }
    }
}

void tLsqMatrix::SetIdentity()
{
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            Set(row, column, row == column ? 1.0 : 0.0);
        }
    }
}

bool tLsqMatrix::Copy(const tLsqMatrix& source, tLsqMatrix& out)
{
    if (!out.Allocate(source.m_rows, source.m_columns)) {
        return false;
    }
    for (int row = 0; row < source.m_rows; ++row) {
        for (int column = 0; column < source.m_columns; ++column) {
            out.Set(row, column, source.Get(row, column));
        }
    }
    return true;
}

bool tLsqMatrix::Add(const tLsqMatrix& a, const tLsqMatrix& b, tLsqMatrix& out)
{
    if (a.m_rows != b.m_rows || a.m_columns != b.m_columns
        || !out.Allocate(a.m_rows, a.m_columns)) {
        return false;
    }
    for (int row = 0; row < a.m_rows; ++row) {
        for (int column = 0; column < a.m_columns; ++column) {
            out.Set(row, column, a.Get(row, column) + b.Get(row, column));
        }
    }
    return true;
}

bool tLsqMatrix::Multiply(const tLsqMatrix& a, const tLsqMatrix& b, tLsqMatrix& out)
{
    // The shapes are compared before Allocate runs, so a mismatch leaves the output as it was.
    if (a.m_columns != b.m_rows || !out.Allocate(a.m_rows, b.m_columns)) {
        return false;
    }
    for (int row = 0; row < a.m_rows; ++row) {
        for (int column = 0; column < b.m_columns; ++column) {
            double sum = 0.0;
            for (int k = 0; k < a.m_columns; ++k) {
                sum += a.Get(row, k) * b.Get(k, column);
            }
            out.Set(row, column, sum);
        }
    }
    return true;
}

bool tLsqMatrix::Transpose(const tLsqMatrix& a, tLsqMatrix& out)
{
    if (!out.Allocate(a.m_columns, a.m_rows)) {
        return false;
    }
    for (int row = 0; row < a.m_rows; ++row) {
        for (int column = 0; column < a.m_columns; ++column) {
            out.Set(column, row, a.Get(row, column));
        }
    }
    return true;
}

// Reduces a copy of the matrix to the identity and applies each row step to the inverse as well.
// For rows (2, 1) and (1, 1) the forward pass leaves (1, 0.5) and (0, 1), and the backward pass
// ends with the inverse rows (1, -1) and (-1, 2). After kSingular the inverse is either untouched
// or half reduced and must not be used.
int tLsqMatrix::Invert(const tLsqMatrix& matrix, tLsqMatrix& inverse)
{
    const int n = matrix.m_rows;
    if (n == 0 || matrix.m_columns != n) {
        return kSingular;
    }
    tLsqMatrix work;
    // The copy is taken before the inverse is allocated, so both arguments may be the same matrix.
    if (!Copy(matrix, work) || !inverse.Allocate(n, n)) {
        return kNoStorage;
    }
    inverse.SetIdentity();
    for (int i = 0; i < n; ++i) {
        // The pivot: the first row at or below i with the largest weight.
        int pivot = i;
        for (int row = i + 1; row < n; ++row) {
            if (PivotWeight(work.Get(row, i)) > PivotWeight(work.Get(pivot, i))) {
                pivot = row;
            }
        }
        // Only the row pointers change places; the inverse must follow the same swap or its rows
        // would no longer belong to those of the working copy.
        std::swap(work.m_data[Index(i)], work.m_data[Index(pivot)]);
        std::swap(inverse.m_data[Index(i)], inverse.m_data[Index(pivot)]);
        const double value = work.Get(i, i);
        bool zeroRow = true;
        for (int column = 0; column < n; ++column) {
            zeroRow = zeroRow && work.Get(i, column) == 0.0;
        }
        if (value == 0.0 || zeroRow) {
            return kSingular;
        }
        for (int column = i; column < n; ++column) {
            work.Set(i, column, Divide(work.Get(i, column), value));
        }
        for (int column = 0; column < n; ++column) {
            inverse.Set(i, column, Divide(inverse.Get(i, column), value));
        }
        for (int row = i + 1; row < n; ++row) {
            const double factor = work.Get(row, i);
            if (factor == 0.0) {
                continue;
            }
            for (int column = 0; column < n; ++column) {
                work.Set(row, column, work.Get(row, column) - factor * work.Get(i, column));
                inverse.Set(row, column,
                            inverse.Get(row, column) - factor * inverse.Get(i, column));
            }
        }
    }
    // The working copy now has ones on the diagonal and zeros below; going from the last column
    // back clears what stands above.
    for (int i = n - 1; i > 0; --i) {
        for (int row = 0; row < i; ++row) {
            const double factor = work.Get(row, i);
            if (factor == 0.0) {
                continue;
            }
            for (int column = 0; column < n; ++column) {
                work.Set(row, column, work.Get(row, column) - factor * work.Get(i, column));
                inverse.Set(row, column,
                            inverse.Get(row, column) - factor * inverse.Get(i, column));
            }
        }
    }
    return kDone;
}

// For A with rows (1) and (1) and b = (2, 4), the normal matrix is 2, its inverse 0.5, the
// pseudo-inverse (0.5, 0.5) and x = 3, the mean. A b whose row count differs from that of A fails
// in the last product and also answers kNoStorage.
int tLsqMatrix::SolveLeastSquares(const tLsqMatrix& a, tLsqMatrix& x, const tLsqMatrix& b)
{
    tLsqMatrix transposed;
    tLsqMatrix normal;
    tLsqMatrix inverse;
    tLsqMatrix pseudo;
    if (!Transpose(a, transposed) || !Multiply(transposed, a, normal)) {
        return kNoStorage;
    }
    const int inverted = Invert(normal, inverse);
    if (inverted != kDone) {
        return inverted;
    }
    if (!Multiply(inverse, transposed, pseudo) || !Multiply(pseudo, b, x)) {
        return kNoStorage;
    }
    return kDone;
}
