/*
 * Draws backdrop primitives one at a time and checks the pixels or port calls that come out.
 * DrawInto brackets a primitive's Draw with BeginDraw and EndDraw and supplies an all-visible
 * layer table when the context has none; the tests then probe the canvas with At, CountOf and
 * Drawn. World y runs upwards and device rows downwards, so on the 48 pixel high canvas world y 20
 * is image row 28. The text and device-coordinate tests use a recording port instead, since they
 * check what the port was asked to do rather than the resulting colours.
 */
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/support/ListSupport.h"
#include "graphics/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::RecordingPort;

constexpr QRgb kWhite = 0xFFFFFFFF;
const QRgb kBlue = qRgb(0, 0, 255);  // palette 5
const QRgb kRed = qRgb(255, 0, 0);   // palette 9

tFbkLayerVisibility AllVisible()
{
    tFbkLayerVisibility all{};
    all.fill(1);
    return all;
}

/// Draws one primitive into the canvas through a window (the whole canvas
/// unless given), as a backdrop list's loop does.
void DrawInto(Canvas& canvas,
              tFBKPrimitive& primitive,
              const tExtents& window = Box(0, 0, 64, 48),
              tFbkDrawContext context = {})
{
    static const tFbkLayerVisibility all = AllVisible();
    if (context.visibility == nullptr) {
        context.visibility = &all;
    }
    canvas.port->BeginDraw();
    primitive.Draw(*canvas.view, window, context);
    canvas.port->EndDraw();
}

int CountOf(const Canvas& canvas, QRgb colour)
{
    int n = 0;
    const QImage& image = canvas.Image();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

int Drawn(const Canvas& canvas)
{
    return canvas.Image().width() * canvas.Image().height() - CountOf(canvas, kWhite);
}

// The layer byte indexes the visibility table directly, so both ends of its range, 0 and 255, are
// tried. The same point is drawn on two fresh canvases per layer: shown while the entry is 1,
// absent once it is 0.
TEST(FastBackdropDraw, LayerVisibilityIncludingTheUnlistedLayer)
{
    tFbkLayerVisibility visibility = AllVisible();
    for (const std::uint8_t layer : {std::uint8_t{0}, std::uint8_t{254}, std::uint8_t{255}}) {
        tFBKPoint point(layer, 9, QPointF(10, 10));
        Canvas shown;
        DrawInto(shown, point, Box(0, 0, 64, 48), {&visibility});
        EXPECT_EQ(shown.At(10, 10), kRed) << int(layer);
        visibility[layer] = 0;
        Canvas hidden;
        DrawInto(hidden, point, Box(0, 0, 64, 48), {&visibility});
        EXPECT_EQ(Drawn(hidden), 0) << int(layer);
    }
}

// The window decides whether a primitive is drawn. A point at x 10 passes with the left edge at 10
// and fails with it at 10.5, so the comparison is inclusive and made in fractions of a world unit.
TEST(FastBackdropDraw, WindowTestsOfPointsAndSegments)
{
    tFBKPoint point(0, 9, QPointF(10, 10));
    Canvas onEdge;
    DrawInto(onEdge, point, Box(10, 10, 20, 20));
    EXPECT_EQ(onEdge.At(10, 10), kRed) << "the window's border belongs to it";
    Canvas outside;
    DrawInto(outside, point, Box(10.5, 0, 20, 20));
    EXPECT_EQ(Drawn(outside), 0);

    tFBKSegment segment(0, tFbkPen{5, 1, 0}, QPointF(2, 2), QPointF(30, 2));
    Canvas missed;
    // The segment lies at y 2, below the window's bottom at 5, while the canvas itself has room
    // for it: the blank image comes from the window test.
    DrawInto(missed, segment, Box(0, 5, 64, 48));
    EXPECT_EQ(Drawn(missed), 0) << "tested in world units before drawing";
    Canvas met;
    DrawInto(met, segment, Box(0, 0, 64, 48));
    EXPECT_EQ(met.At(10, 2), kBlue);
}

TEST(FastBackdropDraw, ArcFromAngleZeroToZeroSweepsAFullTurn)
{
    tFbkArcGeometry arc;
    arc.centre = {30, 24};
    // Start and end coincide and both angles keep their defaults, so a sweep of zero has to be
    // read as a whole circle of radius 10 about (30, 24).
    arc.start = arc.end = {40, 24};
    arc.radius = 10.0F;
    arc.extent = Box(20, 14, 40, 34);
    Canvas full;
    tFBKArc turn(0, tFbkPen{5, 1, 0}, arc);
    DrawInto(full, turn);
    for (const QPoint p : {QPoint(30, 34), QPoint(20, 24), QPoint(40, 24)}) {
        EXPECT_EQ(full.At(p.x(), p.y()), kBlue) << p.x() << "," << p.y();
    }
    // Pixels are truncated: the bottom's 14.0 may come out a hair above.
    EXPECT_TRUE(full.At(30, 14) == kBlue || full.At(30, 15) == kBlue);
    // A quarter from 0 to pi/2 counter-clockwise: its top, not its bottom.
    arc.end = {30, 34};
    arc.endAngle = static_cast<float>(std::numbers::pi / 2);
    Canvas quarter;
    tFBKArc part(0, tFbkPen{5, 1, 0}, arc);
    DrawInto(quarter, part);
    // The middle of the quarter, at 45 degrees: 10 * 0.707 is about 7, giving (30 + 7, 24 + 7).
    EXPECT_EQ(quarter.At(37, 31), kBlue);
    EXPECT_NEAR(CountOf(quarter, kBlue) * 4, CountOf(full, kBlue), 8) << "about a quarter";
    // Clockwise the same ends give the other three quarters.
    arc.direction = 1;
    // Direction 1 runs from angle 0 through the bottom and the left to the top, so (20, 24) is
    // drawn and the middle of the upper right quarter stays white.
    Canvas rest;
    tFBKArc others(0, tFbkPen{5, 1, 0}, arc);
    DrawInto(rest, others);
    EXPECT_EQ(rest.At(20, 24), kBlue);
    EXPECT_EQ(rest.At(37, 31), kWhite);
}

TEST(FastBackdropDraw, CircleOutlineByItsPixelRadius)
{
    tFBKCircle circle(0, tFbkPen{9, 1, 0}, QPointF(30, 24), 8);
    Canvas canvas;
    DrawInto(canvas, circle);
    EXPECT_EQ(canvas.At(22, 24), kRed);
    EXPECT_EQ(canvas.At(30, 32), kRed);
    EXPECT_EQ(canvas.At(30, 24), kWhite) << "an outline";
    // A window wholly inside the circle does not meet the outline.
    Canvas inside;
    // The window's corners are about 2.8 units from the centre, well short of the radius 8. A test
    // against the circle's bounding box alone would accept this window.
    DrawInto(inside, circle, Box(28, 22, 32, 26));
    EXPECT_EQ(Drawn(inside), 0);
}

/// A recording port that also keeps the texts it is asked to draw.
class TextPort : public RecordingPort
{
public:
    // Keeps the string without passing it on to the base class; the position is checked through
    // the last entry of the inherited calls.
    void DrawText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// The cases put the limit at a height of 1.5, where rounding to whole pixels gives 2: 1.49 becomes
// 1 and is skipped, 1.5 becomes 2 and is drawn. A height of -5 is drawn too, so being negative
// does not count as being too small.
TEST(FastBackdropDraw, TextsUnderTwoPixelsHighAreNotDrawn)
{
    struct Case
    {
        float height;
        bool drawn;
    };
    for (const Case c : {Case{1.0F, false}, Case{1.49F, false}, Case{1.5F, true}, Case{2.0F, true},
                         Case{0.0F, false}, Case{-5.0F, true}}) {
        // The view's handle takes the port over; the raw pointer is kept for reading the record
        // and may be used while the view lives.
        auto* port = new TextPort;
        tPortView view{tRefHandle<tPort>(port)};
        velmor::test::UsePixelUnits(view);
        tFbkTextFields fields;
        fields.colour = 9;
        fields.height = c.height;
        fields.anchor = {10, 20};
        fields.extent = Box(10, 20, 30, 25);
        fields.text = "Ab";
        tFBKText text(0, fields);
        const tFbkLayerVisibility all = AllVisible();
        port->BeginDraw();
        text.Draw(view, Box(0, 0, 100, 100), {&all});
        port->EndDraw();
        ASSERT_EQ(port->texts.size(), c.drawn ? 1u : 0u) << c.height;
        if (c.drawn) {
            EXPECT_EQ(port->texts[0], QStringLiteral("Ab"));
            ASSERT_FALSE(port->calls.empty());
            EXPECT_FALSE(port->calls.back().line);
            EXPECT_EQ(port->calls.back().x, 10);
            // This view maps world y to device 100 - y, so the anchor's 20 becomes 80.
            EXPECT_EQ(port->calls.back().y, 80) << "at the anchor";
        }
    }
}

// The last marker byte selects the mode: 1 draws the markers, 2 the outline and 0 nothing. Pen and
// marker colours differ, so counting blue and red tells which part was drawn.
TEST(FastBackdropDraw, PolygonModesDrawMarkersOrTheOpenOutline)
{
    const std::vector<QPointF> square = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    const tExtents extent = Box(10, 10, 40, 40);
    // Shape 3, a cross of 5 pixels, in palette colour 9.
    tFBKPolygon markers(0, tFbkPen{5, 1, 0}, tFbkMarkerBytes{3, 9, 5, 1}, extent, square);
    Canvas first;
    DrawInto(first, markers);
    EXPECT_EQ(first.At(10, 10), kRed);
    EXPECT_EQ(first.At(11, 11), kRed);
    EXPECT_EQ(CountOf(first, kBlue), 0) << "no outline";
    EXPECT_EQ(first.At(25, 10), kWhite);

    tFBKPolygon outline(0, tFbkPen{5, 1, 0}, tFbkMarkerBytes{3, 9, 5, 2}, extent, square);
    Canvas second;
    DrawInto(second, outline);
    EXPECT_EQ(second.At(25, 10), kBlue);
    EXPECT_EQ(second.At(40, 25), kBlue);
    // This pixel is on the side from the last vertex (10, 40) back to the first (10, 10).
    EXPECT_EQ(second.At(10, 25), kWhite) << "the outline is not closed";
    EXPECT_EQ(CountOf(second, kRed), 0);

    tFBKPolygon nothing(0, tFbkPen{5, 1, 0}, tFbkMarkerBytes{3, 9, 5, 0}, extent, square);
    Canvas third;
    DrawInto(third, nothing);
    EXPECT_EQ(Drawn(third), 0);
}

// The lake's edges lie at x 2 and 60 and at y 2 and 46, so the window from 20 to 30 meets none of
// them. An edge test alone would leave a zoomed-in view empty; a filled shape must also count when
// it surrounds the window.
TEST(FastBackdropDraw, FilledShapesShowInAWindowTheyEnclose)
{
    const std::vector<QPointF> lake = {{2, 2}, {60, 2}, {60, 46}, {2, 46}};
    const tExtents extent = Box(2, 2, 60, 46);
    const tExtents inner = Box(20, 20, 30, 30);
    tFBKFilledPolyline filled(0, tFbkPen{5, 1, 0}, tFbkFillBytes{9, kFbkFillSolid, 0}, extent,
                              lake);
    Canvas zoomed;
    DrawInto(zoomed, filled, inner);
    EXPECT_EQ(zoomed.At(25, 25), kRed);
    tFBKArea area(0, tFbkPen{5, 1, 0}, tFbkFillBytes{9, kFbkFillSolid, 0},
                  tFbkMarkerBytes{2, 0, 0, 2}, extent, lake);
    Canvas areaZoomed;
    DrawInto(areaZoomed, area, inner);
    EXPECT_EQ(areaZoomed.At(25, 25), kRed);

    // Without a fill the edges decide.
    tFBKFilledPolyline hollow(0, tFbkPen{5, 1, 0}, tFbkFillBytes{9, kFbkFillNone, 0}, extent, lake);
    Canvas unfilled;
    DrawInto(unfilled, hollow, inner);
    EXPECT_EQ(Drawn(unfilled), 0);
    Canvas closing;
    DrawInto(closing, hollow, Box(0, 20, 5, 30));  // meets only the closing edge
    // The edge at x 2 runs from the last vertex (2, 46) back to the first (2, 2). Unlike a
    // polygon, a filled polyline closes its outline, and the window test has to include that edge
    // too.
    EXPECT_EQ(closing.At(2, 25), kBlue);

    // A hatch in the fill colour.
    tFBKArea hatched(0, tFbkPen{5, 1, 0}, tFbkFillBytes{9, 4, 1}, tFbkMarkerBytes{2, 0, 0, 0},
                     extent, lake);
    Canvas cross;
    DrawInto(cross, hatched);
    EXPECT_GT(CountOf(cross, kRed), 50);
    EXPECT_GT(CountOf(cross, kWhite), 500) << "transparent gaps";
    EXPECT_EQ(CountOf(cross, kBlue), 0) << "mode 0: no outline";
}

// The pen bytes are colour 5, width 3 and pattern 1. At x 10 the closing edge from (60, 40) to (4,
// 10) is already at about y 13, so the rows 9 to 11 sampled below show the horizontal edge alone.
TEST(FastBackdropDraw, FilledPolylineTakesWidthAndPatternFromItsLineBytes)
{
    tFBKFilledPolyline dotted(0, tFbkPen{5, 3, 1}, tFbkFillBytes{9, kFbkFillNone, 0},
                              Box(4, 10, 60, 40), {{4, 10}, {60, 10}, {60, 40}});
    Canvas canvas;
    DrawInto(canvas, dotted);
    int on = 0;
    for (int x = 10; x < 50; ++x) {
        on += canvas.At(x, 10) == kBlue ? 1 : 0;
    }
    EXPECT_GT(on, 5);
    EXPECT_LT(on, 35) << "dotted";
    // Three pixels wide somewhere along it.
    bool wide = false;
    // The gaps make a fixed column unreliable, so the search runs until one column is blue in all
    // three rows.
    for (int x = 10; x < 50 && !wide; ++x) {
        wide = canvas.At(x, 9) == kBlue && canvas.At(x, 10) == kBlue && canvas.At(x, 11) == kBlue;
    }
    EXPECT_TRUE(wide);
}

/// A 3 by 2 bitmap: red with one magenta (the key) pixel.
std::shared_ptr<const tBitmap> SymbolBitmap()
{
    auto bitmap = std::make_shared<tBitmap>();
    plat::DeviceContext dc;
    EXPECT_TRUE(bitmap->CreateCompatible(3, 2, dc));
    QImage& image = bitmap->GetHandle()->image;
    image.fill(kRed);
    image.setPixel(2, 1, qRgb(255, 0, 255));
    return bitmap;
}

// What RecordHook saw in the latest call and, in answer, what it is to return. The count adds up
// over draws that share one record.
struct HookCall
{
    int calls = 0;
    int x = 0;
    int y = 0;
    int hotX = 0;
    int hotY = 0;
    int symbol = 0;
    bool answer = true;
};

bool RecordHook(const tBitmap& /*bitmap*/,
                tPortView& /*view*/,
                int x,
                int y,
                int hotSpotX,
                int hotSpotY,
                std::uint8_t symbol,
                const tColor& /*transparent*/,
                void* user)
{
    auto* call = static_cast<HookCall*>(user);
    ++call->calls;
    call->x = x;
    call->y = y;
    call->hotX = hotSpotX;
    call->hotY = hotSpotY;
    call->symbol = symbol;
    return call->answer;
}

// Follows one symbol through the ways it can be drawn: without a table entry, with the hook
// agreeing, with the hook refusing and without a hook. The hook gets the anchor's device position
// (20, 28) and the hot spot separately, not the bitmap's corner.
TEST(FastBackdropDraw, SymbolsBlitWithTheHotSpotOnTheAnchorAfterAskingTheHook)
{
    tFBKSymbol symbol(0, 1, QPointF(20, 20), Box(19, 19, 22, 21));
    // Index 1 has no entry: one pixel in the window-text colour.
    Canvas lone;
    const tFbkSymbolTable one = {tFbkSymbolEntry{}};
    DrawInto(lone, symbol, Box(0, 0, 64, 48), {nullptr, &one});
    EXPECT_EQ(Drawn(lone), 1);
    const tColor text = tColor::FromSysColor(3);
    EXPECT_EQ(lone.At(20, 20), qRgb(text.GetRed(), text.GetGreen(), text.GetBlue()));

    const tFbkSymbolTable table = {
        tFbkSymbolEntry{}, tFbkSymbolEntry{1, 1, 3, 2, SymbolBitmap(), tColor(255, 0, 255)}};
    HookCall hook;
    Canvas drawn;
    DrawInto(drawn, symbol, Box(0, 0, 64, 48), {nullptr, &table, &RecordHook, &hook});
    EXPECT_EQ(hook.calls, 1);
    EXPECT_EQ(hook.x, 20);
    EXPECT_EQ(hook.y, 28);
    EXPECT_EQ(hook.hotX, 1);
    EXPECT_EQ(hook.hotY, 1);
    EXPECT_EQ(hook.symbol, 1);
    // Device (20, 28) is the bitmap's pixel (1, 1): rows 27 and 28, columns
    // 19 to 21; the key pixel (2, 1) at device (21, 28) is left out.
    EXPECT_EQ(drawn.Image().pixel(19, 27), kRed);
    EXPECT_EQ(drawn.Image().pixel(21, 27), kRed);
    EXPECT_EQ(drawn.Image().pixel(20, 28), kRed);
    EXPECT_EQ(drawn.Image().pixel(21, 28), kWhite);
    EXPECT_EQ(Drawn(drawn), 5);

    hook.answer = false;
    Canvas skipped;
    DrawInto(skipped, symbol, Box(0, 0, 64, 48), {nullptr, &table, &RecordHook, &hook});
    EXPECT_EQ(hook.calls, 2);
    EXPECT_EQ(Drawn(skipped), 0) << "the hook said no";

    // The bitmap's rectangle counts for the window test: it reaches x 22.
    Canvas edge;
    // No hook is set here, and the blit goes ahead without one. The anchor at x 20 is left of the
    // window's 21.5, so a test of the anchor alone would drop the symbol.
    DrawInto(edge, symbol, Box(21.5, 0, 64, 48), {nullptr, &table});
    EXPECT_GT(Drawn(edge), 0);
}

// A first vertex that falls on device (10001, 10001) is left out of the polyline sent to the port.
// With device y = 100 - y the three vertices become (10001, 10001), (10002, 10001) and (10003,
// 10000), and the last two are expected.
TEST(FastBackdropDraw, TheFirstDevicePointIsComparedWith10001)
{
    auto* port = new RecordingPort;
    tPortView view{tRefHandle<tPort>(port)};
    velmor::test::UsePixelUnits(view);
    // World (10001, -9901) is device (10001, 10001).
    tFBKPolyline line(0, tFbkPen{1, 1, 0}, Box(10001, -9901, 10003, -9900),
                      {{10001, -9901}, {10002, -9901}, {10003, -9900}});
    const tFbkLayerVisibility all = AllVisible();
    port->BeginDraw();
    line.Draw(view, Box(10000, -9902, 10004, -9899), {&all});
    port->EndDraw();
    ASSERT_EQ(port->polylines.size(), 1u);
    const std::vector<plat::POINT> expected = {{10002, 10001}, {10003, 10000}};
    EXPECT_EQ(port->polylines[0], expected);
}

// Feeds in NaN, infinities, overflowing differences, odd bytes and short lists. The broken
// primitives have no expected picture; the requirement is that drawing them returns without
// undefined behaviour.
TEST(FastBackdropDraw, BrokenValuesDrawWhatIsSoundOrNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const tFbkPen pen{5, 255, 0};
    std::vector<std::unique_ptr<tFBKPrimitive>> broken;
    broken.push_back(std::make_unique<tFBKPoint>(0, 200, QPointF(kNaN, 5)));
    // Both ends are finite, but their distance of 2e308 exceeds the largest double, about 1.8e308,
    // and becomes infinite.
    broken.push_back(std::make_unique<tFBKSegment>(0, pen, QPointF(1e308, 5), QPointF(-1e308, 6)));
    broken.push_back(std::make_unique<tFBKSegment>(0, pen, QPointF(kInf, 5), QPointF(3, kNaN)));
    broken.push_back(std::make_unique<tFBKCircle>(0, pen, QPointF(10, 10), -3));
    broken.push_back(std::make_unique<tFBKCircle>(0, pen, QPointF(10, 10), 1e300));
    // Its rim crosses the window: drawn as a turn of the arc, far beyond the
    // float range of an arc's radius.
    broken.push_back(std::make_unique<tFBKCircle>(0, pen, QPointF(1e39, 24), 1e39));
    broken.push_back(
        std::make_unique<tFBKPolyline>(0, pen, Box(0, 0, 64, 48), std::vector<QPointF>{}));
    broken.push_back(std::make_unique<tFBKPolyline>(
        0, pen, Box(kNaN, 0, kInf, 48), std::vector<QPointF>{{kNaN, 1}, {1e308, 1e308}, {2, 2}}));
    broken.push_back(std::make_unique<tFBKArea>(
        0, pen, tFbkFillBytes{250, kFbkFillSolid, 0}, tFbkMarkerBytes{3, 250, 255, 3},
        Box(-1e308, -1e308, 1e308, 1e308),
        std::vector<QPointF>{{-1e308, -1e308}, {1e308, -1e308}, {0, 1e308}}));
    broken.push_back(std::make_unique<tFBKArea>(0, pen, tFbkFillBytes{1, 7, 0}, tFbkMarkerBytes{},
                                                Box(0, 0, 1, 1), std::vector<QPointF>{{1, 1}}));
    tFbkArcGeometry arc;
    arc.centre = {10, 10};
    arc.start = {20, 10};
    arc.radius = 1e30F;
    // These angles are some 3e29 turns apart. A loop taking off one turn at a time would not come
    // to an end, as 2 pi is lost in rounding at this size.
    arc.startAngle = -1e30F;
    arc.endAngle = 1e30F;
    arc.extent = Box(0, 0, 64, 48);
    broken.push_back(std::make_unique<tFBKArc>(0, pen, arc));
    arc.radius = std::numeric_limits<float>::quiet_NaN();
    broken.push_back(std::make_unique<tFBKArc>(0, pen, arc));
    tFbkTextFields text;
    text.height = 1e30F;
    text.angle = std::numeric_limits<float>::infinity();
    text.anchor = {10, 10};
    text.extent = Box(0, 0, 64, 48);
    text.text = "x";
    broken.push_back(std::make_unique<tFBKText>(0, text));
    text.text.clear();
    text.height = 10;
    broken.push_back(std::make_unique<tFBKText>(0, text));
    broken.push_back(std::make_unique<tFBKSymbol>(0, 255, QPointF(kNaN, 1), Box(0, 0, 64, 48)));
    for (const auto& p : broken) {
        Canvas canvas;
        DrawInto(canvas, *p);  // the sanitizers watch every conversion
    }
    // Colour bytes above 16 draw black.
    tFBKPoint odd(0, 200, QPointF(5, 5));
    Canvas canvas;
    DrawInto(canvas, odd);
    EXPECT_EQ(canvas.At(5, 5), qRgb(0, 0, 0));
}

}  // namespace
