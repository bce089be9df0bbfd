#include "platform/user/MessageTarget.h"

#include "platform/user/MessageEvent.h"

#include <utility>

namespace plat {

MessageTarget::MessageTarget(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{}

bool MessageTarget::event(QEvent* event)
{
    if (event->type() != MessageEvent::Type()) {
        return QObject::event(event);
    }
    auto* message = static_cast<MessageEvent*>(event);
    if (m_handler) {
        message->SetResult(m_handler(message->Message(), message->WParam(), message->LParam()));
    }
    return true;
}

}  // namespace plat
