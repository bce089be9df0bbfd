/*
 * Draws map styles on small in-memory canvases and compares the resulting pixels, after two plain
 * checks of the geometry helpers. A drawing test sets up a style, opens the port and then the
 * style with a view and a draw state, draws in model units, closes style and port in reverse
 * order, and reads the image back. Model y runs up while pixel rows run down, so on the default
 * canvas, 48 rows high, the model point (20, 28) lands on pixel (20, 20). State 0 draws normally,
 * 1 erases and 2 shows a selection. The print tests send the same styles through ports of other
 * resolutions.
 */
#include "MapCanvas.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/MapDot.h"
#include "mapview/artists/MapGeometry.h"
#include "mapview/artists/TransparentBitmapStyle.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr QRgb kRedRgb = 0x00FF0000u;
constexpr QRgb kWhiteRgb = 0x00FFFFFFu;
const tColor kRed(255, 0, 0);
const tColor kWhite(255, 255, 255);

// Drops the alpha that qRgb sets to 0xFF, because the canvas pixels are compared as plain
// 0x00RRGGBB values.
QRgb Rgb(const tColor& colour)
{
    return qRgb(colour.GetRed(), colour.GetGreen(), colour.GetBlue()) & 0x00FFFFFFu;
}

/// The pixels the library's dot of that size leaves, for comparison.
int LibraryDotPixels(int size)
{
    // Uses a canvas of its own and goes straight to the port, so the count does not depend on the
    // style under test. Pixel (20, 20) is far enough from the borders that small dots are not
    // clipped.
    MapCanvas canvas;
    canvas.port->BeginDraw();
    (void)canvas.port->SetFillColor(kRed);
    canvas.port->Dot(20, 20, size);
    canvas.port->EndDraw();
    return canvas.Inked();
}

}  // namespace

TEST(MapGeometry, CircleMeetsRectCorners)
{
    tExtents rect;
    rect.Set(10.0, 10.0, 20.0, 20.0);
    struct Case
    {
        const char* name;
        double cx;
        double cy;
        double r;
        bool meets;
    };
    // Touching counts as meeting: 7 + 3 reaches the left edge at 10, while 6.9 + 3 does not.
    // Beside a corner the distance to the corner itself decides: (7, 6) is 3 and 4 away from (10,
    // 10), so 5 meets and 4.9 misses. (24, 6) with r 5 lies inside the rectangle grown by 5 on
    // each side, yet its corner (20, 10) is about 5.66 away.
    const Case cases[] = {
        {"centre inside", 15.0, 15.0, 0.0, true},
        {"on the edge", 10.0, 15.0, 0.0, true},
        {"left, between bottom and top", 7.0, 15.0, 3.0, true},
        {"left, too far", 6.9, 15.0, 3.0, false},
        {"below, between left and right", 15.0, 6.0, 4.0, true},
        {"beside the lower left corner, corner within r", 7.0, 6.0, 5.0, true},
        {"beside the lower left corner, corner beyond r", 7.0, 6.0, 4.9, false},
        {"beside the upper left corner, corner beyond r", 7.0, 23.0, 4.0, false},
        {"beside the upper right corner, corner within r", 23.0, 24.0, 5.0, true},
        {"beside the lower right corner, in the grown box only", 24.0, 6.0, 5.0, false},
        {"far away", 100.0, 100.0, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CircleMeetsRect(c.cx, c.cy, c.r, rect), c.meets);
    }
    EXPECT_FALSE(CircleMeetsRect(15.0, 15.0, 1.0, tExtents(1)));
    EXPECT_DOUBLE_EQ(PlanarDistance(1.0, 2.0, 4.0, 6.0), 5.0);
}

TEST(MapGeometry, RadiiFromDataFilesThatAreNotNumbersAreUnset)
{
    // Zero is a valid radius and must not turn into kUnset. A NaN handed back unchanged would fail
    // its check too, as NaN equals nothing.
    EXPECT_EQ(CheckedRadius(2.5), 2.5);
    EXPECT_EQ(CheckedRadius(0.0), 0.0);
    EXPECT_EQ(CheckedRadius(std::numeric_limits<double>::quiet_NaN()), kUnset);
    EXPECT_EQ(CheckedRadius(std::numeric_limits<double>::infinity()), kUnset);
    EXPECT_EQ(CheckedRadius(-1.0), kUnset);
}

TEST(MapStyles, TypeQueries)
{
    tFeatureMarkerStyle marker;
    tFeatureLineStyle line;
    tTransparentBitmapStyle symbol;
    // A style answers to several ids with its own address. GetType reports just the first id of
    // each list, and an id of the other style, such as 101 asked of the marker, gives null.
    for (std::uint16_t id : {102, 22, 20, 0}) {
        EXPECT_EQ(marker.QueryType(id), &marker) << id;
    }
    for (std::uint16_t id : {101, 32, 30, 0}) {
        EXPECT_EQ(line.QueryType(id), &line) << id;
    }
    for (std::uint16_t id : {23, 20, 0}) {
        EXPECT_EQ(symbol.QueryType(id), &symbol) << id;
    }
    EXPECT_EQ(marker.QueryType(101), nullptr);
    EXPECT_EQ(line.QueryType(102), nullptr);
    EXPECT_EQ(marker.GetType(), 102);
    EXPECT_EQ(line.GetType(), 101);
    EXPECT_EQ(symbol.GetType(), 23);
}

TEST(MapStyles, MarkerDotSizesByDrawState)
{
    struct Case
    {
        const char* name;
        int size;
        int state;
        int drawnAs;  // the library dot size it must match
        QRgb colour;
    };
    // The selected rows fit size plus 2 with a floor of 4: 3 becomes 5, while 1 and 0 both become
    // 4. A selected marker also gives up its own colour for system colour 0.
    const Case cases[] = {
        {"size 1", 1, 0, 1, kRedRgb},
        {"size 3", 3, 0, 3, kRedRgb},
        {"selected size 1 draws 4", 1, 2, 4, Rgb(tColor::FromSysColor(0))},
        {"selected size 0 draws 4", 0, 2, 4, Rgb(tColor::FromSysColor(0))},
        {"selected size 3 draws 5", 3, 2, 5, Rgb(tColor::FromSysColor(0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapCanvas canvas;
        tFeatureMarkerStyle marker;
        marker.SetColor(kRed);
        marker.SetPixelSize(c.size);
        canvas.port->BeginDraw();
        marker.BeginDraw(canvas.view.get(), c.state);
        marker.Draw(20.0, 28.0, 0.0);
        marker.EndDraw();
        canvas.port->EndDraw();
        // Measured against the port's own dot rather than fixed counts, so this checks the size
        // chosen by the style and not the shape of the dot.
        EXPECT_EQ(canvas.Inked(), LibraryDotPixels(c.drawnAs));
        EXPECT_EQ(canvas.Pixel(20, 20), c.colour);
    }
}

TEST(MapStyles, ErasedDotsTakeTheBackgroundAndHiddenMarkersDrawNothing)
{
    MapCanvas canvas;
    // On black, a dot erased to the white background stands out, and a pixel that was never drawn
    // reads 0.
    canvas.bitmap.GetHandle()->image.fill(0xFF000000u);
    tFeatureMarkerStyle marker;
    marker.SetColor(kRed);
    marker.SetPixelSize(1);
    canvas.port->BeginDraw();
    marker.BeginDraw(canvas.view.get(), 1);
    marker.Draw(5.0, 43.0, 0.0);
    marker.EndDraw();
    marker.SetVisible(false);
    marker.BeginDraw(canvas.view.get(), 0);
    marker.Draw(6.0, 43.0, 0.0);
    marker.EndDraw();
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Pixel(5, 5), kWhiteRgb);
    EXPECT_EQ(canvas.Pixel(6, 5), 0u);
}

TEST(MapStyles, DotsOutsideThePortOrThePixelRangeDrawNothing)
{
    MapCanvas canvas;
    canvas.port->BeginDraw();
    // In order: one column left of the canvas, one past its last column 63, above its top (row 48
    // - 50 = -2), too large for an int, and not a number. The last two must be dropped before any
    // conversion to int, which C++ leaves undefined for them. The dots have size 3, so part of the
    // first could still touch column 0; the expected count of 0 means that the centre decides.
    for (const QPointF& point : {QPointF(-1.0, 10.0), QPointF(64.0, 10.0), QPointF(10.0, 50.0),
                                 QPointF(1e12, 10.0), QPointF(std::nan(""), 10.0)}) {
        DrawDot(*canvas.view, 0, point.x(), point.y(), 3, kRed);
    }
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Inked(), 0);
}

/// A bitmap port that counts the dots that reach it.
class tDotCountingPort final : public tBitmapPort
{
public:
    void Dot(int x, int y, int size) override
    {
        // Counts the call and still draws, so that a test can check the pixels as well as the
        // number of dots.
        ++dots;
        tBitmapPort::Dot(x, y, size);
    }
    int dots = 0;
};

TEST(MapStyles, ARunOfDotsOnOnePixelReachesThePortOnce)
{
    // A dot of one or two pixels copied onto pixels of its colour changes
    // nothing and is left out; larger dots and exclusive-or ones always go.
    struct Case
    {
        int size;
        int rop;
        int reached;  // of four dots on one pixel
    };
    const Case cases[] = {
        {1, plat::kR2CopyPen, 1},
        {2, plat::kR2CopyPen, 1},
        {3, plat::kR2CopyPen, 4},
        {1, plat::kR2XorPen, 4},
    };
    const tColor kBlue(0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " rop " << c.rop);
        MapCanvas canvas;
        auto* counting = new tDotCountingPort;
        (void)counting->SetDCs(&canvas.dc, nullptr);
        counting->SetBackgroundColor(kWhite);
        canvas.port = tRefHandle<tPort>(counting);
        // The view is made anew on the counting port, so that what the styles draw passes through
        // it.
        canvas.view = PixelView(canvas.port, 64, 48);
        canvas.dc.SetROP2(c.rop);
        // A deep copy, which later drawing into the canvas cannot change.
        const QImage before = canvas.Image().copy();
        tFeatureMarkerStyle red;
        red.SetColor(kRed);
        red.SetPixelSize(c.size);
        canvas.port->BeginDraw();
        red.BeginDraw(canvas.view.get(), 0);
        for (int i = 0; i < 4; ++i) {
            // The model points differ, from 20.00 to 20.03, but share pixel (20, 20): repeats are
            // recognised by pixel, not by model coordinates.
            red.Draw(20.0 + 0.01 * i, 28.0, 0.0);
        }
        red.EndDraw();
        EXPECT_EQ(counting->dots, c.reached);
        if (c.rop == plat::kR2XorPen) {
            // Exclusive-or undoes itself on every second dot, so an even number restores the
            // image. Leaving out one repeat would show here.
            EXPECT_EQ(canvas.Image(), before);  // turned four times
            continue;
        }
        EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
        // Another colour on the pixel between: the next red dot goes again.
        tFeatureMarkerStyle blue;
        blue.SetColor(kBlue);
        blue.SetPixelSize(1);
        blue.BeginDraw(canvas.view.get(), 0);
        blue.Draw(20.0, 28.0, 0.0);
        blue.EndDraw();
        red.BeginDraw(canvas.view.get(), 0);
        red.Draw(20.0, 28.0, 0.0);
        red.EndDraw();
        canvas.port->EndDraw();
        // One blue dot and one red dot more: 1 becomes 3 for sizes 1 and 2, and 4 becomes 6 for
        // size 3. A style that remembered only its own last pixel would drop the second red one.
        EXPECT_EQ(counting->dots, c.reached + 2);
        EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    }
}

TEST(MapStyles, ManyDotsOfOneColourMakeTheirPenAndBrushOnce)
{
    MapCanvas canvas(200, 200);
    tFeatureMarkerStyle marker;
    marker.SetColor(kRed);
    marker.SetPixelSize(3);
    canvas.port->BeginDraw();
    marker.BeginDraw(canvas.view.get(), 0);
    // Taken after BeginDraw, so that only objects made by the Draw calls count.
    const std::uint64_t before = plat::CreatedObjectCount();
    for (int i = 0; i < 1000; ++i) {
        // The column advances with each dot and the row with every fifth, so no two dots share a
        // point and none is a repeat that could be left out.
        marker.Draw(i % 200, i / 5 % 200, 0.0);
    }
    const std::uint64_t made = plat::CreatedObjectCount() - before;
    marker.EndDraw();
    canvas.port->EndDraw();
    // A small bound instead of an exact count; a pen or brush made per dot would come to about
    // 1000.
    EXPECT_LE(made, 3u);
}

TEST(MapStyles, CircleEdges)
{
    struct Case
    {
        const char* name;
        double radius;
        int penWidth;
        int inked;
    };
    // The pixel radius is the distance rounded up: 0.2 and 1.0 stay below 2.
    // A thick pen leaves a dot of the pen's width (outlined by the pen).
    const Case cases[] = {
        {"tiny circle, thin pen: one pixel", 0.2, 1, 1},
        {"radius 1, thin pen: one pixel", 1.0, 0, 1},
        {"tiny circle, thick pen: a dot of the pen", 0.2, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapCanvas canvas;
        tFeatureLineStyle line;
        line.SetColor(kRed);
        line.SetWidth(c.penWidth);
        canvas.port->BeginDraw();
        line.BeginDraw(canvas.view.get(), 0);
        line.DrawCircle(20.0, 28.0, 0.0, c.radius);
        line.EndDraw();
        canvas.port->EndDraw();
        EXPECT_EQ(canvas.Inked(), c.inked);
        EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    }
    MapCanvas canvas;
    tFeatureLineStyle line;
    line.SetColor(kRed);
    canvas.port->BeginDraw();
    line.BeginDraw(canvas.view.get(), 0);
    line.DrawCircle(20.0, 28.0, 0.0, 4.5);  // 5 pixels
    line.DrawCircle(20.0, 28.0, 0.0, 1e9);  // its edge lies beyond the pixel range
    line.EndDraw();
    canvas.port->EndDraw();
    // The 4.5 circle has its edge 5 pixels from (20, 20), at (20, 15) and (15, 20). The white
    // centre shows that it is not filled, and the huge circle must leave no mark at all.
    EXPECT_EQ(canvas.Pixel(20, 20), kWhiteRgb);
    EXPECT_EQ(canvas.Pixel(20, 15), kRedRgb);
    EXPECT_EQ(canvas.Pixel(15, 20), kRedRgb);
    EXPECT_EQ(canvas.Pixel(20, 10), kWhiteRgb);
}

TEST(MapStyles, ACircleInATurnedViewKeepsItsRadius)
{
    // The world turned a quarter: the radius along world x runs along the
    // device's y, and the circle is as large as unturned.
    MapCanvas canvas;
    tMatrix world;
    // Turned first and moved second, so the model origin lands on (20, 28), which is pixel (20,
    // 20). The other order would turn the offset as well.
    world.Rotate(1.5707963267948966);
    world.Translate(20.0, 28.0, 0.0);
    canvas.view->GetViewport()->SetWorld(world);
    tFeatureLineStyle line;
    line.SetColor(kRed);
    canvas.port->BeginDraw();
    line.BeginDraw(canvas.view.get(), 0);
    line.DrawCircle(0.0, 0.0, 0.0, 5.0);
    line.EndDraw();
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Pixel(20, 20), kWhiteRgb);
    EXPECT_EQ(canvas.Pixel(15, 20), kRedRgb);
    // Rules out a collapsed circle: the radius vector (5, 0) turns into (0, 5), so a radius
    // measured along device x alone would be about 0.
    EXPECT_GT(canvas.Inked(), 20);
}

TEST(MapStyles, ALineThatDrawsNothingShowsADotOfItsWidth)
{
    MapCanvas canvas;
    tFeatureLineStyle line;
    line.SetColor(kRed);
    line.SetWidth(3);
    canvas.port->BeginDraw();
    line.BeginDraw(canvas.view.get(), 0);
    // A single point and two equal points both have no length, and each must still leave a visible
    // dot. The two calls also cover both point types that Polyline accepts.
    EXPECT_TRUE(line.Polyline(std::vector<tPoint3>{{20.0, 28.0, 0.0}}));
    EXPECT_TRUE(line.Polyline(std::vector<QPointF>{{40.0, 28.0}, {40.0, 28.0}}));
    line.EndDraw();
    canvas.port->EndDraw();
    // The dots are 20 pixels apart and do not overlap, so their counts simply add up.
    EXPECT_EQ(canvas.Inked(), 2 * LibraryDotPixels(3));
    EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    EXPECT_EQ(canvas.Pixel(40, 20), kRedRgb);

    canvas.Clear();
    line.SetVisible(false);
    canvas.port->BeginDraw();
    line.BeginDraw(canvas.view.get(), 0);
    // A hidden line still reports success; drawing nothing is not a failure here.
    EXPECT_TRUE(line.Polyline(std::vector<tPoint3>{{1.0, 1.0, 0.0}, {30.0, 30.0, 0.0}}));
    line.DrawCircle(20.0, 28.0, 0.0, 5.0);
    line.EndDraw();
    canvas.port->EndDraw();
    EXPECT_EQ(canvas.Inked(), 0);
}

TEST(MapStyles, BitmapStyleClonesShareTheRunsAndTheLastFreesThem)
{
    auto style = std::make_unique<tTransparentBitmapStyle>();
    // Held weakly, so that the test does not keep the runs alive itself and the count of 2 below
    // stands for the style and its clone.
    const std::weak_ptr<tSymbolRuns> runs = style->GetRuns();
    std::unique_ptr<tStyle> clone = style->Clone();
    auto* copy = static_cast<tTransparentBitmapStyle*>(clone.get());
    EXPECT_EQ(copy->GetRuns(), style->GetRuns());
    EXPECT_EQ(runs.use_count(), 2);
    // The original goes first, which shows that the clone owns a share and does not merely refer
    // to the style it came from.
    style.reset();
    EXPECT_FALSE(runs.expired());
    clone.reset();
    EXPECT_TRUE(runs.expired());
}

TEST(MapStyles, ANewBitmapGetsRunsOfItsOwn)
{
    tBitmap first;
    ASSERT_TRUE(first.Attach(plat::CreateCompatibleBitmap(16, 16)));
    tTransparentBitmapStyle style;
    style.SetSymbolBitmap(&first);
    std::unique_ptr<tStyle> clone = style.Clone();
    // Even the same bitmap set again gives the style new runs. The clone keeps the old ones, so a
    // change to one style does not reach the other.
    style.SetSymbolBitmap(&first);
    EXPECT_NE(static_cast<tTransparentBitmapStyle*>(clone.get())->GetRuns(), style.GetRuns());
    // The style keeps the address it was given, so the bitmap has to outlive the style; here it is
    // declared first and therefore destroyed last.
    EXPECT_EQ(style.GetBitmap(), &first);
}

TEST(MapStyles, OnTheScreenTheKeyColourIsTransparent)
{
    tBitmap symbol;
    ASSERT_TRUE(symbol.Attach(plat::CreateCompatibleBitmap(16, 16)));
    QImage& image = symbol.GetHandle()->image;
    image.fill(0xFFFFFFFFu);
    image.setPixel(7, 7, 0xFFFF0000u);
    image.setPixel(8, 7, 0xFF0000FFu);
    MapCanvas canvas;
    canvas.bitmap.GetHandle()->image.fill(0xFF00FF00u);
    tTransparentBitmapStyle style;
    style.SetSymbolBitmap(&symbol);
    style.SetOffset(7, 7);
    // The style's colour serves as the key: symbol pixels of this white are skipped and leave the
    // green below.
    style.SetColor(kWhite);
    canvas.port->BeginDraw();
    style.BeginDraw(canvas.view.get(), 0);
    style.Draw(20.0, 28.0, 0.0);
    style.EndDraw();
    canvas.port->EndDraw();
    // The offset puts symbol pixel (7, 7) on the point's pixel (20, 20), so the blue (8, 7) falls
    // on (21, 20). The white (6, 7) and the symbol's corner (0, 0) fall on (19, 20) and (13, 13),
    // where green stays.
    EXPECT_EQ(canvas.Pixel(20, 20), kRedRgb);
    EXPECT_EQ(canvas.Pixel(21, 20), 0x000000FFu);
    EXPECT_EQ(canvas.Pixel(19, 20), 0x0000FF00u);
    EXPECT_EQ(canvas.Pixel(13, 13), 0x0000FF00u);
}

namespace {

/// A white symbol with a red pixel on its hot spot (7, 7), a blue one right
/// of it and a red run of three below.
tBitmap PrintSymbol()
{
    tBitmap symbol;
    // Not ASSERT_TRUE, which returns without a value and so cannot be used in a function that
    // returns a bitmap.
    EXPECT_TRUE(symbol.Attach(plat::CreateCompatibleBitmap(16, 16)));
    QImage& image = symbol.GetHandle()->image;
    image.fill(0xFFFFFFFFu);
    image.setPixel(7, 7, 0xFFFF0000u);
    image.setPixel(8, 7, 0xFF0000FFu);
    for (int x = 5; x <= 7; ++x) {
        image.setPixel(x, 10, 0xFFFF0000u);
    }
    return symbol;
}

// Shared by the screen and print tests, so that differences in the result come from the port and
// view alone.
void DrawSymbol(tPort& port, tPortView& view, const tBitmap& symbol, double x, double y)
{
    tTransparentBitmapStyle style;
    style.SetSymbolBitmap(&symbol);
    style.SetOffset(7, 7);
    style.SetColor(kWhite);
    port.BeginDraw();
    style.BeginDraw(&view, 0);
    style.Draw(x, y, 0.0);
    style.EndDraw();
    port.EndDraw();
}

/// The pixels that are not white, as (x, y, colour) triples in order.
std::vector<std::array<QRgb, 3>> Inked(const QImage& image)
{
    std::vector<std::array<QRgb, 3>> inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked out, so that images which differ only there compare equal. Going row
            // by row gives a fixed order, and two results can be compared as whole vectors.
            const QRgb rgb = image.pixel(x, y) & 0x00FFFFFFu;
            if (rgb != kWhiteRgb) {
                inked.push_back({static_cast<QRgb>(x), static_cast<QRgb>(y), rgb});
            }
        }
    }
    return inked;
}

}  // namespace

TEST(MapStyles, PlottersDrawTheSymbolsNonKeyPixelsAsTheScreenShowsThem)
{
    const tBitmap symbol = PrintSymbol();
    MapCanvas screen(40, 40);
    PrintCanvas plotter(40, 40, 96, plat::kDtPlotter);
    DrawSymbol(*screen.port, *screen.view, symbol, 20.0, 20.0);
    DrawSymbol(*plotter.port, *plotter.view, symbol, 20.0, 20.0);
    // One red, one blue and the run of three. Without this check, two blank images would pass the
    // comparison below.
    EXPECT_EQ(screen.Inked(), 5);
    EXPECT_EQ(Inked(plotter.Page()), Inked(screen.Image()));
}

TEST(MapStyles, PrintersFillTheSymbolsNonKeyPixelsScaled)
{
    const tBitmap symbol = PrintSymbol();
    // 600 pixels per inch: 6.25 printer pixels to a screen pixel. The hot
    // spot pixel's centre lies on the point's pixel (100, 100).
    PrintCanvas printer(200, 200, 600, plat::kDtRasPrinter);
    DrawSymbol(*printer.port, *printer.view, symbol, 100.0, 100.0);
    const QImage page = printer.Page();
    const QRgb blue = 0x000000FFu;
    struct Probe
    {
        int x;
        int y;
        QRgb colour;
    };
    // Symbol edges fall at multiples of 6.25 around 100 and round to whole pixels. The hot spot
    // spans 96.875 to 103.125, thus columns and rows 97 to 102; the blue pixel follows in columns
    // 103 to 108. The run covers 84.375 to 103.125 across and 115.625 to 121.875 down, thus
    // columns 84 to 102 and rows 116 to 121. The probes sit on these borders and just outside
    // them.
    const Probe probes[] = {
        {97, 97, kRedRgb},   {102, 102, kRedRgb},  {96, 100, kWhiteRgb},  {100, 96, kWhiteRgb},
        {103, 97, blue},     {108, 102, blue},     {109, 100, kWhiteRgb}, {84, 116, kRedRgb},
        {102, 121, kRedRgb}, {84, 115, kWhiteRgb}, {103, 118, kWhiteRgb}, {78, 118, kWhiteRgb},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(page.pixel(p.x, p.y) & 0x00FFFFFFu, p.colour) << p.x << ", " << p.y;
    }
    // Two single pixels of 6 by 6 and the run of 19 by 6 make 186. The run is one pixel wider than
    // three times 6, because its outer edges are rounded and not each pixel's width.
    EXPECT_EQ(Inked(page).size(), 6u * 6u * 2u + 19u * 6u);
}

TEST(MapStyles, PrintPortsScaleLineWidthsAndDots)
{
    PrintCanvas printer(200, 200, 600, plat::kDtRasPrinter);
    tFeatureLineStyle line;
    line.SetColor(kRed);
    line.SetWidth(2);
    tFeatureMarkerStyle marker;
    marker.SetColor(kRed);
    marker.SetPixelSize(2);
    printer.port->BeginDraw();
    line.BeginDraw(printer.view.get(), 0);
    // 2 screen pixels times 6.25 are 12.5, which becomes a pen of 12. It is read between the
    // style's BeginDraw and EndDraw, while the style's pen is in use.
    EXPECT_EQ(printer.port->GetPenWidth(), 12);
    line.MoveTo(20.0, 150.0);
    (void)line.LineTo(120.0, 150.0);
    line.EndDraw();
    marker.BeginDraw(printer.view.get(), 0);
    marker.Draw(100.0, 100.0, 0.0);
    marker.EndDraw();
    printer.port->EndDraw();
    const QImage page = printer.Page();
    // The line along row 50 is 12 pixels thick.
    int thickness = 0;
    // Column 70 lies well inside the line from 20 to 120, so the shape of its ends does not
    // matter.
    for (int y = 30; y < 70; ++y) {
        thickness += (page.pixel(70, y) & 0x00FFFFFFu) == kRedRgb ? 1 : 0;
    }
    EXPECT_EQ(thickness, 12);
    // The dot of 2 screen pixels is 12 printer pixels across.
    int across = 0;
    for (int x = 80; x < 120; ++x) {
        across += (page.pixel(x, 100) & 0x00FFFFFFu) == kRedRgb ? 1 : 0;
    }
    // One pixel of room either way for how the round edge falls on the pixel grid; an unscaled dot
    // would be about 2 across.
    EXPECT_GE(across, 11);
    EXPECT_LE(across, 13);
}
