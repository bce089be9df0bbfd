/*
 * Checks how boxes become rotated rectangles, how matrices and callbacks move those, and how a
 * small cache keeps them by port number. A rectangle is described by an origin corner, signed
 * width and height, and an angle. An unset state passes through the conversions instead of turning
 * into coordinates. The cache takes four pixel corners and returns the same kind of rectangle.
 */
#include "graphics/geometry/Matrix4.h"
#include "graphics/geometry/RectCache.h"
#include "graphics/geometry/RotatedRectConversion.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using plat::POINT;
using velmor::test::Box;
using velmor::test::ExpectPoint;

void ExpectRect(const tRotatedRect& r, double x, double y, double w, double h, double angle)
{
    EXPECT_DOUBLE_EQ(r.GetX(), x);
    EXPECT_DOUBLE_EQ(r.GetY(), y);
    EXPECT_DOUBLE_EQ(r.GetWidth(), w);
    EXPECT_DOUBLE_EQ(r.GetHeight(), h);
    EXPECT_DOUBLE_EQ(r.GetAngle(), angle);
}

// Index n addresses row n % 4 of column n / 4, so the translation sits at 12 and 13. The scale was
// applied after the move, which makes them 5 * 2 = 10 and -7 * 3 = -21.
TEST(Matrix4, ElementsColumnByColumn)
{
    tMatrix m;
    m.Translate(5, -7, 0);
    m.Scale(2, 3, 1);
    tMatrix4 v(m);
    EXPECT_EQ(v.Element(0), 2.0);
    EXPECT_EQ(v.Element(1), 0.0);
    EXPECT_EQ(v.Element(3), 0.0);  // row 3, column 0
    EXPECT_EQ(v.Element(5), 3.0);
    EXPECT_EQ(v.Element(7), 0.0);
    EXPECT_EQ(v.Element(10), 1.0);
    EXPECT_EQ(v.Element(12), 10.0);
    EXPECT_EQ(v.Element(13), -21.0);
    EXPECT_EQ(v.Element(15), 1.0);
    EXPECT_TRUE(v.IsPlanar());
    v.Element(12) = 1.0;
    EXPECT_EQ(v.Element(12), 1.0);
    EXPECT_EQ(m.Get(0, 3), 10.0);  // a copy

    tMatrix deep;
    deep.Scale(1, 1, 2);
    EXPECT_FALSE(tMatrix4(deep).IsPlanar());
}

// The second argument picks the corner that becomes the origin, and the size is signed to reach
// the opposite one: corner 1 starts at x = 4 with width -3. An index of 7 behaves like 0. Empty
// extents set all five fields to 1e308, the unset marker.
TEST(RotatedRectConversion, ExtentsByCorner)
{
    const tExtents e = Box(1, 2, 4, 6);
    ExpectRect(ExtentsToRotatedRect(e, 0), 1, 2, 3, 4, 0);
    ExpectRect(ExtentsToRotatedRect(e, 1), 4, 2, -3, 4, 0);
    ExpectRect(ExtentsToRotatedRect(e, 2), 1, 6, 3, -4, 0);
    ExpectRect(ExtentsToRotatedRect(e, 7), 1, 2, 3, 4, 0);
    ExpectRect(ExtentsToRotatedRect(tExtents(1), 0), 1e308, 1e308, 1e308, 1e308, 1e308);
    ExpectRect(ExtentsToRotatedRect(1, 2, 4, 6), 1, 2, 3, 4, 0);
    EXPECT_TRUE(ExtentsToRotatedRect(1, 2, 1e308, 6).IsUnset());
}

TEST(RotatedRectConversion, TransformAndMapCorners)
{
    // Corner 1's negative width: the identity keeps the same corners.
    const tRotatedRect flipped = ExtentsToRotatedRect(Box(1, 2, 4, 6), 1);
    const tRotatedRect same = TransformRotatedRect(tMatrix(), flipped);
    // Corners are compared instead of fields, because the same four corners can be written with
    // different signs and angles.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        ExpectPoint(same.GetCorner(n), flipped.GetCorner(n).x(), flipped.GetCorner(n).y());
    }

    tMatrix twice;
    twice.Scale(2, 2, 1);
    twice.Translate(1, 0, 0);
    // Scaling comes first and the shift second, so the unit box starts at x = 0 * 2 + 1 = 1 and is
    // 2 wide.
    ExpectRect(TransformRotatedRect(twice, ExtentsToRotatedRect(Box(0, 0, 1, 1), 0)), 1, 0, 2, 2,
               0);
    EXPECT_TRUE(TransformRotatedRect(twice, ExtentsToRotatedRect(tExtents(1), 0)).IsUnset());

    // Three corners determine the rectangle, so the callback runs three times and the fourth
    // corner follows from the others.
    tRotatedRect r = ExtentsToRotatedRect(Box(0, 0, 2, 1), 0);
    int calls = 0;
    EXPECT_TRUE(MapRotatedRectCorners(
        [&calls](QPointF& p) {
            ++calls;
            p.rx() += 10;
            return true;
        },
        r));
    EXPECT_EQ(calls, 3);
    ExpectRect(r, 10, 0, 2, 1, 0);

    // A callback that returns false stops the mapping at once, and the rectangle keeps its earlier
    // value although one corner had already been moved.
    calls = 0;
    EXPECT_FALSE(MapRotatedRectCorners(
        [&calls](QPointF& p) {
            p.ry() += 5;
            return ++calls < 2;
        },
        r));
    EXPECT_EQ(calls, 2);
    ExpectRect(r, 10, 0, 2, 1, 0);

    tRotatedRect unset = ExtentsToRotatedRect(tExtents(1), 0);
    calls = 0;
    EXPECT_FALSE(MapRotatedRectCorners(
        [&calls](QPointF&) {
            ++calls;
            return true;
        },
        unset));
    EXPECT_EQ(calls, 0);
}

// Corners go round from the origin: along the width, then the height. The sums must fit in an int,
// as -2000000000 + 7 does.
std::vector<POINT> Corners(int x, int y, int w, int h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Port numbers 0 to 15 are accepted, with exactly four corners; a rejected call adds no entry.
// Setting port 4 again replaces its rectangle, so the count ends at 2.
TEST(RectCache, OneEntryPerPort)
{
    tRectCache cache;
    tRotatedRect r;
    EXPECT_FALSE(cache.Get(3, r));
    EXPECT_EQ(cache.Find(3), std::make_pair(false, std::size_t{0}));

    EXPECT_TRUE(cache.Set(3, Corners(0, 0, 10, 5)));
    ASSERT_TRUE(cache.Get(3, r));
    ExpectRect(r, 0, 0, 10, 5, 0);

    // Corners far beyond ±16384 pixels come back where they were.
    EXPECT_TRUE(cache.Set(4, Corners(40000, -50000, 100, 50)));
    ASSERT_TRUE(cache.Get(4, r));
    ExpectRect(r, 40000, -50000, 100, 50, 0);
    EXPECT_TRUE(cache.Set(4, Corners(-2000000000, 2000000000, 7, 3)));
    ASSERT_TRUE(cache.Get(4, r));
    ExpectRect(r, -2000000000, 2000000000, 7, 3, 0);

    const std::vector<POINT> three = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_FALSE(cache.Set(5, three));
    EXPECT_FALSE(cache.Set(16, Corners(0, 0, 1, 1)));
    EXPECT_FALSE(cache.Set(-1, Corners(0, 0, 1, 1)));
    EXPECT_EQ(cache.Count(), 2u);
}

// Replacing keeps an entry's position, so index and port number still agree after the second
// round. Removing 7 closes the gap: 8 moves to index 7, and indices found earlier no longer hold.
// A port that is absent reports the current count, here 15, as its index.
TEST(RectCache, SetTwiceKeepsTheLaterAndRemoveKeepsOrder)
{
    tRectCache cache;
    for (int id = 0; id <= 15; ++id) {
        EXPECT_TRUE(cache.Set(id, Corners(id, 0, 1, 1)));
    }
    for (int id = 0; id <= 15; ++id) {
        EXPECT_TRUE(cache.Set(id, Corners(100 + id, 0, 2, 1)));
    }
    EXPECT_EQ(cache.Count(), 16u);
    for (int id = 0; id <= 15; ++id) {
        SCOPED_TRACE(id);
        tRotatedRect r;
        ASSERT_TRUE(cache.Get(id, r));
        ExpectRect(r, 100 + id, 0, 2, 1, 0);
        EXPECT_EQ(cache.Find(id), std::make_pair(true, static_cast<std::size_t>(id)));
    }

    EXPECT_TRUE(cache.Remove(7));
    EXPECT_FALSE(cache.Remove(7));
    EXPECT_EQ(cache.Count(), 15u);
    EXPECT_EQ(cache.Find(6), std::make_pair(true, std::size_t{6}));
    EXPECT_EQ(cache.Find(8), std::make_pair(true, std::size_t{7}));
    EXPECT_EQ(cache.Find(7), std::make_pair(false, std::size_t{15}));
}

}  // namespace
