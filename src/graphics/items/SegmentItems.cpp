/*
 * Draws a line segment and an arc that hold their own points in the plane. The segment works from
 * its two ends at each call. The arc caches its radius, angles and box, and ComputeGeometry has to
 * run after its points change and before the cache is read. kUnset in a coordinate marks an arc
 * without geometry, which reports no extents. Both items let a callback move their points one
 * after another, between BeforeChange and AfterChange.
 */
#include "graphics/items/SegmentItems.h"

#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/items/ItemGeometry.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

namespace {

/// The callback on a point of the plane (z 0); the point changes only when
/// it accepts.
bool MapPlanePoint(const std::function<bool(tPoint3&)>& callback, QPointF& point)
{
    tPoint3 moved(point.x(), point.y(), 0.0);
    if (!callback(moved)) {
        return false;
    }
    // Only x and y are taken back; a z set by the callback is dropped.
    point = QPointF(moved.x, moved.y);
    return true;
}

}  // namespace

tLineSegmentItem::tLineSegmentItem(const QPointF& start, const QPointF& end, tLineStyleBase* style)
    : m_start(start)
    , m_end(end)
    , m_style(style)
{}

tItem* tLineSegmentItem::QueryType(std::uint16_t type)
{
    return type == kLineSegmentItemType ? this : tItem::QueryType(type);
}

std::uint16_t tLineSegmentItem::GetType() const
{
    return kLineSegmentItemType;
}

bool tLineSegmentItem::GetExtents(const tViewTransform& /*transform*/,
                                  tExtents& extents,
                                  bool /*world*/) const
{
    // The ends are given z 0, as the item stores no height.
    extents = SegmentExtentsOf(m_style.Get(), tPoint3(m_start.x(), m_start.y(), 0.0),
                               tPoint3(m_end.x(), m_end.y(), 0.0));
    return true;
}

bool tLineSegmentItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    // Tests the bare segment; the line style takes no part.
    return SegmentIntersectsBox(m_start.x(), m_start.y(), m_end.x(), m_end.y(), rect);
}

void tLineSegmentItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* style = m_style.Get();
    if (style == nullptr || !HitTestInView(view, rect)) {
        return;
    }
    style->BeginDraw(&view, GetDrawState(erase));
    style->MoveTo(m_start.x(), m_start.y());
    style->LineTo(m_end.x(), m_end.y());
    style->EndDraw();
}

bool tLineSegmentItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    // The start goes first, and if it is refused the callback is not called for the end.
    const bool done = MapPlanePoint(callback, m_start) && MapPlanePoint(callback, m_end);
    AfterChange(kGeometryAndLook);
    return done;
}

// ---------------------------------------------------------------------------

tArcItem::tArcItem(const QPointF& start,
                   const QPointF& end,
                   const QPointF& centre,
                   bool clockwise,
                   tLineStyleBase* style)
    : m_start(start)
    , m_end(end)
    , m_centre(centre)
    , m_clockwise(clockwise ? 1 : 0)
    , m_radius(kUnset)
    , m_startAngle(kUnset)
    , m_endAngle(kUnset)
    , m_style(style)
{
    // Needs the three points, which the initialisers have set by now; the radius and angles hold
    // kUnset until it fills them in.
    ComputeGeometry();
}

tArcItem::tArcItem(const tArcPoints* points, bool clockwise, tLineStyleBase* style)
    : m_start(kUnset, kUnset)
    , m_end(kUnset, kUnset)
    , m_centre(kUnset, kUnset)
    , m_clockwise(clockwise ? 1 : 0)
    , m_radius(kUnset)
    , m_startAngle(kUnset)
    , m_endAngle(kUnset)
    , m_style(style)
{
    // With a null record the points, radius and angles all stay kUnset.
    if (points != nullptr) {
        m_start = points->start;
        m_end = points->end;
        m_centre = points->centre;
        ComputeGeometry();
    }
}

tItem* tArcItem::QueryType(std::uint16_t type)
{
    return type == kArcItemType ? this : tItem::QueryType(type);
}

std::uint16_t tArcItem::GetType() const
{
    return kArcItemType;
}

void tArcItem::ComputeGeometry()
{
    // A single unset coordinate is enough to stop here. The box is emptied, which is how
    // GetExtents knows there is nothing to report; the radius and angles are left alone.
    for (const QPointF& p : {m_start, m_end, m_centre}) {
        if (p.x() == kUnset || p.y() == kUnset) {
            // The arc of an unset record has no geometry.
            m_extents.SetEmpty();
            return;
        }
    }
    const tArcAngles angles = ComputeArcAngles(m_start, m_end, m_centre);
    m_radius = angles.radius;
    m_startAngle = angles.startAngle;
    m_endAngle = angles.endAngle;
    // Comes after m_radius is set, because it reads it. The direction matters: from (5, 0) to (-5,
    // 0) round (0, 0), the box spans y from 0 to 5 one way round and from -5 to 0 the other.
    m_extents = ArcExtents(m_start, m_end, m_centre, IsClockwise(), m_radius);
}

bool tArcItem::GetExtents(const tViewTransform& /*transform*/,
                          tExtents& extents,
                          bool /*world*/) const
{
    if (m_extents.IsEmpty()) {
        return false;
    }
    extents = m_extents;
    return true;
}

bool tArcItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    // The cached box is tried first, so the arc itself is tested only where the boxes meet.
    return m_extents.Intersects(rect)
           && ArcIntersectsBox(m_centre.x(), m_centre.y(), m_start.x(), m_start.y(), m_end.x(),
                               m_end.y(), rect, IsClockwise());
}

void tArcItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* style = m_style.Get();
    if (style == nullptr || !HitTestInView(view, rect)) {
        return;
    }
    style->BeginDraw(&view, GetDrawState(erase));
    // No MoveTo comes before this: the start is passed as the last argument. The angles and radius
    // come from the cache, so they must belong to the present points.
    style->Arc(m_end, m_centre, IsClockwise(), m_startAngle, m_endAngle, m_radius, m_start);
    style->EndDraw();
}

bool tArcItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    const bool done = MapPlanePoint(callback, m_start) && MapPlanePoint(callback, m_end)
                      && MapPlanePoint(callback, m_centre);
    // Runs after a refusal too, since points accepted before it have already moved and the cache
    // must match them.
    ComputeGeometry();
    AfterChange(kGeometryAndLook);
    return done;
}
