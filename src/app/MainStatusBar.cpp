/*
 * Runs a status bar with a message pane, a busy animation and three lock key panes. The message
 * pane falls back to an idle text: the coordinate system description or, in readout mode, the text
 * last given to SetIdleText. ShowTimedText covers it until a repeating timer finds the cursor
 * outside the given window. Timer and busy messages drive the hover check and the animation, while
 * an event filter on the whole application refreshes the lock keys.
 */
#include "app/MainStatusBar.h"

#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "gui/ToolBarIcons.h"
#include "platform/kernel/Services.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>

namespace {

constexpr std::chrono::milliseconds kWatchInterval{300};
constexpr std::chrono::milliseconds kBusyInterval{300};
constexpr int kIconSize = 16;

}  // namespace

CMainStatusBar::CMainStatusBar(QWidget* frame)
    : plat::ui::Window<QStatusBar>(frame)
    , m_widgetAtCursor([] { return QApplication::widgetAt(QCursor::pos()); })
    , m_lockKeys(&plat::ui::QueryLockKeys)
{
    setObjectName(QStringLiteral("59393"));
    auto* message = new QLabel(this);
    m_panes[0] = message;
    addWidget(message, 1);
    // A pane's id is its map key and object name and, for a lock key, also the string id of its
    // caption. Key 0 is kept for the message.
    for (const unsigned pane : {kBusyPane, kCapsLockPane, kNumLockPane, kScrollLockPane}) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::number(pane));
        // The busy pane is at least 16 + 4 = 20 pixels wide. The fixed minimum keeps a pane's
        // place while it is empty.
        label->setMinimumWidth(pane == kBusyPane ? kIconSize + 4 : 36);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        addPermanentWidget(label);
        m_panes[pane] = label;
    }
    for (const unsigned id : kBusyIcons) {
        m_icons[id] = MakeBusyIcon(id);
    }

    Messages().On(plat::WM_TIMER, [this](quintptr id, qintptr) {
        OnTimer(static_cast<unsigned>(id));
        return qintptr{0};
    });
    Messages().On(WM_BUSY, [this](quintptr wParam, qintptr) {
        OnBusy(wParam != 0);
        return qintptr{0};
    });
    m_busyScope.emplace(this);
    if (auto* settings = plat::Services::Find<tCommonSettings>()) {
        m_systemSubscription = settings->GetCoordSysSettings().SubscribeScoped(
            this, &CMainStatusBar::OnCoordinateSystemChanged);
    }
    // The lock keys change with a key, or while another program has the
    // keyboard.
    qApp->installEventFilter(this);
    // Comes after the panes are made, since it writes to them, and shows keys that were already on
    // at the start.
    UpdateLockKeys();
}

void CMainStatusBar::SetLockKeyQuery(std::function<std::optional<plat::ui::LockKeys>()> query)
{
    m_lockKeys = std::move(query);
    UpdateLockKeys();
}

void CMainStatusBar::UpdateLockKeys()
{
    // An empty query, or one that returns no state, blanks all three panes.
    const std::optional<plat::ui::LockKeys> keys =
        m_lockKeys ? m_lockKeys() : std::optional<plat::ui::LockKeys>();
    const auto show = [this](unsigned pane, bool on) {
        m_panes.at(pane)->setText(on ? LoadResString(static_cast<int>(pane)) : QString());
    };
    show(kCapsLockPane, keys && keys->caps);
    show(kNumLockPane, keys && keys->num);
    show(kScrollLockPane, keys && keys->scroll);
}

bool CMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches its window first, then its widgets: once a key.
    if ((event->type() == QEvent::KeyRelease && watched->isWindowType())
        || event->type() == QEvent::ApplicationActivate) {
        UpdateLockKeys();
    }
    return plat::ui::Window<QStatusBar>::eventFilter(watched, event);
}

CMainStatusBar::~CMainStatusBar()
{
    // Ends the subscription before the members are destroyed, so that a coordinate system change
    // can't call into a partly destroyed bar.
    m_systemSubscription.Reset();
    m_busyScope.reset();
}

QLabel* CMainStatusBar::GetPane(unsigned id) const
{
    // An unknown id gives null here, whereas at() would throw.
    const auto found = m_panes.find(id);
    return found == m_panes.end() ? nullptr : found->second;
}

void CMainStatusBar::SetMessageText(const QString& text)
{
    m_panes.at(0)->setText(text);
}

QString CMainStatusBar::GetMessageText() const
{
    return m_panes.at(0)->text();
}

void CMainStatusBar::ShowIdleMessage()
{
    SetMessageText(GetIdleText());
}

void CMainStatusBar::SetReadoutMode(bool on)
{
    (void)KillTimer(kHoverTimer);
    // A switch in either direction drops a hover text and the stored readout, so the mode starts
    // with a blank message until SetIdleText is called.
    m_hoverWindow.clear();
    m_readoutMode = on;
    m_text.clear();
    ShowIdleMessage();
}

void CMainStatusBar::SetIdleText(const QString& text)
{
    if (!m_readoutMode) {
        return;
    }
    m_text = text;
    SetMessageText(text);
}

void CMainStatusBar::OnCoordinateSystemChanged(std::uint8_t /*event*/)
{
    // A hover text stays until its window is left.
    if (!m_readoutMode && m_hoverWindow.isNull()) {
        ShowIdleMessage();
    }
}

QString CMainStatusBar::GetIdleText() const
{
    if (m_readoutMode) {
        return m_text;
    }
    return GetCommonSettings().GetCoordSysSettings().GetDescription();
}

void CMainStatusBar::ShowTimedText(QObject* window, const QString& text)
{
    // In readout mode the readout keeps the pane, and hover texts are dropped.
    if (m_readoutMode) {
        return;
    }
    (void)KillTimer(kHoverTimer);
    m_hoverWindow = window;
    SetMessageText(text);
    SetTimer(kHoverTimer, kWatchInterval);
}

void CMainStatusBar::OnTimer(unsigned id)
{
    if (id == kHoverTimer) {
        // The text stays while the cursor is over its window (or a part of
        // it); a window that has gone no longer holds it.
        QWidget* const under = m_widgetAtCursor ? m_widgetAtCursor() : nullptr;
        auto* const window = qobject_cast<QWidget*>(m_hoverWindow.data());
        // A widget is not its own ancestor, so the window itself is tested separately. Returning
        // leaves the timer running for another look 300 ms later.
        if (window != nullptr && under != nullptr
            && (under == window || window->isAncestorOf(under))) {
            return;
        }
        (void)KillTimer(kHoverTimer);
        m_hoverWindow.clear();
        ShowIdleMessage();
    } else if (id == kBusyTimer) {
        ShowBusyIcon();
    }
}

void CMainStatusBar::OnBusy(bool start)
{
    if (start) {
        // Starts in a row keep the animation where it is.
        SetTimer(kBusyTimer, kBusyInterval);
        // Shows an icon at once instead of after the first 300 ms.
        ShowBusyIcon();
    } else {
        (void)KillTimer(kBusyTimer);
        m_shownIcon = 0;
        m_panes.at(kBusyPane)->clear();
    }
}

void CMainStatusBar::ShowBusyIcon()
{
    // m_animation is the index of the next icon and wraps to 0 after the last. Stopping leaves it
    // alone, so a later run goes on from there.
    m_shownIcon = kBusyIcons.at(static_cast<std::size_t>(m_animation));
    m_panes.at(kBusyPane)->setPixmap(m_icons[m_shownIcon].pixmap(kIconSize, kIconSize));
    m_animation = (m_animation + 1) % static_cast<int>(kBusyIcons.size());
}
