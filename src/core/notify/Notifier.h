#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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
/// User-interface thread only (checked in Debug builds); nothing here is
/// locked. A subscriber either unsubscribes before it goes or holds the
/// tSubscription of its record, which detaches it when either side goes
/// first; a subscriber destroyed while a delivery is under way is skipped.
class tNotifier
{
public:
    class tSubscription;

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
    tNotifier();

    /// Appends a record; the same pair may be subscribed twice and is then
    /// delivered twice.
    void SubscribeCallback(void* object, const tCallback& callback);

    /// Appends a record that the answered handle removes when it goes.
    [[nodiscard]] tSubscription SubscribeScopedCallback(void* object, const tCallback& callback);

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
        std::uint64_t id = 0;  // names the record for its handle
        void* object = nullptr;
        tCallback callback;
    };

    /// What a handle holds of its notifier: gone with the notifier.
    struct tLife
    {
        tNotifier* notifier = nullptr;
    };

    void DeliverOne(const void* event);
    std::uint64_t AddRecord(void* object, const tCallback& callback);
    void RemoveRecord(std::uint64_t id);

    std::shared_ptr<tLife> m_life;
    std::uint64_t m_nextId = 1;
    bool m_listChanged = false;
    std::vector<std::unique_ptr<tSubscriber>> m_subscribers;
    std::vector<void*> m_queue;  // owned copies, oldest first
};

/// The hold of one subscription: removes its record when it goes or is reset,
/// unless the notifier went first. Movable, not copyable; an empty handle
/// holds nothing. A subscriber keeps it as a member, declared after whatever
/// its callback uses, so that the record goes before the subscriber's state.
class tNotifier::tSubscription
{
public:
    tSubscription() = default;
    ~tSubscription() { Reset(); }

    tSubscription(tSubscription&& other) noexcept;
    tSubscription& operator=(tSubscription&& other) noexcept;
    tSubscription(const tSubscription&) = delete;
    tSubscription& operator=(const tSubscription&) = delete;

    /// Removes the record now; nothing when the notifier is gone.
    void Reset();

    /// True while the record and its notifier are there.
    [[nodiscard]] bool IsActive() const;

private:
    friend class tNotifier;

    tSubscription(std::shared_ptr<tLife> life, std::uint64_t id)
        : m_life(std::move(life))
        , m_id(id)
    {}

    std::shared_ptr<tLife> m_life;  // shared with the notifier, which clears it when it goes
    std::uint64_t m_id = 0;
};

using tSubscription = tNotifier::tSubscription;
