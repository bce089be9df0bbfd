#include "comui/app/VersionInfo.h"

#include <gtest/gtest.h>

namespace {

// The numbers of a default build: version 2.0.0 (CMakeLists.txt), build 1 of
// a program whose last release was build 0, so a development build.
TEST(VersionInfo, ReadGivesTheBuildsVersion)
{
    CtVersionInfo info;
    EXPECT_EQ(info.GetBuildNumber(), 0);
    EXPECT_EQ(info.GetReleasedBuildNumber(), 0);
    EXPECT_TRUE(info.GetFileVersion().isEmpty());
    EXPECT_FALSE(info.IsDevelopmentBuild());  // equal numbers: a release
    ASSERT_TRUE(info.Read());
    EXPECT_EQ(info.GetFileVersion(), QStringLiteral("2.0.0.1"));
    EXPECT_EQ(info.GetBuildNumber(), 1);
    EXPECT_EQ(info.GetReleasedBuildNumber(), 0);
    EXPECT_TRUE(info.IsDevelopmentBuild());
    EXPECT_FALSE(info.GetBuildText().isEmpty());
}

}  // namespace
