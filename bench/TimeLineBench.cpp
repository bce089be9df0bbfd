// The Time Line window's goals on the benches' million-position data files
// (8,000 roads; and the same with a note after every position outside the
// roads, 200,000 note symbols), in a 1920-pixel window fitted to the whole
// file, on the offscreen platform. The window is the time line's own,
// without the program around it.
//
// - The rebuild of the bars (under 1 s) and the heap a bar takes: the
//   difference between the file's window and the window of a tenth of it,
//   per bar, so that what every window holds whatever its bars (its model's
//   drawing buffers, about 1.8 MB at 1920 pixels) is not counted as the
//   bars'. A road is two items, its span and its line, each with its own
//   vector of points, two keys of the list's index, the bar and its key in
//   the model: at most 900 bytes (the items and their points alone are
//   about 500). A note is one symbol item and a key: the file with notes,
//   whose bars are mostly notes, at most 300 bytes a bar.
// - A whole-window drawing, from the invalidation to the drawing thread's
//   "drawing finished" (under 100 ms), median of 20, beside bare QPainter
//   drawing the same bars from precomputed device coordinates (fillRect,
//   drawLine, drawRect, drawImage of the 16 × 16 symbol; RGB32, aliasing
//   off; a symbol on its predecessor's device point drawn once): by the
//   process's CPU time, roads within 1.5× and with notes within 2× at a
//   million positions, both within 2.5× at 100,000 (where a drawing's fixed
//   costs weigh most). Wall time is reported beside it. The two take turns
//   in one loop, so that a machine whose speed changes from second to
//   second slows both alike.
//
// - While the window draws again and again: the largest lateness of a 10 ms
//   timer (at most 30 ms), and the window's close in the middle of a
//   drawing (within 100 ms).
//
// A table of the figures and their goals ends the run. With
// VELMOR_SCREENSHOT_DIR set, the drawn windows are saved there as
// timeline-roads.png and timeline-notes.png.

#include "BenchMain.h"
#include "BenchManagers.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/file/RVXDataFile.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/RedrawPortView.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/FillStyle.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "platform/kernel/DeletionThread.h"
#include "support/MillionPositionFile.h"
#include "views/timeline/TimeLineModel.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

constexpr int kWidth = 1920;
constexpr int kDrawings = 20;

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// A figure in wall milliseconds and, where measured, in milliseconds of
/// the process's CPU time (negative where not).
struct tFigure
{
    std::string what;
    double value;
    std::string goal;
    double cpu = -1.0;
};
std::vector<tFigure>& Figures()
{
    static std::vector<tFigure> figures;
    return figures;
}

QString FilePath(bool notes, std::int64_t positions = kMillionPositions)
{
    const QString name = QStringLiteral("timeline-%1-%2.rvx")
                             .arg(QLatin1String(notes ? "notes" : "roads"))
                             .arg(positions);
    return notes ? GenerateSurveyWithNotes(name, positions)
                 : GenerateSurvey(name, false, positions, 1906545600);
}

/// The document's managers over the opened file, the time-line settings
/// and the window; the window is made by Open.
struct tDocument : tBenchManagers
{
    explicit tDocument(const QString& path)
        : tBenchManagers(CtCoordinateSystem::Utm(31, true))
    {
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        symbology.ApplyLibraryDefaults(library);
        opened = features.GetDataFile().Open(path, nullptr, tRVXDataFile::kReadWrite, false)
                 == tRVXDataFile::kDone;
    }
    ~tDocument()
    {
        window.reset();
        features.GetDataFile().DoClose();
    }
    tDocument(const tDocument&) = delete;
    tDocument& operator=(const tDocument&) = delete;

    /// The window shown at its width; its bars made (the rebuild, timed in
    /// seconds) and fitted to the file.
    double Open(std::size_t& heapBytes)
    {
        window = std::make_unique<CTimeLineWindow>(
            tTimeLineDocument{features, capture, symbology, selection, &time}, settings, nullptr);
        window->resize(kWidth, CTimeLineWindow::GetRequiredClientHeight());
        window->show();
        QCoreApplication::processEvents();
        // The feature manager's cache fills with the first walk over the
        // features: walked once before, so that the heap counted is the
        // bars'.
        {
            tFeatureIterator walk(features);
            for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            }
        }
        // The bars of the windows closed before are freed on the deletion
        // thread: done with, so that they are not counted off these.
        plat::WaitForDeletions();
        const std::size_t before = mallinfo2().uordblks;
        QElapsedTimer clock;
        clock.start();
        window->Start();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        heapBytes = mallinfo2().uordblks - before;
        return seconds;
    }
    /// The whole window drawn again; the seconds to "drawing finished", or
    /// -1; the process's CPU milliseconds meanwhile in `cpuMs`.
    double Redraw(double* cpuMs = nullptr) const
    {
        const int before = window->GetFinishedDrawings();
        const velmor::bench::tStopwatch watch;
        QElapsedTimer clock;
        clock.start();
        window->InvalidatePixels({});
        // The drawing's end is a posted message, which wakes the wait: a
        // timer only bounds it, and does not wake the program meanwhile.
        QTimer bound;
        bound.start(1000);
        while (window->GetFinishedDrawings() == before) {
            if (clock.elapsed() > 60000) {
                return -1.0;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (cpuMs != nullptr) {
            *cpuMs = watch.CpuMs();
        }
        return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    }

    CTimeManager time{nullptr};
    plat::ServiceScope<CTimeManager> timeScope{time};
    CDataCapture capture{features};
    tTimeLineSettings settings;
    bool opened = false;
    std::unique_ptr<CTimeLineWindow> window;
};

bool OpenWindow(benchmark::State& state, tDocument& document, double& seconds, std::size_t& heap)
{
    if (!document.opened) {
        state.SkipWithError("the file did not open");
        return false;
    }
    seconds = document.Open(heap);
    if (!document.window->HasTimeRange() || document.Redraw() < 0.0) {
        state.SkipWithError("the Time Line did not draw");
        return false;
    }
    return true;
}

const char* Name(bool notes)
{
    return notes ? "with notes" : "roads";
}

/// The kind and size of a drawing's file, as the figures name it.
std::string SizedName(bool notes, std::int64_t positions)
{
    return std::string(Name(notes)) + (positions >= kMillionPositions ? ", 1 M" : ", 100 k");
}

/// The heap the window's start took and its bars, on the file of the
/// given size; false after an error.
bool StartHeap(benchmark::State& state,
               bool notes,
               std::int64_t positions,
               double& seconds,
               std::size_t& heap,
               std::size_t& bars)
{
    tDocument document(FilePath(notes, positions));
    if (!OpenWindow(state, document, seconds, heap)) {
        return false;
    }
    bars = document.window->GetModel()->GetBarCount();
    return true;
}

void Rebuild(benchmark::State& state, bool notes)
{
    std::vector<double> times;
    double perBar = 0.0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        double seconds = 0.0;
        std::size_t heap = 0;
        std::size_t bars = 0;
        double tenthSeconds = 0.0;
        std::size_t tenthHeap = 0;
        std::size_t tenthBars = 0;
        if (!StartHeap(state, notes, kMillionPositions / 10, tenthSeconds, tenthHeap, tenthBars)
            || !StartHeap(state, notes, kMillionPositions, seconds, heap, bars)) {
            break;
        }
        times.push_back(seconds * 1000.0);
        // What every window holds whatever its bars drops out of the
        // difference.
        perBar = bars > tenthBars && heap > tenthHeap
                     ? static_cast<double>(heap - tenthHeap) / static_cast<double>(bars - tenthBars)
                     : 0.0;
        state.counters["bars"] = static_cast<double>(bars);
        state.counters["window_bytes_per_bar"] =
            bars > 0 ? static_cast<double>(heap) / static_cast<double>(bars) : 0.0;
        state.SetIterationTime(seconds);
    }
    state.counters["median_ms"] = Median(times);
    state.counters["bytes_per_bar"] = perBar;
    Figures().push_back(
        {std::string("rebuild, ") + Name(notes) + " (ms)", Median(times), "< 1000"});
    Figures().push_back({std::string("heap per bar, ") + Name(notes) + " (bytes)", perBar,
                         notes ? "<= 300" : "<= 900"});
}

void BM_TimeLineRebuildRoads(benchmark::State& state)
{
    Rebuild(state, false);
}
BENCHMARK(BM_TimeLineRebuildRoads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TimeLineRebuildWithNotes(benchmark::State& state)
{
    Rebuild(state, true);
}
BENCHMARK(BM_TimeLineRebuildWithNotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// What bare QPainter draws of the bars, in device pixels.
struct tBareBars
{
    std::vector<QRect> filled;    // spans: filled and outlined
    std::vector<QRect> hollow;    // area markers: outlined
    std::vector<QLine> lines;     // line markers
    std::vector<QPoint> symbols;  // symbols' hot spots, each once on its point
};

tBareBars CollectBars(const tTimeLineModel& model)
{
    tBareBars bars;
    const tMatrix full = model.GetPortView().GetViewport()->GetFull();
    const auto device = [&full](const QPointF& p) {
        return full.TransformPoint(p.x(), p.y()).toPoint();
    };
    std::vector<tItem*> items;
    model.GetDisplayList().CollectItems(items, nullptr, nullptr);
    QPoint previous(-100000, -100000);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        tItem* item = *it;
        if (auto* symbol = dynamic_cast<tSymbolItem*>(item)) {
            const tPoint3 p = symbol->GetPosition();
            const QPoint at = device(QPointF(p.x, p.y));
            if (at != previous) {
                bars.symbols.push_back(at);
                previous = at;
            }
        } else if (auto* polygon = dynamic_cast<tFilledPolylineItem*>(item)) {
            const tPoint2Vector& points = polygon->GetPoints();
            const QRect rect = QRect(device(points[1]), device(points[3])).normalized();
            const bool hollow = polygon->GetFillStyle() != nullptr
                                && polygon->GetFillStyle()->QueryType(kHollowFillStyle) != nullptr;
            (hollow ? bars.hollow : bars.filled).push_back(rect);
        } else if (auto* line = dynamic_cast<tLineStringItem*>(item)) {
            const tPoint2Vector& points = line->GetPoints();
            bars.lines.emplace_back(device(points.front()), device(points.back()));
        }
    }
    return bars;
}

/// The bars drawn by bare QPainter into the image; its wall milliseconds,
/// the process's CPU milliseconds meanwhile in `cpuMs`.
double DrawBare(const tBareBars& bars, QImage& image, const QImage& symbol, double& cpuMs)
{
    const velmor::bench::tStopwatch watch;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    for (const QRect& rect : bars.filled) {
        painter.fillRect(rect, Qt::black);
        painter.drawRect(rect);
    }
    for (const QRect& rect : bars.hollow) {
        painter.drawRect(rect);
    }
    painter.setPen(QPen(Qt::black, 2));
    for (const QLine& line : bars.lines) {
        painter.drawLine(line);
    }
    for (const QPoint& at : bars.symbols) {
        painter.drawImage(at - QPoint(7, 7), symbol);
    }
    painter.end();
    cpuMs = watch.CpuMs();
    return watch.WallMs();
}

void Draw(benchmark::State& state, bool notes)
{
    const std::int64_t positions = state.range(0);
    tDocument document(FilePath(notes, positions));
    double seconds = 0.0;
    std::size_t heap = 0;
    if (!OpenWindow(state, document, seconds, heap)) {
        return;
    }
    // The floor's bars, image and symbol, and its first drawing untimed
    // as the window's was.
    const tBareBars bars = CollectBars(*document.window->GetModel());
    QImage symbol(16, 16, QImage::Format_RGB32);
    symbol.fill(Qt::black);
    QImage image(document.window->GetClientSize(), QImage::Format_RGB32);
    double bareCpuMs = 0.0;
    (void)DrawBare(bars, image, symbol, bareCpuMs);
    std::vector<double> times;
    std::vector<double> cpu;
    std::vector<double> bareTimes;
    std::vector<double> bareCpu;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        double cpuMs = 0.0;
        const double took = document.Redraw(&cpuMs);
        if (took < 0.0) {
            state.SkipWithError("the drawing did not finish");
            break;
        }
        times.push_back(took * 1000.0);
        cpu.push_back(cpuMs);
        state.SetIterationTime(took);
        bareTimes.push_back(DrawBare(bars, image, symbol, bareCpuMs));
        bareCpu.push_back(bareCpuMs);
    }
    state.counters["median_ms"] = Median(times);
    state.counters["cpu_median_ms"] = Median(cpu);
    state.counters["bare_cpu_median_ms"] = Median(bareCpu);
    state.counters["spans"] = static_cast<double>(bars.filled.size());
    state.counters["symbols"] = static_cast<double>(bars.symbols.size());
    Figures().push_back({"window drawing, " + SizedName(notes, positions) + " (ms)", Median(times),
                         "< 100", Median(cpu)});
    Figures().push_back({"bare QPainter, same bars, " + SizedName(notes, positions) + " (ms)",
                         Median(bareTimes), "the floor", Median(bareCpu)});
    // With VELMOR_SCREENSHOT_DIR: the window as last drawn, to look at.
    if (const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        (void)document.window->grab().save(
            QDir(folder).filePath(QStringLiteral("timeline-%1-%2.png")
                                      .arg(QLatin1String(notes ? "notes" : "roads"))
                                      .arg(positions)));
    }
}

void BM_TimeLineDrawRoads(benchmark::State& state)
{
    Draw(state, false);
}
BENCHMARK(BM_TimeLineDrawRoads)
    ->Arg(kMillionPositions)
    ->Arg(kMillionPositions / 10)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kDrawings);

void BM_TimeLineDrawWithNotes(benchmark::State& state)
{
    Draw(state, true);
}
BENCHMARK(BM_TimeLineDrawWithNotes)
    ->Arg(kMillionPositions)
    ->Arg(kMillionPositions / 10)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kDrawings);

/// A 10 ms timer's largest lateness over twenty whole-window drawings.
void Lateness(benchmark::State& state, bool notes)
{
    tDocument document(FilePath(notes));
    double seconds = 0.0;
    std::size_t heap = 0;
    if (!OpenWindow(state, document, seconds, heap)) {
        return;
    }
    double latest = 0.0;
    QElapsedTimer since;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (since.isValid()) {
            latest = std::max(latest, static_cast<double>(since.nsecsElapsed()) * 1e-6 - 10.0);
        }
        since.restart();
    });
    timer.start(10);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (int i = 0; i < kDrawings; ++i) {
            if (document.Redraw() < 0.0) {
                state.SkipWithError("the drawing did not finish");
                break;
            }
        }
    }
    state.counters["latest_ms"] = latest;
    Figures().push_back(
        {std::string("10 ms timer, largest lateness, ") + Name(notes) + " (ms)", latest, "<= 30"});
}

void BM_TimeLineTimerRoads(benchmark::State& state)
{
    Lateness(state, false);
}
BENCHMARK(BM_TimeLineTimerRoads)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TimeLineTimerWithNotes(benchmark::State& state)
{
    Lateness(state, true);
}
BENCHMARK(BM_TimeLineTimerWithNotes)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The window's close in the middle of a drawing: the model's thread
/// stopped, its bars and items handed to the deletion thread (which frees
/// them meanwhile), the window deleted.
void CloseMidDrawing(benchmark::State& state, bool notes)
{
    std::vector<double> times;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        tDocument document(FilePath(notes));
        double seconds = 0.0;
        std::size_t heap = 0;
        if (!OpenWindow(state, document, seconds, heap)) {
            break;
        }
        document.window->InvalidatePixels({});
        QCoreApplication::processEvents();  // the paint queues the drawing
        const auto start = std::chrono::steady_clock::now();
        document.window.reset();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count() * 1000.0);
        state.SetIterationTime(took.count());
    }
    const double longest = times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
    state.counters["longest_ms"] = longest;
    Figures().push_back(
        {std::string("close mid-drawing, longest, ") + Name(notes) + " (ms)", longest, "<= 100"});
}

void BM_TimeLineCloseRoads(benchmark::State& state)
{
    CloseMidDrawing(state, false);
}
BENCHMARK(BM_TimeLineCloseRoads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TimeLineCloseWithNotes(benchmark::State& state)
{
    CloseMidDrawing(state, true);
}
BENCHMARK(BM_TimeLineCloseWithNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintFigures()
{
    std::printf("\n%-52s %10s %10s   %s\n", "Time Line, 1920 px", "wall", "cpu", "goal");
    for (const tFigure& figure : Figures()) {
        velmor::bench::PrintFigureRow(figure.what, figure.value, figure.cpu, figure.goal);
    }
    const auto find = [](const std::string& start) -> const tFigure* {
        for (const tFigure& figure : Figures()) {
            if (figure.what.rfind(start, 0) == 0) {
                return &figure;
            }
        }
        return nullptr;
    };
    // The goals hold for CPU time; the wall ratio is shown beside it.
    for (const std::int64_t positions : {kMillionPositions, kMillionPositions / 10}) {
        for (const bool notes : {false, true}) {
            const std::string name = SizedName(notes, positions);
            const tFigure* drawn = find("window drawing, " + name + " ");
            const tFigure* bare = find("bare QPainter, same bars, " + name + " ");
            const char* goal = positions < kMillionPositions ? "<= 2.5" : notes ? "<= 2" : "<= 1.5";
            if (drawn != nullptr && bare != nullptr && bare->value > 0.0 && bare->cpu > 0.0) {
                std::printf("%-52s %10.2f %10.2f   %s (cpu)\n",
                            ("drawing / bare QPainter, " + name).c_str(),
                            drawn->value / bare->value, drawn->cpu / bare->cpu, goal);
            }
        }
    }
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
