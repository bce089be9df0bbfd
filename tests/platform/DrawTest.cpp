/*
 * Checks the pixels that a DeviceContext leaves behind for lines, shapes, fills, clips and raster
 * operations. A typical case selects pens and brushes into a white Canvas, draws, and reads the
 * result back as rows of text or single colours. Where no picture is written out, one drawing runs
 * on two routes, such as with and without a kept painter, or on a true-colour and an ARGB32
 * bitmap, and both images must agree. Pens, brushes, modes and clips stay in force in the context
 * until changed, so the order of calls within a case matters.
 */
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/LogFont.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A ColorRef holds red in its lowest byte and blue in its third, the reverse of QRgb: kRed is
// 0x000000FF here, while the same red in a QImage pixel has 0xFF in the third byte. Compare these
// constants with GetPixel, not with image.pixel.
constexpr plat::ColorRef kWhite = 0x00FFFFFF;
constexpr plat::ColorRef kBlack = 0x00000000;
constexpr plat::ColorRef kRed = 0x000000FF;
constexpr plat::ColorRef kBlue = 0x00FF0000;

/// A white colour bitmap in a context, and a reader of its pixels as text:
/// '#' for `ink`, '.' for white, '?' for anything else.
struct Canvas
{
    // The bitmap has to be selected first, since GetBitmap hands back the selected one. The fill
    // value is a raw image pixel with an opaque top byte, not a ColorRef.
    Canvas(int w, int h)
    {
        dc.SelectBitmap(plat::CreateCompatibleBitmap(w, h));
        dc.GetBitmap()->image.fill(0xFFFFFFFFu);
    }

    // The ink is tested before white, so a caller may ask for any colour as ink. A colour that is
    // neither shows as '?', which is why some cases read the same row again with another ink or
    // check one pixel as well.
    [[nodiscard]] std::string Row(int y, plat::ColorRef ink = kBlack) const
    {
        std::string row;
        for (int x = 0; x < dc.GetBitmap()->Width(); ++x) {
            const plat::ColorRef c = dc.GetPixel(x, y);
            row += c == ink ? '#' : c == kWhite ? '.' : '?';
        }
        return row;
    }

    plat::DeviceContext dc;
};

// A line from x = 0 to 5 inks columns 0 to 4, yet the current position moves on to (5, 0), so a
// following LineTo would ink that pixel as its own start. The diagonal from (0, 1) to (3, 4) inks
// (0, 1), (1, 2) and (2, 3) and leaves row 4 white.
TEST(Draw, LinesLeaveOutTheirLastPixel)
{
    Canvas c(8, 5);
    c.dc.MoveTo(0, 0);
    ASSERT_TRUE(c.dc.LineTo(5, 0));
    EXPECT_EQ(c.Row(0), "#####...");
    EXPECT_EQ(c.dc.GetCurrentPosition(), (plat::POINT{5, 0}));

    c.dc.MoveTo(0, 1);
    c.dc.LineTo(3, 4);
    EXPECT_EQ(c.Row(1), "#.......");
    EXPECT_EQ(c.Row(3), "..#.....");
    EXPECT_EQ(c.Row(4), "........");
}

// The pixel left out depends on the direction, not on which end is further left or higher. From x
// = 6 to 1 the inked columns are 6 down to 2; from 1 to 6 they are 1 up to 5. Code that swapped
// the ends to draw in one direction would shift the line by a pixel.
TEST(Draw, LinesRunningBackwardDrawTheirStartAndLeaveOutTheirEnd)
{
    struct Case
    {
        plat::POINT from;
        plat::POINT to;
        int row;
        const char* expected;
    };
    const Case cases[] = {
        {{6, 2}, {1, 2}, 2, "..#####."},  // leftward
        {{1, 2}, {6, 2}, 2, ".#####.."},  // rightward, as before
        {{3, 4}, {3, 0}, 0, "........"},  // upward: the end at the top is left out
        {{3, 4}, {3, 0}, 4, "...#...."},  //         and the start at the bottom drawn
        {{5, 4}, {1, 0}, 0, "........"},  // up and left on the diagonal
        {{5, 4}, {1, 0}, 4, ".....#.."},
    };
    for (const Case& test : cases) {
        Canvas c(8, 5);
        c.dc.MoveTo(test.from.x, test.from.y);
        ASSERT_TRUE(c.dc.LineTo(test.to.x, test.to.y));
        EXPECT_EQ(c.Row(test.row), test.expected)
            << test.from.x << "," << test.from.y << " to " << test.to.x << "," << test.to.y;
    }

    // A polyline whose last segment runs backward leaves its last point out
    // too, and an XOR polyline turns each of its pixels once.
    Canvas c(6, 5);
    // The last segment runs from x = 4 to 1 on row 4: it inks 4, 3 and 2 and leaves out 1, hence
    // "..###.".
    const plat::POINT points[] = {{0, 1}, {4, 1}, {4, 4}, {1, 4}};
    ASSERT_TRUE(c.dc.Polyline(points));
    EXPECT_EQ(c.Row(4), "..###.");
    // The polyline is already black here. The first XOR with white turns its pixels white and the
    // second turns them black again, so both rows must read as after a single plain drawing. A
    // last point inked by mistake, or a joint missed, would show.
    c.dc.SetROP2(plat::kR2XorPen);
    c.dc.SelectPen(plat::CreatePen(plat::kPsSolid, 1, kWhite));
    ASSERT_TRUE(c.dc.Polyline(points));
    ASSERT_TRUE(c.dc.Polyline(points));
    EXPECT_EQ(c.Row(1), "#####.");
    EXPECT_EQ(c.Row(4), "..###.");

    // A first segment running backward keeps its first point.
    Canvas first(6, 5);
    const plat::POINT back[] = {{4, 1}, {1, 1}, {1, 3}, {3, 3}};
    ASSERT_TRUE(first.dc.Polyline(back));
    EXPECT_EQ(first.Row(1), ".####.");
    EXPECT_EQ(first.Row(3), ".##...");
}

// The pen is white under XOR, so each touch of a pixel flips it between white and black. The joint
// (4, 1) ends one segment and starts the next; it must be flipped once to stay black after one
// pass. A second pass has to bring the whole canvas back to white.
TEST(Draw, PolylineDrawsEachJointOnceAndNotTheLastPoint)
{
    Canvas c(6, 5);
    const plat::POINT points[] = {{0, 1}, {4, 1}, {4, 4}};
    c.dc.SetROP2(plat::kR2XorPen);
    c.dc.SelectPen(plat::CreatePen(plat::kPsSolid, 1, kWhite));
    ASSERT_TRUE(c.dc.Polyline(points));
    // XOR with white turns white into black: a joint drawn twice would be white.
    EXPECT_EQ(c.Row(1), "#####.");
    EXPECT_EQ(c.Row(3), "....#.");
    EXPECT_EQ(c.Row(4), "......");
    ASSERT_TRUE(c.dc.Polyline(points));
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(c.Row(y), "......") << y;
    }
    // One point makes no segment, so the call reports failure.
    EXPECT_FALSE(c.dc.Polyline(std::span(points).first(1)));
}

TEST(Draw, RectangleAndEllipseLeaveOutRightAndBottomEdges)
{
    Canvas c(7, 6);
    c.dc.SelectBrush(plat::CreateSolidBrush(kRed));
    // The outline covers columns 1 to 4 and rows 1 to 3, as the right edge 5 and the bottom edge 4
    // are excluded. The outline lies inside those bounds, which leaves only columns 2 and 3 of row
    // 2 for the red fill.
    ASSERT_TRUE(c.dc.Rectangle(1, 1, 5, 4));
    EXPECT_EQ(c.Row(0), ".......");
    EXPECT_EQ(c.Row(1), ".####..");
    EXPECT_EQ(c.Row(2), ".#??#..");
    EXPECT_EQ(c.Row(2, kRed), ".?##?..");
    EXPECT_EQ(c.Row(3), ".####..");
    EXPECT_EQ(c.Row(4), ".......");

    Canvas e(11, 11);
    e.dc.SelectBrush(plat::CreateSolidBrush(kRed));
    // A box from 0 to 9 gives an ellipse with its outermost pixels at 0 and 8 and its centre at 4.
    // The canvas is 11 wide so that column 9 and row 9 can be read and shown to be untouched.
    ASSERT_TRUE(e.dc.Ellipse(0, 0, 9, 9));
    EXPECT_EQ(e.dc.GetPixel(0, 4), kBlack);
    EXPECT_EQ(e.dc.GetPixel(8, 4), kBlack);
    EXPECT_EQ(e.dc.GetPixel(4, 4), kRed);
    EXPECT_EQ(e.dc.GetPixel(9, 4), kWhite);
    EXPECT_EQ(e.dc.GetPixel(4, 9), kWhite);
    EXPECT_EQ(e.dc.GetPixel(0, 0), kWhite);
}

// Expected rows give the runs in pixels: a dot is 3 on and 3 off; dash dot starts with 9 on, 6
// off, 3 on; dash dot dot with 9 on, 3 off, 3 on, 3 off. The first dash fills all 18 columns, so
// that case shows only that it is at least that long.
TEST(Draw, DashesHaveTheirLengthsAndOpaqueGaps)
{
    const struct
    {
        const char* name;
        int style;
        std::string row;
    } cases[] = {
        {"dot", plat::kPsDot, "###...###...###..."},
        {"dash", plat::kPsDash, "##################"},
        {"dash dot", plat::kPsDashDot, "#########......###"},
        {"dash dot dot", plat::kPsDashDotDot, "#########...###..."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(18, 2);
        c.dc.SelectPen(plat::CreatePen(k.style, 1, kBlack));
        // Without this the gaps would take the background colour, as in the opaque case further
        // down, which sets no mode and so relies on opaque being the default.
        c.dc.SetBkMode(plat::kTransparent);
        c.dc.MoveTo(0, 0);
        c.dc.LineTo(18, 0);
        EXPECT_EQ(c.Row(0), k.row);
    }
    // Opaque: the gaps take the background colour.
    Canvas c(12, 1);
    c.dc.SelectPen(plat::CreatePen(plat::kPsDot, 1, kBlack));
    c.dc.SetBkColor(kRed);
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(12, 0);
    EXPECT_EQ(c.Row(0), "###???###???");
    EXPECT_EQ(c.dc.GetPixel(4, 0), kRed);
}

// The dashes are not scaled by the width: a dotted pen 3 wide still runs 3 on and 3 off, five
// times over 30 columns. The pen is centred on row 3, so row 2 has the same pattern and row 5 is
// clear.
TEST(Draw, WidePensAreDashedToo)
{
    Canvas c(30, 7);
    c.dc.SelectPen(plat::CreatePen(plat::kPsDot, 3, kBlack));
    c.dc.SetBkMode(plat::kTransparent);
    c.dc.MoveTo(0, 3);
    c.dc.LineTo(30, 3);
    EXPECT_EQ(c.Row(3), "###...###...###...###...###...");
    EXPECT_EQ(c.Row(2), "###...###...###...###...###...");
    EXPECT_EQ(c.Row(5), "..............................");
}

TEST(Draw, XorTwiceRestoresTheImage)
{
    Canvas c(10, 10);
    c.dc.SetPixel(3, 3, kBlue);
    // A deep copy with pixels of its own, so the drawing below cannot reach it.
    const QImage before = c.dc.GetBitmap()->image.copy();
    c.dc.SetROP2(plat::kR2XorPen);
    c.dc.SelectPen(plat::CreatePen(plat::kPsSolid, 2, kRed));
    c.dc.SelectBrush(plat::CreateSolidBrush(0x00123456));
    // The outline, fill and line overlap, which does no harm: XOR does not depend on order, and
    // two passes touch each pixel an even number of times. The blue pixel, set before the raster
    // operation changed, shows that colours other than white come back too.
    for (int pass = 0; pass < 2; ++pass) {
        c.dc.Rectangle(1, 1, 8, 8);
        c.dc.MoveTo(0, 9);
        c.dc.LineTo(9, 0);
    }
    EXPECT_EQ(c.dc.GetBitmap()->image, before);
}

// Each binary raster operation combines the brush (P) with the pixels under
// it (D) bit by bit, through a painter of its own and a kept one alike; a
// page, which keeps nothing to combine with, draws black, white, the
// inverse or nothing for the operations that do not read it.
TEST(Draw, EveryBinaryRasterOperationCombinesAsItsTableSays)
{
    constexpr plat::ColorRef kUnder = 0x00336699;
    constexpr plat::ColorRef kPen = 0x000FC3A5;
    // The complement of a 24-bit colour also sets the unused top byte. It is masked off, because
    // GetPixel is expected to give colours with that byte clear.
    const auto bits = [](std::uint32_t v) {
        return v & 0x00FFFFFFu;
    };
    const std::uint32_t d = kUnder;
    const std::uint32_t p = kPen;
    // Indexed directly by mode, with entry 0 only filling the place before the first mode. With d
    // = 0x00336699 and p = 0x000FC3A5, the entry d ^ p is 0x003CA53C and d & p is 0x00034281.
    const std::uint32_t expected[17] = {0,
                                        0,
                                        bits(~(d | p)),
                                        d & bits(~p),
                                        bits(~p),
                                        p & bits(~d),
                                        bits(~d),
                                        d ^ p,
                                        bits(~(d & p)),
                                        d & p,
                                        bits(~(d ^ p)),
                                        d,
                                        d | bits(~p),
                                        p,
                                        p | bits(~d),
                                        d | p,
                                        0x00FFFFFF};
    for (const bool kept : {false, true}) {
        for (int mode = plat::kR2Black; mode <= plat::kR2White; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (kept ? ", kept painter" : ""));
            Canvas c(8, 8);
            c.dc.KeepPainter(kept);
            // The ground is laid while the raster operation still has its default, so it goes in
            // as a plain copy. Changing the mode any earlier would combine this colour with white
            // instead.
            c.dc.SelectBrush(plat::CreateSolidBrush(kUnder));
            ASSERT_TRUE(c.dc.PaintRegion(QRegion(0, 0, 8, 8)));
            c.dc.SetROP2(mode);
            c.dc.SelectBrush(plat::CreateSolidBrush(kPen));
            ASSERT_TRUE(c.dc.PaintRegion(QRegion(2, 2, 4, 4)));
            c.dc.KeepPainter(false);
            EXPECT_EQ(c.dc.GetPixel(3, 3), expected[mode]);
            // The second fill starts at (2, 2), so the corner must keep the ground colour whatever
            // the mode does inside.
            EXPECT_EQ(c.dc.GetPixel(0, 0), kUnder);
        }
    }

    struct PageCase
    {
        int mode;
        QRgb pixel;
    };
    // The expected pixels are QRgb, with red first: the brush 0x000FC3A5 becomes qRgb(0xA5, 0xC3,
    // 0x0F), and its inverse takes each channel from 255, giving 0x5A, 0x3C and 0xF0. The page
    // starts as qRgb(0x99, 0x66, 0x33), which is what the operation that draws nothing must leave.
    const PageCase pageCases[] = {
        {plat::kR2Black, qRgb(0, 0, 0)},
        {plat::kR2White, qRgb(255, 255, 255)},
        {plat::kR2NotCopyPen, qRgb(255 - 0xA5, 255 - 0xC3, 255 - 0x0F)},
        {plat::kR2Nop, qRgb(0x99, 0x66, 0x33)},
        {plat::kR2CopyPen, qRgb(0xA5, 0xC3, 0x0F)},
    };
    for (const PageCase& c : pageCases) {
        SCOPED_TRACE(testing::Message() << "page, mode " << c.mode);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(qRgb(0x99, 0x66, 0x33));
        QPainter painter(&image);
        plat::DeviceContext dc;
        dc.SetPainterTarget(&painter, {QSize(8, 8), 96, 96, QSize(8, 8), QPoint()});
        dc.SetROP2(c.mode);
        dc.SelectBrush(plat::CreateSolidBrush(kPen));
        ASSERT_TRUE(dc.PaintRegion(QRegion(2, 2, 4, 4)));
        // The context lets go of the painter before the painter ends, so it does not hold on to
        // one that is no longer active.
        dc.SetPainterTarget(nullptr, {});
        painter.end();
        EXPECT_EQ(image.pixel(3, 3), c.pixel);
    }
}

TEST(Draw, HatchGapsOpaqueOrUntouched)
{
    for (const int mode : {plat::kOpaque, plat::kTransparent}) {
        SCOPED_TRACE(mode);
        Canvas c(8, 8);
        c.dc.SetBkColor(kRed);
        c.dc.SetBkMode(mode);
        c.dc.SelectBrush(plat::CreateHatchBrush(plat::kHsHorizontal, kBlue));
        ASSERT_TRUE(c.dc.PaintRegion(QRegion(0, 0, 8, 8)));
        // Counting down one column is enough, as the hatch lines run across. One of eight rows is
        // blue, and the other seven are red when opaque and white when transparent. Which row
        // holds the line is left open.
        int lines = 0;
        int gaps = 0;
        for (int y = 0; y < 8; ++y) {
            const plat::ColorRef p = c.dc.GetPixel(0, y);
            lines += p == kBlue ? 1 : 0;
            gaps += p == (mode == plat::kOpaque ? kRed : kWhite) ? 1 : 0;
        }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(gaps, 7);
    }
}

TEST(Draw, FillModesOfASelfCrossingPolygon)
{
    // A pentagram: its centre is inside by winding, outside by alternation.
    const std::vector<plat::POINT> star = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
    // Each edge skips a corner of the star, so the outline goes twice round the centre. Winding
    // sees 2, which is not zero, and fills; alternation sees an even number of crossings and
    // leaves it white. The point (20, 5) lies in the top arm, which both modes fill.
    for (const auto& [mode, centre] :
         {std::pair{plat::kAlternate, kWhite}, std::pair{plat::kWinding, kRed}}) {
        SCOPED_TRACE(mode);
        Canvas c(41, 41);
        // With no outline, the colours read back come from the fill alone.
        c.dc.SelectPen(plat::CreatePen(plat::kPsNull, 1, kBlack));
        c.dc.SelectBrush(plat::CreateSolidBrush(kRed));
        c.dc.SetPolyFillMode(mode);
        ASSERT_TRUE(c.dc.Polygon(star));
        EXPECT_EQ(c.dc.GetPixel(20, 20), centre);
        EXPECT_EQ(c.dc.GetPixel(20, 5), kRed);
    }
}

TEST(Draw, ClipRegionLimitsEveryDrawing)
{
    Canvas c(8, 2);
    // The region spans columns 2 to 4 of both rows, so a line over the full width inks just those
    // three. SetPixel tells its caller about the clip as well: a clipped pixel returns
    // kInvalidColor, a drawn one its colour. Passing nullopt lifts the limit.
    c.dc.SelectClipRegion(QRegion(2, 0, 3, 2));
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(8, 0);
    EXPECT_EQ(c.Row(0), "..###...");
    EXPECT_EQ(c.dc.SetPixel(0, 1, kBlack), plat::kInvalidColor);
    EXPECT_EQ(c.dc.SetPixel(2, 1, kBlack), kBlack);
    c.dc.SelectClipRegion(std::nullopt);
    EXPECT_EQ(c.dc.SetPixel(0, 1, kBlack), kBlack);
}

TEST(Draw, PatternBrushOfAMonochromeBitmap)
{
    // 0 bits take the text colour, 1 bits the background colour.
    const plat::BitmapHandle pattern = plat::CreateMonochromeBitmap(8, 8);
    plat::DeviceContext patternDC;
    patternDC.SelectBitmap(pattern);
    // Drawing white into the monochrome bitmap sets that bit to 1; its neighbours are still 0. The
    // brush therefore gives the background colour at (1, 0) and the text colour at (0, 0).
    patternDC.SetPixel(1, 0, kWhite);
    Canvas c(4, 1);
    c.dc.SetTextColor(kBlue);
    c.dc.SetBkColor(kRed);
    c.dc.SelectBrush(plat::CreatePatternBrush(pattern));
    ASSERT_TRUE(c.dc.PaintRegion(QRegion(0, 0, 4, 1)));
    EXPECT_EQ(c.dc.GetPixel(0, 0), kBlue);
    EXPECT_EQ(c.dc.GetPixel(1, 0), kRed);
}

// Selecting the same pen twice and drawing with it must leave the count alone. The canvas also
// makes a bitmap after the first reading, and the expected total of one more shows that this
// bitmap is not counted.
TEST(Draw, ObjectsAreCountedWhenMadeOnly)
{
    const std::uint64_t before = plat::CreatedObjectCount();
    const plat::PenHandle pen = plat::CreatePen(plat::kPsSolid, 1, kRed);
    Canvas c(2, 2);
    c.dc.SelectPen(pen);
    c.dc.SelectPen(pen);
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(1, 1);
    EXPECT_EQ(plat::CreatedObjectCount(), before + 1);
    // An oversized width is cut down to the limit when the pen is made rather than refused.
    EXPECT_EQ(plat::CreatePen(plat::kPsSolid, 1 << 30, kRed)->width, plat::kMaxPenWidth);
}

// The resolution follows the size of the selected bitmap, 30 by 20 here. The technology is a
// setting that a caller can replace, not something derived from the bitmap.
TEST(Draw, DeviceCapabilities)
{
    Canvas c(30, 20);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapLogPixelsX), 96);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapLogPixelsY), 96);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapHorzRes), 30);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapVertRes), 20);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapTechnology), plat::kDtRasDisplay);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapRasterCaps) & 0x0100, 0);  // no palette
    c.dc.SetTechnology(plat::kDtCharStream);
    EXPECT_EQ(c.dc.GetDeviceCaps(plat::kCapTechnology), plat::kDtCharStream);
}

TEST(Draw, ThinLinesStepToTheNearestPixelAcross)
{
    // Every pixel along the major axis up to the end, across it the exact
    // offset rounded half up; the pen one pixel wide solid, or zero wide.
    struct Case
    {
        plat::POINT from;
        plat::POINT to;
        int width;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // 0, 0.4, 0.8, 1.2, 1.6 across
        {{0, 0}, {5, 2}, 1, {"##....", "..##..", "....#.", "......"}},
        // backward: from the start, 0, 0.75, 1.5, 2.25 up
        {{4, 3}, {0, 0}, 0, {"......", ".##...", "...#..", "....#."}},
        // steep: 0, 0.5, 1, 1.5 across, halves rounded up
        {{0, 0}, {2, 4}, 1, {"#.....", ".#....", ".#....", "..#...", "......"}},
        // along the axes: from the start up to the end, left out
        {{4, 1}, {0, 1}, 1, {"......", ".####.", "......"}},
        {{2, 3}, {2, 0}, 1, {"......", "..#...", "..#...", "..#..."}},
    };
    for (const Case& test : cases) {
        // The canvas is as high as the picture, so a row added to a case is checked without
        // further changes.
        Canvas c(6, static_cast<int>(test.rows.size()));
        c.dc.SelectPen(plat::CreatePen(plat::kPsSolid, test.width, kBlack));
        const plat::POINT points[] = {test.from, test.to};
        ASSERT_TRUE(c.dc.Polyline(points));
        for (std::size_t y = 0; y < test.rows.size(); ++y) {
            EXPECT_EQ(c.Row(static_cast<int>(y)), test.rows[y])
                << test.from.x << "," << test.from.y << " to " << test.to.x << "," << test.to.y
                << " row " << y;
        }
    }
}

// Clipping must not restart a line at the edge from a rounded point, which would lose the fraction
// built up so far. The first line meets column 0 after 1000 steps, having fallen 1000 * 1168 /
// 3000 = 389.33, so it must ink y = -357 + 389 = 32 there, however it is cut.
TEST(Draw, AClippedThinLineKeepsTheRestOfItsPixels)
{
    // Lines from far outside, drawn whole, again shifted so that the
    // canvas sees a window of them, and again through a clip region of
    // several rectangles: the window and the region show the whole line's
    // pixels, nothing else.
    const std::vector<std::vector<plat::POINT>> lines = {
        {{-1000, -357}, {2000, 811}},
        {{-5, 300}, {40, -280}},
        {{63, -9000}, {2, 9000}},
        {{70, 47}, {-900, 31}, {31, -500}},
        // along the axes, forward and backward
        {{-100, 20}, {300, 20}, {300, 33}, {-4, 33}},
        {{30, 400}, {30, -200}, {50, -200}, {50, 44}},
    };
    const QRegion region = QRegion(0, 0, 20, 48).united(QRegion(20, 30, 44, 10));
    for (const std::vector<plat::POINT>& line : lines) {
        SCOPED_TRACE(line.front().x);
        Canvas whole(64, 48);
        ASSERT_TRUE(whole.dc.Polyline(line));
        Canvas window(24, 20);
        std::vector<plat::POINT> shifted = line;
        for (plat::POINT& p : shifted) {
            p = {p.x - 20, p.y - 10};
        }
        ASSERT_TRUE(window.dc.Polyline(shifted));
        Canvas clipped(64, 48);
        clipped.dc.SelectClipRegion(region);
        ASSERT_TRUE(clipped.dc.Polyline(line));
        int inked = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const plat::ColorRef pixel = whole.dc.GetPixel(x, y);
                inked += pixel == kBlack ? 1 : 0;
                // The window shows columns 20 to 43 and rows 10 to 29 of the whole canvas; taking
                // 20 and 10 off gives the place in the shifted drawing.
                if (x >= 20 && x < 44 && y >= 10 && y < 30) {
                    EXPECT_EQ(window.dc.GetPixel(x - 20, y - 10), pixel) << x << "," << y;
                }
                EXPECT_EQ(clipped.dc.GetPixel(x, y), region.contains(QPoint(x, y)) ? pixel : kWhite)
                    << x << "," << y;
            }
        }
        // Guards against agreement by default: three blank canvases would pass the comparisons
        // above.
        EXPECT_GT(inked, 0);
    }
}

TEST(Draw, AKeptPainterDrawsWhatPaintersOfTheirOwnDraw)
{
    // The same drawings, changes of pen, brush, clip, raster operation,
    // pixels and bitmap between them, on a context that keeps its painter
    // and on one that does not.
    const plat::BitmapHandle pattern = plat::CreateMonochromeBitmap(8, 8);
    plat::DeviceContext patternDC;
    patternDC.SelectBitmap(pattern);
    patternDC.SetPixel(1, 0, kWhite);
    // Each change of state sits between two drawings, because a kept painter has to pick it up
    // without being made anew. The second bitmap is returned so that the caller can compare what
    // was drawn on it too.
    const auto script = [&](plat::DeviceContext& dc, QImage& copyMidway) {
        plat::BitmapHandle other = plat::CreateCompatibleBitmap(40, 30);
        other->image.fill(0xFFFFFFFFu);
        dc.SelectPen(plat::CreatePen(plat::kPsDash, 1, kRed));
        dc.MoveTo(0, 2);
        dc.LineTo(40, 2);
        dc.SelectPen(plat::CreatePen(plat::kPsSolid, 3, kBlue));
        dc.SelectBrush(plat::CreateHatchBrush(plat::kHsCross, kRed));
        dc.Ellipse(2, 4, 20, 18);
        dc.SetPixel(10, 10, kBlack);
        // This assignment shares pixels by QImage's implicit sharing instead of copying them.
        // Later drawing must then separate the bitmap from the copy, even while a painter is kept
        // on it.
        copyMidway = dc.GetBitmap()->image;
        dc.SelectClipRegion(QRegion(0, 0, 25, 30).united(QRegion(25, 20, 15, 10)));
        dc.SetTextColor(kBlue);
        dc.SetBkColor(kRed);
        dc.SelectBrush(plat::CreatePatternBrush(pattern));
        const plat::POINT triangle[] = {{5, 28}, {38, 12}, {30, 29}};
        dc.Polygon(triangle);
        // SelectBitmap returns the bitmap it replaces, which is how the script finds its way back.
        // The rectangle in between must land on the other bitmap.
        const plat::BitmapHandle back = dc.SelectBitmap(other);
        dc.Rectangle(1, 1, 30, 20);
        dc.SelectBitmap(back);
        plat::LogFont turned;
        turned.height = 12;
        // Escapement counts tenths of a degree, so 900 is a quarter turn and the text runs upward.
        // The drawings after it must not be turned.
        turned.escapement = 900;
        dc.SelectFont(plat::CreateFontIndirect(turned));
        // Only the starting point matters: right and bottom are 0, so kDtNoClip is needed to keep
        // the text from being cut to this rectangle.
        plat::RECT at{30, 28, 0, 0};
        dc.DrawText(QStringLiteral("Ab"), at, plat::kDtSingleLine | plat::kDtNoClip);
        dc.SelectClipRegion(std::nullopt);
        dc.SetROP2(plat::kR2XorPen);
        dc.Rectangle(8, 8, 30, 25);
        dc.SetROP2(plat::kR2CopyPen);
        dc.SelectPen(plat::CreatePen(plat::kPsSolid, 2, kBlack));
        dc.SelectBrush(plat::CreateSolidBrush(kBlue));
        dc.Rectangle(32, 3, 39, 9);
        return other;
    };
    Canvas kept(40, 30);
    kept.dc.KeepPainter(true);
    QImage keptMidway;
    const plat::BitmapHandle keptOther = script(kept.dc, keptMidway);
    const QImage keptMidwayThen = keptMidway.copy();
    Canvas own(40, 30);
    QImage ownMidway;
    const plat::BitmapHandle ownOther = script(own.dc, ownMidway);
    EXPECT_EQ(kept.dc.GetBitmap()->image, own.dc.GetBitmap()->image);
    EXPECT_EQ(keptOther->image, ownOther->image);
    // A copy taken between drawings does not change with later ones.
    EXPECT_EQ(keptMidway, keptMidwayThen);
    EXPECT_EQ(keptMidway, ownMidway);
    // The final image has moved on, so the midway copy shows that it did not follow the later
    // drawings.
    EXPECT_NE(keptMidway, kept.dc.GetBitmap()->image);
}

}  // namespace

namespace {

// Small ellipses and whole-ellipse arcs on a true-colour bitmap are stamped
// from pixels found once per size, pen, brush and background: they give
// exactly the pixels a painter gives. The painter's drawing is had from a
// bitmap of another format, which is painted as before and converted back.
TEST(Draw, StampedMarksAreThePaintersPixels)
{
    const struct
    {
        int penStyle;
        int penWidth;
        plat::ColorRef pen;
        bool solidBrush;
        plat::ColorRef brush;
        int bkMode;
    } styles[] = {
        {plat::kPsSolid, 1, kBlack, true, kRed, plat::kOpaque},
        {plat::kPsSolid, 0, kBlue, false, 0, plat::kTransparent},
        {plat::kPsSolid, 2, 0x0000A0FF, true, 0x00123456, plat::kOpaque},
        {plat::kPsSolid, 3, kRed, false, 0, plat::kOpaque},
        {plat::kPsDash, 1, 0x00808000, true, kBlue, plat::kOpaque},
        {plat::kPsDot, 1, kRed, false, 0, plat::kTransparent},
        {plat::kPsDashDot, 2, kBlue, true, 0x00FEDCBA, plat::kOpaque},
        {plat::kPsNull, 1, kBlack, true, 0x0000FF00, plat::kOpaque},
    };
    constexpr int kSide = 48;
    const auto draw = [&](plat::DeviceContext& dc, const auto& style, bool clipped) {
        dc.SelectPen(plat::CreatePen(style.penStyle, style.penWidth, style.pen));
        // A style without a solid brush gets a null one, built by hand, so its brush colour is
        // unused and the inside of the mark stays as it was.
        dc.SelectBrush(style.solidBrush ? plat::CreateSolidBrush(style.brush)
                                        : std::make_shared<const plat::Brush>(plat::Brush{
                                            plat::Brush::Kind::Null, 0, plat::kHsHorizontal, {}}));
        dc.SetBkMode(style.bkMode);
        dc.SetBkColor(0x00E0E0E0);
        dc.SelectClipRegion(
            clipped ? std::optional<QRegion>(QRegion(5, 3, 30, 17).united(QRegion(20, 25, 20, 30)))
                    : std::nullopt);
        // Sizes from a dot to a precision circle; whole marks, marks over
        // every edge of the bitmap and marks far outside it.
        int x = -9;
        int y = -7;
        for (int size = 2; size <= 17; ++size) {
            for (int step = 0; step < 6; ++step) {
                // The added amounts keep the dividend from going negative, so both coordinates
                // stay within -8 to 55. On a side of 48 this sends marks over all four edges. The
                // first x is (-9 + 15) % 64 - 8 = -2.
                x = (x + 13 + size) % (kSide + 16) - 8;
                y = (y + 7 + 2 * size) % (kSide + 16) - 8;
                // Odd steps add one to the height, so circles alternate with slightly tall
                // ellipses.
                dc.Ellipse(x, y, x + size, y + size + step % 2);
                // Start and end are the same point, the middle of the right edge, which makes the
                // arc go round the whole ellipse.
                dc.Arc(x + 3, y - 2, x + 3 + size, y - 2 + size, x + 3 + size, y - 2 + size / 2,
                       x + 3 + size, y - 2 + size / 2);
            }
        }
        dc.Ellipse(-500, -500, -490, -490);
        dc.Arc(900, 900, 908, 908, 908, 904, 908, 904);
    };
    for (const auto& style : styles) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << style.penStyle << " width " << style.penWidth
                                            << (clipped ? " clipped" : ""));
            Canvas stamped(kSide, kSide);
            draw(stamped.dc, style, clipped);
            plat::DeviceContext painted;
            auto bitmap = std::make_shared<plat::GdiBitmap>();
            // The ARGB32 format is what sends this context's marks through the painter instead of
            // the stamps.
            bitmap->image = QImage(kSide, kSide, QImage::Format_ARGB32);
            bitmap->image.fill(0xFFFFFFFFu);
            painted.SelectBitmap(bitmap);
            draw(painted, style, clipped);
            const QImage a = stamped.dc.GetBitmap()->image.convertToFormat(QImage::Format_RGB32);
            const QImage b = painted.GetBitmap()->image.convertToFormat(QImage::Format_RGB32);
            int differ = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    if (a.pixel(x, y) != b.pixel(x, y)) {
                        // Keeps the first differing pixel and counts them all. The starting value
                        // (-1, -1) is outside the image, but the message that reads it is only
                        // built on failure, when a real position has been stored.
                        first = differ++ == 0 ? QPoint(x, y) : first;
                    }
                }
            }
            EXPECT_EQ(differ, 0) << "first at " << first.x() << ", " << first.y() << ": "
                                 << std::hex << a.pixel(first) << " stamped, " << b.pixel(first)
                                 << " painted";
            EXPECT_NE(a, Canvas(kSide, kSide).dc.GetBitmap()->image);
        }
    }
}

}  // namespace

namespace {

/// A white bitmap that the painter draws on as before the straight paths
/// (they take only true-colour bitmaps): the reference of their pixels.
struct PaintedTwin
{
    explicit PaintedTwin(int side)
    {
        auto bitmap = std::make_shared<plat::GdiBitmap>();
        bitmap->image = QImage(side, side, QImage::Format_ARGB32);
        bitmap->image.fill(0xFFFFFFFFu);
        dc.SelectBitmap(bitmap);
    }
    [[nodiscard]] QImage Image() const
    {
        // QImage compares formats as well as pixels, so the reference is converted before it is
        // set against a canvas.
        return dc.GetBitmap()->image.convertToFormat(QImage::Format_RGB32);
    }
    plat::DeviceContext dc;
};

// Horizontal and vertical lines of wide solid pens and solid region fills
// go straight into a true-colour bitmap's pixels: exactly the pixels the
// painter gives, for every width, direction and length, across the
// bitmap's edges, far outside it and within a clip region.
TEST(Draw, StraightWideLinesAndSolidFillsAreThePaintersPixels)
{
    constexpr int kSide = 64;
    const auto draw = [](plat::DeviceContext& dc, int width, bool clipped) {
        dc.SelectClipRegion(
            clipped ? std::optional<QRegion>(QRegion(4, 2, 40, 30).united(QRegion(30, 40, 30, 20)))
                    : std::nullopt);
        dc.SelectPen(plat::CreatePen(plat::kPsSolid, width, 0x00336699));
        int at = -3;
        for (int length = 1; length <= 40; ++length) {
            // Start points move on by 8 and wrap within -3 to 66, so lines begin before, on and
            // beyond the bitmap. The remainder below keeps its sign: at = -1 gives across = -7, a
            // line off the bitmap whose thickness may still reach in.
            at = (at + 11) % (kSide + 6) - 3;
            const int across = (at * 7) % kSide;
            dc.MoveTo(at, across);
            (void)dc.LineTo(at + length, across);
            dc.MoveTo(at + length, across + 2);
            (void)dc.LineTo(at, across + 2);
            dc.MoveTo(across, at);
            (void)dc.LineTo(across, at + length);
            const plat::POINT up[] = {{across + 3, at + length}, {across + 3, at}};
            (void)dc.Polyline(up);
        }
        // Long lines: through the bitmap, ending outside it, far beyond it.
        for (const int length : {90, 400, 20000, 40000}) {
            dc.MoveTo(-length / 2, 20);
            (void)dc.LineTo(length / 2, 20);
            dc.MoveTo(33, length);
            (void)dc.LineTo(33, -length / 3);
        }
        // The first region is a cross of two overlapping rectangles. The other two hang over
        // opposite corners, leaving 3 by 3 pixels at the top left and 4 by 4 at the bottom right.
        dc.SelectBrush(plat::CreateSolidBrush(0x0000C0C0));
        (void)dc.PaintRegion(QRegion(2, 50, 30, 9).united(QRegion(10, 45, 4, 19)));
        (void)dc.PaintRegion(QRegion(-5, -5, 8, 8));
        (void)dc.PaintRegion(QRegion(60, 60, 20, 20));
    };
    // Both even and odd widths are covered, as an even width cannot lie evenly about its line and
    // the extra pixel must fall on the painter's side.
    for (int width = 2; width <= 9; ++width) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (clipped ? " clipped" : ""));
            Canvas straight(kSide, kSide);
            draw(straight.dc, width, clipped);
            PaintedTwin painted(kSide);
            draw(painted.dc, width, clipped);
            EXPECT_EQ(straight.dc.GetBitmap()->image, painted.Image());
            EXPECT_NE(straight.dc.GetBitmap()->image, Canvas(kSide, kSide).dc.GetBitmap()->image);
        }
    }
}

}  // namespace
