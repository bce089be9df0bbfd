/*
 * Resolves text attributes through parent styles and draws text at a device origin. Each setter
 * marks a bit beside its value, and the getters take the value from the nearest style in the chain
 * that has the bit. A drawing runs in order: BeginDraw or BeginDrawWith stores the view and a
 * working font, SetOrigin fixes the device origin and the font's pixel height, and DrawText or
 * DrawTextLines draws through DrawAtOrigin until EndDraw. This pass state lives in the style
 * itself, so a style serves one pass at a time.
 */
#include "graphics/paint/TextStyle.h"

#include "graphics/paint/PortView.h"
#include "graphics/paint/StyleChain.h"

#include <algorithm>
#include <cmath>

namespace {

/// The range of device coordinates text is drawn in.
constexpr double kLowest = -32767.0;
constexpr double kHighest = 32766.0;

/// A pixel count from a double, held inside 32 bits; NaN gives 0.
int ToPixels(double value)
{
    // Clamping would let NaN through, since its comparisons all fail, and converting NaN to int is
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // The clamp comes before the cast, which is undefined outside the range of int. The cast drops
    // the fraction, so callers that want rounding add 0.5 and take the floor first.
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

}  // namespace

tStyle* tTextStyleBase::QueryType(std::uint16_t type)
{
    return type == kTextStyleBase ? this : tStyle::QueryType(type);
}

// ---------------------------------------------------------------------------

tTextStyle::tTextStyle()
    : m_highlightColour(tColor::FromSysColor(0))
{}

// Tries the ids from the most derived class down: kTextStyle, then kTextStyleBase, then
// kStyleBase.
tStyle* tTextStyle::QueryType(std::uint16_t type)
{
    return type == kTextStyle ? this : tTextStyleBase::QueryType(type);
}

std::unique_ptr<tStyle> tTextStyle::Clone() const
{
    return std::make_unique<tTextStyle>(*this);
}

// The search starts at this style and follows parents that answer to its type. A parent that does
// not ends the search, even when a grandparent would answer.
const tTextStyle* tTextStyle::Setter(std::uint8_t bit) const
{
    return FirstSetter(this, GetType(),
                       [bit](const tTextStyle& style) { return (style.m_setFlags & bit) != 0; });
}

// Also true when only a parent sets the attribute.
bool tTextStyle::IsSet(std::uint8_t bit) const
{
    return Setter(bit) != nullptr;
}

// Once the bit is marked, this style's own value hides the parents', even if it equals the
// default. The other setters work the same way.
void tTextStyle::SetCoordinateSpace(std::int32_t space)
{
    m_space = space;
    m_setFlags |= kSpaceSet;
}

void tTextStyle::SetColour(const tColor& colour)
{
    m_colour = colour;
    m_setFlags |= kColourSet;
}

void tTextStyle::SetFont(const tFontSpec& font)
{
    m_font = font;
    m_setFlags |= kFontSet;
}

void tTextStyle::SetYaw(double yaw)
{
    m_yaw = yaw;
    m_setFlags |= kYawSet;
}

void tTextStyle::SetHeight(double height)
{
    m_height = height;
    m_setFlags |= kHeightSet;
}

void tTextStyle::SetHorizontalAlignment(std::int32_t alignment)
{
    m_horizontal = alignment;
    m_setFlags |= kHorizontalSet;
}

void tTextStyle::SetVerticalAlignment(std::int32_t alignment)
{
    m_vertical = alignment;
    m_setFlags |= kVerticalSet;
}

void tTextStyle::SetTransparency(std::int32_t transparency)
{
    m_transparency = transparency;
    m_setFlags |= kTransparencySet;
}

// When no style in the chain has the bit, the value comes from this style's own untouched field,
// not from the topmost parent. The other getters follow the same rule.
std::int32_t tTextStyle::GetCoordinateSpace() const
{
    const tTextStyle* setter = Setter(kSpaceSet);
    return (setter != nullptr ? setter : this)->m_space;
}

tColor tTextStyle::GetColour() const
{
    const tTextStyle* setter = Setter(kColourSet);
    return (setter != nullptr ? setter : this)->m_colour;
}

// Returns a copy, so Begin can change the angle and height of its working font without touching
// the style's font.
tFontSpec tTextStyle::GetFont() const
{
    const tTextStyle* setter = Setter(kFontSet);
    return (setter != nullptr ? setter : this)->m_font;
}

double tTextStyle::GetYaw() const
{
    const tTextStyle* setter = Setter(kYawSet);
    return (setter != nullptr ? setter : this)->m_yaw;
}

double tTextStyle::GetHeight() const
{
    const tTextStyle* setter = Setter(kHeightSet);
    return (setter != nullptr ? setter : this)->m_height;
}

std::int32_t tTextStyle::GetHorizontalAlignment() const
{
    const tTextStyle* setter = Setter(kHorizontalSet);
    return (setter != nullptr ? setter : this)->m_horizontal;
}

std::int32_t tTextStyle::GetVerticalAlignment() const
{
    const tTextStyle* setter = Setter(kVerticalSet);
    return (setter != nullptr ? setter : this)->m_vertical;
}

std::int32_t tTextStyle::GetTransparency() const
{
    const tTextStyle* setter = Setter(kTransparencySet);
    return (setter != nullptr ? setter : this)->m_transparency;
}

// Empty outside a drawing pass, even if a view is still stored from an earlier one.
tRefHandle<tPort> tTextStyle::GetPort() const
{
    if (!IsPrepared() || m_portView == nullptr) {
        return {};
    }
    return m_portView->GetPort();
}

// The same test as GetPort without taking a handle, so the pointer holds only while the view keeps
// its port.
tPort* tTextStyle::PeekPort() const
{
    return IsPrepared() && m_portView != nullptr ? m_portView->PeekPort() : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void tTextStyle::Begin(tPortView* view,
                       int drawState,
                       double yaw,
                       double height,
                       const tColor& colour)
{
    // Only the pointer is kept: the view must stay alive for every later call of the pass.
    m_portView = view;
    m_drawState = drawState;
    // The font is resolved once here, so later changes to the style or its parents do not reach
    // this pass. Height and coordinate space, in contrast, are looked up again by SetOrigin.
    m_drawFont = GetFont();
    m_drawFont.SetEscapement(yaw);
    // Provisional: the next SetOrigin sizes the font in pixels.
    m_drawFont.SetHeight(ToPixels(std::floor(height + 0.5)));
    if (tPort* const port = view != nullptr ? view->PeekPort() : nullptr) {
        // States 1 and 3 write in the background colour, the others in the given one. For state 2,
        // ApplySelectionColours replaces it with the highlight just before drawing.
        port->SetTextColor(drawState == 1 || drawState == 3 ? port->GetBackgroundColor() : colour);
    }
}

void tTextStyle::BeginDraw(tPortView* view, int drawState)
{
    Begin(view, drawState, GetYaw(), GetHeight(), GetColour());
    if (tPort* const port = view != nullptr ? view->PeekPort() : nullptr) {
        port->SetTextAlignment(GetHorizontalAlignment(), GetVerticalAlignment());
        port->SetTransparent(GetTransparency() != 0);
    }
    // Set even without a port; PeekPort then answers null and the text calls draw nothing.
    SetPrepared();
}

// Takes each override whose flag is set and the style's value otherwise, for this pass only. An
// overriding height sizes just the provisional font: SetOrigin goes back to GetHeight, so a caller
// with its own height passes it to SetOriginWithHeight.
void tTextStyle::BeginDrawWith(tPortView* view, int drawState, const tTextOverrides& overrides)
{
    Begin(view, drawState, overrides.yawSet != 0 ? overrides.yaw : GetYaw(),
          overrides.heightSet != 0 ? overrides.height : GetHeight(),
          overrides.colourSet != 0 ? overrides.colour : GetColour());
    if (tPort* const port = view != nullptr ? view->PeekPort() : nullptr) {
        port->SetFont(&m_drawFont);
        port->SetTextAlignment(
            overrides.horizontalSet != 0 ? overrides.horizontal : GetHorizontalAlignment(),
            overrides.verticalSet != 0 ? overrides.vertical : GetVerticalAlignment());
        port->SetTransparent(GetTransparency() != 0);
    }
    SetPrepared();
}

// Finds the font's pixel height by mapping two points to the device, the origin and a point
// `height` above it, and measuring the distance between them. It must run after a Begin call,
// which stores the view.
void tTextStyle::SetOriginWithHeight(double x, double y, double z, double height)
{
    if (!IsVisible() || m_portView == nullptr) {
        return;
    }
    const tViewport* const viewport = m_portView->PeekViewport();
    const tMatrix& full = viewport->GetFull();
    m_deviceOrigin = full.TransformPoint3D(x, y, z);
    tMatrix first;
    tMatrix second;
    // `first` leads into the space where the height is measured and `second` from there to the
    // device; one left unset changes nothing. At 4 pixels per input unit, a height of 3 gives 12
    // pixels in the default case but 3 in device space, where the full matrix is applied before
    // the height is added.
    switch (GetCoordinateSpace()) {
    case kDeviceSpace:
        first = full;
        break;
    case kMetreSpace:
        first = viewport->GetForward(1);
        second = viewport->GetDevice();
        break;
    case kViewSpace:
        first = viewport->GetWorld();
        second = viewport->GetViewDevice();
        break;
    default:
        second = full;
        break;
    }
    double qx = 0.0;
    double qy = 0.0;
    double qz = 0.0;
    first.TransformPoint3(x, y, z, qx, qy, qz);
    const QPointF r = second.TransformPoint3D(qx, qy + height, qz);
    const double distance = std::hypot(r.x() - m_deviceOrigin.x(), r.y() - m_deviceOrigin.y());
    // Rounded to the nearest pixel. A distance below 0.5 gives 0, which DrawAtOrigin draws as a
    // single pixel.
    int pixels = ToPixels(std::floor(distance + 0.5));
    // A distance has no sign, so that of the height is put back: -3 at 4 pixels per unit becomes
    // -12.
    if (!(height > 0.0)) {
        pixels = -pixels;
    }
    m_drawFont.SetHeight(pixels);
}

void tTextStyle::SetOrigin(double x, double y, double z)
{
    SetOriginWithHeight(x, y, z, GetHeight());
}

void tTextStyle::SelectFont(tPort& port) const
{
    // The view's angle is added to a copy. Added to m_drawFont, it would pile up with every text
    // drawn in the pass.
    tFontSpec font = m_drawFont;
    const double turn = m_portView != nullptr ? m_portView->PeekViewport()->GetAngle() : 0.0;
    font.SetEscapement(m_drawFont.GetEscapement() + turn);
    port.SetFont(&font);
}

// State 2 colours both pen and text. Any other state sets only the pen, to the background colour,
// so that a frame drawn with it erases an earlier one; the text colour stays as Begin chose it.
void tTextStyle::ApplySelectionColours(tPort& port, const tColor& highlight) const
{
    if (m_drawState == 2) {
        port.SetPenColor(highlight);
        port.SetTextColor(highlight);
    } else {
        port.SetPenColor(port.GetBackgroundColor());
    }
}

bool tTextStyle::DeviceOrigin(plat::POINT& origin) const
{
    const double x = m_deviceOrigin.x();
    const double y = m_deviceOrigin.y();
    // Comparisons with NaN fail: such an origin is out of range too.
    if (!(x >= kLowest && x <= kHighest && y >= kLowest && y <= kHighest)) {
        return false;
    }
    // The range check makes this cast fit. Fractions are cut toward zero: 10.9 becomes 10 and -0.5
    // becomes 0.
    origin = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    return true;
}

// The shared path of both text calls. `measure` fills the four corners and returns the offset from
// the origin at which `draw` starts. False means nothing was drawn and neither callback ran: no
// pass or port, an invisible style, or an origin out of range.
template <class Measure, class Draw>
bool tTextStyle::DrawAtOrigin(const tColor& highlight, Measure measure, Draw draw)
{
    tPort* const port = PeekPort();
    plat::POINT origin;
    if (!IsVisible() || !port || !DeviceOrigin(origin)) {
        return false;
    }
    std::vector<plat::POINT> corners(4);
    // Text too small for a font becomes one pixel in the pen colour, with all four corners on it.
    // `measure` is still called, only to hand these corners to the caller.
    if (m_drawFont.GetHeight() == 0) {
        port->SetPixel(origin.x, origin.y, port->GetPenColor());
        std::fill(corners.begin(), corners.end(), origin);
        measure(*port, corners, true);
        return true;
    }
    SelectFont(*port);
    const bool selected = m_drawState == 2 || m_drawState == 3;
    if (selected) {
        ApplySelectionColours(*port, highlight);
    }
    port->MoveTo(origin.x, origin.y);
    const plat::POINT offset = measure(*port, corners, false);
    // The frame is drawn before the text, so the text lies over it.
    if (selected) {
        port->SetPenWidth(2);
        port->ClosedPolyline(corners);
    }
    port->MoveTo(origin.x + offset.x, origin.y + offset.y);
    draw(*port, corners);
    // Undoes the offset, so the port is left at the text's origin.
    port->MoveTo(origin.x, origin.y);
    return true;
}

bool tTextStyle::DrawText(const QString& text, std::vector<plat::POINT>& corners)
{
    // One line frames in the system's highlight colour.
    return DrawAtOrigin(
        tColor::FromSysColor(0),
        [&](tPort& port, std::vector<plat::POINT>& measured, bool collapsed) {
            plat::POINT offset{};
            if (!collapsed) {
                offset = port.MeasureText(text, measured);
            }
            // Copied out in the collapsed case too. When DrawAtOrigin answers false, the caller's
            // corners stay as they were.
            corners = measured;
            return offset;
        },
        [&](tPort& port, const std::vector<plat::POINT>& measured) {
            port.DrawTextOrBox(text, measured);
        });
}

bool tTextStyle::DrawTextLines(const QString& text,
                               const std::vector<int>& starts,
                               const std::vector<int>& ends,
                               std::vector<plat::POINT>& corners,
                               double spacing)
{
    // The pixel height may be negative, hence the absolute value: -12 with a spacing of 1.5 gives
    // a step of 18. SetOrigin must have run first, or the step follows the provisional height.
    const double step = std::abs(m_drawFont.GetHeight()) * spacing;
    return DrawAtOrigin(
        m_highlightColour,
        [&](tPort& port, std::vector<plat::POINT>& measured, bool collapsed) {
            plat::POINT offset{};
            if (!collapsed) {
                offset = port.MeasureTextLines(text, starts, ends, measured, step);
            }
            corners = measured;
            return offset;
        },
        [&](tPort& port, const std::vector<plat::POINT>& measured) {
            port.DrawTextLinesOrBox(text, starts, ends, step, measured);
        });
}

// Needs only a view stored by an earlier Begin call; it checks neither the prepared flag nor the
// text origin. The frame has the highlight colour in state 2 and the background colour in the
// others.
void tTextStyle::DrawFrame(const tRotatedRect& rect)
{
    tPort* const port = m_portView != nullptr ? m_portView->PeekPort() : nullptr;
    if (!IsVisible() || port == nullptr) {
        return;
    }
    ApplySelectionColours(*port, m_highlightColour);
    const tViewport* const viewport = m_portView->PeekViewport();
    // The corners of `rect` are in this space. World space is passed to GetInverse as -1, the
    // others under their own number.
    const std::int32_t space = GetCoordinateSpace();
    // Space to world, then world to device.
    const tMatrix toDevice =
        viewport->GetInverse(space == kWorldSpace ? -1 : space).Compose(viewport->GetFull());
    std::vector<plat::POINT> points;
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF c = rect.GetCorner(corner);
        const QPointF d = toDevice.TransformPoint(c.x(), c.y());
        // Cut toward zero rather than rounded, and held within 1.0e9 either way, with no check
        // against the text range.
        points.push_back({ToPixels(d.x()), ToPixels(d.y())});
    }
    port->SetPenWidth(2);
    port->ClosedPolyline(points);
}
