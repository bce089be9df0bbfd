// The Position Properties window stepping through a generated file (roads
// of 100 positions with runs of 25 between them, quality records on every
// position) with the Edit Feature window open beside it, both following the
// selection, on the offscreen platform:
//
// - 10,000 next-position commands (29104) from the first position, across
//   features: the median step < 2 ms.
//
// A table of the figures and their goals ends the run.

#include "BenchMain.h"
#include "BenchManagers.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/file/RVXDataFile.h"
#include "mapview/ui/MapDocument.h"
#include "support/MillionPositionFile.h"
#include "views/ui/query/QueryFeatureView.h"
#include "views/ui/query/QueryPositionView.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

// The file's lines average their positions into fewer vertices: 40,000
// positions give more than the 10,000 steps.
constexpr std::int64_t kFilePositions = 40000;
constexpr std::int64_t kSteps = 10000;
constexpr double kGoalMilliseconds = 2.0;

double& MedianStep()
{
    static double median = 0.0;
    return median;
}

/// The document's managers over the opened file, as the views reach them;
/// the display formats and the time manager as the program's services.
struct tDocument final
    : tBenchManagers
    , tMapDocument
{
    explicit tDocument(const QString& path)
        : tBenchManagers(CtCoordinateSystem::Utm(33, true))
    {
        opened = features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false)
                 == tRVXDataFile::kDone;
    }

    [[nodiscard]] CFeatureManager& GetFeatureManager() const override
    {
        return const_cast<CFeatureManager&>(features);
    }
    [[nodiscard]] CSelectionManager& GetSelectionManager() const override
    {
        return const_cast<CSelectionManager&>(selection);
    }
    [[nodiscard]] CFeatureSymbology& GetSymbology() const override
    {
        return const_cast<CFeatureSymbology&>(symbology);
    }
    [[nodiscard]] CDataCapture& GetDataCapture() const override
    {
        return const_cast<CDataCapture&>(capture);
    }

    bool opened = false;
    CDataCapture capture{features};
    tDisplayFormats formats{hub};
    plat::ServiceScope<tDisplayFormats> formatsScope{formats};
    CTimeManager time{&settings.registry};
    plat::ServiceScope<CTimeManager> timeScope{time};
};

void BM_PositionStepsWithBothWindows(benchmark::State& state)
{
    const QString path =
        GenerateSurvey(QStringLiteral("query-40k.rvx"), true, kFilePositions, 1906545600);
    tDocument document(path);
    if (!document.opened) {
        state.SkipWithError("the generated file did not open");
        return;
    }
    CQueryPositionView positions(document, nullptr);
    CQueryFeatureView feature(document, nullptr);
    (void)positions.OnCreate();
    positions.OnInitialUpdate();
    positions.resize(520, 320);
    positions.show();
    (void)feature.OnCreate();
    feature.OnInitialUpdate();
    feature.resize(540, 560);
    feature.show();
    QCoreApplication::processEvents();

    std::vector<double> steps;
    steps.reserve(kSteps);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        steps.clear();
        positions.RunCommand(CQueryPositionView::kFirstPosition);
        for (std::int64_t i = 0; i < kSteps; ++i) {
            const auto start = std::chrono::steady_clock::now();
            positions.RunCommand(CQueryPositionView::kNextPosition);
            const auto end = std::chrono::steady_clock::now();
            steps.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            if (!positions.GetForm().GetDlgItem(CQueryPositionView::kNextPosition)->isEnabled()) {
                break;
            }
        }
    }
    std::sort(steps.begin(), steps.end());
    MedianStep() = steps.empty() ? 0.0 : steps[steps.size() / 2];
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["median_ms"] = MedianStep();
    positions.OnDestroyView();
    feature.OnDestroyView();
}
BENCHMARK(BM_PositionStepsWithBothWindows)->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintFigures()
{
    std::printf("\n%-52s %12s %10s\n", "figure", "value", "goal");
    std::printf("%-52s %9.3f ms %7s %.0f ms %s\n", "next position, median step (29104)",
                MedianStep(), "<", kGoalMilliseconds,
                MedianStep() < kGoalMilliseconds ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    return velmor::bench::RunDrawingBenchmarks(argc, argv, [] {
        PrintFigures();
        if (qEnvironmentVariableIsEmpty("VELMOR_BENCH_KEEP")) {
            QDir(BenchFolder()).removeRecursively();
        }
    });
}
