/*
 * Builds drawing styles from single layer entries with MakeEntryStyles and checks which of line,
 * marker, fill and symbol come back and how they behave. Area fills are painted on a test canvas
 * and judged by counting coloured and white pixels, while line and point entries are read back
 * through the getters of their styles. A kind of entry that has no styles yields an empty set.
 */
#include "backgrounds/LayerEntryStyles.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/LayerStyles.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/FillStyle.h"
#include "graphics/support/ListSupport.h"
#include "mapview/artists/FeatureLineStyle.h"
#include "mapview/artists/FeatureMarkerStyle.h"
#include "mapview/artists/TransparentBitmapStyle.h"

#include <gtest/gtest.h>

namespace {

using velmor::test::Canvas;

constexpr QRgb kWhite = 0xFFFFFFFFU;

// qRgb sets the alpha byte to 255, as kWhite has it, so the result can be compared whole with a
// canvas pixel.
QRgb Rgb(const tColor& colour)
{
    return qRgb(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

/// Counts the canvas pixels of the colour inside the box (input units).
int CountIn(const Canvas& canvas, QRgb colour, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int x = x0; x < x1; ++x) {
        // Both ranges are half open: the box 15, 15, 35, 35 covers 20 by 20 pixels and leaves out
        // column and row 35.
        for (int y = y0; y < y1; ++y) {
            count += canvas.At(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

TEST(LayerEntryStyles, AreaFillModesInPixels)
{
    const tColor fillColour(0, 0, 200);
    struct Case
    {
        std::uint8_t mode;
        std::uint16_t type;  // of the fill style made, 0 for none
        bool filled;
        // White pixels are left inside the square. A hatch has both fill colour and gaps, so the
        // two flags are not opposites.
        bool gaps;
    };
    // Mode 9 stands for an unknown value. It gets no fill style at all, while kNoFill gets one of
    // type 41 that paints nothing; on the canvas the two look alike.
    for (const Case& c :
         {Case{tAreaLayerStyle::kNoFill, 41, false, true},
          Case{tAreaLayerStyle::kSolidFill, 42, true, false},
          Case{tAreaLayerStyle::kHatchFill, 43, true, true}, Case{9, 0, false, true}}) {
        SCOPED_TRACE(c.mode);
        tAreaLayerStyle entry(tLayerKey(2, 2, QStringLiteral("A"), false), true);
        entry.colour = fillColour;
        entry.fillColour = fillColour;
        entry.fillMode = c.mode;
        const tEntryStyles styles = MakeEntryStyles(entry, {});
        ASSERT_NE(styles.line, nullptr);
        ASSERT_NE(styles.marker, nullptr);
        EXPECT_EQ(styles.fill != nullptr, c.type != 0);
        if (styles.fill) {
            EXPECT_EQ(styles.fill->GetType(), c.type);
        }
        Canvas canvas;
        canvas.port->BeginDraw();
        if (styles.fill) {
            styles.fill->BeginDraw(canvas.view.get(), 0);
            styles.fill->FillPolygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}});
            styles.fill->EndDraw();
        }
        canvas.port->EndDraw();
        // The counted box lies 5 units inside the square of 10 to 40, so pixels on its edge cannot
        // sway the result.
        const int coloured = CountIn(canvas, Rgb(fillColour), 15, 15, 35, 35);
        const int white = CountIn(canvas, kWhite, 15, 15, 35, 35);
        EXPECT_EQ(coloured > 0, c.filled);
        EXPECT_EQ(white > 0, c.gaps);
        // The strip to the right of the square must stay free of the colour in each mode.
        EXPECT_EQ(CountIn(canvas, Rgb(fillColour), 45, 0, 64, 48), 0);
    }
}

TEST(LayerEntryStyles, TheLineFlagChoosesLinesOrMarkers)
{
    // Both styles are made whatever the flag says; it only decides which of them is visible, so
    // width and colour have to reach both.
    for (const bool lineFlag : {true, false}) {
        SCOPED_TRACE(lineFlag);
        tLineLayerStyle entry(tLayerKey(1, 2, QStringLiteral("L"), false), true);
        entry.colour = tColor(200, 0, 0);
        entry.width = 3;
        entry.lineFlag = lineFlag;
        const tEntryStyles styles = MakeEntryStyles(entry, {});
        EXPECT_EQ(styles.fill, nullptr);
        EXPECT_EQ(styles.line->IsVisible(), lineFlag);
        EXPECT_EQ(styles.marker->IsVisible(), !lineFlag);
        EXPECT_EQ(styles.line->GetWidth(), 3);
        EXPECT_EQ(styles.marker->GetPixelSize(), 3);
        EXPECT_EQ(styles.line->GetColor(), entry.colour);
        EXPECT_EQ(styles.marker->GetColor(), entry.colour);
        EXPECT_EQ(styles.line->GetPattern(), 0);
    }
}

TEST(LayerEntryStyles, APointTakesItsSymbolWithTheHotSpotAtSeven)
{
    plat::DeviceContext dc;
    tBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatible(15, 15, dc));
    std::vector<int> asked;
    tLayerSymbols symbols;
    symbols.symbolOf = [&](int number) {
        // The numbers are recorded to show that the symbol is looked up once, by the entry's own
        // number 4.
        asked.push_back(number);
        return &bitmap;
    };
    symbols.transparent = tColor(255, 255, 255);
    tPointLayerStyle entry(tLayerKey(0, 2, QStringLiteral("P"), false), true);
    entry.symbolNumber = 4;
    const tEntryStyles styles = MakeEntryStyles(entry, symbols);
    ASSERT_NE(styles.symbol, nullptr);
    EXPECT_EQ(styles.line, nullptr);
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_EQ(styles.symbol->GetBitmap(), &bitmap);
    // Half of 15 in whole numbers is 7, the middle pixel of the bitmap.
    EXPECT_EQ(styles.symbol->GetOffset(), QPoint(7, 7));
    EXPECT_EQ(styles.symbol->GetColor(), tColor(255, 255, 255));
    // Whole layers and images have no styles.
    const tEntryStyles none =
        MakeEntryStyles(tLayerStyle(tLayerKey(3, 2, {}, false), true), symbols);
    EXPECT_TRUE(!none.symbol && !none.marker && !none.line && !none.fill);
}

}  // namespace
