/*
 * Tests copying between device contexts, pixel by pixel. The first part stretches a small source
 * onto a destination in which only pixels of the background colour may change. The second part
 * moves pixels between a colour bitmap, a monochrome bitmap and a target context, where later
 * steps build on the pixels left by earlier ones, so their order matters.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/DibFunctions.h"
#include "graphics/paint/MemoryDC.h"
#include "platform/gdi/Blit.h"

#include <gtest/gtest.h>

namespace {

// Colour references hold red in the lowest byte, so kSourceA is red and kSourceB is green.
constexpr plat::ColorRef kBackground = 0x00102030;
constexpr plat::ColorRef kOther = 0x00FFFFFF;
constexpr plat::ColorRef kSourceA = 0x000000FF;
constexpr plat::ColorRef kSourceB = 0x0000FF00;

/// A 2 × 1 source of two colours, drawn stretched over 4 × 2 pixels.
struct Fixture
{
    Fixture()
    {
        EXPECT_TRUE(source.CreateCompatible(2, 1, target));
        sourceDC = source.CreateMemoryDC(target);
        sourceDC->SetPixel(0, 0, kSourceA);
        sourceDC->SetPixel(1, 0, kSourceB);
        EXPECT_TRUE(destination.CreateCompatible(4, 2, target));
        destinationDC = destination.CreateMemoryDC(target);
        // This colour is the key for the blit: destination pixels equal to it count as free to
        // draw on.
        destinationDC->SetBkColor(kBackground);
    }

    // The contexts are declared after the bitmaps they were made from, so they are destroyed
    // first.
    plat::DeviceContext target;
    tBitmap source;
    tBitmap destination;
    std::unique_ptr<plat::DeviceContext> sourceDC;
    std::unique_ptr<plat::DeviceContext> destinationDC;
};

TEST(TransparentBlit, DrawsOnlyWhereTheDestinationShowsItsBackground)
{
    const struct
    {
        const char* name;
        // Indexed by row, then column. Source column 0 covers destination columns 0 and 1, source
        // column 1 covers 2 and 3; in the mixed case the free pixel at column 2 of row 0 therefore
        // turns to kSourceB.
        plat::ColorRef before[2][4];
        plat::ColorRef after[2][4];
    } cases[] = {
        {"all background",
         {{kBackground, kBackground, kBackground, kBackground},
          {kBackground, kBackground, kBackground, kBackground}},
         {{kSourceA, kSourceA, kSourceB, kSourceB}, {kSourceA, kSourceA, kSourceB, kSourceB}}},
        {"no background",
         {{kOther, kOther, kOther, kOther}, {kOther, 0, 0x00010101, kOther}},
         {{kOther, kOther, kOther, kOther}, {kOther, 0, 0x00010101, kOther}}},
        {"mixed",
         {{kBackground, kOther, kBackground, kOther}, {kOther, kBackground, kOther, kBackground}},
         {{kSourceA, kOther, kSourceB, kOther}, {kOther, kSourceA, kOther, kSourceB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture keeps one case's pixels out of the next.
        Fixture f;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                f.destinationDC->SetPixel(x, y, c.before[y][x]);
            }
        }
        ASSERT_TRUE(TransparentBlitWithMask(*f.destinationDC, 0, 0, 4, 2, *f.sourceDC, 0, 0, 2, 1));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(f.destinationDC->GetPixel(x, y), c.after[y][x]) << x << "," << y;
            }
        }
    }
}

TEST(MemoryDC, CopiesBetweenBitmapsAndTheTarget)
{
    plat::DeviceContext target;
    target.SelectBitmap(plat::CreateCompatibleBitmap(4, 4));
    tBitmap colour;
    ASSERT_TRUE(colour.CreateCompatible(2, 2, target));
    tBitmap mono;
    ASSERT_TRUE(mono.CreateMonochrome(2, 2));

    tMemoryDC colourDC(colour, target);
    tMemoryDC monoDC(mono, target);
    EXPECT_FALSE(colourDC.BlitTo(monoDC, plat::kSrcCopy));  // not open yet
    colourDC.Open();
    monoDC.Open();
    colourDC.GetDC()->SetPixel(1, 1, 0x00FFFFFF);
    // Going to monochrome, the white pixel matches the source's background colour and becomes
    // white; the others become black.
    ASSERT_TRUE(colourDC.BlitTo(monoDC, plat::kSrcCopy));
    EXPECT_EQ(monoDC.GetDC()->GetPixel(1, 1), 0x00FFFFFFu);
    EXPECT_EQ(monoDC.GetDC()->GetPixel(0, 0), 0u);

    // Mono into colour with the colour context's own colours.
    colourDC.GetDC()->SetBkColor(0x000000FF);
    colourDC.GetDC()->SetTextColor(0x00FF0000);
    // Going back, white bits take the destination's background colour and black bits its text
    // colour, hence red at (1, 1) and blue at (0, 1).
    ASSERT_TRUE(monoDC.BlitTo(colourDC, plat::kSrcCopy));
    EXPECT_EQ(colourDC.GetDC()->GetPixel(1, 1), 0x000000FFu);
    EXPECT_EQ(colourDC.GetDC()->GetPixel(0, 1), 0x00FF0000u);

    // With the origin at (2, 2), source pixel (1, 1) lands on target (3, 3) and (0, 1) on (2, 3).
    ASSERT_TRUE(colourDC.BlitToTarget(2, 2, 4, 4, plat::kSrcCopy));
    EXPECT_EQ(target.GetPixel(3, 3), 0x000000FFu);
    EXPECT_EQ(target.GetPixel(2, 3), 0x00FF0000u);

    ASSERT_TRUE(colourDC.DrawToTarget(QRect(1, 1, 1, 1), QRect(0, 0, 2, 2), plat::kSrcCopy));
    EXPECT_EQ(target.GetPixel(1, 1), 0x000000FFu);
    // The two rectangles differ in size, so the copy stretches, and it leaves this mode set on the
    // target.
    EXPECT_EQ(target.GetStretchBltMode(), plat::kColorOnColor);

    ASSERT_TRUE(colourDC.CopyFromTarget(2, 2, plat::kNotSrcCopy));
    // Inverting red, 0x000000FF, within 24 bits gives 0x00FFFF00.
    EXPECT_EQ(colourDC.GetDC()->GetPixel(1, 1), 0x00FFFF00u);

    colourDC.Close();
    EXPECT_EQ(colourDC.GetDC(), nullptr);
}

}  // namespace
