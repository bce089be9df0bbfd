/*
 * A window message becomes one handler call, whose return value is stored in the event for
 * SendMessage to read back.
 */
#include "platform/user/MessageTarget.h"

#include "platform/user/MessageEvent.h"

#include <QVariant>

#include <utility>

namespace plat {

namespace {
constexpr char kNeverHeldProperty[] = "velmorNeverHeld";
}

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
    // The message counts as handled even with an empty handler, and its result stays 0.
    return true;
}

void MessageTarget::SetNeverHeld(bool neverHeld)
{
    setProperty(kNeverHeldProperty, neverHeld);
}

bool MessageTarget::IsNeverHeld(const QObject* receiver)
{
    // An object without the property yields an invalid QVariant, which reads as false.
    return receiver != nullptr && receiver->property(kNeverHeldProperty).toBool();
}

}  // namespace plat
