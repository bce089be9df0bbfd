#include "comui/app/SingleInstance.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "support/TestEnv.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString kLockName = QStringLiteral("Wendelmoor Velmor V2 Main Program Lock");

unsigned Broadcast()
{
    return plat::RegisterWindowMessage(
        QStringLiteral("Wendelmoor Velmor V2 Main Program Broadcast Message"));
}

int RunChild(const QString& test)
{
    return velmor::test::RunChildTest(QStringLiteral("SingleInstance.") + test);
}

// Child side: a second start finds the first and tells it.
TEST(SingleInstance, ChildIsSecond)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of TheSecondStartHandsOverToTheFirst";
    }
    CtSingleInstance instance(kLockName, Broadcast());
    EXPECT_TRUE(instance.IsOtherInstanceRunning());
}

// Child side: takes the lock and dies without cleaning up.
TEST(SingleInstance, ChildTakesTheLockAndCrashes)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of ALockLeftByACrashIsTakenOver";
    }
    auto* instance = new CtSingleInstance(QStringLiteral("crash lock"), Broadcast());
    if (instance->IsOtherInstanceRunning()) {
        std::_Exit(3);
    }
    std::_Exit(0);  // no destructors: the lock file stays behind
}

TEST(SingleInstance, TheSecondStartHandsOverToTheFirst)
{
    int received = 0;
    unsigned message = 0;
    QEventLoop loop;
    plat::MessageTarget frame([&](unsigned m, quintptr, qintptr) {
        ++received;
        message = m;
        loop.quit();
        return qintptr{0};
    });
    {
        CtSingleInstance first(kLockName, Broadcast());
        ASSERT_FALSE(first.IsOtherInstanceRunning());
        EXPECT_FALSE(first.IsOtherInstanceRunning());  // decided once
        EXPECT_TRUE(first.GetLockPath().startsWith(velmor::test::TempRoot()));
        first.SetReceiver(&frame);

        EXPECT_EQ(RunChild(QStringLiteral("ChildIsSecond")), 0);
        // Safety net only: a lost broadcast fails the test instead of hanging it.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(received, 1);
        EXPECT_EQ(message, Broadcast());
    }
    // The first has ended: the next start is first again.
    CtSingleInstance next(kLockName, Broadcast());
    EXPECT_FALSE(next.IsOtherInstanceRunning());
}

TEST(SingleInstance, ALockLeftByACrashIsTakenOver)
{
    ASSERT_EQ(RunChild(QStringLiteral("ChildTakesTheLockAndCrashes")), 0);
    CtSingleInstance instance(QStringLiteral("crash lock"), Broadcast());
    EXPECT_TRUE(QFileInfo::exists(instance.GetLockPath()));
    EXPECT_FALSE(instance.IsOtherInstanceRunning());
}

}  // namespace
