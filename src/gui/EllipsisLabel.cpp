#include "gui/EllipsisLabel.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kHintWidth = 120;

// The text cut where it no longer fits, without an ellipsis.
QString CutOff(const QString& text, const QFontMetrics& metrics, int width)
{
    qsizetype fits = text.size();
    while (fits > 0 && metrics.horizontalAdvance(text.left(fits)) > width) {
        --fits;
    }
    return text.left(fits);
}

}  // namespace

CEllipsisLabel::CEllipsisLabel(QWidget* parent, int mode)
    : QLabel(parent)
    , m_mode(mode)
{
    setTextFormat(Qt::PlainText);
}

void CEllipsisLabel::SetMode(int mode)
{
    m_mode = mode;
    update();
}

void CEllipsisLabel::SetText(const QString& text)
{
    setText(text);
    repaint();
}

QString CEllipsisLabel::ElideText(const QString& text,
                                  const QFontMetrics& metrics,
                                  int width,
                                  int mode)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    if (mode == kEndEllipsis) {
        return metrics.elidedText(text, Qt::ElideRight, width);
    }
    if (mode != kPathEllipsis) {
        return CutOff(text, metrics, width);
    }
    // The last part of the path, with its separator, stays whole while it
    // fits; the ellipsis takes the place of the middle of what is before.
    const qsizetype separator = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    const QString ellipsis(QChar(0x2026));
    if (separator < 0) {
        return metrics.elidedText(text, Qt::ElideRight, width);
    }
    const QString last = text.mid(separator);
    const QString head = text.left(separator);
    const int room = width - metrics.horizontalAdvance(ellipsis + last);
    if (room < 0) {
        // Not even the last part fits: it is shown from its start.
        return metrics.elidedText(ellipsis + last, Qt::ElideRight, width);
    }
    // As much of the start of the path as fits before the ellipsis.
    return CutOff(head, metrics, room) + ellipsis + last;
}

QSize CEllipsisLabel::sizeHint() const
{
    const QSize full = QLabel::sizeHint();
    return {std::min(full.width(), kHintWidth), full.height()};
}

QSize CEllipsisLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QChar(0x2026)) * 3, QLabel::minimumSizeHint().height()};
}

void CEllipsisLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    painter.drawText(area, static_cast<int>(alignment()),
                     ElideText(text(), fontMetrics(), area.width(), m_mode));
}
