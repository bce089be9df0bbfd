// The drawing of a whole 1920 × 1080 bitmap port by a backdrop list's
// drawing thread, from the request to the window's "drawing ended" post: a
// million segments of 1 to 5 pixels, beside the same device segments drawn
// straight through a QPainter; and a window of about 1 % of them.

#include "graphics/displaylist/DrawingThread.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/support/ListSupport.h"
#include "platform/kernel/Thread.h"

#include <QApplication>
#include <QLine>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::PortWindow;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSegments = 1'000'000;

struct Segment
{
    QPointF first;
    QPointF second;
};

/// Segments of 1 to 5 pixels inside the port, the left end first, in
/// left-edge order as a file holds them.
std::vector<Segment> RandomSegments()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(5.0, kWidth - 6.0);
    std::uniform_real_distribution<double> y(5.0, kHeight - 6.0);
    std::uniform_real_distribution<double> length(1.0, 5.0);
    std::uniform_real_distribution<double> turn(0.0, 2.0 * std::numbers::pi);
    std::vector<Segment> segments;
    segments.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const QPointF a(x(random), y(random));
        const double angle = turn(random);
        const double d = length(random);
        QPointF b = a + QPointF(d * std::cos(angle), d * std::sin(angle));
        segments.push_back(a.x() <= b.x() ? Segment{a, b} : Segment{b, a});
    }
    std::sort(segments.begin(), segments.end(),
              [](const Segment& s, const Segment& t) { return s.first.x() < t.first.x(); });
    return segments;
}

/// A backdrop list of the segments drawing into a 1920 × 1080 canvas on
/// its own thread.
struct Scene
{
    explicit Scene(const std::vector<Segment>& segments)
        : canvas(kWidth, kHeight)
    {
        list->CreatePrimitiveList(Box(0, 0, kWidth, kHeight),
                                  static_cast<std::uint32_t>(segments.size()), 5.0);
        for (const Segment& s : segments) {
            list->AddPrimitive(
                std::make_unique<tFBKSegment>(0, tFbkPen{5, 1, 0}, s.first, s.second));
        }
        (void)list->AttachPort(canvas.view.get(), window.Handle());
        (void)thread->Start();
    }
    ~Scene()
    {
        StopDrawingThread(*list, *thread);
        list->DetachPort(canvas.view.get());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Queues the window and waits for the end of its drawing; false when
    /// it did not end in a minute.
    bool Draw(const tExtents& area)
    {
        (void)window.Take();
        list->QueueDraw(canvas.view.get(), area, true);
        return plat::WaitProcessingEvents(
            [&] {
                for (const auto& post : window.Posts()) {
                    if (post.wParam == 1) {
                        return true;
                    }
                }
                return false;
            },
            std::chrono::minutes(1));
    }

    Canvas canvas;
    PortWindow window;
    std::unique_ptr<tBackdropDisplayList> list = std::make_unique<tBackdropDisplayList>();
    std::unique_ptr<tDrawingThread> thread = std::make_unique<tDrawingThread>(*list);
};

void DrawWindow(benchmark::State& state, const tExtents& window)
{
    Scene scene(RandomSegments());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        if (!scene.Draw(window)) {
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
}

void BackdropMillionSegments(benchmark::State& state)
{
    DrawWindow(state, Box(0, 0, kWidth, kHeight));
}
BENCHMARK(BackdropMillionSegments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// The same segments as device lines, truncated as the primitives truncate
/// them, drawn one by one.
void PainterMillionSegments(benchmark::State& state)
{
    std::vector<QLine> lines;
    lines.reserve(kSegments);
    for (const Segment& s : RandomSegments()) {
        lines.emplace_back(static_cast<int>(s.first.x()), static_cast<int>(kHeight - s.first.y()),
                           static_cast<int>(s.second.x()),
                           static_cast<int>(kHeight - s.second.y()));
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 255));
        for (const QLine& line : lines) {
            painter.drawLine(line);
        }
    }
}
BENCHMARK(PainterMillionSegments)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// A window of a hundredth of the port's area, about 10,000 segments: the
/// left-edge search skips the rest of the file.
void BackdropOnePercentWindow(benchmark::State& state)
{
    DrawWindow(state, Box(900, 500, 900 + kWidth / 10.0, 500 + kHeight / 10.0));
}
BENCHMARK(BackdropOnePercentWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
