/*
 * Draws items of many kinds onto a small canvas and reads pixels back. A table gives for each kind
 * a factory, pixels it must colour and one it must leave alone; the parameterised tests run it
 * through the four modes formed by erasing (adds 1) and selection (adds 2), and through a
 * rectangle that misses the item. Further tests cover broken or degenerate geometry, and an image
 * item whose display only records its calls. Styles and link ends belong to the test and must
 * outlive the drawing, as items are given plain pointers to them.
 */
#include "graphics/items/BitmapItems.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 128, 0);

QRgb Highlight()
{
    // Built from the three components because qRgb packs them in its own order; a zero colour
    // gives black on either branch.
    return tColor::FromSysColor(0).ToColorRef() == 0
               ? qRgb(0, 0, 0)
               : qRgb(tColor::FromSysColor(0).GetRed(), tColor::FromSysColor(0).GetGreen(),
                      tColor::FromSysColor(0).GetBlue());
}

/// Red lines, blue fills, green one-pixel markers, each owned by the test.
struct Styles
{
    Styles()
    {
        line.SetColor(tColor(255, 0, 0));
        fill.SetColor(tColor(0, 0, 255));
        marker.SetColor(tColor(0, 128, 0));
    }
    tLineStyle line;
    tFillStyle42 fill;
    tMarkerStyle marker;
    // End items of the link items.
    std::vector<std::unique_ptr<tMarkerItem>> ends;

    // The vector owns the marker. The returned pointer stays valid as more ends are added, since
    // growth moves the unique_ptrs and not the markers.
    tMarkerItem* End(double x, double y)
    {
        ends.push_back(std::make_unique<tMarkerItem>(x, y, 0.0, &marker));
        return ends.back().get();
    }
};

struct Probe
{
    int x;
    int y;
    QRgb normal;       // in mode 0
    bool highlighted;  // mode 2 draws it in the highlight colour
};

struct DrawCase
{
    const char* name;
    // A factory rather than an item, so each test gets a fresh one tied to its own fixture's
    // styles.
    std::function<std::unique_ptr<tItem>(Styles&)> make;
    std::vector<Probe> probes;
    /// A pixel the item leaves alone.
    QPoint outside;
};

std::unique_ptr<tPoint2Vector> Points(std::initializer_list<QPointF> points)
{
    return std::make_unique<tPoint2Vector>(points);
}

std::vector<DrawCase> Cases()
{
    // Item coordinates double as canvas pixels here, so the probes can be read off the geometry.
    return {
        {"Marker",
         [](Styles& s) { return std::make_unique<tMarkerItem>(10, 10, 0, &s.marker); },
         {{10, 10, kGreen, false}},
         {12, 10}},
        {"Symbol",
         [](Styles& s) { return std::make_unique<tSymbolItem>(20, 5, &s.marker); },
         {{20, 5, kGreen, false}},
         {21, 5}},
        {"LinkLine",
         [](Styles& s) {
             return std::make_unique<tLinkLineItem>(s.End(5, 20), s.End(35, 20), &s.line);
         },
         {{20, 20, kRed, true}},
         {20, 30}},
        {"LinkArc",
         [](Styles& s) {
             // A quarter of the circle of radius 20 about (20, 20): halfway along, 20 + 14.1 gives
             // the probe (34, 34). The opposite point (6, 6) lies on the same circle but off the
             // arc, so drawing the full circle would fail.
             return std::make_unique<tLinkArcItem>(s.End(40, 20), s.End(20, 40), s.End(20, 20),
                                                   false, &s.line);
         },
         {{34, 34, kRed, true}, {20, 40, kRed, true}},
         {6, 6}},
        {"Circle",
         [](Styles& s) { return std::make_unique<tCircleItem>(30, 24, 0, 10, &s.line); },
         {{40, 24, kRed, true}, {30, 14, kRed, true}, {20, 24, kRed, true}},
         {30, 24}},
        {"Polyline",
         [](Styles& s) {
             auto points = std::make_unique<tPointVector>(
                 tPointVector{tPoint3(5, 5, 0), tPoint3(45, 5, 0), tPoint3(45, 40, 0)});
             return std::make_unique<tPolylineItem>(std::move(points), &s.line, nullptr);
         },
         {{25, 5, kRed, true}, {45, 20, kRed, true}},
         {25, 20}},
        {"LineSegment",
         [](Styles& s) {
             return std::make_unique<tLineSegmentItem>(QPointF(10, 30), QPointF(50, 30), &s.line);
         },
         {{30, 30, kRed, true}},
         {30, 33}},
        {"Arc",
         [](Styles& s) {
             // The ends lie a diameter apart, so the direction flag alone decides which half is
             // drawn; false gives the one through (20, 40).
             return std::make_unique<tArcItem>(QPointF(40, 20), QPointF(0, 20), QPointF(20, 20),
                                               false, &s.line);
         },
         {{20, 40, kRed, true}},
         {20, 2}},
        {"LineString",
         [](Styles& s) {
             return std::make_unique<tLineStringItem>(Points({{5, 10}, {50, 10}, {50, 40}}),
                                                      &s.line);
         },
         {{30, 10, kRed, true}, {50, 30, kRed, true}},
         {30, 30}},
        {"MarkedLineString",
         [](Styles& s) {
             return std::make_unique<tMarkedLineStringItem>(Points({{5, 10}, {50, 10}}), &s.line,
                                                            &s.marker);
         },
         {{30, 10, kRed, true}, {5, 10, kGreen, false}},
         {30, 20}},
        {"FilledPolyline",
         [](Styles& s) {
             // The outline closes itself: (10, 25) lies on the side from the last point back to
             // the first, which is not in the list.
             return std::make_unique<tFilledPolylineItem>(Points({{10, 10}, {50, 10}, {10, 40}}),
                                                          &s.line, &s.fill);
         },
         {{20, 20, kBlue, false}, {30, 10, kRed, true}, {10, 25, kRed, true}},
         {45, 35}},
        {"Area",
         [](Styles& s) {
             // The corner (50, 10) must show the marker's green although two red lines meet there,
             // so the markers go on top of the outline.
             return std::make_unique<tAreaItem>(Points({{10, 10}, {50, 10}, {10, 40}}), &s.line,
                                                &s.fill, &s.marker);
         },
         {{20, 20, kBlue, false}, {10, 25, kRed, true}, {50, 10, kGreen, false}},
         {45, 35}},
    };
}

/// A canvas whose viewport clips to its whole area.
struct ClippedCanvas : Canvas
{
    ClippedCanvas()
    {
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_TRUE(
            view->GetViewport()->SetWorldExtents(tViewport::kInputSpace, Box(0, 0, 64, 48)));
    }
};

/// Curves land on a pixel or its neighbour as their points round: whether
/// the pixel or one of its eight neighbours has the colour.
bool Near(const Canvas& canvas, const Probe& p, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (canvas.At(p.x + dx, p.y + dy) == colour) {
                return true;
            }
        }
    }
    return false;
}

/// Whether the pixel and its eight neighbours are all white.
bool AllWhite(const Canvas& canvas, const Probe& p)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // Looks at the same nine pixels as Near, so a curve pixel that landed beside the probe
            // must be gone too.
            if (canvas.At(p.x + dx, p.y + dy) != kWhite) {
                return false;
            }
        }
    }
    return true;
}

class ItemDrawTest : public ::testing::TestWithParam<DrawCase>
{
protected:
    void Draw(tItem& item, bool erase)
    {
        canvas.port->BeginDraw();
        item.Draw(*canvas.view, erase, Box(0, 0, 64, 48));
        canvas.port->EndDraw();
    }

    // Made anew for each test, so the canvas starts white; the styles outlive the item, which is
    // local to the test body.
    ClippedCanvas canvas;
    Styles styles;
};

TEST_P(ItemDrawTest, DrawsInEachModeAndErasesBackToTheBackground)
{
    const DrawCase& c = GetParam();
    std::unique_ptr<tItem> item = c.make(styles);

    Draw(*item, false);  // mode 0
    for (const Probe& p : c.probes) {
        EXPECT_TRUE(Near(canvas, p, p.normal)) << "mode 0 at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(canvas.At(c.outside.x(), c.outside.y()), kWhite);

    // The canvas is not cleared between passes, so erasing has to cover the pixels the pass before
    // left.
    Draw(*item, true);  // mode 1
    for (const Probe& p : c.probes) {
        EXPECT_TRUE(AllWhite(canvas, p)) << "mode 1 at " << p.x << ", " << p.y;
    }

    // Selection changes only after the erase, so modes 2 and 3 start from a white canvas.
    item->SetSelected(true);
    Draw(*item, false);  // mode 2
    for (const Probe& p : c.probes) {
        if (p.highlighted) {
            EXPECT_TRUE(Near(canvas, p, Highlight())) << "mode 2 at " << p.x << ", " << p.y;
        }
    }
    Draw(*item, true);  // mode 3
    for (const Probe& p : c.probes) {
        EXPECT_TRUE(AllWhite(canvas, p)) << "mode 3 at " << p.x << ", " << p.y;
    }
    EXPECT_EQ(canvas.At(c.outside.x(), c.outside.y()), kWhite);
}

TEST_P(ItemDrawTest, AnItemOutsideTheRectangleDrawsNothing)
{
    const DrawCase& c = GetParam();
    std::unique_ptr<tItem> item = c.make(styles);
    canvas.port->BeginDraw();
    item->Draw(*canvas.view, false, Box(500, 500, 600, 600));
    canvas.port->EndDraw();
    for (const Probe& p : c.probes) {
        EXPECT_TRUE(AllWhite(canvas, p));
    }
}

// The case names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Items, ItemDrawTest, ::testing::ValuesIn(Cases()), [](const auto& param) {
    return std::string(param.param.name);
});

TEST(ItemDraw, BrokenGeometryDrawsNothingAndReadsNoMissingPoint)
{
    ClippedCanvas canvas;
    Styles s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::unique_ptr<tItem>> items;
    // Too few points, no points, null vectors or end items, and NaN coordinates: each has to be
    // turned away before a point is read or a pixel set.
    items.push_back(std::make_unique<tLineStringItem>(Points({{5, 5}}), &s.line));
    items.push_back(std::make_unique<tAreaItem>(Points({}), &s.line, &s.fill, &s.marker));
    items.push_back(std::make_unique<tFilledPolylineItem>(Points({{5, 5}}), &s.line, &s.fill));
    items.push_back(std::make_unique<tPolylineItem>(nullptr, &s.line, &s.marker));
    items.push_back(std::make_unique<tArcItem>(nullptr, true, &s.line));
    items.push_back(std::make_unique<tMarkerItem>(nan, 5, 0, &s.marker));
    items.push_back(std::make_unique<tCircleItem>(nan, nan, 0, 3, &s.line));
    items.push_back(std::make_unique<tLineSegmentItem>(QPointF(nan, 1), QPointF(nan, 2), &s.line));
    items.push_back(std::make_unique<tLinkLineItem>(nullptr, s.End(1, 1), &s.line));
    // A deep copy, independent of what is drawn afterwards.
    const QImage before = canvas.Image().copy();
    canvas.port->BeginDraw();
    for (const auto& item : items) {
        item->Draw(*canvas.view, false, Box(0, 0, 64, 48));
    }
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Image(), before);
}

TEST(ItemDraw, ACircleOfRadiusZeroAndAnArcOfCoincidentPointsFinish)
{
    ClippedCanvas canvas;
    Styles s;
    // Radius 0 and three equal points give no length to step along. The main point is that Draw
    // returns at all; the check itself only asks that a distant pixel stays white.
    tCircleItem circle(10, 10, 0, 0, &s.line);
    tArcItem arc(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20), false, &s.line);
    canvas.port->BeginDraw();
    circle.Draw(*canvas.view, false, Box(0, 0, 64, 48));
    arc.Draw(*canvas.view, false, Box(0, 0, 64, 48));
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.At(30, 30), kWhite);
}

/// A raster display that records its drawings and answers a set code.
class RecordingDisplay : public tRasterDisplay
{
public:
    struct Call
    {
        plat::RECT deviceRect;
        std::int32_t option;
        tExtents region;
    };

    std::int32_t Draw(const tRotatedRect& region,
                      plat::DeviceContext& /*dc*/,
                      const plat::RECT& deviceRect,
                      std::int32_t option,
                      tPort& /*port*/,
                      std::recursive_mutex& /*portLock*/) override
    {
        // The region is kept as its bounding extents, so it can be compared with a plain box.
        calls->push_back({deviceRect, option, region.BoundingExtents(0)});
        return answer;
    }
    void SetCancelFlag(std::atomic<bool>* cancelled) override { flag = cancelled; }
    [[nodiscard]] QPointF GetWorldMin() const override { return {10, 5}; }
    [[nodiscard]] QPointF GetWorldMax() const override { return {30, 25}; }

    // Lives outside the display, which is handed over to the item. It must be set before the first
    // Draw, which uses it unchecked.
    std::vector<Call>* calls = nullptr;
    std::int32_t answer = 0;
    std::atomic<bool>* flag = nullptr;
};

TEST(ItemDraw, TheImageItemHasItsDisplayDrawTheVisibleWorld)
{
    Canvas canvas;
    std::vector<RecordingDisplay::Call> calls;
    auto display = std::make_unique<RecordingDisplay>();
    display->calls = &calls;
    // Keeps access after the move; valid as long as the image item holds the display.
    RecordingDisplay* raw = display.get();
    tImageItem image(std::move(display), nullptr, 7);

    const tViewTransform transform;
    tExtents e;
    ASSERT_TRUE(image.GetExtents(transform, e, true));
    // The item's bounds are those its display reports, from GetWorldMin to GetWorldMax.
    EXPECT_EQ(e, Box(10, 5, 30, 25));

    // Starts true, so that the false seen after a drawing proves the item cleared it; the display
    // here never writes the flag.
    std::atomic<bool> cancelled{true};
    image.SetCancelFlag(&cancelled);
    EXPECT_EQ(raw->flag, &cancelled);

    const auto draw = [&](bool erase, const tExtents& rect) {
        canvas.port->BeginDraw();
        image.Draw(*canvas.view, erase, rect);
        canvas.port->EndDraw();
    };
    draw(true, Box(0, 0, 64, 48));     // never erased
    draw(false, Box(40, 30, 64, 48));  // outside
    EXPECT_TRUE(calls.empty());

    draw(false, Box(0, 0, 64, 48));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].deviceRect, (plat::RECT{0, 0, 64, 48}));
    EXPECT_EQ(calls[0].option, 7);
    // The whole visible area is passed on, not just the part the display covers, (10, 5) to (30,
    // 25).
    EXPECT_EQ(calls[0].region, Box(0, 0, 64, 48));
    EXPECT_FALSE(cancelled.load());

    // The display reports the break by its return value alone; the item turns that into the flag.
    raw->answer = tRasterDisplay::kCancelled;
    draw(false, Box(0, 0, 64, 48));
    EXPECT_TRUE(cancelled.load());

    // Nothing for a plotter.
    canvas.dc.SetTechnology(plat::kDtPlotter);
    draw(false, Box(0, 0, 64, 48));
    // Still the two calls from before: the plotter drawing never reached the display.
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
