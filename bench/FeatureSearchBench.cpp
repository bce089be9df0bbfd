// The feature searches' goals on the benches' generated data files, on the
// offscreen platform:
//
// - the million-position file (about 8,000 roads with a width and a name,
//   and as many runs between them): counting the roads of one width, and a
//   Find that meets no feature and walks the whole file, each < 200 ms;
// - a file of 1,000 roads with the Map window open (the artist manager
//   attached to a buffered view and drawn): deleting the 1,000 matches, as
//   Delete Features does after its question, < 3 s.
//
// A table of the figures and their goals ends the run.

#include "BenchMain.h"
#include "BenchManagers.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryAttribute.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/file/RVXDataFile.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/MapViewLink.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/artists/SurveyArtist.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "support/MillionPositionFile.h"
#include "views/search/FeatureSearch.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr std::int64_t kThousandRoads = std::int64_t{1000} * 125;  // 25 outside, 100 in each road

struct tFigure
{
    std::string what;
    double value;
    // Only text for the table: PrintFigures sets it beside the value and compares nothing, so a
    // missed goal does not fail the run.
    std::string goal;
};
// Collects one row from each benchmark that gets as far as its end, in the order they run, until
// PrintFigures reads them.
std::vector<tFigure>& Figures()
{
    static std::vector<tFigure> figures;
    return figures;
}

// Takes a copy, so sorting leaves the caller's times in their order. Five times give the third
// smallest, three the second; an even number gives the upper of the middle two, and no times at
// all give 0.
double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The artist-view widget over a buffered view of two buffers, linked to
/// the artist manager as the Map view links itself.
class tMapWidget final : public CArtistViewWidget
{
public:
    tMapWidget()
    {
        // The raw pointer is taken before the move, because SetView receives the ownership and the
        // local pointer is empty afterwards.
        auto view = std::make_unique<tBufferedArtistView>(*this, 2);
        m_view = view.get();
        SetView(std::move(view));
    }
    [[nodiscard]] tBufferedArtistView& GetBufferedView() const { return *m_view; }

private:
    // Not owned: it points at the view handed to SetView and is good only as long as the base
    // class keeps that view.
    tBufferedArtistView* m_view = nullptr;
};

class tMapWindow final : public tMapViewLink
{
public:
    tMapWindow()
    {
        m_widget.resize(kWidth, kHeight);
        m_widget.show();
        // Lets the pending show and resize events through before the view reads its client
        // rectangle and takes its device.
        QCoreApplication::processEvents();
        m_widget.GetBufferedView().UpdateClientRect();
        m_widget.GetBufferedView().TakeWindowDevice();
    }
    tBufferedArtistView& GetArtistView() override { return m_widget.GetBufferedView(); }
    [[nodiscard]] bool HasMapData() const override
    {
        // A single layer does not count as map data; it takes two or more.
        return m_widget.GetBufferedView().LayerCount() > 1;
    }
    bool OnCoordinateSystemChanged() override { return true; }
    void FollowSelection() override {}

private:
    tMapWidget m_widget;
};

/// The document's managers over an opened file, and the search.
struct tDocument : tBenchManagers
{
    // Applies the library's defaults before the file is opened, then picks the first feature type
    // and its first attribute as the road and its width. A failure does not throw: it leaves
    // opened false or the pointers null, which Usable checks before a benchmark goes on.
    explicit tDocument(const QString& path)
        : tBenchManagers(CtCoordinateSystem::Utm(33, true))
    {
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        symbology.ApplyLibraryDefaults(library);
        opened = features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false)
                 == tRVXDataFile::kDone;
        const tDataDictionary& dictionary = features.GetDataFile().GetDataDictionary();
        road = dictionary.GetFeatureTypeAt(0);
        width = road != nullptr ? road->GetFirstAttribute() : nullptr;
    }
    ~tDocument()
    {
        // Runs in the destructor's body, when the window and the managers all still exist; the
        // members are destroyed only after it.
        artists.DetachView(false);
        features.GetDataFile().DoClose();
    }
    tDocument(const tDocument&) = delete;
    tDocument& operator=(const tDocument&) = delete;

    [[nodiscard]] tAttributeSearch::tCriteria Width(const char* value) const
    {
        return {road, width, 1, QString::fromLatin1(value), -1};
    }
    // Attaches the artists to a new window and waits until the map is drawn, so that a deletion
    // timed afterwards meets a finished view. The watch is set up and cleared before the redraw is
    // requested, so it is already in place when drawing starts. False means that a step failed.
    bool OpenWindow()
    {
        window = std::make_unique<tMapWindow>();
        if (!artists.AttachView(*window)) {
            return false;
        }
        CSurveyArtist* survey = artists.GetSurveyArtist();
        if (survey == nullptr || !watch.Watch(window->GetArtistView(), *survey)) {
            return false;
        }
        watch.Clear();
        window->GetArtistView().MarkAllPending();
        artists.InvalidateView(true);
        return watch.WaitForDrawn();
    }

    // Built from managers of the base class, which is complete before any member here is
    // initialised.
    CArtistManager artists{features, selection, symbology};
    tAttributeSearch search{features, selection, nullptr};
    const tDictionaryFeatureType* road = nullptr;
    const tDictionaryAttribute* width = nullptr;
    bool opened = false;
    MapDrawnWatch watch;
    // Declared last and therefore destroyed first, before the artists; the destructor has detached
    // them by then.
    std::unique_ptr<tMapWindow> window;
};

// Both million-position benchmarks come here, so they ask for the same survey with the same
// arguments.
QString MillionPath()
{
    return GenerateSurvey(QStringLiteral("search-million.rvx"), false, kMillionPositions,
                          1906545600, 0.26);
}

// Testing width covers road as well, since width is set only when a road type was found.
bool Usable(benchmark::State& state, const tDocument& document)
{
    if (!document.opened || document.width == nullptr) {
        state.SkipWithError("the file did not open with its roads");
        return false;
    }
    return true;
}

void BM_CountMatches(benchmark::State& state)
{
    tDocument document(MillionPath());
    if (!Usable(state, document)) {
        return;
    }
    std::vector<double> times;
    std::int32_t count = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // Only the search call lies between the two clock readings. The table gets milliseconds,
        // while SetIterationTime expects seconds: 0.15 s is stored as 150.
        const auto start = std::chrono::steady_clock::now();
        const tOptionalString error =
            document.search.CountMatches(document.Width("4.5"), false, count);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (error.IsSet()) {
            state.SkipWithError("the criteria were refused");
            break;
        }
        times.push_back(took.count() * 1000.0);
        state.SetIterationTime(took.count());
    }
    state.counters["matches"] = count;
    Figures().push_back({"count of 8,000 matches, million positions (ms)", Median(times), "< 200"});
}
// With manual time the library reports what SetIterationTime was given, not the whole loop body.
BENCHMARK(BM_CountMatches)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FruitlessFind(benchmark::State& state)
{
    tDocument document(MillionPath());
    if (!Usable(state, document)) {
        return;
    }
    std::vector<double> times;
    // A count stores the criteria; Find then walks every feature in vain.
    std::int32_t count = 0;
    (void)document.search.CountMatches(document.Width("9"), false, count);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // Starts as true, so a Find that never set it would end the benchmark as an error and not
        // pass for a fruitless search.
        bool found = true;
        const auto start = std::chrono::steady_clock::now();
        (void)document.search.Find(tFeatureSearch::kFirst, found, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (found) {
            state.SkipWithError("the search found a feature");
            break;
        }
        times.push_back(took.count() * 1000.0);
        state.SetIterationTime(took.count());
    }
    Figures().push_back({"fruitless Find, million positions (ms)", Median(times), "< 200"});
}
BENCHMARK(BM_FruitlessFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteThousandWithMapOpen(benchmark::State& state)
{
    tDocument document(GenerateSurvey(QStringLiteral("search-thousand.rvx"), false, kThousandRoads,
                                      1906545600, 0.26));
    if (!Usable(state, document)) {
        return;
    }
    if (!document.OpenWindow()) {
        state.SkipWithError("the Map window did not draw");
        return;
    }
    std::vector<double> times;
    std::int32_t deleted = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // Counted anew in each pass, ahead of the clock, because DeleteMatches is given the number
        // along with the criteria.
        std::int32_t count = 0;
        (void)document.search.CountMatches(document.Width("4.5"), false, count);
        const auto start = std::chrono::steady_clock::now();
        (void)document.search.DeleteMatches(document.Width("4.5"), count);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        deleted = count;
        times.push_back(took.count() * 1000.0);
        state.SetIterationTime(took.count());
        // Restoring gives the next pass the same roads to delete. It comes after the iteration's
        // time is set, so it adds nothing to the figure.
        state.PauseTiming();
        (void)document.search.RestoreMatches(document.Width("4.5"), count);
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
    Figures().push_back({"delete 1,000 matches, Map window open (ms)", Median(times), "< 3000"});
}
BENCHMARK(BM_DeleteThousandWithMapOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Prints the rows under a heading with the same column widths, then removes the bench folder with
// all its contents.
void PrintFigures()
{
    std::printf("\n%-52s %10s   %s\n", "Feature searches", "figure", "goal");
    for (const tFigure& figure : Figures()) {
        std::printf("%-52s %10.1f   %s\n", figure.what.c_str(), figure.value, figure.goal.c_str());
    }
    QDir(BenchFolder()).removeRecursively();
}

}  // namespace

int main(int argc, char** argv)
{
    // PrintFigures is passed on and not called here, because the table has no rows until the
    // benchmarks have run.
    return velmor::bench::RunDrawingBenchmarks(argc, argv, PrintFigures);
}
