#pragma once

#include "core/notify/Notifier.h"

#include <cstdint>
#include <cstring>
#include <tuple>

/// A notifier family whose event is a tuple of values, delivered to member
/// callbacks of the form void (T::*)(Args...). Subscribers write, e.g.:
///
///     notifier.Subscribe(this, &CMyView::OnUnitsChanged);
///     ...
///     notifier.Unsubscribe(this, &CMyView::OnUnitsChanged);
///
/// or hold the subscription in a member that ends it with the subscriber:
///
///     m_unitsSubscription = notifier.SubscribeScoped(this, &CMyView::OnUnitsChanged);
template <class... Args>
class tEventNotifier : public tNotifier
{
public:
    using tEvent = std::tuple<Args...>;

    tEventNotifier() = default;
    ~tEventNotifier() override { ReleaseQueue(); }

    template <class T, class U>
    void Subscribe(T* object, void (U::*callback)(Args...))
    {
        U* const base = object;  // the callback's class: a derived object subscribes by its base
        SubscribeCallback(base, MakeCallback(callback));
    }

    /// Subscribes for as long as the answered handle lives; the subscriber
    /// keeps it as a member and needs no Unsubscribe.
    template <class T, class U>
    [[nodiscard]] tSubscription SubscribeScoped(T* object, void (U::*callback)(Args...))
    {
        U* const base = object;
        return SubscribeScopedCallback(base, MakeCallback(callback));
    }

    template <class T, class U>
    void Unsubscribe(T* object, void (U::*callback)(Args...))
    {
        U* const base = object;  // the callback's class: a derived object subscribes by its base
        UnsubscribeCallback(base, MakeCallback(callback));
    }

    template <class T, class U>
    [[nodiscard]] bool IsSubscribed(T* object, void (U::*callback)(Args...)) const
    {
        U* const base = object;
        return IsSubscribedCallback(base, MakeCallback(callback));
    }

    /// The values are copied; the caller keeps its own.
    void Notify(Args... args)
    {
        const tEvent event(args...);
        NotifyEvent(&event);
    }

protected:
    void Deliver(void* object, const tCallback& callback, const void* event) override
    {
        const auto invoker = reinterpret_cast<tTypedInvoker>(callback.invoker);
        invoker(object, callback, *static_cast<const tEvent*>(event));
    }

    [[nodiscard]] void* CopyEvent(const void* event) override
    {
        return new tEvent(*static_cast<const tEvent*>(event));
    }

    void ReleaseEvent(void* copy) override { delete static_cast<tEvent*>(copy); }

private:
    using tTypedInvoker = void (*)(void*, const tCallback&, const tEvent&);

    template <class T>
    static void Invoke(void* object, const tCallback& callback, const tEvent& event)
    {
        void (T::*member)(Args...) = nullptr;
        std::memcpy(&member, callback.bits.data(), sizeof member);
        T* const target = static_cast<T*>(object);
        std::apply([&](const Args&... values) { (target->*member)(values...); }, event);
    }

    template <class T>
    static tCallback MakeCallback(void (T::*callback)(Args...))
    {
        static_assert(sizeof callback <= tCallback::kSize, "member pointer larger than expected");
        tCallback made;
        std::memcpy(made.bits.data(), &callback, sizeof callback);
        made.invoker = reinterpret_cast<tCallback::tInvoker>(&Invoke<T>);
        return made;
    }
};

/// The event families of the program.
/// One byte: time manager, program settings, coordinate system, project list.
using tByteNotifier = tEventNotifier<std::uint8_t>;
/// A bit per changed setting: map state, display style, time line, units.
using tWordNotifier = tEventNotifier<std::uint16_t>;
/// One 32-bit integer: capture.
using tIntNotifier = tEventNotifier<std::int32_t>;
/// Three 32-bit values: the feature manager.
using tTripleNotifier = tEventNotifier<std::int32_t, std::int32_t, std::int32_t>;
