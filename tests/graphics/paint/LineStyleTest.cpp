/*
 * Checks line styles at three levels: the attributes they inherit, the pen and the calls they give
 * a port, and the pixels that result. Most drawing tests use a recording port, where single moves
 * and lines land in one list and whole polylines in another, so a test can tell which way a shape
 * took. The last tests draw into real bitmaps instead and compare a style's batched polyline with
 * the same shape drawn line by line. A style must have had BeginDraw with a view before it draws.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PortView.h"
#include "graphics/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using velmor::test::ExpectCalls;
using velmor::test::RecordingPort;
using Call = velmor::test::PortCall;

constexpr double kPi = std::numbers::pi;

/// A style drawing into a recording port through a view whose input units
/// are pixels with y upward (device y = 100 − y).
struct Fixture
{
    Fixture()
        : port(new RecordingPort)
        , view(port)
    {
        velmor::test::UsePixelUnits(view);
        style.SetColor(tColor(255, 0, 0));
        // The style is ready in mode 0, but the port's own Begin is not called here; a test that
        // needs the port in its drawing state calls it itself.
        style.BeginDraw(&view, 0);
    }

    RecordingPort& Port() { return *static_cast<RecordingPort*>(port.Get()); }

    // The order matters: the view is built from the port, and the style, which was given the
    // view's address, is destroyed before both.
    tRefHandle<tPort> port;
    tPortView view;
    tLineStyle style;
};

TEST(LineStyle, AttributesComeFromTheParentUntilSetHere)
{
    tLineStyle parent;
    parent.SetColor(tColor(255, 0, 0));
    parent.SetWidth(3);
    parent.SetPattern(2);
    tLineStyle child;
    EXPECT_EQ(child.GetColor(), tColor(0, 0, 0));
    EXPECT_EQ(child.GetWidth(), 0);
    EXPECT_EQ(child.GetPattern(), 0);

    child.SetParent(&parent);
    EXPECT_EQ(child.GetColor(), tColor(255, 0, 0));
    EXPECT_EQ(child.GetWidth(), 3);
    EXPECT_EQ(child.GetPattern(), 2);

    child.SetColor(tColor(0, 0, 255));
    parent.SetColor(tColor(0, 255, 0));
    // The child has its own colour by now but no width, so it follows this change: values are
    // looked up in the parent when asked for, not copied when the parent is set.
    parent.SetWidth(5);
    EXPECT_EQ(child.GetColor(), tColor(0, 0, 255));
    EXPECT_EQ(child.GetWidth(), 5);

    const std::unique_ptr<tStyle> copy = child.Clone();
    const auto* line = static_cast<const tLineStyle*>(copy->QueryType(kLineStyle));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetParent(), &parent);
    EXPECT_EQ(line->GetColor(), tColor(0, 0, 255));
    // The clone has no width of its own either and reads 5 through the shared parent.
    EXPECT_EQ(line->GetWidth(), 5);

    // A parent of another family ends the chain.
    tFillStyle42 fill;
    fill.SetColor(tColor(9, 9, 9));
    tLineStyle orphan;
    orphan.SetParent(&fill);
    // The colour 9, 9, 9 of the fill style must not come through; the default black is returned.
    EXPECT_EQ(orphan.GetColor(), tColor(0, 0, 0));

    EXPECT_NE(child.QueryType(kLineStyleBase), nullptr);
    EXPECT_NE(child.QueryType(kStyleBase), nullptr);
    EXPECT_EQ(child.QueryType(kLineStyle33), nullptr);
}

TEST(LineStyle, TypeThirtyThreeInheritsColourAndWidth)
{
    tLineStyle33 parent;
    parent.SetColor(tColor(1, 2, 3));
    parent.SetWidth(0.25);
    tLineStyle33 child;
    child.SetParent(&parent);
    EXPECT_EQ(child.GetColor(), tColor(1, 2, 3));
    EXPECT_DOUBLE_EQ(child.GetWidth(), 0.25);
    child.SetWidth(1.5);
    EXPECT_DOUBLE_EQ(child.GetWidth(), 1.5);
    EXPECT_EQ(child.GetType(), 33);
    // This type shares the way of inheriting but does not count as one of the line style base's
    // family.
    EXPECT_EQ(child.QueryType(kLineStyleBase), nullptr);
    EXPECT_NE(child.QueryType(kLineStyle33), nullptr);
}

TEST(LineStyle, DrawModesSetThePen)
{
    struct Case
    {
        int mode;
        bool background;
        bool highlight;
        int width;
    };
    // Modes 1 and 3 draw in the port's background colour, mode 2 in a system colour. Modes 2 and 3
    // also widen the pen by two, here from 3 to 5.
    const Case cases[] = {
        {0, false, false, 3},
        {1, true, false, 3},
        {2, false, true, 5},
        {3, true, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const tRefHandle<tPort> port(new RecordingPort);
        port->SetBackgroundColor(tColor(0, 128, 0));
        tPortView view(port);
        tLineStyle parent;
        parent.SetColor(tColor(255, 0, 0));
        parent.SetWidth(3);
        parent.SetPattern(1);
        tLineStyle style;
        // The style sets nothing itself, so the pen also shows that inherited values reach the
        // port.
        style.SetParent(&parent);
        port->Begin();
        style.BeginDraw(&view, c.mode);
        const tColor expected = c.background  ? tColor(0, 128, 0)
                                : c.highlight ? tColor::FromSysColor(0)
                                              : tColor(255, 0, 0);
        EXPECT_EQ(port->GetPenColor(), expected);
        EXPECT_EQ(port->GetPenWidth(), c.width);
        EXPECT_EQ(port->GetPenStyle(), 1);
        EXPECT_TRUE(style.IsPrepared());
        EXPECT_EQ(style.GetDrawMode(), c.mode);
        style.EndDraw();
        EXPECT_FALSE(style.IsPrepared());
        port->End();
    }
}

TEST(LineStyle, LinesAreClippedToTheDeviceRange)
{
    Fixture f;
    f.style.MoveTo(-1e9, 50.0);
    // A move alone sends nothing to the port. It is kept until the line follows, because clipping
    // needs both ends.
    EXPECT_TRUE(f.Port().calls.empty());
    EXPECT_TRUE(f.style.LineTo(50.0, 50.0));
    ExpectCalls(f.Port().calls, {{false, -32767, 50}, {true, 50, 50}});

    // Wholly beyond the range: nothing, but the current point moves.
    f.Port().calls.clear();
    f.style.MoveTo(1e9, 1e9);
    EXPECT_FALSE(f.style.LineTo(2e9, 1e9));
    EXPECT_TRUE(f.Port().calls.empty());
    EXPECT_DOUBLE_EQ(f.style.GetCurrentPoint().x, 2e9);
    // A coordinate that is not a number must be refused before it is converted to an integer.
    EXPECT_FALSE(f.style.LineTo(std::nan(""), 0.0));
    EXPECT_TRUE(f.Port().calls.empty());
}

TEST(LineStyle, PolylinesGoThroughThePortView)
{
    Fixture f;
    tExtents rectangle;
    rectangle.Set(10.0, 10.0, 90.0, 90.0);
    ASSERT_TRUE(f.view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle));

    EXPECT_FALSE(f.style.Polyline(std::vector<QPointF>{}));
    EXPECT_TRUE(f.style.Polyline(std::vector<QPointF>{{0, 50}, {50, 50}, {50, 200}}));
    // The extents end at 10 and 90, so the start at x = 0 moves to 10 and the end at y = 200 stops
    // at 90, which is device row 10. The return value tells whether something was drawn.
    ExpectCalls(f.Port().calls, {{false, 10, 50}, {true, 50, 50}, {true, 50, 10}});

    // While drawing in copy mode a run wholly inside is one polyline, and
    // the position its end.
    f.port->Begin();
    f.Port().calls.clear();
    EXPECT_TRUE(f.style.Polyline(std::vector<QPointF>{{20, 20}, {30, 20}, {30, 30}, {50, 200}}));
    ASSERT_EQ(f.Port().polylines.size(), 1u);
    std::vector<Call> run;
    for (const plat::POINT& p : f.Port().polylines[0]) {
        run.push_back({true, p.x, p.y});
    }
    ExpectCalls(run, {{true, 20, 80}, {true, 30, 80}, {true, 30, 70}});
    // The last line leaves the extents: from (30, 30) towards (50, 200) it meets y = 90 after
    // 60/170 of its way, at x = 30 + 20 · 0.353 ≈ 37. It needs the position at (30, 70), where the
    // polyline ended.
    ExpectCalls(f.Port().calls, {{false, 20, 80}, {false, 30, 70}, {true, 37, 10}});
    f.port->SetXorMode(true);
    f.Port().calls.clear();
    EXPECT_TRUE(f.style.Polyline(std::vector<QPointF>{{20, 20}, {30, 20}}));
    // In exclusive-or mode the lines go out one by one, so the number of polylines stays at one.
    EXPECT_EQ(f.Port().polylines.size(), 1u);
    ExpectCalls(f.Port().calls, {{false, 20, 80}, {true, 30, 80}});
    f.port->End();

    f.Port().calls.clear();
    // Both points lie outside the extents, so nothing is drawn and false is returned.
    EXPECT_FALSE(f.style.Polyline(std::vector<tPoint3>{{-5, -5, 0}, {0, 0, 0}}));
    EXPECT_TRUE(f.Port().calls.empty());
    // One point is a line to itself, which draws nothing.
    EXPECT_FALSE(f.style.Polyline(std::vector<QPointF>{{20, 20}}));
    ExpectCalls(f.Port().calls, {{false, 20, 80}, {true, 20, 80}});
}

/// A drawing borrows the port and the viewport its view holds for the
/// pass: no line, polyline, arc or fill takes a handle of its own (a
/// handle's count changes under a lock).
TEST(LineStyle, DrawingTakesNoHandleOfThePortOrTheViewport)
{
    Fixture f;
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, 100.0, 100.0);
    ASSERT_TRUE(f.view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle));
    tFillStyle42 fill;
    fill.SetColor(tColor(0, 0, 255));
    fill.BeginDraw(&f.view, 0);
    f.port->Begin();
    // Taken after all set-up and before the first case, these counts are the state at rest; a
    // drawing that took a handle even for a moment would push the highest count seen above them.
    const int ports = f.port.GetCount();  // the fixture's and the view's
    const int viewports = f.view.GetViewport().GetCount() - 1;
    struct Case
    {
        const char* what;
        std::function<void()> draw;
    };
    // The cases share one fixture. Those that draw from a current point set it themselves first,
    // so none depends on the one before.
    const std::vector<Case> cases = {
        {"line",
         [&] {
             f.style.MoveTo(10.0, 10.0);
             f.style.LineTo(50.0, 50.0);
         }},
        {"3-D line",
         [&] {
             f.style.MoveTo(10.0, 10.0, 1.0);
             f.style.LineTo(50.0, 20.0, 1.0);
         }},
        {"line clipped by the view",
         [&] {
             f.view.MoveTo(-500.0, 50.0, 0.0);
             f.view.LineTo(50.0, 50.0, 0.0);
         }},
        {"polyline",
         [&] {
             f.style.Polyline(std::vector<QPointF>{{20, 20}, {30, 20}, {30, 30}});
         }},
        {"3-D polyline",
         [&] {
             f.style.Polyline(std::vector<tPoint3>{{20, 20, 0}, {30, 20, 0}, {40, 60, 0}});
         }},
        {"arc",
         [&] {
             f.style.Arc(QPointF(40, 50), QPointF(50, 50), false, 0.0, kPi, 10.0, QPointF(60, 50));
         }},
        {"fill",
         [&] {
             fill.FillPolygon(std::vector<QPointF>{{10, 10}, {40, 10}, {40, 40}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.Port().WatchHandles(&f.port, &f.view);
        c.draw();
        EXPECT_EQ(f.Port().mostPortHandles, ports);
        EXPECT_EQ(f.Port().mostViewportHandles, viewports);
    }
    f.port->End();
}

TEST(LineStyle, ArcSteps)
{
    // One input unit per pixel, radius 100: the chord of a one-pixel sagitta.
    double step = tLineStyleBase::ArcStep(1.0, 100.0);
    // Half the chord is √(100² − 99²) = √199 ≈ 14.1067, and divided by the radius it gives the
    // step.
    EXPECT_NEAR(step, 0.141067, 1e-6);
    // A quarter turn of 1.5708 holds 11.1 such steps, and the fraction is dropped.
    EXPECT_EQ(tLineStyleBase::ArcSteps(0.0, kPi / 2, false, step), 11);
    // Under a pixel the step is half a radian or more, limited to a tenth
    // of a turn; far above, to a thousandth.
    EXPECT_NEAR(tLineStyleBase::ArcStep(1.0, 0.5), 0.6283185, 1e-9);
    // Without the limit the step would be √(1.9² − 0.9²) / 1.9 ≈ 0.88.
    EXPECT_NEAR(tLineStyleBase::ArcStep(1.0, 1.9), 0.6283185, 1e-9);
    EXPECT_NEAR(tLineStyleBase::ArcStep(1e-9, 1e6), 0.006283185, 1e-12);
    // A radius of 0 must not lead to a division by zero; it gets the largest step.
    EXPECT_NEAR(tLineStyleBase::ArcStep(1.0, 0.0), 0.6283185, 1e-9);
    // Clockwise from 0 to a quarter turn sweeps three quarters.
    step = 0.1;
    // Three quarters of a turn are 4.712, which holds 47 steps of 0.1. The step is passed by
    // reference and comes back negative for the clockwise direction, so it is set anew before the
    // next call.
    EXPECT_EQ(tLineStyleBase::ArcSteps(0.0, kPi / 2, true, step), 47);
    EXPECT_DOUBLE_EQ(step, -0.1);
    step = 0.1;
    // No steps for an angle that is not a number: the count must not come from converting it.
    EXPECT_EQ(tLineStyleBase::ArcSteps(0.0, std::nan(""), false, step), 0);
    step = 0.006283185;
    // The count is capped at a thousand, so a huge angle cannot make a drawing run on almost
    // without end.
    EXPECT_EQ(tLineStyleBase::ArcSteps(0.0, 1e12, false, step), 1000);
}

TEST(LineStyle, PlaneArcIsOnePolylineOfDevicePoints)
{
    Fixture f;
    f.style.MoveTo(7.0, 7.0);
    // The arguments are the end, the centre, the direction, the two angles, the radius and the
    // start. The start is passed in, so the current point is neither used nor moved.
    f.style.Arc(QPointF(0, 100), QPointF(0, 0), false, 0.0, kPi / 2, 100.0, QPointF(100, 0));
    ASSERT_EQ(f.Port().polylines.size(), 1u);
    const std::vector<plat::POINT>& points = f.Port().polylines.front();
    // The start, eleven turned points and the exact end make thirteen.
    ASSERT_EQ(points.size(), 13u);
    EXPECT_EQ(points.front(), (plat::POINT{100, 100}));
    EXPECT_EQ(points.back(), (plat::POINT{0, 0}));
    for (const plat::POINT& p : points) {
        // Whole device coordinates can each be off by up to one, which moves a point by at most
        // 1.42 from the circle.
        EXPECT_NEAR(std::hypot(p.x, p.y - 100), 100.0, 1.5);
    }
    // The current point stays where it was.
    EXPECT_DOUBLE_EQ(f.style.GetCurrentPoint().x, 7.0);

    // Shorter than a step: one straight line.
    f.style.Arc(QPointF(100, 1), QPointF(0, 0), false, 0.0, 0.01, 100.0, QPointF(100, 0));
    EXPECT_EQ(f.Port().polylines.size(), 1u);
    // The sweep of 0.01 is below the step of 0.141, so there are no steps between. The list holds
    // just this line, as the arc before went out as a polyline and the move made no call.
    ExpectCalls(f.Port().calls, {{false, 100, 100}, {true, 100, 99}});
}

TEST(LineStyle, SpaceArcDrawsLinesFromTheCurrentPoint)
{
    Fixture f;
    // The arc in space takes no start argument; it begins at the current point, so this move is
    // needed.
    f.style.MoveTo(100.0, 0.0, 0.0);
    f.style.Arc(tPoint3(0, 100, 12), tPoint3(0, 0, 0), false, 0.0, kPi / 2, 100.0);
    // Eleven turned points and the end, each a clipped move and line.
    ASSERT_EQ(f.Port().calls.size(), 24u);
    EXPECT_EQ(f.Port().calls.back().x, 0);
    EXPECT_EQ(f.Port().calls.back().y, 0);
    // The current point is the end as given, its z of 12 included, not a turned point with
    // rounding errors.
    EXPECT_EQ(f.style.GetCurrentPoint(), tPoint3(0, 100, 12));
}

TEST(LineStyle, HiddenStyleDrawsNothing)
{
    Fixture f;
    f.style.SetVisible(false);
    f.style.MoveTo(10.0, 10.0);
    EXPECT_FALSE(f.style.LineTo(50.0, 50.0));
    EXPECT_FALSE(f.style.Polyline(std::vector<QPointF>{{10, 10}, {50, 50}}));
    // The base's version, called by its qualified name, returns true even when hidden, yet it
    // sends nothing to the port either.
    EXPECT_TRUE(f.style.tLineStyleBase::Polyline(std::vector<QPointF>{{10, 10}, {50, 50}}));
    f.style.Arc(QPointF(0, 100), QPointF(0, 0), false, 0.0, kPi / 2, 100.0, QPointF(100, 0));
    EXPECT_TRUE(f.Port().calls.empty());
    EXPECT_TRUE(f.Port().polylines.empty());

    // The extents do not depend on visibility. The corners are put in order, so x runs from 1 to 3
    // and y from 2 to 5.
    const tExtents extents = f.style.SegmentExtents(&f.view, QPointF(3, 5), QPointF(1, 2));
    EXPECT_DOUBLE_EQ(extents.x1, 1.0);
    EXPECT_DOUBLE_EQ(extents.y1, 2.0);
    EXPECT_DOUBLE_EQ(extents.x2, 3.0);
    EXPECT_DOUBLE_EQ(extents.y2, 5.0);
}

}  // namespace

namespace {

/// A bitmap port that counts the polylines it is asked for.
class tCountingPort : public tBitmapPort
{
public:
    // The call is passed on after counting, so the pixels are really drawn and can be compared.
    void Polyline(const std::vector<plat::POINT>& points) override
    {
        ++polylines;
        tBitmapPort::Polyline(points);
    }
    int polylines = 0;
};

/// A fresh white 100 × 100 bitmap behind a port that counts its
/// polylines, and a view onto it in pixel units (y upward).
struct tWhiteCanvas
{
    tWhiteCanvas()
    {
        EXPECT_TRUE(bitmap.CreateCompatible(100, 100, dc));
        bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
        dc.SelectBitmap(bitmap.GetHandle());
        counting->SetDCs(&dc, nullptr);
        velmor::test::UsePixelUnits(view);
    }
    // A deep copy, so that the picture stays valid when the canvas and its bitmap are gone.
    [[nodiscard]] QImage Picture() const { return bitmap.GetHandle()->image.copy(); }

    // The members are initialised in this order: the raw pointer must be there before the handle
    // that takes it over, and the handle before the view. The device context and the bitmap come
    // first and so outlive the port that draws with them.
    plat::DeviceContext dc;
    tBitmap bitmap;
    tCountingPort* counting = new tCountingPort;  // owned by the port handle
    tRefHandle<tPort> port{counting};
    tPortView view{port};
};

/// The picture of a zigzag drawn into a fresh white 100 × 100 bitmap port,
/// either as a style's polyline or as the port's own moves and lines.
QImage Zigzag(bool throughStyle)
{
    tWhiteCanvas canvas;
    const tRefHandle<tPort>& port = canvas.port;
    tPortView& view = canvas.view;
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, 100.0, 100.0);
    EXPECT_TRUE(view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle));
    port->Begin();
    const std::vector<QPointF> points{{10, 10}, {50, 80}, {51, 80}, {90, 12}, {90, 60}};
    if (throughStyle) {
        tLineStyle style;
        style.BeginDraw(&view, 0);
        EXPECT_TRUE(style.Polyline(points));
    } else {
        // This is the first point in device rows, 100 − 10 = 90. The loop then starts with a line
        // from there to itself.
        port->MoveTo(10, 90);
        for (const QPointF& p : points) {
            port->LineTo(static_cast<int>(p.x()), 100 - static_cast<int>(p.y()));
        }
    }
    port->End();
    return canvas.Picture();
}

TEST(LineStyle, OnePolylineDrawsTheSamePixelsAsItsLines)
{
    const QImage batched = Zigzag(true);
    const QImage lines = Zigzag(false);
    EXPECT_EQ(batched, lines);
    // Device pixel (50, 20) is the point (50, 80) of the zigzag. Were both pictures blank they
    // would be equal too, and this check rules that out.
    EXPECT_NE(batched.pixel(50, 20), qRgb(255, 255, 255));
}

TEST(LineStyle, AnOutlineDrawsTheSamePixelsAsItsLines)
{
    // A shape's outline through a white 100 × 100 bitmap port, by the
    // style and by the lines one by one: the same pixels for every pen. A
    // one-pixel solid pen, copy or exclusive-or, takes one polyline.
    struct Case
    {
        const char* name;
        int width;
        int pattern;
        bool xorPen;
        std::vector<QPointF> points;
        int polylines;
    };
    const std::vector<QPointF> bar{{10, 10}, {10, 30}, {70, 30}, {70, 10}};
    const std::vector<QPointF> slanted{{5, 5}, {60, 90}, {61, 90}, {95, 7}, {40, 40}};
    // The last number is how many polylines the style should send: 0 where the pen is wide or
    // dashed or a point lies beyond the device range, and the lines go out singly.
    const Case cases[] = {
        {"thin bar", 1, plat::kPsSolid, false, bar, 1},
        {"thin slanted", 1, plat::kPsSolid, false, slanted, 1},
        {"zero-width pen", 0, plat::kPsSolid, false, slanted, 1},
        {"exclusive-or", 1, plat::kPsSolid, true, slanted, 1},
        {"wide pen", 3, plat::kPsSolid, false, slanted, 0},
        {"dashed pen", 1, plat::kPsDash, false, slanted, 0},
        {"a point far out", 1, plat::kPsSolid, false, {{10, 10}, {1e9, 50}, {50, 90}}, 0},
        {"one point", 1, plat::kPsSolid, false, {{20, 20}}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QImage pictures[2];
        for (const bool byLines : {false, true}) {
            tWhiteCanvas canvas;
            const tRefHandle<tPort>& port = canvas.port;
            tPortView& view = canvas.view;
            port->Begin();
            port->SetXorMode(test.xorPen);
            tLineStyle style;
            style.SetColor(tColor(0, 0, 255));
            style.SetWidth(test.width);
            style.SetPattern(test.pattern);
            style.BeginDraw(&view, 0);
            if (byLines) {
                // The qualified name picks the base's outline, line by line, instead of the
                // style's own; both start from a fresh canvas.
                style.tLineStyleBase::Outline(test.points);
            } else {
                style.Outline(test.points);
                EXPECT_EQ(canvas.counting->polylines, test.polylines);
            }
            // Back at the first point, and the port's position there.
            EXPECT_DOUBLE_EQ(style.GetCurrentPoint().x, test.points.front().x());
            EXPECT_DOUBLE_EQ(style.GetCurrentPoint().y, test.points.front().y());
            // Any difference in the port's position after the two ways shows up here, as this line
            // would start elsewhere and change the picture.
            style.LineTo(99.0, 99.0);
            style.EndDraw();
            port->End();
            pictures[byLines ? 1 : 0] = canvas.Picture();
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

}  // namespace
