#pragma once

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace velmor::test {

/// What the window system (its window manager, the task bar) does to a
/// top-level window, as it reaches the program: queued with the window
/// system's other events and delivered at the next round of events, past
/// Qt's own rules (a close of a window behind a modal dialog is ignored).
/// Each answers false when the window has no window of the system yet.
struct tWindowSystem
{
    /// The close button of the window's title bar.
    static bool Close(const QWidget& window)
    {
        QWindow* const handle = window.windowHandle();
        if (handle == nullptr) {
            return false;
        }
        QWindowSystemInterface::handleCloseEvent(handle);
        return true;
    }

    /// Minimised to the task bar (`minimised`), or brought back from it.
    static bool Minimise(const QWidget& window, bool minimised)
    {
        QWindow* const handle = window.windowHandle();
        if (handle == nullptr) {
            return false;
        }
        QWindowSystemInterface::handleWindowStateChanged(handle, minimised ? Qt::WindowMinimized
                                                                           : Qt::WindowNoState);
        return true;
    }

    /// Whether what was handed to the window system so far has reached the
    /// program (its next round of events delivers it).
    static bool HasDelivered() { return QWindowSystemInterface::windowSystemEventsQueued() == 0; }
};

}  // namespace velmor::test
