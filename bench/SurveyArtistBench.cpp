// The survey artist's full rebuild (what opening the Map window over an open
// file does) of the benches' million-position data file: every feature's
// drawable made from its positions, converted to display coordinates
// feature by feature, in UTM zone 33 north and in geographic coordinates.
// The file lies in zone 33 (its reference point at 0.26 radians east, about
// 14.9°). Counters: the resident memory the rebuild added per position,
// beyond the open file, and the drawables made. Once more with a quality
// record before every position, so that every vertex has a radius.

#include "BenchMain.h"
#include "BenchManagers.h"
#include "comui/app/LibraryServices.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/artists/ArtistHost.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/SurveyArtist.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/NamedLinearFeature.h"
#include "mapview/symbology/SymbolSet.h"
#include "support/MillionPositionFile.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>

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

/// The artist's host without a view: nothing is shown.
class tNoView final : public tArtistHost
{
public:
    void OnArtistAdded(tLarunArtist* /*artist*/, bool /*fit*/) override {}
    void OnArtistRemoved(tLarunArtist* /*artist*/) override {}
    void RedrawRect(const plat::RECT& /*rect*/) override {}
    void InvalidateView(bool /*erase*/) override {}
    void CloseMapWindow() override {}
};

/// The settings hub in a folder of its own, the Road styled as a joined
/// line, and the document's managers over the opened file.
struct tDocument : tBenchManagers
{
    explicit tDocument(bool geographic)
        : tBenchManagers(geographic ? CtCoordinateSystem::FromEpsg(4326)
                                    : CtCoordinateSystem::Utm(33, true))
    {
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        auto road = std::make_unique<tNamedLinearFeature>();
        road->SetName(QStringLiteral("Road"));
        road->SetJoinPositions(true);
        library.GetStyles().PushBack(std::move(road));
        (void)library.Save();
        // The runs outside features take the library's default line.
        symbology.ApplyLibraryDefaults(library);
    }

    tNoView host;
};

void Populate(benchmark::State& state, bool geographic, bool quality = false)
{
    const QString path =
        GenerateSurvey(quality ? QStringLiteral("zone33q.rvx") : QStringLiteral("zone33.rvx"),
                       quality, kMillionPositions, 1906545600, 0.26);
    tDocument document(geographic);
    if (document.features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false)
        != tRVXDataFile::kDone) {
        state.SkipWithError("the file did not open");
        return;
    }
    const std::size_t boxesBefore = document.settings.boxes.Boxes().size();
    double perPosition = 0.0;
    double drawables = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        tMapDisplayList list;
        malloc_trim(0);
        const long long before = ResidentBytes();
        state.ResumeTiming();
        {
            CSurveyArtist artist(document.features, document.selection, document.symbology,
                                 document.host, list);
            if (!artist.Activate(true)) {
                state.SkipWithError("the rebuild failed");
                break;
            }
            state.PauseTiming();
            perPosition = std::max(perPosition, static_cast<double>(ResidentBytes() - before)
                                                    / static_cast<double>(kMillionPositions));
            drawables = static_cast<double>(list.GetItemCount());
            artist.Deactivate();
        }
        state.ResumeTiming();
    }
    if (document.settings.boxes.Boxes().size() != boxesBefore) {
        state.SkipWithError(qPrintable(document.settings.boxes.Boxes().back().text));
    }
    state.counters["resident_bytes_per_position"] = perPosition;
    state.counters["drawables"] = drawables;
    document.features.GetDataFile().DoClose();
}

void BM_PopulateMillionPositionsUtm33(benchmark::State& state)
{
    Populate(state, false);
}
BENCHMARK(BM_PopulateMillionPositionsUtm33)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PopulateMillionPositionsGeographic(benchmark::State& state)
{
    Populate(state, true);
}
BENCHMARK(BM_PopulateMillionPositionsGeographic)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every position with a quality record: a precision radius each, in degrees
// of longitude by the geodesic due east in the geographic system.
void BM_PopulateMillionPositionsWithRadiiUtm33(benchmark::State& state)
{
    Populate(state, false, true);
}
BENCHMARK(BM_PopulateMillionPositionsWithRadiiUtm33)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PopulateMillionPositionsWithRadiiGeographic(benchmark::State& state)
{
    Populate(state, true, true);
}
BENCHMARK(BM_PopulateMillionPositionsWithRadiiGeographic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return velmor::bench::RunDrawingBenchmarks(argc, argv, [] {
        if (qEnvironmentVariableIsEmpty("VELMOR_BENCH_KEEP")) {
            QDir(BenchFolder()).removeRecursively();
        }
    });
}
