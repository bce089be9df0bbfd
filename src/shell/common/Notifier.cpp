#include "shell/common/Notifier.h"

#include <algorithm>

tNotifier::~tNotifier()
{
    // A family that queued events released them in its own destructor;
    // anything left here could not be released through the family any more.
    m_queue.clear();
}

void tNotifier::SubscribeCallback(void* object, const tCallback& callback)
{
    auto record = std::make_unique<tSubscriber>();
    record->object = object;
    record->callback = callback;
    m_subscribers.push_back(std::move(record));
    m_listChanged = true;
}

void tNotifier::UnsubscribeCallback(const void* object, const tCallback& callback)
{
    const auto found =
        std::find_if(m_subscribers.begin(), m_subscribers.end(), [&](const auto& record) {
            return record->object == object && record->callback == callback;
        });
    if (found != m_subscribers.end()) {
        m_subscribers.erase(found);
    }
    m_listChanged = true;
}

bool tNotifier::IsSubscribedCallback(const void* object, const tCallback& callback) const
{
    return std::any_of(m_subscribers.begin(), m_subscribers.end(), [&](const auto& record) {
        return record->object == object && record->callback == callback;
    });
}

void tNotifier::NotifyEvent(const void* event)
{
    m_queue.push_back(CopyEvent(event));
    if (m_queue.size() > 1) {
        // A delivery is running further up the stack (a subscriber notified
        // again from its callback); it delivers this event after the current one.
        return;
    }
    while (!m_queue.empty()) {
        DeliverOne(m_queue.front());
        ReleaseEvent(m_queue.front());
        m_queue.erase(m_queue.begin());
    }
}

void tNotifier::DeliverOne(const void* event)
{
    for (const auto& record : m_subscribers) {
        record->delivered = false;
    }
    std::size_t index = 0;
    while (index < m_subscribers.size()) {
        m_listChanged = false;
        tSubscriber& record = *m_subscribers[index];
        if (!record.delivered) {
            record.delivered = true;
            // The callback may unsubscribe its own record: work on copies.
            void* const object = record.object;
            const tCallback callback = record.callback;
            Deliver(object, callback, event);
            if (m_listChanged) {
                // Records were added or removed: scan again from the first;
                // the delivered flags skip those already served.
                index = 0;
                continue;
            }
        }
        ++index;
    }
}

void tNotifier::ReleaseQueue()
{
    for (void* copy : m_queue) {
        ReleaseEvent(copy);
    }
    m_queue.clear();
}
