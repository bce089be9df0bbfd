// The buffered artist view of the Map window: composing two full 1920 ×
// 1080 buffers into the window's picture, and a million one-pixel markers
// drawn by the artist's thread through a buffered layer port, from the
// request to the composed picture, beside the
// same list drawn by the same kind of thread into a bare image port.
//
// The buffered port's clock stands still, so that the picture is composed
// once, at the end of the drawing, as a drawing under a second is.

#include "BenchWindow.h"
#include "comui/app/LibraryServices.h"
#include "graphics/displaylist/Artist.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/DrawingThread.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"
#include "mapview/ArtistLayer.h"
#include "mapview/BufferedArtistView.h"
#include "platform/gdi/WindowSurface.h"
#include "platform/kernel/Thread.h"
#include "support/SettingsServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::PortWindow;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMarkers = 1'000'000;

/// A million markers at random places of the window, one shared style,
/// with the list's drawing thread.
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
        (void)m_thread.Start();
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

private:
    tMarkerStyle m_marker;
    tDisplayList m_list;
    tLayer* m_layer;
    tDrawingThread m_thread{m_list};
};

/// Waits for the end-of-drawing post of the window (a port registered with
/// it); false after a minute.
bool WaitForEnd(PortWindow& window)
{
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

/// The buffered view, counting its copies to the window's picture: with the
/// clock standing still, one per drawing, when the port lets its buffer go.
class CountingView : public tBufferedArtistView
{
public:
    using tBufferedArtistView::tBufferedArtistView;
    void FlushRect(plat::RECT* rect) override
    {
        tBufferedArtistView::FlushRect(rect);
        flushes.fetch_add(1);
    }
    std::atomic<int> flushes{0};
};

void BM_ComposeTwoFullBuffers(benchmark::State& state)
{
    BenchWindow window(QSize(kWidth, kHeight));
    tBufferedArtistView view(window, 2);
    view.OnSize(kWidth, kHeight);
    const QRect all(0, 0, kWidth, kHeight);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        view.CopyLayers(all, false);
    }
}
BENCHMARK(BM_ComposeTwoFullBuffers)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MillionMarkersThroughABufferedLayerPort(benchmark::State& state)
{
    BenchWindow window(QSize(kWidth, kHeight));
    MarkerArtist artist;
    CountingView view(window, 2);
    view.SetSecondsClock([] { return std::int64_t{0}; });
    view.SetMargins(0, 0);
    view.OnSize(kWidth, kHeight);
    view.AddArtist(&artist, 1);
    view.ZoomToExtents(Box(0, 0, kWidth, kHeight));
    const tExtents shown = view.GetViewWorldExtents();
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        const int before = view.flushes.load();
        artist.Draw(view.GetLayer(0), shown, true);
        if (!plat::WaitProcessingEvents([&] { return view.flushes.load() > before; },
                                        std::chrono::minutes(1))) {
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
    view.RemoveArtist(&artist);
}
BENCHMARK(BM_MillionMarkersThroughABufferedLayerPort)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

void BM_MillionMarkersIntoABareImagePort(benchmark::State& state)
{
    PortWindow port;
    MarkerArtist artist;
    Canvas canvas(kWidth, kHeight);
    (void)canvas.view->GetViewport()->SetWorldExtents(tViewport::kInputSpace,
                                                      Box(0, 0, kWidth, kHeight));
    artist.AttachPort(canvas.view.get(), port.Handle());
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        (void)port.Take();
        artist.Draw(canvas.view.get(), Box(0, 0, kWidth, kHeight), true);
        if (!WaitForEnd(port)) {
            state.SkipWithError("the drawing did not end");
            break;
        }
    }
    artist.DetachPort(canvas.view.get());
}
BENCHMARK(BM_MillionMarkersIntoABareImagePort)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The library's services, and the settings hub and the time manager
    // the program runs with.
    const CtLibraryServices services;
    const velmor::test::SettingsServices settings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
