// A user's zoom over an internet map of the whole world, from the world to a
// street scale (1:15,000), a pan there and back to the world, in an 800 x 600
// two-buffer Map window, with a whole-world WMS on the loopback server: how
// late a 10 ms timer of the interface thread runs meanwhile (wall time, and
// the interface thread's own processor time between two ticks beside it, so
// that a loaded machine cannot invent or hide the figure), and how long the
// interface thread waited for the display list's lock.
#include "BenchMain.h"
#include "backgrounds/MapClientTestSupport.h"
#include "backgrounds/WebMapArtistSupport.h"
#include "backgrounds/WorldWmsSupport.h"
#include "backgrounds/webmap/MapServerBase.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "comui/coord/CoordinateConverter.h"
#include "mapview/BufferedLayerPort.h"
#include "support/ThreadCpuClock.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace velmor::test::world_wms;
using velmor::test::CountingLayer;
using velmor::test::LoopbackHttpServer;
using velmor::test::TwoBufferWidget;
using velmor::test::WebMapArtist;

/// Until `done`, processing events; false after half a minute.
bool WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct tFigures
{
    double latestMs = 0.0;
    double longestWorkMs = 0.0;
    double lockWaitMs = 0.0;
};

tFigures& Figures()
{
    static tFigures s_figures;
    return s_figures;
}

void BM_WebMapWorldToStreetAndBack(benchmark::State& state)
{
    QFile file(
        QStringLiteral(VELMOR_SOURCE_DIR)
        + QStringLiteral(
            "/tests/fixtures/backgrounds/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the capabilities fixture cannot be read");
        return;
    }
    LoopbackHttpServer server;
    ServeWorldWms(server, file.readAll().toStdString());
    velmor::test::ResultsOwner owner;
    COpenGISServer client("WDV agent", &owner,
                          velmor::test::LoopbackLimits(std::chrono::seconds(10)));
    static_cast<void>(client.SetServerURL(server.Url("/wms?")));
    if (client.GetCapabilities().IsError() || client.SetCoordSys("EPSG:4326").IsError()) {
        state.SkipWithError("the loopback service does not answer");
        return;
    }
    std::vector<tMapServerLayer> layers = client.ListLayers();
    for (tMapServerLayer& layer : layers) {
        layer.selected = 1;
    }
    client.SetLayers(std::move(layers));
    CMapServerAdapter adapter(client);

    // The map shows radians; the service takes degrees.
    auto* layer = new CountingLayer(&adapter, nullptr, 180.0 / kPi, kWorld, 1, 1, nullptr, 0);
    layer->SetExtent(kWorld);
    WebMapArtist artist(layer);
    TwoBufferWidget widget;
    widget.resize(kWidth, kHeight);
    auto& view = static_cast<tBufferedArtistView&>(widget.GetView());
    tPort* port = new tBufferedLayerPort(view, 1, view.GetSecondsClock());
    view.InsertArtist(&artist, port, 1);
    widget.show();
    static_cast<void>(WaitUntil(
        [&] { return widget.windowHandle() != nullptr && widget.windowHandle()->isExposed(); }));

    // The middle pixel of what the window shows; read in place, so that the
    // bench's own polling costs the interface thread next to nothing.
    const auto shows = [&](QColor colour) {
        return WaitUntil([&] {
            QRgb middle = 0;
            widget.GetSurface()->Paint([&](const QImage& front) {
                if (!front.isNull()) {
                    middle = front.pixel(front.width() / 2, front.height() / 2);
                }
            });
            return std::abs(qRed(middle) - colour.red()) < 40
                   && std::abs(qGreen(middle) - colour.green()) < 40
                   && std::abs(qBlue(middle) - colour.blue()) < 40;
        });
    };
    view.ZoomToExtents(kWorld);
    widget.update();
    if (!shows(Qt::red)) {
        state.SkipWithError("the world's image is not shown");
        view.RemoveArtist(&artist);
        return;
    }

    double latest = 0.0;
    std::chrono::nanoseconds longestWork{0};
    QElapsedTimer since;
    auto lastCpu = velmor::test::ThreadCpuTime();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (since.isValid()) {
            latest = std::max(latest, static_cast<double>(since.nsecsElapsed()) * 1e-6 - 10.0);
        }
        since.restart();
        const auto cpu = velmor::test::ThreadCpuTime();
        longestWork = std::max(longestWork, cpu - lastCpu);
        lastCpu = cpu;
    });
    timer.start(10);
    int step = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        // Each round a street of its own, so that no image is at hand.
        const double x = 0.12 + 0.01 * step++;
        view.ZoomToExtents(StreetView(x, 0.85));
        widget.update();
        bool shown = shows(Qt::blue);
        view.ZoomToExtents(StreetView(x + kStreetWidth / 2.0, 0.85));
        widget.update();
        shown = shown && shows(Qt::blue);
        view.ZoomToExtents(kWorld);
        widget.update();
        shown = shown && shows(Qt::red);
        if (!shown) {
            state.SkipWithError("an image did not come");
            break;
        }
    }
    timer.stop();
    view.RemoveArtist(&artist);
    const double lockWait =
        static_cast<double>(artist.GetDisplayList().GetLongestLockWait().count()) * 1e-6;
    state.counters["latest_ms"] = latest;
    state.counters["longest_work_ms"] = static_cast<double>(longestWork.count()) * 1e-6;
    state.counters["lock_wait_ms"] = lockWait;
    Figures() = {latest, static_cast<double>(longestWork.count()) * 1e-6, lockWait};
}
// Each round asks for three images of 800 x 600 (the loopback server answers
// a hundred requests in all).
BENCHMARK(BM_WebMapWorldToStreetAndBack)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintFigures()
{
    const tFigures& figures = Figures();
    std::printf("\n%-60s %10s   %s\n", "Internet map, world to 1:15,000 and back, 800 x 600",
                "figure", "goal");
    std::printf("%-60s %10.1f   %s\n", "10 ms timer, largest lateness (ms)", figures.latestMs,
                "<= 100");
    std::printf("%-60s %10.1f   %s\n", "interface thread's work between two ticks, longest (ms)",
                figures.longestWorkMs, "<= 50");
    std::printf("%-60s %10.1f   %s\n", "interface thread's wait for the list's lock (ms)",
                figures.lockWaitMs, "<= 50");
}

}  // namespace

int main(int argc, char** argv)
{
    return velmor::bench::RunDrawingBenchmarks(argc, argv, PrintFigures);
}
