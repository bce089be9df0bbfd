/*
 * Maps world points to a device polygon and picks the colour for the fill styles built on it.
 * BeginDraw has to come first: it stores the port view from which the port and the transform are
 * taken. A fill then asks DrawingPort for a port and, only if it gets one, DevicePolygon for the
 * points. These are transformed, saturated and clipped in a buffer that each thread reuses.
 */
#include "graphics/paint/FillStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"

#include <algorithm>
#include <utility>

namespace {

void ClipToPort(std::vector<plat::POINT>& polygon, const tPort& port)
{
    const plat::RECT client = port.GetClientRect();
    // The clip area is a square, so the larger side decides: a client area of 800 × 600 gives -10
    // to 810 on both axes.
    const std::int32_t side = std::max(client.right - client.left, client.bottom - client.top);
    // The clip's square reaches 10 pixels beyond the side: a polygon wholly
    // inside it (as nearly every one is) comes out as it went in.
    const std::int64_t low = -10;
    // Widened to 64 bits so that adding 10 cannot overflow.
    const std::int64_t high = std::int64_t{side} + 10;
    const bool inside = std::all_of(polygon.begin(), polygon.end(), [&](const plat::POINT& p) {
        return p.x >= low && p.x <= high && p.y >= low && p.y <= high;
    });
    // An empty polygon also leaves here, since all_of is true for no points.
    if (inside) {
        return;
    }
    std::vector<plat::POINT> clipped;
    ClipPolygonToSquare(clipped, polygon, side);
    polygon = std::move(clipped);
}

/// The points through the transform as saturated device points, clipped
/// to the port, in the thread's polygon: its fills share one allocation.
template <typename Points, typename Map>
const std::vector<plat::POINT>& ThreadPolygon(const Points& points, const tPort& port, Map map)
{
    thread_local std::vector<plat::POINT> polygon;
    polygon.clear();
    for (const auto& point : points) {
        const QPointF device = map(point);
        polygon.push_back(SaturatePoint(device.x(), device.y()));
    }
    ClipToPort(polygon, port);
    return polygon;
}

}  // namespace

// Answers for its own type and hands others to the base class. The derived styles do the same, so
// a query climbs the hierarchy.
tStyle* tFillStyle::QueryType(std::uint16_t type)
{
    return type == kFillStyleBase ? this : tStyle::QueryType(type);
}

void tFillStyle::BeginDraw(tPortView* portView, int drawState)
{
    m_portView = portView;
    m_drawState = drawState;
    SetPrepared();
}

const std::vector<plat::POINT>& tFillStyle::DevicePolygon(const std::vector<QPointF>& points,
                                                          const tPort& port) const
{
    // Dereferences the port view unchecked: call this only after DrawingPort has returned a port.
    const tMatrix& full = m_portView->PeekViewport()->GetFull();
    return ThreadPolygon(points, port, [&full](const QPointF& point) {
        return full.TransformPoint(point.x(), point.y());
    });
}

const std::vector<plat::POINT>& tFillStyle::DevicePolygon(const std::vector<tPoint3>& points,
                                                          const tPort& port) const
{
    const tMatrix& full = m_portView->PeekViewport()->GetFull();
    return ThreadPolygon(points, port, [&full](const tPoint3& point) {
        return full.TransformPoint3D(point.x, point.y, point.z);
    });
}

tPort* tFillStyle::DrawingPort() const
{
    // Null tells the fill methods to draw nothing, and it covers a style that BeginDraw has not
    // yet given a view.
    return IsVisible() && m_portView != nullptr ? m_portView->PeekPort() : nullptr;
}

tColor tFillStyle::ColourFor(const tPort& port, const tColor& own) const
{
    return m_drawState == 1 || m_drawState == 3 ? port.GetBackgroundColor() : own;
}
