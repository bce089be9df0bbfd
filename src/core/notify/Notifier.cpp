#include "core/notify/Notifier.h"

#include "platform/kernel/Thread.h"

#include <algorithm>

tNotifier::tNotifier()
    : m_life(std::make_shared<tLife>(tLife{this}))
{}

tNotifier::~tNotifier()
{
    plat::AssertUiThread();
    // Handles that outlive the notifier find it gone and do nothing.
    m_life->notifier = nullptr;
    // A family that queued events released them in its own destructor;
    // anything left here could not be released through the family any more.
    m_queue.clear();
}

void tNotifier::SubscribeCallback(void* object, const tCallback& callback)
{
    (void)AddRecord(object, callback);
}

tSubscription tNotifier::SubscribeScopedCallback(void* object, const tCallback& callback)
{
    return tSubscription(m_life, AddRecord(object, callback));
}

std::uint64_t tNotifier::AddRecord(void* object, const tCallback& callback)
{
    plat::AssertUiThread();
    auto record = std::make_unique<tSubscriber>();
    record->id = m_nextId++;
    record->object = object;
    record->callback = callback;
    m_subscribers.push_back(std::move(record));
    m_listChanged = true;
    return m_subscribers.back()->id;
}

void tNotifier::RemoveRecord(std::uint64_t id)
{
    plat::AssertUiThread();
    const auto found = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                    [id](const auto& record) { return record->id == id; });
    if (found != m_subscribers.end()) {
        // During a delivery this is what skips a subscriber that is being
        // destroyed: its record is gone before the loop reaches it.
        m_subscribers.erase(found);
        m_listChanged = true;
    }
}

void tNotifier::UnsubscribeCallback(const void* object, const tCallback& callback)
{
    plat::AssertUiThread();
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
    plat::AssertUiThread();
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

tNotifier::tSubscription::tSubscription(tSubscription&& other) noexcept
    : m_life(std::move(other.m_life))
    , m_id(std::exchange(other.m_id, 0))
{}

tNotifier::tSubscription& tNotifier::tSubscription::operator=(tSubscription&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_life = std::move(other.m_life);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void tNotifier::tSubscription::Reset()
{
    if (m_life && m_life->notifier != nullptr) {
        m_life->notifier->RemoveRecord(m_id);
    }
    m_life.reset();
    m_id = 0;
}

bool tNotifier::tSubscription::IsActive() const
{
    if (!m_life || m_life->notifier == nullptr) {
        return false;
    }
    const auto& records = m_life->notifier->m_subscribers;
    return std::any_of(records.begin(), records.end(),
                       [this](const auto& record) { return record->id == m_id; });
}
