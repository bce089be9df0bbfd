/*
 * Draws lines, shapes and fills through a borrowed device context and remembers the pen, brush and
 * font selected into it. A pass runs BeginPortDraw, then setters and drawing calls, then
 * EndPortDraw. Pen, font and solid brush setters compare with the remembered state and select an
 * object only when it differs. The first selection of each kind saves what the context held, so
 * that the end of the pass can put it back. Pen, text and pixel colours go through the substitute
 * colour first, and solid fills take the context's text colour.
 */
#include "graphics/paint/Port.h"

#include "graphics/paint/Bitmap.h"

#include <QPolygon>

#include <algorithm>
#include <cstdlib>

namespace {

/// Pixels per inch of the screen, for a device that reports none.
constexpr int kScreenPixelsPerInch = 96;
constexpr double kInchesPerMetre = 39.37007874012;

int GdiPenStyle(int code)
{
    // GetPenStyle holds the reverse mapping, so a code added here has to be added there too.
    switch (code) {
    case 1:
        return plat::kPsDot;
    case 2:
        return plat::kPsDash;
    case 3:
        return plat::kPsDashDot;
    case 4:
        return plat::kPsDashDotDot;
    default:
        return plat::kPsSolid;
    }
}

}  // namespace

tPort::tPort()
    : m_background(tColor::FromSysColor(2).ToColorRef())
    , m_currentFont(0, QString())
{}

tPort* tPort::QueryType(std::uint16_t type)
{
    return type == 0 ? this : nullptr;
}

int tPort::GetTechnology() const
{
    return m_dc != nullptr ? m_dc->GetDeviceCaps(plat::kCapTechnology) : -1;
}

void tPort::BeginPortDraw()
{
    // The context has to be attached first: the fill mode and the background colour below are
    // applied to it.
    AttachDC();
    if (m_dc != nullptr) {
        m_dc->SetPolyFillMode(plat::kAlternate);
    }
    // These values are recorded without selecting a pen. The setters return early on an equal
    // value, so no pen is made until one of them is given something different.
    m_penColour = 0;
    m_penWidth = 0;
    m_penStyle = plat::kPsSolid;
    m_patternBrush = false;
    m_solidBrushColour.reset();
    m_drawing = true;
    // Unlike the pen settings, the background colour outlives a pass and is applied again to each
    // newly attached context.
    SetBackgroundColorRef(m_background);
}

void tPort::EndPortDraw()
{
    // The font is given back while m_dc is still set, since SetFont reselects the saved one only
    // with a context.
    SetFont(nullptr);
    if (m_dc != nullptr) {
        m_dc->SelectPen(std::exchange(m_savedPen, nullptr));
        m_dc->SelectBrush(std::exchange(m_savedBrush, nullptr));
    }
    m_savedPen = nullptr;
    m_savedBrush = nullptr;
    m_recentPens = {};
    m_solidBrushColour.reset();
    m_drawing = false;
    // The context's own objects are back by now, and m_dc is cleared only afterwards because
    // DetachDC still needs it to deselect the clip region.
    DetachDC();
    m_dc = nullptr;
}

void tPort::SetClipRegion(std::optional<QRegion> region)
{
    // Stored even without a context, so that a region set between passes is there when AttachDC
    // selects it.
    m_clip = std::move(region);
    if (m_dc != nullptr) {
        m_dc->SelectClipRegion(m_clip);
    }
}

bool tPort::MakePen()
{
    if (m_dc == nullptr) {
        return false;
    }
    const auto recent =
        std::find_if(m_recentPens.begin(), m_recentPens.end(), [this](const tRecentPen& r) {
            // The test for a pen skips unused slots, whose zeros would otherwise match a black
            // solid pen of width 0.
            return r.pen && r.style == m_penStyle && r.width == m_penWidth
                   && r.colour == m_penColour;
        });
    plat::PenHandle pen;
    if (recent != m_recentPens.end()) {
        pen = recent->pen;
    } else {
        pen = plat::CreatePen(m_penStyle, m_penWidth, m_penColour);
        // The slots are filled in turn: with four in use, a fifth different pen replaces the one
        // made earliest, however recently that was selected.
        m_recentPens[m_nextRecentPen] = {m_penStyle, m_penWidth, m_penColour, pen};
        m_nextRecentPen = (m_nextRecentPen + 1) % kRecentPens;
    }
    plat::PenHandle previous = m_dc->SelectPen(std::move(pen));
    // Only the first pen replaced in a pass is the context's own; later ones were made by the port
    // and must not overwrite it.
    if (!m_savedPen) {
        m_savedPen = std::move(previous);
    }
    return true;
}

bool tPort::SetPenWidth(int width)
{
    if (width == m_penWidth) {
        return true;
    }
    // The width is stored before the pen is made, so it is kept even when MakePen answers false
    // for want of a context.
    m_penWidth = width;
    return MakePen();
}

bool tPort::SetPenStyle(int code)
{
    const int style = GdiPenStyle(code);
    if (style == m_penStyle) {
        return true;
    }
    m_penStyle = style;
    return MakePen();
}

int tPort::GetPenStyle() const
{
    switch (m_penStyle) {
    case plat::kPsDash:
        return 2;
    case plat::kPsDot:
        return 1;
    case plat::kPsDashDot:
        return 3;
    case plat::kPsDashDotDot:
        return 4;
    default:
        return 0;
    }
}

bool tPort::SetPenColor(const tColor& colour)
{
    // The comparison uses the colour after substitution, so while a substitute is set, changing
    // the requested colour makes no new pen.
    const plat::ColorRef wanted = m_substitute.value_or(colour).ToColorRef();
    if (wanted == m_penColour) {
        return true;
    }
    m_penColour = wanted;
    return MakePen();
}

void tPort::SetBackgroundColorRef(plat::ColorRef colour)
{
    m_background = colour;
    if (m_dc != nullptr) {
        m_dc->SetBkColor(colour);
    }
}

tColor tPort::GetTextColor() const
{
    return m_dc != nullptr ? tColor::FromColorRef(m_dc->GetTextColor()) : tColor();
}

void tPort::SetTextColor(const tColor& colour)
{
    if (m_dc != nullptr) {
        m_dc->SetTextColor(m_substitute.value_or(colour).ToColorRef());
    }
}

bool tPort::SetFillColor(const tColor& colour)
{
    SetTextColor(colour);
    // A pattern brush stays selected; its pattern can still follow the fill colour through the
    // text colour just set.
    return m_patternBrush || SetBrush(nullptr);
}

bool tPort::SelectBrush(plat::BrushHandle brush)
{
    if (m_dc == nullptr || !brush) {
        return false;
    }
    // Any newly selected brush makes the remembered solid colour stale; SetBrush records it again
    // after selecting a solid one.
    m_solidBrushColour.reset();
    plat::BrushHandle previous = m_dc->SelectBrush(std::move(brush));
    if (!m_savedBrush) {
        m_savedBrush = std::move(previous);
    }
    return true;
}

bool tPort::SetBrush(const tBitmap* pattern)
{
    if (m_dc == nullptr) {
        return false;
    }
    if (pattern != nullptr) {
        m_patternBrush = true;
        return SelectBrush(plat::CreatePatternBrush(pattern->GetHandle()));
    }
    m_patternBrush = false;
    // Read back from the context, where SetTextColor has already applied any substitute colour.
    const plat::ColorRef colour = m_dc->GetTextColor();
    if (m_solidBrushColour == colour) {
        return true;
    }
    if (!SelectBrush(plat::CreateSolidBrush(colour))) {
        return false;
    }
    // This must follow SelectBrush, which clears the field.
    m_solidBrushColour = colour;
    return true;
}

void tPort::SetFont(const tFontSpec* description)
{
    if (description == nullptr) {
        if (m_fontMade && m_dc != nullptr) {
            m_dc->SelectFont(m_savedFont);
        }
        m_fontMade = false;
        m_savedFont = nullptr;
        m_smallFont = false;
        return;
    }
    if (m_dc == nullptr) {
        return;
    }
    tFontSpec font = *description;
    if (font.GetPointSize() != 0) {
        // At 96 pixels per inch, 12 points give -(12 * 96 / 72) = -16; in GDI a negative height
        // asks for character height rather than cell height.
        font.SetHeight(-(font.GetPointSize() * m_dc->GetDeviceCaps(plat::kCapLogPixelsY) / 72));
    }
    // Compared after the conversion, because m_currentFont holds the pixel height. Without
    // m_fontMade it may describe a font that is no longer selected.
    if (m_fontMade && !font.Differs(m_currentFont)) {
        return;
    }
    m_currentFont = font;
    m_smallFont = std::abs(font.GetHeight()) < 6;
    plat::FontHandle previous = m_dc->SelectFont(plat::CreateFontIndirect(font.GetLogFont()));
    if (!m_fontMade) {
        m_savedFont = std::move(previous);
        m_fontMade = true;
    }
}

void tPort::SetTransparent(bool transparent)
{
    if (m_dc != nullptr) {
        m_dc->SetBkMode(transparent ? plat::kTransparent : plat::kOpaque);
    }
}

void tPort::SetXorMode(bool xorMode)
{
    if (m_dc != nullptr) {
        m_dc->SetROP2(xorMode ? plat::kR2XorPen : plat::kR2CopyPen);
    }
}

bool tPort::SetHatch(int code)
{
    // Codes 1 to 5 are passed on unchanged as GDI hatch style numbers.
    m_hatchStyle = code >= 1 && code <= 5 ? code : plat::kHsHorizontal;
    // The brush takes the pen colour of this moment; a later pen change does not recolour it.
    return SelectBrush(plat::CreateHatchBrush(m_hatchStyle, m_penColour));
}

double tPort::MetresPerPixel(int capability) const
{
    int perInch = m_dc != nullptr ? m_dc->GetDeviceCaps(capability) : 0;
    if (perInch == 0) {
        perInch = kScreenPixelsPerInch;
    }
    // At 96 pixels per inch this is about 0.000265 metres.
    return 1.0 / (perInch * kInchesPerMetre);
}

plat::POINT tPort::GetCurrentPosition() const
{
    return m_dc != nullptr ? m_dc->GetCurrentPosition() : plat::POINT{};
}

void tPort::MoveTo(int x, int y)
{
    if (m_dc != nullptr) {
        m_dc->MoveTo(x, y);
    }
}

bool tPort::LineTo(int x, int y)
{
    return m_dc != nullptr && m_dc->LineTo(x, y);
}

void tPort::SetPixel(int x, int y, const tColor& colour)
{
    if (m_dc != nullptr) {
        m_dc->SetPixel(x, y, m_substitute.value_or(colour).ToColorRef());
    }
}

void tPort::SetPenPixel(int x, int y)
{
    if (m_dc != nullptr) {
        // No substitution is needed here, since SetPenColor applied it when it stored the colour.
        m_dc->SetPixel(x, y, m_penColour);
    }
}

void tPort::Polyline(const std::vector<plat::POINT>& points)
{
    if (m_dc != nullptr) {
        m_dc->Polyline(points);
    }
}

void tPort::Circle(int cx, int cy, int radius, bool filled)
{
    if (m_dc == nullptr) {
        return;
    }
    if (filled) {
        m_dc->Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
    } else {
        // The arc starts and ends at the same point, (cx + radius, cy), which GDI draws as the
        // full outline, leaving the inside unfilled.
        m_dc->Arc(cx - radius, cy - radius, cx + radius, cy + radius, cx + radius, cy, cx + radius,
                  cy);
    }
}

void tPort::Dot(int x, int y, int size)
{
    if (m_dc == nullptr || size <= 0) {
        return;
    }
    const plat::ColorRef text = m_dc->GetTextColor();
    if (size == 1) {
        m_dc->SetPixel(x, y, text);
    } else if (size == 2) {
        m_dc->SetPixel(x, y, text);
        m_dc->SetPixel(x, y + 1, text);
    } else {
        // The box is exactly `size` wide for odd sizes too: size 5 gives half 2 and spans x - 2 to
        // x + 3.
        const int half = size / 2;
        m_dc->Ellipse(x - half, y - half, x + size - half, y + size - half);
    }
}

void tPort::ClosedPolyline(const std::vector<plat::POINT>& points)
{
    if (m_dc == nullptr || points.empty()) {
        return;
    }
    m_dc->MoveTo(points.front().x, points.front().y);
    bool drawn = false;
    for (const plat::POINT& p : points) {
        // LineTo stands before the || so that it runs for each point; the other way round, the
        // first success would stop all further lines.
        drawn = m_dc->LineTo(p.x, p.y) || drawn;
    }
    if (drawn) {
        m_dc->LineTo(points.front().x, points.front().y);
    } else {
        m_dc->SetPixel(points.front().x, points.front().y, m_penColour);
    }
}

void tPort::Polygon(const std::vector<plat::POINT>& points)
{
    if (m_dc != nullptr) {
        m_dc->Polygon(points);
    }
}

void tPort::FrameRect(const plat::RECT& rect)
{
    // The lines run through right and bottom themselves: a rectangle 0, 0, 10, 5 has its right
    // side at x = 10.
    ClosedPolyline({{rect.left, rect.top},
                    {rect.right, rect.top},
                    {rect.right, rect.bottom},
                    {rect.left, rect.bottom}});
}

void tPort::Rectangle(int left, int top, int right, int bottom)
{
    if (m_dc != nullptr) {
        m_dc->Rectangle(left, top, right, bottom);
    }
}

void tPort::FillPolygonRegion(const std::vector<plat::POINT>& points, bool transparent)
{
    if (m_dc == nullptr) {
        return;
    }
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const plat::POINT& p : points) {
        polygon.append(QPoint(p.x, p.y));
    }
    // Odd-even filling matches the alternate mode that BeginPortDraw sets for polygons, so
    // overlapping parts leave the same holes.
    const QRegion region(polygon, Qt::OddEvenFill);
    const int previous = m_dc->SetBkMode(transparent ? plat::kTransparent : plat::kOpaque);
    m_dc->PaintRegion(region);
    // Puts back the mode in force before the call, so a caller's SetTransparent still holds.
    m_dc->SetBkMode(previous);
}
