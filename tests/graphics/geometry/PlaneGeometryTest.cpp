/*
 * Checks the plane geometry used to decide whether segments, polygons, circles and arcs meet a
 * box, along with the angle and distance helpers and the conversion of a bulge to an arc. Tables
 * hold the ordinary positions next to the borderline ones: touching a corner, full enclosure, and
 * NaN or infinite input. NaN is expected to answer false in each predicate tested with it.
 */
#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::ExpectPoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// Overlapping ranges are not enough. The segment from (9, 13) to (13, 9) overlaps the box in x and
// in y, yet lies on x + y = 22, while the box's nearest corner has the sum 20. Moved to x + y = 20
// it touches that corner and counts.
TEST(PlaneGeometry, SegmentIntersectsBox)
{
    const tExtents box = Box(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
        bool expected;
    };
    const Case cases[] = {
        {"wholly inside", 2, 2, 8, 8, true},
        {"both ends left", -5, 0, -1, 10, false},
        {"both ends above", -5, 11, 15, 11, false},
        {"vertical through", 5, -5, 5, 15, true},
        {"horizontal on the top edge", -5, 10, 15, 10, true},
        {"crosses the top side", -5, 5, 5, 15, true},
        {"beside a corner, ranges overlap", 9, 13, 13, 9, false},
        {"through the corner", 8, 12, 12, 8, true},
        {"NaN end", kNaN, 0, 5, 5, false},
        {"infinite end", -kInf, 5, 5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentIntersectsBox(c.x1, c.y1, c.x2, c.y2, box), c.expected);
    }
}

// A polygon around the box has no side that meets it, so testing sides alone would miss it and the
// interior must be tested too. The point lists do not repeat the first vertex; the closing side is
// implied. In the vertex case a ray going left along y = 0 hits (-10, 0), where two sides meet,
// and counting both would wrongly put the box outside.
TEST(PlaneGeometry, PolygonIntersectsBox)
{
    struct Case
    {
        const char* name;
        std::vector<QPointF> points;
        tExtents box;
        bool expected;
    };
    const Case cases[] = {
        {"encloses the box", {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}}, Box(0, 0, 10, 10), true},
        {"beside the box", {{20, 0}, {30, 0}, {25, 10}}, Box(0, 0, 10, 10), false},
        {"inside the box", {{2, 2}, {4, 2}, {3, 4}}, Box(0, 0, 10, 10), true},
        {"encloses, a vertex on the ray",
         {{-10, 0}, {-5, -10}, {20, -10}, {20, 20}, {-5, 20}},
         Box(0, 0, 1, 1),
         true},
        {"ring around the corner, open side",
         {{-10, -10}, {-5, -10}, {-5, 20}, {-10, 20}},
         Box(0, 0, 10, 10),
         false},
        {"no points", {}, Box(0, 0, 10, 10), false},
        {"a NaN vertex", {{kNaN, 0}, {20, 0}, {20, 20}}, Box(0, 0, 10, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolygonIntersectsBox(c.points, c.box), c.expected);
    }
}

// An angle matches if it falls in the arc after whole turns are added, ends included: for an arc
// from π to 3π, the angle 0 matches as 2π. For huge magnitudes a single turn is lost in rounding,
// so the number of steps must not depend on reaching the arc.
TEST(PlaneGeometry, AnglesBearingsAndDistances)
{
    struct Case
    {
        const char* name;
        double start, end, angle;
        bool expected;
    };
    const Case cases[] = {
        {"inside", 0, kPi / 2, kPi / 4, true},
        {"three turns below", 0, kPi / 2, kPi / 4 - 6 * kPi, true},
        {"outside", 0, kPi / 2, kPi, false},
        {"one turn up reaches it", kPi, 3 * kPi, 0, true},
        {"end included", 0, 1, 1, true},
        {"far above", 0, 1, 1e300, false},
        {"minus infinity", 0, 1, -kInf, false},
        {"NaN", 0, 1, kNaN, false},
        {"infinite start", kInf, kInf, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AngleInArc(c.start, c.end, c.angle), c.expected);
    }
    // Far below: ends, whatever the rounding makes of it.
    (void)AngleInArc(0, 1, -1e300);

    // Coincident points have no direction and yield 0. Otherwise the bearing is measured from the
    // positive x axis toward positive y. The middle argument of the range test is the value
    // checked, and the two bounds may come in either order.
    EXPECT_EQ(Bearing(3, 4, 3, 4), 0.0);
    EXPECT_DOUBLE_EQ(Bearing(0, 0, 1, 1), kPi / 4);
    EXPECT_DOUBLE_EQ(Bearing(0, 0, -1, 0), kPi);
    EXPECT_DOUBLE_EQ(SquaredDistance(1, 2, 4, 6), 25.0);
    EXPECT_TRUE(IsBetween(5, 3, 1));
    EXPECT_TRUE(IsBetween(1, 1, 5));
    EXPECT_FALSE(IsBetween(1, 6, 5));
    EXPECT_FALSE(IsBetween(1, kNaN, 5));
}

// The order of the points is part of the result: left side before right, and the larger y first.
// At x = ±3 a radius of 5 gives y = ±4. In the second box, (0, -5) lies on the line of the left
// side but below its end, so it is dropped.
TEST(PlaneGeometry, CircleCrossingsInSideOrder)
{
    std::vector<tPoint3> points;
    CircleBoxIntersections(0, 0, 5, Box(-3, -10, 3, 10), points);
    const std::vector<tPoint3> expected = {{-3, 4, 0}, {-3, -4, 0}, {3, 4, 0}, {3, -4, 0}};
    EXPECT_EQ(points, expected);

    points.clear();
    CircleBoxIntersections(0, 0, 5, Box(0, 0, 10, 10), points);
    const std::vector<tPoint3> corner = {{0, 5, 0}, {5, 0, 0}};
    EXPECT_EQ(points, corner);
}

// The circle is its outline, not a disc: a box wholly within radius 100 does not meet it, while a
// small circle inside the box does.
TEST(PlaneGeometry, CircleAndArcAgainstBox)
{
    const tExtents box = Box(0, 0, 10, 10);
    EXPECT_TRUE(CircleIntersectsBox(5, 5, 1, box));     // inside
    EXPECT_FALSE(CircleIntersectsBox(5, 5, 100, box));  // the box lies inside
    EXPECT_TRUE(CircleIntersectsBox(0, 0, 5, box));     // crosses
    EXPECT_FALSE(CircleIntersectsBox(20, 20, 1, box));  // beside
    EXPECT_FALSE(CircleIntersectsBox(kNaN, 5, 1, box));

    // A quarter arc from (5, 0) to (0, 5) passes through the small box.
    const tExtents small = Box(3, 3, 4, 4);
    // The arc passes (3.54, 3.54), inside the small box. That counts only with the last argument
    // false; a box that holds the start point counts with true as well.
    EXPECT_TRUE(ArcIntersectsBox(0, 0, 5, 0, 0, 5, small, false));
    EXPECT_FALSE(ArcIntersectsBox(0, 0, 5, 0, 0, 5, small, true));
    EXPECT_TRUE(ArcIntersectsBox(0, 0, 5, 0, 0, 5, Box(4, -1, 6, 1), true));  // holds the start
    EXPECT_FALSE(ArcIntersectsBox(0, 0, 5, 0, 0, 5, Box(-4, -4, -3, -3), false));
}

// The bulge is the tangent of a quarter of the arc's angle: 1 is a half circle, and 0.4142, the
// tangent of 22.5 degrees, is a quarter circle. The resulting arc runs counter-clockwise, so a
// negative bulge swaps start and end and puts the centre on the other side. A zero, nearly zero or
// non-finite bulge returns false, and the arc is then not examined.
TEST(PlaneGeometry, BulgeToArc)
{
    struct Case
    {
        const char* name;
        double bulge;
        bool result;
        QPointF start, end, centre;
    };
    const Case cases[] = {
        {"half circle", 1.0, true, {0, 0}, {2, 0}, {1, 0}},
        {"half circle backwards", -1.0, true, {2, 0}, {0, 0}, {1, 0}},
        {"quarter circle", 0.41421356237309503, true, {0, 0}, {2, 0}, {1, 1}},
        {"quarter circle backwards", -0.41421356237309503, true, {2, 0}, {0, 0}, {1, -1}},
        {"straight", 0.0, false, {}, {}, {}},
        {"too flat", 1e-10, false, {}, {}, {}},
        {"infinite", kInf, false, {}, {}, {}},
        {"NaN", kNaN, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulgeArc arc{{9, 9}, {9, 9}, {9, 9}};
        EXPECT_EQ(BulgeToArc({0, 0, c.bulge}, {2, 0}, arc), c.result);
        if (c.result) {
            ExpectPoint(arc.start, c.start.x(), c.start.y());
            ExpectPoint(arc.end, c.end.x(), c.end.y());
            ExpectPoint(arc.centre, c.centre.x(), c.centre.y(), 1e-12);
        }
    }
}

}  // namespace
