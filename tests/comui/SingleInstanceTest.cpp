#include "comui/app/SingleInstance.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "support/TestEnv.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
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

bool IsChild()
{
    return !qEnvironmentVariableIsEmpty("VELMOR_TEST_CHILD");
}

int RunChild(const QString& test)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMOR_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(velmor::test::SelfPath(),
                {QStringLiteral("--gtest_filter=SingleInstance.") + test});
    if (!child.waitForFinished(60000)) {
        child.kill();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// Child side: a second start finds the first and tells it.
TEST(SingleInstance, ChildIsSecond)
{
    if (!IsChild()) {
        GTEST_SKIP() << "child of TheSecondStartHandsOverToTheFirst";
    }
    CtSingleInstance instance(kLockName, Broadcast());
    EXPECT_TRUE(instance.IsOtherInstanceRunning());
}

// Child side: takes the lock and dies without cleaning up.
TEST(SingleInstance, ChildTakesTheLockAndCrashes)
{
    if (!IsChild()) {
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
