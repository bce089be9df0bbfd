/*
 * Draws the primitives of a fast backdrop into a view's port. Points travel from world units
 * through ToDevice into device doubles, are clipped or range-checked there, and reach the port as
 * integer pixels. Pen, fill and text settings live in the port and stay set from one call to the
 * next, so they are applied right before the drawing that needs them, and fills come before
 * outlines and outlines before markers. A view without a port draws nothing, but a view that is
 * drawn must have a viewport.
 */
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/fastbackdrop/FastBackdropText.h"
#include "graphics/geometry/Angles.h"
#include "graphics/geometry/Clip.h"
#include "graphics/geometry/PlaneGeometry.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/FontSpec.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/TextStyle.h"
#include "platform/gdi/Font.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

// The drawing of the primitives. Every Draw tests the layer and the window
// in world units first; only then are points converted. A coordinate that
// is NaN, infinite or beyond the device range never reaches an integer
// conversion: lines are clipped to the device square in doubles, single
// points outside it are left out.

namespace {

// Radians. Both limits are cut slightly below a tenth and a thousandth of a turn, so that flooring
// a full turn divided by them gives 10 and 1000 steps, not one less.
constexpr double kLargestArcStep = 0.6283185;
constexpr double kSmallestArcStep = 0.006283185;
/// What the first device point of a drawing is compared with: a point
/// equal to the previous one is left out.
constexpr plat::POINT kNoPrevious{10001, 10001};

QPointF ToDevice(const tViewport& viewport, const QPointF& point)
{
    return viewport.GetFull().TransformPoint3D(point.x(), point.y(), 0.0);
}

tColor Palette(std::uint8_t index)
{
    // Bytes above 16 come from files of any origin: black, as the palette
    // answers for them.
    return tColor::FromPalette(index);
}

// Turns a stored byte into a device size: 3 at scale 0.5 is 1.5 and rounds to 2, while 200 at
// scale 10 stops at 1000. A negative scale gives 0, and so does a scale that is not finite, which
// keeps lround away from values it cannot convert.
int ScaledSize(std::uint8_t value, double scale)
{
    const double scaled = value * scale;
    return std::isfinite(scaled) ? static_cast<int>(std::lround(std::clamp(scaled, 0.0, 1000.0)))
                                 : 0;
}

void ApplyPen(tPort& port, const tFbkPen& pen, double scale)
{
    port.SetPenColor(Palette(pen.colour));
    port.SetPenWidth(ScaledSize(pen.width, scale));
    port.SetPenStyle(pen.pattern);
}

/// Lines in device doubles, clipped to the device square and sent to the
/// port as polylines of consecutive pieces; a device point equal to the
/// previous one is left out. When no line was drawn and a single point
/// remained, that point is set in the pen colour.
class tDeviceLines
{
public:
    explicit tDeviceLines(tPort& port)
        : m_port(port)
    {}
    tDeviceLines(const tDeviceLines&) = delete;
    tDeviceLines& operator=(const tDeviceLines&) = delete;

    void Add(const QPointF& from, const QPointF& to)
    {
        plat::POINT a;
        plat::POINT b;
        // A line wholly outside the square ends the current run; otherwise the next visible piece
        // would be joined to the last one across the gap.
        if (!ClipLineToSquare(from.x(), from.y(), to.x(), to.y(), a, b, kPixelMax, kPixelMin)) {
            Flush();
            return;
        }
        // Neighbouring lines share an end, so their points join one run: (0,0)-(5,0) followed by
        // (5,0)-(5,5) becomes a single three-point polyline. When clipping has moved the start, it
        // no longer matches the end of the run and a new run begins.
        if (m_run.empty() || !(m_run.back() == a)) {
            Flush();
            Push(a);
        }
        Push(b);
    }

    /// Draws what is left; answers whether anything was drawn.
    bool Finish(bool lonePixel)
    {
        Flush();
        if (!m_drew && m_lone && lonePixel) {
            m_port.SetPenPixel(m_lonePoint.x, m_lonePoint.y);
            m_drew = true;
        }
        return m_drew;
    }

private:
    void Push(const plat::POINT& point)
    {
        if (point == m_previous) {
            return;
        }
        m_run.push_back(point);
        m_previous = point;
    }
    void Flush()
    {
        if (m_run.size() >= 2) {
            m_port.Polyline(m_run);
            m_drew = true;
        } else if (m_run.size() == 1 && !m_lone) {
            // Remembers the first run that shrank to one point. Finish uses it just when no
            // polyline was drawn at all, so a tiny shape stays visible as a pixel while a larger
            // one gets no stray dots.
            m_lone = true;
            m_lonePoint = m_run.front();
        }
        m_run.clear();
    }

    tPort& m_port;
    std::vector<plat::POINT> m_run;
    plat::POINT m_previous = kNoPrevious;
    plat::POINT m_lonePoint;
    bool m_lone = false;
    bool m_drew = false;
};

/// A polyline through the points in world units, closed with `closed`; a
/// list that comes down to one device point is one pixel in the pen colour.
void DrawWorldPolyline(tPort& port,
                       const tViewport& viewport,
                       const std::vector<QPointF>& points,
                       bool closed)
{
    if (points.empty()) {
        return;
    }
    tDeviceLines lines(port);
    const QPointF first = ToDevice(viewport, points.front());
    QPointF previous = first;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF next = ToDevice(viewport, points[i]);
        lines.Add(previous, next);
        previous = next;
    }
    // With two points the closing line would merely retrace the first one.
    if (closed && points.size() > 2) {
        lines.Add(previous, first);
    }
    // The loop above adds nothing for a single point. A line from the point to itself leaves a
    // one-point run, which Finish then turns into a pixel.
    if (points.size() == 1) {
        lines.Add(first, first);
    }
    lines.Finish(true);
}

/// The device pixels of the points that can be converted, left out
/// otherwise.
std::vector<plat::POINT> DevicePixels(const tViewport& viewport, const std::vector<QPointF>& points)
{
    std::vector<plat::POINT> pixels;
    pixels.reserve(points.size());
    for (const QPointF& point : points) {
        const QPointF device = ToDevice(viewport, point);
        plat::POINT pixel;
        // Skipped points shift the ones behind them, so the result's indices do not match those of
        // `points`.
        if (PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

/// The polygon in device pixels clipped to just around the port, as the
/// fill styles clip theirs; empty when a point is not finite.
std::vector<plat::POINT> FillPolygon(const tPort& port,
                                     const tViewport& viewport,
                                     const std::vector<QPointF>& points)
{
    std::vector<plat::POINT> polygon;
    polygon.reserve(points.size());
    for (const QPointF& point : points) {
        const QPointF device = ToDevice(viewport, point);
        // A corner cannot simply be skipped as DevicePixels does, since the fill would take
        // another shape; one bad corner therefore gives up the whole polygon.
        if (!std::isfinite(device.x()) || !std::isfinite(device.y())) {
            return {};
        }
        polygon.push_back(SaturatePoint(device.x(), device.y()));
    }
    const plat::RECT client = port.GetClientRect();
    // The clipping works with a square, so the longer side of the client rectangle is passed: 800
    // for a port of 800 by 600.
    const std::int32_t side = std::max(client.right - client.left, client.bottom - client.top);
    std::vector<plat::POINT> clipped;
    ClipPolygonToSquare(clipped, polygon, side);
    return clipped;
}

void DrawFill(tPort& port,
              const tViewport& viewport,
              const std::vector<QPointF>& points,
              const tFbkFillBytes& fill)
{
    if (fill.kind == kFbkFillNone || points.size() < 3) {
        return;
    }
    const std::vector<plat::POINT> polygon = FillPolygon(port, viewport, points);
    // Clipping can leave fewer corners than went in, down to none, so the count is tested again.
    if (polygon.size() < 3) {
        return;
    }
    if (fill.kind == kFbkFillSolid) {
        port.SetFillColor(Palette(fill.colour));
        port.Polygon(polygon);
        return;
    }
    // A hatch takes its colour from the pen, which overwrites the pen colour in the port. Callers
    // that draw an outline as well must call ApplyPen after the fill. The transparent byte matters
    // for hatches alone; a solid fill ignores it.
    port.SetPenColor(Palette(fill.colour));
    port.SetHatch(fill.kind);
    port.FillPolygonRegion(polygon, fill.transparent != 0);
}

// Shapes 1 and 2 both end in Dot and differ in whether the text colour or the fill colour is set
// beforehand. Sizes follow the context's scale, and an unknown shape becomes one pixel. The pen
// width is not set here but by DrawMarkers.
void DrawMarker(tPort& port, const plat::POINT& at, const tFbkMarkerBytes& marker, double scale)
{
    const int size = ScaledSize(marker.size, scale);
    const tColor colour = Palette(marker.colour);
    switch (marker.shape) {
    case 0:
        return;
    case 1:
        port.SetTextColor(colour);
        port.Dot(at.x, at.y, size);
        return;
    case 2:
        port.SetFillColor(colour);
        port.Dot(at.x, at.y, size);
        return;
    case 3: {
        // Integer halving keeps the cross centred: size 5 gives 2, so a cross at (10,10) runs
        // between (8,8) and (12,12) and between (8,12) and (12,8).
        const int half = size / 2;
        port.SetPenColor(colour);
        port.MoveTo(at.x - half, at.y - half);
        port.LineTo(at.x + half, at.y + half);
        port.MoveTo(at.x - half, at.y + half);
        port.LineTo(at.x + half, at.y - half);
        return;
    }
    default:
        port.SetPixel(at.x, at.y, colour);
        return;
    }
}

/// A marker at each device point inside the port's client rectangle, with
/// pen width 0.
void DrawMarkers(tPort& port,
                 const tViewport& viewport,
                 const std::vector<QPointF>& points,
                 const tFbkMarkerBytes& marker,
                 double scale)
{
    // An outline drawn just before may have left a wide pen in the port, and the crosses would
    // inherit it.
    port.SetPenWidth(0);
    const plat::RECT client = port.GetClientRect();
    plat::POINT previous = kNoPrevious;
    for (const plat::POINT& at : DevicePixels(viewport, points)) {
        // Compares with the directly preceding pixel, so a run of points falling on one pixel gets
        // one marker, while a path that comes back to a pixel later marks it again.
        if (at == previous) {
            continue;
        }
        previous = at;
        if (at.x >= client.left && at.x < client.right && at.y >= client.top
            && at.y < client.bottom) {
            DrawMarker(port, at, marker, scale);
        }
    }
}

bool OverlapsWindow(const tExtents& extent, const tExtents& window)
{
    // Works on a copy, so the primitive keeps its extent as stored. The empty flag is cleared to
    // let the four coordinates alone decide, and they are normalised before the comparison.
    tExtents ordered = extent;
    ordered.empty = false;
    ordered.Normalize(0);
    return ordered.Intersects(window);
}

/// The arc's points from the start point, rotated step by step, to the end
/// point. The step is the angle under which one device pixel (world size
/// `pixel`) is seen as a chord, within 1/1000 and 1/10 of a turn.
std::vector<QPointF> ArcPoints(const tFbkArcGeometry& arc, double r, double pixel)
{
    // Written as a negated comparison so that a NaN radius is refused together with zero and
    // negative ones. An empty result tells the caller to draw nothing.
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(pixel)) {
        return {};
    }
    // 2·sqrt(r² − (r − p)²), in a form that does not overflow for large r.
    const double chord = pixel < r ? 2.0 * std::sqrt(pixel * (2.0 * r - pixel)) : pixel;
    // For a radius of 100 and a pixel of 1 the chord is 2 · sqrt(199), about 28.2, and the ratio
    // 0.141, which makes 44 steps in a full turn. The polyline then strays from the true arc by
    // roughly a quarter of a pixel.
    const double ratio = chord / (2.0 * r);
    // A negative pixel size ends here through the square root. std::clamp would let the NaN pass,
    // and the step count could not be converted to an integer.
    if (std::isnan(ratio)) {
        return {};
    }
    double step = std::clamp(ratio, kSmallestArcStep, kLargestArcStep);
    double sweep = static_cast<double>(arc.endAngle) - static_cast<double>(arc.startAngle);
    if (!std::isfinite(sweep)) {
        return {};
    }
    // Equal angles become a full turn here when the direction is 0. For any other direction the
    // turn is taken off again below, leaving a sweep of 0 and a plain line from start to end.
    if (sweep <= 0.0) {
        sweep += kTwoPi;
    }
    // The other way round covers the rest of the circle: from 0 to a quarter turn, direction 0
    // sweeps +1/4 turn and any other direction -3/4. Step and sweep normally share their sign, so
    // their quotient counts steps in both cases.
    if (arc.direction != 0) {
        step = -step;
        sweep -= kTwoPi;
    }
    // Angles from a broken file may span many turns: one is drawn at most.
    sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
    const auto n = static_cast<int>(std::floor(sweep / step));
    std::vector<QPointF> points;
    // The count can be negative when angles more than a turn apart leave a positive sweep with a
    // negative step; without the max the cast would ask for an enormous reservation. The 2 is for
    // the start and end points, so a list holds at most 1002 points.
    points.reserve(static_cast<std::size_t>(std::max(n, 0)) + 2);
    points.push_back(arc.start);
    const QPointF radial = arc.start - arc.centre;
    for (int k = 1; k <= n; ++k) {
        // Each point is turned from the original radius vector by k steps, so rounding errors do
        // not pile up along the arc.
        const double angle = k * step;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        points.emplace_back(arc.centre.x() + radial.x() * c - radial.y() * s,
                            arc.centre.y() + radial.x() * s + radial.y() * c);
    }
    // The stored end point closes the remainder of less than one step and makes the arc end
    // exactly where the record says.
    points.push_back(arc.end);
    return points;
}

}  // namespace

void tFBKPoint::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    if (!IsVisible(context) || !window.ContainsPoint(m_point.x(), m_point.y())) {
        return;
    }
    tPort* port = view.PeekPort();
    const QPointF device = ToDevice(*view.PeekViewport(), m_point);
    plat::POINT pixel;
    if (port != nullptr && PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)) {
        port->SetPixel(pixel.x, pixel.y, Palette(m_colour));
    }
}

void tFBKSegment::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    if (!IsVisible(context)
        || !SegmentIntersectsBox(m_first.x(), m_first.y(), m_second.x(), m_second.y(), window)) {
        return;
    }
    tPort* port = view.PeekPort();
    if (port == nullptr) {
        return;
    }
    const QPointF a = ToDevice(*view.PeekViewport(), m_first);
    const QPointF b = ToDevice(*view.PeekViewport(), m_second);
    plat::POINT from;
    plat::POINT to;
    if (!ClipLineToSquare(a.x(), a.y(), b.x(), b.y(), from, to, kPixelMax, kPixelMin)) {
        return;
    }
    // The pen is set after clipping has succeeded, so a segment that is left out does not disturb
    // the port.
    ApplyPen(*port, m_pen, context.scale);
    port->MoveTo(from.x, from.y);
    port->LineTo(to.x, to.y);
}

void tFBKArc::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    if (!IsVisible(context) || !OverlapsWindow(m_arc.extent, window)) {
        return;
    }
    // ArcIntersectsBox is given the end points but not the angles, and for a full turn these
    // points coincide. Such an arc is therefore recognised by its angles and tested as a circle.
    const bool fullTurn = m_arc.direction == 0 && m_arc.startAngle == m_arc.endAngle;
    const bool meets =
        fullTurn
            ? CircleIntersectsBox(m_arc.centre.x(), m_arc.centre.y(), m_arc.radius, window)
            : ArcIntersectsBox(m_arc.centre.x(), m_arc.centre.y(), m_arc.start.x(), m_arc.start.y(),
                               m_arc.end.x(), m_arc.end.y(), window, m_arc.direction != 0);
    tPort* port = view.PeekPort();
    if (!meets || port == nullptr) {
        return;
    }
    // The world size of a pixel sets the fineness, so zooming in yields more points, up to the
    // limit on the step.
    const std::vector<QPointF> points = ArcPoints(m_arc, m_arc.radius, view.GetPixelSize());
    if (points.empty()) {
        return;
    }
    ApplyPen(*port, m_pen, context.scale);
    DrawWorldPolyline(*port, *view.PeekViewport(), points, false);
}

void tFBKCircle::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    if (!IsVisible(context) || !OverlapsWindow(m_extent, window)
        || !CircleIntersectsBox(m_centre.x(), m_centre.y(), m_radius, window)) {
        return;
    }
    tPort* port = view.PeekPort();
    if (port == nullptr || !(m_radius > 0.0)) {
        return;
    }
    // The outline the display list's circle item draws, line by line, so
    // that a drawing from the cache has the first drawing's pixels.
    const tViewport& viewport = *view.PeekViewport();
    const std::vector<tPoint3> way =
        tLineStyleBase::CircleWay(tPoint3(m_centre.x(), m_centre.y(), 0.0), m_radius,
                                  tLineStyleBase::ArcStep(view.GetPixelSize(), m_radius));
    ApplyPen(*port, m_pen, context.scale);
    QPointF from = ToDevice(viewport, QPointF(way.front().x, way.front().y));
    for (std::size_t i = 1; i < way.size(); ++i) {
        const QPointF to = ToDevice(viewport, QPointF(way[i].x, way[i].y));
        plat::POINT a;
        plat::POINT b;
        // Sides are clipped and drawn one at a time, without the merging of equal pixels that
        // tDeviceLines does.
        if (ClipLineToSquare(from.x(), from.y(), to.x(), to.y(), a, b, kPixelMax, kPixelMin)) {
            port->MoveTo(a.x, a.y);
            port->LineTo(b.x, b.y);
        }
        // Moves on even when the side was clipped away, so the next side still begins at its own
        // corner.
        from = to;
    }
}

// Tests edges and not the interior: a window lying entirely inside a closed outline gives false,
// which is why filled shapes use PolygonIntersectsBox instead. A single point is tested as a
// point, and an empty list gives false, so the callers draw nothing for it.
bool tFBKListPrimitive::EdgesMeet(const tExtents& window, bool closed) const
{
    if (m_points.size() == 1) {
        return window.ContainsPoint(m_points.front().x(), m_points.front().y());
    }
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        if (SegmentIntersectsBox(m_points[i - 1].x(), m_points[i - 1].y(), m_points[i].x(),
                                 m_points[i].y(), window)) {
            return true;
        }
    }
    return closed && m_points.size() > 2
           && SegmentIntersectsBox(m_points.back().x(), m_points.back().y(), m_points.front().x(),
                                   m_points.front().y(), window);
}

void tFBKPolyline::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    if (!IsVisible(context) || port == nullptr || !EdgesMeet(window, false)) {
        return;
    }
    ApplyPen(*port, m_pen, context.scale);
    DrawWorldPolyline(*port, *view.PeekViewport(), m_points, false);
}

void tFBKFilledPolyline::Draw(tPortView& view,
                              const tExtents& window,
                              const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    if (!IsVisible(context) || port == nullptr) {
        return;
    }
    // A filled outline that encloses the window shows there too.
    const bool filled = m_fill.kind != kFbkFillNone && m_points.size() > 2;
    if (!(filled ? PolygonIntersectsBox(m_points, window) : EdgesMeet(window, true))) {
        return;
    }
    // The fill first, so that the outline stays whole on top of it, as
    // the items draw theirs.
    DrawFill(*port, *view.PeekViewport(), m_points, m_fill);
    // Needed after the fill, since a hatch leaves its own colour in the pen.
    ApplyPen(*port, m_pen, context.scale);
    DrawWorldPolyline(*port, *view.PeekViewport(), m_points, true);
}

void tFBKPolygon::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    // The path counts as open: the edge from the last point back to the first is neither tested
    // nor drawn. tFBKArea includes it.
    if (!IsVisible(context) || port == nullptr || m_marker.mode == 0 || !EdgesMeet(window, false)) {
        return;
    }
    // Mode 1 draws markers, 2 the line, 3 both; values above 3 draw the line alone. Markers come
    // last so that the line does not cross them.
    if (m_marker.mode >= 2) {
        ApplyPen(*port, m_pen, context.scale);
        DrawWorldPolyline(*port, *view.PeekViewport(), m_points, false);
    }
    if (m_marker.mode == 1 || m_marker.mode == 3) {
        DrawMarkers(*port, *view.PeekViewport(), m_points, m_marker, context.scale);
    }
}

void tFBKArea::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    if (!IsVisible(context) || port == nullptr
        || (m_marker.mode == 0 && m_fill.kind == kFbkFillNone)) {
        return;
    }
    const bool filled = m_fill.kind != kFbkFillNone && m_points.size() > 2;
    if (!(filled ? PolygonIntersectsBox(m_points, window) : EdgesMeet(window, true))) {
        return;
    }
    const tViewport& viewport = *view.PeekViewport();
    DrawFill(*port, viewport, m_points, m_fill);
    if (m_marker.mode >= 2) {
        ApplyPen(*port, m_pen, context.scale);
        DrawWorldPolyline(*port, viewport, m_points, true);
    }
    if (m_marker.mode == 1 || m_marker.mode == 3) {
        DrawMarkers(*port, viewport, m_points, m_marker, context.scale);
    }
}

void tFBKText::DrawWithLook(tPortView& view, const tFbkTextLook& look) const
{
    tTextStyle style;
    style.SetCoordinateSpace(look.space);
    style.SetFont(tFontSpec::FromFont(*plat::CreateFontIndirect(look.font)));
    style.SetTransparency(m_fields.transparent != 0 ? 1 : 0);
    tTextOverrides overrides;
    // Each override is a flag and a value, and both are set, so that the record's colour and the
    // look's geometry take the place of the style's own.
    overrides.colourSet = 1;
    overrides.colour = Palette(m_fields.colour);
    overrides.yawSet = 1;
    overrides.yaw = look.yaw;
    overrides.heightSet = 1;
    overrides.height = look.height;
    overrides.horizontalSet = 1;
    overrides.horizontal = look.horizontal;
    overrides.verticalSet = 1;
    overrides.vertical = look.vertical;
    style.BeginDrawWith(&view, 0, overrides);
    style.SetOriginWithHeight(look.anchor.x(), look.anchor.y(), 0.0, look.height);
    std::vector<plat::POINT> corners(4);
    const QString text = FbkDecodeText(m_fields.text);
    if (look.lineCount <= 1) {
        static_cast<void>(style.DrawText(text, corners));  // nothing drawn is no failure
    } else {
        // This record's line of the whole text: the other lines are
        // measured (the block's place depends on its height), not drawn.
        std::vector<int> starts(look.lineCount, -1);
        std::vector<int> ends(look.lineCount, 0);
        starts[look.line] = 0;
        ends[look.line] = static_cast<int>(text.size());
        static_cast<void>(style.DrawTextLines(text, starts, ends, corners, look.lineSpacing));
    }
    style.EndDraw();
}

void tFBKText::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    if (!IsVisible(context) || port == nullptr || m_fields.text.isEmpty()
        || !OverlapsWindow(m_fields.extent, window)) {
        return;
    }
    // A look that is present replaces the simpler drawing below, which knows just the record's own
    // fields.
    if (m_look) {
        DrawWithLook(view, *m_look);
        return;
    }
    const tViewport& viewport = *view.PeekViewport();
    const QPointF anchor = ToDevice(viewport, m_fields.anchor);
    const QPointF top = ToDevice(
        viewport, QPointF(m_fields.anchor.x(), m_fields.anchor.y() + double{m_fields.height}));
    // The height is measured as the distance between two converted points, so it holds under a
    // rotated view too. Points 11.6 pixels apart give floor(12.1) = 12.
    const double height = std::floor(std::hypot(top.x() - anchor.x(), top.y() - anchor.y()) + 0.5);
    plat::POINT at;
    // The negated comparison also drops a NaN height, and the upper bound keeps the later cast to
    // int within range. Text of one pixel or less is not drawn.
    if (!(height > 1.0) || height > kPixelMax
        || !PointToPixel(anchor.x(), anchor.y(), at, kPixelMax, kPixelMin)) {
        return;
    }
    tFontSpec font(3, QStringLiteral("Times New Roman"));
    font.SetHeight(static_cast<int>(height));
    if (std::isfinite(m_fields.angle)) {
        // Whole turns are removed first: an angle of 7 becomes about 0.717 radians.
        font.SetEscapement(std::fmod(static_cast<double>(m_fields.angle), kTwoPi));
    }
    port->SetFont(&font);
    port->SetTextColor(Palette(m_fields.colour));
    port->SetTransparent(m_fields.transparent != 0);
    // DrawText is given no position, so the current position has to be moved to the anchor
    // beforehand.
    port->MoveTo(at.x, at.y);
    port->DrawText(FbkDecodeText(m_fields.text));
}

void tFBKSymbol::Draw(tPortView& view, const tExtents& window, const tFbkDrawContext& context)
{
    tPort* port = view.PeekPort();
    if (!IsVisible(context) || port == nullptr) {
        return;
    }
    // An index beyond the table is treated like a missing table: there is no entry, and the symbol
    // falls back to a single pixel.
    const tFbkSymbolEntry* entry = context.symbols != nullptr && m_symbol < context.symbols->size()
                                       ? &(*context.symbols)[m_symbol]
                                       : nullptr;
    const double pixel = view.GetPixelSize();
    if (entry != nullptr && entry->bitmap && std::isfinite(pixel)) {
        tExtents box;
        // The bitmap has a fixed size in pixels, so its world size depends on the zoom. Rows run
        // downwards while world y runs upwards, so the rows below the hot spot extend the box
        // down. With 16 by 16 pixels, hot spot (8,12), pixel size 0.5 and anchor (100,100), the
        // box spans x 96 to 104 and y 98 to 106.
        box.Set(m_anchor.x() - entry->hotSpotX * pixel,
                m_anchor.y() - (entry->height - entry->hotSpotY) * pixel,
                m_anchor.x() + (entry->width - entry->hotSpotX) * pixel,
                m_anchor.y() + entry->hotSpotY * pixel);
        box.Normalize(0);
        if (!box.Intersects(window)) {
            return;
        }
    } else if (!window.ContainsPoint(m_anchor.x(), m_anchor.y())) {
        return;
    }
    const QPointF device = ToDevice(*view.PeekViewport(), m_anchor);
    plat::POINT at;
    // The anchor itself must be convertible, even if part of the bitmap would reach into the
    // window.
    if (!PointToPixel(device.x(), device.y(), at, kPixelMax, kPixelMin)) {
        return;
    }
    if (entry == nullptr || !entry->bitmap) {
        port->SetPixel(at.x, at.y, tColor::FromSysColor(3));
        return;
    }
    // The hook may draw the symbol itself: false ends the drawing here, true goes on to the blit
    // below. It is not asked about symbols without a bitmap or outside the window.
    if (context.hook != nullptr
        && !context.hook(*entry->bitmap, view, at.x, at.y, entry->hotSpotX, entry->hotSpotY,
                         m_symbol, entry->transparent, context.hookUser)) {
        return;
    }
    const int left = at.x - entry->hotSpotX;
    const int top = at.y - entry->hotSpotY;
    // Source and target have the same size, so the bitmap is copied unscaled with its hot spot on
    // the anchor: at (50,40) with hot spot (8,12), a 16 by 16 bitmap fills (42,28) to (58,44).
    port->BlitPortKeyed(*entry->bitmap, plat::RECT{0, 0, entry->width, entry->height},
                        plat::RECT{left, top, left + entry->width, top + entry->height},
                        entry->transparent, false, nullptr);
}
