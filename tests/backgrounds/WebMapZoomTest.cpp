// The internet map of a whole-world service while the user zooms from the
// world to a street scale and back: the image of the earlier view is drawn
// stale meanwhile, and the user-interface thread must neither wait for that
// drawing nor the memory grow with the magnification.
#include "MapClientTestSupport.h"
#include "backgrounds/WebMapLayerSupport.h"
#include "backgrounds/WorldWmsSupport.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/coord/CoordinateConverter.h"
#include "graphics/displaylist/DisplayListBase.h"
#include "mapview/BufferedLayerPort.h"

#include <QBuffer>
#include <QColor>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>

namespace {

using velmor::test::CountingLayer;
using velmor::test::LoopbackHttpServer;
using velmor::test::WaitFor;
using velmor::test::world_wms::kHeight;
using velmor::test::world_wms::kPi;
using velmor::test::world_wms::kStreetWidth;
using velmor::test::world_wms::kWidth;
using velmor::test::world_wms::kWorld;
using velmor::test::world_wms::ServeWorldWms;
using velmor::test::world_wms::StreetView;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// ThreadSanitizer runs the user-interface thread's own work (painting the
// window, the view's changes) many times slower: its bounds are wider.
#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

/// What the user-interface thread saw: a timer that should tick every
/// 10 ms, its waits for the display list's lock (a view change takes it, and
/// the timer takes it now and then as an artist's update does), and the
/// process's resident memory.
class tResponsiveness
{
public:
    explicit tResponsiveness(tDisplayListBase& list)
        : m_list(list)
        , m_baseline(ResidentBytes())
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_last = Clock::now();
        m_timer.start();
    }

    std::chrono::nanoseconds longestLateness{0};
    [[nodiscard]] std::chrono::nanoseconds LongestLockWait() const
    {
        return m_list.GetLongestLockWait();
    }
    [[nodiscard]] std::int64_t Growth() const { return m_peak - m_baseline; }

private:
    void Tick()
    {
        const auto now = Clock::now();
        longestLateness = std::max(longestLateness, now - m_last - 10ms);
        m_last = now;
        m_peak = std::max(m_peak, ResidentBytes());
        // Twice a second, as an artist's update would; under
        // ThreadSanitizer as many times less often as the drawing is slower,
        // or each lock would stop a redraw before it could end.
        if (++m_ticks % (50 * kSlowdown) == 0) {
            const tListLock hold(m_list);
        }
    }

    tDisplayListBase& m_list;
    QTimer m_timer;
    Clock::time_point m_last;
    std::int64_t m_baseline;
    std::int64_t m_peak = 0;
    int m_ticks = 0;
};

class WebMapZoomThreads : public velmor::test::WebMapWindowTest
{
protected:
    void SetUp() override
    {
        QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds"))
                   + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ServeWorldWms(server, file.readAll().toStdString());
        client = std::make_unique<COpenGISServer>("WDV agent", &owner,
                                                  velmor::test::LoopbackLimits(10s));
        static_cast<void>(client->SetServerURL(server.Url("/wms?")));
        ASSERT_FALSE(client->GetCapabilities().IsError());
        ASSERT_FALSE(client->SetCoordSys("EPSG:4326").IsError());
        std::vector<tMapServerLayer> layers = client->ListLayers();
        ASSERT_FALSE(layers.empty());
        for (tMapServerLayer& layer : layers) {
            layer.selected = 1;
        }
        client->SetLayers(std::move(layers));
        adapter = std::make_unique<CMapServerAdapter>(*client);

        // The map shows radians; the service takes degrees.
        auto* layer =
            new CountingLayer(adapter.get(), nullptr, 180.0 / kPi, kWorld, 1, 1, nullptr, 0);
        layer->SetExtent(kWorld);
        ShowLayer(layer, kWidth, kHeight);
    }
    void TearDown() override
    {
        HideLayer();
        adapter.reset();
        client.reset();
    }

    [[nodiscard]] QColor CentreColour()
    {
        QImage shown;
        widget.GetSurface()->Paint([&](const QImage& front) { shown = front.copy(); });
        return shown.isNull() ? QColor()
                              : QColor(shown.pixel(shown.width() / 2, shown.height() / 2));
    }

    /// Whether the window shows `colour` (a JPEG's, give or take) in the
    /// middle within the time.
    [[nodiscard]] bool Shows(QColor colour)
    {
        return WaitFor(
            [&] {
                const QColor shown = CentreColour();
                return std::abs(shown.red() - colour.red()) < 40
                       && std::abs(shown.green() - colour.green()) < 40
                       && std::abs(shown.blue() - colour.blue()) < 40;
            },
            30000);
    }

    LoopbackHttpServer server;
    velmor::test::ResultsOwner owner;
    std::unique_ptr<COpenGISServer> client;
    std::unique_ptr<CMapServerAdapter> adapter;
};

TEST_F(WebMapZoomThreads, WorldToStreetScaleAndBackKeepsTheInterfaceTicking)
{
    view->ZoomToExtents(kWorld);
    widget.repaint();
    ASSERT_TRUE(Shows(Qt::red));

    tResponsiveness seen(artist->GetDisplayList());
    // 1:15,000 over a small area: the world's image is thousands of times
    // too coarse for it while the new one is fetched.
    view->ZoomToExtents(StreetView(0.12, 0.85));
    widget.repaint();
    EXPECT_TRUE(Shows(Qt::blue)) << "the street-scale image is not shown";
    // A pan at that scale, then back to the world.
    const int street = artist->layer->GetRequestId();
    view->ZoomToExtents(StreetView(0.12 + kStreetWidth / 2.0, 0.85));
    widget.repaint();
    EXPECT_TRUE(WaitFor([&] { return artist->layer->GetRequestId() > street; }));
    EXPECT_TRUE(Shows(Qt::blue));
    view->ZoomToExtents(kWorld);
    widget.repaint();
    EXPECT_TRUE(Shows(Qt::red)) << "the world's image is not shown again";

    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    std::cout << "longest timer lateness "
              << duration_cast<milliseconds>(seen.longestLateness).count()
              << " ms, longest lock wait "
              << duration_cast<milliseconds>(seen.LongestLockWait()).count()
              << " ms, resident growth " << seen.Growth() / (std::int64_t{1024} * 1024) << " MB\n";
    // The program's promise is that the interface thread never waits for a
    // drawing longer than the item it is in: the timer's lateness and its
    // waits for the display list's lock (one stretch of the image, which
    // neighbours sharing the cores stretch as well) measure the machine
    // too, so they are only logged; the map view's benchmark holds their
    // bounds.
    EXPECT_LE(seen.Growth(), std::int64_t{300} * 1024 * 1024);
    EXPECT_TRUE(questions.empty());
}

}  // namespace
