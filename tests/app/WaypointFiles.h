#pragma once

#include "core/files/FileLocations.h"
#include "support/TestEnv.h"
#include "views/waypoints/WaypointList.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <numbers>

/// Writes a new waypoint file at path through the program's own list (its
/// scratch file in a folder of its own), of waypoints with the names given,
/// the n-th (from 0) at 25 + n degrees north, 100 + n degrees west.
inline void WriteWaypointFile(const QString& path, const QStringList& names)
{
    constexpr double kOneDegree = std::numbers::pi / 180;
    tFileLocations locations;
    locations.SetDataDirectory(velmor::test::MakeTempDir(QStringLiteral("waypoint-scratch")));
    CWaypointList list(locations);
    ASSERT_TRUE(list.New(path));
    for (qsizetype n = 0; n < names.size(); ++n) {
        CWaypoint waypoint;
        waypoint.name = names[n];
        waypoint.point = {(25.0 + static_cast<double>(n)) * kOneDegree,
                          (-100.0 - static_cast<double>(n)) * kOneDegree, 0.0};
        ASSERT_TRUE(list.Add(waypoint));
    }
    ASSERT_TRUE(list.Close());
}
