#pragma once

// Test-only helpers shared by the geometry tests.

#include "graphics/geometry/Extents.h"
#include "graphics/geometry/Matrix.h"

#include <QPointF>

#include <gtest/gtest.h>

namespace velmor::test {

inline void ExpectPoint(QPointF actual, double x, double y, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), x, tolerance);
    EXPECT_NEAR(actual.y(), y, tolerance);
}

/// A matrix with every element in play: scaled, turned and moved.
inline tMatrix General()
{
    tMatrix m;
    m.Scale(2.0, 3.0, 1.0);
    m.Rotate(0.3);
    m.Translate(5.0, -7.0, 0.0);
    return m;
}

/// Extents with the corners as given.
inline tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents e;
    e.Set(x1, y1, x2, y2);
    return e;
}

}  // namespace velmor::test
