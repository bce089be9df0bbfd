/*
 * Paints one palette swatch and reports a press to the picker, which holds the choice. The button
 * keeps no selected flag: paintEvent compares its own index with the picker's, so a changed choice
 * shows once the old and the new swatch are repainted. The layers go from the background up: focus
 * dots, colour, thin frame, then the chosen frame.
 */
#include "gui/ColourSwatchButton.h"

#include "gui/ColourPickerDialog.h"

#include <QPainter>
#include <QPen>

// The picker is kept by reference and used by both the press and the paint, so it must outlive the
// button.
CColourSwatchButton::CColourSwatchButton(const tColor& colour,
                                         int index,
                                         CColourPickerDialog& picker,
                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
    , m_index(index)
    , m_picker(picker)
{
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QString::number(CColourPickerDialog::kFirstSwatchId + index));
    // The pressed signal comes as the mouse button or space key goes down; clicked would wait for
    // the release.
    connect(this, &QAbstractButton::pressed, this, [this] { m_picker.SelectSwatch(m_index); });
}

void CColourSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Button);
    const QColor text = palette().color(QPalette::ButtonText);
    const QRect item = rect();
    painter.fillRect(item, background);

    // QRect's right and bottom are the last pixels inside; an outline drawn
    // with a one-pixel pen covers exactly the rectangle's edge pixels.
    const auto outline = [&painter](const QRect& r, const QPen& pen) {
        if (r.width() > 0 && r.height() > 0) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    };
    if (hasFocus()) {
        // A dotted outline, every other pixel from the corner on, from one
        // pixel above and left of the 2-pixel inset to its far corner.
        const QRect focus(QPoint(1, 1), QPoint(item.width() - 3, item.height() - 3));
        if (focus.width() > 0 && focus.height() > 0) {
            painter.setPen(QPen(text, 1));
            const auto dot = [&painter, &focus](int x, int y) {
                if ((x - focus.left() + y - focus.top()) % 2 == 0) {
                    painter.drawPoint(x, y);
                }
            };
            for (int x = focus.left(); x <= focus.right(); ++x) {
                dot(x, focus.top());
                dot(x, focus.bottom());
            }
            for (int y = focus.top(); y <= focus.bottom(); ++y) {
                dot(focus.left(), y);
                dot(focus.right(), y);
            }
        }
    }
    // On a 24 by 24 button the area covers pixels 5..18 each way. At 10 pixels or less nothing is
    // left to fill.
    const QRect area = item.adjusted(5, 5, -5, -5);
    if (area.width() > 0 && area.height() > 0) {
        painter.fillRect(area, QColor(m_colour.GetRed(), m_colour.GetGreen(), m_colour.GetBlue()));
    }
    outline(area, QPen(text, 1));
    if (m_picker.GetSelectedIndex() == m_index) {
        // The ring in the background colour sets the thin frame apart from the two outer rings,
        // which touch and read as one 2-pixel frame. On a 24-pixel button the rings span 4..19,
        // 3..20 and 2..21.
        outline(area.adjusted(-1, -1, 1, 1), QPen(background, 1));
        outline(area.adjusted(-2, -2, 2, 2), QPen(text, 1));
        outline(area.adjusted(-3, -3, 3, 3), QPen(text, 1));
    }
}
