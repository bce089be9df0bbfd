/*
 * Checks a transformation matrix through the points it produces. Operations accumulate in call
 * order, and a planar flag records whether z passes through unchanged. The tests cover that order,
 * the flag's effect on composing and on 3-D points, and inversion, where the caller has to ask for
 * invertibility first.
 */
#include "graphics/geometry/Matrix.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using velmor::test::ExpectPoint;
using velmor::test::General;

// Each call acts on the result of the earlier ones: (0, 0) moves to (1, 1) and is then scaled to
// (2, 3). In the opposite order it would end at (1, 1).
TEST(Matrix, OperationsActAfterTheExistingMapping)
{
    tMatrix m;
    EXPECT_TRUE(m.IsPlanar());
    m.Translate(1.0, 1.0, 0.0);
    m.Scale(2.0, 3.0, 1.0);
    ExpectPoint(m.TransformPoint(0.0, 0.0), 2.0, 3.0);

    tMatrix r;
    // A positive angle turns the x axis toward the y axis. The tolerance is needed because the
    // cosine of the rounded π/2 is not exactly zero.
    r.Rotate(std::numbers::pi / 2);
    ExpectPoint(r.TransformPoint(1.0, 0.0), 0.0, 1.0, 1e-15);

    tMatrix t;
    t.SetTranslation(4.0, 5.0, 0.0);
    t.SetScale(10.0, 10.0, 1.0);
    ExpectPoint(t.TransformPoint(1.0, 1.0), 50.0, 60.0);
    EXPECT_TRUE(t.IsPlanar());

    // Compose: this one first, then the second.
    tMatrix a;
    a.Translate(1.0, 0.0, 0.0);
    tMatrix b;
    b.Scale(2.0, 2.0, 1.0);
    ExpectPoint(a.Compose(b).TransformPoint(1.0, 1.0), 4.0, 2.0);
    ExpectPoint(b.Compose(a).TransformPoint(1.0, 1.0), 3.0, 2.0);
    EXPECT_TRUE(a.Compose(b).IsPlanar());
}

// A z scale other than 1 or a z shift clears the flag. Composition must keep z work from either
// side: lifting by 4 and then moving in x takes z = 1 to 5, while lifting and then doubling takes
// it to (1 + 4) * 2 = 10.
TEST(Matrix, PlanarFlagFollowsTheZRow)
{
    tMatrix m;
    m.Scale(1.0, 1.0, 2.0);
    EXPECT_FALSE(m.IsPlanar());
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    m.TransformPoint3(1.0, 2.0, 3.0, x, y, z);
    EXPECT_EQ(z, 6.0);
    tMatrix planar;
    planar.Translate(1.0, 1.0, 0.0);
    planar.TransformPoint3(1.0, 2.0, 3.0, x, y, z);
    EXPECT_EQ(z, 3.0);
    EXPECT_EQ(x, 2.0);

    tMatrix lifted;
    lifted.Translate(0.0, 0.0, 4.0);
    EXPECT_FALSE(lifted.IsPlanar());
    // A planar second matrix keeps the first one's z row.
    tMatrix moved;
    moved.Translate(1.0, 0.0, 0.0);
    const tMatrix composed = lifted.Compose(moved);
    EXPECT_FALSE(composed.IsPlanar());
    composed.TransformPoint3(0.0, 0.0, 1.0, x, y, z);
    EXPECT_EQ(z, 5.0);
    EXPECT_EQ(x, 1.0);
    // A non-planar second matrix combines the z rows.
    tMatrix scaledZ;
    scaledZ.Scale(1.0, 1.0, 2.0);
    lifted.Compose(scaledZ).TransformPoint3(0.0, 0.0, 1.0, x, y, z);
    EXPECT_EQ(z, 10.0);

    // The 3-D image of x and y sees z through the z column.
    tMatrix shear = lifted;
    shear.Rotate(std::numbers::pi / 2);
    ExpectPoint(shear.TransformPoint3D(1.0, 0.0, 1.0), 0.0, 1.0, 1e-15);
}

// The inverse is tested by a round trip of one point and by composing it with its source, within a
// tolerance for rounding.
TEST(Matrix, InverseUndoesAndFlagsSingularMatrices)
{
    const tMatrix m = General();
    EXPECT_NEAR(m.Determinant(), 6.0, 1e-12);
    ASSERT_TRUE(m.IsInvertible());
    const tMatrix inverse = m.Inverse();
    EXPECT_TRUE(inverse.IsPlanar());
    const QPointF p = m.TransformPoint(3.5, -2.25);
    ExpectPoint(inverse.TransformPoint(p.x(), p.y()), 3.5, -2.25);
    const tMatrix identity = m.Compose(inverse);
    EXPECT_NEAR(identity.Get(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(identity.Get(0, 3), 0.0, 1e-12);

    tMatrix singular;
    singular.Scale(0.0, 1.0, 1.0);
    EXPECT_FALSE(singular.IsInvertible());
    // Inverting a singular matrix still returns a matrix, but with non-finite elements, so the
    // invertibility test has to come first.
    EXPECT_FALSE(std::isfinite(singular.Inverse().Get(0, 0)));
    tMatrix nan;
    nan.Translate(0.0, 0.0, 0.0);
    nan.Scale(std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0);
    EXPECT_FALSE(nan.IsInvertible());

    // Inequality has no tolerance: a shift of 1e-9 already makes two matrices differ.
    EXPECT_FALSE(m != General());
    tMatrix other = General();
    other.Translate(1e-9, 0.0, 0.0);
    EXPECT_TRUE(m != other);
}

}  // namespace
