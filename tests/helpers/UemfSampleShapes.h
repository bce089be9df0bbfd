#pragma once

// What the metafile sample writer (UemfSamples.cpp, over libUEMF) puts
// where, shared with the tests that play its files. Every sample is a
// placeable metafile whose frame is (0, 0)-(1000, 1000) at 1000 units an
// inch; the window is the frame unless a sample says otherwise, and a black
// outline of the frame is drawn last (but in "isotropic.wmf"). y grows
// downward.

namespace uemf_samples {

inline constexpr int kFrame = 1000;

/// Colours (red, green, blue).
struct tRgb
{
    int r;
    int g;
    int b;
};
inline constexpr tRgb kFill{0, 0, 255};
inline constexpr tRgb kSlotRed{255, 0, 0};
inline constexpr tRgb kSlotGreen{0, 160, 0};
inline constexpr tRgb kSlotBlue{0, 0, 255};

/// The shape of each drawing record of "shapes.wmf", by the box its ink
/// covers (left, top, right, bottom, in logical units); a black pen of
/// width 0 (one pixel), blue fill.
struct tShape
{
    const char* name;
    int left;
    int top;
    int right;
    int bottom;
    bool text;
};
inline constexpr tShape kShapes[] = {
    {"Rectangle", 50, 50, 200, 200, false},
    {"Ellipse", 300, 50, 450, 200, false},
    // A triangle: (550, 200), (625, 50), (700, 200).
    {"Polygon", 550, 50, 700, 200, false},
    // A square with a square hole (850, 100)-(900, 150).
    {"PolyPolygon", 800, 50, 950, 200, false},
    // A zigzag: (50, 450), (100, 300), (150, 450), (200, 300).
    {"Polyline", 50, 300, 200, 450, false},
    // MoveTo (300, 300), LineTo (450, 450).
    {"LineTo", 300, 300, 450, 450, false},
    // The upper half of the ellipse (550, 300)-(700, 450): from its east
    // point counter-clockwise to its west point.
    {"Arc", 550, 300, 700, 375, false},
    {"Pie", 800, 300, 950, 375, false},
    {"Chord", 50, 550, 200, 625, false},
    // "Abc" 100 units tall, its top-left corner at the box's.
    {"TextOut", 300, 550, 450, 650, true},
    {"ExtTextOut", 550, 550, 700, 650, true},
};

/// "slots.wmf": red pen (slot 0), green brush (1), red pen deleted, blue
/// brush (takes slot 0), black pen (2). Slot 0 selected, rectangle A; saved
/// state; slot 1 selected, rectangle B; state restored, rectangle C.
inline constexpr tShape kSlotA{"A", 100, 100, 300, 300, false};
inline constexpr tShape kSlotB{"B", 400, 100, 600, 300, false};
inline constexpr tShape kSlotC{"C", 700, 100, 900, 300, false};

/// "isotropic.wmf": MM_ISOTROPIC, window (0, 0) extent (2000, 1000), a blue
/// rectangle over the whole window: the larger scale shrinks, the
/// rectangle fills the frame's width and half its height.
inline constexpr int kIsoWindowWidth = 2000;
inline constexpr int kIsoWindowHeight = 1000;

/// "dib-<name>.wmf" of each BMP named: a StretchDIB of the whole bitmap
/// onto the whole frame, then a blue rectangle (0, 0)-(100, 100).
inline constexpr tShape kAfterDib{"after", 0, 0, 100, 100, false};

/// "records.wmf": the records a picture uses beyond the shapes, each where
/// its box says (logical units; a null pen, so fills alone unless said).
/// Clipping: a blue rectangle 50 units larger on each side than the clip
/// rectangle, drawn inside IntersectClipRect; one with ExcludeClipRect's
/// hole; one clipped to kClipBeforeOffset moved by kClipOffset. Each
/// between SaveDC and RestoreDC.
inline constexpr tShape kClipIntersect{"IntersectClipRect", 50, 50, 250, 250, false};
inline constexpr tShape kClipExcluded{"ExcludeClipRect", 350, 50, 550, 250, false};
inline constexpr tShape kClipHole{"hole", 400, 100, 500, 200, false};
inline constexpr tShape kClipBeforeOffset{"before offset", 600, 50, 700, 150, false};
inline constexpr int kClipOffset = 100;
inline constexpr tShape kClipOffsetShape{"OffsetClipRgn", 700, 150, 800, 250, false};
/// "scaled.wmf": blue rectangles written at twice these coordinates, in a
/// window scaled by 2 (ScaleWindowExt) and in a viewport scaled by 1/2
/// (ScaleViewportExt), each between SaveDC and RestoreDC: both land here.
inline constexpr tShape kScaledWindow{"ScaleWindowExt", 50, 300, 150, 400, false};
inline constexpr tShape kScaledViewport{"ScaleViewportExt", 250, 300, 350, 400, false};
/// RoundRect with corners of 100 by 100 units.
inline constexpr tShape kRoundRect{"RoundRect", 400, 300, 600, 450, false};
inline constexpr int kRoundCorner = 100;
/// PatBlt PATCOPY in the blue brush, then DSTINVERT over kPatInverted
/// (yellow there) and BLACKNESS over kPatBlack.
inline constexpr tShape kPatCopy{"PatBlt", 650, 300, 950, 450, false};
inline constexpr tShape kPatInverted{"DSTINVERT", 700, 330, 760, 390, false};
inline constexpr tShape kPatBlack{"BLACKNESS", 850, 330, 910, 390, false};
/// Binary raster operations over a blue PatBlt: R2_NOT (yellow),
/// R2_MERGEPEN with a red brush (magenta), R2_NOP (stays blue), R2_MASKPEN
/// with a red brush (black).
inline constexpr tShape kRopNot{"R2_NOT", 50, 500, 150, 600, false};
inline constexpr tShape kRopMerge{"R2_MERGEPEN", 150, 500, 250, 600, false};
inline constexpr tShape kRopNop{"R2_NOP", 250, 500, 350, 600, false};
inline constexpr tShape kRopMask{"R2_MASKPEN", 350, 500, 450, 600, false};
/// A red pixel.
inline constexpr int kPixelX = 600;
inline constexpr int kPixelY = 550;
/// ExtTextOut "Abc" 100 units tall at kOpaqueText's top left, opaque in
/// green and clipped to that rectangle.
inline constexpr tShape kOpaqueText{"ETO_OPAQUE|ETO_CLIPPED", 50, 700, 150, 800, true};
inline constexpr tRgb kTextBackground{0, 255, 0};
/// ExtTextOut "III" with each character kSpacedAdvance units after the
/// last, from kSpacedText's top left.
inline constexpr tShape kSpacedText{"ExtTextOut dx", 300, 700, 900, 800, true};
inline constexpr int kSpacedAdvance = 200;

}  // namespace uemf_samples
