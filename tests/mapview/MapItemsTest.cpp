/*
 * Checks map point and polyline items, with the display list that holds them, by asking for their
 * types, extents and hits and by reading back pixels they paint. The tests build items over a
 * shared set of styles held by a display list, then draw through a canvas whose input units are
 * pixels with y upward. The items keep pointers to those styles, so hiding or widening a style
 * between two steps changes what existing items answer and paint. A point's third coordinate is
 * its circle's radius, with kUnset for no circle.
 */
#include "MapCanvas.h"
#include "graphics/displaylist/Layer.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/MapPointItem.h"
#include "mapview/artists/MapPolylineItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The alpha byte is zero in these colours because MapCanvas::Pixel masks it off before the
// comparison.
constexpr QRgb kRedRgb = 0x00FF0000u;
constexpr QRgb kBlueRgb = 0x000000FFu;
constexpr QRgb kGreenRgb = 0x0000FF00u;
constexpr QRgb kWhiteRgb = 0x00FFFFFFu;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the style the list hands back, not the argument, so a later change through the reference
// reaches the items that were given its address.
template <class S>
S& Stored(tDisplayList& list, const S& style)
{
    return *static_cast<S*>(list.AddStyle(style));
}

tFeatureLineStyle LineStyle(const tColor& colour)
{
    tFeatureLineStyle style;
    style.SetColor(colour);
    style.SetWidth(1);
    return style;
}

tFeatureMarkerStyle Marker(int size)
{
    tFeatureMarkerStyle style;
    style.SetColor(tColor(255, 0, 0));
    style.SetPixelSize(size);
    return style;
}

/// The styles of one line feature, kept (and shared) by a display list as
/// the artists keep them: a blue line, red markers, green circles.
struct MapStyles
{
    // The list must stay the first member: members are initialised in order of declaration, and
    // each reference below is obtained by a call on it.
    tMapDisplayList list;
    tFeatureLineStyle& line = Stored(list, LineStyle(tColor(0, 0, 255)));
    tFeatureMarkerStyle& vertex = Stored(list, Marker(1));
    tFeatureMarkerStyle& averaged = Stored(list, Marker(3));
    tFeatureLineStyle& precision = Stored(list, LineStyle(tColor(0, 255, 0)));
};

// The item holds bare pointers into the styles, so they must outlive it. Left out, the flags
// become an empty vector rather than a null pointer, which other tests pass directly.
std::unique_ptr<tMapPolylineItem> Polyline(MapStyles& styles,
                                           tPointVector points,
                                           std::vector<std::uint8_t> flags = {})
{
    return std::make_unique<tMapPolylineItem>(
        std::make_unique<tPointVector>(std::move(points)),
        std::make_unique<std::vector<std::uint8_t>>(std::move(flags)), &styles.line, &styles.vertex,
        &styles.precision, &styles.averaged);
}

tExtents Rect(double x1, double y1, double x2, double y2)
{
    tExtents rect;
    rect.Set(x1, y1, x2, y2);
    return rect;
}

// The item has to be drawn between the port's BeginDraw and EndDraw. The rectangle is in the
// view's units, so the canvas's top row lies at y 47 to 48, not at 0.
void Draw(MapCanvas& canvas, tItem& item, const tExtents& rect, bool erase = false)
{
    canvas.port->BeginDraw();
    item.Draw(*canvas.view, erase, rect);
    canvas.port->EndDraw();
}

}  // namespace

// An item answers with itself for its own type id, for 0 and for one id between them, and with
// null for the other kind's id.
TEST(MapItems, TypeQueries)
{
    MapStyles styles;
    tMapPointItem point(1.0, 2.0, kUnset, &styles.vertex, &styles.precision);
    auto line = Polyline(styles, {{0, 0, kUnset}, {1, 1, kUnset}});
    for (std::uint16_t id : {100, 10, 0}) {
        EXPECT_EQ(point.QueryType(id), &point) << id;
    }
    for (std::uint16_t id : {101, 31, 0}) {
        EXPECT_EQ(line->QueryType(id), line.get()) << id;
    }
    EXPECT_EQ(point.QueryType(101), nullptr);
    EXPECT_EQ(point.GetType(), 100);
    EXPECT_EQ(line->GetType(), 101);
}

TEST(MapItems, CirclesCountInExtentsAndHitsOnlyWhileShown)
{
    MapStyles styles;
    tMapPointItem point(10.0, 10.0, 5.0, &styles.vertex, &styles.precision);
    // A radius that is not a number is stored as kUnset, so this point has no circle to hit and
    // GetRadius returns a value that can be compared.
    tMapPointItem unset(10.0, 10.0, kNaN, &styles.vertex, &styles.precision);
    auto line = Polyline(styles, {{0, 0, 1.0}, {10, 0, 3.0}, {20, 0, kUnset}});
    const tViewTransform identity;
    const tExtents nearCircle = Rect(13.0, 9.0, 14.0, 11.0);  // 3 to 4 from the centre
    // The strip lies 2 to 2.5 below the line, so it misses the segments and can only be hit
    // through the circle of radius 3 about the middle point.
    const tExtents belowLine = Rect(9.0, -2.5, 11.0, -2.0);

    tExtents extents;
    ASSERT_TRUE(point.GetMapExtents(identity, extents, true));
    EXPECT_EQ(extents, Rect(5.0, 5.0, 15.0, 15.0));
    ASSERT_TRUE(line->GetMapExtents(identity, extents, true));
    // The largest radius widens the whole box, whichever point it belongs to: x runs from 0 - 3 to
    // 20 + 3, although the circle of radius 3 itself spans only 7 to 13.
    EXPECT_EQ(extents, Rect(-3.0, -3.0, 23.0, 3.0));
    EXPECT_EQ(line->GetMaxRadius(), 3.0);
    EXPECT_TRUE(point.HitTest(identity, nearCircle));
    EXPECT_FALSE(unset.HitTest(identity, nearCircle));
    EXPECT_TRUE(line->HitTest(identity, belowLine));
    EXPECT_EQ(unset.GetRadius(), kUnset);

    // Both items share this style, so hiding it once takes the circles out of their extents and
    // hits without touching the items.
    styles.precision.SetVisible(false);
    ASSERT_TRUE(point.GetMapExtents(identity, extents, true));
    EXPECT_EQ(extents, Rect(10.0, 10.0, 10.0, 10.0));
    ASSERT_TRUE(line->GetMapExtents(identity, extents, true));
    EXPECT_EQ(extents, Rect(0.0, 0.0, 20.0, 0.0));
    EXPECT_FALSE(point.HitTest(identity, nearCircle));
    EXPECT_FALSE(line->HitTest(identity, belowLine));
}

// The functions change only x and y, so a new radius must come from the item's own work. Doubling
// turns 2 into 4, while a shift or a quarter turn keeps it at 2.
TEST(MapItems, RadiusAfterTransform)
{
    struct Case
    {
        const char* name;
        std::function<bool(tPoint3&)> function;
        double x;
        double radius;
        // The answer expected of TransformPoints. With false, the position and the radius must be
        // left as they were.
        bool done;
    };
    const Case cases[] = {
        {"shift",
         [](tPoint3& p) {
             p.x += 100.0;
             return true;
         },
         101.0, 2.0, true},
        {"double",
         [](tPoint3& p) {
             p.x *= 2.0;
             p.y *= 2.0;
             return true;
         },
         2.0, 4.0, true},
        {"turn a quarter",
         [](tPoint3& p) {
             const double x = p.x;
             p.x = -p.y;
             p.y = x;
             return true;
         },
         -2.0, 2.0, true},
        {"failing", [](tPoint3& /*p*/) { return false; }, 1.0, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStyles styles;
        tMapPointItem point(1.0, 2.0, 2.0, &styles.vertex, &styles.precision);
        EXPECT_EQ(point.TransformPoints(c.function), c.done);
        EXPECT_DOUBLE_EQ(point.GetPosition().x, c.x);
        EXPECT_DOUBLE_EQ(point.GetRadius(), c.radius);

        auto line = Polyline(styles, {{1.0, 2.0, 2.0}, {5.0, 2.0, kUnset}});
        EXPECT_EQ(line->TransformPoints(c.function), c.done);
        EXPECT_DOUBLE_EQ(line->GetPoints()[0].x, c.x);
        EXPECT_DOUBLE_EQ(line->GetPoints()[0].z, c.radius);
        // An unset radius is a marker, not a length, so it must come through even the doubling
        // unscaled.
        EXPECT_EQ(line->GetPoints()[1].z, kUnset);
        EXPECT_DOUBLE_EQ(line->GetMaxRadius(), c.radius);
    }
}

TEST(MapItems, PolylineDrawsCirclesThenLineThenMarkers)
{
    MapCanvas canvas;
    MapStyles styles;
    styles.precision.SetWidth(3);
    styles.line.SetWidth(1);
    // y 28 is row 20. The circle of the first point lies under the line,
    // which lies under the markers.
    auto line = Polyline(styles, {{10, 28, 0.5}, {30, 28, kUnset}, {50, 28, kUnset}}, {0, 1, 0});
    // The middle point's flag of 1 picks the averaged style, whose size of 3 covers columns 29 to
    // 31 and rows 19 to 21. The other two points get the vertex style of a single pixel.
    Draw(canvas, *line, Rect(0, 0, 64, 48));
    EXPECT_EQ(canvas.Pixel(10, 20), kRedRgb);    // marker over circle
    EXPECT_EQ(canvas.Pixel(11, 20), kBlueRgb);   // line over the circle's dot
    EXPECT_EQ(canvas.Pixel(10, 21), kGreenRgb);  // circle's dot
    EXPECT_EQ(canvas.Pixel(29, 19), kRedRgb);    // averaged marker, size 3
    EXPECT_EQ(canvas.Pixel(20, 20), kBlueRgb);
    EXPECT_EQ(canvas.Pixel(50, 20), kRedRgb);  // the line leaves its last pixel out

    // Markers and circles outside the request rectangle are left out.
    canvas.Clear();
    Draw(canvas, *line, Rect(20, 0, 64, 48));
    EXPECT_EQ(canvas.Pixel(10, 21), kWhiteRgb);
    // The first point is outside the rectangle and loses its marker and circle, but the line is
    // still painted there, so the pixel that was red is now blue.
    EXPECT_EQ(canvas.Pixel(10, 20), kBlueRgb);
    EXPECT_EQ(canvas.Pixel(50, 20), kRedRgb);

    // A hidden line leaves the markers; hidden markers the line.
    canvas.Clear();
    styles.line.SetVisible(false);
    Draw(canvas, *line, Rect(0, 0, 64, 48));
    EXPECT_EQ(canvas.Pixel(20, 20), kWhiteRgb);
    EXPECT_EQ(canvas.Pixel(50, 20), kRedRgb);
}

TEST(MapItems, PointDrawsItsCircleUnderTheSymbol)
{
    MapCanvas canvas;
    MapStyles styles;
    tMapPointItem point(20.0, 28.0, 4.5, &styles.averaged, &styles.precision);
    Draw(canvas, point, Rect(0, 0, 64, 48));
    EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    // The circle's top is at y 28 + 4.5 = 32.5, which is 15.5 down from the top of a canvas 48
    // high, hence row 15. The symbol reaches only up to row 19.
    EXPECT_EQ(canvas.Pixel(20, 15), kGreenRgb);

    canvas.Clear();
    styles.precision.SetVisible(false);
    Draw(canvas, point, Rect(0, 0, 64, 48));
    EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    EXPECT_EQ(canvas.Pixel(20, 15), kWhiteRgb);

    // Nothing is drawn of a point that is not a number.
    canvas.Clear();
    tMapPointItem broken(kNaN, 28.0, 4.5, &styles.averaged, &styles.precision);
    Draw(canvas, broken, Rect(0, 0, 64, 48));
    // Counting inked pixels over the whole canvas also catches a circle or symbol painted at some
    // unexpected place.
    EXPECT_EQ(canvas.Inked(), 0);
}

// The point is selected but drawn with the erase flag false. The display shows the selection,
// while a printer and a plotter paint the normal colour.
TEST(MapItems, PrintersTakeTheEraseFlagAloneAsTheDrawState)
{
    struct Case
    {
        const char* name;
        int technology;
        // Zero stands for the system colour of index 0, which is looked up when the test runs
        // because it isn't a fixed value.
        QRgb marker;
    };
    const Case cases[] = {
        {"display: selected", plat::kDtRasDisplay, 0},
        {"printer: normal", plat::kDtRasPrinter, kRedRgb},
        {"plotter: normal", plat::kDtPlotter, kRedRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapCanvas canvas(64, 48, c.technology);
        MapStyles styles;
        tMapPointItem point(20.0, 28.0, kUnset, &styles.averaged, &styles.precision);
        (void)point.SetSelectedQuietly(true);
        Draw(canvas, point, Rect(0, 0, 64, 48));
        const QRgb expected =
            c.marker != 0
                ? c.marker
                : (qRgb(tColor::FromSysColor(0).GetRed(), tColor::FromSysColor(0).GetGreen(),
                        tColor::FromSysColor(0).GetBlue())
                   & 0x00FFFFFFu);
        EXPECT_EQ(canvas.Pixel(20, 20), expected);
    }
}

TEST(MapItems, MapDisplayListKeepsLayerExtentsAndIndexesNaNPointsAsUnset)
{
    MapStyles styles;
    tMapDisplayList& list = styles.list;
    EXPECT_TRUE(list.GetKeepLayerExtents());
    // The index works at a millionth of the map's scale: 1e6 becomes 1 and 2e6 becomes 2.
    EXPECT_DOUBLE_EQ(list.GetIndexTransform().GetWorld().TransformPoint(1e6, 2e6).x(), 1.0);
    EXPECT_DOUBLE_EQ(list.GetIndexTransform().GetWorld().TransformPoint(1e6, 2e6).y(), 2.0);
    auto* layer = new tLayer(QStringLiteral("lines"));
    list.AddLayer(layer);
    auto* good = new tMapPolylineItem(
        std::make_unique<tPointVector>(tPointVector{{0, 0, 2.0}, {10, 10, kUnset}}), nullptr,
        &styles.line, &styles.vertex, &styles.precision, nullptr);
    auto* broken = new tMapPolylineItem(
        std::make_unique<tPointVector>(tPointVector{{kNaN, 0, kUnset}, {10, 10, kUnset}}), nullptr,
        &styles.line, &styles.vertex, &styles.precision, nullptr);
    good->SetLayer(layer);
    broken->SetLayer(layer);
    list.AddItem(good, false);
    list.AddItem(broken, false);
    EXPECT_EQ(list.GetItemCount(), 2u);
    // The broken line is counted as an item but adds nothing to the extents, and the search below
    // finds one item, although its second point (10, 10) lies inside the rectangle.
    EXPECT_EQ(list.GetExtents(true), Rect(0.0, 0.0, 10.0, 10.0));
    tItemList found;
    list.FindItemsInRect(found, list.GetIndexTransform(), Rect(-1, -1, 11, 11), nullptr, nullptr);
    EXPECT_EQ(std::distance(found.begin(), found.end()), 1);
    // A symbol widens its layer by a negligible amount, not by its pixels
    // through the index scale.
    auto* point = new tMapPointItem(20.0, 30.0, kUnset, &styles.averaged, &styles.precision);
    point->SetLayer(layer);
    list.AddItem(point, false);
    const tExtents withPoint = list.GetExtents(true);
    // At the index scale of 1e-6, a symbol size of 3 taken as index units would come to 3,000,000
    // map units. The tolerance of 1e-4 rules that out.
    EXPECT_NEAR(withPoint.x1, 0.0, 1e-4);
    EXPECT_NEAR(withPoint.y1, 0.0, 1e-4);
    EXPECT_NEAR(withPoint.x2, 20.0, 1e-4);
    EXPECT_NEAR(withPoint.y2, 30.0, 1e-4);
    // The items point to their layer, so they are removed before it. The test deletes neither
    // itself, having handed both to the list.
    list.RemoveAllItems();
    list.RemoveAllLayers();
}

TEST(MapItems, AddedPointsRaiseTheLargestRadiusAndDrawTheirCirclesAtOnce)
{
    MapCanvas canvas;
    MapStyles styles;
    tMapDisplayList& list = styles.list;
    auto* layer = new tLayer(QStringLiteral("lines"));
    list.AddLayer(layer);
    ASSERT_TRUE(list.AddPort(canvas.view.get(), plat::kNoWindow));
    auto* line = new tMapPolylineItem(
        std::make_unique<tPointVector>(tPointVector{{10, 28, kUnset}, {20, 28, kUnset}}), nullptr,
        &styles.line, &styles.vertex, &styles.precision, &styles.averaged);
    line->SetLayer(layer);
    list.AddItem(line, false);
    // The view is passed so that the added part is painted during the call, with no BeginDraw or
    // Draw from the test. The second point's radius, not a number, must be stored as kUnset and
    // not disturb the maximum of 4.5.
    line->AddPoints({{40, 28, 4.5}, {50, 28, kNaN}}, canvas.view.get());
    line->AppendFlags({0, 0});
    EXPECT_EQ(line->GetMaxRadius(), 4.5);
    EXPECT_EQ(line->GetPoints().size(), 4u);
    EXPECT_EQ(line->GetPoints()[3].z, kUnset);
    // The line was made without flags and only two were appended, so the count of 4 shows that the
    // two older points were given entries too, keeping one flag for each point.
    EXPECT_EQ(line->GetFlags().size(), 4u);
    EXPECT_EQ(canvas.Pixel(40, 15), kGreenRgb);  // the new circle
    EXPECT_EQ(canvas.Pixel(30, 20), kBlueRgb);   // the new segment
    // Column 15 lies on the old segment from 10 to 20. White here shows that neither AddItem nor
    // AddPoints painted it.
    EXPECT_EQ(canvas.Pixel(15, 20), kWhiteRgb);  // the old one is not drawn again
    list.RemovePort(canvas.view.get());
    list.RemoveAllItems();
    list.RemoveAllLayers();
}
