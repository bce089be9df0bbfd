/*
 * Checks marker and bitmap symbol styles in three ways: attributes taken from a parent style,
 * extents measured in input units, and pixels left on a canvas. A drawing test opens the port's
 * pass, then the style's with a view and a mode, draws, and closes them in the opposite order
 * before reading the image. Input y runs upwards while image rows run downwards, so expected rows
 * are counted from the image height.
 */
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velmor::test::Canvas;

constexpr QRgb kWhite = 0xFFFFFFFFu;
const tColor kRed(255, 0, 0);

TEST(PointStyle, MarkerAttributesComeFromTheParentUntilSet)
{
    tMarkerStyle parent;
    parent.SetSize(4.0);
    parent.SetColor(kRed);
    tMarkerStyle child;
    child.SetParent(&parent);
    EXPECT_EQ(child.GetSize(), 4.0);
    EXPECT_EQ(child.GetColor(), kRed);
    EXPECT_EQ(child.GetSpace(), 0);
    child.SetColor(tColor(0, 0, 255));
    EXPECT_EQ(child.GetColor(), tColor(0, 0, 255));
    EXPECT_EQ(child.GetSize(), 4.0) << "only the colour stops inheriting";

    // The style answers for its own type 22 and for the general types 20 and 0. Type 23, which the
    // bitmap symbol style reports, must give null, or a caller could cast to the wrong class.
    EXPECT_EQ(child.GetType(), 22);
    EXPECT_NE(child.QueryType(20), nullptr);
    EXPECT_NE(child.QueryType(0), nullptr);
    EXPECT_EQ(child.QueryType(23), nullptr);
    // The clone keeps the colour set on the child and points at the same parent object, not at a
    // copy of it.
    const std::unique_ptr<tStyle> clone = child.Clone();
    EXPECT_EQ(static_cast<tMarkerStyle&>(*clone).GetColor(), tColor(0, 0, 255));
    EXPECT_EQ(clone->GetParent(), &parent);
}

TEST(PointStyle, MarkerExtentsMeasureTheSizeInItsSpace)
{
    // Input units of 2 view units (metres), view to device 10 pixels a unit.
    tViewTransform transform;
    tMatrix world;
    world.Scale(2.0, 2.0, 1.0);
    transform.SetWorld(world);
    tMatrix device;
    device.Scale(10.0, 10.0, 1.0);
    transform.SetDevice(device);
    tMarkerStyle marker;
    marker.SetSize(4.0);
    struct Case
    {
        int space;
        double half;  // half-width in input units
    };
    // The extents reach the full size on each side of the point. In space 0 the size counts
    // pixels, and an input unit is 2 × 10 = 20 pixels, so 4 / 20 = 0.2. In spaces 1 and 2 it
    // counts view units, so 4 / 2 = 2.0.
    for (const Case c : {Case{0, 0.2}, Case{1, 2.0}, Case{2, 2.0}}) {
        SCOPED_TRACE(c.space);
        marker.SetSpace(c.space);
        const tExtents e = marker.Extents(transform, 10.0, 20.0, 0.0, false);
        EXPECT_NEAR(e.x1, 10.0 - c.half, 1e-9);
        EXPECT_NEAR(e.x2, 10.0 + c.half, 1e-9);
        EXPECT_NEAR(e.y1, 20.0 - c.half, 1e-9);
        EXPECT_NEAR(e.y2, 20.0 + c.half, 1e-9);
    }
}

TEST(PointStyle, MarkerSetsThePointsPixelByMode)
{
    struct Case
    {
        const char* name;
        int mode;
        int x;
        int y;
        QRgb expected;
    };
    // Mode 0 leaves the marker's own red, while modes 1 and 2 both leave the port's green
    // background colour. An expected value of 0 means no pixel at all; it can't be mistaken for a
    // drawn colour, since those carry 0xFF in the alpha byte.
    const Case cases[] = {
        {"normal", 0, 10, 20, 0xFFFF0000u},
        {"erase", 1, 10, 20, 0xFF00FF00u},
        {"highlight", 2, 10, 20, 0xFF00FF00u},
        {"outside the client area", 0, 70, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.port->BeginDraw();
        canvas.port->SetBackgroundColor(tColor(0, 255, 0));
        tMarkerStyle marker;
        marker.SetColor(kRed);
        marker.BeginDraw(canvas.view.get(), c.mode);
        marker.Draw(c.x, c.y, 0.0);
        marker.EndDraw();
        canvas.port->EndDraw();
        // Counting every pixel that isn't white shows that the marker sets exactly one, which a
        // look at the expected position alone would not.
        int ink = 0;
        for (int y = 0; y < canvas.Image().height(); ++y) {
            for (int x = 0; x < canvas.Image().width(); ++x) {
                ink += canvas.Image().pixel(x, y) != kWhite ? 1 : 0;
            }
        }
        if (c.expected == 0) {
            EXPECT_EQ(ink, 0);
        } else {
            EXPECT_EQ(ink, 1);
            EXPECT_EQ(canvas.At(c.x, c.y), c.expected);
        }
    }
}

/// A 16 × 16 symbol: a blue square on a white (key) ground, its centre
/// pixel (8, 8) black.
tBitmap& Symbol()
{
    // Built on the first call and shared by the tests after that, so a test that changed these
    // pixels would alter what later ones see.
    static tBitmap symbol = [] {
        plat::DeviceContext dc;
        tBitmap b;
        EXPECT_TRUE(b.CreateCompatible(16, 16, dc));
        QImage& image = b.GetHandle()->image;
        image.fill(kWhite);
        for (int y = 4; y < 12; ++y) {
            for (int x = 4; x < 12; ++x) {
                image.setPixel(x, y, 0xFF0000FFu);
            }
        }
        image.setPixel(8, 8, 0xFF000000u);
        return tBitmap(b);
    }();
    return symbol;
}

TEST(PointStyle, BitmapGoesWithItsHotSpotOnThePointAndKeyPixelsClear)
{
    Canvas canvas;
    // A red ground where the symbol's white pixels must leave it showing.
    canvas.bitmap.GetHandle()->image.fill(0xFFFF0000u);
    tBitmapSymbolStyle style;
    style.SetBitmap(&Symbol());
    style.SetOffset(8, 8);
    // The style's colour acts as the key here: symbol pixels of this white are left undrawn.
    style.SetColor(tColor(255, 255, 255));
    canvas.port->BeginDraw();
    style.BeginDraw(canvas.view.get(), 0);
    style.Draw(30, 20, 0);
    style.EndDraw();
    canvas.port->EndDraw();
    const QImage& image = canvas.Image();
    const int cx = 30;
    // Symbol pixel (8, 8) lands on (cx, cy). So (cx - 4, cy - 4) is symbol pixel (4, 4), the first
    // corner of the blue square, and (cx - 6, cy - 6) is pixel (2, 2), which is white and
    // therefore key.
    const int cy = canvas.Image().height() - 20;
    EXPECT_EQ(image.pixel(cx, cy), 0xFF000000u) << "the hot spot on the point";
    EXPECT_EQ(image.pixel(cx - 4, cy - 4), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(cx - 6, cy - 6), 0xFFFF0000u) << "a key pixel leaves the ground";
}

TEST(PointStyle, ABitmapInARectangleIsDrawnWhereItsBoxMeetsIt)
{
    // The symbol at (30, 20) with its hot spot (8, 8) covers x 22..37 and
    // y 13..28 of the canvas's input units: a rectangle that meets the box
    // at an edge has it drawn, one a little off does not, as the style's
    // extents say.
    struct Case
    {
        tExtents rect;
        bool drawn;
    };
    const auto rect = [](double x1, double y1, double x2, double y2) {
        tExtents e;
        e.Set(x1, y1, x2, y2);
        return e;
    };
    // The box runs between pixel positions, so 16 columns span 15 units: 30 - 8 = 22 to 22 + 15 =
    // 37. In y the hot spot is 8 below the top, giving 20 + 8 = 28 down to 28 - 15 = 13. Touching
    // counts as meeting, even for the last case, a rectangle without area on the box's corner.
    const Case cases[] = {
        {rect(0, 0, 64, 48), true},      {rect(37, 28, 50, 40), true},
        {rect(37.01, 0, 50, 48), false}, {rect(0, 0, 21.99, 48), false},
        {rect(0, 28.01, 64, 48), false}, {rect(0, 0, 64, 12.99), false},
        {rect(22, 13, 22, 13), true},
    };
    tBitmapSymbolStyle style;
    style.SetBitmap(&Symbol());
    style.SetOffset(8, 8);
    style.SetColor(tColor(255, 255, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect.x1 << ", " << c.rect.y1 << " to " << c.rect.x2 << ", " << c.rect.y2);
        // The temporary Canvas lives until the end of this statement, so its viewport is used only
        // within it; the extents come back by value.
        const tExtents extents =
            style.Extents(*Canvas().view->GetViewport(), 30.0, 20.0, 0.0, false);
        EXPECT_EQ(extents.Intersects(c.rect), c.drawn);
        Canvas canvas;
        canvas.port->BeginDraw();
        style.DrawInRect(*canvas.view, 0, tPoint3(30.0, 20.0, 0.0), c.rect);
        canvas.port->EndDraw();
        // The rectangle decides whether to draw but does not clip: (37, 28) to (50, 40) only
        // touches the box's corner, yet the black pixel at (30, 20), outside that rectangle, must
        // appear.
        EXPECT_EQ(canvas.At(30, 20) == 0xFF000000U, c.drawn);
    }
}

TEST(PointStyle, BitmapInModeThreeDrawsFramesAndErasesItsBox)
{
    Canvas canvas;
    tBitmapSymbolStyle style;
    style.SetBitmap(&Symbol());
    style.SetOffset(8, 8);
    style.SetColor(tColor(255, 255, 255));
    canvas.port->BeginDraw();
    // The background colour has to be set before the style draws, because this mode fills the
    // symbol's box with it.
    canvas.port->SetBackgroundColor(tColor(0, 255, 0));
    style.BeginDraw(canvas.view.get(), 3);
    style.Draw(30, 20, 0);
    style.EndDraw();
    canvas.port->EndDraw();
    const int cx = 30;
    const int cy = canvas.Image().height() - 20;
    EXPECT_EQ(canvas.Image().pixel(cx, cy), 0xFF00FF00u) << "the symbol is filled over";
    EXPECT_EQ(canvas.Image().pixel(cx - 4, cy - 4), 0xFF00FF00u);
    // The box ends at cx + 7, so cx + 20 is well outside it and must keep the canvas's white.
    EXPECT_EQ(canvas.Image().pixel(cx + 20, cy), kWhite);
}

TEST(PointStyle, BitmapSizeAndInheritance)
{
    plat::DeviceContext dc;
    tBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatible(32, 24, dc));
    tBitmapSymbolStyle parent;
    parent.SetBitmap(&bitmap);
    EXPECT_EQ(parent.GetBitmapWidth(), 32);
    EXPECT_EQ(parent.GetBitmapHeight(), 24);
    tBitmapSymbolStyle child;
    child.SetParent(&parent);
    // The child hands out the parent's bitmap pointer itself, and its width follows from that
    // bitmap.
    EXPECT_EQ(child.GetBitmap(), &bitmap);
    EXPECT_EQ(child.GetBitmapWidth(), 32);
    EXPECT_EQ(child.GetOffset(), QPoint());
    EXPECT_EQ(child.GetType(), 23);
    EXPECT_NE(child.QueryType(20), nullptr);
    EXPECT_EQ(child.QueryType(22), nullptr);
}

TEST(PointStyle, SymbolExtentsKeepTheirSizeNearAnAxis)
{
    // Two pixels an input unit: a pixel is half a unit, wherever the point.
    tViewTransform transform;
    tMatrix device;
    device.Scale(2.0, 2.0, 1.0);
    transform.SetDevice(device);
    tBitmapSymbolStyle style;
    style.SetBitmap(&Symbol());
    style.SetOffset(8, 8);
    struct Case
    {
        double x;
        double y;
    };
    // The width is 15 pixel steps at half a unit each, 7.5, and the left edge lies 8 / 2 = 4 units
    // before the point. Points with a zero coordinate are included because a size worked out in
    // proportion to the position would collapse there. The last argument makes no difference to
    // these results.
    for (const Case c : {Case{0.0, 0.0}, Case{0.0, 500.0}, Case{-3.0, 7.0}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const tExtents symbol = style.Extents(transform, c.x, c.y, 0.0, true);
        EXPECT_NEAR(symbol.x1, c.x - 4.0, 1e-9);
        EXPECT_NEAR(symbol.x2 - symbol.x1, 7.5, 1e-9);
        EXPECT_NEAR(symbol.y2 - symbol.y1, 7.5, 1e-9);
        const tExtents pixels = style.Extents(transform, c.x, c.y, 0.0, false);
        EXPECT_NEAR(pixels.x1, c.x - 4.0, 1e-9);
        EXPECT_NEAR(pixels.x2 - pixels.x1, 7.5, 1e-9);
    }
}

}  // namespace
