/*
 * Runs one ArcIMS image request against a loopback HTTP server, which answers first with XML
 * naming an image url on itself, then with the image bytes. A callback collects the result while
 * the test processes events, and the saved file must hold exactly the bytes served.
 */
#include "app/AppTestSupport.h"
#include "app/VelmorFrameWnd.h"
#include "backgrounds/webmap/ArcIMSServer.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

// An ArcIMS image request whose result reaches its owner through the main
// frame's map-service results message.
TEST(MapServiceResults, ArcImsImageThroughTheMainFrame)
{
    // Proxy variables inherited from the environment could divert the loopback requests, so they
    // are cleared before the program starts.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) {
        ::unsetenv(name);
    }
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    velmor::test::LoopbackHttpServer server;
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not really a JPEG";
    server.ThenRespond(velmor::test::LoopbackHttpServer::Response(
        200, "text/xml",
        "<?xml version=\"1.0\"?><ARCXML><RESPONSE><IMAGE><ENVELOPE minx=\"0\" miny=\"0\" "
        "maxx=\"10\" "
        "maxy=\"10\" /><OUTPUT url=\""
            + server.Url("/out/1.jpg") + "\" /></IMAGE></RESPONSE></ARCXML>"));
    server.ThenRespond(velmor::test::LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    // Outlives the client because the callback fills it by reference and the file name is needed
    // after the block.
    std::vector<tMapServerResult> results;
    {
        // The block destroys the client, which was given the frame's address, before the program
        // exits.
        tHttpLimits limits;
        limits.quiet = 20ms;
        CArcIMSServer client("WDV agent", &frame, limits);
        static_cast<void>(client.SetServerURL(server.Url("")));
        client.SetResultCallback(
            [&](tMapServerResult& result) { results.push_back(std::move(result)); });
        const int tag = client.ImageRequest(10, 0, 0, 10, 64, 64);
        // A timeout ends the test here, so results[0] exists below.
        ASSERT_TRUE(plat::WaitProcessingEvents([&] { return !results.empty(); }, 20s));
        EXPECT_EQ(results[0].tag, tag);
        EXPECT_FALSE(results[0].result.IsError());
        QFile image(QString::fromStdString(results[0].imageFile));
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        EXPECT_EQ(image.readAll().toStdString(), jpeg);
    }
    // By now the QFile reading it has closed.
    CHttpSession::RemoveReplyFile(results[0].imageFile);
    (void)app.ExitInstance();
}
