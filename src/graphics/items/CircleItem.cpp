/*
 * Draws, hit-tests and transforms a circle held as a centre and a radius. The box from GetExtents
 * serves as a quick first test before the exact one, and changes to the geometry are bracketed by
 * BeforeChange and AfterChange. A negative radius is tolerated by the tests.
 */
#include "graphics/items/CircleItem.h"

#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

#include <cmath>
#include <numbers>

tCircleItem::tCircleItem(double x, double y, double z, double radius, tLineStyleBase* style)
    : m_centre(x, y, z)
    , m_radius(radius)
    , m_style(style)
{}

tItem* tCircleItem::QueryType(std::uint16_t type)
{
    return type == kCircleItemType ? this : tItem::QueryType(type);
}

std::uint16_t tCircleItem::GetType() const
{
    return kCircleItemType;
}

bool tCircleItem::GetExtents(const tViewTransform& /*transform*/,
                             tExtents& extents,
                             bool /*world*/) const
{
    extents.Set(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius,
                m_centre.y + m_radius);
    // A negative radius from a broken drawing still gives an ordered box.
    extents.Normalize(0);
    return true;
}

bool tCircleItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    tExtents extents;
    // A small rectangle deep inside the circle passes the box test, so the last test has to decide
    // about the outline.
    return GetExtents(transform, extents, false) && extents.Intersects(rect)
           && CircleIntersectsBox(m_centre.x, m_centre.y, std::fabs(m_radius), rect);
}

void tCircleItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* style = m_style.Get();
    if (style == nullptr || !HitTestInView(view, rect)) {
        return;
    }
    const double x = m_centre.x;
    const double y = m_centre.y;
    const double z = m_centre.z;
    style->BeginDraw(&view, GetDrawState(erase));
    style->MoveTo(x + m_radius, y, z);
    // Each half has distinct end points, which a full turn in one arc would not. With centre (0,
    // 0) and radius 5 the path runs from (5, 0) to (−5, 0) and back.
    style->Arc(tPoint3(x - m_radius, y, z), m_centre, false, 0.0, std::numbers::pi, m_radius);
    style->Arc(tPoint3(x + m_radius, y, z), m_centre, false, std::numbers::pi,
               2.0 * std::numbers::pi, m_radius);
    style->EndDraw();
}

bool tCircleItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    // The rim point must be taken before the callback moves the centre in place. Doubling all
    // coordinates takes centre (1, 0) with radius 3 to (2, 0), the rim from (4, 0) to (8, 0), and
    // the radius to 6.
    tPoint3 rim(m_centre.x + m_radius, m_centre.y, m_centre.z);
    bool done = callback(m_centre);
    done = done && callback(rim);
    if (done) {
        m_radius = std::hypot(rim.x - m_centre.x, rim.y - m_centre.y);
    }
    // Runs after a failed callback as well, so that each BeforeChange has its partner.
    AfterChange(kGeometryAndLook);
    return done;
}
