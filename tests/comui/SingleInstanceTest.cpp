#include "comui/app/SingleInstance.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "support/TestEnv.h"
#include "support/WarningCatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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

// Runs the event loop until `done` holds or a minute passed (a safety net
// only: a lost message fails the test instead of hanging it).
bool ProcessEventsUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
    return done();
}

// Sets an environment variable while it lives.
class EnvironmentScope
{
public:
    EnvironmentScope(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Runs a child test while this process serves its events (as a running
// instance does); answers the child's exit code.
int RunChildServing(const QString& test)
{
    std::unique_ptr<QProcess> child =
        velmor::test::StartChildTest(QStringLiteral("SingleInstance.") + test);
    const bool ended = ProcessEventsUntil([&] { return child->state() == QProcess::NotRunning; });
    if (!ended) {
        child->kill();
        child->waitForFinished();
        return -1;
    }
    const int code = child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -1;
    if (code != 0) {
        std::fputs(child->readAll().constData(), stderr);
    }
    return code;
}

int OpenFileCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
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

TEST(SingleInstance, ASecondStartReachesTheFirstWhenTheRuntimeFolderIsLong)
{
    // A private runtime folder of 100 characters: the socket beside the lock
    // would not fit a local socket's path.
    QString folder = velmor::test::MakeTempDir(QStringLiteral("long"));
    ASSERT_LT(folder.size(), 90);
    folder += u'/' + QString(99 - folder.size(), u'r');
    ASSERT_EQ(folder.size(), 100);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const EnvironmentScope runtime("XDG_RUNTIME_DIR", QFile::encodeName(folder));

    int received = 0;
    QEventLoop loop;
    plat::MessageTarget frame([&](unsigned, quintptr, qintptr) {
        ++received;
        loop.quit();
        return qintptr{0};
    });
    CtSingleInstance first(kLockName, Broadcast());
    ASSERT_FALSE(first.IsOtherInstanceRunning());
    EXPECT_TRUE(first.GetLockPath().startsWith(folder + u'/'));
    const QByteArray socket = QFile::encodeName(first.GetSocketPath());
    ASSERT_FALSE(socket.isEmpty());
    EXPECT_LT(socket.size(), static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)));
    struct stat info = {};
    ASSERT_EQ(::lstat(QFileInfo(first.GetSocketPath()).path().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0U);
    first.SetReceiver(&frame);

    EXPECT_EQ(RunChild(QStringLiteral("ChildIsSecond")), 0);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(received, 1);
}

TEST(SingleInstance, ALockLeftByACrashIsTakenOver)
{
    ASSERT_EQ(RunChild(QStringLiteral("ChildTakesTheLockAndCrashes")), 0);
    CtSingleInstance instance(QStringLiteral("crash lock"), Broadcast());
    EXPECT_TRUE(QFileInfo::exists(instance.GetLockPath()));
    EXPECT_FALSE(instance.IsOtherInstanceRunning());
}

// Child side: holds the lock without listening (a hung holder, or anything
// else that took the file) until its parent ends it.
TEST(SingleInstance, ChildHoldsTheLockSilently)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of ALockThatNoInstanceAnswersForIsTakenOver";
    }
    const CtSingleInstance probe(QStringLiteral("silent lock"), Broadcast());
    const int fd = ::open(QFile::encodeName(probe.GetLockPath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::puts("locked");
    std::fflush(stdout);
    char byte = 0;
    (void)!::read(STDIN_FILENO, &byte, 1);  // until the parent closes it or kills this
}

TEST(SingleInstance, LockFilesWhateverTheyHoldDoNotBlockAStart)
{
    // What a crash, a copy from another host or a hand leaves in the file.
    const QByteArray contents[] = {
        QByteArray(),
        QByteArray("\xff\xfe garbage \x01\x02", 14),
        QByteArray("4242\nvelmor\nsome-other-host\n"),
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        const QString lockPath = CtSingleInstance(kLockName, Broadcast()).GetLockPath();
        velmor::test::WriteFile(lockPath, content);
        CtSingleInstance instance(kLockName, Broadcast());
        EXPECT_FALSE(instance.IsOtherInstanceRunning());
    }
}

TEST(SingleInstance, ALockThatNoInstanceAnswersForIsTakenOver)
{
    std::unique_ptr<QProcess> holder =
        velmor::test::StartChildTest(QStringLiteral("SingleInstance.ChildHoldsTheLockSilently"));
    QByteArray out;
    while (!out.contains("locked") && holder->waitForReadyRead(60000)) {
        out += holder->readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("locked")) << out.toStdString();

    int received = 0;
    plat::MessageTarget frame([&](unsigned, quintptr, qintptr) {
        ++received;
        return qintptr{0};
    });
    {
        velmor::test::WarningCatcher warnings;
        CtSingleInstance instance(QStringLiteral("silent lock"), Broadcast());
        EXPECT_FALSE(instance.IsOtherInstanceRunning());
        ASSERT_EQ(warnings.Caught().size(), 1) << warnings.Caught().join(u'\n').toStdString();
        EXPECT_TRUE(warnings.Caught().front().contains(u"taken over"_qs));
        EXPECT_TRUE(warnings.Caught().front().contains(instance.GetLockPath()));

        // It is the first instance now: a later start hands over to it.
        instance.SetReceiver(&frame);
        EXPECT_EQ(RunChildServing(QStringLiteral("ChildIsSecondToSilent")), 0);
        EXPECT_TRUE(ProcessEventsUntil([&] { return received == 1; }));
    }
    holder->kill();
    EXPECT_TRUE(holder->waitForFinished(60000));
}

TEST(SingleInstance, ChildIsSecondToSilent)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of ALockThatNoInstanceAnswersForIsTakenOver";
    }
    CtSingleInstance instance(QStringLiteral("silent lock"), Broadcast());
    EXPECT_TRUE(instance.IsOtherInstanceRunning());
}

TEST(SingleInstance, OnlyAPrivateRuntimeFolderOfTheUserIsUsed)
{
    const QString root = velmor::test::MakeTempDir(QStringLiteral("runtime"));
    const QString open = root + u"/open"_qs;
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString tmp = root + u"/tmp"_qs;
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QString cache = root + u"/cache"_qs;
    const EnvironmentScope runtime("XDG_RUNTIME_DIR", QFile::encodeName(open));
    const EnvironmentScope tmpdir("TMPDIR", QFile::encodeName(tmp));
    const EnvironmentScope cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString own = tmp + u"/velmor-runtime-"_qs + QString::number(::geteuid());
    {
        // A runtime folder that others may write is passed over for one made
        // for the purpose.
        velmor::test::WarningCatcher warnings;
        CtSingleInstance instance(kLockName, Broadcast());
        EXPECT_FALSE(instance.IsOtherInstanceRunning());
        EXPECT_EQ(QFileInfo(instance.GetLockPath()).path(), own);
        EXPECT_TRUE(QFileInfo::exists(instance.GetLockPath()));
        EXPECT_TRUE(QDir(open).isEmpty());
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(warnings.Caught().join(u'\n').contains(open));
    }
    // The same folder name in the temporary folder, made by someone to be
    // shared: the user's cache folder serves instead.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    {
        CtSingleInstance instance(kLockName, Broadcast());
        EXPECT_FALSE(instance.IsOtherInstanceRunning());
        EXPECT_EQ(QFileInfo(instance.GetLockPath()).path(), cache + u"/velmor-runtime"_qs);
        EXPECT_TRUE(QDir(own).isEmpty());
    }
    if (::geteuid() != 0) {
        return;  // folders and files of another user can only be made as root
    }
    // A folder of another user, even with mode 0700, and a lock file of
    // another user in the user's own folder.
    const QString foreign = root + u"/foreign"_qs;
    ASSERT_EQ(::mkdir(QFile::encodeName(foreign).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    const EnvironmentScope foreignRuntime("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    {
        CtSingleInstance instance(kLockName, Broadcast());
        EXPECT_FALSE(instance.GetLockPath().startsWith(foreign));
        const QString lockPath = instance.GetLockPath();
        velmor::test::WriteFile(lockPath, "theirs\n");
        ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), 65534, 65534), 0);
        EXPECT_FALSE(instance.IsOtherInstanceRunning());
        EXPECT_EQ(velmor::test::ReadFile(lockPath), "theirs\n");
        QFile::remove(lockPath);
    }
}

// Child side of TwentySimultaneousStartsAllHandOver: one start among many.
TEST(SingleInstance, ChildStartsWithOthers)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of TwentySimultaneousStartsAllHandOver";
    }
    const int others = qEnvironmentVariableIntValue("VELMOR_TEST_OTHERS");
    int received = 0;
    plat::MessageTarget frame([&](unsigned, quintptr, qintptr) {
        ++received;
        return qintptr{0};
    });
    CtSingleInstance instance(QStringLiteral("race lock"), Broadcast());
    if (instance.IsOtherInstanceRunning()) {
        std::puts("handed over");
        return;
    }
    instance.SetReceiver(&frame);
    // The first stays until every other start has handed over to it.
    EXPECT_TRUE(ProcessEventsUntil([&] { return received == others; }));
    std::printf("first, told %d times\n", received);
}

TEST(SingleInstance, TwentySimultaneousStartsAllHandOver)
{
    constexpr int kStarts = 20;
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMOR_TEST_OTHERS"), QString::number(kStarts - 1));
    std::vector<std::unique_ptr<QProcess>> starts;
    starts.reserve(kStarts);
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(velmor::test::StartChildTest(
            QStringLiteral("SingleInstance.ChildStartsWithOthers"), env));
    }
    int first = 0;
    int handedOver = 0;
    for (const auto& start : starts) {
        ASSERT_TRUE(start->waitForFinished(120000));
        const QByteArray out = start->readAllStandardOutput();
        EXPECT_EQ(start->exitCode(), 0) << out.toStdString();
        first += out.contains("first, told 19 times") ? 1 : 0;
        handedOver += out.contains("handed over") ? 1 : 0;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(handedOver, kStarts - 1);
}

// A client connection made with the system's calls, left idle.
int ConnectIdle(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(),
                std::min<std::size_t>(native.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

TEST(SingleInstance, IdleConnectionsCannotHoldTheProgramsFiles)
{
    int received = 0;
    plat::MessageTarget frame([&](unsigned, quintptr, qintptr) {
        ++received;
        return qintptr{0};
    });
    CtSingleInstance instance(QStringLiteral("flood lock"), Broadcast());
    ASSERT_FALSE(instance.IsOtherInstanceRunning());
    instance.SetReceiver(&frame);
    const int baseline = OpenFileCount();

    // 500 idle connections; when the queue is full, the instance serves
    // before the next.
    constexpr int kIdle = 500;
    std::vector<int> idle;
    while (static_cast<int>(idle.size()) < kIdle) {
        const int fd = ConnectIdle(instance.GetSocketPath());
        if (fd >= 0) {
            idle.push_back(fd);
            continue;
        }
        ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_LE(instance.GetOpenConnectionCount(), CtSingleInstance::kMaxConnections);
    // The program's side holds no more than its cap of them.
    EXPECT_LE(OpenFileCount(), baseline + kIdle + CtSingleInstance::kMaxConnections + 8);

    // A save still finds the descriptors it needs.
    rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(baseline) + kIdle + CtSingleInstance::kMaxConnections + 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    plat::RegistryStore store(velmor::test::MakeTempDir(QStringLiteral("flood"))
                              + u"/registry.txt"_qs);
    const bool saved = store.SetValue(u"K"_qs, u"v"_qs, plat::RegistryValue::Dword(1));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_TRUE(saved) << store.LastError().toStdString();

    // A second start among them is still heard.
    EXPECT_EQ(RunChildServing(QStringLiteral("ChildIsSecondToFlood")), 0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return received == 1; }));
    // And connections that say nothing are closed after their time.
    EXPECT_TRUE(ProcessEventsUntil([&] { return instance.GetOpenConnectionCount() == 0; }));
    for (const int fd : idle) {
        ::close(fd);
    }
}

TEST(SingleInstance, ChildIsSecondToFlood)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of IdleConnectionsCannotHoldTheProgramsFiles";
    }
    CtSingleInstance instance(QStringLiteral("flood lock"), Broadcast());
    EXPECT_TRUE(instance.IsOtherInstanceRunning());
}

}  // namespace
