/*
 * Draws straight lines and arcs between point items, and ties them to those items while they are
 * in a display list. The links store no end positions: extents, hit tests and drawing read them
 * from the point items at each call. The arc does cache a radius and two angles, and it computes
 * them again when it or an item it follows reports a change. Attaching does the base work first
 * and then joins the sources; detaching leaves the sources first and then does the base work.
 */
#include "graphics/items/LinkItems.h"

#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/items/ItemGeometry.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/PortView.h"

namespace {

// Drops z: the arc calculations work on x and y alone, whatever height the point items have.
QPointF Plane(const tPoint3& point)
{
    return {point.x, point.y};
}

}  // namespace

tLinkItem::tLinkItem(tPointItem* first, tPointItem* second, tLineStyleBase* style)
    : m_first(first)
    , m_second(second)
    , m_style(style)
{}

tItem* tLinkItem::QueryType(std::uint16_t type)
{
    // Each class answers for its own type and passes the rest to its base, so a line link answers
    // to kLinkLineItemType and to kLinkItemType.
    return type == kLinkItemType ? this : tItem::QueryType(type);
}

std::uint16_t tLinkItem::GetType() const
{
    return kLinkItemType;
}

void tLinkItem::AttachToDisplayList(tDisplayList* list)
{
    tItem::AttachToDisplayList(list);
    // With a null list only the base work is done, and no attachment is made.
    if (list == nullptr) {
        return;
    }
    // The ends are tested one by one, so a link with a single end still follows that one. An item
    // given as both ends is added twice here and removed twice in LeaveSources.
    if (m_first != nullptr) {
        m_first->AddAttachment(this);
    }
    if (m_second != nullptr) {
        m_second->AddAttachment(this);
    }
}

void tLinkItem::LeaveSources()
{
    if (m_first != nullptr) {
        m_first->RemoveAttachment(this);
    }
    if (m_second != nullptr) {
        m_second->RemoveAttachment(this);
    }
}

void tLinkItem::DetachToVector(std::vector<tItem*>& removed)
{
    // Attachments are made only along with a list, so a link outside one has none to leave.
    // LeaveSources is virtual: for an arc this call lets go of the centre as well.
    if (IsInList()) {
        LeaveSources();
    }
    tItem::DetachToVector(removed);
}

void tLinkItem::DetachToList(tItemList& removed)
{
    if (IsInList()) {
        LeaveSources();
    }
    tItem::DetachToList(removed);
}

// ---------------------------------------------------------------------------

tLinkLineItem::tLinkLineItem(tPointItem* first, tPointItem* second, tLineStyleBase* style)
    : tLinkItem(first, second, style)
{}

tItem* tLinkLineItem::QueryType(std::uint16_t type)
{
    return type == kLinkLineItemType ? this : tLinkItem::QueryType(type);
}

std::uint16_t tLinkLineItem::GetType() const
{
    return kLinkLineItemType;
}

bool tLinkLineItem::GetExtents(const tViewTransform& /*transform*/,
                               tExtents& extents,
                               bool /*world*/) const
{
    // On false the caller's extents are left as they were, so they must not be read.
    if (!HasEnds()) {
        return false;
    }
    extents =
        SegmentExtentsOf(GetLineStyleBase(), GetFirst()->GetPosition(), GetSecond()->GetPosition());
    return true;
}

bool tLinkLineItem::HitTest(const tViewTransform& /*transform*/, const tExtents& rect) const
{
    if (!HasEnds()) {
        return false;
    }
    const tPoint3 a = GetFirst()->GetPosition();
    const tPoint3 b = GetSecond()->GetPosition();
    // Tests the bare segment in x and y; neither z nor the line style takes part.
    return SegmentIntersectsBox(a.x, a.y, b.x, b.y, rect);
}

void tLinkLineItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* style = GetLineStyleBase();
    if (style == nullptr || !HitTestInView(view, rect)) {
        return;
    }
    const tPoint3 a = GetFirst()->GetPosition();
    const tPoint3 b = GetSecond()->GetPosition();
    style->BeginDraw(&view, GetDrawState(erase));
    style->MoveTo(a.x, a.y, a.z);
    style->LineTo(b.x, b.y, b.z);
    style->EndDraw();
}

// ---------------------------------------------------------------------------

tLinkArcItem::tLinkArcItem(tPointItem* first,
                           tPointItem* second,
                           tPointItem* centre,
                           bool clockwise,
                           tLineStyleBase* style)
    : tLinkItem(first, second, style)
    , m_clockwise(clockwise ? 1 : 0)
    , m_centre(centre)
{
    // Runs in the body because it needs the ends and the centre already stored. If one of them is
    // null, the radius and angles keep the 0.0 of their initialisers.
    RefreshGeometry();
}

tItem* tLinkArcItem::QueryType(std::uint16_t type)
{
    return type == kLinkArcItemType ? this : tLinkItem::QueryType(type);
}

std::uint16_t tLinkArcItem::GetType() const
{
    return kLinkArcItemType;
}

void tLinkArcItem::RefreshGeometry()
{
    if (!HasEnds() || m_centre == nullptr) {
        return;
    }
    const tArcAngles angles =
        ComputeArcAngles(Plane(GetFirst()->GetPosition()), Plane(GetSecond()->GetPosition()),
                         Plane(m_centre->GetPosition()));
    m_radius = angles.radius;
    m_startAngle = angles.startAngle;
    m_endAngle = angles.endAngle;
}

bool tLinkArcItem::GetExtents(const tViewTransform& /*transform*/,
                              tExtents& extents,
                              bool /*world*/) const
{
    if (!HasEnds() || m_centre == nullptr) {
        return false;
    }
    // Mixes the present positions with the cached radius, so RefreshGeometry has to run after a
    // source moves and before the extents are asked for.
    extents = ArcExtents(Plane(GetFirst()->GetPosition()), Plane(GetSecond()->GetPosition()),
                         Plane(m_centre->GetPosition()), IsClockwise(), m_radius);
    return true;
}

bool tLinkArcItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    tExtents extents;
    // The box test spares the arc test for rectangles well away. A true answer from GetExtents
    // also means that both ends and the centre are there, so the lines below use them without
    // another test.
    if (!GetExtents(transform, extents, false) || !extents.Intersects(rect)) {
        return false;
    }
    const tPoint3 a = GetFirst()->GetPosition();
    const tPoint3 b = GetSecond()->GetPosition();
    const tPoint3 c = m_centre->GetPosition();
    return ArcIntersectsBox(c.x, c.y, a.x, a.y, b.x, b.y, rect, IsClockwise());
}

void tLinkArcItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    tLineStyleBase* style = GetLineStyleBase();
    if (style == nullptr || !HitTestInView(view, rect)) {
        return;
    }
    const tPoint3 a = GetFirst()->GetPosition();
    style->BeginDraw(&view, GetDrawState(erase));
    style->MoveTo(a.x, a.y, a.z);
    // The arc goes on from the point given to MoveTo; the first end is not passed again.
    style->Arc(GetSecond()->GetPosition(), m_centre->GetPosition(), IsClockwise(), m_startAngle,
               m_endAngle, m_radius);
    style->EndDraw();
}

void tLinkArcItem::AttachToDisplayList(tDisplayList* list)
{
    tLinkItem::AttachToDisplayList(list);
    if (list != nullptr && m_centre != nullptr) {
        m_centre->AddAttachment(this);
    }
}

void tLinkArcItem::LeaveSources()
{
    if (m_centre != nullptr) {
        m_centre->RemoveAttachment(this);
    }
    tLinkItem::LeaveSources();
}

void tLinkArcItem::OnSourceAfterChange(tItem& source, int kind)
{
    // The cache is refreshed first because GetExtents reads m_radius. If the first end moves from
    // (3, 4) to (6, 8) round a centre at (0, 0), the radius goes from 5 to 10, and extents asked
    // for during the base work must already use 10.
    RefreshGeometry();
    tLinkItem::OnSourceAfterChange(source, kind);
}

void tLinkArcItem::AfterChange(int kind)
{
    RefreshGeometry();
    tLinkItem::AfterChange(kind);
}
