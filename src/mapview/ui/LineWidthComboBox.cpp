/*
 * Shows line widths in a combo box as drawn lines instead of text. One object acts as item
 * delegate for the popup and as event filter for the closed box, and both routes end in DrawItem,
 * so an entry is drawn the same way in either place. Attach has to come before Fill, which without
 * a combo only records the count.
 */
#include "mapview/ui/LineWidthComboBox.h"

#include "mapview/ui/OwnerDraw.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SysColors.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CLineWidthComboBox::CLineWidthComboBox(QObject* parent)
    : QStyledItemDelegate(parent)
{}

CLineWidthComboBox::~CLineWidthComboBox()
{
    // The guarded pointer reads null when the combo was destroyed first.
    if (m_combo) {
        m_combo->removeEventFilter(this);
    }
}

void CLineWidthComboBox::Attach(QComboBox* combo)
{
    if (m_combo) {
        m_combo->removeEventFilter(this);
    }
    m_combo = combo;
    if (combo != nullptr) {
        combo->setItemDelegate(this);
        combo->installEventFilter(this);
    }
}

void CLineWidthComboBox::Fill(int count)
{
    m_count = count;
    if (!m_combo) {
        return;
    }
    // The row number alone gives the width, so the items carry no text.
    for (int i = 0; i < count; ++i) {
        m_combo->addItem(QString());
    }
}

void CLineWidthComboBox::DrawItem(QPainter& painter, int entry, const QRect& rect, bool focus)
{
    // A combo with nothing selected has current index -1, which leaves the closed box without a
    // line.
    if (entry < 0 || rect.isEmpty()) {
        return;
    }
    const plat::ColorRef background = plat::GetSysColor(plat::kColorWindow);
    DrawThroughContext(painter, rect, background,
                       [entry, focus, background](plat::DeviceContext& dc, const plat::RECT& r) {
                           plat::ColorRef line = plat::GetSysColor(plat::kColorWindowText);
                           if (focus) {
                               DrawDottedFrame(dc, r, line);
                               // Inset by one pixel so that the fill does not cover the dotted
                               // frame.
                               FillSolidRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
                                             plat::GetSysColor(plat::kColorHighlight));
                               line = plat::GetSysColor(plat::kColorHighlightText);
                           } else {
                               FillSolidRect(dc, r, background);
                           }
                           // Entry 2 in a rectangle 100 wide and 10 high at the origin gives width
                           // 3, drawn at y 5 from x 4 to x 96.
                           const int width = entry + 1;
                           const int middle = (r.top + r.bottom) / 2;
                           const plat::PenHandle previous =
                               dc.SelectPen(plat::CreatePen(plat::kPsSolid, width, line));
                           (void)dc.MoveTo(r.left + entry + 2, middle);
                           (void)dc.LineTo(r.right - entry - 2, middle);
                           (void)dc.SelectPen(previous);
                       });
}

void CLineWidthComboBox::paint(QPainter* painter,
                               const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const bool focus = (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) != 0;
    DrawItem(*painter, index.row(), option.rect, focus);
}

QSize CLineWidthComboBox::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The base measures an empty text, so only its height is replaced.
    size.setHeight(MeasureItem());
    return size;
}

bool CLineWidthComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_combo || event->type() != QEvent::Paint) {
        return false;
    }
    QStylePainter painter(m_combo);
    QStyleOptionComboBox option;
    option.initFrom(m_combo);
    option.editable = false;
    option.frame = m_combo->hasFrame();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The edit field leaves out the drop-down arrow, so the line does not run under it.
    const QRect field = m_combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, m_combo);
    DrawItem(painter, m_combo->currentIndex(), field, m_combo->hasFocus());
    // Returning true keeps the combo's own paint handler from drawing over this.
    return true;
}
