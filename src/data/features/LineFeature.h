#pragma once

#include "data/features/TypedFeature.h"
#include "platform/kernel/Unset.h"

#include <memory>

/// A line feature: its positions, each segment averaged into one vertex.
///
/// Its figures are computed on first use from the positions that are not
/// deleted, as shown (offset positions when the feature has an offset), on
/// the ellipsoid of the feature's coordinate system:
/// - GetLength: the horizontal length of the path in metres;
/// - GetSlopeLength: its length in three dimensions, unset (1e308) when a
///   position has no height;
/// - GetHorizontalPrecision / GetVerticalPrecision: the root mean square of
///   the positions' 1-sigma horizontal and vertical precisions (metres; the
///   views scale the first by the horizontal and the second by the
///   positional confidence factor);
/// - GetWorstHorizontalPrecision / GetWorstVerticalPrecision: the largest
///   of them.
/// Precisions are unset when no position has one.
class tLineFeature : public tTypedFeature
{
public:
    tLineFeature(tFeatureHost* host, CtCoordinateSystem system);

    [[nodiscard]] bool ConnectsPositions() const override { return true; }

    [[nodiscard]] double GetLength();
    [[nodiscard]] double GetSlopeLength();
    [[nodiscard]] double GetHorizontalPrecision();
    [[nodiscard]] double GetVerticalPrecision();
    [[nodiscard]] double GetWorstHorizontalPrecision();
    [[nodiscard]] double GetWorstVerticalPrecision();

protected:
    tLineFeature(tFeatureHost* host, CtCoordinateSystem system, std::int32_t kind);

    [[nodiscard]] std::unique_ptr<tPositionList> MakePositionList() override;
    [[nodiscard]] std::unique_ptr<std::vector<CtPosition>> MakeCoordinateList() override;

    /// Computes every figure when they are not computed yet.
    void ComputeFigures();
    /// Areas close the path back to its first position.
    [[nodiscard]] virtual bool IsClosed() const { return false; }

    double m_area = 0.0;

private:
    double m_length = 0.0;
    double m_slopeLength = kUnset;
    double m_horizontal = kUnset;
    double m_vertical = kUnset;
    double m_worstHorizontal = kUnset;
    double m_worstVertical = kUnset;
};
