/*
 * Checks how a map window's model rectangle, its size in metres, its scale and its ground width
 * stay tied together. Each geometry is built from a model rectangle, a view rectangle, a
 * geographic flag and an ellipsoid source, then changed through its setters and read back. The
 * projected cases can be worked out by hand as width over window width; the geographic ones are in
 * radians and are compared with geodesic figures. Bad input is expected to be refused with the
 * state left as it was, and an unusable geometry to answer with kUnset.
 */
#include "comui/coord/CoordinateSystem.h"
#include "mapview/MapWindowGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Corners go in as x1, y1, x2, y2, while the ground width table further down lists x1, x2, y1, y2;
// mixing the two orders swaps longitudes with latitudes.
tExtents Rect(double x1, double y1, double x2, double y2)
{
    tExtents rect;
    rect.Set(x1, y1, x2, y2);
    return rect;
}

void ExpectRect(const tExtents& rect, double x1, double y1, double x2, double y2)
{
    EXPECT_FALSE(rect.IsEmpty());
    EXPECT_NEAR(rect.x1, x1, 1e-9);
    EXPECT_NEAR(rect.y1, y1, 1e-9);
    EXPECT_NEAR(rect.x2, x2, 1e-9);
    EXPECT_NEAR(rect.y2, y2, 1e-9);
}

/// 2000 m of a projected system in a window 0.2 m wide and 0.1 m high.
tMapWindowGeometry Projected()
{
    // The model is 2:1 like the window, so construction has no proportions to adjust, and the
    // scale is 2000 / 0.2 = 10000.
    return {Rect(1000.0, 5000.0, 3000.0, 6000.0), Rect(0.0, 0.0, 0.2, 0.1), false, nullptr};
}

TEST(MapWindowGeometry, ProjectedScaleAndWidthAboutTheCentre)
{
    tMapWindowGeometry geometry = Projected();
    ASSERT_TRUE(geometry.IsValid());
    EXPECT_DOUBLE_EQ(geometry.GetScale(), 10000.0);
    EXPECT_DOUBLE_EQ(geometry.GetGroundWidth(), 2000.0);

    // The centre (2000, 5500) is held: 25000 × 0.2 gives 5000 m across and 2500 m up, hence x from
    // -500 to 4500 and y from 4250 to 6750.
    ASSERT_TRUE(geometry.SetScale(25000.0));
    EXPECT_DOUBLE_EQ(geometry.GetScale(), 25000.0);
    EXPECT_DOUBLE_EQ(geometry.GetGroundWidth(), 5000.0);
    ExpectRect(geometry.GetModelRect(), -500.0, 4250.0, 4500.0, 6750.0);

    ASSERT_TRUE(geometry.SetGroundWidth(500.0));
    EXPECT_DOUBLE_EQ(geometry.GetScale(), 2500.0);
    ExpectRect(geometry.GetModelRect(), 1750.0, 5375.0, 2250.0, 5625.0);

    // The factor divides the width, 500 / 0.5 = 1000, so a factor below 1 shows more ground. The
    // steps build on each other; reordering them changes the figures expected below.
    ASSERT_TRUE(geometry.ZoomBy(0.5));
    EXPECT_DOUBLE_EQ(geometry.GetGroundWidth(), 1000.0);

    ASSERT_TRUE(geometry.SetCentre(QPointF(0.0, 0.0)));
    ExpectRect(geometry.GetModelRect(), -500.0, -250.0, 500.0, 250.0);
    EXPECT_DOUBLE_EQ(geometry.GetScale(), 5000.0);
}

TEST(MapWindowGeometry, ModelRectTakesTheWindowsProportions)
{
    // A tall model rectangle in a wide window keeps its width and centre.
    const tMapWindowGeometry geometry(Rect(100.0, 200.0, 2100.0, 5000.0), Rect(0.0, 0.0, 0.2, 0.1),
                                      false, nullptr);
    ASSERT_TRUE(geometry.IsValid());
    // The centre is (1100, 2600) and the width 2000. The 2:1 window makes the height 1000, so y
    // runs from 2100 to 3100 instead of 200 to 5000.
    ExpectRect(geometry.GetModelRect(), 100.0, 2100.0, 2100.0, 3100.0);
}

TEST(MapWindowGeometry, RefusedValuesChangeNothing)
{
    const double bad[] = {0.0, -2.0, kNaN, kInf, -kInf};
    for (const double value : bad) {
        tMapWindowGeometry geometry = Projected();
        EXPECT_FALSE(geometry.SetScale(value)) << value;
        EXPECT_FALSE(geometry.SetGroundWidth(value)) << value;
        EXPECT_FALSE(geometry.ZoomBy(value)) << value;
        // Zero and negative numbers are valid coordinates, so just the non-finite values must be
        // refused as a centre.
        if (!std::isfinite(value)) {
            EXPECT_FALSE(geometry.SetCentre(QPointF(value, 5500.0))) << value;
        }
        EXPECT_DOUBLE_EQ(geometry.GetScale(), 10000.0) << value;
        ExpectRect(geometry.GetModelRect(), 1000.0, 5000.0, 3000.0, 6000.0);
    }
    tMapWindowGeometry geometry = Projected();
    EXPECT_FALSE(geometry.SetCentre(QPointF(kUnset, kUnset)));
    // A factor so small that the width overflows is refused too.
    EXPECT_FALSE(geometry.ZoomBy(1e-307));
    // 2000 / 1e-307 would be 2e310, beyond the largest double of about 1.8e308.
    EXPECT_DOUBLE_EQ(geometry.GetGroundWidth(), 2000.0);
}

TEST(MapWindowGeometry, InvalidWithoutAreaOrGround)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    struct Case
    {
        const char* name;
        tExtents model;
        tExtents view;
        bool geographic;
        const CtCoordinateSystem* geodetic;
    };
    // Each row spoils one input and leaves the others usable, so a failure points at a single
    // check. Geographic latitudes are in radians: 2.0 lies beyond the pole at about 1.571.
    const Case cases[] = {
        {"minimised window", Rect(0, 0, 2000, 1000), Rect(0, 0, 0.2, 0), false, nullptr},
        {"window without width", Rect(0, 0, 2000, 1000), Rect(0, 0, 0, 0.1), false, nullptr},
        {"empty window", Rect(0, 0, 2000, 1000), tExtents(1), false, nullptr},
        {"empty model", tExtents(1), Rect(0, 0, 0.2, 0.1), false, nullptr},
        {"unset model", Rect(kUnset, kUnset, kUnset, kUnset), Rect(0, 0, 0.2, 0.1), false, nullptr},
        {"model without width", Rect(5, 0, 5, 1000), Rect(0, 0, 0.2, 0.1), false, nullptr},
        {"model not finite", Rect(0, 0, kNaN, 1000), Rect(0, 0, 0.2, 0.1), false, nullptr},
        {"geographic without ellipsoid", Rect(0, 0, 0.1, 0.05), Rect(0, 0, 0.2, 0.1), true,
         nullptr},
        {"latitude beyond the pole", Rect(0, 2.0, 0.1, 2.05), Rect(0, 0, 0.2, 0.1), true, &wgs84},
    };
    for (const Case& c : cases) {
        tMapWindowGeometry geometry(c.model, c.view, c.geographic, c.geodetic);
        EXPECT_FALSE(geometry.IsValid()) << c.name;
        EXPECT_EQ(geometry.GetScale(), kUnset) << c.name;
        EXPECT_EQ(geometry.GetGroundWidth(), kUnset) << c.name;
        EXPECT_TRUE(geometry.GetModelRect().IsEmpty()) << c.name;
        EXPECT_FALSE(geometry.SetScale(1000.0)) << c.name;
        EXPECT_FALSE(geometry.SetGroundWidth(1000.0)) << c.name;
        EXPECT_FALSE(geometry.ZoomBy(2.0)) << c.name;
        EXPECT_FALSE(geometry.SetCentre(QPointF(1.0, 1.0))) << c.name;
        EXPECT_FALSE(geometry.IsInCentralPart(QPointF(0.0, 0.0), 1.0)) << c.name;
        EXPECT_FALSE(std::isnan(geometry.GetScale())) << c.name;
    }
}

// Figures from GeodSolve -i on WGS 84; the commands and their output are in
// GroundWidthFigures.txt beside this test.
TEST(MapWindowGeometry, GroundWidthAgainstGeodSolve)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    ASSERT_TRUE(wgs84.IsDefined());
    struct Case
    {
        double x1, x2, y1, y2;  // radians; the ground is measured at the parallel nearest 0
        double metres;
    };
    // The figures are geodesics between points on the parallel, not arcs along it: at latitude
    // 0.3, one radian gives 6070664 m, less than a hundred times the 0.01 radian figure. Longer
    // spans are summed from quarter turns plus a rest, so 3.5 radians is two pieces of π/2 and one
    // of about 0.358. A single geodesic would take a shortcut and fall short.
    const Case cases[] = {
        // Reaching across the equator: latitude 0.
        {0.2, 0.21, -0.1, 0.2, 63781.370000},
        {0.2, 1.2, -0.1, 0.2, 6378137.000000},
        {-1.0, 2.5, -0.1, 0.2, 22323479.500001},
        {-1.0, 5.0, -0.1, 0.2, 38268822.000001},
        // North: the lower latitude, 0.3.
        {0.2, 0.21, 0.3, 0.5, 60950.467404},
        {0.2, 1.2, 0.3, 0.5, 6070663.898985},
        {-1.0, 2.5, 0.3, 0.5, 21110692.352772},
        {-1.0, 5.0, 0.5, 0.3, 36183196.262285},
        // South: the higher latitude, -1.2.
        {0.2, 0.21, -1.4, -1.2, 23179.086305},
        {0.2, 1.2, -1.4, -1.2, 2233870.327788},
        {-1.0, 2.5, -1.2, -1.4, 7456883.736909},
        {-1.0, 5.0, -1.4, -1.2, 12750030.616543},
        // Right to left measures the same span.
        {1.2, 0.2, 0.3, 0.5, 6070663.898985},
        {5.0, -1.0, -1.4, -1.2, 12750030.616543},
        // Two whole quarter turns and no rest.
        {0.0, std::numbers::pi, -0.1, 0.1, 20037508.342790},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(tMapWindowGeometry::GroundWidth(Rect(c.x1, c.y1, c.x2, c.y2), &wgs84), c.metres,
                    0.001)
            << c.x1 << " " << c.x2 << " " << c.y1;
    }
    // An empty rectangle, an absent ellipsoid, a NaN and an infinite bound all give kUnset, so one
    // comparison detects a failed measurement.
    EXPECT_EQ(tMapWindowGeometry::GroundWidth(tExtents(1), &wgs84), kUnset);
    EXPECT_EQ(tMapWindowGeometry::ParallelDistance(0.3, 0.0, 1.0, nullptr), kUnset);
    EXPECT_EQ(tMapWindowGeometry::ParallelDistance(kNaN, 0.0, 1.0, &wgs84), kUnset);
    EXPECT_EQ(tMapWindowGeometry::ParallelDistance(0.3, 0.0, kInf, &wgs84), kUnset);
}

TEST(MapWindowGeometry, GeographicGeometryMeasuresAlongItsParallel)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    // One radian of longitude from latitude 0.3 to 0.5 in a 0.5 × 0.1 m window.
    tMapWindowGeometry geometry(Rect(0.2, 0.3, 1.2, 0.5), Rect(0.0, 0.0, 0.5, 0.1), true, &wgs84);
    ASSERT_TRUE(geometry.IsValid());
    EXPECT_NEAR(geometry.GetGroundWidth(), 6070663.898985, 0.001);
    // The scale is the ground width over the 0.5 m window, 6070663.898985 / 0.5. Dividing by a
    // half doubles the error, hence twice the tolerance.
    EXPECT_NEAR(geometry.GetScale(), 12141327.79797, 0.002);
    // The ground is measured again after a change: about half, a little
    // less since the rectangle's lower edge moves north.
    ASSERT_TRUE(geometry.ZoomBy(2.0));
    // Halving the height of 0.2 about latitude 0.4 moves the lower edge from 0.3 to 0.35, where
    // the parallel is shorter by about cos 0.35 / cos 0.3 ≈ 0.983. The lower bound of 0.97 leaves
    // room for that.
    EXPECT_LT(geometry.GetGroundWidth(), 6070663.898985 / 2.0);
    EXPECT_GT(geometry.GetGroundWidth(), 6070663.898985 / 2.0 * 0.97);
    // The zoom keeps the centre, so the measuring parallel moves north.
    ASSERT_TRUE(geometry.SetGroundWidth(1000.0));
    EXPECT_EQ(geometry.GetGroundWidth(),
              tMapWindowGeometry::GroundWidth(geometry.GetModelRect(), &wgs84));
    // The result need not be exactly 1000: the lower edge moves from 0.35 to almost 0.4, and cos
    // 0.4 / cos 0.35 ≈ 0.98, a shortfall the tolerance of 20 admits.
    EXPECT_NEAR(geometry.GetGroundWidth(), 1000.0, 20.0);
}

TEST(MapWindowGeometry, CentralPart)
{
    // 2000 × 1000 m: the smaller side is 1000.
    const tMapWindowGeometry geometry(Rect(0.0, 0.0, 2000.0, 1000.0), Rect(0.0, 0.0, 0.2, 0.1),
                                      false, nullptr);
    struct Case
    {
        double x, y, fraction;
        bool inside;
    };
    // The margin is the same on all four sides, (1 - fraction) / 2 of the smaller side. For 0.5 it
    // is 250, leaving x 250 to 1750 and y 250 to 750, edges included. For 0 it is 500, which
    // shrinks y to the centre line alone.
    const Case cases[] = {
        {0.0, 0.0, 1.0, true},       {2000.0, 1000.0, 1.0, true}, {2000.5, 500.0, 1.0, false},
        {250.0, 250.0, 0.5, true},   {249.0, 500.0, 0.5, false},  {1750.0, 750.0, 0.5, true},
        {1751.0, 500.0, 0.5, false}, {1000.0, 500.0, 0.0, true},  {1000.0, 500.0, kNaN, false},
        {kUnset, 500.0, 1.0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geometry.IsInCentralPart(QPointF(c.x, c.y), c.fraction), c.inside)
            << c.x << " " << c.y << " " << c.fraction;
    }
}

TEST(MapWindowGeometry, WidthLimits)
{
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MinVisibleWidth(false), 0.002);
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MaxVisibleWidth(false), 5e8);
    // Geographic limits are the metre limits divided by the equatorial radius 6378137, giving
    // radians: 0.002 / 6378137 ≈ 3.1357e-10 and 5e8 / 6378137 ≈ 78.39. The upper one is over
    // twelve full turns, so it does not confine a view to one lap of longitude.
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MinVisibleWidth(true), 3.135711885774796e-10);
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MaxVisibleWidth(true), 78.3927971443699);
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MinTypedWidth(), 0.002);
    EXPECT_DOUBLE_EQ(tMapWindowGeometry::MaxTypedWidth(), 5e8);
}

}  // namespace
