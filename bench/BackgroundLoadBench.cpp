// A shapefile of 1,000,000 vertices (10,000 lines of 100) in WGS 84 as a
// background: the Backgrounds OK that loads it from the file (with and
// without the cache writing that follows), the OK that loads it from its
// Dudu Dedezare cache, and the change of the map's system to UTM 32N that
// converts it (and writes its cache again). The file is made at run time by
// `ogr2ogr` from GeoJSON (gdal-bin), or by the bench's own writer when
// ogr2ogr is missing, in a temporary folder that also holds the caches and
// the run's settings. Goals: loaded under 2 s, from the cache under 1 s,
// converted under 2 s.
//
// Two files large in what they hold, added by a Backgrounds OK (loaded and
// cached) under the program's progress dialog: a DXF drawing of 100,000
// layers and a shapefile of one record of 1,000,000 points. Besides the
// OK's wall and processor time, the longest stretch the interface thread
// worked between two ticks of a 10 ms timer, in its own processor time and
// in wall time. Goal: no stretch over 100 ms.
#include "BenchMain.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundList.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/LargeBackgroundFiles.h"
#include "backgrounds/LayerStyles.h"
#include "comui/ui/WidgetProgressHost.h"
#include "core/messages/Progress.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10'000;
constexpr int kVerticesPerLine = 100;

/// Line i's vertex k: 100 columns of lines over 6° to 12° E, 100 rows over
/// 45° to 55° N, each line a zigzag eastwards.
void Vertex(int line, int k, double& lon, double& lat)
{
    lon = 6.0 + (line % 100) * 0.06 + k * 0.0005;
    const int row = line / 100;
    lat = 45.0 + row * 0.1 + (k % 2) * 0.0004;
}

struct tRun
{
    QTemporaryDir folder;
    QString shapefile;
    QString fbk;
    QString maker;
    QString manyLayers;  // a DXF drawing of 100,000 layers
    QString longRecord;  // a shapefile of one record of 1,000,000 points
};

constexpr int kManyLayers = 100'000;
constexpr std::int32_t kLongRecordPoints = 1'000'000;

/// The rows printed after the benchmarks: what, wall ms, CPU ms, goal.
struct tFigure
{
    std::string what;
    double wall;
    double cpu;
    std::string goal;
};
std::vector<tFigure> s_figures;
std::unique_ptr<tRun> s_run;

bool MakeWithOgr2ogr(const QString& shapefile)
{
    const QString json = QFileInfo(shapefile).path() + QStringLiteral("/lines.geojson");
    {
        std::ofstream out(json.toStdString());
        out << R"({"type":"FeatureCollection","features":[)";
        char number[64];
        for (int i = 0; i < kLines; ++i) {
            out << (i == 0 ? "" : ",") << R"({"type":"Feature","properties":{"id":)" << i
                << R"(},"geometry":{"type":"LineString","coordinates":[)";
            for (int k = 0; k < kVerticesPerLine; ++k) {
                double lon = 0;
                double lat = 0;
                Vertex(i, k, lon, lat);
                std::snprintf(number, sizeof number, "%s[%.7f,%.7f]", k == 0 ? "" : ",", lon, lat);
                out << number;
            }
            out << "]}}";
        }
        out << "]}\n";
    }
    QProcess ogr;
    ogr.start(QStringLiteral("ogr2ogr"),
              {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-a_srs"),
               QStringLiteral("EPSG:4326"), shapefile, json});
    const bool made = ogr.waitForFinished(120'000) && ogr.exitStatus() == QProcess::NormalExit
                      && ogr.exitCode() == 0;
    QFile::remove(json);
    return made && QFileInfo(shapefile).isFile();
}

void Big(std::string& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (const int shift : {24, 16, 8, 0}) {
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
}

template <typename T>
void Little(std::string& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof bytes);
}

std::string ShapeHeader(std::int64_t bytes)
{
    std::string h;
    Big(h, 9994);
    h.append(20, '\0');
    Big(h, static_cast<std::int32_t>(bytes / 2));
    Little<std::int32_t>(h, 1000);
    Little<std::int32_t>(h, 3);
    for (const double v : {6.0, 45.0, 12.05, 55.0, 0.0, 0.0, 0.0, 0.0}) {
        Little(h, v);
    }
    return h;
}

/// The same lines as polylines with their index and a table of one number
/// field.
bool MakeWithOwnWriter(const QString& shapefile)
{
    const std::string base = shapefile.chopped(4).toStdString();
    std::string body;
    std::string index;
    std::string table;
    std::int64_t offset = 100;
    for (int i = 0; i < kLines; ++i) {
        std::string c;
        Little<std::int32_t>(c, 3);
        double lon0 = 0;
        double lat0 = 0;
        double lon1 = 0;
        double lat1 = 0;
        Vertex(i, 0, lon0, lat0);
        Vertex(i, kVerticesPerLine - 1, lon1, lat1);
        for (const double v : {lon0, lat0, lon1, lat0 + 0.0004}) {
            Little(c, v);
        }
        Little<std::int32_t>(c, 1);
        Little<std::int32_t>(c, kVerticesPerLine);
        Little<std::int32_t>(c, 0);
        for (int k = 0; k < kVerticesPerLine; ++k) {
            double lon = 0;
            double lat = 0;
            Vertex(i, k, lon, lat);
            Little(c, lon);
            Little(c, lat);
        }
        Big(index, static_cast<std::int32_t>(offset / 2));
        Big(index, static_cast<std::int32_t>(c.size() / 2));
        Big(body, i + 1);
        Big(body, static_cast<std::int32_t>(c.size() / 2));
        body += c;
        offset += 8 + static_cast<std::int64_t>(c.size());
        char id[12];
        std::snprintf(id, sizeof id, " %10d", i);
        table += id;
    }
    std::string dbf;
    dbf.push_back(3);
    dbf += std::string{char(126), 1, 1};
    Little<std::int32_t>(dbf, kLines);
    Little<std::int16_t>(dbf, 32 + 32 + 1);
    Little<std::int16_t>(dbf, 1 + 10);
    dbf.append(20, '\0');
    std::string field("id");
    field.resize(11, '\0');
    field.push_back('N');
    field.append(4, '\0');
    field.push_back(10);
    field.push_back(0);
    field.append(14, '\0');
    dbf += field;
    dbf.push_back(0x0D);
    dbf += table;
    dbf.push_back(0x1A);
    std::ofstream(base + ".shp", std::ios::binary) << ShapeHeader(offset) << body;
    std::ofstream(base + ".shx", std::ios::binary)
        << ShapeHeader(100 + static_cast<std::int64_t>(index.size())) << index;
    std::ofstream(base + ".dbf", std::ios::binary) << dbf;
    return true;
}

const CtCoordinateSystem& Wgs84()
{
    static const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    return system;
}

/// A list of one shown entry: the file, of the kind, in WGS 84 (degrees).
std::unique_ptr<CBackgroundEntryList> ShownList(const QString& path, int kind)
{
    auto list = std::make_unique<CBackgroundEntryList>(CBackgroundList::ProgramListName());
    auto entry = std::make_unique<CBackgroundEntry>(path, true, CBackgroundList::ProgramListName());
    entry->kind = kind;
    entry->units = 1;
    static_cast<void>(entry->SetCoordinateSystem(Wgs84()));
    list->Append(std::move(entry));
    return list;
}

std::unique_ptr<CBackgroundEntryList> ShownShapefile()
{
    return ShownList(s_run->shapefile, 6);
}

CBackgroundManager::tContext Context(CtCoordinateSystem* current)
{
    CBackgroundManager::tContext context;
    context.currentSystem = [current] {
        return *current;
    };
    context.fbkFolder = [] {
        return s_run->fbk;
    };
    context.zoneOffset = [] {
        return std::int64_t{0};
    };
    return context;
}

void ClearCaches()
{
    QDir(s_run->fbk).removeRecursively();
}

/// The text of a skipped run: the benchmark library keeps the pointer.
std::string s_error;

/// Any box is a failure of the run (a box would otherwise wait for a user).
bool NoBoxes(benchmark::State& state, const plat::MessageBoxRecorder& boxes)
{
    if (boxes.Boxes().empty()) {
        return true;
    }
    s_error = boxes.Boxes().front().text.toStdString();
    state.SkipWithError(s_error.c_str());
    return false;
}

std::size_t VertexCount(CBackgroundEntry& entry)
{
    return entry.GetObjectCount();
}

/// The loader alone: the entry prepared and read from the shapefile.
void LoadShapefile(benchmark::State& state)
{
    plat::MessageBoxRecorder boxes;
    ClearCaches();
    std::size_t objects = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        auto list = ShownShapefile();
        CLayerStyleTable table;
        auto& entry = static_cast<CBackgroundEntry&>(list->At(0));
        QString error;
        if (!entry.Prepare(Wgs84(), s_run->fbk, 0, error)
            || !CBackgroundLoader(table, Wgs84()).LoadAll(*list) || !NoBoxes(state, boxes)
            || entry.GetDisplayList() == nullptr) {
            s_error =
                error.isEmpty() ? std::string("the shapefile did not load") : error.toStdString();
            state.SkipWithError(s_error.c_str());
            return;
        }
        objects = VertexCount(entry);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(LoadShapefile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The whole OK of a new background: loaded, its cache written.
void OkLoadsAndCaches(benchmark::State& state)
{
    plat::MessageBoxRecorder boxes;
    CtCoordinateSystem current = Wgs84();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        ClearCaches();
        auto manager = std::make_unique<CBackgroundManager>(Context(&current));
        auto list = ShownShapefile();
        state.ResumeTiming();
        manager->ApplyChanges(*list);
        if (!NoBoxes(state, boxes) || manager->GetLoaded().GetCount() != 1
            || !QFileInfo::exists(s_run->fbk + QStringLiteral("/lines.FBK"))) {
            state.SkipWithError("not loaded or not cached");
            return;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["FBK_MB"] =
        static_cast<double>(QFileInfo(s_run->fbk + QStringLiteral("/lines.FBK")).size()) / 1e6;
}
BENCHMARK(OkLoadsAndCaches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The OK after a start: the background from its cache.
void OkLoadsFromCache(benchmark::State& state)
{
    plat::MessageBoxRecorder boxes;
    CtCoordinateSystem current = Wgs84();
    ClearCaches();
    {
        CBackgroundManager first(Context(&current));
        auto list = ShownShapefile();
        first.ApplyChanges(*list);
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        auto manager = std::make_unique<CBackgroundManager>(Context(&current));
        auto list = ShownShapefile();
        state.ResumeTiming();
        manager->ApplyChanges(*list);
        if (!NoBoxes(state, boxes) || manager->GetLoaded().GetCount() != 1
            || static_cast<CBackgroundEntry&>(manager->GetLoaded().At(0)).GetBackdropList()
                   == nullptr) {
            state.SkipWithError("not loaded from the cache");
            return;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OkLoadsFromCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The map's system changed to UTM 32N with the background loaded from the
/// shapefile: converted, its cache written again.
void ConvertToUtm(benchmark::State& state)
{
    plat::MessageBoxRecorder boxes;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        ClearCaches();
        CtCoordinateSystem current = Wgs84();
        auto manager = std::make_unique<CBackgroundManager>(Context(&current));
        auto list = ShownShapefile();
        manager->ApplyChanges(*list);
        current = CtCoordinateSystem::Utm(32, true);
        state.ResumeTiming();
        manager->OnCoordinateSystemChanged();
        auto& entry = static_cast<CBackgroundEntry&>(manager->GetLoaded().At(0));
        if (!NoBoxes(state, boxes) || entry.GetDisplayList() == nullptr
            || entry.GetDisplayList()->GetExtents(false).x1 < 100000.0) {
            state.SkipWithError("not converted");
            return;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(ConvertToUtm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The processor time the calling thread has used so far.
std::chrono::nanoseconds ThreadCpu()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

/// Ticks every 10 ms on the interface thread while it lives (a widget's own
/// timer, which the progress dialog lets through) and keeps the longest
/// stretch between two ticks, in the thread's processor time and in wall
/// time, up to now as well.
class tInterfaceTicks : public QObject
{
public:
    tInterfaceTicks() { startTimer(std::chrono::milliseconds(10)); }
    [[nodiscard]] double LongestCpuMs() const
    {
        return std::max(m_cpu, Ms(ThreadCpu() - m_lastCpu));
    }
    [[nodiscard]] double LongestWallMs() const
    {
        return std::max(m_wall, Ms(std::chrono::steady_clock::now() - m_last));
    }

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        const auto now = std::chrono::steady_clock::now();
        const auto cpu = ThreadCpu();
        m_wall = std::max(m_wall, Ms(now - m_last));
        m_cpu = std::max(m_cpu, Ms(cpu - m_lastCpu));
        m_last = now;
        m_lastCpu = cpu;
    }

private:
    template <typename tDuration>
    static double Ms(tDuration d)
    {
        return std::chrono::duration<double, std::milli>(d).count();
    }
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::chrono::nanoseconds m_lastCpu = ThreadCpu();
    double m_wall = 0.0;
    double m_cpu = 0.0;
};

/// A Backgrounds OK that adds `path` (of `kind`, in WGS 84) under the
/// program's progress dialog: loaded and cached. The OK's time and the
/// longest stretch of the interface thread go to the figures.
void OkAddsLargeFile(benchmark::State& state, const QString& path, int kind, const char* name)
{
    CtWidgetProgressHost host;
    const plat::ServiceScope<CtProgressHost> hostScope(host);
    {
        // The dialog's first showing loads its style and fonts: not the
        // load's doing.
        CProgress warm(nullptr, 1.0);
        warm.SetPosition(1.0);
    }
    plat::MessageBoxRecorder boxes;
    CtCoordinateSystem current = Wgs84();
    double longestCpu = 0.0;
    double longestWall = 0.0;
    double wall = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        ClearCaches();
        auto manager = std::make_unique<CBackgroundManager>(Context(&current));
        auto list = ShownList(path, kind);
        state.ResumeTiming();
        {
            const velmor::bench::tStopwatch watch;
            const tInterfaceTicks ticks;
            manager->ApplyChanges(*list);
            longestCpu = std::max(longestCpu, ticks.LongestCpuMs());
            longestWall = std::max(longestWall, ticks.LongestWallMs());
            wall = std::max(wall, watch.WallMs());
            cpu = std::max(cpu, watch.CpuMs());
        }
        if (!NoBoxes(state, boxes) || manager->GetLoaded().GetCount() != 1) {
            state.SkipWithError("not loaded");
            return;
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["ui_longest_cpu_ms"] = longestCpu;
    state.counters["ui_longest_wall_ms"] = longestWall;
    s_figures.push_back({std::string(name) + ": Backgrounds OK, slowest run", wall, cpu, "-"});
    s_figures.push_back({std::string(name) + ": longest interface stretch", longestWall, longestCpu,
                         "<= 100 (CPU)"});
}

void OkAddsManyLayersDxf(benchmark::State& state)
{
    OkAddsLargeFile(state, s_run->manyLayers, 4, "DXF of 100,000 layers");
}
BENCHMARK(OkAddsManyLayersDxf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void OkAddsLongRecordShapefile(benchmark::State& state)
{
    OkAddsLargeFile(state, s_run->longRecord, 6, "shapefile record of 1,000,000 points");
}
BENCHMARK(OkAddsLongRecordShapefile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    s_run = std::make_unique<tRun>();
    if (!s_run->folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The run's settings stay in the temporary folder.
    const QString root = s_run->folder.path();
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
    s_run->shapefile = root + QStringLiteral("/lines.shp");
    s_run->fbk = root + QStringLiteral("/fbk");
    if (MakeWithOgr2ogr(s_run->shapefile)) {
        s_run->maker = QStringLiteral("ogr2ogr");
    } else if (MakeWithOwnWriter(s_run->shapefile)) {
        s_run->maker = QStringLiteral("the bench's writer (no ogr2ogr)");
    }
    std::printf("lines.shp: %d lines of %d vertices, %.1f MB, made by %s\n", kLines,
                kVerticesPerLine, static_cast<double>(QFileInfo(s_run->shapefile).size()) / 1e6,
                qPrintable(s_run->maker));
    QDir().mkpath(root + QStringLiteral("/large"));
    s_run->manyLayers =
        velmor::test::WriteManyLayersDxf(root + QStringLiteral("/large"), kManyLayers);
    s_run->longRecord =
        velmor::test::WriteOneRecordShapefile(root + QStringLiteral("/large"), kLongRecordPoints);
    plat::RegistryStores stores;
    const plat::ServiceScope<plat::RegistryStores> storesScope(stores);
    const int result = velmor::bench::RunDrawingBenchmarks(argc, argv, [] {
        if (s_figures.empty()) {
            return;
        }
        std::printf("\n%-52s %10s %10s   %s\n", "large files (ms)", "wall", "CPU", "goal");
        for (const tFigure& figure : s_figures) {
            velmor::bench::PrintFigureRow(figure.what, figure.wall, figure.cpu, figure.goal);
        }
    });
    s_run.reset();
    return result;
}
