/*
 * Keeps a list of points, draws a line through them with a symbol at each, and can extend a shown
 * line without drawing it all again. The cached bounds serve extents and quick hit decisions, so
 * each change to the points computes them again before AfterChange. Replacing or transforming
 * points reports a change of geometry and look, while appending reports geometry alone and then
 * draws the new part itself under the list's lock.
 */
#include "graphics/items/PolylineItem.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

#include <algorithm>

tPolylineItem::tPolylineItem(std::unique_ptr<tPointVector> points,
                             tLineStyleBase* lineStyle,
                             tPointStyle* vertexStyle)
    : m_points(points ? std::move(points) : std::make_unique<tPointVector>())
    , m_lineStyle(lineStyle)
    , m_vertexStyle(vertexStyle)
{
    // Reads the member and not the parameter, which has been moved from by now.
    m_bounds = PointListExtents(*m_points);
}

tItem* tPolylineItem::QueryType(std::uint16_t type)
{
    return type == kPolylineItemType ? this : tItem::QueryType(type);
}

std::uint16_t tPolylineItem::GetType() const
{
    return kPolylineItemType;
}

bool tPolylineItem::GetExtents(const tViewTransform& /*transform*/,
                               tExtents& extents,
                               bool /*world*/) const
{
    if (m_bounds.IsEmpty()) {
        return false;
    }
    extents = EdgeExtents(m_lineStyle.Get(), m_bounds);
    return true;
}

bool tPolylineItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    // A line whose box lies inside the rectangle meets it, and one whose
    // box misses it does not: only the others need their segments looked at.
    if (m_points->size() >= 2 && !m_bounds.IsEmpty()) {
        // Two opposite corners are enough, as the bounds are an upright box: bounds from (2, 2) to
        // (4, 4) lie wholly in a rectangle from (0, 0) to (10, 10).
        if (rect.ContainsPoint(m_bounds.x1, m_bounds.y1)
            && rect.ContainsPoint(m_bounds.x2, m_bounds.y2)) {
            return true;
        }
        if (!rect.Intersects(m_bounds)) {
            return false;
        }
    }
    // Overlapping boxes alone prove nothing: a line from (0, 0) to (10, 10) has a box that
    // overlaps the rectangle from (7, 1) to (9, 3), yet passes above it.
    return PolylineMeetsBox(*m_points, rect);
}

void tPolylineItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (m_points->size() < 2 || !HitTestInView(view, rect)) {
        return;
    }
    const int state = GetDrawState(erase);
    if (tLineStyleBase* line = m_lineStyle.Get()) {
        line->BeginDraw(&view, state);
        line->Polyline(*m_points);
        line->EndDraw();
    }
    // The symbols come after the line, so they are painted over it.
    if (tPointStyle* vertex = m_vertexStyle.Get()) {
        vertex->BeginDraw(&view, state);
        for (const tPoint3& p : *m_points) {
            vertex->Draw(p.x, p.y, p.z);
        }
        vertex->EndDraw();
    }
}

bool tPolylineItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    // All points are mapped in a copy: if the callback refuses the third of five, the first two
    // keep their old places too.
    tPointVector moved = *m_points;
    bool done = true;
    for (tPoint3& point : moved) {
        if (!callback(point)) {
            done = false;
            break;
        }
    }
    if (done) {
        *m_points = std::move(moved);
    }
    m_bounds = PointListExtents(*m_points);
    AfterChange(kGeometryAndLook);
    return done;
}

void tPolylineItem::SetPoints(std::unique_ptr<tPointVector> points)
{
    BeforeChange(kGeometryAndLook);
    // The old vector is destroyed here, so a reference taken earlier from GetPoints no longer
    // holds.
    m_points = points ? std::move(points) : std::make_unique<tPointVector>();
    m_bounds = PointListExtents(*m_points);
    AfterChange(kGeometryAndLook);
}

void tPolylineItem::AddPoint(const tPoint3& point)
{
    // Goes through the virtual AddPoints, so an override of that one receives single points as
    // well.
    AddPoints(tPointVector{point});
}

void tPolylineItem::AddPoints(const tPointVector& points)
{
    if (points.empty()) {
        return;
    }
    // Taken before the insertion, this is the index of the first new point: with 3 old points and
    // 2 added it is 3, and the new ones are 3 and 4.
    const std::size_t first = m_points->size();
    // Re-indexed only: the new pieces are drawn here, not queued.
    BeforeChange(kGeometry);
    m_points->insert(m_points->end(), points.begin(), points.end());
    m_bounds = PointListExtents(*m_points);
    AfterChange(kGeometry);
    DrawAdded(first);
}

std::size_t tPolylineItem::GetDrawWork() const
{
    // An empty polyline still counts as 1.
    return std::max<std::size_t>(m_points->size(), 1);
}

void tPolylineItem::DrawAdded(std::size_t first)
{
    tDisplayList* list = GetDisplayList();
    if (list == nullptr) {
        return;
    }
    const tListLock lock(*list);
    // The list was read before its lock was held, so the item may have left it in between; the
    // answer counts only when asked again under the lock.
    if (GetDisplayList() != list) {
        return;
    }
    const auto mask = static_cast<std::uint16_t>(GetPortMask() & list->GetPortMask());
    std::vector<tPortView*> views;
    std::vector<tRefHandle<tPort>> ports;
    for (int slot = 0; slot < tDisplayList::kPortSlots; ++slot) {
        tPortView* view = list->GetPort(slot);
        // Bit n of the mask stands for slot n, so a mask of 5 picks slots 0 and 2.
        if ((mask & (1u << slot)) == 0 || view == nullptr) {
            continue;
        }
        tRefHandle<tPort> port = view->GetPort();
        if (!port) {
            continue;
        }
        views.push_back(view);
        ports.push_back(std::move(port));
    }
    // Every port is opened before any view is drawn into, and the same handles close them at the
    // end.
    for (const tRefHandle<tPort>& port : ports) {
        port->BeginDraw();
    }
    const tPointVector& all = *m_points;
    tLineStyleBase* line = m_lineStyle.Get();
    tPointStyle* vertex = m_vertexStyle.Get();
    for (tPortView* view : views) {
        if (line != nullptr) {
            line->BeginDraw(view, 0);
            // Starts one point back to join the new piece to the old line: with first at 3 the
            // line runs from point 2 through 3 and 4. With no old points it starts at point 0.
            const std::size_t from = first > 0 ? first - 1 : 0;
            line->MoveTo(all[from].x, all[from].y, all[from].z);
            for (std::size_t i = from + 1; i < all.size(); ++i) {
                line->LineTo(all[i].x, all[i].y, all[i].z);
            }
            line->EndDraw();
        }
        if (vertex != nullptr) {
            vertex->BeginDraw(view, 0);
            // Starts at first itself, since the old end point is only joined to and gets no second
            // symbol.
            for (std::size_t i = first; i < all.size(); ++i) {
                vertex->Draw(all[i].x, all[i].y, all[i].z);
            }
            vertex->EndDraw();
        }
    }
    for (const tRefHandle<tPort>& port : ports) {
        port->EndDraw();
    }
}
