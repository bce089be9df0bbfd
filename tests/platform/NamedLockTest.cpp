/*
 * Exercises a lock that is found by its name, first between threads of one process and then
 * between two processes. TryFromOtherThread probes from a fresh thread, because a second take by
 * the owning thread nests and would succeed. For the two-process case the parent starts
 * ChildHoldsTheLock, waits for its line "held", and later kills it to see the lock come free.
 */
#include "platform/kernel/NamedLock.h"
#include "support/TestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

using plat::NamedLock;

namespace {

const QString kName = QStringLiteral("Test Named Lock");

// A take that succeeds is given back on the thread that made it, since Unlock from another thread
// is refused. The join makes the result final before it is returned.
bool TryFromOtherThread(const QString& name)
{
    std::atomic<bool> taken = false;
    std::thread other([&] {
        NamedLock lock(name);
        taken = lock.TryLock();
        if (taken) {
            lock.Unlock();
        }
    });
    other.join();
    return taken;
}

}  // namespace

TEST(NamedLockThreads, NestedTakesPassAndOtherThreadsWaitForTheLast)
{
    NamedLock first(kName);
    NamedLock second(kName);  // the same lock through another object
    ASSERT_FALSE(first.GetPath().isEmpty());
    ASSERT_TRUE(first.Lock());
    ASSERT_TRUE(second.TryLock());
    ASSERT_TRUE(first.Lock());
    EXPECT_FALSE(TryFromOtherThread(kName));

    // Three takes are held here, two through first and one through second. Other threads stay out
    // until the third is given back.
    std::thread stranger([&] { EXPECT_FALSE(first.Unlock()); });  // not its owner
    stranger.join();
    EXPECT_TRUE(first.Unlock());
    EXPECT_TRUE(second.Unlock());
    EXPECT_FALSE(TryFromOtherThread(kName));  // one take left
    EXPECT_TRUE(first.Unlock());
    EXPECT_FALSE(first.Unlock());  // nothing left to give back
    EXPECT_TRUE(TryFromOtherThread(kName));
    EXPECT_TRUE(TryFromOtherThread(kName + u'2'));
}

TEST(NamedLockThreads, ABlockedTakeGoesOnWhenTheHolderLetsGo)
{
    NamedLock lock(kName);
    ASSERT_TRUE(lock.Lock());
    std::atomic<bool> got = false;
    std::thread waiter([&] {
        NamedLock mine(kName);
        got = mine.Lock();
        mine.Unlock();
    });
    // Holds whether or not the waiter has reached Lock yet, since this thread still owns the lock.
    EXPECT_FALSE(got);
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(NamedLock, ChildHoldsTheLock)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of AnotherProcessHoldsItUntilKilled";
    }
    NamedLock lock(kName);
    ASSERT_TRUE(lock.Lock());
    std::fputs("held\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would wait in vain for the
    // line.
    std::fflush(stdout);
    char line[8];
    static_cast<void>(std::fgets(line, sizeof line, stdin));  // until the parent kills it
}

TEST(NamedLock, AnotherProcessHoldsItUntilKilled)
{
    const std::unique_ptr<QProcess> child =
        velmor::test::StartChildTest(QStringLiteral("NamedLock.ChildHoldsTheLock"));
    ASSERT_TRUE(child->waitForStarted());
    QByteArray out;
    // The line may arrive in pieces, so the output is gathered; 30 seconds without more of it end
    // the loop.
    while (!out.contains("held\n") && child->waitForReadyRead(30000)) {
        out += child->readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("held\n")) << out.toStdString();

    NamedLock lock(kName);
    EXPECT_FALSE(lock.TryLock());
    EXPECT_EQ(lock.LastError(), EWOULDBLOCK);

    // A thread waits for the child; a try meanwhile is refused at once.
    std::atomic<bool> waiting = false;
    std::atomic<bool> got = false;
    std::thread waiter([&] {
        NamedLock mine(kName);
        waiting = true;
        got = mine.Lock();
        mine.Unlock();
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    // The waiter sets waiting just before Lock, so it may not be blocked yet; the try has to fail
    // either way.
    EXPECT_FALSE(TryFromOtherThread(kName));
    EXPECT_FALSE(got);

    child->kill();
    ASSERT_TRUE(child->waitForFinished(10000));
    waiter.join();  // freed with its holder
    EXPECT_TRUE(got);
    ASSERT_TRUE(lock.TryLock());
    EXPECT_TRUE(lock.Unlock());
}
