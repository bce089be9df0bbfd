/*
 * Checks how a bitmap port passes its pen, brush, font and drawing calls on to a device context.
 * Tests set attributes on the port and read the result from the context, by handle, by field or by
 * pixel, and a count of created objects tells a reused pen from a new one. The fixture has already
 * opened a drawing pass, so a test can draw at once; ending the pass puts the context's own pen
 * back.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"

#include <gtest/gtest.h>

namespace {

// A ColorRef holds red in its low byte, so 0x00FF0000 further down is blue; the image itself is
// filled with alpha-first values.
constexpr plat::ColorRef kWhite = 0x00FFFFFF;
constexpr plat::ColorRef kBlack = 0x00000000;
const tColor kRed(255, 0, 0);

/// A bitmap port over a white 20 × 20 bitmap, drawing.
struct Fixture
{
    Fixture()
    {
        EXPECT_TRUE(bitmap.CreateCompatible(20, 20, dc));
        bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
        dc.SelectBitmap(bitmap.GetHandle());
        port.SetDCs(&dc, nullptr);
        port.BeginDraw();
    }

    // Members are destroyed in reverse order, so the port, which was given the address of the
    // context, goes first.
    plat::DeviceContext dc;
    tBitmap bitmap;
    tBitmapPort port;
};

TEST(Port, TypeAndClientRectangle)
{
    tBitmapPort port;
    EXPECT_EQ(port.GetType(), 20);
    EXPECT_NE(port.QueryType(0), nullptr);
    EXPECT_NE(port.QueryType(20), nullptr);
    EXPECT_EQ(port.QueryType(10), nullptr);
    EXPECT_EQ(port.GetClientRect(), plat::RECT{});
    EXPECT_FALSE(port.SetDCs(nullptr, nullptr));

    Fixture f;
    EXPECT_EQ(f.port.GetClientRect(), (plat::RECT{0, 0, 20, 20}));
    // Marking the context as a printer must not change the client rectangle.
    f.dc.SetTechnology(plat::kDtRasPrinter);
    EXPECT_EQ(f.port.GetClientRect(), (plat::RECT{0, 0, 20, 20}));
    // An inch is 0.0254 metres, and the context has 96 pixels to the inch.
    EXPECT_NEAR(f.port.GetMetresPerPixelX(), 0.0254 / 96, 1e-12);
}

TEST(Port, PenIsMadeOnlyOnAChange)
{
    Fixture f;
    const plat::PenHandle stock = f.dc.GetPen();
    // Taken after the fixture is built, so that its bitmap does not count.
    const std::uint64_t before = plat::CreatedObjectCount();
    // Width 0 and black are what the starting pen already has, so both calls succeed without
    // making one.
    EXPECT_TRUE(f.port.SetPenWidth(0));
    EXPECT_TRUE(f.port.SetPenColor(tColor(0, 0, 0)));
    EXPECT_EQ(plat::CreatedObjectCount(), before);
    EXPECT_EQ(f.dc.GetPen(), stock);

    EXPECT_TRUE(f.port.SetPenWidth(3));
    EXPECT_EQ(plat::CreatedObjectCount(), before + 1);
    EXPECT_TRUE(f.port.SetPenWidth(3));
    EXPECT_EQ(plat::CreatedObjectCount(), before + 1);
    EXPECT_EQ(f.dc.GetPen()->width, 3);

    // Style 7 is refused and the style stays 0, while style 1 is accepted and becomes a dotted
    // pen.
    f.port.SetPenStyle(7);
    EXPECT_EQ(f.port.GetPenStyle(), 0);
    f.port.SetPenStyle(1);
    EXPECT_EQ(f.dc.GetPen()->style, plat::kPsDot);
    EXPECT_EQ(f.port.GetPenStyle(), 1);

    // Ending the pass gives the context its own pen back.
    f.port.EndDraw();
    EXPECT_EQ(f.dc.GetPen(), stock);
    EXPECT_FALSE(f.port.IsDrawing());
    EXPECT_EQ(f.port.GetHDC(), nullptr);
}

TEST(Port, PensTakenInTurnAreMadeOncePerPass)
{
    // Bars that go from a thin black pen to a wide red one and back, as the
    // time line's do, make the two pens once.
    Fixture f;
    const std::uint64_t before = plat::CreatedObjectCount();
    // Colour and width are set one at a time, so each change of bar passes through an in-between
    // pen. The first bar makes the two red pens, the second the two black ones, and from the third
    // on all are reused.
    for (int bar = 0; bar < 10; ++bar) {
        (void)f.port.SetPenColor(tColor(0, 0, 0));
        (void)f.port.SetPenWidth(0);
        EXPECT_EQ(f.dc.GetPen()->width, 0);
        (void)f.port.SetPenColor(kRed);
        (void)f.port.SetPenWidth(2);
        EXPECT_EQ(f.dc.GetPen()->width, 2);
        EXPECT_EQ(f.dc.GetPen()->colour, kRed.ToColorRef());
    }
    // Red 0 and red 2 on the way there, black 2 and black 0 on the way
    // back (the pass started with the context's own pen).
    EXPECT_EQ(plat::CreatedObjectCount(), before + 4);
}

TEST(Port, FillColourKeepsAPatternBrush)
{
    Fixture f;
    tBitmap pattern;
    ASSERT_TRUE(pattern.CreateMonochrome(8, 8));
    ASSERT_TRUE(f.port.SetBrush(&pattern));
    const plat::BrushHandle brush = f.dc.GetBrush();
    // A monochrome pattern is painted in the context's text and background colours, so the fill
    // colour goes to the text colour and the brush stays selected. Only after the pattern is
    // removed does a fill colour give a solid brush.
    f.port.SetFillColor(kRed);
    EXPECT_EQ(f.dc.GetBrush(), brush);
    EXPECT_EQ(f.port.GetTextColor(), kRed);

    f.port.SetBrush(nullptr);
    f.port.SetFillColor(tColor(0, 0, 255));
    EXPECT_EQ(f.dc.GetBrush()->kind, plat::Brush::Kind::Solid);
    EXPECT_EQ(f.dc.GetBrush()->colour, 0x00FF0000u);
}

TEST(Port, FontsFromPointSizesAndOnlyOnAChange)
{
    Fixture f;
    tFontSpec eight(5, QStringLiteral("Arial"));
    eight.SetPointSize(8);
    f.port.SetFont(&eight);
    ASSERT_NE(f.dc.GetFont(), nullptr);
    // At 96 pixels an inch, 8 points are 8 × 96 / 72 = 10.67, cut to 10; 4 points are 5.33, cut to
    // 5. The minus sign asks for character height rather than cell height.
    EXPECT_EQ(f.dc.GetFont()->GetLogFont().height, -10);
    EXPECT_FALSE(f.port.IsSmallFont());
    const plat::FontHandle first = f.dc.GetFont();
    f.port.SetFont(&eight);
    EXPECT_EQ(f.dc.GetFont(), first);
    EXPECT_EQ(eight.GetPointSize(), 8);  // the caller's description is unchanged

    tFontSpec four = eight;
    four.SetPointSize(4);
    f.port.SetFont(&four);
    EXPECT_EQ(f.dc.GetFont()->GetLogFont().height, -5);
    EXPECT_TRUE(f.port.IsSmallFont());

    f.port.SetFont(nullptr);
    EXPECT_EQ(f.dc.GetFont(), nullptr);
    EXPECT_FALSE(f.port.IsSmallFont());
}

TEST(Port, DotsCirclesAndClosedLines)
{
    Fixture f;
    f.port.SetTextColor(tColor(0, 0, 0));
    // The last argument is the size: 1 sets one pixel, 2 also reaches the row below, and 0 draws
    // nothing.
    f.port.Dot(1, 1, 1);
    f.port.Dot(3, 1, 2);
    f.port.Dot(5, 5, 0);
    EXPECT_EQ(f.dc.GetPixel(1, 1), kBlack);
    EXPECT_EQ(f.dc.GetPixel(3, 2), kBlack);
    EXPECT_EQ(f.dc.GetPixel(5, 5), kWhite);

    // Size 3 draws an ellipse over (x − 1, y − 1, x + 2, y + 2).
    f.port.SetFillColor(kRed);
    // The right and bottom edges are exclusive, so the box from 9 to 12 covers columns 9 to 11,
    // and columns 8 and 12 stay white.
    f.port.Dot(10, 10, 3);
    EXPECT_EQ(f.dc.GetPixel(9, 10), kBlack);
    EXPECT_EQ(f.dc.GetPixel(11, 10), kBlack);
    EXPECT_EQ(f.dc.GetPixel(12, 10), kWhite);
    EXPECT_EQ(f.dc.GetPixel(8, 10), kWhite);

    Fixture g;
    g.port.SetFillColor(kRed);
    g.port.Circle(10, 10, 6, false);
    // The outline's leftmost pixel is the centre less the radius, 10 - 6 = 4.
    EXPECT_EQ(g.dc.GetPixel(4, 10), kBlack);
    EXPECT_EQ(g.dc.GetPixel(10, 10), kWhite);  // outline only
    g.port.Circle(10, 10, 6, true);
    EXPECT_EQ(g.dc.GetPixel(10, 10), kRed.ToColorRef());

    Fixture h;
    h.port.ClosedPolyline({{2, 2}, {6, 2}, {6, 6}});
    EXPECT_EQ(h.dc.GetPixel(2, 2), kBlack);
    EXPECT_EQ(h.dc.GetPixel(4, 4), kBlack);  // the closing diagonal
    h.port.ClosedPolyline({{15, 15}});
    EXPECT_EQ(h.dc.GetPixel(15, 15), kBlack);  // a single point as a pixel
}

TEST(Port, HatchedRegionOpaqueOrTransparent)
{
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        Fixture f;
        f.port.SetBackgroundColor(kRed);
        f.port.SetPenColor(tColor(0, 0, 255));
        f.port.SetHatch(9);  // horizontal
        // A hatch repeats every 8 rows, so 16 rows hold 2 lines and 14 gaps. The gaps show the red
        // background when opaque and the bitmap's white when transparent.
        f.port.FillPolygonRegion({{0, 0}, {16, 0}, {16, 16}, {0, 16}}, transparent);
        int lines = 0;
        int gaps = 0;
        for (int y = 0; y < 16; ++y) {
            const plat::ColorRef p = f.dc.GetPixel(3, y);
            lines += p == 0x00FF0000u ? 1 : 0;
            gaps += p == (transparent ? kWhite : kRed.ToColorRef()) ? 1 : 0;
        }
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(gaps, 14);
        EXPECT_EQ(f.dc.GetBkMode(), plat::kOpaque);  // the mode comes back
    }
}

TEST(Port, WithoutAContextNothingIsDrawn)
{
    tBitmapPort port;
    // The pass opens even without a context, so drawing calls must cope with a null one; those
    // that return a result report false.
    port.BeginDraw();
    EXPECT_TRUE(port.IsDrawing());
    EXPECT_EQ(port.GetHDC(), nullptr);
    port.MoveTo(0, 0);
    EXPECT_FALSE(port.LineTo(5, 5));
    port.Rectangle(0, 0, 5, 5);
    EXPECT_FALSE(port.SetPenWidth(4));
    port.EndDraw();
}

}  // namespace
