/*
 * Runs one QTimer per id and turns each timeout into a WM_TIMER message sent to the window.
 */
#include "platform/ui/WindowTimers.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <QTimer>

namespace plat::ui {

WindowTimers::WindowTimers(QObject* window)
    : m_window(window)
{}

WindowTimers::~WindowTimers() = default;

void WindowTimers::Set(unsigned id, std::chrono::milliseconds interval)
{
    AssertUiThread();
    std::unique_ptr<QTimer>& timer = m_timers[id];
    // A restart keeps the QTimer and its one connection; a second connection would send two
    // messages per tick.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, m_window, [this, id] { Tick(id); });
    }
    timer->start(interval);
}

bool WindowTimers::Kill(unsigned id)
{
    AssertUiThread();
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) {
        return false;
    }
    found->second->stop();
    // The timer may be the one whose tick is being handled: it goes once
    // the handler is done.
    if (m_ticking > 0) {
        m_killed.push_back(std::move(found->second));
    }
    m_timers.erase(found);
    return true;
}

void WindowTimers::Tick(unsigned id)
{
    ++m_ticking;
    (void)SendMessage(m_window, WM_TIMER, id, 0);
    // A handler may run an event loop in which another timer ticks, so the count can go 1, 2, 1,
    // 0; killed timers are deleted only at 0, after the outermost handler.
    if (--m_ticking == 0) {
        m_killed.clear();
    }
}

}  // namespace plat::ui
