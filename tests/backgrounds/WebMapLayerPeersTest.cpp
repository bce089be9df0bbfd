// The internet map layer over the real MapProxy peer: a latitude/longitude
// map in an offscreen two-buffer window asks a Web Mercator service, and
// MapProxy's log counts what it asked.
#include "MapClientTestSupport.h"
#include "backgrounds/WebMapLayerSupport.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/images/RasterBackgroundItem.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/coord/CoordinateConverter.h"
#include "mapview/BufferedLayerPort.h"
#include "mapview/PrintPort.h"
#include "mapview/ViewPort.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/PrinterPage.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/SystemMetrics.h"
#include "support/TestEnv.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>

namespace {

using velmor::test::CountingLayer;
using velmor::test::tWmsPeers;
using velmor::test::WaitFor;
using namespace std::chrono_literals;

constexpr double kDegree = std::numbers::pi / 180.0;

tExtents Degrees(double west, double south, double east, double north)
{
    tExtents box;
    box.Set(west * kDegree, south * kDegree, east * kDegree, north * kDegree);
    return box;
}

// What the fixtures' map covers, and the item's own rectangle, so that the
// list draws it wherever the view is.
const tExtents kServiceArea = Degrees(7.0, 50.5, 7.9, 51.0);
const tExtents kWholeMap = Degrees(-60, -60, 60, 60);
// Around the point of pts.shp at (7.2, 50.75).
const tExtents kAroundPoint = Degrees(7.15, 50.72, 7.25, 50.78);

/// A WIDTH= or HEIGHT= value of a request line; -1 without one.
int Parameter(const std::string& line, const char* name)
{
    const std::regex pattern(std::string("[?&]") + name + "=([0-9]+)");
    std::smatch match;
    return std::regex_search(line, match, pattern) ? std::stoi(match[1].str()) : -1;
}

class WebMapLayerPeers : public velmor::test::WebMapWindowTest
{
protected:
    void SetUp() override
    {
        const QString missing = tWmsPeers::Missing();
        if (!missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString();
        }
        QString failure;
        ASSERT_TRUE(peers.Start(failure)) << failure.toStdString();

        tHttpLimits limits = velmor::test::LoopbackLimits(10s);
        limits.silenceTimeout = 20s;
        client = std::make_unique<COpenGISServer>("WDV agent", &owner, limits);
        static_cast<void>(client->SetServerURL(peers.MapProxyUrl()));
        ASSERT_FALSE(client->GetCapabilities().IsError()) << peers.Logs();
        ASSERT_FALSE(client->SetCoordSys("EPSG:3857").IsError());
        std::vector<tMapServerLayer> layers = client->ListLayers();
        for (tMapServerLayer& layer : layers) {
            layer.selected = layer.requestName == "points" ? 1 : 0;
        }
        client->SetLayers(std::move(layers));
        adapter = std::make_unique<CMapServerAdapter>(*client);

        auto* layer = new CountingLayer(
            adapter.get(),
            std::make_unique<CtCoordinateConverter>(CtCoordinateSystem::FromEpsg(4326),
                                                    CtCoordinateSystem::FromEpsg(3857)),
            1.0, kWholeMap, 1, 1, nullptr, 0);
        layer->SetExtent(kServiceArea);
        ShowLayer(layer, 200, 160);
    }
    void TearDown() override
    {
        HideLayer();
        adapter.reset();
        client.reset();
    }

    /// Shows the area and waits until its image is shown.
    void ShowArea(const tExtents& area)
    {
        const auto before = artist->layer->GetCurrentImage();
        view->ZoomToExtents(area);
        widget.repaint();
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto now = artist->layer->GetCurrentImage();
                return now && now != before;
            },
            30000))
            << peers.Logs();
    }

    /// MapProxy logs a request after answering it: waits for `count`, then
    /// a while longer for any request too many.
    [[nodiscard]] int SettledRequests(int count)
    {
        static_cast<void>(
            plat::WaitProcessingEvents([&] { return peers.MapProxyRequests() >= count; }, 10s));
        static_cast<void>(plat::WaitProcessingEvents([] { return false; }, 300ms));
        return peers.MapProxyRequests();
    }

    /// The shown window has the blue point within a pixel of where the map
    /// puts (longitude, latitude).
    [[nodiscard]] ::testing::AssertionResult BlueAt(double longitude, double latitude)
    {
        QImage shown;
        widget.GetSurface()->Paint([&](const QImage& front) { shown = front.copy(); });
        const QPointF at =
            view->GetViewport().GetFull().TransformPoint(longitude * kDegree, latitude * kDegree);
        const int column = static_cast<int>(std::floor(at.x()));
        const int row = static_cast<int>(std::floor(at.y()));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p(column + dx, row + dy);
                if (!shown.valid(p)) {
                    continue;
                }
                const QColor colour = shown.pixelColor(p);
                if (colour.blue() > 180 && colour.red() < 90 && colour.green() < 90) {
                    return ::testing::AssertionSuccess();
                }
            }
        }
        return ::testing::AssertionFailure() << "no blue around (" << column << ", " << row << ")";
    }

    tWmsPeers peers;
    velmor::test::ResultsOwner owner;
    std::unique_ptr<COpenGISServer> client;
    std::unique_ptr<CMapServerAdapter> adapter;
};

TEST_F(WebMapLayerPeers, OneRequestAViewCountedInTheServerLog)
{
    // The capabilities request of the set-up is logged after its answer,
    // on a busy machine only after the test has begun: counted once there.
    const int before = SettledRequests(1);
    ShowArea(kAroundPoint);
    EXPECT_EQ(SettledRequests(before + 1), before + 1);
    // The map is drawn where its world file says, under a latitude and
    // longitude view of a Web Mercator image.
    EXPECT_TRUE(BlueAt(7.2, 50.75));
    EXPECT_FALSE(BlueAt(7.17, 50.74));
    if (qEnvironmentVariableIsSet("VELMOR_SCREENSHOT_DIR")) {
        QImage shown;
        widget.GetSurface()->Paint([&](const QImage& front) { shown = front.copy(); });
        shown.save(qEnvironmentVariable("VELMOR_SCREENSHOT_DIR")
                   + QStringLiteral("/web-map-layer.png"));
    }

    // A part of the same view drawn again asks for nothing.
    const int draws = artist->layer->draws.load();
    view->AddPending(QRect(60, 50, 30, 30));
    view->GetWindow().Invalidate(QRect(60, 50, 30, 30), true);
    ASSERT_TRUE(WaitFor([&] { return artist->layer->draws.load() > draws; }));
    EXPECT_EQ(SettledRequests(before + 1), before + 1);

    // A view beyond the image asks once.
    ShowArea(Degrees(7.45, 50.72, 7.55, 50.78));
    EXPECT_EQ(SettledRequests(before + 2), before + 2);
    EXPECT_TRUE(questions.empty());
}

TEST_F(WebMapLayerPeers, APrintAt600DpiAsksForTheScreensPixelsAcrossThePage)
{
    ShowArea(kAroundPoint);
    const int before = SettledRequests(peers.MapProxyRequests());

    const QString path =
        velmor::test::MakeTempDir(QStringLiteral("webmap.pdf")) + QStringLiteral("/map.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter(&printer);
    ASSERT_TRUE(painter.isActive());
    int width = 0;
    int height = 0;
    {
        plat::ui::PrinterPage page(printer, painter);
        view->OnBeginPrinting(page.GetDC());
        const QRect area(0, 0, page.GetDC().GetDeviceCaps(plat::kCapHorzRes),
                         page.GetDC().GetDeviceCaps(plat::kCapVertRes));
        view->OnPrint(area);

        // The page's pixels over the service area, as the layer clips them.
        const tViewport& print = *view->GetPrintViewport();
        tExtents pixels;
        pixels.Set(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        tExtents world = tArtistView::TransformExtents(pixels, print.GetInverseFull());
        world.Normalize(0);
        tExtents clip;
        clip.Set(std::max(world.x1, kServiceArea.x1), std::max(world.y1, kServiceArea.y1),
                 std::min(world.x2, kServiceArea.x2), std::min(world.y2, kServiceArea.y2));
        const QPointF a = print.GetFull().TransformPoint(clip.x1, clip.y1);
        const QPointF b = print.GetFull().TransformPoint(clip.x2, clip.y2);
        ASSERT_TRUE(tWebMapLayer::PrintImageSize(std::abs(std::round(b.x()) - std::round(a.x())),
                                                 std::abs(std::round(b.y()) - std::round(a.y())),
                                                 plat::GetSystemMetrics(plat::SM_CXSCREEN),
                                                 plat::GetSystemMetrics(plat::SM_CYSCREEN), 100,
                                                 width, height));
        view->OnEndPrinting();
    }
    ASSERT_TRUE(painter.end());

    // One request, of r × w × f pixels: the print image was drawn.
    ASSERT_EQ(SettledRequests(before + 1), before + 1);
    const std::string request = peers.MapProxyRequestLines().back();
    EXPECT_NEAR(Parameter(request, "WIDTH"), width, 1) << request;
    EXPECT_NEAR(Parameter(request, "HEIGHT"), height, 1) << request;
    EXPECT_NE(artist->layer->GetPrintImage(), nullptr);
    EXPECT_GT(QFileInfo(path).size(), 10000);
    EXPECT_TRUE(questions.empty());
}

}  // namespace
