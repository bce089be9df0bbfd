/*
 * Draws the map's lines, with a dot where a line would leave no mark, and the precision circles. A
 * pass starts in BeginDraw, which sets the pen; the polyline and circle calls then draw through
 * the port view the base style holds. A circle too small for the device shrinks to a dot or a
 * pixel instead of vanishing.
 */
#include "mapview/artists/FeatureLineStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"
#include "mapview/PrintPort.h"
#include "mapview/artists/MapDot.h"

#include <cmath>

tStyle* tFeatureLineStyle::QueryType(std::uint16_t type)
{
    return type == kType ? this : tLineStyle::QueryType(type);
}

std::unique_ptr<tStyle> tFeatureLineStyle::Clone() const
{
    auto clone = std::make_unique<tFeatureLineStyle>(*this);
    clone->m_scratch = {};
    return clone;
}

void tFeatureLineStyle::BeginDraw(tPortView* view, int drawMode)
{
    tLineStyle::BeginDraw(view, drawMode);
    tPort* const port = view != nullptr ? view->PeekPort() : nullptr;
    if (!port) {
        return;
    }
    // Must follow the base call, whose pen width it replaces. The product is cut to a whole
    // number: width 3 at an x scale of 2.5 gives 7.
    if (const std::optional<tPrintScale> scale = GetPrintScale(*port)) {
        (void)port->SetPenWidth(static_cast<int>(GetWidth() * scale->x));
    }
}

void tFeatureLineStyle::DotAt(double x, double y)
{
    if (tPortView* view = GetPortView()) {
        DrawDot(*view, GetDrawMode(), x, y, GetWidth(), GetColor());
    }
}

bool tFeatureLineStyle::Polyline(const std::vector<QPointF>& points)
{
    if (!IsVisible()) {
        return true;
    }
    // The base answers false when it drew nothing, which is the cue for the dot; an empty list has
    // no first point and stays blank.
    if (!tLineStyle::Polyline(points) && !points.empty()) {
        DotAt(points.front().x(), points.front().y());
    }
    return true;
}

bool tFeatureLineStyle::Polyline(const std::vector<tPoint3>& points)
{
    if (!IsVisible()) {
        return true;
    }
    if (!tLineStyle::Polyline(points) && !points.empty()) {
        DotAt(points.front().x, points.front().y);
    }
    return true;
}

void tFeatureLineStyle::PolylineXY(const std::vector<tPoint3>& points)
{
    if (!IsVisible()) {
        return;
    }
    m_scratch.clear();
    for (const tPoint3& point : points) {
        m_scratch.emplace_back(point.x, point.y);
    }
    (void)Polyline(m_scratch);
}

void tFeatureLineStyle::DrawCircle(double x, double y, double z, double radius)
{
    tPortView* view = GetPortView();
    if (!IsVisible() || view == nullptr) {
        return;
    }
    tPort* const port = view->PeekPort();
    if (!port) {
        return;
    }
    const tMatrix& full = view->PeekViewport()->GetFull();
    const QPointF centre = full.TransformPoint3D(x, y, z);
    const QPointF edge = full.TransformPoint3D(x + radius, y, z);
    plat::POINT centrePixel;
    plat::POINT edgePixel;
    if (!PointToPixel(centre.x(), centre.y(), centrePixel, kPixelMax, kPixelMin)
        || !PointToPixel(edge.x(), edge.y(), edgePixel, kPixelMax, kPixelMin)) {
        return;
    }
    // The distance rather than the x difference alone: in a turned view the
    // radius along x does not run along the device's x.
    const double r = std::ceil(std::hypot(edge.x() - centre.x(), edge.y() - centre.y()));
    // The distance is already rounded up, so 1.2 pixels has become 2 and draws a circle, while 0.8
    // has become 1 and falls through to the dot.
    if (r >= 2.0) {
        port->Circle(centrePixel.x, centrePixel.y, static_cast<int>(r), false);
        return;
    }
    const int width = port->GetPenWidth();
    if (width < 2) {
        port->SetPenPixel(centrePixel.x, centrePixel.y);
        return;
    }
    // A line of no length draws nothing on this device: the round end of a
    // wide pen is drawn as the dot it would leave.
    (void)port->SetFillColor(port->GetPenColor());
    port->Dot(centrePixel.x, centrePixel.y, width);
}
