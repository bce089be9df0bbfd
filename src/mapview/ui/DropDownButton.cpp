/*
 * Paints a button with a caption and a down arrow and turns mouse clicks into WM_COMMAND messages
 * for the parent. Create sets the fonts and makes the menu, and AddItem fills it, keeping the
 * command id in the action's data. The item count then steers both the drawing and the clicks:
 * several items open the menu on the press, a single one is posted on the release. m_pressed and
 * m_armed carry the state between press, release and painting.
 */
#include "mapview/ui/DropDownButton.h"

#include "core/messages/ResString.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace {

QColor SysColour(int index)
{
    return QColor::fromRgb(plat::ColorRefToQRgb(plat::GetSysColor(index)));
}

/// The down arrow of the style in one colour.
void DrawArrow(QWidget& button, QPainter& painter, const QRect& area, const QColor& colour)
{
    QStyleOption option;
    option.initFrom(&button);
    option.rect = area;
    // initFrom copies the button's state, so for a disabled button the style could grey the arrow
    // itself; forcing the enabled state keeps the given colour.
    option.state |= QStyle::State_Enabled;
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::BrightText}) {
        option.palette.setColor(role, colour);
    }
    button.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &button);
}

}  // namespace

CDropDownButton::CDropDownButton() = default;

CDropDownButton::~CDropDownButton()
{
    m_menu.reset();
}

bool CDropDownButton::Create(const QString& caption, const QRect& rect, QWidget* parent, int id)
{
    const QFont parentFont = parent != nullptr ? parent->font() : font();
    m_captionFont = parentFont;
    // The arrow's font is as high, in points, as the caption's height in
    // pixels and three more: the measure of the arrow's area.
    const int height = -QFontInfo(parentFont).pixelSize();
    m_arrowFont = parentFont;
    // With a pixel size of 13 the height is -13, and |-130 - 30| / 10 gives 16 points.
    m_arrowFont.setPointSizeF(std::abs(10.0 * height - 30.0) / 10.0);
    m_menu = std::make_unique<QMenu>();
    if (!m_menu) {
        return false;
    }
    setParent(parent);
    setText(caption);
    setGeometry(rect);
    setObjectName(QString::number(id));
    // setParent hides a widget, so it has to be shown again.
    show();
    return true;
}

void CDropDownButton::AddItem(unsigned commandId)
{
    if (!m_menu) {
        return;
    }
    QAction* const action = m_menu->addAction(LoadResString(static_cast<int>(commandId)));
    // The id is the only link from the action to its command: DisableItem and both mouse handlers
    // read it back from here.
    action->setData(commandId);
    update();
}

void CDropDownButton::ResetMenu()
{
    // The old menu goes with its actions, so a pointer taken from GetMenu before is no longer
    // valid.
    m_menu = std::make_unique<QMenu>();
    update();
}

void CDropDownButton::DisableItem(unsigned commandId)
{
    if (!m_menu) {
        return;
    }
    for (QAction* const action : m_menu->actions()) {
        if (action->data().toUInt() == commandId) {
            action->setEnabled(false);
        }
    }
}

int CDropDownButton::GetItemCount() const
{
    return m_menu ? static_cast<int>(m_menu->actions().size()) : 0;
}

int CDropDownButton::GetArrowWidth() const
{
    return QFontMetrics(m_arrowFont).horizontalAdvance(QLatin1Char('u'));
}

void CDropDownButton::PostCommand(unsigned commandId) const
{
    if (QWidget* const parent = parentWidget()) {
        (void)plat::PostMessage(parent, plat::WM_COMMAND, commandId);
    }
}

void CDropDownButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    QPushButton::mousePressEvent(event);
    m_pressed = 1;
    if (m_armed == 0) {
        // The click that closed the menu over the button.
        m_armed = 1;
    } else if (GetItemCount() > 1) {
        // The menu's size is known once its font and style are applied.
        m_menu->ensurePolished();
        m_menu->adjustSize();
        const QSize size = m_menu->size();
        const QPoint corner = mapToGlobal(QPoint(width(), height()));
        // exec runs its own event loop until the menu closes and gives null when nothing was
        // chosen. The x moves left by the menu's width: a corner at 500 and a width of 120 open it
        // at 380.
        QAction* const chosen = m_menu->exec(QPoint(corner.x() - size.width(), corner.y()));
        m_pressed = 0;
        setDown(false);
        // With the pointer over the button, the click that closed the menu may arrive as a new
        // press, which must not open it again.
        m_armed = rect().contains(mapFromGlobal(QCursor::pos())) ? 0 : 1;
        if (chosen != nullptr) {
            PostCommand(chosen->data().toUInt());
        }
    }
    update();
}

void CDropDownButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed != 0) {
        QPushButton::mouseReleaseEvent(event);
        m_pressed = 0;
        if (GetItemCount() == 1) {
            PostCommand(m_menu->actions().front()->data().toUInt());
        }
    }
    update();
}

void CDropDownButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect r = rect();
    const int items = GetItemCount();
    const bool disabled = !isEnabled() || items == 0;

    QStyleOptionButton frame;
    frame.initFrom(this);
    frame.rect = r;
    frame.state &= ~(QStyle::State_Sunken | QStyle::State_On);
    frame.state |= m_pressed != 0 && !disabled ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &frame, &painter, this);

    const int a = GetArrowWidth();
    // r.right() is the last column, so width 100 and arrow 10 give 99 + 1 - 10 - 1 = 89: the
    // caption has columns 0 to 88, the arrow 89 to 98, and the last one stays free.
    const int split = r.right() + 1 - a - 1;
    const QRect captionArea(QPoint(r.left(), r.top()), QPoint(split - 1, r.bottom()));
    const QRect arrowSquare(split, r.top() + (r.height() - a) / 2, a, a);
    auto drawCaption = [&](const QRect& area, const QColor& colour) {
        painter.setFont(m_captionFont);
        painter.setPen(colour);
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
    };
    const QColor grey = SysColour(plat::kColorGrayText);
    const QColor white(255, 255, 255);
    const QColor textColour = SysColour(plat::kColorWindowText);
    if (disabled) {
        drawCaption(captionArea.translated(1, 1), white);
        DrawArrow(*this, painter, arrowSquare.translated(1, 1), white);
        drawCaption(captionArea, grey);
        DrawArrow(*this, painter, arrowSquare, grey);
        return;
    }
    drawCaption(captionArea, textColour);
    if (items > 1) {
        DrawArrow(*this, painter, arrowSquare, textColour);
    } else {
        // A single item has no menu to open, so its arrow looks disabled while the caption stays
        // normal.
        DrawArrow(*this, painter, arrowSquare.translated(1, 1), white);
        DrawArrow(*this, painter, arrowSquare, grey);
    }
}
