/*
 * Tests a mutex that knows its owner and a worker thread that runs until a stop event is set. Two
 * events order the first mutex check: the main thread tries its release only while the other
 * thread holds the mutex. The worker is run once with a stop event of its own and once with one
 * lent by the caller, which outlives it.
 */
#include "platform/kernel/Event.h"
#include "platform/kernel/Mutex.h"
#include "platform/kernel/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

/// Runs until its stop event is set.
class Waiter : public tWorkerThread
{
public:
    using tWorkerThread::tWorkerThread;
    // Joins here, while runs and this class's ThreadBody still exist; joining in the base
    // destructor would be too late for both.
    ~Waiter() override { Join(); }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    std::atomic<int> runs{0};

protected:
    void ThreadBody() override
    {
        ++runs;
        (void)GetStopEvent().Wait();
    }
};

TEST(MutexThreads, OnlyTheOwnerReleases)
{
    tMutex mutex;
    EXPECT_EQ(mutex.Wait(0), plat::WAIT_FAILED) << "nothing before Create";
    ASSERT_TRUE(mutex.Create());
    EXPECT_TRUE(mutex.IsFree());
    EXPECT_FALSE(mutex.Release()) << "not taken";

    tEvent taken;
    tEvent tried;
    ASSERT_TRUE(taken.Create(false, true));
    ASSERT_TRUE(tried.Create(false, true));
    std::thread owner([&] {
        EXPECT_EQ(mutex.Wait(plat::INFINITE), plat::WAIT_OBJECT_0);
        (void)taken.Set();
        (void)tried.Wait();
        EXPECT_TRUE(mutex.Release());
    });
    (void)taken.Wait();
    EXPECT_FALSE(mutex.IsFree());
    EXPECT_FALSE(mutex.Release()) << "another thread cannot give it back";
    EXPECT_FALSE(mutex.IsFree());
    EXPECT_NE(mutex.GetOwner(), std::this_thread::get_id());
    (void)tried.Set();
    // Only after the join is the owner's release sure to have happened, so IsFree is tested below
    // it.
    owner.join();
    EXPECT_TRUE(mutex.IsFree());

    tMutex second;
    ASSERT_TRUE(second.Create());
    std::thread other([&] {
        EXPECT_EQ(second.Wait(plat::INFINITE), plat::WAIT_OBJECT_0);
        EXPECT_TRUE(second.Release());
    });
    other.join();
    EXPECT_TRUE(second.IsFree());
    EXPECT_EQ(second.Wait(0), plat::WAIT_OBJECT_0);
    EXPECT_TRUE(second.Release());
}

TEST(WorkerThreadThreads, StopEventEndsTheBodyAndIsSetAtTheEnd)
{
    Waiter own;
    EXPECT_FALSE(own.IsStopEventBorrowed());
    EXPECT_TRUE(own.HasEnded()) << "never started";
    ASSERT_TRUE(own.Start());
    EXPECT_FALSE(own.Start()) << "once";
    // The stop may come before the body waits; the body counts its run first, so runs is 1 either
    // way.
    EXPECT_TRUE(own.SignalStop());
    own.Join();
    EXPECT_TRUE(own.HasEnded());
    EXPECT_EQ(own.runs.load(), 1);

    tEvent lent;
    ASSERT_TRUE(lent.Create(false, true));
    {
        Waiter borrower(&lent);
        EXPECT_TRUE(borrower.IsStopEventBorrowed());
        ASSERT_TRUE(borrower.Start());
        // Starting the borrower must leave the lent event unset, since its body blocks on it until
        // Set.
        EXPECT_EQ(lent.Wait(0), plat::WAIT_TIMEOUT);
        EXPECT_TRUE(lent.Set());
        borrower.Join();
        EXPECT_TRUE(borrower.HasEnded());
        EXPECT_EQ(borrower.runs.load(), 1);
    }
    EXPECT_EQ(lent.Wait(0), plat::WAIT_OBJECT_0) << "still there, set";
}

}  // namespace
