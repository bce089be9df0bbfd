/*
 * Draws, hit-tests and transforms a point symbol together with the circle of its precision radius.
 * The radius is either kUnset or finite and not negative, because the constructor and
 * TransformPoints pass it through CheckedRadius; hit tests, extents and drawing ask IsSet before
 * they use it.
 */
#include "mapview/artists/MapPointItem.h"

#include "graphics/paint/PortView.h"
#include "mapview/artists/MapGeometry.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>

int MapDrawState(const tItem& item, tPortView& view, bool erase)
{
    tPort* const port = view.PeekPort();
    // Without a port the technology is -1, which matches neither device, so the item's own state
    // is answered.
    const int technology = port ? port->GetTechnology() : -1;
    if (technology == plat::kDtRasPrinter || technology == plat::kDtPlotter) {
        return erase ? 1 : 0;
    }
    return item.GetDrawState(erase);
}

tMapPointItem::tMapPointItem(double x,
                             double y,
                             double radius,
                             tPointStyle* symbolStyle,
                             tFeatureLineStyle* precisionStyle)
    : tPointItem(symbolStyle)
    , m_x(x)
    , m_y(y)
    , m_radius(CheckedRadius(radius))
    , m_precision(precisionStyle)
{}

tItem* tMapPointItem::QueryType(std::uint16_t type)
{
    return type == kType ? this : tPointItem::QueryType(type);
}

bool tMapPointItem::CirclesShown() const
{
    const tFeatureLineStyle* precision = m_precision.Get();
    return precision != nullptr && precision->IsVisible();
}

bool tMapPointItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    if (tPointItem::HitTest(transform, rect)) {
        return true;
    }
    return CirclesShown() && IsSet(m_radius) && CircleMeetsRect(m_x, m_y, m_radius, rect);
}

bool tMapPointItem::GetMapExtents(const tViewTransform& transform,
                                  tExtents& extents,
                                  bool withCircle) const
{
    if (!GetExtents(transform, extents, false)) {
        return false;
    }
    if (withCircle && CirclesShown() && IsSet(m_radius)) {
        tExtents square;
        square.Set(m_x - m_radius, m_y - m_radius, m_x + m_radius, m_y + m_radius);
        extents.IncludeExtents(square);
    }
    return true;
}

bool tMapPointItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    // BeforeChange and AfterChange stay paired even when the callback fails; the members are
    // assigned between them, and only once the centre has been transformed.
    BeforeChange(kGeometryAndLook);
    tPoint3 centre(m_x, m_y, 0.0);
    bool done = callback(centre);
    double radius = m_radius;
    if (done && IsSet(m_radius)) {
        // Only the +x direction is sampled. For centre (0, 0) and radius 5 the edge is (5, 0); a
        // callback that doubles x and y moves it to (10, 0), and the radius becomes 10.
        tPoint3 edge(m_x + m_radius, m_y, 0.0);
        // An edge that cannot be transformed leaves the radius unset.
        radius = callback(edge) ? CheckedRadius(PlanarDistance(centre.x, centre.y, edge.x, edge.y))
                                : kUnset;
    }
    if (done) {
        m_x = centre.x;
        m_y = centre.y;
        m_radius = radius;
    }
    AfterChange(kGeometryAndLook);
    return done;
}

void tMapPointItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!HitTestInView(view, rect)) {
        return;
    }
    if (tFeatureLineStyle* precision = m_precision.Get(); precision != nullptr && IsSet(m_radius)) {
        precision->BeginDraw(&view, erase ? 1 : 0);
        precision->DrawCircle(m_x, m_y, 0.0, m_radius);
        precision->EndDraw();
    }
    // Drawn after the circle, so that the symbol lies on top where the two overlap.
    if (tPointStyle* symbol = GetPointStyle()) {
        symbol->BeginDraw(&view, MapDrawState(*this, view, erase));
        symbol->Draw(m_x, m_y, 0.0);
        symbol->EndDraw();
    }
}
