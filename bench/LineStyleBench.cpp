/*
 * Measures how much a line style adds to the cost of drawing polylines, by drawing one set of
 * walks in two ways. Both benchmarks take their lines from Walks(), which builds them at the first
 * call and keeps them for the second. One passes the points, with y upward, to the style, which
 * draws through a viewport into a bitmap port. The other converts them to integer device points
 * beforehand and times nothing but QPainter's calls on an image.
 */
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/BitmapPort.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/PortView.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 1000;
constexpr int kVertices = 1000;

/// A thousand polylines of a thousand vertices, each a walk of 1 to 5
/// pixels a step that stays on the picture, in pixel units with y upward.
const std::vector<std::vector<QPointF>>& Walks()
{
    // A static local runs this lambda once, so the walks are built by whichever benchmark asks
    // first.
    static const std::vector<std::vector<QPointF>> walks = [] {
        std::mt19937 random(24);
        std::uniform_int_distribution<int> step(1, 5);
        std::uniform_int_distribution<int> sign(0, 1);
        std::vector<std::vector<QPointF>> lines(kLines);
        for (auto& line : lines) {
            int x = static_cast<int>(random() % kWidth);
            int y = static_cast<int>(random() % kHeight);
            line.reserve(kVertices);
            for (int i = 0; i < kVertices; ++i) {
                line.emplace_back(x, y);
                // Each axis moves on its own by 1 to 5, so a diagonal step can reach about 7
                // pixels.
                x += sign(random) != 0 ? step(random) : -step(random);
                y += sign(random) != 0 ? step(random) : -step(random);
                // A step over the edge is mirrored back: -3 becomes 3, and 1922 becomes 2 * 1919 -
                // 1922 = 1916. One reflection is enough, as a step is at most 5.
                x = x < 0 ? -x : (x >= kWidth ? 2 * (kWidth - 1) - x : x);
                y = y < 0 ? -y : (y >= kHeight ? 2 * (kHeight - 1) - y : y);
            }
        }
        return lines;
    }();
    return walks;
}

// The walks through a line style and its port view into a bitmap port.
void LineStylePolylines(benchmark::State& state)
{
    plat::DeviceContext dc;
    tBitmap bitmap;
    if (!bitmap.CreateCompatible(kWidth, kHeight, dc)) {
        state.SkipWithError("no bitmap");
        return;
    }
    dc.SelectBitmap(bitmap.GetHandle());
    auto* bitmapPort = new tBitmapPort;
    bitmapPort->SetDCs(&dc, nullptr);
    const tRefHandle<tPort> port(bitmapPort);
    tPortView view(port);
    tMatrix device;
    // The flip comes before the shift: y = 30 becomes -30, then 1050, the same device row that
    // BarePainterPolylines computes.
    device.Scale(1.0, -1.0, 1.0);
    device.Translate(0.0, kHeight, 0.0);
    view.GetViewport()->SetDevice(device);
    tExtents rectangle;
    rectangle.Set(0.0, 0.0, kWidth, kHeight);
    if (!view.GetViewport()->SetWorldExtents(tViewport::kInputSpace, rectangle)) {
        state.SkipWithError("viewport refused");
        return;
    }
    port->Begin();
    tLineStyle style;
    style.BeginDraw(&view, 0);
    // Fetched ahead of the loop, so that building the walks is never timed.
    const auto& walks = Walks();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (const auto& line : walks) {
            benchmark::DoNotOptimize(style.Polyline(line));
        }
    }
    port->End();
}
BENCHMARK(LineStylePolylines)->Unit(benchmark::kMillisecond);

// The same device points with QPainter::drawPolyline, the bound to meet
// within 1.4 times.
void BarePainterPolylines(benchmark::State& state)
{
    std::vector<std::vector<QPoint>> devicePoints;
    for (const auto& line : Walks()) {
        auto& points = devicePoints.emplace_back();
        for (const QPointF& p : line) {
            // Mapped here, outside the timing, so the loop below has no conversion to pay for.
            points.emplace_back(static_cast<int>(p.x()), kHeight - static_cast<int>(p.y()));
        }
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen, one pixel wide under any transform.
    painter.setPen(QPen(Qt::black, 0));
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        for (const auto& points : devicePoints) {
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
    }
}
BENCHMARK(BarePainterPolylines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
