/*
 * Holds the drawing state of a device context and sets or reads single pixels. Output goes to the
 * selected bitmap, or to a printer's page while a painter target is set; SetPixel, GetPixel and
 * GetDeviceCaps each choose between the two by testing m_painter. The colours, modes and drawing
 * objects are swapped by exchange, so a caller gets the old value back and can restore it
 * afterwards. Whatever m_kept holds is dropped whenever the bitmap or the painter target changes.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/KeptPainter.h"

#include <QColor>
#include <QPainter>

#include <cmath>
#include <utility>

namespace plat {
namespace {

/// A colour as a bit of a monochrome device bitmap: light colours are 1
/// (white), dark ones 0.
int MonoBit(ColorRef colour)
{
    // qGray weighs green most and blue least: yellow gives 215 and so 1, but pure green gives 127
    // and so 0.
    return qGray(ColorRefToQRgb(colour)) >= 128 ? 1 : 0;
}

/// The nearest entry of an indexed image's colour table.
int NearestIndex(const QImage& image, QRgb rgb)
{
    const QList<QRgb> table = image.colorTable();
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - qRed(rgb);
        const int dg = qGreen(table[i]) - qGreen(rgb);
        const int db = qBlue(table[i]) - qBlue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of equally near entries. An empty table gives
        // index 0.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// Starts with a one-pixel bitmap because the pixel and capability methods use m_bitmap without a
// null check; SelectBitmap refuses null for the same reason.
DeviceContext::DeviceContext()
    : m_bitmap(CreateMonochromeBitmap(1, 1))
{}

DeviceContext::~DeviceContext() = default;

BitmapHandle DeviceContext::SelectBitmap(BitmapHandle bitmap)
{
    if (!bitmap) {
        return nullptr;
    }
    // Must come before the exchange: the caller may release the returned bitmap at once, and
    // nothing kept may outlive it.
    m_kept.reset();
    return std::exchange(m_bitmap, std::move(bitmap));
}

void DeviceContext::KeepPainter(bool keep)
{
    m_keepPainter = keep;
    if (!keep) {
        m_kept.reset();
    }
}

// A null painter switches output back to the bitmap. The painter is only pointed to, so it must
// stay alive while it is the target.
void DeviceContext::SetPainterTarget(QPainter* painter, const PageGeometry& page)
{
    m_kept.reset();
    m_painter = painter;
    m_page = page;
    // A resolution of zero or less becomes 96, so GetDeviceCaps reports a positive one for a page.
    m_page.dpiX = page.dpiX > 0 ? page.dpiX : 96;
    m_page.dpiY = page.dpiY > 0 ? page.dpiY : 96;
}

ColorRef DeviceContext::SetBkColor(ColorRef colour)
{
    return std::exchange(m_bkColor, colour);
}

ColorRef DeviceContext::SetTextColor(ColorRef colour)
{
    return std::exchange(m_textColor, colour);
}

int DeviceContext::SetStretchBltMode(int mode)
{
    return std::exchange(m_stretchMode, mode);
}

int DeviceContext::SetROP2(int mode)
{
    return std::exchange(m_rop2, mode);
}

// Returns the colour the pixel ends up with, which may differ from the one asked for, or
// kInvalidColor when nothing is drawn. Of the ROP2 modes only kR2XorPen is treated specially, and
// only on a bitmap; the others overwrite.
ColorRef DeviceContext::SetPixel(int x, int y, ColorRef colour)
{
    if (m_painter != nullptr) {
        if (!m_painter->isActive() || (m_clip && !m_clip->contains(QPoint(x, y)))) {
            return kInvalidColor;
        }
        m_painter->save();
        // The context's own clip was tested above, so the painter's clipping is switched off for
        // this one pixel and restored afterwards.
        m_painter->setClipping(false);
        m_painter->fillRect(QRect(x, y, 1, 1), QColor::fromRgb(ColorRefToQRgb(colour)));
        m_painter->restore();
        return colour;
    }
    QImage& image = m_bitmap->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()
        || (m_clip && !m_clip->contains(QPoint(x, y)))) {
        return kInvalidColor;
    }
    const bool xorPen = m_rop2 == kR2XorPen;
    if (m_bitmap->IsMonochromeDevice()) {
        // Eight pixels share a byte, leftmost in the high bit: x = 10 is byte 1, mask 0x20.
        uchar& byte = image.scanLine(y)[x >> 3];
        const auto mask = static_cast<uchar>(0x80u >> (x & 7));
        const bool old = (byte & mask) != 0;
        // For single bits, "differs" is XOR: a light colour flips the pixel and a dark one leaves
        // it.
        const bool bit = xorPen ? (old != (MonoBit(colour) != 0)) : MonoBit(colour) != 0;
        byte = static_cast<uchar>(bit ? (byte | mask) : (byte & ~mask));
        return GetPixel(x, y);
    }
    QRgb rgb = ColorRefToQRgb(colour);
    if (image.format() == QImage::Format_RGB32) {
        // The map's dots: straight into the row, and the colour set is the
        // colour asked for.
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
        *pixel = 0xFF000000u | ((xorPen ? *pixel ^ rgb : rgb) & 0x00FFFFFFu);
        return QRgbToColorRef(*pixel);
    }
    if (xorPen) {
        // XOR of two opaque values clears the alpha byte, so it is set again. The mix is made on
        // colours, not on table indices.
        rgb = 0xFF000000u | ((image.pixel(x, y) ^ rgb) & 0x00FFFFFFu);
    }
    // For these formats setPixel takes a colour table index instead of a colour.
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono) {
        image.setPixel(x, y, static_cast<uint>(NearestIndex(image, rgb)));
    } else {
        image.setPixel(x, y, rgb);
    }
    return GetPixel(x, y);
}

// A page cannot be read back. On a bitmap the clip region is not consulted, unlike in SetPixel.
ColorRef DeviceContext::GetPixel(int x, int y) const
{
    if (m_painter != nullptr) {
        return kInvalidColor;
    }
    const QImage& image = m_bitmap->image;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return kInvalidColor;
    }
    return QRgbToColorRef(image.pixel(x, y));
}

PaletteHandle DeviceContext::SelectPalette(PaletteHandle palette, bool /*forceBackground*/)
{
    return std::exchange(m_palette, std::move(palette));
}

// Null leaves the current pen in place and returns null; SelectBrush does the same, while
// SelectFont and SelectPalette accept null.
PenHandle DeviceContext::SelectPen(PenHandle pen)
{
    return pen ? std::exchange(m_pen, std::move(pen)) : nullptr;
}

BrushHandle DeviceContext::SelectBrush(BrushHandle brush)
{
    return brush ? std::exchange(m_brush, std::move(brush)) : nullptr;
}

FontHandle DeviceContext::SelectFont(FontHandle font)
{
    return std::exchange(m_font, std::move(font));
}

int DeviceContext::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}

int DeviceContext::SetPolyFillMode(int mode)
{
    return std::exchange(m_polyFillMode, mode);
}

// Sizes, offsets and resolutions come from the page geometry while a painter target is set,
// otherwise from the bitmap, which has no margins. An unknown index gives 0.
int DeviceContext::GetDeviceCaps(int index) const
{
    const QImage& image = m_bitmap->image;
    const bool page = m_painter != nullptr;
    switch (index) {
    case kCapTechnology:
        return m_technology;
    case kCapHorzRes:
        return page ? m_page.size.width() : image.width();
    case kCapVertRes:
        return page ? m_page.size.height() : image.height();
    case kCapPhysicalWidth:
        return page ? m_page.paper.width() : image.width();
    case kCapPhysicalHeight:
        return page ? m_page.paper.height() : image.height();
    case kCapPhysicalOffsetX:
        return page ? m_page.offset.x() : 0;
    case kCapPhysicalOffsetY:
        return page ? m_page.offset.y() : 0;
    case kCapNumColors:
        return -1;  // more than a palette holds
    case kCapRasterCaps:
        return 0x0001 | 0x0008 | 0x0800;  // bit blits, bitmaps over 64 kB, stretch blits
    case kCapLogPixelsX:
        if (page) {
            return m_page.dpiX;
        }
        // Dots per metre to dots per inch. Rounding matters: 3779 gives 95.99, which truncation
        // would turn into 95 instead of 96.
        return static_cast<int>(std::lround(image.dotsPerMeterX() * 0.0254));
    case kCapLogPixelsY:
        if (page) {
            return m_page.dpiY;
        }
        return static_cast<int>(std::lround(image.dotsPerMeterY() * 0.0254));
    default:
        return 0;
    }
}

// Only records the new position and returns the previous one; nothing is drawn.
POINT DeviceContext::MoveTo(int x, int y)
{
    return std::exchange(m_position, POINT{x, y});
}

}  // namespace plat
