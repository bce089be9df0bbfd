/*
 * Checks an axis-aligned box that has a distinct empty state, marked by one sentinel value in all
 * four coordinates. The tests follow a box from empty through its first point and unions to
 * overlap queries, reordering and growth. Results are compared exactly, since the chosen numbers
 * are representable in binary.
 */
#include "graphics/geometry/Extents.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

namespace {

using velmor::test::Box;

void ExpectEmpty(const tExtents& e)
{
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.x1, kUnset);
    EXPECT_EQ(e.y1, kUnset);
    EXPECT_EQ(e.x2, kUnset);
    EXPECT_EQ(e.y2, kUnset);
}

// Empty differs from a zero-sized box at the origin, which counts as a real box. Growing, scaling
// and reordering must leave the sentinel untouched, or the box would stop reading as empty. Even
// the sentinel's own coordinates are not contained.
TEST(Extents, EmptyAndZeroStates)
{
    ExpectEmpty(tExtents(1));
    const tExtents zero(0);
    EXPECT_FALSE(zero.IsEmpty());
    EXPECT_EQ(zero, Box(0, 0, 0, 0));

    tExtents e(1);
    e.Inflate(5.0);
    e.ScaleAboutCentre(2.0);
    e.Normalize(0);
    ExpectEmpty(e);
    EXPECT_FALSE(e.ContainsPoint(kUnset, kUnset));
    EXPECT_FALSE(e.Intersects(Box(-1e300, -1e300, 1e300, 1e300)));

    // The first point replaces the sentinel and becomes both corners, instead of being merged with
    // it.
    e.IncludePoint(3.0, -2.0);
    EXPECT_EQ(e, Box(3, -2, 3, -2));
    EXPECT_FALSE(e.IsEmpty());
}

TEST(Extents, UnionIgnoresTheEmptySide)
{
    const tExtents box = Box(1, 2, 3, 4);
    tExtents target(1);
    target.IncludeExtents(box);
    EXPECT_EQ(target, box);
    tExtents kept = box;
    kept.IncludeExtents(tExtents(1));
    EXPECT_EQ(kept, box);
    kept.IncludeExtents(Box(-1, 3, 2, 10));
    EXPECT_EQ(kept, Box(-1, 2, 3, 10));
}

// Bounds are inclusive, so one shared corner is already an overlap. Each pair is asked both ways
// because the answer must not depend on the order.
TEST(Extents, EdgesAndCornersCount)
{
    const tExtents a = Box(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        tExtents other;
        bool intersects;
    };
    const Case cases[] = {
        {"shared edge", Box(10, 2, 20, 8), true}, {"shared corner", Box(10, 10, 11, 11), true},
        {"inside", Box(2, 2, 3, 3), true},        {"just apart", Box(10.0000001, 0, 20, 10), false},
        {"above", Box(0, 10.5, 10, 12), false},   {"empty", tExtents(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.Intersects(c.other), c.intersects);
        EXPECT_EQ(c.other.Intersects(a), c.intersects);
    }
    EXPECT_TRUE(a.ContainsPoint(10, 5));
    EXPECT_TRUE(a.ContainsPoint(0, 0));
    EXPECT_FALSE(a.ContainsPoint(10.0001, 5));
    EXPECT_EQ(a.Centre(), QPointF(5, 5));
}

// Mode 0 sorts both axes upward, 1 only y, 2 neither, and 3 only x. The input already runs
// downward on both axes, so modes 2 and 7 return it unchanged.
TEST(Extents, NormalizeModesAndGrowth)
{
    struct Case
    {
        int mode;
        tExtents expected;
    };
    const Case cases[] = {
        {0, Box(1, 2, 5, 8)}, {1, Box(5, 2, 1, 8)}, {2, Box(5, 8, 1, 2)},
        {3, Box(1, 8, 5, 2)}, {7, Box(5, 8, 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tExtents e = Box(5, 8, 1, 2);
        e.Normalize(c.mode);
        EXPECT_EQ(e, c.expected);
    }
    tExtents e = Box(0, 0, 10, 4);
    e.Inflate(1.0);
    EXPECT_EQ(e, Box(-1, -1, 11, 5));
    // The box is 12 by 6 around (5, 2); halving gives 6 by 3, hence x from 2 to 8 and y from 0.5
    // to 3.5.
    e.ScaleAboutCentre(0.5);
    EXPECT_EQ(e, Box(2, 0.5, 8, 3.5));
}

}  // namespace
