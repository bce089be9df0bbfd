#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

class QProcess;

namespace velmor::test {

/// The fresh folder that the test main made for this test binary. HOME,
/// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR
/// all lie below it, so no test reaches the real home folder.
QString TempRoot();

/// A new empty folder below TempRoot(), unique within this run.
QString MakeTempDir(const QString& hint = QStringLiteral("t"));

/// Writes `content` to the file at `path`, replacing what was there; a file
/// that cannot be written fails the running test.
void WriteFile(const QString& path, const QByteArray& content);

/// The whole content of the file at `path`; a file that cannot be read fails
/// the running test and gives an empty array.
QByteArray ReadFile(const QString& path);

/// Path of this test binary, for tests that start a second process of it.
QString SelfPath();

/// True in a process that a test of this binary started as its child.
bool IsChildProcess();

/// Starts this test binary again as a child that runs only `test` (a
/// GoogleTest filter such as "File.ChildHoldsDenyWrite"), with the extra
/// environment variables. The child shares the parent's temporary root.
std::unique_ptr<QProcess> StartChildTest(const QString& test,
                                         const QProcessEnvironment& extra = {});

/// Runs such a child to its end with its output forwarded; answers its exit
/// code, or -1 when it crashed or did not end within a minute.
int RunChildTest(const QString& test, const QProcessEnvironment& extra = {});

/// The source tree's tests/fixtures/<folder>, without a trailing slash.
QString FixtureDir(const QString& folder);

/// The build tree's test-output folder, made on first use, for the pictures
/// and printouts that tests leave for a person to look at. It lies outside
/// the test binaries' own folder, which a test of the program checks stays
/// untouched.
QString OutputFolder();

/// True when the C library has the locale `name` ("de_DE.UTF-8").
bool HasLocale(const char* name);

/// True in a continuous-integration run (CI=true), where everything that
/// scripts/setup installs must be there.
bool IsContinuousIntegration();

}  // namespace velmor::test

/// For a test that needs something scripts/setup installs (a locale, the
/// time zone database): when it is missing, the test fails under CI=true and
/// otherwise skips, saying what is missing.
#define VELMOR_REQUIRE(available, what)                                                            \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::velmor::test::IsContinuousIntegration()) {                                       \
                FAIL() << (what) << " is missing (scripts/setup installs it)";                     \
            }                                                                                      \
            GTEST_SKIP() << (what) << " is missing (scripts/setup installs it); skipped";          \
        }                                                                                          \
    } while (false)
