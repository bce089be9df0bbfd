/*
 * Works out tRotatedRect answers by hand and compares them with the class. A rectangle is an
 * anchor, a width along its angle, a height across it and the angle in radians; corners, bounding
 * extents, containment and intersection follow from these. FromThreePoints builds one from an edge
 * and a third point, the sign of the height telling on which side that point lies. Each test makes
 * its own rectangles, so no state passes between them.
 */
#include "graphics/geometry/Angles.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/RotatedRect.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using velmor::test::Box;

TEST(RotatedRect, CornersAndReferencePoints)
{
    const tRotatedRect plain;
    EXPECT_EQ(plain.GetCorner(2), QPointF(0, 0));
    // The width runs along the angle and the height a quarter turn further: from (1, 2) at π/2,
    // width 4 leads up to (1, 6) and height 2 leads left to (-1, 6).
    const tRotatedRect r(1.0, 2.0, 4.0, 2.0, kHalfPi, false);
    const auto near = [](QPointF a, QPointF b) {
        // The cosine of π/2 is not exactly zero in doubles, so corners are compared by distance.
        return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-12;
    };
    EXPECT_TRUE(near(r.GetCorner(0), {1, 2}));
    EXPECT_TRUE(near(r.GetCorner(1), {1, 6}));
    EXPECT_TRUE(near(r.GetCorner(2), {-1, 6}));
    EXPECT_TRUE(near(r.GetCorner(3), {-1, 2}));
    EXPECT_TRUE(near(r.GetCorner(99), r.GetCorner(2)));

    // With the last argument true, (0, 0) is the centre: corner 0 lies half the width back, at (0,
    // -2), and then half the height to the right, at (1, -2).
    const tRotatedRect centred(0.0, 0.0, 4.0, 2.0, kHalfPi, true);
    EXPECT_TRUE(near(centred.GetCorner(0), {1, -2}));
    EXPECT_TRUE(near(centred.GetCorner(2), {-1, 2}));

    const tExtents bounds = r.BoundingExtents(0);
    EXPECT_NEAR(bounds.x1, -1, 1e-12);
    EXPECT_NEAR(bounds.y2, 6, 1e-12);
    const tExtents flipped = r.BoundingExtents(2);
    EXPECT_NEAR(flipped.x1, 1, 1e-12);
    EXPECT_NEAR(flipped.y1, 6, 1e-12);

    // kUnset as x alone makes the whole rectangle unset, whatever the other values. The queries
    // then give neutral answers, even for two segments that do cross at (0.5, 0.5).
    const tRotatedRect unset(kUnset, 0, 1, 1, 0, false);
    EXPECT_TRUE(unset.IsUnset());
    EXPECT_TRUE(unset.BoundingExtents(0).IsEmpty());
    EXPECT_EQ(unset.GetCorner(1), QPointF(0, 0));
    EXPECT_FALSE(unset.ContainsPoint(0, 0));
    EXPECT_FALSE(unset.IntersectsExtents(Box(-10, -10, 10, 10)));
    EXPECT_FALSE(unset.SegmentsIntersect({0, 0}, {1, 1}, {0, 1}, {1, 0}));
}

TEST(RotatedRect, FromThreePoints)
{
    // Counter-clockwise: positive height.
    tRotatedRect r = tRotatedRect::FromThreePoints({0, 0}, {2, 0}, {2, 3});
    EXPECT_EQ(r.GetWidth(), 2.0);
    EXPECT_EQ(r.GetHeight(), 3.0);
    EXPECT_EQ(r.GetAngle(), 0.0);
    EXPECT_EQ(r.GetCorner(2), QPointF(2, 3));

    // Clockwise, and collinear points: negative height, contains nothing.
    r = tRotatedRect::FromThreePoints({0, 0}, {2, 0}, {2, -3});
    EXPECT_EQ(r.GetHeight(), -3.0);
    r = tRotatedRect::FromThreePoints({0, 0}, {1, 1}, {2, 2});
    // Strictly below zero, not zero: a third point on the line counts with the clockwise side.
    EXPECT_LT(r.GetHeight(), 0.0);
    EXPECT_FALSE(r.ContainsPoint(1, 1));

    // Direction along -x: angle π.
    r = tRotatedRect::FromThreePoints({0, 0}, {-2, 0}, {-2, -1});
    EXPECT_EQ(r.GetAngle(), std::numbers::pi);

    // p0 == p1: width 0, the side towards p2 turned by π/2 into [0, 2π).
    r = tRotatedRect::FromThreePoints({1, 1}, {1, 1}, {1, 0});
    EXPECT_EQ(r.GetWidth(), 0.0);
    EXPECT_NEAR(r.GetAngle(), 0.0, 1e-15);  // −π/2 + π/2
    r = tRotatedRect::FromThreePoints({1, 1}, {1, 1}, {0, 0});
    // The side points along -3π/4; adding π/2 gives -π/4, which is lifted by 2π into the range.
    EXPECT_NEAR(r.GetAngle(), 2 * std::numbers::pi - std::numbers::pi / 4, 1e-12);
    EXPECT_LT(r.GetHeight(), 0.0);
    // A direction a hair past −π/2: the turned angle stays below 2π.
    r = tRotatedRect::FromThreePoints({0, 0}, {0, 0}, {-3e-16, -1});
    // The turned angle is a few 1e-16 below zero, and adding 2π to that can round to 2π itself,
    // which the half-open range excludes.
    EXPECT_GE(r.GetAngle(), 0.0);
    EXPECT_LT(r.GetAngle(), kTwoPi);

    // All three equal: nothing.
    r = tRotatedRect::FromThreePoints({1, 1}, {1, 1}, {1, 1});
    EXPECT_EQ(r.GetHeight(), 0.0);
    EXPECT_EQ(r.GetAngle(), 0.0);
}

TEST(RotatedRect, ContainsWithEdges)
{
    const tRotatedRect r(0, 0, 4, 2, std::numbers::pi / 6, false);
    const QPointF c2 = r.GetCorner(2);
    // The anchor corner itself counts as inside. In the rectangle's frame, (4, 0.1) lies about 1.9
    // below the long side and (-0.1, 0) just behind the short one.
    EXPECT_TRUE(r.ContainsPoint(0, 0));
    EXPECT_TRUE(r.ContainsPoint(c2.x() * 0.5, c2.y() * 0.5));
    EXPECT_FALSE(r.ContainsPoint(4, 0.1));
    EXPECT_FALSE(r.ContainsPoint(-0.1, 0));
}

TEST(RotatedRect, IntersectionChoosesItsTestByAngle)
{
    // A long thin rectangle from (0, 0) along the angle, and boxes that lie
    // inside its bounding extents but off the rectangle itself: near the axes
    // the bounding extents decide (true), further away the corners and
    // diagonals do (false).
    const tExtents above = Box(0.5, 0.4, 1.5, 0.5);
    const tExtents below = Box(0.5, -0.5, 1.5, -0.4);
    struct Case
    {
        const char* name;
        double degrees;
        tExtents box;
        bool intersects;
    };
    const Case cases[] = {
        {"3 degrees: bounding extents", 3.0, above, true},
        {"-3 degrees: bounding extents", -3.0, below, true},
        {"6 degrees: corners and diagonals", 6.0, above, false},
        {"-6 degrees: corners and diagonals", -6.0, below, false},
        {"6 degrees across a box, no corner inside", 6.0, Box(4.0, 0.3, 6.0, 0.9), true},
        {"6 degrees, a corner in the box", 6.0, Box(-1, -1, 1, 1), true},
        {"6 degrees, a box corner in the rectangle", 6.0, Box(4.95, 0.55, 7, 3), true},
        {"6 degrees, far away", 6.0, Box(20, 20, 30, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tRotatedRect r(0.0, 0.0, 10.0, 0.1, c.degrees * kOneDegree, false);
        EXPECT_EQ(r.IntersectsExtents(c.box), c.intersects);
    }

    // The same near every quarter turn: a small box off the rectangle (at
    // (1, 0.45) in its frame when turned ahead, (1, −0.35) when turned back)
    // but inside its bounding extents is hit only when the bounding extents
    // decide. 3π/2 is not one of the shortcuts.
    struct Turn
    {
        double base;
        bool shortcut;
    };
    for (const Turn turn : {Turn{90, true}, Turn{180, true}, Turn{270, false}, Turn{360, true}}) {
        for (const double offset : {-6.0, -3.0, 3.0, 6.0}) {
            const double degrees = turn.base + offset;
            SCOPED_TRACE(degrees);
            const double angle = degrees * kOneDegree;
            const tRotatedRect r(0.0, 0.0, 10.0, 0.1, angle, false);
            // Both values leave the box centre 0.35 from the nearer long side, as the rectangle
            // spans 0 to 0.1 across. The side chosen is the one where the extents leave an empty
            // wedge near the anchor.
            const double off = offset > 0.0 ? 0.45 : -0.35;
            const double x = std::cos(angle) - off * std::sin(angle);
            const double y = std::sin(angle) + off * std::cos(angle);
            const tExtents box = Box(x - 0.01, y - 0.01, x + 0.01, y + 0.01);
            // Without this, a false below could come from a box outside the extents and prove
            // nothing about which test decided.
            ASSERT_TRUE(r.BoundingExtents(0).Intersects(box));
            EXPECT_EQ(r.IntersectsExtents(box), turn.shortcut && std::fabs(offset) < 5.0);
        }
    }
}

TEST(RotatedRect, SegmentTests)
{
    const tRotatedRect r;
    struct Case
    {
        const char* name;
        QPointF p1, p2, q1, q2;
        bool crosses;
    };
    // Meeting at an end is no crossing: the vertical q at x = 2 touches p exactly at (2, 2). A
    // segment of zero length crosses nothing, even when its point lies on the other segment.
    const Case cases[] = {
        {"a plain cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"reversed ends", {2, 2}, {0, 0}, {2, 0}, {0, 2}, true},
        {"apart", {0, 0}, {1, 1}, {2, 0}, {3, -1}, false},
        {"vertical q", {0, 0}, {2, 2}, {1, -5}, {1, 5}, true},
        {"vertical q outside", {0, 0}, {2, 2}, {3, -5}, {3, 5}, false},
        {"vertical q at p's end", {0, 0}, {2, 2}, {2, -5}, {2, 5}, false},
        {"vertical p", {1, -5}, {1, 5}, {0, 0}, {2, 2}, true},
        {"both vertical", {1, -5}, {1, 5}, {1, -1}, {1.001, 1}, false},
        {"nearly parallel overlapping", {0, 0}, {10, 0}, {0, 0.01}, {10, 0.5}, false},
        {"zero length", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false},
        {"zero length q", {0, 0}, {2, 2}, {1, 1}, {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.crosses);
    }
}

}  // namespace
