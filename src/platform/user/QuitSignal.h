#pragma once

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace plat {

/// Turns the quit signals (SIGTERM when the session ends, SIGINT for Ctrl+C)
/// into a posted message to a window, so that the program ends through its
/// usual close and exit, at a point where the window takes messages: while a
/// progress dialog pumps events, the signal waits with the other held
/// messages until the work is done. Puts the previous signal handlers back
/// when it goes. One at a time per process; user-interface thread.
class QuitSignal
{
public:
    /// Posts `message` (wParam and lParam 0) to the receiver for each
    /// signal. `onSignal` (none: nothing) runs at once, before the post,
    /// also while posted messages are held: what would keep the held
    /// message from ever arriving (a wait for a server) ends there.
    QuitSignal(QObject* receiver, unsigned message, std::function<void()> onSignal = {});
    ~QuitSignal();

    QuitSignal(const QuitSignal&) = delete;
    QuitSignal& operator=(const QuitSignal&) = delete;

    /// False when the signal pipe could not be made: the signals then keep
    /// their previous handling.
    [[nodiscard]] bool IsActive() const { return m_notifier != nullptr; }

private:
    void OnSignalled();

    QPointer<QObject> m_receiver;
    unsigned m_message;
    std::function<void()> m_onSignal;
    std::array<int, 2> m_pipe{-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

/// Runs the program's main event loop (the application's exec) until
/// EndEventLoops; answers its code. User-interface thread.
int RunMainLoop();

/// Ends the main loop of RunMainLoop and every loop nested in it (a modal
/// dialog's, a message box's) at once, whatever windows are open; a loop
/// started afterwards returns at once until the main loop has returned.
/// Outside RunMainLoop it does nothing. QCoreApplication::quit asks every
/// window to close first and drops the request when one stays open (a
/// progress dialog's close only notes a cancel): the program's end goes
/// this way instead. User-interface thread.
void EndEventLoops(int code = 0);

}  // namespace plat
