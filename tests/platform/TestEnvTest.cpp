#include "support/TestEnv.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(TestEnv, PerUserFoldersLieBelowTheTestRoot)
{
    const QString root = velmor::test::TempRoot();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(QDir::homePath().startsWith(root));
    EXPECT_TRUE(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(root));
    EXPECT_TRUE(QDir::tempPath().startsWith(root));
}

}  // namespace
