/*
 * Gives tests their folders, file access, child processes and checks of the machine, mostly by
 * reading environment variables. The test main sets VELMOR_TEST_ROOT before any test runs, and the
 * temporary folders are built on it. Both ways of starting a child go through one helper, which
 * marks the child's environment so that its main keeps the inherited root instead of making and
 * removing one.
 */
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <locale.h>

#include <atomic>
#include <clocale>

namespace velmor::test {

QString TempRoot()
{
    return QString::fromLocal8Bit(qgetenv("VELMOR_TEST_ROOT"));
}

QString MakeTempDir(const QString& hint)
{
    static std::atomic<int> s_counter{0};
    // The counter runs across all hints: a first call with "t" gives t-0, a next one with "x"
    // gives x-1.
    QString path = TempRoot() + QStringLiteral("/%1-%2").arg(hint).arg(s_counter.fetch_add(1));
    QDir().mkpath(path);
    return path;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A short write counts as a failure too. The failure is non-fatal, so the calling test runs
    // on.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": "
                      << file.errorString().toStdString();
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": "
                      << file.errorString().toStdString();
        return {};
    }
    return file.readAll();
}

QString SelfPath()
{
    return QCoreApplication::applicationFilePath();
}

bool IsChildProcess()
{
    return !qEnvironmentVariableIsEmpty("VELMOR_TEST_CHILD");
}

namespace {

std::unique_ptr<QProcess> MakeChild(const QString& test,
                                    const QProcessEnvironment& extra,
                                    QProcess::ProcessChannelMode channels)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMOR_TEST_CHILD"), QStringLiteral("1"));
    // A child runs its one test once, whatever order or repeats the parent
    // was asked for.
    for (const char* name : {"GTEST_REPEAT", "GTEST_SHUFFLE", "GTEST_RANDOM_SEED"}) {
        env.remove(QString::fromLatin1(name));
    }
    // Inserted last, so a caller's variable wins over an inherited one and can even bring back one
    // removed above.
    env.insert(extra);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(channels);
    child->start(SelfPath(), {QStringLiteral("--gtest_filter=") + test});
    return child;
}

}  // namespace

std::unique_ptr<QProcess> StartChildTest(const QString& test, const QProcessEnvironment& extra)
{
    return MakeChild(test, extra, QProcess::SeparateChannels);
}

int RunChildTest(const QString& test, const QProcessEnvironment& extra)
{
    const std::unique_ptr<QProcess> child = MakeChild(test, extra, QProcess::ForwardedChannels);
    // Also false when the child could not be started, which therefore gives -1 as well.
    if (!child->waitForFinished(60000)) {
        child->kill();
        child->waitForFinished();
        return -1;
    }
    // The exit code means something only after a normal exit.
    return child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -1;
}

QString FixtureDir(const QString& folder)
{
    return QString::fromLocal8Bit(qgetenv("VELMOR_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/")
           + folder;
}

QString OutputFolder()
{
    static const QString folder = [] {
        QString path = QStringLiteral(VELMOR_TEST_OUTPUT_DIR);
        (void)QDir().mkpath(path);
        return path;
    }();
    return folder;
}

bool HasLocale(const char* name)
{
    // Builds a separate locale object, so the process's own locale stays as it is, unlike with
    // setlocale.
    const locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr) {
        return false;
    }
    freelocale(locale);
    return true;
}

bool IsContinuousIntegration()
{
    return qgetenv("CI") == "true";
}

}  // namespace velmor::test
