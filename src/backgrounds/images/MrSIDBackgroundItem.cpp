/*
 * Draws a MrSID image by decoding, at each draw, the part in view at the size of the pixels it
 * will cover. Draw leaves early where nothing can be shown, then finds the target rectangle, turns
 * it back into world coordinates for the decoder and hands the result to the port. The item itself
 * keeps no decoded pixels between draws.
 */
#include "backgrounds/images/MrSIDBackgroundItem.h"

#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/PortView.h"
#include "platform/gdi/Dib.h"
#include "readers/image/SidImage.h"
#include "resources/ResourceIds.h"

tMrSIDBackgroundItem::tMrSIDBackgroundItem(std::unique_ptr<CSidImage> image,
                                           const tExtents& world,
                                           std::int32_t pixelWidth,
                                           std::int32_t pixelHeight,
                                           tPalette* palette,
                                           std::uint8_t tag)
    : tBitmapItem(world, pixelWidth, pixelHeight, palette, tag)
    , m_image(std::move(image))
{}

tMrSIDBackgroundItem::~tMrSIDBackgroundItem() = default;

int tMrSIDBackgroundItem::MrSIDUnavailableTextId()
{
    return str::kMessageMrSIDUnavailable;
}

tItem* tMrSIDBackgroundItem::QueryType(std::uint16_t type)
{
    return type == kType ? this : tBitmapItem::QueryType(type);
}

void tMrSIDBackgroundItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    // These tests come before the decoding, so that an erase, an unopened image or an item outside
    // the rectangle costs little.
    if (erase || !m_image || !m_image->IsOpen() || !HitTestInView(view, rect)) {
        return;
    }
    const tRefHandle<tPort> port = view.GetPort();
    if (!port) {
        return;
    }
    const int technology = port->GetTechnology();
    if (technology == plat::kDtPlotter || technology == plat::kDtCharStream) {
        return;
    }
    plat::RECT source;
    plat::RECT destination;
    if (!ComputeBlitRects(view.GetViewport()->GetFull(), port->GetClientRect(), source,
                          destination)) {
        return;
    }
    // The world rectangle the destination's pixels show, on a printer at
    // the printer's resolution.
    const tExtents world = view.PixelRectToWorldExtents(destination.left, destination.top,
                                                        destination.right, destination.bottom);
    // A destination from 100 to 740 across asks the decoder for 640 columns, whatever the full
    // image's width.
    const int width = destination.right - destination.left;
    const int height = destination.bottom - destination.top;
    const plat::BitmapHandle decoded =
        m_image->DecodeToDIB(world.x1, world.y1, world.x2, world.y2, width, height);
    if (!decoded) {
        return;
    }
    // Taken from the bitmap rather than from the size asked for, so the whole picture is used even
    // if the two differ.
    const plat::RECT decodedRect{0, 0, decoded->Width(), decoded->Height()};
    // A printer gets the bits themselves, stretched and without the mask that the screen's path
    // below uses.
    if (technology == plat::kDtRasPrinter) {
        const std::vector<std::uint8_t> packed = plat::GetDIBits(*decoded);
        port->StretchDIB(packed, decodedRect, destination, GetPalette());
        return;
    }
    tBitmap bitmap;
    if (bitmap.Attach(decoded)) {
        port->BlitPortMasked(bitmap, decodedRect, destination, GetPalette());
    }
}
