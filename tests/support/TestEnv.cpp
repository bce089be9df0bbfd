#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>

namespace velmor::test {

QString TempRoot()
{
    return QString::fromLocal8Bit(qgetenv("VELMOR_TEST_ROOT"));
}

QString MakeTempDir(const QString& hint)
{
    static std::atomic<int> s_counter{0};
    const QString path =
        TempRoot() + QStringLiteral("/%1-%2").arg(hint).arg(s_counter.fetch_add(1));
    QDir().mkpath(path);
    return path;
}

QString SelfPath()
{
    return QCoreApplication::applicationFilePath();
}

QString FixtureDir(const QString& folder)
{
    return QString::fromLocal8Bit(qgetenv("VELMOR_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/")
           + folder;
}

QString CorporaDir()
{
    return QString::fromLocal8Bit(qgetenv("VELMOR_SHARED_DIR")) + QStringLiteral("/corpora");
}

}  // namespace velmor::test
