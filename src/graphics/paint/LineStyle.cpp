/*
 * Turns the moves, lines, arcs and outlines of line items into pen strokes on a port. BeginDraw
 * must come first in a pass: it stores the view, zeroes the current point and sets the pen that
 * the strokes then use. Each MoveTo or LineTo puts its point through the viewport's full matrix
 * and keeps the result, so the next line starts from there without a second transform. Arcs become
 * short chords whose angular step depends on the view's pixel size. Colour, width and pattern are
 * looked up separately along the parent chain, while a second, undrawn style at the end shares
 * only that lookup scheme.
 */
#include "graphics/paint/LineStyle.h"

#include "graphics/geometry/Clip.h"
#include "graphics/paint/PortView.h"
#include "graphics/paint/StyleChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double kTurn = 6.283185307;
// Both limits are cut off slightly below a tenth and a thousandth of a turn, so the floor in
// ArcSteps does not lose a step: half a turn at the largest step gives 5.00000004, hence 5 and not
// 4.
constexpr double kLargestStep = 0.6283185;
constexpr double kSmallestStep = 0.006283185;
// Steps of a whole turn at the smallest step: more would draw over itself.
constexpr int kMostSteps = 1000;

/// The port's pen width for a style width and the extra pixels of a mode,
/// without overflow.
int WidenedWidth(int width, int extra)
{
    // Added in 64 bits because a width near the int maximum plus 2 would overflow; the clamp then
    // returns the maximum itself.
    const std::int64_t sum = std::int64_t{width} + extra;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

tExtents NormalisedExtents(double x1, double y1, double x2, double y2)
{
    tExtents extents;
    extents.Set(x1, y1, x2, y2);
    extents.Normalize(0);
    return extents;
}

}  // namespace

// ---------------------------------------------------------------------------
// tLineStyleBase

tStyle* tLineStyleBase::QueryType(std::uint16_t type)
{
    return type == kLineStyleBase ? this : tStyle::QueryType(type);
}

// With a pixel of 1 unit and a radius of 100 the chord is 2·√199, about 28.2, and the step 28.2 /
// 200, about 0.141 radians. A pixel as large as the radius skips the root, whose argument could
// turn negative for a still larger pixel.
double tLineStyleBase::ArcStep(double pixel, double radius)
{
    // r² − (r − p)² as p·(2r − p): the difference of squares cancels to
    // nothing or below zero when the pixel is tiny against the radius.
    const double chord = pixel >= radius ? pixel : 2.0 * std::sqrt(pixel * (2.0 * radius - pixel));
    // A zero radius divides to infinity, which the clamp below brings to the largest step, or to
    // NaN when the pixel is zero too.
    const double step = chord / (2.0 * radius);
    // A NaN radius takes the largest step.
    return std::isnan(step) ? kLargestStep : std::clamp(step, kSmallestStep, kLargestStep);
}

// Works out the signed sweep and counts the whole steps in it; the remainder is left to the end
// point that ArcWay appends. From 0 to π/2 with a step of 0.141, counter-clockwise gives 11 steps;
// clockwise the sweep is π/2 − 2π, about −4.71, and gives 33. The step is changed in place, so a
// caller must read it after this call.
int tLineStyleBase::ArcSteps(double startAngle, double endAngle, bool clockwise, double& step)
{
    double sweep = endAngle - startAngle;
    // One turn is added at most, so the angles should lie within a turn of each other. Equal
    // angles counter-clockwise make a whole turn. The negated test also catches a NaN sweep, which
    // ends as 0 steps below.
    if (!(sweep > 0.0)) {
        sweep += kTurn;
    }
    // Step and sweep both turn negative, so their quotient stays positive.
    if (clockwise) {
        step = -step;
        sweep -= kTurn;
    }
    const double steps = std::floor(sweep / step);
    if (!(steps > 0.0)) {
        return 0;
    }
    // Limited while still a double, since converting a value beyond the int range is undefined.
    return steps >= kMostSteps ? kMostSteps : static_cast<int>(steps);
}

double tLineStyleBase::ArcStepFor(double radius) const
{
    const tPortView* view = GetPortView();
    return view != nullptr ? ArcStep(view->GetPixelSize(), radius) : kLargestStep;
}

// Returns the counted steps plus the end point, without the start. Zero steps therefore give
// exactly one point, which tLineStyle::Arc takes as the sign to draw a straight line.
std::vector<tPoint3> tLineStyleBase::ArcWay(const tPoint3& start,
                                            const tPoint3& end,
                                            const tPoint3& centre,
                                            bool clockwise,
                                            double startAngle,
                                            double endAngle,
                                            double step)
{
    // This may flip the sign of the local step, so the cosine and sine below have to be taken
    // afterwards.
    const int steps = ArcSteps(startAngle, endAngle, clockwise, step);
    std::vector<tPoint3> way;
    way.reserve(static_cast<std::size_t>(steps) + 1);
    double dx = start.x - centre.x;
    double dy = start.y - centre.y;
    const double dz = steps > 0 ? (end.z - start.z) / steps : 0.0;
    const double c = std::cos(step);
    const double s = std::sin(step);
    // Each pass turns the offset from the centre by one step with the same sine and cosine. The
    // new x waits in a temporary because the new y still needs the old one.
    for (int i = 1; i <= steps; ++i) {
        const double x = dx * c - dy * s;
        dy = dy * c + dx * s;
        dx = x;
        way.emplace_back(centre.x + dx, centre.y + dy, centre.z + dz * i);
    }
    // The exact end closes the part of a step that the floor dropped and removes any rounding
    // drift of the repeated turns.
    way.push_back(end);
    return way;
}

// The first half ends exactly on the west point and the second exactly on the east one, so the
// outline is closed. At the largest step each half has 5 steps and its end, which makes 13 points
// with the start.
std::vector<tPoint3> tLineStyleBase::CircleWay(const tPoint3& centre, double radius, double step)
{
    const tPoint3 east(centre.x + radius, centre.y, centre.z);
    const tPoint3 west(centre.x - radius, centre.y, centre.z);
    std::vector<tPoint3> way{east};
    const std::vector<tPoint3> upper =
        ArcWay(east, west, centre, false, 0.0, std::numbers::pi, step);
    const std::vector<tPoint3> lower =
        ArcWay(west, east, centre, false, std::numbers::pi, 2.0 * std::numbers::pi, step);
    way.insert(way.end(), upper.begin(), upper.end());
    way.insert(way.end(), lower.begin(), lower.end());
    return way;
}

void tLineStyleBase::Arc(const tPoint3& end,
                         const tPoint3& centre,
                         bool clockwise,
                         double startAngle,
                         double endAngle,
                         double radius)
{
    if (!IsVisible()) {
        return;
    }
    // A copy, because GetCurrentPoint returns a reference and a LineTo in the loop may move that
    // point. ArcWay builds the whole way before the first line is drawn.
    const tPoint3 start = GetCurrentPoint();
    for (const tPoint3& point :
         ArcWay(start, end, centre, clockwise, startAngle, endAngle, ArcStepFor(radius))) {
        LineTo(point.x, point.y, point.z);
    }
}

void tLineStyleBase::Arc(const QPointF& end,
                         const QPointF& centre,
                         bool clockwise,
                         double startAngle,
                         double endAngle,
                         double radius,
                         const QPointF& start)
{
    if (!IsVisible()) {
        return;
    }
    // The 3-D arc takes its start from the current point, so this move has to come first.
    MoveTo(start.x(), start.y(), 0.0);
    Arc(tPoint3(end.x(), end.y(), 0.0), tPoint3(centre.x(), centre.y(), 0.0), clockwise, startAngle,
        endAngle, radius);
}

// True here does not mean that something was drawn: results of LineTo are ignored, and an
// invisible style or an empty list gives true as well. A single point only moves.
bool tLineStyleBase::Polyline(const std::vector<QPointF>& points)
{
    if (!IsVisible() || points.empty()) {
        return true;
    }
    MoveTo(points.front().x(), points.front().y(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) {
        LineTo(points[i].x(), points[i].y(), 0.0);
    }
    return true;
}

// Visibility is left to MoveTo and LineTo. A single point gives a line back to itself, unlike
// Polyline.
void tLineStyleBase::Outline(const std::vector<QPointF>& points)
{
    if (points.empty()) {
        return;
    }
    MoveTo(points.front().x(), points.front().y());
    for (std::size_t i = 1; i < points.size(); ++i) {
        LineTo(points[i].x(), points[i].y());
    }
    LineTo(points.front().x(), points.front().y());
}

bool tLineStyleBase::Polyline(const std::vector<tPoint3>& points)
{
    if (!IsVisible() || points.empty()) {
        return true;
    }
    MoveTo(points.front().x, points.front().y, points.front().z);
    for (std::size_t i = 1; i < points.size(); ++i) {
        LineTo(points[i].x, points[i].y, points[i].z);
    }
    return true;
}

tExtents tLineStyleBase::SegmentExtents(const tPortView* view,
                                        const QPointF& first,
                                        const QPointF& second) const
{
    return SegmentExtents(view, tPoint3(first.x(), first.y(), 0.0),
                          tPoint3(second.x(), second.y(), 0.0));
}

// ---------------------------------------------------------------------------
// tLineStyle

tStyle* tLineStyle::QueryType(std::uint16_t type)
{
    return type == kLineStyle ? this : tLineStyleBase::QueryType(type);
}

// The copy takes the set flags along, so what was unset here stays inherited in it, and it points
// to the same view, which neither owns.
std::unique_ptr<tStyle> tLineStyle::Clone() const
{
    return std::make_unique<tLineStyle>(*this);
}

// Null when no style in the chain sets the bit. Each attribute asks for its own bit, so a colour
// may come from this style and the width from a parent.
const tLineStyle* tLineStyle::Setter(std::uint8_t bit) const
{
    return FirstSetter(this, kLineStyle,
                       [bit](const tLineStyle& style) { return (style.m_setFlags & bit) != 0; });
}

// The flag, not the value, decides: a colour equal to the default still hides the parent's. The
// port's pen is untouched until the next BeginDraw.
void tLineStyle::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

tColor tLineStyle::GetColor() const
{
    const tLineStyle* setter = Setter(kColorSet);
    return setter != nullptr ? setter->m_colour : tColor();
}

void tLineStyle::SetWidth(int width)
{
    m_width = width;
    m_setFlags |= kWidthSet;
}

int tLineStyle::GetWidth() const
{
    const tLineStyle* setter = Setter(kWidthSet);
    return setter != nullptr ? setter->m_width : 0;
}

void tLineStyle::SetPattern(int pattern)
{
    m_pattern = pattern;
    m_setFlags |= kPatternSet;
}

int tLineStyle::GetPattern() const
{
    const tLineStyle* setter = Setter(kPatternSet);
    return setter != nullptr ? setter->m_pattern : 0;
}

// The state is reset before the port is looked up, so a pass without a port still starts clean but
// sets no pen. The device point becomes (0, 0) itself, not the image of the input origin, so a
// pass should begin with a move.
void tLineStyle::BeginDraw(tPortView* view, int drawMode)
{
    m_portView = view;
    m_drawMode = drawMode;
    SetCurrentPoint(tPoint3(0.0, 0.0, 0.0));
    m_device = QPointF();
    SetPrepared();
    tPort* const port = view != nullptr ? view->PeekPort() : nullptr;
    if (port == nullptr) {
        return;
    }
    tColor colour = GetColor();
    int extra = 0;
    // Modes 2 and 3 widen by the same 2 pixels, so the erasing pen covers what the highlight drew:
    // a width of 1 becomes 3 in both. Other values draw with the style's own pen.
    switch (drawMode) {
    case 1:
        colour = port->GetBackgroundColor();
        break;
    case 2:
        colour = tColor::FromSysColor(0);
        extra = 2;
        break;
    case 3:
        colour = port->GetBackgroundColor();
        extra = 2;
        break;
    default:
        break;
    }
    port->SetPenColor(colour);
    port->SetPenWidth(WidenedWidth(GetWidth(), extra));
    port->SetPenStyle(GetPattern());
}

// The two points must change together, as LineTo draws from the device point while the base's 3-D
// arc starts from the input point.
void tLineStyle::SetCurrent(const tPoint3& point, const QPointF& device)
{
    SetCurrentPoint(point);
    m_device = device;
}

void tLineStyle::MoveTo(double x, double y, double z)
{
    if (!IsVisible() || m_portView == nullptr) {
        return;
    }
    SetCurrent(tPoint3(x, y, z), m_portView->PeekViewport()->GetFull().TransformPoint3D(x, y, z));
}

void tLineStyle::MoveTo(double x, double y)
{
    if (!IsVisible() || m_portView == nullptr) {
        return;
    }
    SetCurrent(tPoint3(x, y, 0.0), m_portView->PeekViewport()->GetFull().TransformPoint(x, y));
}

// Callers check the view beforehand. The port is moved for every segment because clipping may have
// shifted the start away from where its last line ended.
bool tLineStyle::DrawDeviceSegment(const QPointF& from, const QPointF& to)
{
    plat::POINT first;
    plat::POINT second;
    if (!ClipLineToSquare(from.x(), from.y(), to.x(), to.y(), first, second, kPixelMax,
                          kPixelMin)) {
        return false;
    }
    tPort* const port = m_portView->PeekPort();
    if (port == nullptr) {
        return false;
    }
    port->MoveTo(first.x, first.y);
    return port->LineTo(second.x, second.y);
}

bool tLineStyle::LineTo(double x, double y, double z)
{
    if (!IsVisible() || m_portView == nullptr) {
        return false;
    }
    const QPointF device = m_portView->PeekViewport()->GetFull().TransformPoint3D(x, y, z);
    const bool drew = DrawDeviceSegment(m_device, device);
    // The current point goes to the unclipped end even when nothing was drawn, so the next segment
    // keeps its true slope when it comes back into range.
    SetCurrent(tPoint3(x, y, z), device);
    return drew;
}

bool tLineStyle::LineTo(double x, double y)
{
    if (!IsVisible() || m_portView == nullptr) {
        return false;
    }
    const QPointF device = m_portView->PeekViewport()->GetFull().TransformPoint(x, y);
    const bool drew = DrawDeviceSegment(m_device, device);
    SetCurrent(tPoint3(x, y, 0.0), device);
    return drew;
}

void tLineStyle::Arc(const QPointF& end,
                     const QPointF& centre,
                     bool clockwise,
                     double startAngle,
                     double endAngle,
                     double radius,
                     const QPointF& start)
{
    if (!IsVisible() || m_portView == nullptr) {
        return;
    }
    const tMatrix& full = m_portView->PeekViewport()->GetFull();
    const tPoint3 from(start.x(), start.y(), 0.0);
    const std::vector<tPoint3> way =
        ArcWay(from, tPoint3(end.x(), end.y(), 0.0), tPoint3(centre.x(), centre.y(), 0.0),
               clockwise, startAngle, endAngle, ArcStepFor(radius));
    // No whole step fitted, so the way holds the end alone.
    if (way.size() == 1) {
        DrawDeviceSegment(full.TransformPoint(start.x(), start.y()),
                          full.TransformPoint(end.x(), end.y()));
        return;
    }
    std::vector<plat::POINT> points;
    points.reserve(way.size() + 1);
    const auto add = [&](const tPoint3& point) {
        const QPointF device = full.TransformPoint(point.x, point.y);
        plat::POINT pixel;
        // Points that cannot become a pixel are left out, and so is a point on the same pixel as
        // the one before it.
        if (PointToPixel(device.x(), device.y(), pixel, kPixelMax, kPixelMin)
            && (points.empty() || !(points.back() == pixel))) {
            points.push_back(pixel);
        }
    };
    add(from);
    for (const tPoint3& point : way) {
        add(point);
    }
    if (tPort* const port = m_portView->PeekPort()) {
        port->Polyline(points);
    }
}

// Draws with the view's own moves and lines, so this style's current point is not updated; move
// before a following LineTo.
bool tLineStyle::Polyline(const std::vector<QPointF>& points)
{
    if (!IsVisible() || m_portView == nullptr || points.empty()) {
        return false;
    }
    if (points.size() == 1) {
        m_portView->MoveTo(points.front().x(), points.front().y());
        return m_portView->LineTo(points.front().x(), points.front().y());
    }
    return m_portView->PolylineTo(points);
}

void tLineStyle::Outline(const std::vector<QPointF>& points)
{
    tPort* const port = m_portView != nullptr ? m_portView->PeekPort() : nullptr;
    const plat::DeviceContext* dc = port != nullptr ? port->GetHDC() : nullptr;
    // Without a thin-line pen the lines go one by one through the base, which also copes with an
    // invisible style or no points.
    if (!IsVisible() || points.empty() || dc == nullptr || !dc->DrawsThinLines()) {
        tLineStyleBase::Outline(points);
        return;
    }
    // The device pixels as LineTo finds them: a segment with both ends
    // inside the square is not clipped, and its ends are truncated.
    const tMatrix& full = m_portView->PeekViewport()->GetFull();
    // Kept per thread so that its memory is reused between outlines; it must be cleared on each
    // call.
    thread_local std::vector<plat::POINT> device;
    device.clear();
    QPointF last;
    // Runs one past the end and wraps to the first point: a triangle gives 4 device points. The
    // last transform is thus the first point's, as SetCurrent needs below.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const QPointF& point = points[i < points.size() ? i : 0];
        last = full.TransformPoint(point.x(), point.y());
        plat::POINT pixel;
        if (!PointToPixel(last.x(), last.y(), pixel, kPixelMax, kPixelMin)) {
            // Nothing has reached the port yet, so falling back to single, clipped lines draws no
            // part twice.
            tLineStyleBase::Outline(points);
            return;
        }
        device.push_back(pixel);
    }
    port->Polyline(device);
    // Leaves the port and the style where the closing line of the base version would have left
    // them.
    port->MoveTo(device.back().x, device.back().y);
    SetCurrent(tPoint3(points.front().x(), points.front().y(), 0.0), last);
}

bool tLineStyle::Polyline(const std::vector<tPoint3>& points)
{
    if (!IsVisible() || m_portView == nullptr || points.empty()) {
        return false;
    }
    const tPoint3& first = points.front();
    m_portView->MoveTo(first.x, first.y, first.z);
    if (points.size() == 1) {
        return m_portView->LineTo(first.x, first.y, first.z);
    }
    bool drew = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The line is called before the test of the earlier result; the other way round, the lines
        // after the first success would be skipped.
        drew = m_portView->LineTo(points[i].x, points[i].y, points[i].z) || drew;
    }
    return drew;
}

// Covers the two end points in input coordinates only; z and the pen width do not count.
tExtents tLineStyle::SegmentExtents(const tPortView* /*view*/,
                                    const tPoint3& first,
                                    const tPoint3& second) const
{
    return NormalisedExtents(first.x, first.y, second.x, second.y);
}

// ---------------------------------------------------------------------------
// tLineStyle33

tStyle* tLineStyle33::QueryType(std::uint16_t type)
{
    // Goes straight on to tStyle, since this class is no tLineStyleBase and must not be cast to
    // one.
    return type == kLineStyle33 ? this : tStyle::QueryType(type);
}

std::unique_ptr<tStyle> tLineStyle33::Clone() const
{
    return std::make_unique<tLineStyle33>(*this);
}

// Searches for its own type, whose flag bits differ from those of tLineStyle.
const tLineStyle33* tLineStyle33::Setter(std::uint8_t bit) const
{
    return FirstSetter(this, kLineStyle33,
                       [bit](const tLineStyle33& style) { return (style.m_setFlags & bit) != 0; });
}

void tLineStyle33::SetColor(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColorSet;
}

tColor tLineStyle33::GetColor() const
{
    const tLineStyle33* setter = Setter(kColorSet);
    return setter != nullptr ? setter->m_colour : tColor();
}

void tLineStyle33::SetWidth(double width)
{
    m_width = width;
    m_setFlags |= kWidthSet;
}

double tLineStyle33::GetWidth() const
{
    const tLineStyle33* setter = Setter(kWidthSet);
    return setter != nullptr ? setter->m_width : 0.0;
}
