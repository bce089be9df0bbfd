/*
 * Draws and measures text at the device context's current position, in the port's alignment and
 * font escapement. Drawing puts the current position back afterwards, so measuring and then
 * drawing start from the same point. Measuring lays the lines out unturned, unites their
 * rectangles, and then turns the box about the reference point to give four corners and a starting
 * offset. The corners also serve the drawing calls that replace text in a small font with an
 * outline. Alignment is kept in the port and must reach the context before drawing, since the box
 * arithmetic reads the port's copy.
 */
#include "graphics/geometry/Angles.h"
#include "graphics/geometry/Matrix.h"
#include "graphics/paint/Port.h"

#include <algorithm>
#include <cmath>

// The ports' text: alignment, drawing at the current position, measuring.

namespace {

/// An angle brought into [0, 2π).
double NormalAngle(double angle)
{
    // fmod keeps the sign of its argument, so a negative angle needs one more turn: -π/2 becomes
    // 3π/2.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0 ? angle + kTwoPi : angle;
}

/// Line i of a text: starts[i] up to ends[i], a space when that is empty.
/// Indices outside the text are cut to it.
QString LineOf(const QString& text,
               const std::vector<int>& starts,
               const std::vector<int>& ends,
               std::size_t i)
{
    const int start = i < starts.size() ? starts[i] : 0;
    // The index must be below ends.size(); only starts may be shorter. An end past the text is cut
    // by mid: for "abc", 1 to 10 gives "bc".
    const int end = ends[i];
    if (i >= starts.size() || start >= end || start < 0 || start >= text.size()) {
        return QStringLiteral(" ");
    }
    return text.mid(start, end - start);
}

// Rounds toward zero, so 12.9 gives 12 and -12.9 gives -12. The clamp comes before the cast
// because converting a double outside int's range is undefined; infinities give 0 as NaN does.
int Truncate(double value)
{
    // Device coordinates of text stay far inside int; NaN gives 0.
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -2.0e9, 2.0e9)) : 0;
}

// The rectangles passed with these flags start with no width or height, so clipping to them would
// cut the text away.
constexpr unsigned kSingleLine = plat::kDtNoClip | plat::kDtSingleLine;

}  // namespace

void tPort::ApplyTextAlignment()
{
    if (m_dc == nullptr) {
        return;
    }
    // With this flag the text starts at the context's current position and moves it, which is why
    // the drawing methods save and restore that position.
    unsigned align = plat::kTaUpdateCp;
    align |= m_textHorizontal == 1   ? plat::kTaCenter
             : m_textHorizontal == 2 ? plat::kTaRight
                                     : plat::kTaLeft;
    // Vertical value 2, the middle, has no flag of its own and falls to top; ComputeTextBox makes
    // up for it with an offset of half the height.
    align |= m_textVertical == 1   ? plat::kTaBaseline
             : m_textVertical == 3 ? plat::kTaBottom
                                   : plat::kTaTop;
    m_dc->SetTextAlign(align);
}

void tPort::SetTextAlignment(int horizontal, int vertical)
{
    // Stored before applying, so the choice survives while there is no context; ApplyTextAlignment
    // then has to run again once there is one.
    m_textHorizontal = horizontal;
    m_textVertical = vertical;
    ApplyTextAlignment();
}

void tPort::DrawText(const QString& text)
{
    if (m_dc == nullptr) {
        return;
    }
    const plat::POINT at = m_dc->GetCurrentPosition();
    const unsigned align = m_dc->GetTextAlign();
    m_dc->MoveTo(at.x, at.y);
    plat::RECT rect{at.x, at.y, at.x, at.y};
    m_dc->DrawText(text, rect, kSingleLine);
    m_dc->SetTextAlign(align);
    m_dc->MoveTo(at.x, at.y);
}

void tPort::DrawTextLines(const QString& text,
                          const std::vector<int>& starts,
                          const std::vector<int>& ends,
                          double spacing)
{
    if (m_dc == nullptr) {
        return;
    }
    // Down the turned text: straight down at escapement 0, to the right at
    // a quarter turn.
    const double direction = NormalAngle(kTwoPi - m_currentFont.GetEscapement() + kTwoPi / 4.0);
    // The steps are cut to whole units once and then added up, so a spacing of 14.9 at escapement
    // 0 puts the third line at 28, not 29. MeasureTextLines cuts its step the same way.
    const int stepX = Truncate(std::cos(direction) * spacing);
    const int stepY = Truncate(std::sin(direction) * spacing);
    const plat::POINT start = m_dc->GetCurrentPosition();
    const unsigned align = m_dc->GetTextAlign();
    if (ends.empty()) {
        plat::RECT rect{start.x, start.y, start.x, start.y};
        m_dc->DrawText(QStringLiteral(" "), rect, kSingleLine);
        m_dc->SetTextAlign(align);
    }
    plat::POINT at = start;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        // A negative start keeps the line's place but draws nothing.
        if (i >= starts.size() || starts[i] >= 0) {
            m_dc->MoveTo(at.x, at.y);
            plat::RECT rect{at.x, at.y, at.x, at.y};
            m_dc->DrawText(LineOf(text, starts, ends, i), rect, kSingleLine);
            m_dc->SetTextAlign(align);
        }
        at.x += stepX;
        at.y += stepY;
    }
    m_dc->MoveTo(start.x, start.y);
}

// The corners are absolute device points, so they fit only if the current position has not moved
// since they were measured.
void tPort::DrawTextOrBox(const QString& text, const std::vector<plat::POINT>& corners)
{
    if (!m_smallFont) {
        DrawText(text);
        return;
    }
    // The outline borrows the port's pen and takes the text colour; all three pen settings are
    // saved here and put back after the polyline.
    const int width = m_penWidth;
    const tColor colour = GetPenColor();
    const int style = GetPenStyle();
    SetPenWidth(0);
    SetPenColor(GetTextColor());
    SetPenStyle(0);
    ClosedPolyline(corners);
    SetPenStyle(style);
    SetPenColor(colour);
    SetPenWidth(width);
}

void tPort::DrawTextLinesOrBox(const QString& text,
                               const std::vector<int>& starts,
                               const std::vector<int>& ends,
                               double spacing,
                               const std::vector<plat::POINT>& corners)
{
    if (!m_smallFont) {
        DrawTextLines(text, starts, ends, spacing);
        return;
    }
    DrawTextOrBox(text, corners);
}

plat::POINT tPort::MeasureText(const QString& text, std::vector<plat::POINT>& corners)
{
    // An empty text gives the range 0 to 0, which LineOf turns into a space, so the box still gets
    // a line's height.
    return MeasureTextLines(text, {0}, {static_cast<int>(text.size())}, corners, 0.0);
}

plat::POINT tPort::MeasureTextLines(const QString& text,
                                    const std::vector<int>& starts,
                                    const std::vector<int>& ends,
                                    std::vector<plat::POINT>& corners,
                                    double spacing)
{
    corners.assign(4, plat::POINT{});
    if (m_dc == nullptr) {
        return {};
    }
    // Measured unturned; the box is turned afterwards.
    const double escapement = m_currentFont.GetEscapement();
    m_currentFont.SetEscapement(0.0);
    const plat::POINT start = m_dc->GetCurrentPosition();
    const int step = Truncate(spacing);
    plat::RECT united{start.x, start.y, start.x, start.y};
    // At least one pass, so that with no lines a space is measured, matching what DrawTextLines
    // draws then.
    const std::size_t count = std::max<std::size_t>(ends.size(), 1);
    for (std::size_t i = 0; i < count; ++i) {
        const int top = start.y + static_cast<int>(i) * step;
        plat::RECT rect{start.x, top, start.x, top};
        m_dc->DrawText(ends.empty() ? QStringLiteral(" ") : LineOf(text, starts, ends, i), rect,
                       plat::kDtCalcRect | kSingleLine);
        // The first rectangle replaces the starting point instead of joining it, so the point
        // itself does not widen the box.
        if (i == 0) {
            united = rect;
        } else {
            united.left = std::min(united.left, rect.left);
            united.top = std::min(united.top, rect.top);
            united.right = std::max(united.right, rect.right);
            united.bottom = std::max(united.bottom, rect.bottom);
        }
    }
    // The escapement must be back before the angle is read for ComputeTextBox, or the box would
    // stay unturned.
    m_currentFont.SetEscapement(escapement);
    m_dc->MoveTo(start.x, start.y);
    return ComputeTextBox(start, united, NormalAngle(m_currentFont.GetEscapement()), corners);
}

plat::POINT tPort::ComputeTextBox(plat::POINT reference,
                                  const plat::RECT& rect,
                                  double angle,
                                  std::vector<plat::POINT>& corners)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const plat::TextMetrics metrics =
        m_dc != nullptr ? m_dc->GetTextMetrics() : plat::TextMetrics{};
    // The horizontal shift goes into the corners only, not the answer: the context's own left,
    // centre or right alignment already places each line.
    const int dx = m_textHorizontal == 1 ? w / 2 : m_textHorizontal == 2 ? w : 0;
    int v = 0;
    int t = 0;
    switch (m_textVertical) {
    case 1:
        v = h - metrics.descent;
        t = h - metrics.height;
        break;
    case 2:
        v = h / 2;
        t = h / 2;
        break;
    case 3:
        v = h;
        t = h - metrics.height;
        break;
    default:
        break;
    }
    // Device y runs down: the matrix turns the other way for the box to
    // turn counter-clockwise on the screen, as the text does.
    tMatrix box;
    // The alignment shifts come before the rotation and the placement after it, so that the box
    // turns about its reference point and not about its top left corner.
    box.Translate(-dx, 0.0, 0.0);
    box.Translate(0.0, -v, 0.0);
    box.Rotate(-angle);
    box.Translate(rect.left, rect.top, 0.0);
    const QPointF unturned[4] = {
        {0.0, 0.0}, {double(w), 0.0}, {double(w), double(h)}, {0.0, double(h)}};
    corners.resize(4);
    for (int i = 0; i < 4; ++i) {
        const QPointF p = box.TransformPoint(unturned[i].x(), unturned[i].y());
        corners[static_cast<std::size_t>(i)] = {Truncate(p.x()), Truncate(p.y())};
    }
    // The answer is relative to the reference, so it has no final placement; it is turned by the
    // same angle to run along the turned text's own vertical.
    tMatrix offset;
    offset.Translate(0.0, -t, 0.0);
    offset.Rotate(-angle);
    const QPointF answer = offset.TransformPoint(rect.left - reference.x, rect.top - reference.y);
    return {Truncate(answer.x()), Truncate(answer.y())};
}
