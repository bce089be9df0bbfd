/*
 * Gives each test a real waypoint list working on real folders, and keeps what the list reports so
 * that a test can compare it afterwards. The constructor makes the folders, points the file
 * locations at the data folder, builds the list from them and subscribes last. From then on
 * OnEvent appends each event to the vector that Events() hands out for reading and clearing. The
 * free functions make waypoints and move raw bytes to and from disk.
 */
#pragma once

// A waypoint list over a data folder and a work folder of their own, with
// the program's strings, a recorder of its events and of message boxes.

#include "core/files/FileLocations.h"
#include "core/messages/ResString.h"
#include "core/notify/Notifier.h"
#include "data/support/ProgramStrings.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/TestEnv.h"
#include "views/waypoints/WaypointList.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmor::test {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives the same empty result as an empty file. Bytes above 127 come
// through unchanged: a char of -17 becomes 0xEF.
inline Bytes ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

inline bool WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(reinterpret_cast<const char*>(bytes.data()),
                         static_cast<qint64>(bytes.size()))
                  == static_cast<qint64>(bytes.size());
}

/// A waypoint at (x, y, z) with a name and a time given as Unix seconds
/// plus ticks.
inline CWaypoint MakeWaypoint(double x,
                              double y,
                              double z,
                              const QString& name,
                              std::int64_t unixSeconds,
                              std::int64_t ticks = 0,
                              int code = 8)
{
    CWaypoint waypoint;
    waypoint.point = {x, y, z};
    waypoint.name = name;
    // File times count from an earlier start than Unix time, hence the added constant: 0 seconds
    // and 0 ticks give exactly kUnixEpochTicks. A negative offset wraps when cast, and the
    // unsigned sum still comes out right.
    waypoint.time = CtTime::FromFileTime(
        CtTime::kUnixEpochTicks
        + static_cast<std::uint64_t>(unixSeconds * CtTime::kTicksPerSecond + ticks));
    waypoint.SetCode(code);
    return waypoint;
}

class WaypointListFixture
{
public:
    WaypointListFixture()
        : m_root(MakeTempDir(QStringLiteral("waypoints")))
    {
        QDir(m_root).mkpath(QStringLiteral("data"));
        QDir(m_root).mkpath(QStringLiteral("files"));
        m_locations.SetDataDirectory(m_root + QStringLiteral("/data"));
        m_list = std::make_unique<CWaypointList>(m_locations);
        m_subscription = m_list->SubscribeScoped(this, &WaypointListFixture::OnEvent);
    }

    // Only builds the path; no file is made. Waypoint files stay apart from the scratch file,
    // which goes into the data folder.
    [[nodiscard]] QString File(const QString& name) const
    {
        return m_root + QStringLiteral("/files/") + name;
    }
    [[nodiscard]] CWaypointList& List() { return *m_list; }
    [[nodiscard]] std::vector<std::pair<int, int>>& Events() { return m_events; }
    [[nodiscard]] plat::MessageBoxRecorder& Boxes() { return m_boxes; }
    [[nodiscard]] const QString& Root() const { return m_root; }

private:
    void OnEvent(std::int32_t code, std::int32_t index) { m_events.emplace_back(code, index); }

    // The order matters: members are destroyed from the last to the first, so the subscription
    // goes before the list, and the list before the locations it was built with.
    tProgramStrings m_strings;
    plat::MessageBoxRecorder m_boxes;
    QString m_root;
    tFileLocations m_locations;
    std::unique_ptr<CWaypointList> m_list;
    tSubscription m_subscription;
    std::vector<std::pair<int, int>> m_events;
};

}  // namespace velmor::test
