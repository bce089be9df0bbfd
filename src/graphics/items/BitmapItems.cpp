/*
 * Places bitmaps and raster images on a device. A bitmap item only does arithmetic: it carries its
 * world rectangle through a matrix, rounds to pixels, cuts to the clip and scales the remainder
 * back to bitmap pixels. An image item leaves the pixels to its raster display, after checking
 * that the view, port and device can take them. Both hold a counted palette, referenced in the
 * constructor and released in the destructor.
 */
#include "graphics/items/BitmapItems.h"

#include "graphics/geometry/RotatedRect.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/Palette.h"
#include "graphics/paint/PortLock.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/SelectPaletteScope.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPlotter = plat::kDtPlotter;
constexpr int kCharacterStream = plat::kDtCharStream;

/// Nearest whole pixel (floor of value + 0.5), held inside 32 bits.
std::int32_t Round(double value)
{
    // NaN has to be caught here: the clamp would let it through, and its conversion to an integer
    // is undefined. The clamp does the same service for large finite values. Halves go upward, so
    // 2.5 gives 3 and −2.5 gives −2.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(
        std::clamp(std::floor(value + 0.5), -2147483648.0, 2147483647.0));
}

plat::RECT Intersect(const plat::RECT& a, const plat::RECT& b)
{
    plat::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that do not overlap would come out with crossed edges; callers get a default
    // rectangle in their place.
    if (r.IsEmpty()) {
        return {};
    }
    return r;
}

// The shift is subtracted, so passing a rectangle's own left and top gives coordinates counted
// from that corner.
plat::RECT Offset(const plat::RECT& r, std::int32_t dx, std::int32_t dy)
{
    return {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

void AddReference(tPalette* palette)
{
    if (palette != nullptr) {
        palette->AddRef();
    }
}

void ReleaseReference(tPalette* palette)
{
    if (palette != nullptr) {
        (void)palette->Release();
    }
}

}  // namespace

tBitmapItem::tBitmapItem(const tExtents& world,
                         std::int32_t pixelWidth,
                         std::int32_t pixelHeight,
                         tPalette* palette,
                         std::uint8_t tag)
    : m_extents(world)
    , m_pixelWidth(pixelWidth)
    , m_pixelHeight(pixelHeight)
    , m_palette(palette)
    , m_pixelsPerUnitX(1.0)
    , m_pixelsPerUnitY(1.0)
    , m_tag(tag)
{
    AddReference(m_palette);
    const double width = world.x2 - world.x1;
    const double height = world.y2 - world.y1;
    // A width of 200 pixels over 50 world units gives 4 pixels per unit. A zero or negative extent
    // keeps the factor 1.0 and avoids the division.
    if (width > 0.0) {
        m_pixelsPerUnitX = pixelWidth / width;
    }
    if (height > 0.0) {
        m_pixelsPerUnitY = pixelHeight / height;
    }
}

tBitmapItem::~tBitmapItem()
{
    ReleaseReference(m_palette);
}

tItem* tBitmapItem::QueryType(std::uint16_t type)
{
    return type == kBitmapItemType ? this : tItem::QueryType(type);
}

std::uint16_t tBitmapItem::GetType() const
{
    return kBitmapItemType;
}

bool tBitmapItem::GetExtents(const tViewTransform& /*transform*/,
                             tExtents& extents,
                             bool /*world*/) const
{
    if (m_extents.IsEmpty()) {
        return false;
    }
    extents = m_extents;
    return true;
}

bool tBitmapItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    return m_extents.Intersects(rect);
}

bool tBitmapItem::ComputeBlitRects(const tMatrix& worldToDevice,
                                   const plat::RECT& clip,
                                   plat::RECT& source,
                                   plat::RECT& destination) const
{
    if (m_extents.IsEmpty()) {
        return false;
    }
    const tRotatedRect world(m_extents.x1, m_extents.y1, m_extents.x2 - m_extents.x1,
                             m_extents.y2 - m_extents.y1, 0.0, false);
    tExtents device(1);
    // All four corners go through the matrix because a flip or a rotation changes which of them is
    // leftmost or topmost. Under a rotation the result is the upright box around the turned
    // bitmap.
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF c = world.GetCorner(corner);
        const QPointF d = worldToDevice.TransformPoint(c.x(), c.y());
        device.IncludePoint(d.x(), d.y());
    }
    const plat::RECT r{Round(device.x1), Round(device.y1), Round(device.x2), Round(device.y2)};
    // A bitmap thinner than a pixel can vanish in rounding: edges at 10.2 and 10.4 both give 10.
    // Leaving here also keeps the divisors below above zero.
    if (r.right <= r.left || r.bottom <= r.top) {
        return false;
    }
    destination = Intersect(r, clip);
    if (destination.IsEmpty()) {
        return false;
    }
    // The scale comes from the uncut rectangle r, so clipping selects pixels without stretching
    // them. With 100 bitmap pixels across device x 100 to 300 and a clip from 150 to 250, the
    // relative range is 50 to 150, sx is 0.5 and the source runs from 25 to 75.
    const plat::RECT relative = Offset(destination, r.left, r.top);
    // Widening to double before the subtraction matters: Round can return both ends of the 32-bit
    // range, whose difference does not fit in 32 bits.
    const double sx = static_cast<double>(m_pixelWidth) / (static_cast<double>(r.right) - r.left);
    const double sy = static_cast<double>(m_pixelHeight) / (static_cast<double>(r.bottom) - r.top);
    source = {Round(relative.left * sx), Round(relative.top * sy), Round(relative.right * sx),
              Round(relative.bottom * sy)};
    return true;
}

// ---------------------------------------------------------------------------

tImageItem::tImageItem(std::unique_ptr<tRasterDisplay> layer,
                       tPalette* palette,
                       std::int32_t option)
    : m_layer(std::move(layer))
    , m_palette(palette)
    , m_option(option)
{
    AddReference(m_palette);
}

tImageItem::~tImageItem()
{
    ReleaseReference(m_palette);
}

tItem* tImageItem::QueryType(std::uint16_t type)
{
    return type == kImageItemType ? this : tItem::QueryType(type);
}

std::uint16_t tImageItem::GetType() const
{
    return kImageItemType;
}

bool tImageItem::GetExtents(const tViewTransform& /*transform*/,
                            tExtents& extents,
                            bool /*world*/) const
{
    if (!m_layer) {
        return false;
    }
    extents.SetCorners(m_layer->GetWorldMin(), m_layer->GetWorldMax());
    extents.Normalize(0);
    return true;
}

bool tImageItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    tExtents extents;
    // Without a display GetExtents fails and the local box is not consulted.
    return GetExtents(transform, extents, false) && extents.Intersects(rect);
}

void tImageItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (erase || !m_layer || !HitTestInView(view, rect)) {
        return;
    }
    tPort* const port = view.PeekPort();
    if (port == nullptr || port->GetHDC() == nullptr) {
        return;
    }
    const int technology = port->GetTechnology();
    if (technology == kPlotter || technology == kCharacterStream) {
        return;
    }
    plat::DeviceContext& dc = *port->GetHDC();
    // The scope object is a local of Draw, so it stays alive while the display draws below.
    tSelectPaletteScope palette(m_palette, false);
    (void)palette.Select(dc);
    const std::int32_t result = m_layer->Draw(view.ClientWorldRect(), dc, port->GetClientRect(),
                                              m_option, *port, GetPortLock());
    // The flag is written after a completed drawing too, which clears an earlier true. The early
    // returns above leave it as it was.
    if (m_cancelled != nullptr) {
        m_cancelled->store(result == tRasterDisplay::kCancelled);
    }
}

void tImageItem::SetCancelFlag(std::atomic<bool>* cancelled)
{
    // Item and display both keep the bare pointer, so the flag must outlive their use of it or be
    // replaced with null first.
    m_cancelled = cancelled;
    if (m_layer) {
        m_layer->SetCancelFlag(cancelled);
    }
}
