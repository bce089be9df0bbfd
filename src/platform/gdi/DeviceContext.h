#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/Palette.h"

#include <cstdint>

namespace plat {

/// Blit raster operations by the old system's codes.
enum RasterOp : std::uint32_t
{
    kSrcCopy = 0x00CC0020,
    kSrcPaint = 0x00EE0086,
    kSrcAnd = 0x008800C6,
    kSrcInvert = 0x00660046,
    kNotSrcCopy = 0x00330008,
};

/// Stretch modes; every mode stretches by the nearest pixel here.
enum StretchMode : int
{
    kBlackOnWhite = 1,
    kWhiteOnBlack = 2,
    kColorOnColor = 3,
    kHalftone = 4,
};

/// Binary raster operations of single-pixel writes.
enum Rop2 : int
{
    kR2XorPen = 7,
    kR2CopyPen = 13,
};

/// The answer of GetPixel outside the bitmap.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

/// A memory device context compatible with the screen (true colour): the
/// bitmap it draws into and the state the blits read. Used by one thread at a
/// time; the bitmap it selects may be selected into other contexts as well.
class DeviceContext
{
public:
    /// A 1 × 1 monochrome bitmap selected, as in a new memory context; white
    /// background, black text, BLACKONWHITE stretch mode, copy pen.
    DeviceContext();

    /// Selects a bitmap and answers the one selected before; a null handle
    /// changes nothing and answers null.
    BitmapHandle SelectBitmap(BitmapHandle bitmap);
    [[nodiscard]] const BitmapHandle& GetBitmap() const { return m_bitmap; }

    /// Each setter answers the previous value.
    ColorRef SetBkColor(ColorRef colour);
    [[nodiscard]] ColorRef GetBkColor() const { return m_bkColor; }
    ColorRef SetTextColor(ColorRef colour);
    [[nodiscard]] ColorRef GetTextColor() const { return m_textColor; }
    int SetStretchBltMode(int mode);
    [[nodiscard]] int GetStretchBltMode() const { return m_stretchMode; }
    int SetROP2(int mode);
    [[nodiscard]] int GetROP2() const { return m_rop2; }

    /// Writes one pixel through the binary raster operation (copy or XOR) and
    /// answers the colour the pixel holds; kInvalidColor outside the bitmap.
    ColorRef SetPixel(int x, int y, ColorRef colour);
    /// kInvalidColor outside the bitmap.
    [[nodiscard]] ColorRef GetPixel(int x, int y) const;

    /// Records the palette and answers the previous one; the display is
    /// true-colour, so nothing else changes.
    PaletteHandle SelectPalette(PaletteHandle palette, bool forceBackground);
    [[nodiscard]] const PaletteHandle& GetPalette() const { return m_palette; }
    /// Entries mapped into the system palette: always 0 on a true-colour display.
    int RealizePalette() { return 0; }

private:
    BitmapHandle m_bitmap;
    PaletteHandle m_palette;
    ColorRef m_bkColor = MakeColorRef(255, 255, 255);
    ColorRef m_textColor = MakeColorRef(0, 0, 0);
    int m_stretchMode = kBlackOnWhite;
    int m_rop2 = kR2CopyPen;
};

}  // namespace plat
