// The drawing of a whole 1920 × 1080 bitmap port by a display list's
// drawing thread, from the request to the window's "drawing ended" post:
// a million one-pixel markers, and a thousand line strings of a thousand
// vertices each, each beside the same drawing straight through a QPainter.

#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"

#include <QApplication>
#include <QPainter>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::PortWindow;

// World extents and canvas both use these sizes, so one world unit is one pixel in every scene and
// in the bare painter runs.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMarkers = 1'000'000;
constexpr int kStrings = 1'000;
constexpr int kVertices = 1'000;

// The fixed seed gives each benchmark that calls this the same million points within a build, so
// their times differ by the way of drawing and not by the picture. Coordinates stop short of 1919
// and 1079, inside the port.
std::vector<QPointF> RandomPoints()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, kWidth - 1.0);
    std::uniform_real_distribution<double> y(0.0, kHeight - 1.0);
    std::vector<QPointF> points;
    points.reserve(kMarkers);
    for (int i = 0; i < kMarkers; ++i) {
        points.emplace_back(x(random), y(random));
    }
    return points;
}

/// Random walks of 1 to 5 pixel steps that stay in the view.
std::vector<std::vector<QPointF>> RandomStrings()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(100.0, kWidth - 100.0);
    std::uniform_real_distribution<double> length(1.0, 5.0);
    std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
    std::vector<std::vector<QPointF>> strings(kStrings);
    for (auto& string : strings) {
        // The second draw is scaled by 1080 / 1920 to fit the height: 100 becomes 56.25 and 1820
        // becomes 1023.75, so a walk starts well away from the edges.
        QPointF p(start(random), start(random) * kHeight / kWidth);
        string.reserve(kVertices);
        for (int i = 0; i < kVertices; ++i) {
            // The vertex is stored before the step, so the start itself is vertex 0 and the step
            // computed after the last vertex goes unused.
            string.push_back(p);
            const double a = turn(random);
            const double d = length(random);
            p += QPointF(d * std::cos(a), d * std::sin(a));
            // A step over the edge is cut at the edge: x = 1917 moved by 4 ends at 1919, so steps
            // there can be shorter than a pixel.
            p.setX(std::clamp(p.x(), 0.0, kWidth - 1.0));
            p.setY(std::clamp(p.y(), 0.0, kHeight - 1.0));
        }
    }
    return strings;
}

/// A list drawing into a 1920 × 1080 canvas on its own thread.
struct Scene
{
    Scene()
        : canvas(kWidth, kHeight)
    {
        (void)canvas.view->GetViewport()->SetWorldExtents(tViewport::kInputSpace,
                                                          Box(0, 0, kWidth, kHeight));
        // The layer and the port are in the list before the thread starts, so the thread finds a
        // complete list from its first pass.
        list->AddLayer(layer);
        (void)list->AddPort(canvas.view.get(), window.Handle());
        (void)thread->Start();
    }
    ~Scene()
    {
        // The thread stops first, because it draws from the list that the next lines empty. The
        // port is removed while its view still exists, since the canvas is destroyed only after
        // this body.
        StopDrawingThread(*list, *thread);
        list->RemovePort(canvas.view.get());
        list->RemoveAllItems();
        list->RemoveAllLayers();
        list->RemoveAllStyles();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Queues the whole port and waits for the end of its drawing; false
    /// when it did not end in a minute.
    bool DrawAll()
    {
        (void)window.Take();
        // The window's earlier posts were taken just before this request; an end post left from
        // the previous iteration would otherwise satisfy the wait below at once.
        list->QueueDraw(canvas.view.get(), Box(0, 0, kWidth, kHeight), true, false);
        return plat::WaitProcessingEvents(
            [&] {
                // Only a post with wParam 1 counts as the end of the drawing; other posts are
                // passed over and the wait goes on.
                for (const auto& post : window.Posts()) {
                    if (post.wParam == 1) {
                        return true;
                    }
                }
                return false;
            },
            std::chrono::minutes(1));
    }

    // Declaration order matters: members are destroyed in reverse, so the thread, which is built
    // on the list, goes before the list, and both go before the window and canvas they draw to and
    // post to.
    Canvas canvas;
    PortWindow window;
    // A plain pointer that the scene hands to the list and never deletes itself; items are
    // assigned to this layer before they are added.
    tLayer* layer = new tLayer(QStringLiteral("bench"));
    std::unique_ptr<tDisplayList> list = std::make_unique<tDisplayList>();
    std::unique_ptr<tDrawingThread> thread = std::make_unique<tDrawingThread>(*list);
};

// Items must use the pointer that AddStyle returns, as the local style ends with this function.
// The cast is unchecked and relies on the list returning a style of the kind it was given.
tPointStyle* SharedMarker(tDisplayList& list)
{
    tMarkerStyle marker;
    marker.SetColor(tColor(255, 0, 0));
    return static_cast<tPointStyle*>(list.AddStyle(marker));
}

tLineStyleBase* SharedLine(tDisplayList& list)
{
    tLineStyle line;
    line.SetColor(tColor(0, 0, 255));
    return static_cast<tLineStyleBase*>(list.AddStyle(line));
}

// Times only the creation and insertion of the items. Each iteration needs a fresh scene, or the
// second would add to a list that already holds a million; building that scene is kept out of the
// timing.
void AddMillionMarkers(benchmark::State& state)
{
    const std::vector<QPointF> points = RandomPoints();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        tPointStyle* marker = SharedMarker(*scene->list);
        state.ResumeTiming();
        for (const QPointF& p : points) {
            auto* item = new tMarkerItem(p.x(), p.y(), 0.0, marker);
            item->SetLayer(scene->layer);
            scene->list->AddItem(item, false);
        }
        state.PauseTiming();
        // Taking down a million items happens while the clock is paused, which is why the scene
        // lives on the heap and not in the loop's scope.
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(AddMillionMarkers)->Unit(benchmark::kMillisecond)->Iterations(2);

/// Draws a million markers at the points, added in the order given.
void DrawMarkers(benchmark::State& state, const std::vector<QPointF>& points)
{
    // The scene is filled once, outside the timed loop, so that an iteration measures a redraw of
    // an unchanged list.
    Scene scene;
    tPointStyle* marker = SharedMarker(*scene.list);
    for (const QPointF& p : points) {
        auto* item = new tMarkerItem(p.x(), p.y(), 0.0, marker);
        item->SetLayer(scene.layer);
        scene.list->AddItem(item, false);
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!scene.DrawAll()) {
            // SkipWithError only marks the run as failed; the break is needed to leave the loop.
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
}

void DrawMillionMarkers(benchmark::State& state)
{
    DrawMarkers(state, RandomPoints());
}
// Real time is needed because the drawing runs on another thread, whose work the benchmark
// thread's own CPU time would leave out.
BENCHMARK(DrawMillionMarkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// The same markers made in the order the index walks them: the items and
/// the index's entries then lie in memory in the order they are drawn.
void DrawMillionMarkersMadeLeftToRight(benchmark::State& state)
{
    std::vector<QPointF> points = RandomPoints();
    std::sort(points.begin(), points.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    DrawMarkers(state, points);
}
BENCHMARK(DrawMillionMarkersMadeLeftToRight)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void PainterMillionPoints(benchmark::State& state)
{
    const std::vector<QPointF> points = RandomPoints();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Turns the upward y of the world into the image's downward y as 1080 - y: the point (10.5,
    // 30.25) maps to (10.5, 1049.75) and is drawn at pixel (10, 1049).
    const QTransform transform(1, 0, 0, -1, 0, kHeight);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // The painter is made anew in each iteration, so its setup and its end are part of the
        // measured time.
        QPainter painter(&image);
        painter.setPen(QColor(255, 0, 0));
        for (const QPointF& p : points) {
            const QPointF d = transform.map(p);
            painter.drawPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
        }
    }
}
BENCHMARK(PainterMillionPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void DrawThousandLineStrings(benchmark::State& state)
{
    Scene scene;
    tLineStyleBase* line = SharedLine(*scene.list);
    // A thousand items carry a million vertices in all, the same walks that
    // PainterThousandPolylines draws.
    for (const auto& string : RandomStrings()) {
        auto* item = new tLineStringItem(std::make_unique<tPoint2Vector>(string), line);
        item->SetLayer(scene.layer);
        scene.list->AddItem(item, false);
    }
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!scene.DrawAll()) {
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
}
BENCHMARK(DrawThousandLineStrings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PainterThousandPolylines(benchmark::State& state)
{
    const std::vector<std::vector<QPointF>> strings = RandomStrings();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QTransform transform(1, 0, 0, -1, 0, kHeight);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 255));
        // The painter maps the vertices itself, so the y flip is inside the timing here too.
        painter.setTransform(transform);
        for (const auto& string : strings) {
            painter.drawPolyline(string.data(), static_cast<int>(string.size()));
        }
    }
}
BENCHMARK(PainterThousandPolylines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the default must be set
    // before it. A value set by the caller is kept; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
