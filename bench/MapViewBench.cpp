// The Map window's goals on the benches' million-position data file, in a
// 1920 × 1080 window on the offscreen platform. The window is the Map
// view's own parts without the program around them: the buffered artist
// view of two buffers in an artist-view widget, the document's artist
// manager attached to it with the survey artist over the open file.
//
// - A pan to the composed window picture (the survey layer's "drawing
//   finished"), median of 20, beside bare QPainter drawing the same
//   points (one QTransform, one drawPolyline per line, a 1-pixel cosmetic
//   pen, aliasing off, an RGB32 image): the library's default styles
//   (roads joined, circles hidden), then with the roads' vertex markers and
//   the precision circles shown; the default styles also on a file of
//   100,000 positions, where a pan's fixed costs weigh most. The floor of
//   the markers and circles stamps a dot and a ring wherever the program
//   draws one in a drawing of the window. Goals by the process's CPU time
//   (wall time beside it): within 1.2× bare QPainter at a million
//   positions, 2× at 100,000, and 1.5× the stamped floor.
// - While the file draws with markers and circles: the largest lateness of
//   a 10 ms timer, a resize's time on the user-interface thread and the
//   longest wait of that thread for the drawing thread's lock, and how long
//   the window's close takes in the middle of a drawing (the artists let
//   go, the window deleted).
//
// A table of the figures and their goals ends the run. With
// VELMOR_SCREENSHOT_DIR set, the composed windows of the pans are saved
// there as map-default-<positions>.png and map-marks-<positions>.png.

#include "BenchMain.h"
#include "BenchManagers.h"
#include "app/MapStyleCommands.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/CommonSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/PortView.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/MapDrawnWatch.h"
#include "mapview/MapViewLink.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/artists/MapPolylineItem.h"
#include "mapview/artists/SurveyArtist.h"
#include "mapview/symbology/FeatureLibrary.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "support/MillionPositionFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPans = 20;

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The figures of the run, printed as a table at its end: wall
/// milliseconds and, where measured, milliseconds of the process's CPU time
/// (negative where not).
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

/// The artist-view widget over a buffered view of two buffers, as the Map
/// view makes its window.
class tMapWidget final : public CArtistViewWidget
{
public:
    tMapWidget()
    {
        auto view = std::make_unique<tBufferedArtistView>(*this, 2);
        m_view = view.get();
        SetView(std::move(view));
    }
    [[nodiscard]] tBufferedArtistView& GetBufferedView() const { return *m_view; }
    /// The window's picture as it paints it.
    [[nodiscard]] QPixmap Grab() { return grab(); }

private:
    tBufferedArtistView* m_view = nullptr;
};

/// The window linked to the artist manager as the Map view links itself.
class tMapWindow final : public tMapViewLink
{
public:
    tMapWindow()
    {
        tBufferedArtistView& view = m_widget.GetBufferedView();
        // The Map view's margins: 5 % of the smaller side plus 8.
        view.SetMargins(kHeight / 20 + 8, kHeight / 20 + 8);
        m_widget.resize(kWidth, kHeight);
        m_widget.show();
        QCoreApplication::processEvents();
        view.UpdateClientRect();
        view.TakeWindowDevice();
    }
    tBufferedArtistView& GetArtistView() override { return m_widget.GetBufferedView(); }
    [[nodiscard]] bool HasMapData() const override
    {
        return m_widget.GetBufferedView().LayerCount() > 1;
    }
    bool OnCoordinateSystemChanged() override { return true; }
    void FollowSelection() override {}
    [[nodiscard]] tMapWidget& GetWidget() { return m_widget; }

private:
    tMapWidget m_widget;
};

/// The settings hub in a folder of its own, in zone 33 north where the
/// file lies, and the document's managers over the opened file; the Map
/// window attached to its artist manager.
struct tDocument : tBenchManagers
{
    explicit tDocument(const QString& path)
        : tBenchManagers(CtCoordinateSystem::Utm(33, true))
    {
        CFeatureLibrary library;
        (void)library.Load(nullptr);
        symbology.ApplyLibraryDefaults(library);
        tRVXDataFile& file = features.GetDataFile();
        opened = file.Open(path, nullptr, tRVXDataFile::kReadWrite, false) == tRVXDataFile::kDone;
    }
    ~tDocument()
    {
        artists.DetachView(false);
        features.GetDataFile().DoClose();
    }
    tDocument(const tDocument&) = delete;
    tDocument& operator=(const tDocument&) = delete;

    /// What the style commands do: the roads' positions not joined (a
    /// marker at each) and the precision circles shown.
    bool ShowMarkersAndCircles()
    {
        return SetRoadPositionsJoined(symbology, false)
               && SetPrecisionCirclesVisible(symbology, true);
    }
    /// The window made and attached: the survey artist's full rebuild and
    /// the first drawing, waited for.
    bool OpenWindow()
    {
        window = std::make_unique<tMapWindow>();
        if (!artists.AttachView(*window)) {
            return false;
        }
        CSurveyArtist* survey = artists.GetSurveyArtist();
        return survey != nullptr && watch.Watch(window->GetArtistView(), *survey) && Redraw();
    }
    /// The whole window to be erased and drawn again.
    void AskRedraw()
    {
        watch.Clear();
        window->GetArtistView().MarkAllPending();
        artists.InvalidateView(true);
    }
    /// The whole window erased and drawn again; true once drawn.
    bool Redraw()
    {
        AskRedraw();
        return watch.WaitForDrawn();
    }
    /// The view moved by the pixels as the pan tool moves it; the seconds
    /// to the composed picture, and the process's CPU milliseconds
    /// meanwhile in `cpuMs`.
    double Pan(int dx, int dy, double* cpuMs = nullptr)
    {
        tBufferedArtistView& view = window->GetArtistView();
        watch.Clear();
        const velmor::bench::tStopwatch stopwatch;
        QElapsedTimer clock;
        clock.start();
        view.OnViewChanged();
        view.SetView(view.GetViewWorldExtents(),
                     view.DeviceRectToView(dx, dy, kWidth + dx, kHeight + dy), 0.0);
        if (!watch.WaitForDrawn()) {
            return -1.0;
        }
        if (cpuMs != nullptr) {
            *cpuMs = stopwatch.CpuMs();
        }
        return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    }
    /// The window let go of, as its close does.
    void CloseWindow()
    {
        artists.DetachView(false);
        window.reset();
    }

    CArtistManager artists{features, selection, symbology};
    bool opened = false;
    MapDrawnWatch watch;
    std::unique_ptr<tMapWindow> window;
};

QString SurveyPath(std::int64_t positions = kMillionPositions)
{
    return GenerateSurvey(QStringLiteral("zone33q-%1.rvx").arg(positions), true, positions,
                          1906545600, 0.26);
}

/// The size of a file as the figures name it.
std::string SizeName(std::int64_t positions)
{
    return positions >= kMillionPositions ? "1 M" : "100 k";
}

/// The document's file open, with the markers and circles shown when asked,
/// and its window made and drawn; false, with the bench's error, otherwise.
bool OpenMap(benchmark::State& state, tDocument& document, bool markersAndCircles)
{
    if (!document.opened) {
        state.SkipWithError("the file did not open");
        return false;
    }
    if (markersAndCircles && !document.ShowMarkersAndCircles()) {
        state.SkipWithError("the styles could not be changed");
        return false;
    }
    if (!document.OpenWindow()) {
        state.SkipWithError("the Map window did not draw");
        return false;
    }
    return true;
}

/// Pans of ±8 pixels, one way and back, each timed to the composed
/// picture; the median in milliseconds.
void PanMedian(benchmark::State& state, bool markersAndCircles, const char* name)
{
    const std::int64_t positions = state.range(0);
    tDocument document(SurveyPath(positions));
    if (!OpenMap(state, document, markersAndCircles)) {
        return;
    }
    std::vector<double> times;
    std::vector<double> cpu;
    int step = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const int d = step++ % 2 == 0 ? 8 : -8;
        double cpuMs = 0.0;
        const double seconds = document.Pan(d, d / 2, &cpuMs);
        if (seconds < 0.0) {
            state.SkipWithError("the pan did not draw");
            break;
        }
        times.push_back(seconds * 1000.0);
        cpu.push_back(cpuMs);
        state.SetIterationTime(seconds);
    }
    state.counters["median_ms"] = Median(times);
    state.counters["cpu_median_ms"] = Median(cpu);
    // The target holds for the default styles; markers and circles are
    // reported.
    Figures().push_back(
        {std::string("pan to picture, ") + name + ", " + SizeName(positions) + " (ms)",
         Median(times), markersAndCircles ? "reported" : "< 100", Median(cpu)});
    // With VELMOR_SCREENSHOT_DIR: the window as last composed, to look at.
    if (const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        (void)document.window->GetWidget().Grab().save(
            QDir(folder).filePath(QStringLiteral("map-%1-%2.png")
                                      .arg(QLatin1String(markersAndCircles ? "marks" : "default"))
                                      .arg(positions)));
    }
}

void BM_MapPanDefaultStyles(benchmark::State& state)
{
    PanMedian(state, false, "default styles");
}
BENCHMARK(BM_MapPanDefaultStyles)
    ->Arg(kMillionPositions)
    ->Arg(kMillionPositions / 10)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPans);

void BM_MapPanMarkersAndCircles(benchmark::State& state)
{
    PanMedian(state, true, "markers and circles");
}
BENCHMARK(BM_MapPanMarkersAndCircles)
    ->Arg(kMillionPositions)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPans);

/// The survey's lines as the Map view shows them after the first fit, and
/// the transform of their model points to the window.
bool SurveyLines(benchmark::State& state,
                 std::vector<std::vector<QPointF>>& lines,
                 QTransform& transform,
                 std::int64_t positions = kMillionPositions)
{
    {
        tDocument document(SurveyPath(positions));
        if (!OpenMap(state, document, false)) {
            return false;
        }
        // Model to device, from the view's inverse matrix.
        const tMatrix toDevice = document.window->GetArtistView().GetDeviceToModel().Inverse();
        const QPointF o = toDevice.TransformPoint(0.0, 0.0);
        const QPointF x = toDevice.TransformPoint(1.0, 0.0);
        const QPointF y = toDevice.TransformPoint(0.0, 1.0);
        transform =
            QTransform(x.x() - o.x(), x.y() - o.y(), y.x() - o.x(), y.y() - o.y(), o.x(), o.y());
        std::vector<tItem*> items;
        document.artists.GetSurveyArtist()->GetDisplayList().CollectItems(items, nullptr, nullptr);
        for (tItem* item : items) {
            if (auto* line = dynamic_cast<tMapPolylineItem*>(item)) {
                std::vector<QPointF>& points = lines.emplace_back();
                points.reserve(line->GetPoints().size());
                for (const tPoint3& p : line->GetPoints()) {
                    points.emplace_back(p.x, p.y);
                }
            }
        }
    }
    return true;
}

/// The lines in black one pixel wide, through the transform, with no
/// antialiasing: what both floors below draw first.
void DrawLines(QPainter& painter,
               const std::vector<std::vector<QPointF>>& lines,
               const QTransform& transform)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(transform);
    QPen pen(QColor(0, 0, 0));
    pen.setWidth(1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const std::vector<QPointF>& line : lines) {
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

/// The bare QPainter drawing of the survey's lines as the Map view shows
/// them after the first fit.
void BM_PainterSamePolylines(benchmark::State& state)
{
    const std::int64_t positions = state.range(0);
    std::vector<std::vector<QPointF>> lines;
    QTransform transform;
    if (!SurveyLines(state, lines, transform, positions)) {
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<double> times;
    std::vector<double> cpu;
    std::size_t vertices = 0;
    for (const std::vector<QPointF>& line : lines) {
        vertices += line.size();
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const velmor::bench::tStopwatch watch;
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawLines(painter, lines, transform);
        painter.end();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count() * 1000.0);
        cpu.push_back(watch.CpuMs());
        state.SetIterationTime(took.count());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["median_ms"] = Median(times);
    state.counters["cpu_median_ms"] = Median(cpu);
    Figures().push_back({"bare QPainter, same polylines, " + SizeName(positions) + " (ms)",
                         Median(times), "the floor", Median(cpu)});
}
BENCHMARK(BM_PainterSamePolylines)
    ->Arg(kMillionPositions)
    ->Arg(kMillionPositions / 10)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPans);

/// A bitmap port that keeps the places of the marks drawn into it: dots,
/// circles, and single pixels of the pen (circles too small to draw).
class tMarkRecorder final : public tBitmapPort
{
public:
    void Dot(int x, int y, int size) override
    {
        dots.emplace_back(x, y);
        tBitmapPort::Dot(x, y, size);
    }
    void SetPenPixel(int x, int y) override
    {
        pixels.emplace_back(x, y);
        tBitmapPort::SetPenPixel(x, y);
    }
    void Circle(int cx, int cy, int radius, bool filled) override
    {
        rings.emplace_back(cx, cy);
        tBitmapPort::Circle(cx, cy, radius, filled);
    }

    std::vector<QPoint> dots;
    std::vector<QPoint> rings;
    std::vector<QPoint> pixels;
};

/// The marks the program draws of the survey with markers and circles, in
/// one whole drawing of the window: its items drawn by themselves, through
/// the survey layer's viewport, into a port of the window's size that keeps
/// where each dot and ring went (a dot whose pixels already hold its colour
/// is not drawn, as in the window).
bool ProgramMarks(benchmark::State& state,
                  std::vector<QPoint>& dots,
                  std::vector<QPoint>& rings,
                  std::vector<QPoint>& pixels)
{
    tDocument document(SurveyPath());
    if (!OpenMap(state, document, true)) {
        return false;
    }
    CSurveyArtist* survey = document.artists.GetSurveyArtist();
    tArtistLayer* layer = document.window->GetArtistView().FindLayer(survey);
    if (layer == nullptr) {
        state.SkipWithError("no survey layer");
        return false;
    }
    plat::DeviceContext dc;
    tBitmap bitmap;
    if (!bitmap.CreateCompatible(kWidth, kHeight, dc)) {
        state.SkipWithError("no bitmap");
        return false;
    }
    bitmap.GetHandle()->image.fill(0xFFFFFFFFU);
    dc.SelectBitmap(bitmap.GetHandle());
    auto* recorder = new tMarkRecorder;
    recorder->SetDCs(&dc, nullptr);
    recorder->SetBackgroundColor(tColor(255, 255, 255));
    tPortView view{tRefHandle<tPort>(recorder)};
    view.SetViewport(layer->GetViewport());
    const tExtents rect = view.ClientWorldExtents();
    std::vector<tItem*> items;
    survey->GetDisplayList().CollectItems(items, nullptr, nullptr);
    recorder->BeginDraw();
    for (tItem* item : items) {
        if (item->IsVisible()) {
            item->Draw(view, false, rect);
        }
    }
    recorder->EndDraw();
    dots = std::move(recorder->dots);
    rings = std::move(recorder->rings);
    pixels = std::move(recorder->pixels);
    return true;
}

/// The floor of the marks: the same polylines, a 3 × 3 dot and a 9 × 9 ring
/// stamped from two images drawn once (QPainter::drawImage) wherever the
/// program draws a dot and a circle in one drawing of the window, and one
/// QPainter::drawPoints of the pixels where it draws a circle too small to
/// be more than a pixel: as a drawing that stamps its marks could at best
/// be.
void BM_StampedSameMarks(benchmark::State& state)
{
    std::vector<std::vector<QPointF>> lines;
    QTransform transform;
    std::vector<QPoint> dots;
    std::vector<QPoint> rings;
    std::vector<QPoint> pixels;
    if (!SurveyLines(state, lines, transform) || !ProgramMarks(state, dots, rings, pixels)) {
        return;
    }
    QImage dot(3, 3, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    QImage ring(9, 9, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 255));
        p.drawEllipse(QRect(0, 0, 2, 2));
        QPainter q(&ring);
        q.setPen(QColor(255, 0, 0));
        q.drawEllipse(QRect(0, 0, 8, 8));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<double> times;
    std::vector<double> cpu;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const velmor::bench::tStopwatch watch;
        const auto start = std::chrono::steady_clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawLines(painter, lines, transform);
        painter.resetTransform();
        for (const QPoint& m : rings) {
            painter.drawImage(m.x() - 4, m.y() - 4, ring);
        }
        painter.setPen(QColor(255, 0, 0));
        painter.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
        for (const QPoint& m : dots) {
            painter.drawImage(m.x() - 1, m.y() - 1, dot);
        }
        painter.end();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count() * 1000.0);
        cpu.push_back(watch.CpuMs());
        state.SetIterationTime(took.count());
    }
    state.counters["dots"] = static_cast<double>(dots.size());
    state.counters["rings"] = static_cast<double>(rings.size());
    state.counters["pixels"] = static_cast<double>(pixels.size());
    state.counters["median_ms"] = Median(times);
    state.counters["cpu_median_ms"] = Median(cpu);
    Figures().push_back(
        {"stamped floor, same lines and marks (ms)", Median(times), "the floor", Median(cpu)});
}
BENCHMARK(BM_StampedSameMarks)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPans);

/// While the file draws with markers and circles: the largest lateness of
/// a 10 ms timer over the drawings after ten pans.
void BM_TimerLatenessWhileDrawing(benchmark::State& state)
{
    tDocument document(SurveyPath());
    if (!OpenMap(state, document, true)) {
        return;
    }
    double latest = 0.0;
    int ticks = 0;
    QElapsedTimer since;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (since.isValid() && document.watch.IsDrawing()) {
            latest = std::max(latest, static_cast<double>(since.nsecsElapsed()) * 1e-6 - 10.0);
            ++ticks;
        }
        since.restart();
    });
    timer.start(10);
    int step = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const int d = step++ % 2 == 0 ? 8 : -8;
        if (document.Pan(d, d / 2) < 0.0) {
            state.SkipWithError("the pan did not draw");
            break;
        }
    }
    state.counters["ticks_while_drawing"] = ticks;
    state.counters["latest_ms"] = latest;
    Figures().push_back({"10 ms timer, largest lateness while drawing (ms)", latest, "<= 30"});
}
BENCHMARK(BM_TimerLatenessWhileDrawing)->Unit(benchmark::kMillisecond)->Iterations(10);

/// While the file draws with markers and circles: the window resized in
/// the middle of a drawing, between 1920 × 1080 and 1600 × 900 as a
/// maximise and a restore do, each resize with its paint timed on the
/// user-interface thread; and the survey list's longest lock wait (how long
/// the user-interface thread waited for its drawing thread) at the end.
void BM_ResizeWhileDrawing(benchmark::State& state)
{
    tDocument document(SurveyPath());
    if (!OpenMap(state, document, true)) {
        return;
    }
    std::vector<double> times;
    std::vector<double> cpu;
    bool restore = false;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        document.AskRedraw();
        if (!document.watch.WaitForStart() || !document.watch.IsDrawing()) {
            state.SkipWithError("no drawing under way");
            break;
        }
        const velmor::bench::tStopwatch watch;
        document.window->GetWidget().resize(restore ? QSize(kWidth, kHeight) : QSize(1600, 900));
        QCoreApplication::processEvents();  // the resize and its paint
        times.push_back(watch.WallMs());
        cpu.push_back(watch.CpuMs());
        state.SetIterationTime(times.back() / 1000.0);
        restore = !restore;
        if (!document.Redraw()) {
            state.SkipWithError("the Map window did not draw after the resize");
            break;
        }
    }
    const double longest = times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
    const double lockWait =
        std::chrono::duration<double, std::milli>(
            document.artists.GetSurveyArtist()->GetDisplayList().GetLongestLockWait())
            .count();
    state.counters["longest_ms"] = longest;
    state.counters["cpu_median_ms"] = Median(cpu);
    state.counters["longest_lock_wait_ms"] = lockWait;
    Figures().push_back({"resize mid-drawing, longest (ms)", longest, "reported", Median(cpu)});
    Figures().push_back({"resize mid-drawing, longest lock wait (ms)", lockWait, "<= 50"});
}
BENCHMARK(BM_ResizeWhileDrawing)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

/// The window's close while the file draws with markers and circles: from
/// a drawing under way, the artists let go (their drawing thread stopped,
/// their items deleted) and the window deleted.
void BM_CloseMidDrawing(benchmark::State& state)
{
    tDocument document(SurveyPath());
    if (!OpenMap(state, document, true)) {
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!times.empty() && !document.OpenWindow()) {
            state.SkipWithError("the Map window did not draw");
            break;
        }
        document.AskRedraw();
        if (!document.watch.WaitForStart() || !document.watch.IsDrawing()) {
            state.SkipWithError("no drawing under way");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        document.CloseWindow();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count() * 1000.0);
        state.SetIterationTime(took.count());
    }
    state.counters["median_ms"] = Median(times);
    state.counters["longest_ms"] =
        times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
    Figures().push_back({"close mid-drawing, longest (ms)",
                         times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()),
                         "<= 100"});
}
BENCHMARK(BM_CloseMidDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintFigures()
{
    std::printf("\n%-52s %10s %10s   %s\n", "Map window, 1920 x 1080", "wall", "cpu", "goal");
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
    const auto ratio = [](const char* what, const tFigure* of, const tFigure* to,
                          const char* goal) {
        if (of != nullptr && to != nullptr && to->value > 0.0 && to->cpu > 0.0) {
            std::printf("%-52s %10.2f %10.2f   %s (cpu)\n", what, of->value / to->value,
                        of->cpu / to->cpu, goal);
        }
    };
    ratio("pan (default styles) / bare QPainter, 1 M", find("pan to picture, default styles, 1 M"),
          find("bare QPainter, same polylines, 1 M"), "<= 1.2");
    ratio("pan (default styles) / bare QPainter, 100 k",
          find("pan to picture, default styles, 100 k"),
          find("bare QPainter, same polylines, 100 k"), "<= 2");
    ratio("pan (markers and circles) / stamped floor", find("pan to picture, markers"),
          find("stamped floor"), "<= 1.5");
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
