#include "core/messages/StatusBarText.h"

#include "platform/kernel/Services.h"
#include "platform/user/Messages.h"

#include <mutex>
#include <utility>

namespace {

// The window of the busy message. The lock is held while a message is posted
// and while the window is named or forgotten, so no post reaches a window
// that has gone.
std::mutex s_busyLock;
QObject* s_busyWindow = nullptr;

}  // namespace

tStatusBarText* tStatusBarText::Find()
{
    return plat::Services::Find<tStatusBarText>();
}

void tStatusBarText::PostBusy(bool start)
{
    const std::lock_guard<std::mutex> lock(s_busyLock);
    if (s_busyWindow != nullptr) {
        (void)plat::PostMessage(s_busyWindow, kBusyMessage, start ? 1 : 0);
    }
}

tStatusBarText::tBusyWindowScope::tBusyWindowScope(QObject* window)
{
    const std::lock_guard<std::mutex> lock(s_busyLock);
    m_previous = std::exchange(s_busyWindow, window);
}

tStatusBarText::tBusyWindowScope::~tBusyWindowScope()
{
    const std::lock_guard<std::mutex> lock(s_busyLock);
    s_busyWindow = m_previous;
}
