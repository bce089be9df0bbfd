#pragma once

#include <QtGlobal>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace plat::ui {

/// A window's timers by id: each tick is a WM_TIMER message (wParam the
/// timer's id) sent to the window on the user-interface thread, through its
/// handler table. Ids are the window's own: two windows may use the same id.
/// Each timer is a QTimer, so a progress run holds its ticks like the
/// program's other timers. User-interface thread.
class WindowTimers
{
public:
    explicit WindowTimers(QObject* window);
    ~WindowTimers();

    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    /// Starts the timer of an id, or restarts it with the new interval when
    /// it runs already.
    void Set(unsigned id, std::chrono::milliseconds interval);

    /// Stops the timer of an id; false when it did not run. A handler may
    /// kill its own timer while it handles the tick.
    bool Kill(unsigned id);

    [[nodiscard]] bool IsSet(unsigned id) const { return m_timers.count(id) != 0; }

private:
    void Tick(unsigned id);

    QObject* m_window;  // owns this object
    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
    // Timers killed while a tick was handled: deleted after the handler.
    std::vector<std::unique_ptr<QTimer>> m_killed;
    int m_ticking = 0;
};

}  // namespace plat::ui
