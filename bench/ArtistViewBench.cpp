// Changing the view of an artist view while its drawing thread draws a
// million one-pixel markers into a 1920 × 1080 window: each SetView waits
// for the item being drawn, hands the transform to the layer and lets the
// drawing go on. Counters: the median and the longest SetView in
// milliseconds.
#include "BenchWindow.h"
#include "comui/app/LibraryServices.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "mapview/ArtistLayer.h"
#include "mapview/ArtistView.h"
#include "support/SettingsServices.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMarkers = 1000000;

/// A million markers at random places of the window, one shared style.
class MarkerArtist : public tDisplayListArtist
{
public:
    MarkerArtist()
        : m_layer(new tLayer(QStringLiteral("markers")))
    {
        m_marker.SetColor(tColor(200, 0, 0));
        m_marker.SetSize(1.0);
        m_list.AddLayer(m_layer);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> x(0.0, kWidth);
        std::uniform_real_distribution<double> y(0.0, kHeight);
        for (int i = 0; i < kMarkers; ++i) {
            auto* item = new tMarkerItem(x(random), y(random), 0.0, &m_marker);
            item->SetLayer(m_layer);
            m_list.AddItem(item, false);
        }
    }
    ~MarkerArtist() override
    {
        StopDrawingThread(m_list, m_thread);
        m_list.RemoveAllItems();
        m_list.RemoveAllLayers();
    }
    MarkerArtist(const MarkerArtist&) = delete;
    MarkerArtist& operator=(const MarkerArtist&) = delete;

    tDisplayList& GetDisplayList() override { return m_list; }
    bool AttachPort(tPortView* layer, plat::HWND window) override
    {
        return m_list.AddPort(layer, window);
    }
    void DetachPort(tPortView* layer) override { m_list.RemovePort(layer); }
    bool Start() { return m_thread.Start(); }

private:
    tMarkerStyle m_marker;
    tDisplayList m_list;
    tLayer* m_layer;
    tDrawingThread m_thread{m_list};
};

void BM_SetViewWhileDrawingAMillionMarkers(benchmark::State& state)
{
    MarkerArtist artist;
    BenchWindow window(QSize(kWidth, kHeight));
    std::vector<double> times;
    {
        tArtistView view(window);
        view.SetMargins(0, 0);
        view.AddArtist(&artist, 1);
        tExtents all;
        all.Set(0, 0, kWidth, kHeight);
        view.ZoomToExtents(all);
        if (!artist.Start()) {
            state.SkipWithError("the drawing thread did not start");
            return;
        }
        const tExtents shown = view.GetViewWorldExtents();
        const tExtents device = view.GetViewDeviceExtents();
        int step = 0;
        for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
            // The whole window queued again, so that the thread is drawing
            // when the view changes.
            artist.Draw(view.GetLayer(0), shown, true);
            // Let it get well into the request.
            const auto queued = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - queued < std::chrono::milliseconds(3)) {
            }
            tExtents moved = shown;
            const double dx = (step++ % 2 == 0) ? 1.0 : -1.0;
            moved.x1 += dx;
            moved.x2 += dx;
            const auto start = std::chrono::steady_clock::now();
            view.SetView(moved, device, 0.0);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            times.push_back(took.count() * 1000.0);
            state.SetIterationTime(took.count());
        }
        view.RemoveArtist(&artist);
        // What the thread drew meanwhile: some of the markers' pixels.
        const plat::WindowSurface::BackHold back = window.GetSurface()->LockBack(0xFFFFFFFFu);
        int drawn = 0;
        for (int y = 0; y < kHeight && back; y += 4) {
            for (int x = 0; x < kWidth; ++x) {
                drawn += back.Get()->image.pixel(x, y) == qRgb(200, 0, 0) ? 1 : 0;
            }
        }
        state.counters["marker_pixels_seen"] = drawn;
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["longest_ms"] = times.back();
    }
}
BENCHMARK(BM_SetViewWhileDrawingAMillionMarkers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // The library's services, and the settings hub and the time manager
    // the program runs with.
    const CtLibraryServices services;
    const velmor::test::SettingsServices settings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
