/*
 * Checks how plane coordinates are brought into integer pixel space and cut to fixed limits. Most
 * tests walk a table of named cases, call one function per row and compare both its return value
 * and its output arguments with exact expected integers. The outputs are filled with marker values
 * first, so a result the function did not write shows up as a mismatch. Non-finite input and the
 * 32-bit limits run through the tables because they decide what a conversion from double to
 * integer may do. The last test covers the clip point type, which works in a unit square instead
 * of pixels.
 */
#include "graphics/geometry/Clip.h"
#include "graphics/geometry/ClipPoint.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using plat::POINT;
using plat::RECT;
using velmor::test::Box;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(Clip, PointToPixelTestsXThenY)
{
    struct Case
    {
        const char* name;
        double x;
        double y;
        bool result;
        POINT pixel;
    };
    const Case cases[] = {
        {"both bounds inclusive", -32767.0, 32766.0, true, {-32767, 32766}},
        {"truncated toward zero", -0.5, 1.7, true, {0, 1}},
        {"fraction below max", 32765.9, 0.0, true, {32765, 0}},
        {"fraction above max", 32766.1, 0.0, false, {-1, -1}},
        {"x above max", 32767.0, 0.0, false, {-1, -1}},
        {"x below min", -32768.0, 0.0, false, {-1, -1}},
        {"y out keeps x", 5.9, 40000.0, false, {5, -1}},
        {"NaN x", kNaN, 0.0, false, {-1, -1}},
        {"NaN y keeps x", 3.0, kNaN, false, {3, -1}},
        {"infinite x", kInf, 0.0, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value 7 appears in no expected pixel, so each -1 in the table must have been written
        // by the call.
        POINT pixel{7, 7};
        EXPECT_EQ(PointToPixel(c.x, c.y, pixel, kPixelMax, kPixelMin), c.result);
        EXPECT_EQ(pixel, c.pixel);
    }
}

// Values beyond the 32-bit range stop at the nearer limit, and the others drop their fraction
// toward zero, so -2.7 gives -2 and not -3. NaN has no nearer limit and ends at the minimum.
TEST(Clip, SaturatePointClampsAndTruncates)
{
    struct Case
    {
        const char* name;
        double value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"3e9", 3e9, kMax32},
        {"-3e9", -3e9, kMin32},
        {"1e308", 1e308, kMax32},
        {"+inf", kInf, kMax32},
        {"-inf", -kInf, kMin32},
        {"NaN", kNaN, kMin32},
        {"exact maximum", 2147483647.0, kMax32},
        {"exact minimum", -2147483648.0, kMin32},
        {"just below maximum", 2147483646.9, 2147483646},
        {"negative fraction", -2.7, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value goes through both axes, next to a plain partner that must come out
        // unaffected: 1.5 gives 1 and -1.5 gives -1.
        EXPECT_EQ(SaturatePoint(c.value, 1.5), (POINT{c.expected, 1}));
        EXPECT_EQ(SaturatePoint(-1.5, c.value), (POINT{-1, c.expected}));
    }
}

// A line that misses the square leaves both end points at {-1, -1}. Cutting happens at the bounds,
// which belong to the square, and truncation toward zero follows: 10.7 becomes 10 and -3.9 becomes
// -3. An infinite end can still be cut when the line is level, since y is 50 all along; with both
// coordinates infinite no crossing can be computed and the line is rejected, as it is for NaN.
TEST(Clip, LineToSquare)
{
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
        std::int32_t min, max;
        bool result;
        POINT first, second;
    };
    const Case cases[] = {
        {"wholly left", -10, 5, -5, 50, 0, 100, false, {-1, -1}, {-1, -1}},
        {"wholly above", 10, 101, 50, 150, 0, 100, false, {-1, -1}, {-1, -1}},
        {"horizontal across", -50, 50, 150, 50, 0, 100, true, {0, 50}, {100, 50}},
        {"diagonal across", -10, -10, 110, 110, 0, 100, true, {0, 0}, {100, 100}},
        {"on the bounds", 0, 0, 100, 100, 0, 100, true, {0, 0}, {100, 100}},
        {"vertical cut at the bottom", 50, -20, 50, 30, 0, 100, true, {50, 0}, {50, 30}},
        {"inside, truncated", 10.7, 20.9, 30.2, 40.5, 0, 100, true, {10, 20}, {30, 40}},
        {"negative, toward zero", -10.7, -3.9, 5, 5, -100, 100, true, {-10, -3}, {5, 5}},
        {"far ends", -1e300, -1e300, 1e300, 1e300, 0, 100, true, {0, 0}, {100, 100}},
        {"far horizontal", -1e300, 50, 1e300, 50, 0, 100, true, {0, 50}, {100, 50}},
        {"NaN end", kNaN, 50, 50, 50, 0, 100, false, {-1, -1}, {-1, -1}},
        {"NaN other end", 50, 50, 60, kNaN, 0, 100, false, {-1, -1}, {-1, -1}},
        {"infinite level end", -kInf, 50, 50, 50, 0, 100, true, {0, 50}, {50, 50}},
        {"infinite in both axes", -kInf, -kInf, 50, 50, 0, 100, false, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT first{7, 7};
        POINT second{7, 7};
        // The upper limit is passed before the lower one, the reverse of the table's column order.
        EXPECT_EQ(ClipLineToSquare(c.x1, c.y1, c.x2, c.y2, first, second, c.max, c.min), c.result);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

// With a limit of 100 the polygon is cut at -10 and 110, so a margin of ten stays on each side.
// Crossings use integer arithmetic, so the end they are computed from matters. For the side (200,
// 0) to (0, 100), y at x = 110 is 0 + (110 - 200) * 100 / -200 = 45. For (0, 0) to (-40, 7),
// starting from the second point, y at x = -10 is 7 + 30 * -7 / 40, which is 7 - 5 = 2. In the
// last case the coordinate differences exceed 32 bits.
TEST(Clip, PolygonToSquare)
{
    struct Case
    {
        const char* name;
        std::vector<POINT> polygon;
        std::vector<POINT> expected;
    };
    const Case cases[] = {
        {"inside stays as it is",
         {{0, 0}, {50, 0}, {50, 50}, {0, 50}},
         {{0, 0}, {50, 0}, {50, 50}, {0, 50}}},
        {"beyond one edge is empty", {{200, 0}, {300, 0}, {300, 50}}, {}},
        {"empty stays empty", {}, {}},
        // Upper bound: crossings from the first point of each side.
        {"cut at the right edge",
         {{0, 0}, {200, 0}, {0, 100}},
         {{0, 0}, {110, 0}, {110, 45}, {0, 100}}},
        // Lower bound: crossings from the second point; from the first they
        // would be (−10, 1) and (−10, 9).
        {"cut at the left edge",
         {{0, 0}, {-40, 7}, {0, 10}},
         {{0, 0}, {-10, 2}, {-10, 10}, {0, 10}}},
        {"corners at the 32-bit limits",
         {{kMin32, 0}, {kMax32, 0}, {0, kMax32}},
         {{-10, 110}, {-10, 0}, {110, 0}, {110, 110}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<POINT> working = c.polygon;
        // The leftover point shows that old content is discarded: the empty cases must end with no
        // points at all.
        std::vector<POINT> out{{1, 1}};
        const std::vector<POINT>& result = ClipPolygonToSquare(out, working, 100);
        EXPECT_EQ(&result, &out);
        EXPECT_EQ(out, c.expected);
    }
}

// The rectangle's top takes the larger y and its bottom the smaller, so y2 = 4.5 feeds the second
// field. Modes 1 and 2 round x and y in opposite directions: mode 1 gives -1 and 4 for x but 4 and
// -3 for y. Mode 4 moves each side outward, to {-2, 5, 4, -3}. On these halves modes 0 and 7
// agree, as do 5 and 6, so this table does not tell those pairs apart.
TEST(Clip, ExtentsToRectRoundsByMode)
{
    const tExtents e = Box(-1.5, -2.5, 3.5, 4.5);
    const RECT expected[] = {
        {-1, 5, 4, -2}, {-1, 4, 4, -3}, {-2, 5, 3, -2}, {-2, 4, 3, -3},
        {-2, 5, 4, -3}, {-1, 4, 3, -2}, {-1, 4, 3, -2}, {-1, 5, 4, -2},
    };
    for (int mode = 0; mode < 8; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(ExtentsToRect(e, mode), expected[mode]);
    }
    // An unknown mode and empty extents both yield the default rectangle instead of an error.
    EXPECT_EQ(ExtentsToRect(e, 8), RECT{});
    EXPECT_EQ(ExtentsToRect(e, -1), RECT{});
    EXPECT_EQ(ExtentsToRect(tExtents(1), 3), RECT{});

    const tExtents half = Box(0.5, 0.5, 1.5, 1.5);
    EXPECT_EQ(ExtentsToRect(half, 4), (RECT{0, 2, 2, 0}));
    EXPECT_EQ(ExtentsToRect(half, 7), (RECT{1, 2, 2, 1}));

    // Rounding saturates like the point conversion: infinities and huge values stop at the 32-bit
    // limits, and NaN becomes the minimum whichever side it is on.
    const tExtents huge = Box(-1e300, -kInf, 3e9, 1e308);
    EXPECT_EQ(ExtentsToRect(huge, 0), (RECT{kMin32, kMax32, kMax32, kMin32}));
    EXPECT_EQ(ExtentsToRect(huge, 7), (RECT{kMin32, kMax32, kMax32, kMin32}));
    EXPECT_EQ(ExtentsToRect(Box(kNaN, 1, 2, kNaN), 3), (RECT{kMin32, kMin32, 2, 1}));
}

// The absolute result is the overlap in the shared coordinates; the relative one is the same
// overlap measured from the first rectangle's left and top. Here {50, 20, 110, 100} minus (10, 20)
// gives {40, 0, 100, 80}.
TEST(Clip, RectPair)
{
    RECT relative{9, 9, 9, 9};
    RECT absolute{9, 9, 9, 9};
    const RECT a{10, 20, 110, 220};
    EXPECT_TRUE(ClipRectPair(a, {50, 0, 300, 100}, relative, absolute));
    EXPECT_EQ(absolute, (RECT{50, 20, 110, 100}));
    EXPECT_EQ(relative, (RECT{40, 0, 100, 80}));

    EXPECT_FALSE(ClipRectPair(a, {200, 300, 400, 500}, relative, absolute));
    EXPECT_EQ(absolute, RECT{});
    // The right edge lies outside: rectangles that share it do not meet.
    EXPECT_FALSE(ClipRectPair(a, {110, 20, 200, 220}, relative, absolute));
}

// The outcode holds one bit per edge of the unit square: left 1, right 2, bottom 4, top 8. Thus
// (-1, 2) gives 1 + 8 = 9. Points on an edge count as inside. A NaN coordinate sets both bits of
// its axis, so it can never pass as inside.
TEST(ClipPoint, DistancesAndOutcode)
{
    const tClipPoint p(0.25, 1.5, 7.0);
    EXPECT_EQ(p.GetOutcode(), tClipPoint::kTop);
    EXPECT_FALSE(p.IsInside());
    EXPECT_TRUE(p.IsInsideEdge(tClipPoint::kLeft));
    EXPECT_FALSE(p.IsInsideEdge(tClipPoint::kTop));
    EXPECT_DOUBLE_EQ(p.EdgeDistance(tClipPoint::kLeft), 0.25);
    EXPECT_DOUBLE_EQ(p.EdgeDistance(tClipPoint::kRight), 0.75);
    EXPECT_DOUBLE_EQ(p.EdgeDistance(tClipPoint::kBottom), 1.5);
    EXPECT_DOUBLE_EQ(p.EdgeDistance(tClipPoint::kTop), -0.5);
    EXPECT_DOUBLE_EQ(p.GetZ(), 7.0);

    // Only x and y are interpolated. The new point's z is 0, not the 5 that lies halfway between 7
    // and 3.
    const tClipPoint half = p.Interpolate(0.5, tClipPoint(0.75, 0.5, 3.0));
    EXPECT_DOUBLE_EQ(half.GetX(), 0.5);
    EXPECT_DOUBLE_EQ(half.GetY(), 1.0);
    EXPECT_DOUBLE_EQ(half.GetZ(), 0.0);
    EXPECT_EQ(half.GetOutcode(), 0);

    EXPECT_EQ(tClipPoint(-1.0, 2.0, 0.0).GetOutcode(), 9);
    EXPECT_EQ(tClipPoint(2.0, -1.0, 0.0).GetOutcode(), 6);
    EXPECT_EQ(tClipPoint(1.0, 0.0, 0.0).GetOutcode(), 0);
    EXPECT_EQ(tClipPoint(kNaN, 0.5, 0.0).GetOutcode(), 3);
    EXPECT_EQ(tClipPoint(0.5, kNaN, 0.0).GetOutcode(), 12);

    const tClipPoint origin;
    EXPECT_TRUE(origin.IsInside());
    EXPECT_DOUBLE_EQ(origin.EdgeDistance(tClipPoint::kRight), 1.0);
    EXPECT_DOUBLE_EQ(origin.EdgeDistance(tClipPoint::kTop), 1.0);
}

}  // namespace
