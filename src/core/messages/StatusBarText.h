#pragma once

#include <QString>

class QObject;

/// The main window's status bar as the views write to it: the idle text
/// (the measure tool's readout) and hover texts that go when the cursor
/// leaves the window that set them. The main window installs its status bar
/// (plat::Services) while it lives; views find it with Find and write
/// nothing when there is none. User-interface thread.
class tStatusBarText
{
public:
    /// The busy message (WM_USER + 22): wParam not 0 starts the busy icon,
    /// 0 stops it.
    static constexpr unsigned kBusyMessage = 0x0400 + 22;

    virtual ~tStatusBarText() = default;

    /// Stores the text and shows it in the message pane at once.
    virtual void SetIdleText(const QString& text) = 0;

    /// Shows the text in the message pane while the cursor stays over the
    /// window; ignored while the bar shows a readout.
    virtual void ShowTimedText(QObject* window, const QString& text) = 0;

    /// The installed status bar; null when there is none.
    [[nodiscard]] static tStatusBarText* Find();

    /// Tells the status bar, from any thread, that internet map requests
    /// run (true) or have stopped: the busy message is posted to it. Nothing
    /// happens while there is no status bar.
    static void PostBusy(bool start);

protected:
    /// Names the window that takes the busy message while the scope lives
    /// and puts back the one before when it ends: the status bar holds one
    /// for its life. Any thread may post meanwhile.
    class tBusyWindowScope
    {
    public:
        explicit tBusyWindowScope(QObject* window);
        ~tBusyWindowScope();

        tBusyWindowScope(const tBusyWindowScope&) = delete;
        tBusyWindowScope& operator=(const tBusyWindowScope&) = delete;

    private:
        QObject* m_previous = nullptr;
    };
};
