#pragma once

#include "data/features/LineFeature.h"

/// An area feature: positions as a line's, the path closed back to its
/// first position. Its figures are the line's, taken around the closed
/// outline (GetLength the perimeter, GetSlopeLength the perimeter in three
/// dimensions), and GetArea, the area enclosed on the ellipsoid in square
/// metres.
class tAreaFeature : public tLineFeature
{
public:
    tAreaFeature(tFeatureHost* host, CtCoordinateSystem system);

    [[nodiscard]] double GetArea();

protected:
    [[nodiscard]] bool IsClosed() const override { return true; }
};
