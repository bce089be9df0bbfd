/*
 * Draws a line whose points carry a precision radius in z, with circles around them and one of two
 * marker styles at each vertex. m_maxRadius caches the largest radius: replacing the points
 * recomputes it, appending only raises it, and Draw and GetMapExtents pass the circles over while
 * it is 0. Drawing reads the points and flags that the other methods change, so SetPointsAndFlags
 * and AppendFlags hold the display list's lock, and AddPoints takes the artists' locks before the
 * list's.
 */
#include "mapview/artists/MapPolylineItem.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/PortView.h"
#include "mapview/ArtistView.h"
#include "mapview/ViewPort.h"
#include "mapview/artists/MapGeometry.h"
#include "mapview/artists/MapPointItem.h"

#include <algorithm>
#include <optional>

namespace {

// Runs in the constructor's initialiser list, so the base class never receives an unchecked
// radius; a null vector passes through unchanged.
std::unique_ptr<tPointVector> Checked(std::unique_ptr<tPointVector> points)
{
    if (points) {
        CheckRadii(*points);
    }
    return points;
}

/// Holds every artist of the view that shows the port, when it is an
/// artist view's port: the user-interface thread draws into a view's port
/// (its buffer) only while no drawing thread can.
class tArtistsLock
{
public:
    // A null view, a view without a port or a port of another kind leaves m_view null, and then
    // nothing is locked or unlocked. The port handle is released on return and m_view is a plain
    // pointer, so the artist view must outlive this lock.
    explicit tArtistsLock(tPortView* view)
    {
        const tRefHandle<tPort> port = view != nullptr ? view->GetPort() : tRefHandle<tPort>();
        if (auto* viewPort = dynamic_cast<tViewPort*>(port.Get())) {
            m_view = &viewPort->GetView();
            m_view->LockArtists();
        }
    }
    ~tArtistsLock()
    {
        if (m_view != nullptr) {
            m_view->UnlockArtists();
        }
    }
    // A copy would unlock the same artists a second time.
    tArtistsLock(const tArtistsLock&) = delete;
    tArtistsLock& operator=(const tArtistsLock&) = delete;

private:
    tArtistView* m_view = nullptr;
};

}  // namespace

void CheckRadii(tPointVector& points)
{
    for (tPoint3& point : points) {
        point.z = CheckedRadius(point.z);
    }
}

tMapPolylineItem::tMapPolylineItem(std::unique_ptr<tPointVector> points,
                                   std::unique_ptr<std::vector<std::uint8_t>> flags,
                                   tFeatureLineStyle* lineStyle,
                                   tPointStyle* vertexStyle,
                                   tFeatureLineStyle* precisionStyle,
                                   tPointStyle* averagedStyle)
    : tPolylineItem(Checked(std::move(points)), lineStyle, vertexStyle)
    , m_flags(flags ? std::move(flags) : std::make_unique<std::vector<std::uint8_t>>())
    , m_precision(precisionStyle)
    , m_averaged(averagedStyle)
{
    // Flags are padded but not cut here: 3 flags for 5 points grow to 5, while 7 flags stay 7.
    m_flags->resize(std::max(m_flags->size(), GetPoints().size()), 0);
    RecomputeMaxRadius();
}

tItem* tMapPolylineItem::QueryType(std::uint16_t type)
{
    return type == kType ? this : tPolylineItem::QueryType(type);
}

bool tMapPolylineItem::CirclesShown() const
{
    const tFeatureLineStyle* precision = m_precision.Get();
    return precision != nullptr && precision->IsVisible();
}

// Starts from 0, so a line with no set radius and one whose radii are all 0 look the same to Draw
// and GetMapExtents. HitTest goes by the individual radii instead.
void tMapPolylineItem::RecomputeMaxRadius()
{
    m_maxRadius = 0.0;
    for (const tPoint3& point : GetPoints()) {
        if (IsSet(point.z)) {
            m_maxRadius = std::max(m_maxRadius, point.z);
        }
    }
}

bool tMapPolylineItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    if (tPolylineItem::HitTest(transform, rect)) {
        return true;
    }
    if (!CirclesShown()) {
        return false;
    }
    return std::any_of(GetPoints().begin(), GetPoints().end(), [&](const tPoint3& point) {
        return IsSet(point.z) && CircleMeetsRect(point.x, point.y, point.z, rect);
    });
}

bool tMapPolylineItem::GetMapExtents(const tViewTransform& transform,
                                     tExtents& extents,
                                     bool withCircles) const
{
    if (!GetExtents(transform, extents, false)) {
        return false;
    }
    if (withCircles && CirclesShown() && m_maxRadius > 0.0) {
        // The largest radius widens the whole extents, wherever its point lies: a radius of 50 at
        // a middle vertex also moves the edges that the end points set.
        extents.Inflate(m_maxRadius);
    }
    return true;
}

bool tMapPolylineItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    // The work is done on a copy, so a centre that fails halfway leaves the item as it was. A
    // failing edge point costs only that point its radius. The number and order of the points stay
    // the same, so the flags still match.
    auto moved = std::make_unique<tPointVector>(GetPoints());
    for (tPoint3& point : *moved) {
        tPoint3 centre(point.x, point.y, 0.0);
        if (!callback(centre)) {
            return false;
        }
        double radius = point.z;
        if (IsSet(radius)) {
            tPoint3 edge(point.x + radius, point.y, 0.0);
            radius = callback(edge)
                         ? CheckedRadius(PlanarDistance(centre.x, centre.y, edge.x, edge.y))
                         : kUnset;
        }
        point = tPoint3(centre.x, centre.y, radius);
    }
    SetPoints(std::move(moved));
    RecomputeMaxRadius();
    return true;
}

// Draws the circles from index `first` on, without a test against a rectangle, for points just
// appended: with 10 old points and 2 new ones `first` is 10, and only indices 10 and 11 are
// visited.
void tMapPolylineItem::DrawCircles(tPortView& view,
                                   const tPointVector& points,
                                   std::size_t first,
                                   int state)
{
    tFeatureLineStyle* precision = m_precision.Get();
    if (precision == nullptr) {
        return;
    }
    precision->BeginDraw(&view, state);
    for (std::size_t i = first; i < points.size(); ++i) {
        const tPoint3& p = points[i];
        if (IsSet(p.z)) {
            precision->DrawCircle(p.x, p.y, 0.0, p.z);
        }
    }
    precision->EndDraw();
}

void tMapPolylineItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    if (!HitTestInView(view, rect)) {
        return;
    }
    const tPointVector& points = GetPoints();
    const int state = MapDrawState(*this, view, erase);
    if (tFeatureLineStyle* precision = m_precision.Get();
        precision != nullptr && precision->IsVisible() && m_maxRadius > 0.0) {
        precision->BeginDraw(&view, erase ? 1 : 0);
        for (const tPoint3& p : points) {
            if (IsSet(p.z) && CircleMeetsRect(p.x, p.y, p.z, rect)) {
                precision->DrawCircle(p.x, p.y, 0.0, p.z);
            }
        }
        precision->EndDraw();
    }
    // The cast relies on the line style being a tFeatureLineStyle, as the constructor's parameter
    // demands.
    if (auto* line = static_cast<tFeatureLineStyle*>(GetLineStyleBase())) {
        line->BeginDraw(&view, state);
        line->PolylineXY(points);
        line->EndDraw();
    }
    tPointStyle* vertex = GetVertexStyle();
    tPointStyle* averaged = m_averaged.Get();
    if (vertex == nullptr && averaged == nullptr) {
        return;
    }
    // Both marker styles are opened before the loop, since any point may need either, and are
    // closed in the reverse order after it.
    if (vertex != nullptr) {
        vertex->BeginDraw(&view, state);
    }
    if (averaged != nullptr) {
        averaged->BeginDraw(&view, state);
    }
    const std::vector<std::uint8_t>& flags = *m_flags;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const tPoint3& p = points[i];
        // Written as a negation so that a point with a NaN coordinate gets no marker.
        if (!(p.x >= rect.x1 && p.x <= rect.x2 && p.y >= rect.y1 && p.y <= rect.y2)) {
            continue;
        }
        // A point past the end of the flags counts as unflagged, as happens when points are
        // appended before their flags. If the style chosen is null the point has no marker; the
        // other style does not stand in.
        tPointStyle* style = i < flags.size() && flags[i] != 0 ? averaged : vertex;
        if (style != nullptr) {
            style->Draw(p.x, p.y, 0.0);
        }
    }
    if (averaged != nullptr) {
        averaged->EndDraw();
    }
    if (vertex != nullptr) {
        vertex->EndDraw();
    }
}

void tMapPolylineItem::AddPoints(const tPointVector& points, tPortView* port)
{
    if (points.empty()) {
        return;
    }
    tPointVector added = points;
    CheckRadii(added);
    // Appending can only raise the maximum, so the old points need no rescan: a maximum of 5 with
    // new radii 3 and 8 becomes 8.
    for (const tPoint3& point : added) {
        if (IsSet(point.z)) {
            m_maxRadius = std::max(m_maxRadius, point.z);
        }
    }
    // Held to the end of the method and taken before the list's lock; code that took the two in
    // the opposite order could deadlock with this.
    const tArtistsLock artists(port);
    // Read before the append, so that it is the index of the first new point.
    const std::size_t first = GetPoints().size();
    tPolylineItem::AddPoints(added);
    tDisplayList* list = GetDisplayList();
    // The points are stored by now; without a port view or a display list only the immediate
    // drawing of their circles is left out.
    if (port == nullptr || list == nullptr) {
        return;
    }
    const tListLock lock(*list);
    const tRefHandle<tPort> drawn = port->GetPort();
    if (!drawn) {
        return;
    }
    drawn->BeginDraw();
    DrawCircles(*port, GetPoints(), first, 0);
    drawn->EndDraw();
}

void tMapPolylineItem::AddPoint(const tPoint3& point, tPortView* port)
{
    AddPoints(tPointVector{point}, port);
}

void tMapPolylineItem::AppendFlags(const std::vector<std::uint8_t>& flags)
{
    // Optional because the lock needs a list: an item that is in none changes its flags without
    // locking.
    std::optional<tListLock> lock;
    if (tDisplayList* list = GetDisplayList()) {
        lock.emplace(*list);
    }
    m_flags->insert(m_flags->end(), flags.begin(), flags.end());
}

void tMapPolylineItem::SetPointsAndFlags(std::unique_ptr<tPointVector> points,
                                         std::unique_ptr<std::vector<std::uint8_t>> flags)
{
    // Null points mean an empty line. Unlike the constructor, this also cuts surplus flags: 4
    // flags for 3 points lose the last one.
    points = Checked(points ? std::move(points) : std::make_unique<tPointVector>());
    if (!flags) {
        flags = std::make_unique<std::vector<std::uint8_t>>();
    }
    flags->resize(points->size(), 0);
    // One change under the list's lock: the drawing thread sees the old
    // points with the old flags or the new with the new.
    std::optional<tListLock> lock;
    if (tDisplayList* list = GetDisplayList()) {
        lock.emplace(*list);
    }
    // The flags go in first, so anything SetPoints sets off already finds the new ones.
    // RecomputeMaxRadius must come last because it reads the points just set.
    m_flags = std::move(flags);
    SetPoints(std::move(points));
    RecomputeMaxRadius();
}
