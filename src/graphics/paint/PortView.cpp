/*
 * Draws lines given in input coordinates on a port and turns pixel rectangles back into
 * input-space areas. A point goes through the viewport's input-to-unit matrix, is tested and
 * clipped there, and only then becomes a device pixel. MoveTo, LineTo and PolylineTo share
 * m_current, the unclipped end of the last line, and rely on the port's own position matching it
 * whenever that point is inside. SetPort and Resize write the device matrix into the viewport, so
 * other holders of the same viewport see the change as well.
 */
#include "graphics/paint/PortView.h"

#include "graphics/geometry/Clip.h"
#include "graphics/geometry/RotatedRectConversion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

/// Opens a drawing pass on a port that has none, for reading its device.
class DrawingScope
{
public:
    // m_opened remembers whether this scope began the pass, so a pass the caller already had open
    // is not ended here.
    explicit DrawingScope(tPort& port)
        : m_port(port)
        , m_opened(!port.IsDrawing())
    {
        if (m_opened) {
            m_port.Begin();
        }
    }
    ~DrawingScope()
    {
        if (m_opened) {
            m_port.End();
        }
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    tPort& m_port;
    bool m_opened;
};

constexpr std::array<std::uint8_t, 4> kEdges{tClipPoint::kLeft, tClipPoint::kRight,
                                             tClipPoint::kBottom, tClipPoint::kTop};

tClipPoint ToUnit(const tViewport& viewport, double x, double y, double z)
{
    double ux = 0.0;
    double uy = 0.0;
    double uz = 0.0;
    viewport.GetInputToUnit().TransformPoint3(x, y, z, ux, uy, uz);
    return {ux, uy, uz};
}

}  // namespace

tPortView::tPortView(tRefHandle<tPort> port)
    : m_viewport(new tViewport)
{
    // The viewport has to exist by now, because SetPort stores the device matrix in it.
    SetPort(std::move(port));
}

void tPortView::SetViewport(tRefHandle<tViewport> viewport)
{
    m_viewport = std::move(viewport);
}

void tPortView::RequestRedraw(const plat::RECT& /*pixels*/) {}

void tPortView::SetPort(tRefHandle<tPort> port)
{
    m_port = std::move(port);
    tPort* target = m_port.Get();
    if (target == nullptr || !m_viewport) {
        return;
    }
    double perPixelX = 0.0;
    double perPixelY = 0.0;
    int height = 0;
    {
        // The pass covers only the device reads and ends with this block, before the matrix is
        // built.
        const DrawingScope scope(*target);
        perPixelX = target->GetMetresPerPixelX();
        perPixelY = target->GetMetresPerPixelY();
        const plat::RECT client = target->GetClientRect();
        height = client.bottom - client.top;
    }
    tMatrix device;
    // Metres become pixels and y is flipped, then moved down by the client height. With 0.00025
    // metres per pixel and a height of 600, view y 0 lands on pixel row 600 and y 0.1 on 600 - 400
    // = 200.
    device.Scale(1.0 / perPixelX, -1.0 / perPixelY, 1.0);
    device.Translate(0.0, height, 0.0);
    m_viewport->SetDevice(device);
}

void tPortView::Resize(int width, int height)
{
    // This handle is declared before the scope and so destroyed after it: the port is still alive
    // when the scope ends its pass.
    const tRefHandle<tPort> port = m_port;
    if (!port || !m_viewport) {
        return;
    }
    const DrawingScope scope(*port);
    const plat::DeviceContext* dc = port->GetHDC();
    // Without a device context there is no resolution to read, and the device matrix stays as it
    // was.
    if (dc == nullptr) {
        return;
    }
    // The split matrices follow the new device matrix, so that lines drawn
    // after a resize land where the new client area puts them.
    m_viewport->SetDeviceFromResolution(dc->GetDeviceCaps(plat::kCapLogPixelsX),
                                        dc->GetDeviceCaps(plat::kCapLogPixelsY),
                                        QRect(0, 0, width, height));
}

plat::POINT tPortView::DevicePoint(const tClipPoint& point) const
{
    const QPointF device =
        m_viewport->GetUnitToDevice().TransformPoint3D(point.GetX(), point.GetY(), point.GetZ());
    return SaturatePoint(device.x(), device.y());
}

// The port moves only for a point inside the rectangle. An outside point is just remembered, and
// LineTo moves the port to the entry point if a later line comes in.
void tPortView::MoveTo(double x, double y, double z)
{
    const tClipPoint point = ToUnit(*m_viewport, x, y, z);
    if (point.IsInside()) {
        if (tPort* const port = m_port.Get()) {
            const plat::POINT device = DevicePoint(point);
            port->MoveTo(device.x, device.y);
        }
    }
    m_current = point;
}

// Clips the segment in unit space by narrowing a range of t from 0 at the current point to 1 at
// the new one, then draws what is left.
bool tPortView::LineTo(double x, double y, double z)
{
    const tClipPoint a = m_current;
    const tClipPoint b = ToUnit(*m_viewport, x, y, z);
    // Stored before the early returns, so the next line starts at this point even when nothing of
    // this one is drawn.
    m_current = b;
    // Both ends lie beyond the same edge, so no part of the segment can be inside.
    if ((a.GetOutcode() & b.GetOutcode()) != 0) {
        return false;
    }
    tPort* const port = m_port.Get();
    if (port == nullptr) {
        return false;
    }
    // The port already stands at the start, put there by the MoveTo or line that ended at it, so
    // only the end is sent.
    if (a.IsInside() && b.IsInside()) {
        const plat::POINT end = DevicePoint(b);
        return port->LineTo(end.x, end.y);
    }
    // tIn is where the segment enters the rectangle and tOut where it leaves, both as fractions of
    // the way from a to b.
    double tIn = 0.0;
    double tOut = 1.0;
    const std::uint8_t either = a.GetOutcode() | b.GetOutcode();
    for (const std::uint8_t edge : kEdges) {
        // An edge neither end is beyond cannot cut the segment. For the remaining edges exactly
        // one end is beyond, since a shared edge has already returned.
        if ((either & edge) == 0) {
            continue;
        }
        // Signed distances give the crossing: -1 at a and 3 at b make t = -1 / (-1 - 3) = 0.25, a
        // quarter of the way along.
        const double da = a.EdgeDistance(edge);
        const double db = b.EdgeDistance(edge);
        const double t = da / (da - db);
        // A NaN point has no crossing: nothing of the segment is drawn.
        if (std::isnan(t)) {
            return false;
        }
        if (a.IsInsideEdge(edge)) {
            tOut = std::min(tOut, t);
        } else {
            tIn = std::max(tIn, t);
        }
        // The segment leaves by one edge before it enters by another, as when it passes outside a
        // corner.
        if (tOut < tIn) {
            return false;
        }
    }
    if (!a.IsInside()) {
        const plat::POINT entry = DevicePoint(a.Interpolate(tIn, b));
        port->MoveTo(entry.x, entry.y);
    }
    // When b is outside, the port stops at the exit point while m_current keeps b. The next line
    // then starts from outside and moves the port itself.
    const plat::POINT end = DevicePoint(b.IsInside() ? b : a.Interpolate(tOut, b));
    return port->LineTo(end.x, end.y);
}

// Collects neighbouring inside points into a run and sends it in one call; a line that touches the
// outside goes through LineTo. A single point only moves, and the answer is then false.
bool tPortView::PolylineTo(const std::vector<QPointF>& points)
{
    if (points.empty()) {
        return false;
    }
    MoveTo(points.front().x(), points.front().y());
    tPort* const port = m_port.Get();
    const plat::DeviceContext* dc = port != nullptr ? port->GetHDC() : nullptr;
    const bool batch = dc != nullptr && dc->GetROP2() == plat::kR2CopyPen;
    bool drew = false;
    // The thread's runs share one allocation, kept from line to line.
    thread_local std::vector<plat::POINT> run;
    run.clear();
    // The port's polyline leaves out the last pixel of every line as LineTo
    // does, but keeps the current position: it is moved to the run's end.
    const auto flush = [&] {
        // A run is only made while batching, which needs the port.
        if (run.size() >= 2 && port != nullptr) {
            port->Polyline(run);
            port->MoveTo(run.back().x, run.back().y);
            // A run whose points all fall on one pixel draws nothing, because the last pixel of a
            // line is left out. Two neighbouring points that differ are enough for true.
            for (std::size_t i = 1; i < run.size() && !drew; ++i) {
                drew = !(run[i] == run[i - 1]);
            }
        }
        run.clear();
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const tClipPoint next = ToUnit(*m_viewport, points[i].x(), points[i].y(), 0.0);
        if (batch && m_current.IsInside() && next.IsInside()) {
            if (run.empty()) {
                run.push_back(DevicePoint(m_current));
            }
            run.push_back(DevicePoint(next));
            // LineTo is bypassed here, so the current point must be advanced by hand.
            m_current = next;
            continue;
        }
        // The pending run goes out first: LineTo expects the port to stand at m_current.
        flush();
        // LineTo is the left operand so that it runs even when drew is already true.
        drew = LineTo(points[i].x(), points[i].y()) || drew;
    }
    flush();
    return drew;
}

double tPortView::GetPixelSize() const
{
    const tMatrix& inverse = m_viewport->GetInverseFull();
    // Subtracting the mapped origin cancels the translation in the inverse matrix and leaves only
    // the step of one pixel.
    const QPointF origin = inverse.TransformPoint3D(0.0, 0.0, 0.0);
    const QPointF step = inverse.TransformPoint3D(1.0, 1.0, 0.0);
    return std::max(std::fabs(step.x() - origin.x()), std::fabs(step.y() - origin.y()));
}

// The height is negated to go up: top 10 and bottom 30 give a start at y 30 and a height of -20.
tRotatedRect tPortView::PixelRectToRotatedRect(int left, int top, int right, int bottom) const
{
    // Device y runs downward: the rectangle starts at its bottom-left corner
    // and goes up.
    const tRotatedRect device(left, bottom, right - left, -(bottom - top), 0.0, false);
    return TransformRotatedRect(m_viewport->GetInverseFull(), device);
}

tExtents tPortView::PixelRectToWorldExtents(int left, int top, int right, int bottom) const
{
    return PixelRectToRotatedRect(left, top, right, bottom).BoundingExtents(0);
}

// Top and bottom are passed swapped, which still gives the same square: for y = 20 it starts at 18
// with height +4 and ends at 22.
tExtents tPortView::PixelBoxAround(int x, int y) const
{
    return PixelRectToWorldExtents(x - 2, y + 2, x + 2, y - 2);
}

plat::RECT tPortView::PortClientRect() const
{
    const tPort* const port = m_port.Get();
    return port != nullptr ? port->GetClientRect() : plat::RECT{};
}

tExtents tPortView::ClientWorldExtents() const
{
    const plat::RECT client = PortClientRect();
    return PixelRectToWorldExtents(client.left, client.top, client.right, client.bottom);
}

tRotatedRect tPortView::ClientWorldRect() const
{
    const plat::RECT client = PortClientRect();
    return PixelRectToRotatedRect(client.left, client.top, client.right, client.bottom);
}

tWindowPortView::tWindowPortView(tPortViewWindow* window, tRefHandle<tPort> port)
    : tPortView(std::move(port))
    , m_window(window)
{}

void tWindowPortView::RequestRedraw(const plat::RECT& pixels)
{
    // Without a port the client rectangle is all zeros, so only an all-zero request then counts as
    // whole.
    const bool whole = pixels == PortClientRect();
    const tExtents world =
        PixelRectToWorldExtents(pixels.left, pixels.top, pixels.right, pixels.bottom);
    if (m_window != nullptr) {
        m_window->Redraw(*this, world, pixels, whole);
    }
}
