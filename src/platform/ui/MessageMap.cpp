/*
 * Keeps one handler per message number in a hash map and runs the one that matches an arriving
 * message, handing its answer back through the event.
 */
#include "platform/ui/MessageMap.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

#include <utility>

namespace plat::ui {

void MessageMap::On(unsigned message, Handler handler)
{
    if (handler) {
        m_handlers[message] = std::move(handler);
    } else {
        // An empty handler is not stored: Dispatch would throw on calling it, and Handles would
        // answer true.
        m_handlers.erase(message);
    }
}

unsigned MessageMap::OnRegistered(const QString& name, Handler handler)
{
    const unsigned message = RegisterWindowMessage(name);
    // Number 0 means that registration failed; the handler is then dropped.
    if (message != 0) {
        On(message, std::move(handler));
    }
    return message;
}

bool MessageMap::Dispatch(MessageEvent& message) const
{
    AssertUiThread();
    const auto found = m_handlers.find(message.Message());
    if (found == m_handlers.end()) {
        return false;
    }
    // A copy: the handler may replace or remove itself.
    const Handler handler = found->second;
    message.SetResult(handler(message.WParam(), message.LParam()));
    return true;
}

}  // namespace plat::ui
