/*
 * Checks the WMS client classes against real MapServer and MapProxy processes. The fixture starts
 * new peers for each test, so a test may stop one without affecting the others, and skips the test
 * where the programs are not installed. Two tests request a map and use its world file to find the
 * pixel where a known point must be drawn. The last covers an HTML reply in place of capabilities,
 * then a server that has gone away.
 */
#include "MapClientTestSupport.h"
#include "backgrounds/WmsPeers.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/MessageTarget.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using velmor::test::tWmsPeers;
using namespace std::chrono_literals;
namespace code = map_server_result;

/// The map-service windows: only the HTML page is expected.
class tPageDialogs : public tMapServiceDialogs
{
public:
    std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget*, int) override { return nullptr; }
    void ShowHtmlReply(const std::string& pageFile, QWidget*) override
    {
        QFile page(QString::fromStdString(pageFile));
        // A page that cannot be opened still adds an empty string, so the size of pages is the
        // number of calls.
        pages.push_back(page.open(QIODevice::ReadOnly) ? page.readAll().toStdString()
                                                       : std::string());
    }
    int AskLoggingOff() override { return 0; }
    std::optional<plat::inet::HttpCredentials> AskCredentials(const tCredentialsPrompt&,
                                                              QWidget*) override
    {
        return std::nullopt;
    }

    std::vector<std::string> pages;

private:
    // Declared after pages, so it is destroyed first: the scope ends while pages still exists.
    plat::ServiceScope<tMapServiceDialogs> m_scope{*this};
};

/// WMS clients of the real peers, with an owner window that drains the
/// results as the main frame does.
class OpenGISPeers : public ::testing::Test
{
public:
    ~OpenGISPeers() override
    {
        // The clients must go first. Their callbacks append to results, which is declared after
        // clients and would otherwise be destroyed before them. The loop then removes the image
        // files of the results that came through the callback.
        clients.clear();
        for (const auto& result : results) {
            CHttpSession::RemoveReplyFile(result.imageFile);
        }
    }

protected:
    void SetUp() override
    {
        const QString missing = tWmsPeers::Missing();
        if (!missing.isEmpty()) {
            // Skipping here, like a failed assertion in SetUp, keeps the test body from running.
            GTEST_SKIP() << missing.toStdString();
        }
        QString failure;
        ASSERT_TRUE(peers.Start(failure)) << failure.toStdString();
    }

    COpenGISServer& Client(const std::string& url)
    {
        tHttpLimits limits = velmor::test::LoopbackLimits(10s);
        limits.silenceTimeout = 20s;
        // The vector holds pointers, so a reference returned earlier stays valid when another
        // client is added.
        clients.push_back(std::make_unique<COpenGISServer>("WDV agent", &owner, limits));
        COpenGISServer& client = *clients.back();
        static_cast<void>(client.SetServerURL(url));
        client.SetResultCallback(
            [this](tMapServerResult& result) { results.push_back(std::move(result)); });
        return client;
    }

    /// Loads the capabilities, chooses the system and only the named layer.
    void Choose(COpenGISServer& client, const char* coordSys, const char* layer)
    {
        ASSERT_FALSE(client.GetCapabilities().IsError()) << peers.Logs();
        ASSERT_FALSE(client.SetCoordSys(coordSys).IsError());
        std::vector<tMapServerLayer> layers = client.ListLayers();
        bool found = false;
        for (tMapServerLayer& each : layers) {
            // Writes the flag of every layer, so a layer that was selected beforehand is cleared
            // unless it is the named one.
            each.selected = each.requestName == layer ? 1 : 0;
            found = found || each.selected != 0;
        }
        client.SetLayers(std::move(layers));
        ASSERT_TRUE(found) << layer;
    }

    tWmsPeers peers;
    velmor::test::ResultsOwner owner;
    std::vector<std::unique_ptr<COpenGISServer>> clients;
    std::vector<tMapServerResult> results;
};

/// Whether the map shows blue within a pixel of where its world file puts
/// the point (x, y).
::testing::AssertionResult BlueAt(const std::string& image, double x, double y)
{
    QFile world(QString::fromStdString(CMapServerBase::WorldFileName(image)));
    if (!world.open(QIODevice::ReadOnly)) {
        return ::testing::AssertionFailure() << "no world file";
    }
    double values[6] = {};
    for (double& value : values) {
        value = world.readLine().trimmed().toDouble();
    }
    const QImage map(QString::fromStdString(image));
    if (map.isNull()) {
        return ::testing::AssertionFailure() << "the map does not decode";
    }
    // The world file names the centre of the upper-left pixel.
    const int column = static_cast<int>(std::lround((x - values[4]) / values[0]));
    // values[3] is negative on a map with north at the top, so rows count downwards: with
    // values[5] = 51 and values[3] = -0.01, y = 50.75 gives row 25.
    const int row = static_cast<int>(std::lround((y - values[5]) / values[3]));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at(column + dx, row + dy);
            // A point on the edge has neighbours outside the image; these are passed over.
            if (!map.valid(at)) {
                continue;
            }
            const QColor colour = map.pixelColor(at);
            // The limits on red and green are what reject white: (255, 255, 255) has enough blue
            // but fails both, while (0, 0, 255) passes.
            if (colour.blue() > 180 && colour.red() < 90 && colour.green() < 90) {
                return ::testing::AssertionSuccess();
            }
        }
    }
    return ::testing::AssertionFailure()
           << "no blue around column " << column << ", row " << row << ": "
           << map.pixelColor(column, row).name().toStdString();
}

}  // namespace

TEST_F(OpenGISPeers, MapServerDrawsThePointWhereItsWorldFileSays)
{
    COpenGISServer& client = Client(peers.MapServerUrl());
    Choose(client, "EPSG:4326", "points");
    // The box is given as top, bottom, left, right, and the point (7.2, 50.75) lies inside it.
    const tMapServerResult sync = client.ImageRequestSync(51, 50.5, 7, 7.9, 300, 400);
    ASSERT_FALSE(sync.result.IsError()) << sync.result.GetMessage().toStdString();
    const tMapServerResult* image = &sync;
    ASSERT_FALSE(image->imageFile.empty());
    EXPECT_TRUE(BlueAt(image->imageFile, 7.2, 50.75));
    // Away from the points the map is white.
    EXPECT_FALSE(BlueAt(image->imageFile, 7.7, 50.6));
    // This result was returned directly and is not in results, so the fixture's destructor would
    // not remove its file.
    CHttpSession::RemoveReplyFile(sync.imageFile);
}

TEST_F(OpenGISPeers, MapProxyInWebMercator)
{
    COpenGISServer& client = Client(peers.MapProxyUrl());
    Choose(client, "EPSG:3857", "points");
    // MapProxy logs a request after it has answered it: the capabilities'
    // line may come after Choose returned.
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return peers.MapProxyRequests() >= 1; }, 10s));
    // Taken only after the wait above; otherwise a late capabilities line would be counted as the
    // image request.
    const int before = peers.MapProxyRequests();
    // (7.2, 50.75) in web Mercator metres.
    const double x = 7.2 * 20037508.342789244 / 180;
    // Longitude scales linearly, 180 degrees being 20037508.34 m, so 7.2 gives about 801500 m.
    // Latitude goes through the logarithm of a tangent: 50.75 gives about 6.577 million m.
    const double y =
        std::log(std::tan((90 + 50.75) * M_PI / 360)) / (M_PI / 180) * 20037508.342789244 / 180;
    // The box is centred on the point. Its 60000 m height and 80000 m width have the same 3:4
    // ratio as 300 and 400.
    const tMapServerResult sync =
        client.ImageRequestSync(y + 30000, y - 30000, x - 40000, x + 40000, 300, 400);
    ASSERT_FALSE(sync.result.IsError()) << sync.result.GetMessage().toStdString();
    const tMapServerResult* image = &sync;
    ASSERT_FALSE(image->imageFile.empty());
    EXPECT_TRUE(BlueAt(image->imageFile, x, y));
    CHttpSession::RemoveReplyFile(sync.imageFile);
    // MapProxy logs a request after it has answered it.
    EXPECT_TRUE(
        plat::WaitProcessingEvents([&] { return peers.MapProxyRequests() >= before + 1; }, 10s));
    // The wait is satisfied by one or more new lines; this also rejects a second request already
    // logged by then.
    EXPECT_EQ(peers.MapProxyRequests(), before + 1);
}

TEST_F(OpenGISPeers, ServerWithoutServiceAndStoppedServer)
{
    // MapServer 8 answers a request without SERVICE with an HTML page,
    // which the user sees in its window.
    plat::RegistryStores stores;
    const plat::ServiceScope<plat::RegistryStores> storesScope(stores);
    tPageDialogs dialogs;
    const plat::MessageBoxRecorder boxes;
    {
        tHttpLimits limits;
        limits.quiet = 20ms;
        CMapServerProxy raw(CMapServerProxy::kOpenGIS, peers.RawUrl(), true, &owner, limits);
        EXPECT_EQ(raw.LoadServiceInfo(), code::kHtmlReply) << peers.Logs();
        // Fatal on a mismatch, because the next line reads the first page.
        ASSERT_EQ(dialogs.pages.size(), 1U);
        EXPECT_NE(dialogs.pages[0].find("MapServer"), std::string::npos);
        // The client no longer names a reply file here, so the page's text has to be the copy
        // taken in ShowHtmlReply.
        EXPECT_TRUE(raw.GetClient()->GetReplyFile().empty());
        EXPECT_TRUE(boxes.Boxes().empty());
    }

    // Given in the URL, SERVICE reaches it: the parameters follow with "&".
    COpenGISServer& withService = Client(peers.RawUrl() + "?SERVICE=WMS");
    // Success here shows that the front still answers, so the failure below comes from stopping
    // it.
    EXPECT_FALSE(withService.GetCapabilities().IsError());

    peers.StopFront();
    EXPECT_EQ(withService.GetCapabilities().GetCode(), code::kNoConnection);
}
