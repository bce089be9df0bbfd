/*
 * Runs a table of argument lists through Parse and compares the resulting shell command and file
 * name with those expected, so a new flag or file kind is covered by adding a row.
 */
#include "app/VelmorCommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(VelmorCommandLineInfo, FlagsAndFileNames)
{
    struct Case
    {
        const char* name;
        // The arguments without the program's own name: the first entry is already a flag or a
        // file, and an empty list means a plain start.
        QStringList arguments;
        int command;
        const char* fileName;
    };
    const Case cases[] = {
        {"nothing", {}, CVelmorCommandLineInfo::FileNew, ""},
        {"plain name opens a data file",
         {"survey.rvx"},
         CVelmorCommandLineInfo::FileOpen,
         "survey.rvx"},
        {"absolute path is a file name",
         {"/data/survey.rvx"},
         CVelmorCommandLineInfo::FileOpen,
         "/data/survey.rvx"},
        {"W flag opens a waypoint file",
         {"-W", "points.wpt"},
         CVelmorCommandLineInfo::OpenWaypointFile,
         "points.wpt"},
        {"slash W flag",
         {"/W", "points.wpt"},
         CVelmorCommandLineInfo::OpenWaypointFile,
         "points.wpt"},
        {"W after the name",
         {"points.wpt", "-W"},
         CVelmorCommandLineInfo::OpenWaypointFile,
         "points.wpt"},
        {"lower-case w is not the flag",
         {"-w", "points.txt"},
         CVelmorCommandLineInfo::FileOpen,
         "points.txt"},
        {"a waypoint file from the desktop, without the flag",
         {"/data/Points.WPT"},
         CVelmorCommandLineInfo::OpenWaypointFile,
         "/data/Points.WPT"},
        {"other flags are ignored",
         {"-p", "survey.rvx"},
         CVelmorCommandLineInfo::FileOpen,
         "survey.rvx"},
        {"W alone opens nothing", {"-W"}, CVelmorCommandLineInfo::OpenWaypointFile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a parser of its own, since a flag or name left over from the row before
        // would decide the next one.
        CVelmorCommandLineInfo info;
        info.Parse(c.arguments);
        EXPECT_EQ(info.GetShellCommand(), c.command);
        EXPECT_EQ(info.GetFileName(), QString::fromUtf8(c.fileName));
    }
}

}  // namespace
