#pragma once

#include <QString>

namespace velmor::test {

/// The fresh folder that the test main made for this test binary. HOME,
/// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR
/// all lie below it, so no test reaches the real home folder.
QString TempRoot();

/// A new empty folder below TempRoot(), unique within this run.
QString MakeTempDir(const QString& hint = QStringLiteral("t"));

/// Path of this test binary, for tests that start a second process of it.
QString SelfPath();

/// The source tree's tests/fixtures/<folder>, and the shared corpora folder
/// (real third-party inputs), each without a trailing slash.
QString FixtureDir(const QString& folder);
QString CorporaDir();

}  // namespace velmor::test
