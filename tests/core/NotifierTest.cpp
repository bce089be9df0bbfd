/*
 * Checks how a notifier orders its deliveries and copes with subscribers that come, go or notify
 * again while a delivery is running. Listeners write each event they receive into a shared log of
 * strings, so one comparison covers both who was called and in what order. An optional action in a
 * listener does the disturbing work from inside the callback. Further tests tie a subscription to
 * a handle's lifetime, pass other value types through, and check that the tool mode state notifies
 * on a real change.
 */
#include "core/notify/EventNotifier.h"
#include "core/notify/IdRefNotifier.h"
#include "core/settings/ToolModeState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tLog = std::vector<std::string>;

/// A subscriber that logs "name:value" and then runs an optional action.
class tListener
{
public:
    // The log is kept by reference and shared by the listeners of a test, so it must be declared
    // before them. The shared log is what makes the order between different listeners visible.
    tListener(std::string name, tLog& log)
        : m_name(std::move(name))
        , m_log(log)
    {}

    void OnEvent(std::int32_t value)
    {
        // The entry is written before the action runs. If the action raises another event, the log
        // still shows this delivery first.
        m_log.push_back(m_name + ":" + std::to_string(value));
        if (m_action) {
            m_action(value);
        }
    }

    void OnOther(std::int32_t value)
    {
        m_log.push_back(m_name + "/other:" + std::to_string(value));
    }

    // Public so that a test can set it after construction, once the notifier and the other
    // listeners it captures exist. While it is empty the listener just logs.
    std::function<void(std::int32_t)> m_action;

private:
    std::string m_name;
    tLog& m_log;
};

TEST(Notifier, DeliversToEverySubscriberInSubscriptionOrder)
{
    tLog log;
    tIntNotifier notifier;
    tListener a("a", log);
    tListener b("b", log);
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Subscribe(&b, &tListener::OnEvent);
    notifier.Subscribe(&a, &tListener::OnOther);
    notifier.Notify(7);
    // The order follows the subscriptions and not the objects: a's second callback was added after
    // b, so it comes after b:7 although a was already called.
    EXPECT_EQ(log, (tLog{"a:7", "b:7", "a/other:7"}));
    EXPECT_TRUE(notifier.IsSubscribed(&a, &tListener::OnOther));
    EXPECT_FALSE(notifier.IsSubscribed(&b, &tListener::OnOther));
}

TEST(Notifier, EventRaisedDuringDeliveryFollowsAfterTheCurrentOne)
{
    tLog log;
    tIntNotifier notifier;
    tListener a("a", log);
    tListener b("b", log);
    tListener c("c", log);
    a.m_action = [&](std::int32_t value) {
        if (value == 1) {
            // Both calls are made while value 1 has reached only a. They have to be queued:
            // delivering at once would log a:2 before b:1. The check on value 1 stops the action
            // from raising events again when 2 and 3 arrive.
            notifier.Notify(2);
            notifier.Notify(3);
        }
    };
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Subscribe(&b, &tListener::OnEvent);
    notifier.Subscribe(&c, &tListener::OnEvent);
    notifier.Notify(1);
    EXPECT_EQ(log, (tLog{"a:1", "b:1", "c:1", "a:2", "b:2", "c:2", "a:3", "b:3", "c:3"}));
}

TEST(Notifier, SubscriberListChangedDuringDelivery)
{
    tLog log;
    tIntNotifier notifier;
    tListener a("a", log);
    tListener b("b", log);
    tListener c("c", log);
    tListener d("d", log);

    // a removes itself and brings in d; b removes c, which it has not reached yet.
    a.m_action = [&](std::int32_t) {
        notifier.Unsubscribe(&a, &tListener::OnEvent);
        notifier.Subscribe(&d, &tListener::OnEvent);
    };
    b.m_action = [&](std::int32_t) {
        notifier.Unsubscribe(&c, &tListener::OnEvent);
    };
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Subscribe(&b, &tListener::OnEvent);
    notifier.Subscribe(&c, &tListener::OnEvent);

    notifier.Notify(1);
    // Changes count within the running delivery. d joins the end of the list after value 1 was
    // sent and still receives it, while c is removed by b before its turn and gets nothing.
    EXPECT_EQ(log, (tLog{"a:1", "b:1", "d:1"}));

    log.clear();
    // Without this, b would try to unsubscribe c a second time. The second round should just show
    // the list that the first one left, which is b and then d.
    b.m_action = nullptr;
    notifier.Notify(2);
    EXPECT_EQ(log, (tLog{"b:2", "d:2"}));
    EXPECT_EQ(notifier.GetSubscriberCount(), 2u);
}

TEST(Notifier, SamePairTwiceIsDeliveredTwiceAndRemovedOneAtATime)
{
    tLog log;
    tIntNotifier notifier;
    tListener a("a", log);
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Notify(1);
    EXPECT_EQ(log, (tLog{"a:1", "a:1"}));

    notifier.Unsubscribe(&a, &tListener::OnEvent);
    // One call removes one of the two equal entries, so the pair still counts as subscribed and
    // value 2 arrives once.
    EXPECT_TRUE(notifier.IsSubscribed(&a, &tListener::OnEvent));
    log.clear();
    notifier.Notify(2);
    EXPECT_EQ(log, (tLog{"a:2"}));

    notifier.Unsubscribe(&a, &tListener::OnEvent);
    notifier.Unsubscribe(&a, &tListener::OnEvent);  // not subscribed: nothing happens
    EXPECT_FALSE(notifier.IsSubscribed(&a, &tListener::OnEvent));
    log.clear();
    notifier.Notify(3);
    EXPECT_TRUE(log.empty());
}

TEST(Notifier, CallbackThatUnsubscribesItselfAndNotifiesAgain)
{
    // The self-removing subscriber must not see the event it raised.
    tLog log;
    tIntNotifier notifier;
    tListener a("a", log);
    tListener b("b", log);
    a.m_action = [&](std::int32_t) {
        // Unsubscribing comes before notifying, so a is off the list when 9 is raised. b still
        // gets 1 before 9, because the new event waits for the current one to finish.
        notifier.Unsubscribe(&a, &tListener::OnEvent);
        notifier.Notify(9);
    };
    notifier.Subscribe(&a, &tListener::OnEvent);
    notifier.Subscribe(&b, &tListener::OnEvent);
    notifier.Notify(1);
    EXPECT_EQ(log, (tLog{"a:1", "b:1", "b:9"}));
}

/// A subscriber that holds its own subscription, as windows and views do.
class tScopedListener : public tListener
{
public:
    // The base is built before m_subscription, so the name and log are ready when the callback is
    // attached. On destruction the order is reversed: the subscription ends first, while the base
    // that OnEvent uses is still whole.
    tScopedListener(std::string name, tLog& log, tIntNotifier& notifier)
        : tListener(std::move(name), log)
        , m_subscription(notifier.SubscribeScoped(this, &tListener::OnEvent))
    {}

    [[nodiscard]] bool IsSubscribed() const { return m_subscription.IsActive(); }

private:
    tSubscription m_subscription;
};

TEST(Notifier, ASubscriberDestroyedDuringADeliveryIsSkipped)
{
    tLog log;
    tIntNotifier notifier;
    auto first = std::make_unique<tScopedListener>("first", log, notifier);
    auto second = std::make_unique<tScopedListener>("second", log, notifier);
    auto third = std::make_unique<tScopedListener>("third", log, notifier);
    // The first subscriber's callback destroys the second before its turn,
    // as closing a window from a notification does.
    first->m_action = [&](std::int32_t) {
        // The subscription inside second ends with it, which takes its entry off the list in the
        // middle of the round. The delivery then has to go on to third without calling the
        // destroyed object.
        second.reset();
    };
    notifier.Notify(1);
    EXPECT_EQ(log, (tLog{"first:1", "third:1"}));
    EXPECT_EQ(notifier.GetSubscriberCount(), 2u);

    // A subscriber that destroys itself from its own callback.
    log.clear();
    first->m_action = [&](std::int32_t) {
        first.reset();
    };
    notifier.Notify(2);
    EXPECT_EQ(log, (tLog{"first:2", "third:2"}));
    EXPECT_EQ(notifier.GetSubscriberCount(), 1u);
}

TEST(Notifier, ASubscriptionDetachesWhenEitherSideGoesFirst)
{
    tLog log;
    auto notifier = std::make_unique<tIntNotifier>();
    {
        // The inner block ends the listener while the notifier lives on. The count falling from 1
        // to 0 shows that the destructor detached it without an explicit Unsubscribe.
        tScopedListener listener("a", log, *notifier);
        EXPECT_TRUE(listener.IsSubscribed());
        EXPECT_EQ(notifier->GetSubscriberCount(), 1u);
    }
    EXPECT_EQ(notifier->GetSubscriberCount(), 0u);
    notifier->Notify(1);
    EXPECT_TRUE(log.empty());

    // The notifier goes first: the handle outlives it and ends quietly.
    tScopedListener survivor("b", log, *notifier);
    tSubscription moved;
    {
        tListener other("c", log);
        // The handle is moved into a variable that outlives the listener, so here the listener's
        // end would not detach it. Reset must therefore run before the block closes and other is
        // destroyed.
        moved = notifier->SubscribeScoped(&other, &tListener::OnEvent);
        EXPECT_TRUE(moved.IsActive());
        moved.Reset();
        EXPECT_FALSE(moved.IsActive());
    }
    notifier->Notify(2);
    EXPECT_EQ(log, (tLog{"b:2"}));
    notifier.reset();
    // The handle learns that its notifier is gone and reports itself inactive, so the listener's
    // destructor has nothing left to detach from.
    EXPECT_FALSE(survivor.IsSubscribed());
}

struct tPairListener
{
    void OnPair(std::int32_t code, std::int32_t value) { received.emplace_back(code, value); }
    std::vector<std::pair<int, int>> received;
};

struct tByteListener
{
    void OnByte(std::uint8_t value) { received.push_back(value); }
    std::vector<std::uint8_t> received;
};

struct tDerivedByteListener : tByteListener
{};

TEST(Notifier, FamiliesPassTheirValues)
{
    tIdRefNotifier pairs;
    tPairListener pairListener;
    pairs.Subscribe(&pairListener, &tPairListener::OnPair);
    // One tIdRef argument reaches the callback as two integers, just as the call with two separate
    // values does.
    pairs.Notify(tIdRef(5, -1));
    pairs.Notify(6, 42);
    EXPECT_EQ(pairListener.received, (std::vector<std::pair<int, int>>{{5, -1}, {6, 42}}));

    // A derived object subscribes with its base's callback.
    tByteNotifier bytes;
    tDerivedByteListener byteListener;
    bytes.Subscribe(&byteListener, &tByteListener::OnByte);
    bytes.Notify(255);
    EXPECT_EQ(byteListener.received, (std::vector<std::uint8_t>{255}));
    bytes.Unsubscribe(&byteListener, &tByteListener::OnByte);
    EXPECT_EQ(bytes.GetSubscriberCount(), 0u);
}

TEST(ToolModeState, NotifiesPreviousAndNewModeOnlyOnChange)
{
    // Besides the two values passed, the follower reads the mode from the state itself during the
    // callback. The third number of each entry thus shows that the new mode is stored before
    // subscribers are told.
    struct tFollower
    {
        explicit tFollower(tToolModeState& state)
            : m_state(state)
        {}
        void OnMode(std::int32_t previous, std::int32_t next)
        {
            seen.push_back({previous, next, m_state.GetMode()});
        }
        tToolModeState& m_state;
        std::vector<std::array<int, 3>> seen;
    };

    tToolModeState state;
    EXPECT_EQ(state.GetMode(), 0);
    tFollower follower(state);
    state.Subscribe(&follower, &tFollower::OnMode);
    // 0 is already the initial mode, so setting it is no change and nobody is called.
    state.SetMode(0);
    EXPECT_TRUE(follower.seen.empty());
    state.SetMode(4);
    state.SetMode(4);
    state.SetMode(3);
    // Three calls give two entries: the repeated 4 is silent, and the change to 3 reports 4 as the
    // previous mode.
    EXPECT_EQ(follower.seen, (std::vector<std::array<int, 3>>{{0, 4, 4}, {4, 3, 3}}));
}

}  // namespace
