#pragma once

#include "core/messages/StatusBarText.h"
#include "core/notify/Notifier.h"
#include "platform/ui/LockKeys.h"
#include "platform/ui/Window.h"

#include <QIcon>
#include <QPointer>
#include <QStatusBar>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QLabel;

/// The main window's status bar. Its message pane (pane 0, which stretches)
/// shows the idle text: the current coordinate system, or in readout mode
/// the measure tool's readout. Hover texts set for a window stay while the
/// cursor stays over that window and give way to the idle text once it has
/// left (a watch every 300 ms). Pane 1 shows an animated busy icon while
/// internet map requests run; they post WM_BUSY (wParam 1 start, 0 stop)
/// from their threads (tStatusBarText::PostBusy). Then come the caps-lock,
/// num-lock and scroll-lock panes: "CAP", "NUM" and "SCRL" while the key is
/// on, where the window system tells (read again after each key and when
/// the program comes forward); blank where it does not. User-interface
/// thread.
class CMainStatusBar
    : public plat::ui::Window<QStatusBar>
    , public tStatusBarText
{
public:
    /// Posted to the bar: wParam not 0 starts the busy icon, 0 stops it.
    static constexpr unsigned WM_BUSY = kBusyMessage;
    /// The hover-text watch and the busy animation, each every 300 ms.
    static constexpr unsigned kHoverTimer = 57346;
    static constexpr unsigned kBusyTimer = 57347;
    /// The panes after the message pane.
    static constexpr unsigned kBusyPane = 8201;
    static constexpr unsigned kCapsLockPane = 59137;
    static constexpr unsigned kNumLockPane = 59138;
    static constexpr unsigned kScrollLockPane = 59139;
    /// The busy icons, in the order they are shown.
    static constexpr std::array<unsigned, 4> kBusyIcons = {8200, 187, 188, 189};

    explicit CMainStatusBar(QWidget* frame);
    ~CMainStatusBar() override;

    /// Enters or leaves readout mode: the hover watch stops, the stored text
    /// is cleared and the message pane shows the idle text.
    void SetReadoutMode(bool on);
    [[nodiscard]] bool IsReadoutMode() const { return m_readoutMode; }

    /// Only in readout mode: outside it the idle text is the coordinate
    /// system, whatever a tool writes.
    void SetIdleText(const QString& text) override;
    /// In readout mode the stored text; otherwise the description of the
    /// current coordinate system.
    [[nodiscard]] QString GetIdleText() const;
    void ShowTimedText(QObject* window, const QString& text) override;

    /// The message pane shows the idle text again.
    void ShowIdleMessage();
    /// The text of the message pane (under any menu prompt shown over it).
    [[nodiscard]] QString GetMessageText() const;

    /// One tick of the bar's timers (kHoverTimer, kBusyTimer).
    void OnTimer(unsigned id);
    /// The busy message: start (true) or stop.
    void OnBusy(bool start);
    /// The busy icon pane 1 shows (one of kBusyIcons); 0 when none.
    [[nodiscard]] unsigned GetShownBusyIcon() const { return m_shownIcon; }
    /// The index of the icon the next step shows, 0 to 3.
    [[nodiscard]] int GetAnimationIndex() const { return m_animation; }

    /// What finds the widget under the cursor; the desktop's by default.
    void SetWidgetAtCursor(std::function<QWidget*()> find) { m_widgetAtCursor = std::move(find); }
    /// What tells the lock keys; the window system's by default. The panes
    /// follow at once.
    void SetLockKeyQuery(std::function<std::optional<plat::ui::LockKeys>()> query);
    /// The lock-key panes show the state the query tells now.
    void UpdateLockKeys();

    /// Pane 0 (the message pane) or the pane of an indicator id; null for
    /// another id.
    [[nodiscard]] QLabel* GetPane(unsigned id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBusyIcon();
    void SetMessageText(const QString& text);
    /// A new coordinate system shows at once outside readout mode.
    void OnCoordinateSystemChanged(std::uint8_t event);

    bool m_readoutMode = false;
    QString m_text;
    // The window of the hover text, held weakly: one that goes ends it.
    QPointer<QObject> m_hoverWindow;
    std::map<unsigned, QIcon> m_icons;
    int m_animation = 0;
    unsigned m_shownIcon = 0;
    std::map<unsigned, QLabel*> m_panes;  // children of the bar
    std::function<QWidget*()> m_widgetAtCursor;
    std::function<std::optional<plat::ui::LockKeys>()> m_lockKeys;
    // Names the bar as the busy message's window while it lives.
    std::optional<tBusyWindowScope> m_busyScope;
    tNotifier::tSubscription m_systemSubscription;
};
