#include "platform/user/Messages.h"

#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <mutex>

namespace plat {

QEvent::Type MessageEvent::Type()
{
    static const auto s_type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return s_type;
}

bool PostMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam)
{
    if (receiver == nullptr) {
        return false;
    }
    // Qt owns the event from here on and drops it with the receiver.
    auto* event = new MessageEvent(message, wParam, lParam, true);
    event->HandOver();
    QCoreApplication::postEvent(receiver, event);
    return true;
}

qintptr SendMessage(QObject* receiver, unsigned message, quintptr wParam, qintptr lParam)
{
    if (receiver == nullptr) {
        return 0;
    }
    if (receiver->thread() != QThread::currentThread()) {
        // Blocking here until the receiver's loop ran the handler is how a
        // worker and the user-interface thread end up waiting for each other.
        ReportThreadViolation("SendMessage to a window of another thread",
                              std::source_location::current());
        return 0;
    }
    MessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}

unsigned RegisterWindowMessage(const QString& name)
{
    if (name.isEmpty()) {
        return 0;
    }
    static std::mutex s_mutex;
    static QHash<QString, unsigned> s_numbers;
    const std::scoped_lock lock(s_mutex);
    const QString key = name.toCaseFolded();
    if (const auto it = s_numbers.constFind(key); it != s_numbers.constEnd()) {
        return it.value();
    }
    const auto next = kFirstRegisteredMessage + static_cast<unsigned>(s_numbers.size());
    if (next > kLastRegisteredMessage) {
        return 0;
    }
    s_numbers.insert(key, next);
    return next;
}

}  // namespace plat
