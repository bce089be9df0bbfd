/*
 * Draws a bitmap symbol in device pixels and works out the world area it covers. Look gathers the
 * attributes from the style chain, DevicePixel turns the transformed point into a pixel, and
 * PlaceAt shifts that pixel by the offset to give the box to blit. Draw uses the view the style
 * currently holds, while DrawInRect is handed its view and runs the lookup, repeat check, extents
 * test and blit in one pass. Drawing and repeat check must arrive at the same pixel and
 * rectangles, or the port could skip a blit that differs from its last one.
 */
#include "graphics/paint/BitmapSymbolStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/StyleChain.h"
#include "graphics/paint/StyleDrawing.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

tStyle* tBitmapSymbolStyle::QueryType(std::uint16_t type)
{
    return type == kBitmapSymbolStyle ? this : tPointStyle::QueryType(type);
}

std::unique_ptr<tStyle> tBitmapSymbolStyle::Clone() const
{
    return std::make_unique<tBitmapSymbolStyle>(*this);
}

const tBitmapSymbolStyle* tBitmapSymbolStyle::Setter(std::uint8_t bit) const
{
    // The search starts at this style and tests one flag, so a value set here hides the parent's.
    // The result is null when no style sets it, which callers must check.
    return FirstSetter(this, kBitmapSymbolStyle, [bit](const tBitmapSymbolStyle& style) {
        return (style.m_setFlags & bit) != 0;
    });
}

tBitmapSymbolStyle::tLook tBitmapSymbolStyle::Look() const
{
    // Each attribute is looked up separately, so the bitmap may come from this style and the
    // offset from a parent. Width and height travel with the bitmap, so a size is never paired
    // with another style's bitmap. What no style sets keeps the defaults of tLook.
    tLook look;
    if (const tBitmapSymbolStyle* setter = Setter(kBitmapSet)) {
        look.bitmap = setter->m_bitmap;
        look.width = setter->m_width;
        look.height = setter->m_height;
    }
    if (const tBitmapSymbolStyle* setter = Setter(kOffsetSet)) {
        look.offset = setter->m_offset;
    }
    if (const tBitmapSymbolStyle* setter = Setter(kColorSet)) {
        look.colour = setter->m_colour;
    }
    return look;
}

tBitmapSymbolStyle::tPlace tBitmapSymbolStyle::PlaceAt(const tLook& look, const QPoint& pixel)
{
    // Subtracting the offset puts the hot spot on the pixel: pixel (100, 50) with offset (8, 8)
    // gives the corner (92, 42).
    return {pixel.x() - look.offset.x(), pixel.y() - look.offset.y(), look.width, look.height};
}

bool tBitmapSymbolStyle::DevicePixel(const QPointF& device, QPoint& pixel)
{
    plat::POINT point;
    const bool placed = PointToPixel(device.x(), device.y(), point, kPixelMax, kPixelMin);
    // The pixel is written even when the point could not be placed, so callers must test the
    // result before using it.
    pixel = QPoint(point.x, point.y);
    return placed;
}

tExtents tBitmapSymbolStyle::Extents(const tViewTransform& transform,
                                     double x,
                                     double y,
                                     double z,
                                     bool symbolExtents) const
{
    const tLook look = Look();
    const QPoint offset = look.offset;
    const int w = look.width;
    const int h = look.height;
    if (!symbolExtents) {
        return BoxExtents(look, transform.GetFull().TransformPoint3D(x, y, z),
                          transform.GetInverseFull());
    }
    tExtents extents;
    // The world size of one device pixel, whatever the point's place: a
    // scale taken from the point's own coordinates would shrink the symbol
    // to nothing near an axis, where range walks would miss it.
    const tMatrix& inverse = transform.GetInverseFull();
    const QPointF origin = inverse.TransformPoint3D(0.0, 0.0, 0.0);
    const QPointF step = inverse.TransformPoint3D(1.0, 1.0, 0.0);
    // Subtracting the mapped origin removes the translation and leaves the pixel step alone. The
    // larger axis is taken, so unequal scales give a box that is too big rather than too small.
    const double s = std::max(std::fabs(step.x() - origin.x()), std::fabs(step.y() - origin.y()));
    const double left = x - offset.x() * s;
    const double top = y - offset.y() * s;
    // The far edges name the last pixel, hence w - 1. With x = 100, offset 8, s = 2 and a width of
    // 16, the box runs from 84 to 114.
    extents.Set(left, top, left + (w - 1) * s, top + (h - 1) * s);
    return extents;
}

void tBitmapSymbolStyle::Draw(double x, double y, double z)
{
    tPortView* view = GetPortView();
    if (!IsVisible() || view == nullptr) {
        return;
    }
    const tLook look = Look();
    tPort* const port = view->PeekPort();
    if (look.bitmap == nullptr || !port) {
        return;
    }
    QPoint pixel;
    if (!PlacingPixel(*view, x, y, z, pixel)) {
        return;
    }
    Blit(*port, look, pixel);
    const int mode = GetDrawMode();
    if (mode == 0) {
        return;
    }
    const auto [left, top, w, h] = PlaceAt(look, pixel);
    // The box is already in device pixels, so the frame and the fill get an identity matrix; the
    // view's transform would move it a second time.
    const tMatrix identity;
    const tRotatedRect box(left, top, w, h, 0.0, false);
    if (mode == 2 || mode == 3) {
        DrawRotatedRectFrame(*port, identity, box, mode == 3);
    }
    if (mode == 1 || mode == 3) {
        FillRotatedRect(*port, identity, box);
    }
}

tExtents tBitmapSymbolStyle::BoxExtents(const tLook& look,
                                        const QPointF& device,
                                        const tMatrix& inverse)
{
    const double left = device.x() - look.offset.x();
    const double top = device.y() - look.offset.y();
    tExtents extents;
    // Inclusive edges again: a 16 pixel wide bitmap at left 92 ends at 107. The box is built in
    // device space and only then mapped back to the world.
    extents.Set(left, top, left + look.width - 1, top + look.height - 1);
    return TransformedExtents(extents, inverse);
}

void tBitmapSymbolStyle::Blit(tPort& port, const tLook& look, const QPoint& pixel) const
{
    const auto [left, top, w, h] = PlaceAt(look, pixel);
    // Here the right and bottom edges lie one past the last pixel, unlike those of the extents.
    // The kBehind flag is read from this style itself, not through Setter, so a parent's value has
    // no effect.
    port.BlitPortKeyed(*look.bitmap, {0, 0, w, h}, {left, top, left + w, top + h}, look.colour,
                       (m_setFlags & kBehind) != 0, nullptr);
}

bool tBitmapSymbolStyle::RepeatsBlit(const tPort& port,
                                     const tLook& look,
                                     const QPoint& pixel) const
{
    const auto [left, top, w, h] = PlaceAt(look, pixel);
    // These arguments must stay identical to those in Blit; a change made to one belongs in the
    // other too.
    return port.RepeatsKeyedBlit(*look.bitmap, {0, 0, w, h}, {left, top, left + w, top + h},
                                 look.colour, (m_setFlags & kBehind) != 0, nullptr);
}

void tBitmapSymbolStyle::DrawInRect(tPortView& view,
                                    int drawMode,
                                    const tPoint3& at,
                                    const tExtents& rect)
{
    const tViewTransform* const transform = view.PeekViewport();
    // The single pass below handles mode 0 only; other modes, and a view without a viewport, take
    // the base class's route.
    if (drawMode != 0 || transform == nullptr) {
        tPointStyle::DrawInRect(view, drawMode, at, rect);
        return;
    }
    // What RepeatsLastDrawing, Extents and Draw would each find again.
    const tLook look = Look();
    const QPointF device = transform->GetFull().TransformPoint3D(at.x, at.y, at.z);
    tPort* const port = view.PeekPort();
    QPoint pixel;
    // DevicePixel comes last in the chain, so pixel holds a usable value only when drawn is true.
    const bool drawn = IsVisible() && port && look.bitmap != nullptr && DevicePixel(device, pixel);
    // A repeat ends the work before the extents are mapped back and compared with rect, which
    // saves that cost for symbols falling on the same pixel.
    if (drawn && port->MayRepeatKeyedBlits() && RepeatsBlit(*port, look, pixel)) {
        return;
    }
    if (!BoxExtents(look, device, transform->GetInverseFull()).Intersects(rect)) {
        return;
    }
    // The exact type is compared because a derived class may override Draw, which a direct Blit
    // would bypass. Such a style is called even when drawn is false, since drawn speaks only for
    // the blit made by this class.
    if (typeid(*this) != typeid(tBitmapSymbolStyle)) {
        // A derived style draws for itself.
        BeginDraw(&view, drawMode);
        Draw(at.x, at.y, at.z);
        EndDraw();
    } else if (drawn) {
        Blit(*port, look, pixel);  // Draw in mode 0
    }
}

bool tBitmapSymbolStyle::RepeatsLastDrawing(const tPortView& view,
                                            int drawMode,
                                            double x,
                                            double y,
                                            double z) const
{
    if (drawMode != 0 || !IsVisible()) {
        return false;
    }
    tPort* const port = view.PeekPort();
    if (!port || !port->MayRepeatKeyedBlits()) {
        return false;
    }
    const tLook look = Look();
    if (look.bitmap == nullptr) {
        return false;
    }
    // The pixel and rectangles exactly as Draw makes them.
    QPoint pixel;
    return PlacingPixel(view, x, y, z, pixel) && RepeatsBlit(*port, look, pixel);
}

bool tBitmapSymbolStyle::PlacingPixel(const tPortView& view,
                                      double x,
                                      double y,
                                      double z,
                                      QPoint& pixel) const
{
    // As Draw and RepeatsLastDrawing find it.
    return DevicePixel(view.PeekViewport()->GetFull().TransformPoint3D(x, y, z), pixel);
}

void tBitmapSymbolStyle::SetBitmap(const tBitmap* bitmap)
{
    // The size is copied now, so a bitmap that changes size later must be set again. Null also
    // counts as set: it hides a parent's bitmap and the symbol is not drawn.
    m_bitmap = bitmap;
    m_width = bitmap != nullptr ? bitmap->GetWidth() : 0;
    m_height = bitmap != nullptr ? bitmap->GetHeight() : 0;
    m_setFlags |= kBitmapSet;
}

const tBitmap* tBitmapSymbolStyle::GetBitmap() const
{
    const tBitmapSymbolStyle* setter = Setter(kBitmapSet);
    return setter != nullptr ? setter->m_bitmap : nullptr;
}

int tBitmapSymbolStyle::GetBitmapWidth() const
{
    const tBitmapSymbolStyle* setter = Setter(kBitmapSet);
    return setter != nullptr ? setter->m_width : 0;
}

int tBitmapSymbolStyle::GetBitmapHeight() const
{
    const tBitmapSymbolStyle* setter = Setter(kBitmapSet);
    return setter != nullptr ? setter->m_height : 0;
}

void tBitmapSymbolStyle::SetOffset(int x, int y)
{
    m_offset = QPoint(x, y);
    // The flag, not the value, marks the offset as set, so (0, 0) overrides a parent's offset.
    m_setFlags |= kOffsetSet;
}

QPoint tBitmapSymbolStyle::GetOffset() const
{
    const tBitmapSymbolStyle* setter = Setter(kOffsetSet);
    return setter != nullptr ? setter->m_offset : QPoint();
}

void tBitmapSymbolStyle::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

tColor tBitmapSymbolStyle::GetColor() const
{
    const tBitmapSymbolStyle* setter = Setter(kColorSet);
    return setter != nullptr ? setter->m_colour : tColor();
}

void tBitmapSymbolStyle::SetBehind(bool behind)
{
    // Unlike the other flags this one can be cleared again, and the remaining bits are kept. The
    // cast is needed because the bit operations yield int.
    m_setFlags =
        static_cast<std::uint8_t>(behind ? (m_setFlags | kBehind) : (m_setFlags & ~kBehind));
}
