// The internet map of a whole-world service while the user zooms from the
// world to a street scale and back: the image of the earlier view is drawn
// stale meanwhile, and the user-interface thread must neither wait for that
// drawing nor the memory grow with the magnification.
#include "MapClientTestSupport.h"
#include "backgrounds/WebMapLayerSupport.h"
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
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kPi = std::numbers::pi;
// ThreadSanitizer runs the user-interface thread's own work (painting the
// window, the view's changes) many times slower: its bounds are wider.
#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

// The world in radians, as a latitude/longitude map shows it.
const tExtents kWorld = Box(-kPi, -kPi / 2.0, kPi, kPi / 2.0);
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// A view of 1:15,000 across the window (96 pixels an inch) on the
// earth's radius, in radians.
constexpr double kStreetWidth = kWidth * 0.0254 / 96.0 * 15000.0 / 6378137.0;

tExtents StreetView(double x, double y)
{
    const double height = kStreetWidth * kHeight / kWidth;
    return Box(x - kStreetWidth / 2.0, y - height / 2.0, x + kStreetWidth / 2.0, y + height / 2.0);
}

/// A number parameter of a request line; -1 without one.
double Parameter(const std::string& target, const char* name, int index = 0)
{
    // Plain string search, not std::regex: the server thread would share
    // the locale's character tables with the interface thread.
    std::size_t at = std::string::npos;
    for (const char lead : {'?', '&'}) {
        at = std::min(at, target.find(lead + std::string(name) + "="));
    }
    if (at == std::string::npos) {
        return -1.0;
    }
    const std::size_t begin = at + std::strlen(name) + 2;
    std::string value = target.substr(begin, target.find('&', begin) - begin);
    for (int i = 0; i < index; ++i) {
        const auto comma = value.find(',');
        if (comma == std::string::npos) {
            return -1.0;
        }
        value = value.substr(comma + 1);
    }
    return std::stod(value.substr(0, value.find(',')));
}

/// Answers every map request with a JPEG of the size it asks for: red for
/// a view wider than ten degrees, blue for a narrower one.
void ServeWorldWms(LoopbackHttpServer& server, const std::string& capabilities)
{
    for (int i = 0; i < 100; ++i) {
        server.Then([capabilities](LoopbackHttpServer::Connection& connection,
                                   const LoopbackHttpServer::Request& request) {
            if (request.target.find("REQUEST=capabilities") != std::string::npos) {
                static_cast<void>(connection.Send(LoopbackHttpServer::Response(
                    200, "application/vnd.ogc.wms_xml", capabilities)));
                return;
            }
            const int width = static_cast<int>(Parameter(request.target, "WIDTH"));
            const int height = static_cast<int>(Parameter(request.target, "HEIGHT"));
            const double west = Parameter(request.target, "BBOX", 0);
            const double east = Parameter(request.target, "BBOX", 2);
            QImage image(std::clamp(width, 1, 4000), std::clamp(height, 1, 4000),
                         QImage::Format_RGB32);
            image.fill(east - west > 10.0 ? Qt::red : Qt::blue);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            static_cast<void>(buffer.open(QIODevice::WriteOnly));
            static_cast<void>(image.save(&buffer, "JPEG"));
            static_cast<void>(connection.Send(
                LoopbackHttpServer::Response(200, "image/jpeg", jpeg.toStdString())));
        });
    }
}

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
    EXPECT_LE(seen.longestLateness, 100ms * kSlowdown);
    EXPECT_LE(seen.LongestLockWait(), 50ms * kSlowdown);
    EXPECT_LE(seen.Growth(), std::int64_t{300} * 1024 * 1024);
    EXPECT_TRUE(questions.empty());
}

}  // namespace
