#include "support/TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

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

/// An expectation fails, then a dialog shows that nothing answers.
TEST(TestEnv, ChildFailsThenShowsADialog)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of TheDialogsOfAFailedTestEnd";
    }
    EXPECT_TRUE(false) << "the failure this child is made for";
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(TestEnv, TheDialogsOfAFailedTestEnd)
{
    // The test main ends the dialog of a test that failed, fatally or not:
    // the child ends with its failure. Waiting for a user, it would be
    // killed after a minute.
    const std::unique_ptr<QProcess> child =
        velmor::test::StartChildTest(QStringLiteral("TestEnv.ChildFailsThenShowsADialog"));
    const bool ended = child->waitForFinished(60000);
    if (!ended) {
        child->kill();
        (void)child->waitForFinished();
    }
    ASSERT_TRUE(ended) << "the dialog waited for a user";
    EXPECT_EQ(child->exitCode(), 1);
    EXPECT_TRUE(child->readAllStandardOutput().contains("the failure this child is made for"));
}

}  // namespace
