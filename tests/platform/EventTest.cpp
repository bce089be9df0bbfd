/*
 * Checks how an event passes its signal to waiting threads, first on one thread with zero timeouts
 * and then across several. The two arguments of Create choose automatic reset and a start without
 * signal. The threaded cases use joins and a second event instead of sleeps, so they do not depend
 * on which thread runs first.
 */
#include "platform/kernel/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Event, NothingWorksBeforeCreate)
{
    tEvent event;
    EXPECT_FALSE(event.IsCreated());
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.Reset());
    EXPECT_EQ(event.Wait(0), plat::WAIT_FAILED);
}

TEST(Event, ManualResetStaysSignalled)
{
    tEvent event;
    ASSERT_TRUE(event.Create(false, true));
    EXPECT_FALSE(event.IsAutoReset());
    EXPECT_EQ(event.Wait(0), plat::WAIT_TIMEOUT);
    EXPECT_TRUE(event.Set());
    EXPECT_FALSE(event.IsMarkedNotSignalled());
    EXPECT_EQ(event.GetLastSetter(), std::this_thread::get_id());
    // Two waits in a row succeed, because a manual reset event keeps its signal until Reset.
    EXPECT_EQ(event.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_TRUE(event.Reset());
    EXPECT_TRUE(event.IsMarkedNotSignalled());
    EXPECT_EQ(event.GetLastResetter(), std::this_thread::get_id());
    EXPECT_EQ(event.Wait(0), plat::WAIT_TIMEOUT);

    tEvent initiallySet;
    ASSERT_TRUE(initiallySet.Create(false, false));
    EXPECT_EQ(initiallySet.Wait(0), plat::WAIT_OBJECT_0);
}

TEST(Event, AutoResetIsTakenByOneWait)
{
    tEvent event;
    ASSERT_TRUE(event.Create(true, true));
    EXPECT_TRUE(event.IsAutoReset());
    EXPECT_TRUE(event.Set());
    // The mark does not follow an automatic event's real state: it still says not signalled after
    // Set, though the next wait succeeds.
    EXPECT_TRUE(event.IsMarkedNotSignalled());
    EXPECT_EQ(event.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(event.Wait(0), plat::WAIT_TIMEOUT);
}

TEST(EventThreads, ManualResetReleasesEveryWaiter)
{
    tEvent event;
    ASSERT_TRUE(event.Create(false, true));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // The signal stays set, so a thread that starts waiting after Set is released as well.
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait() == plat::WAIT_OBJECT_0) {
                ++released;
            }
        });
    }
    std::thread setter([&] { EXPECT_TRUE(event.Set()); });
    setter.join();
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released.load(), 3);
    EXPECT_NE(event.GetLastSetter(), std::this_thread::get_id());
    EXPECT_EQ(event.Wait(0), plat::WAIT_OBJECT_0);
}

TEST(EventThreads, AutoResetReleasesOneWaiterPerSet)
{
    tEvent event;
    tEvent oneDone;
    ASSERT_TRUE(event.Create(true, true));
    ASSERT_TRUE(oneDone.Create(true, true));
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            EXPECT_EQ(event.Wait(), plat::WAIT_OBJECT_0);
            // The count goes up before oneDone is set, so the main thread sees it once its wait
            // returns.
            ++released;
            oneDone.Set();
        });
    }
    event.Set();
    EXPECT_EQ(oneDone.Wait(), plat::WAIT_OBJECT_0);
    EXPECT_EQ(released.load(), 1);
    // The released waiter took the signal with it.
    EXPECT_EQ(event.Wait(0), plat::WAIT_TIMEOUT);
    // The second signal frees the remaining waiter; without it the joins below would block for
    // ever.
    event.Set();
    for (std::thread& t : waiters) {
        t.join();
    }
    EXPECT_EQ(released.load(), 2);
}

}  // namespace
