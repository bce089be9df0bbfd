// A data file drawn straight into a map display list (a data file shown as
// a background): the benches' million-position file, with and without a
// quality record before every position (targets: under 1.5 s, at most 48
// bytes of resident memory a position). And the offset-line builder on a
// line of 100,000 positions about a metre apart, offset 10 m (target under
// 0.5 s) and 50 km (under 1 s): the direction walks cover half the window
// each way, so the long offset shows whether they stay logarithmic.

#include "BenchMain.h"
#include "comui/coord/CoordinateSystem.h"
#include "data/features/OffsetLineBuilder.h"
#include "data/rvx/RVXDiskFile.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/RVXDrawingReader.h"
#include "support/MillionPositionFile.h"

#include <QDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace {

using namespace velmor::test;

/// Resident memory of the process in bytes.
long long ResidentBytes()
{
    std::ifstream status("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    status >> pages >> resident;
    return resident * 4096;
}

class tOwningMapList : public tMapDisplayList
{
public:
    ~tOwningMapList() override
    {
        RemoveAllItems();
        RemoveAllLayers();
    }
};

void DrawMillion(benchmark::State& state, bool quality)
{
    const QString path =
        GenerateSurvey(quality ? QStringLiteral("drawq.rvx") : QStringLiteral("draw.rvx"), quality,
                       kMillionPositions, 1906545600);
    const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    double perPosition = 0.0;
    double items = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        auto list = std::make_unique<tOwningMapList>();
        malloc_trim(0);
        const long long before = ResidentBytes();
        state.ResumeTiming();
        tRVXDiskFile file;
        if (!file.Open(path, plat::FileAccess::Read)) {
            state.SkipWithError("the file did not open");
            break;
        }
        tRVXDrawingReader reader(file, *list, system);
        if (reader.Read() != 0) {
            state.SkipWithError("the read failed");
            break;
        }
        state.PauseTiming();
        perPosition = std::max(perPosition, static_cast<double>(ResidentBytes() - before)
                                                / static_cast<double>(kMillionPositions));
        items = static_cast<double>(list->GetItemCount());
        list.reset();
        state.ResumeTiming();
    }
    state.counters["resident_bytes_per_position"] = perPosition;
    state.counters["items"] = items;
}

void BM_DrawMillionPositions(benchmark::State& state)
{
    DrawMillion(state, false);
}
BENCHMARK(BM_DrawMillionPositions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawMillionPositionsWithQuality(benchmark::State& state)
{
    DrawMillion(state, true);
}
BENCHMARK(BM_DrawMillionPositionsWithQuality)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A winding path of 100,000 positions about a metre apart.
std::vector<tPoint3> DensePath()
{
    std::vector<tPoint3> path;
    path.reserve(100000);
    double latitude = 0.9;
    double longitude = 0.08;
    for (int i = 0; i < 100000; ++i) {
        const double heading = 0.5 * std::sin(i / 500.0);
        latitude += std::cos(heading) / 6370000.0;
        longitude += std::sin(heading) / (6370000.0 * std::cos(latitude));
        path.push_back({latitude, longitude, 10.0});
    }
    return path;
}

void BM_OffsetDenseLine(benchmark::State& state)
{
    static const std::vector<tPoint3> path = DensePath();
    const CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(4326);
    const tOffsetVector offset{static_cast<double>(state.range(0)), std::numbers::pi / 2,
                               std::numbers::pi / 2};
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tOffsetLineBuilder builder(false, offset, system);
        for (const tPoint3& point : path) {
            builder.AddPoint(point);
        }
        if (!builder.Run()) {
            state.SkipWithError("the line was not built");
            break;
        }
        benchmark::DoNotOptimize(builder.GetOutput().data());
    }
}
BENCHMARK(BM_OffsetDenseLine)->Arg(10)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return velmor::bench::RunDrawingBenchmarks(argc, argv, [] {
        if (qEnvironmentVariableIsEmpty("VELMOR_BENCH_KEEP")) {
            QDir(BenchFolder()).removeRecursively();
        }
    });
}
