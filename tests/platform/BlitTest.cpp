/*
 * Pins down how pixels move between colour and monochrome bitmaps in a blit, and how single pixels
 * are written and read. A typical test selects new bitmaps into device contexts, sets some source
 * pixels, blits and compares the target pixel by pixel. Several expectations rely on new bitmaps
 * starting out black. Conversions between the two kinds depend on the background and text colours
 * of the contexts, so those are part of the input.
 */
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"

#include <gtest/gtest.h>

namespace {

constexpr plat::ColorRef kRed = 0x000000FF;
constexpr plat::ColorRef kGreen = 0x0000FF00;
constexpr plat::ColorRef kBlue = 0x00FF0000;
constexpr plat::ColorRef kWhite = 0x00FFFFFF;
constexpr plat::ColorRef kBlack = 0x00000000;

/// A memory context with a new bitmap of the kind selected.
struct Surface
{
    explicit Surface(plat::BitmapHandle b)
        : bitmap(std::move(b))
    {
        dc.SelectBitmap(bitmap);
    }
    // Declared before dc, so the context is destroyed first, while the bitmap it has selected is
    // still held.
    plat::BitmapHandle bitmap;
    plat::DeviceContext dc;
};

Surface Colour(int w, int h)
{
    return Surface(plat::CreateCompatibleBitmap(w, h));
}

Surface Mono(int w, int h)
{
    return Surface(plat::CreateMonochromeBitmap(w, h));
}

TEST(Blit, ColourToMonoMarksTheSourceBackgroundColour)
{
    Surface colour = Colour(3, 1);
    colour.dc.SetPixel(0, 0, kRed);
    colour.dc.SetPixel(1, 0, kWhite);
    colour.dc.SetPixel(2, 0, kGreen);
    // Not white: the rule compares with the source's own background colour.
    colour.dc.SetBkColor(kRed);
    Surface mono = Mono(3, 1);
    ASSERT_TRUE(plat::BitBlt(mono.dc, 0, 0, 3, 1, colour.dc, 0, 0, plat::kSrcCopy));
    // Only pixel 0 equals the source background, so it alone turns white; the white pixel at 1
    // becomes black like the green one.
    EXPECT_EQ(mono.dc.GetPixel(0, 0), kWhite);
    EXPECT_EQ(mono.dc.GetPixel(1, 0), kBlack);
    EXPECT_EQ(mono.dc.GetPixel(2, 0), kBlack);
}

TEST(Blit, MonoToColourTakesTheDestinationsColours)
{
    Surface mono = Mono(2, 1);
    mono.dc.SetPixel(0, 0, kWhite);  // bit 1
    mono.dc.SetBkColor(kGreen);      // the source's colours play no part
    mono.dc.SetTextColor(kGreen);
    Surface colour = Colour(2, 1);
    colour.dc.SetBkColor(kRed);
    colour.dc.SetTextColor(kBlue);
    ASSERT_TRUE(plat::BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, plat::kSrcCopy));
    // Bit 1 takes the target's background colour and bit 0 its text colour. Pixel 1 was not set,
    // so it is bit 0.
    EXPECT_EQ(colour.dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(colour.dc.GetPixel(1, 0), kBlue);
}

TEST(Blit, RasterOperationsOnColourAndMono)
{
    struct Case
    {
        const char* name;
        std::uint32_t rop;
        plat::ColorRef colour;  // source 0x00F0F00F over destination 0x00FF00FF
        plat::ColorRef mono;    // source bits 1, 0 over destination bits 1, 1
        plat::ColorRef mono2;
    };
    // Byte by byte for "and": F0 & FF = F0, F0 & 00 = 00, 0F & FF = 0F, hence 0x00F0000F. The
    // monochrome columns work on bits: "invert" of 1, 0 with 1, 1 gives 0, 1.
    const Case cases[] = {
        {"copy", plat::kSrcCopy, 0x00F0F00F, kWhite, kBlack},
        {"and", plat::kSrcAnd, 0x00F0000F, kWhite, kBlack},
        {"paint", plat::kSrcPaint, 0x00FFF0FF, kWhite, kWhite},
        {"invert", plat::kSrcInvert, 0x000FF0F0, kBlack, kWhite},
        {"not copy", plat::kNotSrcCopy, 0x000F0FF0, kBlack, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface source = Colour(1, 1);
        source.dc.SetPixel(0, 0, 0x00F0F00F);
        Surface target = Colour(1, 1);
        target.dc.SetPixel(0, 0, 0x00FF00FF);
        ASSERT_TRUE(plat::BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(target.dc.GetPixel(0, 0), c.colour);

        Surface monoSource = Mono(2, 1);
        monoSource.dc.SetPixel(0, 0, kWhite);
        Surface monoTarget = Mono(2, 1);
        monoTarget.dc.SetPixel(0, 0, kWhite);
        monoTarget.dc.SetPixel(1, 0, kWhite);
        ASSERT_TRUE(plat::BitBlt(monoTarget.dc, 0, 0, 2, 1, monoSource.dc, 0, 0, c.rop));
        EXPECT_EQ(monoTarget.dc.GetPixel(0, 0), c.mono);
        EXPECT_EQ(monoTarget.dc.GetPixel(1, 0), c.mono2);
    }
    Surface a = Colour(1, 1);
    Surface b = Colour(1, 1);
    // A raster code the blit does not support and a negative width are both answered with false.
    EXPECT_FALSE(plat::BitBlt(a.dc, 0, 0, 1, 1, b.dc, 0, 0, 0x00BB0226));
    EXPECT_FALSE(plat::BitBlt(a.dc, 0, 0, -1, 1, b.dc, 0, 0, plat::kSrcCopy));
}

TEST(Blit, StretchTakesTheNearestPixelAndClips)
{
    Surface source = Colour(2, 1);
    source.dc.SetPixel(0, 0, kRed);
    source.dc.SetPixel(1, 0, kBlue);
    Surface target = Colour(5, 2);
    // Wider than the target and off its left edge: only what lies inside is drawn.
    ASSERT_TRUE(plat::StretchBlt(target.dc, -1, 0, 6, 2, source.dc, 0, 0, 2, 1, plat::kSrcCopy));
    // Six target pixels over two source pixels give three each: -1 to 1 red, 2 to 4 blue. Pixel -1
    // is cut off, but clipping must not change the scale, or the colour border would move. Both
    // rows read the single source row.
    const plat::ColorRef expected[] = {kRed, kRed, kBlue, kBlue, kBlue};
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(target.dc.GetPixel(x, 0), expected[x]);
        EXPECT_EQ(target.dc.GetPixel(x, 1), expected[x]);
    }
    // A source rectangle past the source bitmap leaves those pixels alone.
    Surface other = Colour(4, 1);
    ASSERT_TRUE(plat::BitBlt(other.dc, 0, 0, 4, 1, source.dc, 0, 0, plat::kSrcCopy));
    EXPECT_EQ(other.dc.GetPixel(1, 0), kBlue);
    EXPECT_EQ(other.dc.GetPixel(2, 0), kBlack);
}

TEST(Blit, WithinOneBitmapReadsThePixelsAsTheyWere)
{
    Surface s = Colour(3, 1);
    s.dc.SetPixel(0, 0, kRed);
    s.dc.SetPixel(1, 0, kGreen);
    // Source and target share pixel 1. Copying in place from the left would overwrite green before
    // it is read and give red, red, red; the right result is red, red, green.
    ASSERT_TRUE(plat::BitBlt(s.dc, 1, 0, 2, 1, s.dc, 0, 0, plat::kSrcCopy));
    EXPECT_EQ(s.dc.GetPixel(1, 0), kRed);
    EXPECT_EQ(s.dc.GetPixel(2, 0), kGreen);
}

TEST(Blit, OneBitmapInTwoContexts)
{
    // A bitmap selected into two contexts draws through both.
    const plat::BitmapHandle bitmap = plat::CreateCompatibleBitmap(1, 1);
    plat::DeviceContext first;
    plat::DeviceContext second;
    first.SelectBitmap(bitmap);
    second.SelectBitmap(bitmap);
    first.SetPixel(0, 0, kBlue);
    EXPECT_EQ(second.GetPixel(0, 0), kBlue);
}

TEST(DeviceContext, PixelsThroughTheXorPen)
{
    Surface s = Colour(1, 1);
    EXPECT_EQ(s.dc.SetPixel(0, 0, 0x00102030), 0x00102030u);
    s.dc.SetROP2(plat::kR2XorPen);
    // SetPixel returns the colour that results: 0x102030 xor 0xFFFFFF = 0xEFDFCF, and the same xor
    // again brings 0x102030 back. Outside the 1 by 1 bitmap, reading and writing return
    // kInvalidColor.
    EXPECT_EQ(s.dc.SetPixel(0, 0, 0x00FFFFFF), 0x00EFDFCFu);
    EXPECT_EQ(s.dc.SetPixel(0, 0, 0x00FFFFFF), 0x00102030u);
    EXPECT_EQ(s.dc.GetPixel(1, 0), plat::kInvalidColor);
    EXPECT_EQ(s.dc.SetPixel(0, -1, kRed), plat::kInvalidColor);
}

TEST(Blit, ASourceRectangleBeyondTheBitmapDrawsOnlyWhatLiesInside)
{
    // Source x from -2 over 8 pixels of a 4-pixel row: destination pixels 2
    // to 5 get the row, the others stay. A rectangle far beyond the bitmap
    // reads only the bitmap.
    for (const bool mono : {false, true}) {
        Surface source = mono ? Mono(4, 1) : Colour(4, 1);
        source.dc.SetPixel(0, 0, kWhite);
        source.dc.SetPixel(1, 0, kBlack);
        source.dc.SetPixel(2, 0, kWhite);
        source.dc.SetPixel(3, 0, kBlack);
        Surface target = Colour(8, 1);
        for (int x = 0; x < 8; ++x) {
            target.dc.SetPixel(x, 0, kBlue);
        }
        ASSERT_TRUE(
            plat::StretchBlt(target.dc, 0, 0, 8, 1, source.dc, -2, 0, 8, 1, plat::kSrcCopy));
        // Both kinds of source must give the same row. For the monochrome one this needs the
        // target's initial colours to turn bit 1 into white and bit 0 into black.
        const plat::ColorRef expected[] = {kBlue,  kBlue,  kWhite, kBlack,
                                           kWhite, kBlack, kBlue,  kBlue};
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(target.dc.GetPixel(x, 0), expected[x]) << mono << " " << x;
        }
        // 32000 source units over 8 pixels make 4000 per target pixel. Only success is checked
        // here, not the pixels.
        ASSERT_TRUE(plat::StretchBlt(target.dc, 0, 0, 8, 1, source.dc, -30000, -30000, 32000, 32000,
                                     plat::kSrcCopy));
    }
}

}  // namespace
