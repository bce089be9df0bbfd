#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <unordered_map>

namespace plat {
class MessageEvent;
}

namespace plat::ui {

/// A window's handler table: one handler per message id, for posted and sent
/// messages alike, program messages (WM_USER + n) and registered ones. A
/// handler gets (wParam, lParam) and answers the result of a sent message.
/// User-interface thread.
class MessageMap
{
public:
    using Handler = std::function<qintptr(quintptr wParam, qintptr lParam)>;

    /// Sets the handler of a message id, replacing an earlier one; an empty
    /// handler removes it.
    void On(unsigned message, Handler handler);

    /// Registers the message name (plat::RegisterWindowMessage) and sets the
    /// handler of its number; answers the number, 0 when none could be had.
    unsigned OnRegistered(const QString& name, Handler handler);

    [[nodiscard]] bool Handles(unsigned message) const { return m_handlers.count(message) != 0; }

    /// Runs the message's handler and stores its answer in the event; false
    /// when the table has none for it.
    bool Dispatch(MessageEvent& message) const;

private:
    std::unordered_map<unsigned, Handler> m_handlers;
};

}  // namespace plat::ui
