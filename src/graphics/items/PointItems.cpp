/*
 * Shows a point style's symbol at a position that each concrete item stores in its own way. The
 * base item works out extents, hit test and drawing from the style and GetPosition, so a derived
 * item has to supply little more than the position and how it changes. Without a style there are
 * no extents, no hit and no drawing. Position changes run between BeforeChange and AfterChange.
 */
#include "graphics/items/PointItems.h"

#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

tPointItem::tPointItem(tPointStyle* style)
    : m_style(style)
{}

tItem* tPointItem::QueryType(std::uint16_t type)
{
    return type == kPointItemType ? this : tItem::QueryType(type);
}

std::uint16_t tPointItem::GetType() const
{
    return kPointItemType;
}

bool tPointItem::GetExtents(const tViewTransform& transform, tExtents& extents, bool world) const
{
    const tPointStyle* style = m_style.Get();
    if (style == nullptr) {
        return false;
    }
    const tPoint3 position = GetPosition();
    extents = style->Extents(transform, position.x, position.y, position.z, world);
    return true;
}

bool tPointItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    tExtents extents;
    // Without a style the first test fails, and the unfilled extents are never compared.
    return GetExtents(transform, extents, false) && extents.Intersects(rect);
}

void tPointItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    // The style's own extents are this item's hit test; a symbol that would
    // only repeat the port's last drawing changes no pixel, whether or not
    // it meets the rectangle: many notes fall on one.
    if (tPointStyle* style = m_style.Get()) {
        style->DrawInRect(view, GetDrawState(erase), GetPosition(), rect);
    }
}

tMarkerItem::tMarkerItem(double x, double y, double z, tPointStyle* style)
    : tPointItem(style)
    , m_position(x, y, z)
{}

tItem* tMarkerItem::QueryType(std::uint16_t type)
{
    return type == kMarkerItemType ? this : tPointItem::QueryType(type);
}

std::uint16_t tMarkerItem::GetType() const
{
    return kMarkerItemType;
}

bool tMarkerItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    tPoint3 moved = m_position;
    // The callback works on a copy, so a refusal leaves the position as it was. AfterChange still
    // follows, to match the BeforeChange above.
    const bool done = callback(moved);
    if (done) {
        m_position = moved;
    }
    AfterChange(kGeometryAndLook);
    return done;
}

tSymbolItem::tSymbolItem(double x, double y, tPointStyle* style)
    : tPointItem(style)
    , m_x(x)
    , m_y(y)
{}

tItem* tSymbolItem::QueryType(std::uint16_t type)
{
    return type == kSymbolItemType ? this : tPointItem::QueryType(type);
}

std::uint16_t tSymbolItem::GetType() const
{
    return kSymbolItemType;
}

bool tSymbolItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    // The callback sees z as 0, and a z it sets is dropped: if it turns (1, 2, 0) into (4, 6, 3),
    // the item keeps (4, 6).
    tPoint3 moved(m_x, m_y, 0.0);
    const bool done = callback(moved);
    if (done) {
        m_x = moved.x;
        m_y = moved.y;
    }
    AfterChange(kGeometryAndLook);
    return done;
}

tRepeatPlace tSymbolItem::GetRepeatPlace() const
{
    const tPointStyle* style = GetPointStyle();
    if (style == nullptr || IsSelected()) {
        return {};
    }
    return {style, m_x, m_y, 0.0};
}
