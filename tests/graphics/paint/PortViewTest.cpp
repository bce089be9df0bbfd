/*
 * Checks how a port view turns moves, lines and rectangles between input units and device pixels.
 * A recording port stands at the end of the path and stores the calls that reach it, so clipping
 * and the y flip can be read off as device coordinates. The rest covers shared ownership of port
 * and viewport, the effect of a resize on the device origin, and how a window view hands redraw
 * requests to its window.
 */
#include "graphics/paint/PortView.h"
#include "graphics/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using velmor::test::ExpectCalls;
using velmor::test::RecordingPort;
using Call = velmor::test::PortCall;

/// A view whose input units are device pixels with y upward (device y =
/// 100 − y), clipping to the input rectangle 10..90 on both axes.
struct Fixture
{
    // The port is declared before the view, so it is already built when the view takes it. With
    // device y = 100 - y, the input range 10..90 maps onto device 90..10.
    Fixture()
        : port(new RecordingPort)
        , view(port)
    {
        velmor::test::UsePixelUnits(view);
        tExtents rectangle;
        rectangle.Set(10.0, 10.0, 90.0, 90.0);
        EXPECT_TRUE(view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle));
    }

    // The cast holds because the constructor installs a RecordingPort and nothing here replaces
    // it.
    std::vector<Call>& Calls() { return static_cast<RecordingPort*>(port.Get())->calls; }

    tRefHandle<tPort> port;
    tPortView view;
};

TEST(PortView, LinesAreClippedToTheViewportRectangle)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double x0, y0, x1, y1;
        // False marks a move and true a line, followed by device x and y.
        std::vector<Call> expected;
    };
    // A move to a point outside sends nothing; the line that later enters the rectangle sends a
    // move to its entry point first. The line from (0, 85) to (15, 100) reaches x = 10 at y = 95,
    // already above 90, so it misses the corner and sends nothing. A NaN end drops the line but
    // not the move before it.
    const std::vector<Case> cases{
        {"inside", 20, 20, 80, 50, {{false, 20, 80}, {true, 80, 50}}},
        {"both left", -20, 50, -10, 60, {}},
        {"inside to outside, no extra move", 50, 50, 50, 200, {{false, 50, 50}, {true, 50, 10}}},
        {"through the square", 0, 50, 100, 50, {{false, 10, 50}, {true, 90, 50}}},
        {"outside into the square", 50, -50, 50, 50, {{false, 50, 90}, {true, 50, 50}}},
        {"past a corner", 0, 85, 15, 100, {}},
        {"to a NaN", 50, 50, kNaN, 50, {{false, 50, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.view.MoveTo(c.x0, c.y0);
        f.view.LineTo(c.x1, c.y1);
        ExpectCalls(f.Calls(), c.expected);
    }
}

TEST(PortView, AnUndrawnLineStillMovesTheCurrentPoint)
{
    Fixture f;
    f.view.MoveTo(-20, 50);
    f.view.LineTo(-10, 50);
    EXPECT_TRUE(f.Calls().empty());
    // Starts outside at the left, so the entry point (10, 50) goes out as a move before the line.
    f.view.LineTo(50, 50);
    ExpectCalls(f.Calls(), {{false, 10, 50}, {true, 50, 50}});
}

TEST(PortView, SharesItsPortAndViewport)
{
    tPortView empty{tRefHandle<tPort>()};
    EXPECT_FALSE(empty.GetPort());
    const tMatrix before = empty.GetViewport()->GetDevice();
    empty.SetPort(tRefHandle<tPort>());
    // Element (1, 3) is the device y offset; setting an empty port leaves it as it was.
    EXPECT_EQ(empty.GetViewport()->GetDevice().Get(1, 3), before.Get(1, 3));

    const tRefHandle<tPort> port(new RecordingPort);
    {
        tPortView view(port);
        // One reference is held here and one by the view.
        EXPECT_EQ(port.GetCount(), 2);
        EXPECT_EQ(view.GetPort().Get(), port.Get());
        // A bitmap port at 96 pixels per inch, y upward from the bottom row.
        const tMatrix& device = view.GetViewport()->GetDevice();
        // An inch is 0.0254 m, so the scale is about 3779.5 pixels per metre; the negative y scale
        // turns the axis upward.
        EXPECT_NEAR(device.Get(0, 0), 96 / 0.0254, 1e-6);
        EXPECT_NEAR(device.Get(1, 1), -96 / 0.0254, 1e-6);
        EXPECT_DOUBLE_EQ(device.Get(1, 3), 100.0);
        EXPECT_FALSE(port->IsDrawing());

        const tRefHandle<tViewport> shared(new tViewport);
        view.SetViewport(shared);
        EXPECT_EQ(shared.GetCount(), 2);
        EXPECT_EQ(view.GetViewport().Get(), shared.Get());
        int context = 0;
        view.SetContext(&context);
        EXPECT_EQ(view.GetContext(), &context);
    }
    // The view let go of its reference when it was destroyed.
    EXPECT_EQ(port.GetCount(), 1);
}

TEST(PortView, PixelRectanglesBecomeWorldAreas)
{
    Fixture f;
    // The box reaches two pixels to either side: x is 10 ± 2, and y is 100 - 10 = 90 ± 2.
    const tExtents box = f.view.PixelBoxAround(10, 10);
    EXPECT_DOUBLE_EQ(box.x1, 8.0);
    EXPECT_DOUBLE_EQ(box.x2, 12.0);
    EXPECT_DOUBLE_EQ(box.y1, 88.0);
    EXPECT_DOUBLE_EQ(box.y2, 92.0);
    EXPECT_DOUBLE_EQ(f.view.GetPixelSize(), 1.0);

    const tExtents client = f.view.ClientWorldExtents();
    EXPECT_DOUBLE_EQ(client.x1, 0.0);
    EXPECT_DOUBLE_EQ(client.x2, 100.0);
    EXPECT_DOUBLE_EQ(client.y1, 0.0);
    EXPECT_DOUBLE_EQ(client.y2, 100.0);

    // Input turned by 30 degrees and doubled against the world: the pixel
    // rectangle is a turned rectangle half its size in input units.
    const double angle = std::numbers::pi / 6;
    tMatrix world;
    world.Scale(2.0, 2.0, 1.0);
    world.Rotate(angle);
    f.view.GetViewport()->SetWorld(world);
    // A pixel is 0.5 input units wide, and turned by 30 degrees it spans 0.433 + 0.25 = 0.683
    // along an axis.
    EXPECT_NEAR(f.view.GetPixelSize(), 0.5 * std::cos(angle) + 0.5 * std::sin(angle), 1e-12);
    const tRotatedRect turned = f.view.PixelRectToRotatedRect(0, 0, 40, 20);
    EXPECT_NEAR(turned.GetWidth(), 20.0, 1e-9);
    // The absolute value leaves the sign of the height open, and comparing cosine and sine lets
    // the angle differ by full turns.
    EXPECT_NEAR(std::fabs(turned.GetHeight()), 10.0, 1e-9);
    EXPECT_NEAR(std::cos(turned.GetAngle()), std::cos(angle), 1e-9);
    EXPECT_NEAR(std::sin(turned.GetAngle()), -std::sin(angle), 1e-9);
}

TEST(PortView, ResizeMovesTheDeviceOriginForLines)
{
    const tRefHandle<tPort> port(new RecordingPort);
    tPortView view(port);
    // Input units of one pixel at 96 pixels per inch.
    tMatrix world;
    world.Scale(0.0254 / 96, 0.0254 / 96, 1.0);
    view.GetViewport()->SetWorld(world);
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, 64.0, 64.0);
    ASSERT_TRUE(view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle));

    auto& calls = static_cast<RecordingPort*>(port.Get())->calls;
    view.MoveTo(32, 16);
    view.Resize(64, 32);
    view.MoveTo(32, 16);
    // The same input point lands at 100 - 16 = 84 before the resize and at 32 - 16 = 16 after it,
    // because the device origin follows the bottom row.
    ExpectCalls(calls, {{false, 32, 84}, {false, 32, 16}});
    EXPECT_FALSE(port->IsDrawing());
}

/// Records what a window port view passes on.
class RecordingWindow : public tPortViewWindow
{
public:
    void Redraw(tPortView& view,
                const tExtents& world,
                const plat::RECT& pixels,
                bool whole) override
    {
        lastView = &view;
        lastWorld = world;
        lastPixels = pixels;
        lastWhole = whole;
        ++count;
    }

    tPortView* lastView = nullptr;
    tExtents lastWorld{1};
    plat::RECT lastPixels{};
    bool lastWhole = false;
    int count = 0;
};

TEST(PortView, WindowViewPassesRedrawsOn)
{
    RecordingWindow window;
    tWindowPortView view(&window, tRefHandle<tPort>(new RecordingPort));
    velmor::test::UsePixelUnits(view);

    // The y range flips: pixel rows 20 to 60 become 100 - 60 = 40 up to 100 - 20 = 80.
    view.RequestRedraw({10, 20, 30, 60});
    EXPECT_EQ(window.count, 1);
    EXPECT_EQ(window.lastView, &view);
    EXPECT_FALSE(window.lastWhole);
    EXPECT_EQ(window.lastPixels, (plat::RECT{10, 20, 30, 60}));
    EXPECT_DOUBLE_EQ(window.lastWorld.x1, 10.0);
    EXPECT_DOUBLE_EQ(window.lastWorld.x2, 30.0);
    EXPECT_DOUBLE_EQ(window.lastWorld.y1, 40.0);
    EXPECT_DOUBLE_EQ(window.lastWorld.y2, 80.0);

    // The rectangle equals the port's 100 by 100 client area, which makes it a whole redraw.
    view.RequestRedraw({0, 0, 100, 100});
    EXPECT_TRUE(window.lastWhole);

    // A plain view has no window to tell, so the count stays at 2.
    tPortView plain{tRefHandle<tPort>(new RecordingPort)};
    plain.RequestRedraw({0, 0, 100, 100});
    EXPECT_EQ(window.count, 2);
}

}  // namespace
