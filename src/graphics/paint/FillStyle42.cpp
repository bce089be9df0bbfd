/*
 * Fills polygons in one colour, which a style may leave to its parent. Both fill methods stop when
 * DrawingPort gives no port; otherwise they map their points with DevicePolygon and meet in
 * FillDevicePolygon.
 */
#include "graphics/paint/FillStyle42.h"

#include "graphics/paint/PortView.h"

tStyle* tFillStyle42::QueryType(std::uint16_t type)
{
    return type == kSolidFillStyle ? this : tFillStyle::QueryType(type);
}

std::unique_ptr<tStyle> tFillStyle42::Clone() const
{
    return std::make_unique<tFillStyle42>(*this);
}

void tFillStyle42::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

// The flag decides and not the colour value, so a style explicitly set to black ends the search
// instead of passing it to its parent.
tColor tFillStyle42::GetColor() const
{
    // Only a parent of this class is asked: another class keeps other fields.
    for (const tFillStyle42* style = this; style != nullptr;) {
        if ((style->m_setFlags & kColorSet) != 0) {
            return style->m_colour;
        }
        const tStyle* parent = style->GetParent();
        // The cast relies on QueryType answering this type code with a tFillStyle42. A null answer
        // ends the loop.
        style = parent != nullptr
                    ? static_cast<const tFillStyle42*>(parent->QueryType(kSolidFillStyle))
                    : nullptr;
    }
    return {};
}

void tFillStyle42::FillPolygon(const std::vector<QPointF>& points)
{
    if (tPort* const port = DrawingPort()) {
        FillDevicePolygon(*port, DevicePolygon(points, *port));
    }
}

void tFillStyle42::FillPolygon3D(const std::vector<tPoint3>& points)
{
    if (tPort* const port = DrawingPort()) {
        FillDevicePolygon(*port, DevicePolygon(points, *port));
    }
}

void tFillStyle42::FillDevicePolygon(tPort& port, const std::vector<plat::POINT>& polygon)
{
    // The port holds the fill colour as state, so it has to be set before the polygon is drawn.
    port.SetFillColor(ColourFor(port, GetColor()));
    port.Polygon(polygon);
}
