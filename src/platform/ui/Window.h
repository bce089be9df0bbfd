#pragma once

#include "platform/ui/CommandTarget.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WindowTimers.h"
#include "platform/user/MessageEvent.h"

#include <QEvent>

#include <chrono>

namespace plat::ui {

/// The base of the program's windows over a Qt widget class (QWidget,
/// QMainWindow, QDialog, QDockWidget, ...): a handler table by message id
/// (Messages), timers by id that arrive as WM_TIMER, and a place in the
/// command route (CommandTarget). A window handles its messages by filling
/// its table in its constructor instead of overriding event():
///
///     Messages().On(WM_APP_REFRESH, [this](quintptr, qintptr) { Refresh(); return 0; });
///     Messages().On(WM_TIMER, [this](quintptr id, qintptr) { OnTimer(id); return 0; });
///
/// Messages without a handler go to the widget class. User-interface thread.
template <class Base>
class Window
    : public Base
    , public CommandTarget
{
public:
    using Base::Base;

    [[nodiscard]] MessageMap& Messages() { return m_messages; }

    /// Starts (or restarts) the window's timer of an id.
    void SetTimer(unsigned id, std::chrono::milliseconds interval) { m_timers.Set(id, interval); }
    /// Stops it; false when it did not run.
    bool KillTimer(unsigned id) { return m_timers.Kill(id); }
    [[nodiscard]] bool IsTimerSet(unsigned id) const { return m_timers.IsSet(id); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == MessageEvent::Type()
            && m_messages.Dispatch(*static_cast<MessageEvent*>(event))) {
            return true;
        }
        return Base::event(event);
    }

private:
    MessageMap m_messages;
    WindowTimers m_timers{this};
};

}  // namespace plat::ui
