#pragma once

#include "platform/gdi/ColorRef.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Palette.h"
#include "platform/gdi/Rect.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QPainter;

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

/// Binary raster operations: how a pen or brush combines with the pixels
/// under it (pen P, destination D).
enum Rop2 : int
{
    kR2Black = 1,         // 0
    kR2NotMergePen = 2,   // not (D or P)
    kR2MaskNotPen = 3,    // D and not P
    kR2NotCopyPen = 4,    // not P
    kR2MaskPenNot = 5,    // P and not D
    kR2Not = 6,           // not D
    kR2XorPen = 7,        // D xor P
    kR2NotMaskPen = 8,    // not (D and P)
    kR2MaskPen = 9,       // D and P
    kR2NotXorPen = 10,    // not (D xor P)
    kR2Nop = 11,          // D
    kR2MergeNotPen = 12,  // D or not P
    kR2CopyPen = 13,      // P
    kR2MergePenNot = 14,  // P or not D
    kR2MergePen = 15,     // D or P
    kR2White = 16,        // 1
};

/// Background modes.
enum BkMode : int
{
    kTransparent = 1,
    kOpaque = 2,
};

/// Polygon fill modes.
enum PolyFillMode : int
{
    kAlternate = 1,
    kWinding = 2,
};

/// Device capabilities that GetDeviceCaps answers.
enum DeviceCap : int
{
    kCapTechnology = 2,
    kCapHorzRes = 8,
    kCapVertRes = 10,
    kCapNumColors = 24,
    kCapRasterCaps = 38,
    kCapLogPixelsX = 88,
    kCapLogPixelsY = 90,
    kCapPhysicalWidth = 110,
    kCapPhysicalHeight = 111,
    kCapPhysicalOffsetX = 112,
    kCapPhysicalOffsetY = 113,
};

/// A printer's page in device pixels: the printable area's size, the
/// resolution, the whole paper and where the printable area lies on it.
struct PageGeometry
{
    QSize size;
    int dpiX = 96;
    int dpiY = 96;
    QSize paper;
    QPoint offset;
};

/// Device technologies.
enum Technology : int
{
    kDtPlotter = 0,
    kDtRasDisplay = 1,
    kDtRasPrinter = 2,
    kDtCharStream = 4,
};

/// Text alignment flags of SetTextAlign: the reference point is the current
/// position (and moves past the text) with kTaUpdateCp; horizontally the
/// text starts, centres or ends there; vertically its top, baseline or
/// bottom lies there.
enum TextAlign : unsigned
{
    kTaNoUpdateCp = 0,
    kTaUpdateCp = 1,
    kTaLeft = 0,
    kTaRight = 2,
    kTaCenter = 6,
    kTaTop = 0,
    kTaBottom = 8,
    kTaBaseline = 24,
};

/// Formats of DrawText.
enum DrawTextFormat : unsigned
{
    kDtSingleLine = 0x20,
    kDtNoClip = 0x100,
    kDtCalcRect = 0x400,
};

/// Metrics of the selected font in pixels; height is ascent plus descent.
struct TextMetrics
{
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

/// The answer of GetPixel outside the bitmap.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

/// A memory device context compatible with the screen (true colour): the
/// bitmap it draws into, the state the blits read, and the pen, brush, font
/// and modes the drawing calls use. Used by one thread at a time; the bitmap
/// it selects may be selected into other contexts as well.
///
/// Drawing follows the old system's pixel rules on QPainter with aliasing
/// off: a line leaves out its last pixel, Rectangle and Ellipse leave out
/// their right and bottom edges, dashes have explicit lengths, and the
/// exclusive-or pen is QPainter's source-XOR-destination raster operation,
/// as every binary raster operation is the matching QPainter one on a bitmap
/// (a printer's page draws black, white, the pen's inverse or nothing for the
/// operations that do not read the pixels under them, the others plainly).
/// One-pixel solid lines on a bitmap, the map's lines, are stepped straight
/// into its pixels instead (Bresenham's line, without QPainter).
class DeviceContext
{
public:
    /// A 1 × 1 monochrome bitmap selected, as in a new memory context; white
    /// background, black text, BLACKONWHITE stretch mode, copy pen.
    DeviceContext();
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    /// Selects a bitmap and answers the one selected before; a null handle
    /// changes nothing and answers null.
    BitmapHandle SelectBitmap(BitmapHandle bitmap);
    [[nodiscard]] const BitmapHandle& GetBitmap() const { return m_bitmap; }

    /// A printer's context: from now on every drawing goes through `painter`,
    /// active on the printer's page, instead of into the bitmap; null goes
    /// back to the bitmap. A page keeps nothing to read back: GetPixel answers
    /// kInvalidColor, the exclusive-or pen draws plainly, and blits from
    /// such a context or with operations that combine with the destination
    /// fail. Not owned.
    void SetPainterTarget(QPainter* painter, const PageGeometry& page);
    [[nodiscard]] QPainter* GetPainterTarget() const { return m_painter; }

    /// Drawing calls on a true-colour bitmap keep one painter open on it
    /// from one call to the next (true) instead of opening their own each
    /// time (false, as a new context does; turning it off closes the kept
    /// one). A new bitmap or a changed image gets a new painter. No other
    /// painter can open on the bitmap meanwhile, and a copy of its image is
    /// a deep one: for a context whose bitmap is its own while it draws, as
    /// a drawing thread's buffer.
    void KeepPainter(bool keep);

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

    /// Each Select answers the object selected before; a null pen or brush
    /// changes nothing and answers null, a null font selects the default font.
    /// A new context has the stock black pen, the stock white brush and the
    /// default font (null).
    PenHandle SelectPen(PenHandle pen);
    [[nodiscard]] const PenHandle& GetPen() const { return m_pen; }
    BrushHandle SelectBrush(BrushHandle brush);
    [[nodiscard]] const BrushHandle& GetBrush() const { return m_brush; }
    FontHandle SelectFont(FontHandle font);
    [[nodiscard]] const FontHandle& GetFont() const { return m_font; }

    /// kTransparent or kOpaque: whether dash gaps and hatch gaps are painted
    /// in the background colour. Answers the previous mode.
    int SetBkMode(int mode);
    [[nodiscard]] int GetBkMode() const { return m_bkMode; }
    /// kAlternate or kWinding; answers the previous mode.
    int SetPolyFillMode(int mode);
    [[nodiscard]] int GetPolyFillMode() const { return m_polyFillMode; }

    /// Drawing is limited to the region (device pixels); none: no limit.
    void SelectClipRegion(std::optional<QRegion> region) { m_clip = std::move(region); }
    [[nodiscard]] const std::optional<QRegion>& GetClipRegion() const { return m_clip; }

    /// The technology (kDtRasDisplay unless set; tests and printers set it),
    /// the pixels per inch from the bitmap's resolution (96 for a new one),
    /// the bitmap's size, -1 colours (true colour), and raster capabilities
    /// without RC_PALETTE; a printer's page gives its own size, resolution
    /// and paper (the bitmap's size for the paper, no offset, otherwise).
    [[nodiscard]] int GetDeviceCaps(int index) const;
    void SetTechnology(int technology) { m_technology = technology; }

    [[nodiscard]] POINT GetCurrentPosition() const { return m_position; }
    /// Answers the previous position.
    POINT MoveTo(int x, int y);
    /// A line in the pen from the current position to (x, y), without the
    /// pixel at (x, y); the current position moves there. False when the line
    /// has no length, so nothing is drawn.
    bool LineTo(int x, int y);
    /// Lines through the points, each without its last pixel; the current
    /// position does not move. False for fewer than two points.
    bool Polyline(std::span<const POINT> points);
    /// The closed polygon filled with the brush by the fill mode, outlined
    /// with the pen. False for fewer than two points.
    bool Polygon(std::span<const POINT> points);
    /// Filled with the brush and outlined with the pen, the right and bottom
    /// edges (x = right, y = bottom) outside.
    bool Rectangle(int left, int top, int right, int bottom);
    /// Rectangle with corners rounded by quarters of an ellipse `width` by
    /// `height` pixels.
    bool RoundRect(int left, int top, int right, int bottom, int width, int height);
    /// The ellipse inscribed in the rectangle, edges as Rectangle.
    bool Ellipse(int left, int top, int right, int bottom);
    /// The outline of the ellipse of Ellipse counter-clockwise from the ray
    /// through (startX, startY) to the ray through (endX, endY); equal rays
    /// draw the whole outline.
    bool Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
    /// The wedge of the ellipse of Ellipse between the rays of Arc, its
    /// two radii and its arc outlined with the pen and filled with the brush.
    bool Pie(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
    /// As Pie, closed by the chord between the arc's ends instead of the radii.
    bool Chord(int left,
               int top,
               int right,
               int bottom,
               int startX,
               int startY,
               int endX,
               int endY);
    /// Several closed polygons filled together by the fill mode (a hole
    /// where alternate filling crosses an odd number of them) and each
    /// outlined with the pen: `counts` gives each polygon's number of points,
    /// taken in turn from `points`. False when the counts ask for more points
    /// than there are, or a polygon has fewer than two.
    bool PolyPolygon(std::span<const POINT> points, std::span<const int> counts);
    /// Paints the region with the brush (no outline).
    bool PaintRegion(const QRegion& region);
    /// Paints the rectangles, which do not overlap, as PaintRegion paints
    /// their region: a bar's rectangle without a region made for it.
    bool PaintRects(std::span<const QRect> rects);
    /// Whether lines go straight into the pixels with this pen, raster
    /// operation and bitmap (one-pixel solid pen, copy or exclusive-or, a
    /// true-colour bitmap): a polyline is then exactly the lines of its
    /// segments one after the other.
    [[nodiscard]] bool DrawsThinLines() const;

    /// Answers the previous alignment.
    unsigned SetTextAlign(unsigned align);
    [[nodiscard]] unsigned GetTextAlign() const { return m_textAlign; }
    [[nodiscard]] TextMetrics GetTextMetrics() const;
    /// The face that the selected font resolved to.
    [[nodiscard]] QString GetTextFace() const;
    /// One line of text in the text colour, on a box of the background
    /// colour when the background mode is opaque, turned counter-clockwise
    /// by the font's escapement about its reference point: the current
    /// position with kTaUpdateCp (which then moves along the text past it),
    /// else the rectangle's top left. Text ignores the exclusive-or pen.
    /// With kDtCalcRect nothing is drawn: the rectangle gets the unturned
    /// width and height of the text from its top left. Answers the height.
    int DrawText(const QString& text, RECT& rect, unsigned format);

private:
    /// Runs a drawing on a painter over the bitmap, set up with the clip, the
    /// raster operation, the pen, the brush and the background. The drawing
    /// leaves the painter's state as it found it (save and restore around
    /// any change): a kept painter goes on to the next drawing.
    bool Paint(bool withPen, bool withBrush, const std::function<void(QPainter&)>& draw);

    /// Sets up `painter` with the clip, the raster operation, the pen, the
    /// brush and the background.
    void Prepare(QPainter& painter, bool withPen, bool withBrush) const;

    /// Lines in a solid pen one pixel wide, copy or exclusive-or, on a
    /// true-colour bitmap go straight into its pixels by the old system's
    /// rule: every pixel along the major axis from the start up to the end
    /// (left out), the exact offset across rounded half up. Draws the lines
    /// through the points so and answers true; false, drawing nothing, for
    /// any other pen, raster operation, bitmap or a page, and for points too
    /// far out for exact integer steps.
    bool DrawThinLines(std::span<const POINT> points);
    /// A horizontal or vertical line in a solid pen 2 to 8 pixels wide, in
    /// the copy raster operation on a true-colour bitmap, goes straight into
    /// its pixels as the shape QPainter draws for that pen, direction and
    /// length, learned once per drawing thread by drawing it: answers true.
    /// False, drawing nothing, for anything else, for ends far out and for
    /// a shape that blends.
    bool DrawStraightWideLine(const QPoint& from, const QPoint& to);
    /// A solid brush in the copy raster operation on a true-colour bitmap
    /// fills the pixels of the rectangles, which do not overlap, (within
    /// the clip) straight: answers true; false, drawing nothing, for any
    /// other brush, operation, bitmap or a page.
    bool FillSolidRects(std::span<const QRect> rects);

    /// Calls `draw` with each part of the bitmap within the clip (the whole
    /// bitmap without one); the parts do not overlap. A template, so that a
    /// drawing's lambda is called in place, without a heap copy of its
    /// captures for every line.
    template <typename Draw>
    void ForEachClipPart(const Draw& draw) const
    {
        const QRect bitmap = m_bitmap->image.rect();
        if (!m_clip) {
            draw(bitmap);
            return;
        }
        for (const QRect& rect : *m_clip) {
            draw(rect.intersected(bitmap));
        }
    }

    /// The kept painter on the image, opened when there is none or the
    /// image is no longer the one it paints; null when it cannot open.
    QPainter* KeptPainterOn(QImage& image);
    /// Prepare for the kept painter: sets only what changed since the last
    /// drawing.
    void PrepareKept(bool withPen, bool withBrush);

    /// The painter kept by KeepPainter and what it is set up with.
    struct KeptPainter;

    BitmapHandle m_bitmap;
    QPainter* m_painter = nullptr;
    PageGeometry m_page;
    PenHandle m_pen = StockBlackPen();
    BrushHandle m_brush = StockWhiteBrush();
    FontHandle m_font;
    std::optional<QRegion> m_clip;
    POINT m_position;
    int m_bkMode = kOpaque;
    int m_polyFillMode = kAlternate;
    int m_technology = kDtRasDisplay;
    PaletteHandle m_palette;
    ColorRef m_bkColor = MakeColorRef(255, 255, 255);
    ColorRef m_textColor = MakeColorRef(0, 0, 0);
    int m_stretchMode = kBlackOnWhite;
    int m_rop2 = kR2CopyPen;
    unsigned m_textAlign = kTaNoUpdateCp;
    bool m_keepPainter = false;
    std::unique_ptr<KeptPainter> m_kept;  // declared after the bitmap: ends first
};

}  // namespace plat
