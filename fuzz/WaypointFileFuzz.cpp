// Opens bytes as a waypoint file the way the program does, every message
// acknowledged. Whatever the records say, the open must end open or closed
// with its message, never out of bounds, and a failed open must leave the
// list closed and empty. A file that opened is written with the waypoint
// writer, and what was written must open again with the same waypoints
// (their number, names, codes and indices).
#include "ScratchFolder.h"
#include "comui/app/LibraryServices.h"
#include "core/files/FileLocations.h"
#include "core/settings/CommonServices.h"
#include "data/rvx/RVXMemoryFile.h"
#include "platform/user/MessageBoxRecorder.h"
#include "views/waypoints/WaypointFile.h"
#include "views/waypoints/WaypointList.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& Folder()
{
    return fuzz::ScratchFolder("velmor-fuzz-waypoints");
}

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<CWaypoint> Waypoints(const CWaypointList& list)
{
    std::vector<CWaypoint> all;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        CWaypoint waypoint;
        if (!list.GetWaypoint(waypoint, i)) {
            std::abort();
        }
        all.push_back(waypoint);
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int s_argc = 1;
    static char s_name[] = "fuzz_waypoint_file";
    static char* s_argv[] = {s_name, nullptr};
    static const QCoreApplication s_application(s_argc, s_argv);
    static const CtLibraryServices s_services;
    static const tCommonServices s_commonServices;

    const std::filesystem::path path = Folder() / "input.wpt";
    WriteFile(path, data, size);
    const plat::MessageBoxRecorder boxes;
    tFileLocations locations;
    locations.SetDataDirectory(QString::fromStdString(Folder().string()));
    CWaypointList list(locations);
    const bool opened = list.Open(QString::fromStdString(path.string()));
    if (opened != list.IsOpen() || opened != boxes.Boxes().empty()) {
        std::abort();  // an open that failed left the list open, or had no message
    }
    if (!opened) {
        if (list.GetCount() != 0 || !list.GetPath().isEmpty()) {
            std::abort();
        }
        return 0;
    }
    const std::vector<CWaypoint> first = Waypoints(list);
    tRVXMemoryFile sink;
    {
        CWaypointFileWriter writer(sink, list, nullptr);
        if (writer.Run() != 0) {
            std::abort();
        }
    }
    list.CloseFile();
    const std::vector<std::uint8_t>& written = sink.GetBytes();
    const std::filesystem::path again = Folder() / "written.wpt";
    WriteFile(again, written.data(), written.size());
    if (!list.Open(QString::fromStdString(again.string()))) {
        std::abort();  // the writer wrote what the reader refuses
    }
    std::vector<CWaypoint> live;
    for (const CWaypoint& waypoint : first) {
        if (!waypoint.IsDeleted()) {
            live.push_back(waypoint);
        }
    }
    const std::vector<CWaypoint> second = Waypoints(list);
    if (second.size() != live.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (second[i].GetCode() != (live[i].GetCode() & 0xffff)
            || second[i].index != static_cast<int>(i)
            || second[i].name.toUtf8()
                   != QByteArray::fromStdString(
                       waypointfile::Utf8Prefix(live[i].name, waypointfile::kMaxNameBytes))) {
            std::abort();
        }
    }
    list.CloseFile();
    return 0;
}
