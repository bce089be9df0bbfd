#include "comui/app/VersionInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(VersionInfo, ReadGivesTheBuildsVersion)
{
    CtVersionInfo info;
    EXPECT_EQ(info.GetBuildNumber(), 0);
    EXPECT_EQ(info.GetReleasedBuildNumber(), 0);
    EXPECT_TRUE(info.GetFileVersion().isEmpty());
    ASSERT_TRUE(info.Read());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(info.GetFileVersion())
                    .hasMatch())
        << info.GetFileVersion().toStdString();
    EXPECT_TRUE(info.GetFileVersion().endsWith(u'.' + QString::number(info.GetBuildNumber())));
    EXPECT_EQ(info.IsDevelopmentBuild(), info.GetBuildNumber() != info.GetReleasedBuildNumber());
    EXPECT_FALSE(info.GetBuildText().isEmpty());
}

}  // namespace
