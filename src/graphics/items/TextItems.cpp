/*
 * Measures, draws, hit-tests and transforms text items whose look comes from a text style,
 * optionally overridden by values the item holds. Each class builds on the one before: the base
 * supplies string and style, the next an anchor and the box and draw logic, the next overrides,
 * the last a table of line offsets. The shared box and draw code reaches the later classes through
 * virtual calls for yaw, height, alignment, line count and the style's drawing. A drawing leaves a
 * device box per port slot, which later hit tests and box queries read, so those answers depend on
 * an earlier Draw into the same view.
 */
#include "graphics/items/TextItems.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/paint/PortView.h"

#include <algorithm>
#include <cmath>

namespace {

/// The rectangle through the three points mapped by the matrix.
tRotatedRect MapRect(const tRotatedRect& rect, const tMatrix& matrix)
{
    // Three corners are enough because an affine matrix keeps opposite sides parallel, so the
    // fourth follows from the others.
    const QPointF p0 = rect.GetCorner(0);
    const QPointF p1 = rect.GetCorner(1);
    const QPointF p2 = rect.GetCorner(2);
    return tRotatedRect::FromThreePoints(matrix.TransformPoint(p0.x(), p0.y()),
                                         matrix.TransformPoint(p1.x(), p1.y()),
                                         matrix.TransformPoint(p2.x(), p2.y()));
}

/// The point a distance away from the anchor along the direction.
tPoint3 Along(const tPoint3& anchor, double distance, double direction)
{
    // The direction is in radians and z is carried over unchanged. From (0, 0) with distance 10
    // and direction π/2 the result is about (0, 10).
    return {anchor.x + distance * std::cos(direction), anchor.y + distance * std::sin(direction),
            anchor.z};
}

}  // namespace

// ---------------------------------------------------------------------------
// tTextItem

tTextItem::tTextItem(const QString& text, tStyle* style)
    : m_text(text)
    , m_style(style)
{}

// Each class answers for its own type and passes other types to its base, so an item can be
// queried as any class it derives from.
tItem* tTextItem::QueryType(std::uint16_t type)
{
    return type == kTextItemBaseType ? this : tItem::QueryType(type);
}

std::uint16_t tTextItem::GetType() const
{
    return kTextItemBaseType;
}

// The style is held as a plain tStyle, so its own QueryType decides whether the downcast is valid.
// Callers must handle null, which covers both a missing style and one of another kind.
tTextStyle* tTextItem::GetStyle() const
{
    tStyle* style = m_style.Get();
    return style != nullptr ? static_cast<tTextStyle*>(style->QueryType(kTextStyle)) : nullptr;
}

void tTextItem::SetText(const QString& text)
{
    // Leaving before BeforeChange keeps an equal text from sending a notification pair.
    if (text == m_text) {
        return;
    }
    BeforeChange(kGeometryAndLook);
    m_text = text;
    // The hook must run after m_text is replaced, because the multi-line class reads the new text
    // to split it, and before AfterChange, so that whoever is notified finds line offsets that fit
    // the text.
    OnTextChanged();
    AfterChange(kGeometryAndLook);
}

// A true result does not mean that both outputs were written, so callers set their defaults first,
// as GetExtents does with 0.
bool tTextItem::GetAlignment(std::int32_t& horizontal, std::int32_t& vertical) const
{
    const tTextStyle* style = GetStyle();
    if (style == nullptr) {
        return false;
    }
    if (style->IsSet(tTextStyle::kHorizontalSet)) {
        horizontal = style->GetHorizontalAlignment();
    }
    if (style->IsSet(tTextStyle::kVerticalSet)) {
        vertical = style->GetVerticalAlignment();
    }
    return true;
}

bool tTextItem::GetYawHeight(double& yaw, double& height) const
{
    const tTextStyle* style = GetStyle();
    if (style == nullptr) {
        return false;
    }
    if (style->IsSet(tTextStyle::kYawSet)) {
        yaw = style->GetYaw();
    }
    if (style->IsSet(tTextStyle::kHeightSet)) {
        height = style->GetHeight();
    }
    return true;
}

// ---------------------------------------------------------------------------
// tAnchoredTextItem

tAnchoredTextItem::tAnchoredTextItem(const tPoint3& anchor, const QString& text, tStyle* style)
    : tTextItem(text, style)
    , m_anchor(anchor)
{}

tItem* tAnchoredTextItem::QueryType(std::uint16_t type)
{
    return type == kAnchoredTextItemType ? this : tTextItem::QueryType(type);
}

std::uint16_t tAnchoredTextItem::GetType() const
{
    return kAnchoredTextItemType;
}

int tAnchoredTextItem::GetMaxLineLength() const
{
    return static_cast<int>(GetText().size());
}

// Works in four steps: the height is brought to world units, the width is estimated from the
// character count, the anchor is moved to the box's origin corner, and the turned box is enclosed
// in upright extents. On failure the output is left untouched.
bool tAnchoredTextItem::GetExtents(const tViewTransform& transform,
                                   tExtents& extents,
                                   bool /*world*/) const
{
    const tTextStyle* style = GetStyle();
    double yaw = 0.0;
    double height = 0.0;
    // The style is tested separately because an item with its own yaw and height can answer
    // GetYawHeight without one, while the coordinate space below is read from the style.
    if (style == nullptr || !GetYawHeight(yaw, height)) {
        return false;
    }
    // A negative height of -10 becomes a cell of 15; a positive height is taken as the cell
    // itself.
    if (height < 0.0) {
        // A character height: the cell is about half as high again.
        height = 1.5 * -height;
    }
    const std::int32_t space = style->GetCoordinateSpace();
    if (space != tTextStyle::kWorldSpace) {
        // Mapping the origin as well as the height point and taking their distance cancels any
        // translation in the matrix and leaves only its scale and turn.
        const tMatrix toWorld = transform.GetInverse(space);
        const QPointF o = toWorld.TransformPoint(0.0, 0.0);
        const QPointF h = toWorld.TransformPoint(0.0, height);
        height = std::hypot(h.x() - o.x(), h.y() - o.y());
    }
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
    if (!GetAlignment(horizontal, vertical)) {
        return false;
    }
    // Four characters at height 10 give a width of 4 * 0.5 * 10 = 20. The count is the longest
    // line's for multi-line texts.
    const double width = GetMaxLineLength() * 0.5 * height;
    const double c = std::cos(yaw);
    const double s = std::sin(yaw);
    double x = m_anchor.x;
    double y = m_anchor.y;
    // Moves the origin back along the baseline: by half the width for 1, which centres the box on
    // the anchor, by all of it for 2, which ends the box there. Other values start the box at the
    // anchor.
    if (horizontal == 1 || horizontal == 2) {
        const double back = horizontal == 1 ? width / 2.0 : width;
        x -= back * c;
        y -= back * s;
    }
    const int lines = GetLineCount();
    // Alignment 1 adds half a height below the anchor. One line of height 10 then gives a box of
    // 15 that reaches from 5 below the anchor to 10 above it.
    const double boxHeight = vertical == 1 ? (lines + 0.5) * height : lines * height;
    double down = 0.0;
    // The shift is how far the box's lower edge lies below the anchor: 0 hangs the whole box under
    // it, 2 centres the box on it, and values not listed rest the box on it.
    switch (vertical) {
    case 0:
        down = boxHeight;
        break;
    case 1:
        down = height / 2.0;
        break;
    case 2:
        down = boxHeight / 2.0;
        break;
    default:
        break;
    }
    // Down: against the turned height direction (−sin, cos).
    x += down * s;
    y -= down * c;
    extents = tRotatedRect(x, y, width, boxHeight, yaw, false).BoundingExtents(0);
    return true;
}

bool tAnchoredTextItem::HitTest(const tViewTransform& transform, const tExtents& rect) const
{
    tExtents extents;
    return GetExtents(transform, extents, false) && extents.Intersects(rect);
}

// The slot is looked up on every call and not stored in the item. Use the output only when the
// result is true.
bool tAnchoredTextItem::SlotOf(const tPortView& view, int& slot) const
{
    const tDisplayList* list = GetDisplayList();
    if (list == nullptr) {
        return false;
    }
    bool found = false;
    slot = list->GetPortIndex(&view, found);
    return found;
}

bool tAnchoredTextItem::HitTestInView(const tPortView& view, const tExtents& rect) const
{
    int slot = 0;
    tRotatedRect box;
    // Without a recorded box there is no fallback to the estimated extents, unlike in GetBox.
    if (!SlotOf(view, slot) || !m_portBoxes.Get(slot, box)) {
        return false;
    }
    // The box is kept in device coordinates and the rectangle is in world ones, so the box is
    // mapped back with the view's current matrix before the two are compared.
    const tMatrix& toWorld = view.PeekViewport()->GetInverseFull();
    return MapRect(box, toWorld).IntersectsExtents(rect);
}

// The result tells where the box came from, not whether there is one: false comes with either the
// estimated box or, without extents, an empty one. A cached box stays in device coordinates even
// when `inWorld` is set, so callers must check the result before choosing a coordinate system.
bool tAnchoredTextItem::GetBox(const tPortView& view, tRotatedRect& box, bool inWorld) const
{
    int slot = 0;
    if (SlotOf(view, slot) && m_portBoxes.Get(slot, box)) {
        return true;
    }
    tExtents extents;
    const tViewport* const viewport = view.PeekViewport();
    if (!GetExtents(*viewport, extents, true)) {
        box = tRotatedRect();
        return false;
    }
    box = tRotatedRect(extents.x1, extents.y1, extents.x2 - extents.x1, extents.y2 - extents.y1,
                       0.0, false);
    if (!inWorld) {
        box = MapRect(box, viewport->GetFull());
    }
    return false;
}

void tAnchoredTextItem::BeginTextDraw(tPortView& view, bool erase)
{
    tTextStyle* style = GetStyle();
    if (style == nullptr) {
        return;
    }
    // Begins a style drawing that Draw closes with EndDraw; the origin is set after the begin.
    // Without a text style nothing is begun.
    style->BeginDraw(&view, GetDrawState(erase));
    style->SetOrigin(m_anchor.x, m_anchor.y, m_anchor.z);
}

plat::POINT tAnchoredTextItem::MeasureInPort(std::vector<plat::POINT>& corners) const
{
    const tTextStyle* style = GetStyle();
    tPort* const port = style != nullptr ? style->PeekPort() : nullptr;
    // With no port at the style the result is a zero offset and the corners stay as passed in.
    if (port == nullptr) {
        return {};
    }
    return port->MeasureText(GetText(), corners);
}

bool tAnchoredTextItem::DrawWithStyle(tTextStyle& style, std::vector<plat::POINT>& corners)
{
    return style.DrawText(GetText(), corners);
}

void tAnchoredTextItem::Draw(tPortView& view, bool erase, const tExtents& rect)
{
    bool tried = false;
    bool drawn = false;
    std::vector<plat::POINT> corners(4);
    tTextStyle* style = GetStyle();
    // The test uses the estimated extents, not the recorded box, so a text can be drawn into a
    // port for the first time.
    if (CanDraw() && style != nullptr && HitTest(*view.PeekViewport(), rect)) {
        BeginTextDraw(view, erase);
        tried = true;
        drawn = DrawWithStyle(*style, corners);
        style->EndDraw();
    }
    int slot = 0;
    // An item outside a list, or a view that is not one of its ports, still gets the drawing above
    // but has no slot to record a box in.
    if (!SlotOf(view, slot)) {
        return;
    }
    // A repaint whose rectangle misses the text leaves `tried` false and keeps the old box, since
    // the text still stands where it was. Erasing drops the box even when the rectangle misses.
    if (!erase && drawn) {
        (void)m_portBoxes.Set(slot, corners);
    } else if (erase || tried) {
        // Erased, or the style drew nothing: the text is no longer where it
        // was.
        (void)m_portBoxes.Remove(slot);
    }
}

// Boxes are keyed by slot number alone, so one left behind would be taken for the box of whichever
// view holds that slot next.
void tAnchoredTextItem::ForgetPortSlot(int slot)
{
    (void)m_portBoxes.Remove(slot);
}

bool tAnchoredTextItem::TransformAnchor(const std::function<bool(tPoint3&)>& callback)
{
    tTextStyle* style = GetStyle();
    if (style == nullptr) {
        return callback(m_anchor);
    }
    // Computed before the callback moves the anchor, so both points describe the old placement.
    // With height 10 and yaw 0 at (0, 0), doubling maps the second point to (20, 0), which gives
    // height 20; a quarter turn maps it to (0, 10), which gives yaw π/2.
    tPoint3 second = Along(m_anchor, style->GetHeight(), style->GetYaw());
    // If the second point is refused, the anchor keeps its new place while the style keeps its old
    // height and yaw.
    if (!callback(m_anchor) || !callback(second)) {
        return false;
    }
    style->SetHeight(std::hypot(second.x - m_anchor.x, second.y - m_anchor.y));
    style->SetYaw(std::atan2(second.y - m_anchor.y, second.x - m_anchor.x));
    return true;
}

bool tAnchoredTextItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    BeforeChange(kGeometryAndLook);
    const bool done = TransformAnchor(callback);
    // Closes the pair after a refusal too, because the anchor may already have moved.
    AfterChange(kGeometryAndLook);
    return done;
}

// ---------------------------------------------------------------------------
// tStyledTextItem

tStyledTextItem::tStyledTextItem(const tPoint3& anchor,
                                 const QString& text,
                                 tStyle* style,
                                 const tColor& colour,
                                 double yaw,
                                 double height,
                                 std::int32_t horizontal,
                                 std::int32_t vertical)
    : tAnchoredTextItem(anchor, text, style)
    , m_colour(colour)
    , m_yaw(yaw)
    , m_height(height)
    , m_horizontal(horizontal)
    , m_vertical(vertical)
{}

tItem* tStyledTextItem::QueryType(std::uint16_t type)
{
    return type == kStyledTextItemType ? this : tAnchoredTextItem::QueryType(type);
}

std::uint16_t tStyledTextItem::GetType() const
{
    return kStyledTextItemType;
}

// Values are copied whether or not their bit is set, so a reader must go by the Set fields. The
// multi-line bit has no counterpart here.
tTextOverrides tStyledTextItem::GetOverrides() const
{
    tTextOverrides o;
    o.colourSet = (m_overrideFlags & kColourOverride) != 0 ? 1 : 0;
    o.colour = m_colour;
    o.yawSet = (m_overrideFlags & kYawOverride) != 0 ? 1 : 0;
    o.yaw = m_yaw;
    o.heightSet = (m_overrideFlags & kHeightOverride) != 0 ? 1 : 0;
    o.height = m_height;
    o.horizontalSet = (m_overrideFlags & kHorizontalOverride) != 0 ? 1 : 0;
    o.horizontal = m_horizontal;
    o.verticalSet = (m_overrideFlags & kVerticalOverride) != 0 ? 1 : 0;
    o.vertical = m_vertical;
    return o;
}

bool tStyledTextItem::GetAlignment(std::int32_t& horizontal, std::int32_t& vertical) const
{
    const tTextStyle* style = GetStyle();
    // An override wins and needs no style. Without one the style is required, but a style that
    // leaves the alignment unset still counts as success and keeps the caller's value.
    const auto fill = [&](std::uint8_t flag, std::int32_t own, std::uint8_t bit, bool vert,
                          std::int32_t& out) {
        if ((m_overrideFlags & flag) != 0) {
            out = own;
            return true;
        }
        if (style == nullptr) {
            return false;
        }
        if (style->IsSet(bit)) {
            out = vert ? style->GetVerticalAlignment() : style->GetHorizontalAlignment();
        }
        return true;
    };
    const bool h =
        fill(kHorizontalOverride, m_horizontal, tTextStyle::kHorizontalSet, false, horizontal);
    // Evaluated before the results are combined, so the vertical output is filled even when the
    // horizontal one fails.
    const bool v = fill(kVerticalOverride, m_vertical, tTextStyle::kVerticalSet, true, vertical);
    return h && v;
}

// Yaw and height are resolved independently: one can be written from its override while the
// missing style makes the other fail and the result false.
bool tStyledTextItem::GetYawHeight(double& yaw, double& height) const
{
    const tTextStyle* style = GetStyle();
    bool ok = true;
    if ((m_overrideFlags & kYawOverride) != 0) {
        yaw = m_yaw;
    } else if (style == nullptr) {
        ok = false;
    } else if (style->IsSet(tTextStyle::kYawSet)) {
        yaw = style->GetYaw();
    }
    if ((m_overrideFlags & kHeightOverride) != 0) {
        height = m_height;
    } else if (style == nullptr) {
        ok = false;
    } else if (style->IsSet(tTextStyle::kHeightSet)) {
        height = style->GetHeight();
    }
    return ok;
}

void tStyledTextItem::BeginTextDraw(tPortView& view, bool erase)
{
    tTextStyle* style = GetStyle();
    if (style == nullptr) {
        return;
    }
    // Hands the overrides to the style for this drawing; the item's height goes in again with the
    // origin, so that the placement uses it and not the style's.
    style->BeginDrawWith(&view, GetDrawState(erase), GetOverrides());
    if ((m_overrideFlags & kHeightOverride) != 0) {
        style->SetOriginWithHeight(m_anchor.x, m_anchor.y, m_anchor.z, m_height);
    } else {
        style->SetOrigin(m_anchor.x, m_anchor.y, m_anchor.z);
    }
}

bool tStyledTextItem::TransformPoints(const std::function<bool(tPoint3&)>& callback)
{
    const double height = (m_overrideFlags & kHeightOverride) != 0 ? m_height : 0.0;
    const double yaw = (m_overrideFlags & kYawOverride) != 0 ? m_yaw : 0.0;
    // Taken from the old anchor, so it must come before the base call, which moves m_anchor. With
    // a text style the callback sees three points in order: the anchor, the style's height point,
    // then this one.
    tPoint3 second = Along(m_anchor, height, yaw);
    if (!tAnchoredTextItem::TransformPoints(callback)) {
        return false;
    }
    BeforeChange(kGeometryAndLook);
    const bool mapped = callback(second);
    AfterChange(kGeometryAndLook);
    // By now the anchor and the style have taken their new values; only the item's own height and
    // yaw stay as they were.
    if (!mapped) {
        return false;
    }
    // Measured from the anchor as the base call left it, so both ends of the distance are in the
    // new placement.
    const double newHeight = std::hypot(second.x - m_anchor.x, second.y - m_anchor.y);
    const double newYaw = std::atan2(second.y - m_anchor.y, second.x - m_anchor.x);
    // The comparison is exact, so a rounding difference also counts as a change. Height and yaw
    // each send their own notification pair, and only when they differ.
    if (newHeight != m_height) {
        BeforeChange(kGeometryAndLook);
        m_height = newHeight;
        m_overrideFlags |= kHeightOverride;
        AfterChange(kGeometryAndLook);
    }
    if (newYaw != m_yaw) {
        BeforeChange(kGeometryAndLook);
        m_yaw = newYaw;
        m_overrideFlags |= kYawOverride;
        AfterChange(kGeometryAndLook);
    }
    return true;
}

// ---------------------------------------------------------------------------
// tMultiLineTextItem

tMultiLineTextItem::tMultiLineTextItem(const tPoint3& anchor,
                                       const QString& text,
                                       tStyle* style,
                                       const tColor& colour,
                                       double yaw,
                                       double height,
                                       std::int32_t horizontal,
                                       std::int32_t vertical,
                                       double lineSpacing)
    : tStyledTextItem(anchor, text, style, colour, yaw, height, horizontal, vertical)
    , m_lineSpacing(lineSpacing)
{
    SetMultiLine();
    // OnTextChanged runs only from SetText, so the first split has to be made here.
    SplitLines();
}

tItem* tMultiLineTextItem::QueryType(std::uint16_t type)
{
    return type == kMultiLineTextItemType ? this : tStyledTextItem::QueryType(type);
}

std::uint16_t tMultiLineTextItem::GetType() const
{
    return kMultiLineTextItemType;
}

// Records each line as a start and an end offset into the text, the end exclusive and without the
// separator. "a\n\nb" gives (0,1), (2,2) and (3,4): inner empty lines are kept.
void tMultiLineTextItem::SplitLines()
{
    m_lineStarts.clear();
    m_lineEnds.clear();
    const QString text = GetText();
    // One separator serves the whole text: as soon as a CR-LF occurs anywhere, a lone LF stays
    // inside its line.
    const QString separator =
        text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const auto length = static_cast<int>(text.size());
    int position = 0;
    while (position <= length) {
        int end = static_cast<int>(text.indexOf(separator, position));
        if (end < 0) {
            end = length;
        }
        // Drops an empty piece at the very end, so "a\n" is one line and an empty text has none.
        if (!(end == position && end == length)) {
            m_lineStarts.push_back(position);
            m_lineEnds.push_back(end);
        }
        // After the last piece this passes the length by the size of the separator, which ends the
        // loop.
        position = end + static_cast<int>(separator.size());
    }
}

int tMultiLineTextItem::GetLineCount() const
{
    return static_cast<int>(m_lineEnds.size());
}

int tMultiLineTextItem::GetMaxLineLength() const
{
    // Keeps an empty text at width 0; the extra character below would otherwise give it one.
    if (m_lineEnds.empty()) {
        return 0;
    }
    int longest = 0;
    for (std::size_t i = 0; i < m_lineEnds.size(); ++i) {
        // Starts and ends are filled in step, so one index serves both. For "ab\nabcd" the longest
        // is 4 and the result 5.
        longest = std::max(longest, m_lineEnds[i] - m_lineStarts[i]);
    }
    return longest + 1;
}

plat::POINT tMultiLineTextItem::MeasureInPort(std::vector<plat::POINT>& corners) const
{
    const tTextStyle* style = GetStyle();
    tPort* const port = style != nullptr ? style->PeekPort() : nullptr;
    if (port == nullptr) {
        return {};
    }
    // The absolute value is needed because a font height may be negative, as with GDI character
    // heights: -20 at a spacing of 1.5 gives a step of 30.
    const double step = std::abs(style->GetDrawFont().GetHeight()) * m_lineSpacing;
    return port->MeasureTextLines(GetText(), m_lineStarts, m_lineEnds, corners, step);
}

bool tMultiLineTextItem::DrawWithStyle(tTextStyle& style, std::vector<plat::POINT>& corners)
{
    // The style receives the bare spacing factor, whereas the port in MeasureInPort receives the
    // finished step.
    return style.DrawTextLines(GetText(), m_lineStarts, m_lineEnds, corners, m_lineSpacing);
}
