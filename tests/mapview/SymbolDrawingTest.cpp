/*
 * Checks two ways of showing a 16 × 16 symbol: traced into coloured line segments, and drawn as a
 * bitmap whose white pixels leave the target alone. Symbols are built in memory from lists of
 * pixels. Traced segments are compared one by one in order, and drawn results pixel by pixel on a
 * red target. Drawing must not alter the symbol, which is why its bytes are compared before and
 * after, also when eight threads share it, each with its own device context.
 */
#include "graphics/paint/Bitmap.h"
#include "mapview/symbology/SymbolDrawing.h"
#include "platform/gdi/DeviceContext.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

const tColor kWhite(255, 255, 255);
const tColor kBlack(0, 0, 0);
const tColor kRed(255, 0, 0);
const tColor kBlue(0, 0, 255);

/// A white 16 × 16 symbol with the given pixels set.
struct tPixel
{
    int x;
    int y;
    tColor colour = kBlack;
};

tBitmap Symbol(const std::vector<tPixel>& pixels)
{
    tBitmap bitmap;
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // bitmap.
    EXPECT_TRUE(bitmap.Attach(plat::CreateCompatibleBitmap(16, 16)));
    bitmap.GetHandle()->image.fill(0xFFFFFFFFu);
    for (const tPixel& p : pixels) {
        bitmap.GetHandle()->image.setPixel(
            p.x, p.y, qRgb(p.colour.GetRed(), p.colour.GetGreen(), p.colour.GetBlue()));
    }
    return bitmap;
}

tSymbolSegment Seg(int x1, int y1, int x2, int y2, tColor colour = kBlack)
{
    return {colour, x1, y1, x2, y2};
}

TEST(SymbolDrawing, TracedSymbolsBecomeTheirRuns)
{
    struct Case
    {
        const char* name;
        std::vector<tPixel> pixels;
        std::vector<tSymbolSegment> segments;
    };
    // The order of segments counts: horizontal runs come first, then vertical ones, as in the 2 x
    // 2 block, and falling diagonals before rising ones, as in the vee. Diagonal neighbours get no
    // segment of their own when a pixel of their colour beside them already joins them: in the
    // block, (2, 2) and (3, 3) meet through (3, 2). Rising diagonals run from lower left to upper
    // right. A pixel without a neighbour in its colour becomes a segment of zero length.
    const Case cases[] = {
        {"a run of five", {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {Seg(3, 4, 7, 4)}},
        {"a lone pixel", {{5, 5}}, {Seg(5, 5, 5, 5)}},
        {"a 2 x 2 block: no diagonal",
         {{2, 2}, {3, 2}, {2, 3}, {3, 3}},
         {Seg(2, 2, 3, 2), Seg(2, 3, 3, 3), Seg(2, 2, 2, 3), Seg(3, 2, 3, 3)}},
        {"two colours side by side",
         {{4, 4, kRed}, {5, 4, kBlue}},
         {Seg(4, 4, 4, 4, kRed), Seg(5, 4, 5, 4, kBlue)}},
        {"a falling diagonal", {{1, 1}, {2, 2}, {3, 3}}, {Seg(1, 1, 3, 3)}},
        // The later pixel's step leads into the earlier segment's start.
        {"a rising diagonal", {{3, 1}, {2, 2}, {1, 3}}, {Seg(1, 3, 3, 1)}},
        {"falling step under a run with a tail below its end",
         {{4, 5}, {5, 5}, {6, 5}, {6, 6}, {6, 7}},
         {Seg(4, 5, 6, 5), Seg(6, 5, 6, 7)}},
        {"falling step beside a column with a run to its right",
         {{5, 4}, {5, 5}, {5, 6}, {6, 6}, {7, 6}},
         {Seg(5, 6, 7, 6), Seg(5, 4, 5, 6)}},
        {"rising step beside a column with a run above",
         {{5, 4}, {6, 4}, {7, 4}, {5, 5}, {5, 6}},
         {Seg(5, 4, 7, 4), Seg(5, 4, 5, 6)}},
        {"rising step over a run with a column above its end",
         {{6, 3}, {6, 4}, {4, 5}, {5, 5}, {6, 5}},
         {Seg(4, 5, 6, 5), Seg(6, 3, 6, 5)}},
        {"a lone pixel at the corner and one with a neighbour in another colour",
         {{15, 15}, {0, 0, kRed}, {1, 0, kBlue}},
         {Seg(0, 0, 0, 0, kRed), Seg(1, 0, 1, 0, kBlue), Seg(15, 15, 15, 15)}},
        {"a vee: both diagonals", {{1, 1}, {2, 2}, {3, 1}}, {Seg(1, 1, 2, 2), Seg(2, 2, 3, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tBitmap symbol = Symbol(c.pixels);
        // The entry put in beforehand must survive as the first one; a tracer that cleared the
        // vector would lose it.
        std::vector<tSymbolSegment> segments{Seg(9, 9, 9, 9, kRed)};  // appended to
        TraceSymbolSegments(segments, symbol, kWhite);
        ASSERT_FALSE(segments.empty());
        EXPECT_EQ(segments.front(), Seg(9, 9, 9, 9, kRed));
        segments.erase(segments.begin());
        // Stops the case on a wrong count, because the loop indexes both vectors with the same i.
        ASSERT_EQ(segments.size(), c.segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(segments[i], c.segments[i]);
        }
    }
}

TEST(SymbolDrawing, TheSquareEndsAtSixteenPixels)
{
    // A 20-pixel-wide symbol: pixel 16 of a row finds pixel 15 beside it,
    // pixel 15 finds nothing beyond the square, and no run joins them.
    tBitmap wide;
    ASSERT_TRUE(wide.Attach(plat::CreateCompatibleBitmap(20, 16)));
    wide.GetHandle()->image.fill(0xFFFFFFFFu);
    wide.GetHandle()->image.setPixel(15, 2, qRgb(0, 0, 0));
    wide.GetHandle()->image.setPixel(16, 2, qRgb(0, 0, 0));
    std::vector<tSymbolSegment> segments;
    TraceSymbolSegments(segments, wide, kWhite);
    EXPECT_EQ(segments, (std::vector{Seg(15, 2, 15, 2)}));
}

QByteArray PixelsOf(const tBitmap& bitmap)
{
    const QImage& image = bitmap.GetHandle()->image;
    // This makes a copy of the bytes, so the snapshot stays as it was even if drawing changes the
    // image.
    return {reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()};
}

/// A red 32 × 32 destination.
plat::BitmapHandle RedTarget()
{
    plat::BitmapHandle target = plat::CreateCompatibleBitmap(32, 32);
    target->image.fill(qRgb(255, 0, 0));
    return target;
}

/// The symbol of the drawing tests: a blue diagonal and a black square on white.
tBitmap DrawnSymbol()
{
    std::vector<tPixel> pixels;
    pixels.reserve(16 + 16);
    for (int i = 0; i < 16; ++i) {
        pixels.push_back({i, i, kBlue});
    }
    // The square covers x 2 to 5 and y 10 to 13, clear of the diagonal. It lies on one side only,
    // so a mirrored or transposed drawing would show.
    for (int y = 10; y < 14; ++y) {
        for (int x = 2; x < 6; ++x) {
            pixels.push_back({x, y, kBlack});
        }
    }
    return Symbol(pixels);
}

// Walks the whole target, so stray pixels outside the symbol are found too. The size must not
// exceed the symbol, because source pixels are read up to it. For a symbol at (-4, 24), target
// pixel (0, 24) is compared with symbol pixel (4, 0).
void ExpectDrawnAt(const QImage& image, const tBitmap& symbol, QPoint at, QSize size)
{
    const QImage& source = symbol.GetHandle()->image;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint in = QPoint(x, y) - at;
            QRgb want = qRgb(255, 0, 0);
            if (in.x() >= 0 && in.y() >= 0 && in.x() < size.width() && in.y() < size.height()
                && (source.pixel(in) & 0xFFFFFF) != 0xFFFFFF) {
                want = source.pixel(in);
            }
            ASSERT_EQ(image.pixel(x, y), want) << x << ", " << y;
        }
    }
}

TEST(SymbolDrawing, WhiteLeavesTheDestinationAndTheSymbolStaysAsItWas)
{
    const tBitmap symbol = DrawnSymbol();
    const QByteArray before = PixelsOf(symbol);
    struct Case
    {
        const char* name;
        QPoint at;
        QSize size;
    };
    const Case cases[] = {
        {"whole", {8, 8}, {16, 16}},
        {"top-left part", {3, 5}, {12, 7}},
        {"over the edges", {-4, 24}, {16, 16}},
        {"larger than the symbol", {20, -2}, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::DeviceContext dc;
        dc.SelectBitmap(RedTarget());
        EXPECT_TRUE(DrawSymbolBitmap(dc, symbol, c.at.x(), c.at.y(), c.size.width(),
                                     c.size.height(), kWhite));
        // The symbol is never stretched: a size of 40 × 40 still draws 16 × 16 pixels, while 12 ×
        // 7 draws just the top left part.
        ExpectDrawnAt(dc.GetBitmap()->image, symbol, c.at, c.size.boundedTo(QSize(16, 16)));
        EXPECT_EQ(PixelsOf(symbol), before);
    }
}

TEST(SymbolDrawing, TheClipRegionHolds)
{
    const tBitmap symbol = Symbol({{0, 0}, {5, 0}});
    plat::DeviceContext dc;
    dc.SelectBitmap(RedTarget());
    // The region covers pixels 0 to 2 in both directions, so (0, 0) is drawn and (5, 0) stays red.
    // Clipping part of the symbol away still counts as success.
    dc.SelectClipRegion(QRegion(0, 0, 3, 3));
    ASSERT_TRUE(DrawSymbolBitmap(dc, symbol, 0, 0, 16, 16, kWhite));
    EXPECT_EQ(dc.GetBitmap()->image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(dc.GetBitmap()->image.pixel(5, 0), qRgb(255, 0, 0));
}

TEST(SymbolDrawingThreads, EightThreadsDrawOneSymbolAtOnce)
{
    const tBitmap symbol = DrawnSymbol();
    const QByteArray before = PixelsOf(symbol);
    constexpr int kThreads = 8;
    // Sized before the threads start, so that each one writes only its own element and nothing is
    // reallocated; no lock is needed.
    std::vector<QImage> drawn(kThreads);
    {
        // A jthread joins when it is destroyed, so leaving this block waits for all eight before
        // their images are read.
        std::vector<std::jthread> threads;
        threads.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            // The number t is captured by value because the loop goes on changing it while the
            // threads run.
            threads.emplace_back([&symbol, &drawn, t] {
                plat::DeviceContext dc;
                dc.SelectBitmap(RedTarget());
                // Every round draws the same pixels at the same place, so the result after 50
                // rounds equals that of one.
                for (int round = 0; round < 50; ++round) {
                    (void)DrawSymbolBitmap(dc, symbol, 8, 8, 16, 16, kWhite);
                }
                drawn[static_cast<std::size_t>(t)] = dc.GetBitmap()->image;
            });
        }
    }
    for (const QImage& image : drawn) {
        ExpectDrawnAt(image, symbol, {8, 8}, {16, 16});
    }
    EXPECT_EQ(PixelsOf(symbol), before);
}

}  // namespace
