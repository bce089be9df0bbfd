/*
 * Checks fills and rectangle frames by what reaches a port that both records its calls and holds a
 * real bitmap. The style tests hand the fixture's view to a style with BeginDraw, fill, and then
 * read the recorded polygons, the port's colours or single pixels. The rectangle tests pass the
 * port itself and a default matrix, so there y keeps its direction, while the view turns an input
 * y into 100 − y. The fixture's constructor begins the port's drawing and its destructor ends it,
 * so a fresh fixture gives each case an empty record.
 */
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/StyleDrawing.h"
#include "graphics/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using velmor::test::ExpectCalls;
using velmor::test::RecordingPort;

const tColor kRed(255, 0, 0);
const tColor kGreen(0, 128, 0);

/// A white recording port with a green background, drawing, seen in pixel
/// units with y upward.
struct Fixture
{
    Fixture()
        : port(new RecordingPort)
        , view(port)
    {
        velmor::test::UsePixelUnits(view);
        // White for untouched pixels and green for the background colour keep the two apart when a
        // test looks at the gaps of a hatch.
        Port().bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
        port->SetBackgroundColor(kGreen);
        port->Begin();
    }
    ~Fixture() { port->End(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    RecordingPort& Port() { return *static_cast<RecordingPort*>(port.Get()); }
    QRgb Pixel(int x, int y) { return Port().bitmap.GetHandle()->image.pixel(x, y); }

    // The view is built from this handle, so the port has to be declared first; it also outlives
    // the view.
    tRefHandle<tPort> port;
    tPortView view;
};

TEST(FillStyleDrawing, SolidFillTakesTheColourOfTheDrawState)
{
    const std::vector<QPointF> square{{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    for (const int state : {0, 1, 2, 3}) {
        SCOPED_TRACE(state);
        Fixture f;
        tFillStyle42 style;
        style.SetColor(kRed);
        style.BeginDraw(&f.view, state);
        style.FillPolygon(square);
        ASSERT_EQ(f.Port().polygons.size(), 1u);
        EXPECT_EQ(f.Port().polygons[0],
                  (std::vector<plat::POINT>{{10, 90}, {40, 90}, {40, 60}, {10, 60}}));
        // The fill colour is passed as the port's text colour: states 1 and 3 take the port's
        // background colour, 0 and 2 the style's own.
        EXPECT_EQ(f.port->GetTextColor(), state == 1 || state == 3 ? kGreen : kRed);
    }
}

TEST(FillStyleDrawing, FarPolygonIsClampedAndClippedNearThePort)
{
    Fixture f;
    tFillStyle42 style;
    style.BeginDraw(&f.view, 0);
    // Corners at 1e300 fit no integer coordinate, so they must be limited before the conversion to
    // device points. The checks allow ten pixels beyond 0 to 100 on each side.
    style.FillPolygon3D(
        {{-1e300, -1e300, 0}, {1e300, -1e300, 0}, {1e300, 1e300, 0}, {-1e300, 1e300, 0}});
    ASSERT_EQ(f.Port().polygons.size(), 1u);
    ASSERT_FALSE(f.Port().polygons[0].empty());
    for (const plat::POINT& p : f.Port().polygons[0]) {
        EXPECT_GE(p.x, -10);
        EXPECT_LE(p.x, 110);
        EXPECT_GE(p.y, -10);
        EXPECT_LE(p.y, 110);
    }

    // An empty polygon still reaches the port as an empty one, so the count rises to two; the
    // hidden style below makes no call and leaves it there.
    style.FillPolygon({});
    ASSERT_EQ(f.Port().polygons.size(), 2u);
    EXPECT_TRUE(f.Port().polygons[1].empty());

    style.SetVisible(false);
    style.FillPolygon({{10, 10}, {40, 10}, {40, 40}});
    EXPECT_EQ(f.Port().polygons.size(), 2u);
}

TEST(FillStyleDrawing, HatchedFillPaintsLinesAndGaps)
{
    const std::vector<QPointF> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        Fixture f;
        tFillStyle43 style;
        style.SetColor(kRed);
        style.SetHatch(7);  // out of range: horizontal
        style.SetTransparent(transparent);
        style.BeginDraw(&f.view, 0);
        style.FillPolygon(square);
        int red = 0;
        int gap = 0;
        // Sixteen neighbouring rows of one column hold two lines and fourteen gaps, which fits one
        // line in eight rows wherever the pattern starts. A vertical hatch would give sixteen or
        // none.
        for (int y = 0; y < 16; ++y) {
            const QRgb pixel = f.Pixel(50, 50 + y);
            red += pixel == qRgb(255, 0, 0) ? 1 : 0;
            gap += pixel == (transparent ? qRgb(255, 255, 255) : qRgb(0, 128, 0)) ? 1 : 0;
        }
        EXPECT_EQ(red, 2);
        EXPECT_EQ(gap, 14);
        // Horizontal lines: a whole row in the pen colour.
        int row = 50;
        while (f.Pixel(50, row) != qRgb(255, 0, 0)) {
            ++row;
        }
        EXPECT_EQ(f.Pixel(20, row), qRgb(255, 0, 0));
        EXPECT_EQ(f.Pixel(80, row), qRgb(255, 0, 0));
    }
}

TEST(FillStyleDrawing, FrameOfAnUnturnedRectangleIsGrownAndLifted)
{
    Fixture f;
    // The rectangle spans 10 to 30 by 10 to 20. Grown by one it is 9 to 31 by 9 to 21, and lifted
    // by one its rows are 8 to 20; each side is a move and a line of its own.
    DrawRotatedRectFrame(f.Port(), tMatrix(), tRotatedRect(10, 10, 20, 10, 0.0, false), false);
    EXPECT_EQ(f.port->GetPenWidth(), 2);
    EXPECT_EQ(f.port->GetPenColor(), tColor::FromSysColor(0));
    ExpectCalls(f.Port().calls, {{false, 9, 20},
                                 {true, 9, 8},
                                 {false, 9, 8},
                                 {true, 31, 8},
                                 {false, 31, 8},
                                 {true, 31, 20},
                                 {false, 31, 20},
                                 {true, 9, 20}});

    // Turned: through the corners as they are, in the background colour.
    f.Port().calls.clear();
    DrawRotatedRectFrame(f.Port(), tMatrix(),
                         tRotatedRect(10, 10, 20, 20, std::numbers::pi / 2, false), true);
    EXPECT_EQ(f.port->GetPenColor(), kGreen);
    ExpectCalls(f.Port().calls, {{false, -10, 10},
                                 {true, 10, 10},
                                 {false, 10, 10},
                                 {true, 10, 30},
                                 {false, 10, 30},
                                 {true, -10, 30},
                                 {false, -10, 30},
                                 {true, -10, 10}});
}

TEST(FillStyleDrawing, FilledRectangleLeavesOutCornersBeyondTheRange)
{
    Fixture f;
    // The filling is lifted by one row like the frame but not grown: rows 10 to 20 become 9 to 19,
    // and the columns stay 10 to 30.
    FillRotatedRect(f.Port(), tMatrix(), tRotatedRect(10, 10, 20, 10, 0.0, false));
    EXPECT_EQ(f.port->GetTextColor(), kGreen);
    ASSERT_EQ(f.Port().polygons.size(), 1u);
    EXPECT_EQ(f.Port().polygons[0],
              (std::vector<plat::POINT>{{10, 9}, {30, 9}, {30, 19}, {10, 19}}));

    // Turned by 30 degrees with corner 1 alone beyond 32766: the triangle
    // of the other three.
    FillRotatedRect(f.Port(), tMatrix(),
                    tRotatedRect(0, 0, 37850, 40, std::numbers::pi / 6, false));
    // Corner 1 is at x = 37850 · cos 30° ≈ 32779, over the limit. Corner 2 lies 40 · sin 30° = 20
    // further left, at 32759, and so stays in.
    ASSERT_EQ(f.Port().polygons.size(), 2u);
    const std::vector<plat::POINT>& triangle = f.Port().polygons[1];
    ASSERT_EQ(triangle.size(), 3u);
    EXPECT_EQ(triangle[0], (plat::POINT{0, -1}));
    EXPECT_NEAR(triangle[1].x, 32759, 1);
    EXPECT_NEAR(triangle[1].y, 18958, 1);
    EXPECT_NEAR(triangle[2].x, -19, 1);
    EXPECT_NEAR(triangle[2].y, 33, 1);
}

}  // namespace
