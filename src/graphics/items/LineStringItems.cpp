/*
 * Items built on a list of plane points: open lines and filled polygons, each also in a variant
 * with symbols at the vertices. The base owns the points and recomputes their box whenever they
 * are replaced or transformed, so the derived items can answer extents from it. Drawing first asks
 * IsDrawn, then lays down fill, line and symbols in that order, as far as the item has them, one
 * draw state serving all the parts. A missing style leaves out its own part only.
 */
#include "graphics/items/LineStringItems.h"

#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

tPointListItem::tPointListItem(std::unique_ptr<tPoint2Vector> points)
    : m_points(points ? std::move(points) : std::make_unique<tPoint2Vector>())
{
    // Reads m_points, since the parameter has been moved from by now.
    m_extents = PointListExtents(*m_points);
}

void tPointListItem::SetPoints(std::unique_ptr<tPoint2Vector> points)
{
    BeforeChange(kGeometryAndLook);
    m_points = points ? std::move(points) : std::make_unique<tPoint2Vector>();
    // The box must match the new points before AfterChange announces them.
    m_extents = PointListExtents(*m_points);
    AfterChange(kGeometryAndLook);
}

bool tPointListItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    // Work goes on a copy, so a refusal midway leaves no half-moved list: if the second of three
    // points is refused, the first one's new place is dropped as well.
    tPoint2Vector moved = *m_points;
    bool done = true;
    for (QPointF& point : moved) {
        // The callback sees a third coordinate of 0; whatever it writes there is lost, as only x
        // and y are copied back.
        tPoint3 p(point.x(), point.y(), 0.0);
        if (!callback(p)) {
            done = false;
            break;
        }
        point = QPointF(p.x, p.y);
    }
    if (done) {
        *m_points = std::move(moved);
    }
    m_extents = PointListExtents(*m_points);
    // Sent after a refusal too, so that every BeforeChange has its partner.
    AfterChange(kGeometryAndLook);
    return done;
}

bool tPointListItem::IsDrawn(const tPortView& view, const tExtents& rect) const
{
    // The count is checked first, so lists of zero or one point never reach the hit test. Callers
    // may rely on front() and back() once this returns true.
    return m_points->size() >= 2 && HitTestInView(view, rect);
}

void tPointListItem::DrawSymbols(tPointStyle* style, tPortView& view, int state) const
{
    if (style == nullptr) {
        return;
    }
    style->BeginDraw(&view, state);
    for (const QPointF& p : *m_points) {
        style->Draw(p.x(), p.y(), 0.0);
    }
    style->EndDraw();
}

// ---------------------------------------------------------------------------

tLineStringItem::tLineStringItem(std::unique_ptr<tPoint2Vector> points, tLineStyleBase* lineStyle)
    : tPointListItem(std::move(points))
    , m_lineStyle(lineStyle)
{}

tItem* tLineStringItem::QueryType(std::uint16_t type)
{
    // An unmatched id climbs to the base class, so an item also answers for what it derives from:
    // a marked line string asked for kLineStringItemType gets its match here.
    return type == kLineStringItemType ? this : tPointListItem::QueryType(type);
}

std::uint16_t tLineStringItem::GetType() const
{
    return kLineStringItemType;
}

bool tLineStringItem::GetExtents(const tViewTransform& /*transform*/,
                                 tExtents& extents,
                                 bool /*world*/) const
{
    // On false the caller's extents are left untouched.
    if (GetBounds().IsEmpty()) {
        return false;
    }
    // The style is asked about the four edges of the box, not about every segment, so the cost
    // does not grow with the number of points.
    extents = EdgeExtents(m_lineStyle.Get(), GetBounds());
    return true;
}

bool tLineStringItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    // The line is open: a rectangle touching only the gap between last and first point is no hit.
    return PolylineMeetsBox(GetPoints(), rect);
}

void tLineStringItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* line = m_lineStyle.Get();
    if (line == nullptr || !IsDrawn(view, rect)) {
        return;
    }
    line->BeginDraw(&view, GetDrawState(erase));
    line->Polyline(GetPoints());
    line->EndDraw();
}

tMarkedLineStringItem::tMarkedLineStringItem(std::unique_ptr<tPoint2Vector> points,
                                             tLineStyleBase* lineStyle,
                                             tPointStyle* symbolStyle)
    : tLineStringItem(std::move(points), lineStyle)
    , m_symbolStyle(symbolStyle)
{}

tItem* tMarkedLineStringItem::QueryType(std::uint16_t type)
{
    return type == kMarkedLineStringItemType ? this : tLineStringItem::QueryType(type);
}

std::uint16_t tMarkedLineStringItem::GetType() const
{
    return kMarkedLineStringItemType;
}

void tMarkedLineStringItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!IsDrawn(view, rect)) {
        return;
    }
    // The base draws nothing without a line style, but the symbols still follow. They come second
    // so that they lie over the line.
    tLineStringItem::Draw(view, erase, rect);
    DrawSymbols(m_symbolStyle.Get(), view, GetDrawState(erase));
}

// ---------------------------------------------------------------------------

tFilledPolylineItem::tFilledPolylineItem(std::unique_ptr<tPoint2Vector> points,
                                         tLineStyleBase* lineStyle,
                                         tFillStyle* fillStyle)
    : tPointListItem(std::move(points))
    , m_lineStyle(lineStyle)
    , m_fillStyle(fillStyle)
{}

tItem* tFilledPolylineItem::QueryType(std::uint16_t type)
{
    return type == kFilledPolylineItemType ? this : tPointListItem::QueryType(type);
}

std::uint16_t tFilledPolylineItem::GetType() const
{
    return kFilledPolylineItemType;
}

bool tFilledPolylineItem::GetExtents(const tViewTransform& /*transform*/,
                                     tExtents& extents,
                                     bool /*world*/) const
{
    if (GetBounds().IsEmpty()) {
        return false;
    }
    extents = GetBounds();
    return true;
}

bool tFilledPolylineItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    // The cheap box comparison spares the polygon test for rectangles that lie clear of the item.
    return GetBounds().Intersects(rect) && PolygonIntersectsBox(GetPoints(), rect);
}

void tFilledPolylineItem::DrawFill(tPortView& view, int state) const
{
    tFillStyle* fill = m_fillStyle.Get();
    if (fill == nullptr) {
        return;
    }
    fill->BeginDraw(&view, state);
    fill->FillPolygon(GetPoints());
    fill->EndDraw();
}

void tFilledPolylineItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!IsDrawn(view, rect)) {
        return;
    }
    const int state = GetDrawState(erase);
    DrawFill(view, state);
    tLineStyleBase* line = m_lineStyle.Get();
    // Returning here is fine because the outline is the last part; the fill is already drawn.
    if (line == nullptr) {
        return;
    }
    const tPoint2Vector& points = GetPoints();
    line->BeginDraw(&view, state);
    line->Outline(points);
    line->EndDraw();
}

tAreaItem::tAreaItem(std::unique_ptr<tPoint2Vector> points,
                     tLineStyleBase* lineStyle,
                     tFillStyle* fillStyle,
                     tPointStyle* symbolStyle)
    : tFilledPolylineItem(std::move(points), lineStyle, fillStyle)
    , m_symbolStyle(symbolStyle)
{}

tItem* tAreaItem::QueryType(std::uint16_t type)
{
    return type == kAreaItemType ? this : tFilledPolylineItem::QueryType(type);
}

std::uint16_t tAreaItem::GetType() const
{
    return kAreaItemType;
}

// Repeats the fill step instead of calling the base Draw, because the outline is built differently
// here and the symbols must follow even without a line style.
void tAreaItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!IsDrawn(view, rect)) {
        return;
    }
    const int state = GetDrawState(erase);
    DrawFill(view, state);
    if (tLineStyleBase* line = LineStyle()) {
        const tPoint2Vector& points = GetPoints();
        line->BeginDraw(&view, state);
        line->Polyline(points);
        // Polyline stops at the last point, so the closing edge is drawn separately: for (0,0),
        // (4,0), (4,3) it runs from (4,3) to (0,0). IsDrawn has ensured at least two points, which
        // back() and front() need.
        line->MoveTo(points.back().x(), points.back().y());
        line->LineTo(points.front().x(), points.front().y());
        line->EndDraw();
    }
    DrawSymbols(m_symbolStyle.Get(), view, state);
}
