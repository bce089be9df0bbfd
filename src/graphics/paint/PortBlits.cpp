#include "graphics/paint/Bitmap.h"
#include "graphics/paint/DibFunctions.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortLock.h"
#include "graphics/paint/SelectPaletteScope.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/SysColors.h"

#include <QImage>
#include <QRegion>

#include <optional>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The ports' bitmap copies and DIB drawing, under the port lock but for the
// keyed copy of a true-colour symbol into a true-colour picture.

namespace {

/// The bitmap in RGB32 with every pixel that is not the key colour in the
/// colour given.
plat::BitmapHandle Recoloured(const plat::GdiBitmap& source,
                              const tColor& key,
                              const tColor& colour)
{
    auto bitmap = std::make_shared<plat::GdiBitmap>();
    bitmap->image = source.image.convertToFormat(QImage::Format_RGB32);
    bitmap->bitsPerPixel = 32;
    if (bitmap->image.isNull()) {
        return nullptr;
    }
    const QRgb keyRgb = plat::ColorRefToQRgb(key.ToColorRef()) & 0x00FFFFFFU;
    const QRgb paint = 0xFF000000U | plat::ColorRefToQRgb(colour.ToColorRef());
    QImage& image = bitmap->image;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] & 0x00FFFFFFU) != keyRgb) {
                row[x] = paint;
            }
        }
    }
    return bitmap;
}

int Width(const plat::RECT& r)
{
    return r.right - r.left;
}

int Height(const plat::RECT& r)
{
    return r.bottom - r.top;
}

/// A memory context with a new bitmap of the kind selected; the bitmap is
/// null when it could not be made.
struct WorkBitmap
{
    WorkBitmap(plat::BitmapHandle b)
        : bitmap(std::move(b))
    {
        if (bitmap) {
            dc.SelectBitmap(bitmap);
        }
    }
    plat::BitmapHandle bitmap;
    plat::DeviceContext dc;
};

/// Copies or stretches `sourceRect` of `source` onto `destinationRect`.
bool DrawRect(plat::DeviceContext& destination,
              const plat::RECT& destinationRect,
              plat::DeviceContext& source,
              const plat::RECT& sourceRect,
              std::uint32_t rop)
{
    if (Width(sourceRect) == Width(destinationRect)
        && Height(sourceRect) == Height(destinationRect)) {
        return plat::BitBlt(destination, destinationRect.left, destinationRect.top,
                            Width(destinationRect), Height(destinationRect), source,
                            sourceRect.left, sourceRect.top, rop);
    }
    destination.SetStretchBltMode(plat::kColorOnColor);
    return plat::StretchBlt(destination, destinationRect.left, destinationRect.top,
                            Width(destinationRect), Height(destinationRect), source,
                            sourceRect.left, sourceRect.top, Width(sourceRect), Height(sourceRect),
                            rop);
}

/// One row of a keyed copy: the pixels other than the key, made opaque;
/// the rows are of two images, which never overlap. A symbol's pixels are
/// mostly in stretches of one kind, so four at a time they are written
/// without reading the picture, or passed over; only four that mix the key
/// and other colours read the picture's pixels to keep them. The picture is
/// large and seldom in the cache: what it is not asked for, it does not
/// wait for.
void CopyKeyedRow(const QRgb* __restrict in, QRgb* __restrict out, int n, QRgb key)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000U));
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 4 <= n; i += 4) {
        const __m128i colour =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), colours);
        const __m128i keyed = _mm_cmpeq_epi32(colour, keys);
        const int mask = _mm_movemask_epi8(keyed);
        if (mask == 0xFFFF) {
            continue;
        }
        __m128i pixels = _mm_or_si128(colour, opaque);
        if (mask != 0) {
            const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
            pixels = _mm_or_si128(_mm_and_si128(keyed, kept), _mm_andnot_si128(keyed, pixels));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels);
    }
#endif
    for (; i < n; ++i) {
        const QRgb colour = in[i] & 0x00FFFFFFU;
        if (colour != key) {
            out[i] = 0xFF000000U | colour;
        }
    }
}

/// The common case on the screen: a picture of the destination's size onto
/// a true-colour bitmap. The source's pixels other than the key are copied
/// straight, within the bitmap and the clip region — what the mask blits
/// make, without their work bitmaps. False when the case does not apply.
bool CopyKeyedPixels(plat::DeviceContext& destination,
                     const tBitmap& source,
                     const plat::RECT& sourceRect,
                     const plat::RECT& destinationRect,
                     const tColor& key)
{
    const plat::BitmapHandle& target = destination.GetBitmap();
    const plat::BitmapHandle& from = source.GetHandle();
    const int w = destinationRect.right - destinationRect.left;
    const int h = destinationRect.bottom - destinationRect.top;
    if (destination.GetPainterTarget() != nullptr || !target || !from
        || target->IsMonochromeDevice() || target->image.format() != QImage::Format_RGB32
        || from->image.format() != QImage::Format_RGB32 || sourceRect.right - sourceRect.left != w
        || sourceRect.bottom - sourceRect.top != h
        || destination.GetDeviceCaps(plat::kCapNumColors) == 2) {
        return false;
    }
    QImage& image = target->image;
    const QImage& pixels = from->image;
    const QRgb keyRgb = plat::ColorRefToQRgb(key.ToColorRef()) & 0x00FFFFFFu;
    const int dx = sourceRect.left - destinationRect.left;
    const int dy = sourceRect.top - destinationRect.top;
    // Within the destination, the bitmap and the source's pixels; the clip
    // region's rectangles, which never overlap, cut it further.
    const QRect bounds = QRect(destinationRect.left, destinationRect.top, w, h) & image.rect()
                         & QRect(-dx, -dy, pixels.width(), pixels.height());
    if (bounds.isEmpty()) {
        return true;
    }
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const uchar* const sourceBits = pixels.constBits();
    const qsizetype sourceStride = pixels.bytesPerLine();
    const auto copy = [&](const QRect& part) {
        // In locals: the rows' stores cannot change them, so they are not
        // read again for every row.
        const QRgb keyed = keyRgb;
        const int n = part.width();
        const uchar* in = sourceBits + (part.top() + dy) * sourceStride
                          + static_cast<qsizetype>(part.left() + dx) * 4;
        uchar* out = bits + part.top() * stride + static_cast<qsizetype>(part.left()) * 4;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            CopyKeyedRow(reinterpret_cast<const QRgb*>(in), reinterpret_cast<QRgb*>(out), n, keyed);
            in += sourceStride;
            out += stride;
        }
    };
    const std::optional<QRegion>& clip = destination.GetClipRegion();
    if (!clip) {
        copy(bounds);
    } else {
        for (const QRect& rect : *clip) {
            const QRect part = bounds & rect;
            if (!part.isEmpty()) {
                copy(part);
            }
        }
    }
    return true;
}

}  // namespace

void tPort::BlitPort(const tBitmap& source,
                     const plat::RECT& sourceRect,
                     const plat::RECT& destinationRect,
                     const tPalette* palette)
{
    const std::scoped_lock lock(GetPortLock());
    if (m_dc == nullptr || !source.GetHandle()) {
        return;
    }
    tSelectPaletteScope paletteScope(palette, false);
    paletteScope.Select(*m_dc);
    plat::DeviceContext memory;
    memory.SelectBitmap(source.GetHandle());
    DrawRect(*m_dc, destinationRect, memory, sourceRect, plat::kSrcCopy);
}

void tPort::BlitPortMasked(const tBitmap& source,
                           const plat::RECT& sourceRect,
                           const plat::RECT& destinationRect,
                           const tPalette* palette)
{
    const std::scoped_lock lock(GetPortLock());
    if (m_dc == nullptr || !source.GetHandle()) {
        return;
    }
    tSelectPaletteScope paletteScope(palette, false);
    paletteScope.Select(*m_dc);
    const int w = Width(destinationRect);
    const int h = Height(destinationRect);
    WorkBitmap mask(plat::CreateMonochromeBitmap(w, h));
    WorkBitmap drawn(plat::CreateCompatibleBitmap(w, h));
    WorkBitmap image(plat::CreateCompatibleBitmap(w, h));
    if (!mask.bitmap || !drawn.bitmap || !image.bitmap) {
        return;
    }
    const plat::RECT whole{0, 0, w, h};
    // The mask is 1 where the port shows its background colour.
    plat::BitBlt(mask.dc, 0, 0, w, h, *m_dc, destinationRect.left, destinationRect.top,
                 plat::kSrcCopy);
    plat::BitBlt(drawn.dc, 0, 0, w, h, *m_dc, destinationRect.left, destinationRect.top,
                 plat::kSrcCopy);
    plat::DeviceContext memory;
    memory.SelectBitmap(source.GetHandle());
    DrawRect(image.dc, whole, memory, sourceRect, plat::kSrcCopy);
    // image AND mask, drawing AND NOT mask, OR of the two.
    plat::BitBlt(image.dc, 0, 0, w, h, mask.dc, 0, 0, plat::kSrcAnd);
    plat::BitBlt(mask.dc, 0, 0, w, h, mask.dc, 0, 0, plat::kNotSrcCopy);
    plat::BitBlt(drawn.dc, 0, 0, w, h, mask.dc, 0, 0, plat::kSrcAnd);
    plat::BitBlt(image.dc, 0, 0, w, h, drawn.dc, 0, 0, plat::kSrcPaint);
    plat::BitBlt(*m_dc, destinationRect.left, destinationRect.top, w, h, image.dc, 0, 0,
                 plat::kSrcCopy);
}

void tPort::BlitPortKeyed(const tBitmap& source,
                          const plat::RECT& sourceRect,
                          const plat::RECT& destinationRect,
                          const tColor& key,
                          bool behind,
                          const tPalette* palette)
{
    constexpr plat::ColorRef kBlack = 0x00000000;
    constexpr plat::ColorRef kWhite = 0x00FFFFFF;
    if (m_substitute && source.GetHandle()) {
        // Drawing in one colour: the symbol's opaque pixels take it.
        tBitmap recoloured;
        if (recoloured.Attach(Recoloured(*source.GetHandle(), key, *m_substitute))) {
            const std::optional<tColor> substitute = std::exchange(m_substitute, std::nullopt);
            tPort::BlitPortKeyed(recoloured, sourceRect, destinationRect, key, behind, palette);
            m_substitute = substitute;
        }
        return;
    }
    if (m_dc == nullptr || !source.GetHandle()) {
        return;
    }
    // The common case takes no lock: it reads the symbol's pixels and
    // writes only the picture of this port's context, which its drawing
    // pass holds from the attach to the detach. Many symbols of one pass
    // then cost no lock each.
    if (!behind && CopyKeyedPixels(*m_dc, source, sourceRect, destinationRect, key)) {
        return;
    }
    tBitmap composite;
    {
        const std::scoped_lock lock(GetPortLock());
        tSelectPaletteScope paletteScope(palette, false);
        paletteScope.Select(*m_dc);
        const plat::ColorRef textBefore = m_dc->SetTextColor(kWhite);
        m_dc->SetBkColor(kBlack);
        const int w = Width(destinationRect);
        const int h = Height(destinationRect);
        WorkBitmap mask(plat::CreateMonochromeBitmap(w, h));
        WorkBitmap image(plat::CreateCompatibleBitmap(w, h));
        WorkBitmap drawn(plat::CreateCompatibleBitmap(w, h));
        if (mask.bitmap && image.bitmap && drawn.bitmap) {
            const plat::RECT whole{0, 0, w, h};
            plat::DeviceContext memory;
            memory.SelectBitmap(source.GetHandle());
            memory.SetBkColor(kBlack);
            memory.SetTextColor(kWhite);
            DrawRect(image.dc, whole, memory, sourceRect, plat::kSrcCopy);
            drawn.dc.SetBkColor(kBlack);
            drawn.dc.SetTextColor(kWhite);
            plat::BitBlt(drawn.dc, 0, 0, w, h, *m_dc, destinationRect.left, destinationRect.top,
                         plat::kSrcCopy);
            std::uint32_t combine = plat::kSrcPaint;
            if (m_dc->GetDeviceCaps(plat::kCapNumColors) == 2) {
                // A two-colour device: the key is white or it is not.
                combine = key == tColor::FromPalette(1) ? plat::kSrcAnd : plat::kSrcPaint;
            } else {
                // The mask is 1 where the source shows the key colour: there
                // the drawing stays and the source turns black.
                image.dc.SetBkColor(key.ToColorRef());
                plat::BitBlt(mask.dc, 0, 0, w, h, image.dc, 0, 0, plat::kSrcCopy);
                drawn.dc.SetBkColor(kWhite);
                drawn.dc.SetTextColor(kBlack);
                plat::BitBlt(drawn.dc, 0, 0, w, h, mask.dc, 0, 0, plat::kSrcAnd);
                image.dc.SetBkColor(kBlack);
                image.dc.SetTextColor(kWhite);
                plat::BitBlt(image.dc, 0, 0, w, h, mask.dc, 0, 0, plat::kSrcAnd);
                drawn.dc.SetBkColor(kBlack);
                drawn.dc.SetTextColor(kWhite);
            }
            plat::BitBlt(drawn.dc, 0, 0, w, h, image.dc, 0, 0, combine);
            if (!behind) {
                plat::BitBlt(*m_dc, destinationRect.left, destinationRect.top, w, h, drawn.dc, 0, 0,
                             plat::kSrcCopy);
            }
            composite.Attach(drawn.bitmap);
        }
        // The port's own colours again (not the system's window colours):
        // later opaque hatches, text and the masked copy below read them.
        m_dc->SetBkColor(m_background);
        m_dc->SetTextColor(textBefore);
    }
    if (behind && composite.GetHandle()) {
        BlitPortMasked(composite, {0, 0, composite.GetWidth(), composite.GetHeight()},
                       destinationRect, palette);
    }
}

void tPort::StretchDIB(std::span<const std::uint8_t> packed,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       const tPalette* palette)
{
    const std::scoped_lock lock(GetPortLock());
    if (m_dc == nullptr || packed.empty()) {
        return;
    }
    // The rows follow the colour table as the header sizes it (biClrUsed
    // entries when given), read within the block.
    const std::optional<plat::DibView> dib = plat::ReadPackedDib(packed);
    if (!dib) {
        return;
    }
    tSelectPaletteScope paletteScope(palette, false);
    paletteScope.Select(*m_dc);
    // The decoded image has its top row first, as the source rectangle counts.
    plat::DeviceContext memory;
    memory.SelectBitmap(plat::CreateDIBitmap(*dib));
    m_dc->SetStretchBltMode(plat::kColorOnColor);
    plat::StretchBlt(*m_dc, destinationRect.left, destinationRect.top, Width(destinationRect),
                     Height(destinationRect), memory, sourceRect.left, sourceRect.top,
                     Width(sourceRect), Height(sourceRect), plat::kSrcCopy);
}

void tPort::DrawDIBFrom(tBitmapSource& source,
                        const plat::RECT& sourceRect,
                        const plat::RECT& destinationRect,
                        const tPalette* palette)
{
    const std::scoped_lock lock(GetPortLock());
    const tPackedDib packed = source.GetDIB(palette);
    StretchDIB(packed, sourceRect, destinationRect, palette);
}

bool tPort::BlitToDC(plat::DeviceContext& /*destination*/,
                     const plat::RECT& /*sourceRect*/,
                     const plat::RECT& /*destinationRect*/,
                     std::uint32_t /*rop*/)
{
    // Only a port over a memory context has pixels to give.
    return false;
}

bool tPort::BlitToPort(tPort& destination,
                       const plat::RECT& sourceRect,
                       const plat::RECT& destinationRect,
                       std::uint32_t rop)
{
    if (destination.GetHDC() == nullptr) {
        return false;
    }
    return BlitToDC(*destination.GetHDC(), sourceRect, destinationRect, rop);
}
