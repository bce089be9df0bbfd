/*
 * Steers which page of a tab widget or of a bare page stack is shown. For tabs, an event filter on
 * the widget and its bar catches clicks and keys, TargetOfKey turns a key into an index, and
 * SelectTab asks the owner, switches and reports, in that order. The filter consumes these events,
 * so the tab bar does not switch by itself before the owner is asked. ShowPage skips the owner,
 * and the page stack handles no user moves at all.
 */
#include "comui/ui/TabSheet.h"

#include "platform/user/Messages.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace {

/// A window added as a page is a child widget from then on.
void MakeChild(QWidget* page)
{
    if (page->isWindow()) {
        page->setWindowFlags(Qt::Widget);
    }
}

}  // namespace

CTabSheet::CTabSheet(QTabWidget* control, QObject* owner)
    : m_control(control)
    , m_owner(owner)
{
    if (m_control) {
        m_control->installEventFilter(this);
        m_control->tabBar()->installEventFilter(this);
    }
}

CTabSheet::~CTabSheet()
{
    if (m_control) {
        m_control->removeEventFilter(this);
        m_control->tabBar()->removeEventFilter(this);
    }
}

int CTabSheet::AddPage(QWidget* page, const QString& title)
{
    if (!m_control || page == nullptr) {
        return -1;
    }
    MakeChild(page);
    // Adding the first page makes it current without the user's move.
    const QSignalBlocker blocker(m_control);
    return m_control->addTab(page, title);
}

int CTabSheet::GetPageCount() const
{
    return m_control ? m_control->count() : 0;
}

QWidget* CTabSheet::GetPage(int index) const
{
    return m_control ? m_control->widget(index) : nullptr;
}

int CTabSheet::GetCurrentPage() const
{
    return m_control ? m_control->currentIndex() : -1;
}

void CTabSheet::ShowPage(int index)
{
    if (m_control && index >= 0 && index < m_control->count()) {
        m_control->setCurrentIndex(index);
    }
}

bool CTabSheet::SelectTab(int index)
{
    if (!m_control || index < 0 || index >= m_control->count() || index == m_control->currentIndex()
        || !m_control->isTabEnabled(index)) {
        return false;
    }
    // The question goes out while the old page is still current, so the owner can check it, and a
    // refusal leaves nothing to undo.
    if (m_owner && plat::SendMessage(m_owner, kTabLeaving) != 0) {
        return false;
    }
    m_control->setCurrentIndex(index);
    if (m_owner) {
        (void)plat::SendMessage(m_owner, kTabChanged, static_cast<quintptr>(index));
    }
    return true;
}

// Answers the index a key leads to, or -1 when the key is not for the sheet. Ctrl moves wrap round
// and work from the pages too; plain keys count only on the tab bar, where the arrows stop at the
// ends.
int CTabSheet::TargetOfKey(int key, Qt::KeyboardModifiers modifiers, bool onTabs) const
{
    const int count = m_control->count();
    const int current = m_control->currentIndex();
    // Without this the remainders below would divide by zero.
    if (count == 0) {
        return -1;
    }
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    if (control && (key == Qt::Key_Tab || key == Qt::Key_PageDown)) {
        return (current + 1) % count;
    }
    if (control && (key == Qt::Key_Backtab || key == Qt::Key_PageUp)) {
        // Adding count first keeps the sum from going negative: with 3 tabs, page 0 gives (0 + 3 -
        // 1) % 3 = 2.
        return (current + count - 1) % count;
    }
    if (!onTabs) {
        return -1;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return current > 0 ? current - 1 : -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return current + 1 < count ? current + 1 : -1;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return -1;
    }
}

bool CTabSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_control) {
        return false;
    }
    // Key presses that a page's widgets leave unhandled travel up to the tab widget, and for those
    // this is false.
    const bool onTabs = watched == m_control->tabBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (onTabs) {
            auto* const mouse = static_cast<QMouseEvent*>(event);
            const int index = m_control->tabBar()->tabAt(mouse->position().toPoint());
            if (index >= 0 && index != m_control->currentIndex()) {
                (void)SelectTab(index);
                return true;  // the move is made (or refused) here
            }
        }
        break;
    case QEvent::Wheel:
        // Scrolling over the tabs would change them without asking.
        return onTabs;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* const key = static_cast<QKeyEvent*>(event);
        const int index = TargetOfKey(key->key(), key->modifiers(), onTabs);
        if (index < 0) {
            break;
        }
        // Qt sends ShortcutOverride ahead of the KeyPress. The move waits for the KeyPress, so
        // that one stroke moves once.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // the key comes to the sheet, not to a shortcut
            return true;
        }
        (void)SelectTab(index);
        // Consumed even when SelectTab refuses, or the tab bar could make the move itself.
        return true;
    }
    default:
        break;
    }
    return false;
}

CDialogSheet::CDialogSheet(QStackedWidget* control)
    : m_control(control)
{}

int CDialogSheet::AddPage(QWidget* page)
{
    if (!m_control || page == nullptr) {
        return -1;
    }
    MakeChild(page);
    // The stack shows its first page at once; later ones wait for ShowPage.
    return m_control->addWidget(page);
}

int CDialogSheet::GetPageCount() const
{
    return m_control ? m_control->count() : 0;
}

QWidget* CDialogSheet::GetPage(int index) const
{
    return m_control ? m_control->widget(index) : nullptr;
}

int CDialogSheet::GetCurrentPage() const
{
    return m_control ? m_control->currentIndex() : -1;
}

void CDialogSheet::ShowPage(int index)
{
    if (m_control && index >= 0 && index < m_control->count()) {
        m_control->setCurrentIndex(index);
    }
}
