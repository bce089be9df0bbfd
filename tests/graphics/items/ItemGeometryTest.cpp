/*
 * Checks the geometry of single graphic items without painting: extents, hit tests, type ids,
 * style ownership, point transforms and bitmap blit rectangles. Expectations are plain world
 * boxes, and SameBox compares them with a small tolerance. ExtentsOf asks an item for its box
 * under an identity view, while hit tests call the item directly with a transform and a box. The
 * arc cases are table driven, so one test body runs against both the link arc and the free arc.
 * Styles are declared before the items that are given their addresses, and so are destroyed after
 * them.
 */
#include "graphics/items/BitmapItems.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using velmor::test::Box;

// Comparisons such as < and > with NaN are false, so an overlap test written as "not outside"
// would report a hit. This value probes for that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult SameBox(const tExtents& e, double x1, double y1, double x2, double y2)
{
    // An absolute slack in world units: a corner computed as 9.9999999999 still matches 10, one at
    // 9.999 does not.
    constexpr double kSlack = 1e-9;
    // An empty box fails whatever its corners say. A single point such as (0, 10) to (0, 10) must
    // therefore not count as empty.
    if (e.IsEmpty() || std::abs(e.x1 - x1) > kSlack || std::abs(e.y1 - y1) > kSlack
        || std::abs(e.x2 - x2) > kSlack || std::abs(e.y2 - y2) > kSlack) {
        return ::testing::AssertionFailure() << "extents " << e.x1 << ", " << e.y1 << " .. " << e.x2
                                             << ", " << e.y2 << (e.IsEmpty() ? " (empty)" : "");
    }
    return ::testing::AssertionSuccess();
}

// A refused request is recorded as a failure but does not stop the test, so the comparison in the
// caller still runs and prints the box it got.
tExtents ExtentsOf(const tItem& item)
{
    const tViewTransform identity;
    tExtents e(1);
    EXPECT_TRUE(item.GetExtents(identity, e, true));
    return e;
}

// Builds a fresh vector for the item to take over. An empty list gives an empty vector, which is a
// different input from passing nullptr.
std::unique_ptr<tPoint2Vector> Points(std::initializer_list<QPointF> points)
{
    return std::make_unique<tPoint2Vector>(points);
}

/// Point items at fixed places, for the link items.
struct Ends
{
    Ends() { marker.SetColor(tColor(255, 0, 0)); }
    tMarkerStyle marker;
    tLineStyle line;
};

// One arc about the origin. Start and end must lie equally far from it, as (10, 0) and (-6, -8)
// both do at 10, because the radius is checked against the start alone.
struct ArcCase
{
    const char* name;
    QPointF start;
    QPointF end;
    bool clockwise;
    // The box around the swept part of the circle: both ends, widened by the axis points (±r, 0)
    // and (0, ±r) that the sweep passes.
    tExtents expected;
};

class ArcExtentsTest : public ::testing::TestWithParam<ArcCase>
{};

// Builds the same sweep twice, as a link that reads its ends and centre from three point items and
// as an arc given the coordinates directly. Both must give the same box.
TEST_P(ArcExtentsTest, BothArcItemsTakeTheAxisPointsTheyPass)
{
    const ArcCase& c = GetParam();
    Ends ends;
    tMarkerItem first(c.start.x(), c.start.y(), 0.0, &ends.marker);
    tMarkerItem second(c.end.x(), c.end.y(), 0.0, &ends.marker);
    tMarkerItem centre(0.0, 0.0, 0.0, &ends.marker);
    const tLinkArcItem link(&first, &second, &centre, c.clockwise, &ends.line);
    EXPECT_TRUE(
        SameBox(ExtentsOf(link), c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
    const tArcItem arc(c.start, c.end, QPointF(0.0, 0.0), c.clockwise, &ends.line);
    EXPECT_TRUE(
        SameBox(ExtentsOf(arc), c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
    EXPECT_NEAR(arc.GetRadius(), std::hypot(c.start.x(), c.start.y()), 1e-12);
}

// From (10, 0) to (0, 10) the counter-clockwise sweep meets no further axis point, so the box
// stays in one quadrant. Clockwise it runs through (0, -10) and (-10, 0), and the box grows to the
// full circle. Counter-clockwise to (-6, -8) it passes (0, 10) and (-10, 0) but stops before (0,
// -10), so the lowest y is -8. Coinciding ends sweep nothing rather than a whole turn. The names
// become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Arcs,
    ArcExtentsTest,
    ::testing::Values(
        ArcCase{"QuarterCounterClockwise", {10, 0}, {0, 10}, false, Box(0, 0, 10, 10)},
        ArcCase{"QuarterClockwise", {10, 0}, {0, 10}, true, Box(-10, -10, 10, 10)},
        ArcCase{"UnitQuarterCounterClockwise", {1, 0}, {0, 1}, false, Box(0, 0, 1, 1)},
        ArcCase{"UnitQuarterClockwise", {1, 0}, {0, 1}, true, Box(-1, -1, 1, 1)},
        ArcCase{"PastTwoAxisPoints", {10, 0}, {-6, -8}, false, Box(-10, -8, 10, 10)},
        ArcCase{"CounterClockwiseThroughTheBottom", {-6, -8}, {10, 0}, false, Box(-6, -10, 10, 0)},
        ArcCase{"EndsCoincide", {0, 10}, {0, 10}, false, Box(0, 10, 0, 10)}),
    [](const auto& param) { return std::string(param.param.name); });

// An item answers to its own id and to those of its bases, and gives null otherwise. The marker
// answers 12, 10 and 0, but not 11, which the symbol answers.
TEST(ItemGeometry, TypeQueriesAnswerOwnAndBaseIds)
{
    Ends ends;
    tMarkerItem marker(0, 0, 0, &ends.marker);
    tSymbolItem symbol(0, 0, &ends.marker);
    tMarkerItem centre(0, 0, 0, &ends.marker);
    tLinkArcItem arc(&marker, &symbol, &centre, false, &ends.line);
    tMarkedLineStringItem marked(Points({{0, 0}, {1, 1}}), &ends.line, &ends.marker);
    tFillStyle42 fill;
    tAreaItem area(Points({{0, 0}, {1, 1}, {1, 0}}), &ends.line, &fill, &ends.marker);
    struct Query
    {
        tItem* item;
        std::uint16_t type;
        bool answers;
    };
    const std::vector<Query> queries = {
        {&marker, 12, true},  {&marker, 10, true},  {&marker, 0, true},  {&marker, 20, false},
        {&marker, 11, false}, {&symbol, 11, true},  {&symbol, 10, true}, {&arc, 22, true},
        {&arc, 20, true},     {&arc, 0, true},      {&arc, 21, false},   {&marked, 34, true},
        {&marked, 33, true},  {&marked, 35, false}, {&area, 36, true},   {&area, 35, true},
        {&area, 33, false},   {&marker, 1, false},
    };
    for (const Query& q : queries) {
        EXPECT_EQ(q.item->QueryType(q.type) != nullptr, q.answers)
            << "type " << q.item->GetType() << " asked " << q.type;
        // A non-null answer also has to be the item itself, not some other object.
        if (q.answers) {
            EXPECT_EQ(q.item->QueryType(q.type), q.item);
        }
    }
    EXPECT_EQ(marker.GetType(), 12);
    EXPECT_EQ(arc.GetType(), 22);
    EXPECT_EQ(area.GetType(), 36);
}

TEST(ItemGeometry, AStyleTheListKeepsIsSharedAnyOtherIsCloned)
{
    tDisplayList list;
    tMarkerStyle own;
    own.SetColor(tColor(1, 2, 3));
    // The returned style is the one the list keeps. The local one stays unknown to the list, which
    // is why the second item below clones it.
    tStyle* stored = list.AddStyle(own);
    {
        // The block ends both items before the stored style is read again, so an item that deleted
        // a shared style would show up in the check that follows.
        tMarkerItem shared(0, 0, 0, static_cast<tPointStyle*>(stored));
        EXPECT_EQ(shared.GetSymbolStyle(), stored);
        tMarkerItem cloned(0, 0, 0, &own);
        ASSERT_NE(cloned.GetSymbolStyle(), nullptr);
        EXPECT_NE(cloned.GetSymbolStyle(), &own);
        EXPECT_EQ(static_cast<tMarkerStyle*>(cloned.GetSymbolStyle())->GetColor(), tColor(1, 2, 3));
    }
    // The shared style outlived the item that used it.
    EXPECT_EQ(static_cast<tMarkerStyle*>(stored)->GetColor(), tColor(1, 2, 3));
    // Comes last, because the stored pointer is of no use once the list has given up its styles.
    list.RemoveAllStyles();
}

// Hit boxes are in the items' own units although the view scales by 3: the box around (5, 0) meets
// the circle of radius 5, whose scaled outline would cross the axis at 15.
TEST(ItemGeometry, ExtentsAndHitsOfTheLineItems)
{
    tLineStyle line;
    tViewTransform transform;
    tMatrix scaled;
    scaled.Scale(3.0, 3.0, 1.0);
    transform.SetWorld(scaled);

    // A circle's extents are its square whatever the transform.
    const tCircleItem circle(0, 0, 0, 5, &line);
    tExtents e(1);
    ASSERT_TRUE(circle.GetExtents(transform, e, true));
    EXPECT_TRUE(SameBox(e, -5, -5, 5, 5));
    EXPECT_TRUE(circle.HitTest(transform, Box(4, -1, 6, 1)));
    EXPECT_FALSE(circle.HitTest(transform, Box(-1, -1, 1, 1)));  // inside, off the outline
    EXPECT_FALSE(circle.HitTest(transform, Box(6, 6, 7, 7)));

    // The first point has the larger x and y, so the box must be sorted and not just copied from
    // the two points.
    const tLineStringItem two(Points({{2, 7}, {-1, 3}}), &line);
    EXPECT_TRUE(SameBox(ExtentsOf(two), -1, 3, 2, 7));

    const tLineStringItem bent(Points({{0, 0}, {10, 0}, {10, 10}}), &line);
    EXPECT_TRUE(SameBox(ExtentsOf(bent), 0, 0, 10, 10));
    EXPECT_TRUE(bent.HitTest(transform, Box(9, 4, 11, 6)));
    EXPECT_FALSE(bent.HitTest(transform, Box(2, 4, 4, 6)));  // inside the box, off the line

    tFillStyle42 fill;
    // A filled item is hit by its interior too. The slanted edge is x + y = 10, so the box at (2,
    // 2) lies inside it and the one at (8, 8) beyond it.
    const tFilledPolylineItem triangle(Points({{0, 0}, {10, 0}, {0, 10}}), &line, &fill);
    EXPECT_TRUE(SameBox(ExtentsOf(triangle), 0, 0, 10, 10));
    EXPECT_TRUE(triangle.HitTest(transform, Box(2, 2, 3, 3)));   // inside the polygon
    EXPECT_FALSE(triangle.HitTest(transform, Box(8, 8, 9, 9)));  // in the box, outside

    const tLineSegmentItem segment(QPointF(5, 0), QPointF(1, 4), &line);
    EXPECT_TRUE(SameBox(ExtentsOf(segment), 1, 0, 5, 4));
    // The segment lies on x + y = 5 and touches this box just at its corner (2.5, 2.5), which has
    // to count. The next box reaches no further than x + y = 2, though it touches the segment's
    // extents at x = 1.
    EXPECT_TRUE(segment.HitTest(transform, Box(2.5, 2.5, 3.5, 3.5)));
    EXPECT_FALSE(segment.HitTest(transform, Box(0, 0, 1, 1)));

    auto points = std::make_unique<tPointVector>(
        tPointVector{tPoint3(0, 0, 1), tPoint3(4, -2, 1), tPoint3(6, 3, 1)});
    const tPolylineItem polyline(std::move(points), &line, nullptr);
    EXPECT_TRUE(SameBox(ExtentsOf(polyline), 0, -2, 6, 3));
    EXPECT_TRUE(SameBox(polyline.GetBounds(), 0, -2, 6, 3));
    // No edge of this box crosses the line, so a test for crossings alone would miss it.
    EXPECT_TRUE(polyline.HitTest(transform, Box(-1, -3, 7, 4)));      // the whole line inside
    EXPECT_TRUE(polyline.HitTest(transform, Box(3.5, -2, 4.5, -1)));  // around a vertex
    EXPECT_FALSE(polyline.HitTest(transform, Box(0, 1, 2, 3)));       // in its box, off the line
    EXPECT_FALSE(polyline.HitTest(transform, Box(7, 4, 9, 9)));       // beyond its box
}

// Covers null, empty and one-point inputs. The hit box is large enough to contain the lone points,
// so a miss shows that a single point does not count as a line.
TEST(ItemGeometry, TooFewPointsAndBrokenCoordinatesGiveNoGeometry)
{
    tLineStyle line;
    tFillStyle42 fill;
    tMarkerStyle marker;
    const tViewTransform transform;
    tExtents e;
    std::vector<std::unique_ptr<tItem>> items;
    items.push_back(std::make_unique<tLineStringItem>(Points({{1, 1}}), &line));
    items.push_back(std::make_unique<tLineStringItem>(nullptr, &line));
    items.push_back(std::make_unique<tFilledPolylineItem>(Points({}), &line, &fill));
    items.push_back(std::make_unique<tAreaItem>(Points({{3, 3}}), &line, &fill, &marker));
    items.push_back(std::make_unique<tPolylineItem>(
        std::make_unique<tPointVector>(tPointVector{tPoint3(1, 1, 0)}), &line, &marker));
    items.push_back(std::make_unique<tArcItem>(nullptr, false, &line));
    for (const auto& item : items) {
        EXPECT_FALSE(item->GetExtents(transform, e, true)) << item->GetType();
        EXPECT_FALSE(item->HitTest(transform, Box(-100, -100, 100, 100))) << item->GetType();
    }
    // A NaN coordinate hits nothing.
    const tLineSegmentItem broken(QPointF(kNaN, 0), QPointF(1, 1), &line);
    EXPECT_FALSE(broken.HitTest(transform, Box(-10, -10, 10, 10)));
    const tCircleItem circle(kNaN, 0, 0, 2, &line);
    EXPECT_FALSE(circle.HitTest(transform, Box(-10, -10, 10, 10)));
    // An arc whose points coincide has radius 0 and a point for extents.
    const tArcItem dot(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2), true, &line);
    EXPECT_EQ(dot.GetRadius(), 0.0);
    EXPECT_TRUE(SameBox(ExtentsOf(dot), 2, 2, 2, 2));
}

// The callback edits a point in place and returns whether the change is accepted. After a refusal
// a line string keeps its old points, while a segment or circle keeps the part accepted before it.
TEST(ItemGeometry, TransformsKeepOrReplaceThePoints)
{
    tLineStyle line;
    const auto shift = [](tPoint3& p) {
        p.x += 10.0;
        return true;
    };
    int calls = 0;
    // Moves the point before refusing it, so an item must not let the callback write into its
    // stored points. The counter is captured by reference and has to go back to 0 before each
    // reuse, or it runs past 2 and nothing is refused.
    const auto refuseSecond = [&calls](tPoint3& p) {
        p.x += 10.0;
        return ++calls != 2;
    };

    tLineStringItem string(Points({{0, 0}, {1, 1}, {2, 0}}), &line);
    // The first point was accepted and moved, but the refusal of the second discards that as well,
    // and the bounds stay as they were.
    EXPECT_FALSE(string.TransformPoints(refuseSecond));
    EXPECT_EQ(string.GetPoints(), (tPoint2Vector{{0, 0}, {1, 1}, {2, 0}}));
    EXPECT_TRUE(SameBox(string.GetBounds(), 0, 0, 2, 1));
    EXPECT_TRUE(string.TransformPoints(shift));
    EXPECT_TRUE(SameBox(string.GetBounds(), 10, 0, 12, 1));

    calls = 0;
    tLineSegmentItem segment(QPointF(0, 0), QPointF(1, 1), &line);
    EXPECT_FALSE(segment.TransformPoints(refuseSecond));
    EXPECT_EQ(segment.GetStart(), QPointF(10, 0));  // the accepted start keeps its place
    EXPECT_EQ(segment.GetEnd(), QPointF(1, 1));

    tCircleItem circle(0, 0, 0, 2, &line);
    // The centre stays at the origin while the radius grows from 2 to 6, so the callback must see
    // a second point besides the centre. That is the one refused below.
    EXPECT_TRUE(circle.TransformPoints([](tPoint3& p) {
        p.x *= 3.0;
        p.y *= 3.0;
        return true;
    }));
    EXPECT_EQ(circle.GetRadius(), 6.0);
    calls = 0;
    EXPECT_FALSE(circle.TransformPoints(refuseSecond));
    EXPECT_EQ(circle.GetCentre().x, 10.0);  // the centre moved, the radius stays
    EXPECT_EQ(circle.GetRadius(), 6.0);

    tMarkerStyle marker;
    tMarkerItem item(1, 2, 3, &marker);
    // The callback writes x and then refuses, and the stored position must show no trace of it.
    EXPECT_FALSE(item.TransformPoints([](tPoint3& p) {
        p.x = 99;
        return false;
    }));
    EXPECT_EQ(item.GetPosition(), tPoint3(1, 2, 3));

    tArcItem arc(QPointF(1, 0), QPointF(0, 1), QPointF(0, 0), false, &line);
    EXPECT_TRUE(arc.TransformPoints([](tPoint3& p) {
        p.x *= 2.0;
        p.y *= 2.0;
        return true;
    }));
    EXPECT_EQ(arc.GetRadius(), 2.0);
    // The cached box has to be refreshed along with the points: the quarter arc of radius 1 now
    // has radius 2.
    EXPECT_TRUE(SameBox(arc.GetCachedExtents(), 0, 0, 2, 2));
}

TEST(ItemGeometry, BitmapScaleAndBlitRectangles)
{
    class Bitmap : public tBitmapItem
    {
    public:
        using tBitmapItem::tBitmapItem;
        // Only the scale and rectangle arithmetic is under test, so drawing does nothing.
        void Draw(tPortView& /*view*/, bool /*erase*/, const tExtents& /*rect*/) override {}
    };
    // The box has no width, so the horizontal scale falls back to 1 instead of dividing 40 pixels
    // by 0. Vertically, 20 pixels over 10 units give 2.
    const Bitmap flat(Box(5, 0, 5, 10), 40, 20, nullptr, 0);
    EXPECT_EQ(flat.GetPixelsPerUnitX(), 1.0);
    EXPECT_EQ(flat.GetPixelsPerUnitY(), 2.0);

    // 100 × 50 pixels over (0, 0)–(10, 5), world units 10 pixels each.
    const Bitmap bitmap(Box(0, 0, 10, 5), 100, 50, nullptr, 0);
    tMatrix toDevice;
    // The shift applies after the scale, in device pixels, so the image covers (20, 30) to (120,
    // 80).
    toDevice.Scale(10.0, 10.0, 1.0);
    toDevice.Translate(20.0, 30.0, 0.0);
    plat::RECT source;
    plat::RECT destination;
    // The clip rectangle cuts the image at (70, 60) and leaves 50 × 30 device pixels. One image
    // pixel falls on one device pixel, so the source has the same size and starts at the image's
    // corner.
    ASSERT_TRUE(bitmap.ComputeBlitRects(toDevice, {0, 0, 70, 60}, source, destination));
    EXPECT_EQ(destination, (plat::RECT{20, 30, 70, 60}));
    EXPECT_EQ(source, (plat::RECT{0, 0, 50, 30}));
    // Drawn at half size the source is twice the destination.
    tMatrix half;
    half.Scale(5.0, 5.0, 1.0);
    // The image now covers (0, 0) to (50, 25), and the clip rectangle removes the first 10 columns
    // and 5 rows. Doubled, these offsets give the source corner (20, 10).
    ASSERT_TRUE(bitmap.ComputeBlitRects(half, {10, 5, 100, 100}, source, destination));
    EXPECT_EQ(destination, (plat::RECT{10, 5, 50, 25}));
    EXPECT_EQ(source, (plat::RECT{20, 10, 100, 50}));
    // Without overlap, or with a box of zero width, there is nothing to copy and the call returns
    // false.
    EXPECT_FALSE(bitmap.ComputeBlitRects(toDevice, {200, 200, 300, 300}, source, destination));
    EXPECT_FALSE(flat.ComputeBlitRects(toDevice, {0, 0, 500, 500}, source, destination));
}

}  // namespace
