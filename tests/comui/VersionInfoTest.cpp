#include "comui/app/VersionInfo.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Given by the build (tests/CMakeLists.txt): what the program was built with.
#ifndef VELMOR_EXPECTED_VERSION
#error "VELMOR_EXPECTED_VERSION must be defined by the build"
#endif

namespace {

TEST(VersionInfo, ReadGivesTheBuildsVersion)
{
    CtVersionInfo info;
    EXPECT_EQ(info.GetBuildNumber(), 0);
    EXPECT_EQ(info.GetReleasedBuildNumber(), 0);
    EXPECT_TRUE(info.GetFileVersion().isEmpty());
    EXPECT_FALSE(info.IsDevelopmentBuild());  // equal numbers: a release
    ASSERT_TRUE(info.Read());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(info.GetFileVersion())
                    .hasMatch())
        << info.GetFileVersion().toStdString();
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral(VELMOR_EXPECTED_VERSION) + u'.'
                                         + QString::number(VELMOR_EXPECTED_BUILD_NUMBER));
    EXPECT_EQ(info.GetBuildNumber(), VELMOR_EXPECTED_BUILD_NUMBER);
    EXPECT_EQ(info.GetReleasedBuildNumber(), VELMOR_EXPECTED_RELEASED_BUILD_NUMBER);
    EXPECT_EQ(info.IsDevelopmentBuild(),
              VELMOR_EXPECTED_BUILD_NUMBER != VELMOR_EXPECTED_RELEASED_BUILD_NUMBER);
    EXPECT_FALSE(info.GetBuildText().isEmpty());
}

}  // namespace
