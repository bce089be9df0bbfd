/*
 * Fills polygons with a hatch whose colour, pattern and transparency are each inherited
 * separately. The setters mark an attribute in a bit mask, and the getters use Setter to find the
 * nearest style with that bit. Both fill methods map their points and meet in FillDevicePolygon,
 * which loads the port before filling.
 */
#include "graphics/paint/FillStyle43.h"

#include "graphics/paint/PortView.h"

tStyle* tFillStyle43::QueryType(std::uint16_t type)
{
    return type == kHatchedFillStyle ? this : tFillStyle::QueryType(type);
}

std::unique_ptr<tStyle> tFillStyle43::Clone() const
{
    // The copy takes the set flags along, so attributes that were inherited stay unset in the
    // clone.
    return std::make_unique<tFillStyle43>(*this);
}

void tFillStyle43::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

void tFillStyle43::SetHatch(std::int32_t hatch)
{
    m_hatch = hatch;
    m_setFlags |= kHatchSet;
}

void tFillStyle43::SetTransparent(bool transparent)
{
    // Setting false still marks the attribute, so an explicitly opaque style overrides a
    // transparent parent.
    m_transparent = transparent ? 1 : 0;
    m_setFlags |= kTransparentSet;
}

// Tests one bit at a time: a style with only the hatch set has flags 2, so a search for the colour
// (2 & 1 = 0) moves on to its parent.
const tFillStyle43* tFillStyle43::Setter(std::uint8_t flag) const
{
    // Only a parent of this class is asked: another class keeps other fields.
    for (const tFillStyle43* style = this; style != nullptr;) {
        if ((style->m_setFlags & flag) != 0) {
            return style;
        }
        const tStyle* parent = style->GetParent();
        style = parent != nullptr
                    ? static_cast<const tFillStyle43*>(parent->QueryType(kHatchedFillStyle))
                    : nullptr;
    }
    return nullptr;
}

tColor tFillStyle43::GetColor() const
{
    const tFillStyle43* style = Setter(kColorSet);
    return style != nullptr ? style->m_colour : tColor();
}

std::int32_t tFillStyle43::GetHatch() const
{
    const tFillStyle43* style = Setter(kHatchSet);
    return style != nullptr ? style->m_hatch : 0;
}

bool tFillStyle43::GetTransparent() const
{
    const tFillStyle43* style = Setter(kTransparentSet);
    return style != nullptr && style->m_transparent != 0;
}

void tFillStyle43::FillPolygon(const std::vector<QPointF>& points)
{
    if (tPort* const port = DrawingPort()) {
        FillDevicePolygon(*port, DevicePolygon(points, *port));
    }
}

void tFillStyle43::FillPolygon3D(const std::vector<tPoint3>& points)
{
    if (tPort* const port = DrawingPort()) {
        FillDevicePolygon(*port, DevicePolygon(points, *port));
    }
}

// Each getter walks the chain by itself, so the three values can come from three different styles.
// Colour and hatch are port state and must be in place before the region is filled.
void tFillStyle43::FillDevicePolygon(tPort& port, const std::vector<plat::POINT>& polygon)
{
    // The hatch lines are drawn in the pen colour.
    port.SetPenColor(ColourFor(port, GetColor()));
    port.SetHatch(GetHatch());
    port.FillPolygonRegion(polygon, GetTransparent());
}
