/*
 * Draws a point as a single pixel and reports the area that its size covers. Draw goes from world
 * coordinates through the full matrix to a pixel and uses only the colour, while Extents uses only
 * the space and the size. Each attribute comes from the nearest marker up the parent chain that
 * has its flag set, or a default when none has.
 */
#include "graphics/paint/MarkerStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/StyleChain.h"
#include "graphics/paint/StyleDrawing.h"

tStyle* tMarkerStyle::QueryType(std::uint16_t type)
{
    return type == kMarkerStyle ? this : tPointStyle::QueryType(type);
}

std::unique_ptr<tStyle> tMarkerStyle::Clone() const
{
    return std::make_unique<tMarkerStyle>(*this);
}

const tMarkerStyle* tMarkerStyle::Setter(std::uint8_t bit) const
{
    return FirstSetter(this, kMarkerStyle,
                       [bit](const tMarkerStyle& style) { return (style.m_setFlags & bit) != 0; });
}

// The size reaches out to both sides: a centre of (10, 20) and a size of 3 give 7 to 13 by 17 to
// 23. The way back must use the inverse of the same space, or the square would land elsewhere.
tExtents tMarkerStyle::Extents(const tViewTransform& transform,
                               double x,
                               double y,
                               double z,
                               bool /*symbolExtents*/) const
{
    const int space = GetSpace();
    const double size = GetSize();
    const QPointF centre = transform.GetForward(space).TransformPoint3D(x, y, z);
    tExtents square;
    square.Set(centre.x() - size, centre.y() - size, centre.x() + size, centre.y() + size);
    return TransformedExtents(square, transform.GetInverse(space));
}

void tMarkerStyle::Draw(double x, double y, double z)
{
    tPortView* view = GetPortView();
    if (!IsVisible() || view == nullptr) {
        return;
    }
    tPort* const port = view->PeekPort();
    if (!port) {
        return;
    }
    // The marker's own turn and scale act about the point itself, which
    // they leave in place: the point's pixel is that of the full product.
    const QPointF device = view->PeekViewport()->GetFull().TransformPoint3D(x, y, z);
    plat::POINT pixel;
    // The range is checked before the client rectangle because a device coordinate may be too
    // large for a pixel.
    if (!PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        return;
    }
    const plat::RECT client = port->GetClientRect();
    // Right and bottom are exclusive: with a right edge of 100, the last column drawn is 99.
    if (pixel.x < client.left || pixel.x >= client.right || pixel.y < client.top
        || pixel.y >= client.bottom) {
        return;
    }
    port->SetPixel(pixel.x, pixel.y, GetDrawMode() != 0 ? port->GetBackgroundColor() : GetColor());
}

// Setting 0 explicitly still counts as set and hides a parent's space.
void tMarkerStyle::SetSpace(int space)
{
    m_space = space;
    m_setFlags |= kSpaceSet;
}

int tMarkerStyle::GetSpace() const
{
    const tMarkerStyle* setter = Setter(kSpaceSet);
    return setter != nullptr ? setter->m_space : 0;
}

void tMarkerStyle::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

tColor tMarkerStyle::GetColor() const
{
    const tMarkerStyle* setter = Setter(kColorSet);
    return setter != nullptr ? setter->m_colour : tColor();
}

void tMarkerStyle::SetSize(double size)
{
    m_size = size;
    m_setFlags |= kSizeSet;
}

double tMarkerStyle::GetSize() const
{
    const tMarkerStyle* setter = Setter(kSizeSet);
    return setter != nullptr ? setter->m_size : 0.0;
}

void tMarkerStyle::SetAngle(double angle)
{
    m_angle = angle;
    m_setFlags |= kAngleSet;
}

double tMarkerStyle::GetAngle() const
{
    const tMarkerStyle* setter = Setter(kAngleSet);
    return setter != nullptr ? setter->m_angle : 0.0;
}
