/*
 * Measures text in the current font and draws single lines of it, placed by the alignment flags
 * and turned by the font's escapement. Drawing first works out offsets in unturned text
 * coordinates, then lets the painter move and turn them. With kTaUpdateCp set, each call starts at
 * the stored position and may move it on, so the order of calls matters.
 */
#include "platform/gdi/DeviceContext.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <utility>

// The text half of the device context: alignment, metrics and single lines
// turned by the font's escapement.

namespace plat {
namespace {

/// The font a context draws with before one is selected.
const Font& DefaultFont()
{
    // Made on the first call and kept, so the returned reference outlives the call.
    static const FontHandle s_font = CreateFontIndirect(LogFont{});
    return *s_font;
}

}  // namespace

unsigned DeviceContext::SetTextAlign(unsigned align)
{
    return std::exchange(m_textAlign, align);
}

QString DeviceContext::GetTextFace() const
{
    // QFontInfo gives the family actually matched, which can differ from the one requested.
    return QFontInfo((m_font ? *m_font : DefaultFont()).GetQFont()).family();
}

TextMetrics DeviceContext::GetTextMetrics() const
{
    const QFontMetrics metrics((m_font ? *m_font : DefaultFont()).GetQFont());
    TextMetrics answer;
    answer.ascent = metrics.ascent();
    answer.descent = metrics.descent();
    answer.height = answer.ascent + answer.descent;
    answer.aveCharWidth = metrics.averageCharWidth();
    answer.maxCharWidth = metrics.maxWidth();
    return answer;
}

int DeviceContext::DrawText(const QString& text, RECT& rect, unsigned format)
{
    const Font& font = m_font ? *m_font : DefaultFont();
    const QFontMetrics metrics(font.GetQFont());
    const int width = metrics.horizontalAdvance(text);
    const int ascent = metrics.ascent();
    const int height = ascent + metrics.descent();
    // Measuring ignores alignment and escapement, and leaves the current position alone.
    if ((format & kDtCalcRect) != 0) {
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        return height;
    }

    const bool updateCp = (m_textAlign & kTaUpdateCp) != 0;
    const QPoint reference =
        updateCp ? QPoint(m_position.x, m_position.y) : QPoint(rect.left, rect.top);
    // The text's left end and its baseline, from the reference point along
    // and across the unturned text.
    int left = 0;
    int moveBy = width;
    // With a width of 101, centring gives left -50 and no move; right alignment gives -101 for
    // both.
    switch (m_textAlign & kTaCenter) {
    case kTaCenter:
        left = -(width / 2);
        moveBy = 0;
        break;
    case kTaRight:
        left = -width;
        moveBy = -width;
        break;
    default:
        break;
    }
    int baseline = ascent;
    // With ascent 12 and descent 4, the baseline lies at 12 for top, 0 for baseline and -4 for
    // bottom alignment.
    switch (m_textAlign & kTaBaseline) {
    case kTaBaseline:
        baseline = 0;
        break;
    case kTaBottom:
        baseline = -metrics.descent();
        break;
    default:
        break;
    }
    // Escapement: tenths of a degree, counter-clockwise on the screen.
    const double degrees = font.GetLogFont().escapement / 10.0;
    const bool opaque = m_bkMode == kOpaque;
    const QColor background = QColor::fromRgb(ColorRefToQRgb(m_bkColor));
    const QColor colour = QColor::fromRgb(ColorRefToQRgb(m_textColor));
    const bool drawn = Paint(false, false, [&](QPainter& painter) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Moving before turning makes the reference point the pivot. QPainter turns clockwise for
        // positive angles, hence the minus sign.
        painter.translate(reference);
        painter.rotate(-degrees);
        if (opaque) {
            painter.fillRect(QRect(left, baseline - ascent, width, height), background);
        }
        painter.setFont(font.GetQFont());
        painter.setPen(colour);
        painter.drawText(QPoint(left, baseline), text);
        painter.restore();
    });
    // The position moves even if Paint returns false. A move of 100 at 90 degrees takes 100 from
    // y, since y grows downwards.
    if (updateCp && moveBy != 0) {
        const double radians = degrees * std::numbers::pi / 180.0;
        m_position = {reference.x() + static_cast<int>(std::lround(moveBy * std::cos(radians))),
                      reference.y() - static_cast<int>(std::lround(moveBy * std::sin(radians)))};
    }
    return drawn ? height : 0;
}

}  // namespace plat
