#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

/// The observer base of every model that others watch. Subscribers register
/// an object and a member callback; Notify hands each event to every
/// subscriber in subscription order. What an event is (a byte, a bit set, a
/// pair of integers, ...) is defined by the derived family through Deliver,
/// CopyEvent and ReleaseEvent; tEventNotifier in EventNotifier.h is the
/// family template that the program uses.
///
/// Delivery rules:
/// - each subscriber present during a delivery receives each event once;
/// - a subscriber added during a delivery receives the current event too;
/// - a subscriber removed during a delivery receives nothing more;
/// - events raised during a delivery are queued and delivered afterwards in
///   the order raised, never nested.
///
/// User-interface thread only; nothing here is locked. The notifier does not
/// track its subscribers' lifetimes: they unsubscribe before they go.
class tNotifier
{
public:
    /// A member callback with its type erased: the bytes of the member
    /// function pointer and the family's function that knows its real type.
    /// Two callbacks are the same when both parts are equal.
    struct tCallback
    {
        using tInvoker = void (*)();
        static constexpr std::size_t kSize = sizeof(void(tNotifier::*)());

        std::array<unsigned char, kSize> bits{};
        tInvoker invoker = nullptr;

        bool operator==(const tCallback&) const = default;
    };

    virtual ~tNotifier();

    tNotifier(const tNotifier&) = delete;
    tNotifier& operator=(const tNotifier&) = delete;

    [[nodiscard]] std::size_t GetSubscriberCount() const { return m_subscribers.size(); }

protected:
    tNotifier() = default;

    /// Appends a record; the same pair may be subscribed twice and is then
    /// delivered twice.
    void SubscribeCallback(void* object, const tCallback& callback);

    /// Removes the first record with that object and callback, if any.
    void UnsubscribeCallback(const void* object, const tCallback& callback);

    [[nodiscard]] bool IsSubscribedCallback(const void* object, const tCallback& callback) const;

    /// Queues a copy of the event and, unless a delivery is already running
    /// further up the stack, delivers every queued event.
    void NotifyEvent(const void* event);

    /// Calls the callback on the object with the event's value.
    virtual void Deliver(void* object, const tCallback& callback, const void* event) = 0;

    /// A new heap copy of the event, released by ReleaseEvent.
    [[nodiscard]] virtual void* CopyEvent(const void* event) = 0;

    virtual void ReleaseEvent(void* copy) = 0;

    /// Releases every queued copy. The family's destructor calls it, while
    /// ReleaseEvent still reaches the family.
    void ReleaseQueue();

private:
    struct tSubscriber
    {
        bool delivered = false;
        void* object = nullptr;
        tCallback callback;
    };

    void DeliverOne(const void* event);

    bool m_listChanged = false;
    std::vector<std::unique_ptr<tSubscriber>> m_subscribers;
    std::vector<void*> m_queue;  // owned copies, oldest first
};
