// Reads bytes as an ASCII waypoint list the way the import does, with a
// geographic and with a grid coordinate system, every question answered
// Yes. Whatever the text, a read that failed must have said so and left
// nothing; one that succeeded must give names of one to twelve characters
// (or the default name) and points either wholly set or wholly unset. Appending the list to an
// open waypoint list must change it only when the read succeeded.
#include "ScratchFolder.h"
#include "comui/app/LibraryServices.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/files/FileLocations.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonServices.h"
#include "platform/kernel/Unset.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "views/waypoints/AsciiWaypointImporter.h"
#include "views/waypoints/WaypointList.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& Folder()
{
    return fuzz::ScratchFolder("velmor-fuzz-ascii");
}

bool IsQuestion(const plat::MessageBoxRecorder::Box& box)
{
    return (box.type & 0xF) == plat::MB_YESNO;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int s_argc = 1;
    static char s_name[] = "fuzz_ascii_waypoints";
    static char* s_argv[] = {s_name, nullptr};
    static const QCoreApplication s_application(s_argc, s_argv);
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;
    static const CtCoordinateSystem s_systems[] = {CtCoordinateSystem::FromEpsg(4326),
                                                   CtCoordinateSystem::Utm(14, true)};

    const std::filesystem::path path = Folder() / "input.txt";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const QString input = QString::fromStdString(path.string());
    const CtTimeZone zone(QStringLiteral("Test"), CtTimeSpan::FromParts(0, -3, -30, 0));
    for (const CtCoordinateSystem& system : s_systems) {
        const plat::MessageBoxRecorder boxes;
        std::vector<CWaypoint> out;
        CAsciiWaypointImporter importer(nullptr, zone);
        const bool read = importer.Run(input, system, out);
        std::size_t errors = 0;
        for (const auto& box : boxes.Boxes()) {
            errors += IsQuestion(box) ? 0 : 1;
        }
        if (read != (errors == 0) || (!read && !out.empty())) {
            std::abort();  // a failure without its message, or with waypoints left
        }
        for (const CWaypoint& waypoint : out) {
            const qsizetype length = static_cast<qsizetype>(waypoint.name.toUcs4().size());
            // The default name is the string table's, whatever it says
            // without the table.
            const bool named = waypoint.name != LoadResString(str::kTextWaypoint);
            if ((named && (length < 1 || length > CAsciiWaypointImporter::kMaxNameLength))
                || IsSet(waypoint.point.x) != IsSet(waypoint.point.y) || !waypoint.time.IsSet()) {
                std::fprintf(stderr, "name \"%s\" (%lld), point %g %g, time %d\n",
                             waypoint.name.toUtf8().constData(), static_cast<long long>(length),
                             waypoint.point.x, waypoint.point.y, waypoint.time.IsSet() ? 1 : 0);
                std::abort();
            }
        }
    }

    // Appended to an open list: all or nothing.
    const plat::MessageBoxRecorder boxes;
    tFileLocations locations;
    locations.SetDataDirectory(QString::fromStdString(Folder().string()));
    CWaypointList list(locations);
    if (!list.New(QString::fromStdString((Folder() / "open.wpt").string()))) {
        std::abort();
    }
    std::vector<CWaypoint> expected;
    CAsciiWaypointImporter importer(nullptr, zone);
    const plat::MessageBoxRecorder quiet;
    const bool readable = importer.Run(input, s_systems[0], expected);
    const bool imported = list.ImportAscii(input, true, s_systems[0], zone, nullptr);
    if (imported != readable
        || list.GetCount() != (imported ? static_cast<std::int32_t>(expected.size()) : 0)) {
        std::abort();
    }
    if (imported) {
        static_cast<void>(list.FinishImport(true, true, QString()));
    }
    list.CloseFile();
    return 0;
}
