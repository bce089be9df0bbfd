#include "MapClientTestSupport.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace code = map_server_result;

std::string Fixture(const char* name)
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds")) + QStringLiteral("/")
               + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string ReadWhole(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

/// The map-service windows, answered and recorded.
class tRecordedDialogs : public tMapServiceDialogs
{
public:
    class tProgress : public tMapServiceProgress
    {
    public:
        explicit tProgress(tRecordedDialogs& owner)
            : m_owner(owner)
        {}
        bool Report(const tHttpProgress&) override
        {
            ++m_owner.reports;
            return false;
        }

    private:
        tRecordedDialogs& m_owner;
    };

    std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget*, int captionId) override
    {
        captions.push_back(captionId);
        return std::make_unique<tProgress>(*this);
    }
    void ShowHtmlReply(const std::string& pageFile, QWidget*) override
    {
        pages.push_back(ReadWhole(pageFile));
    }
    int AskLoggingOff() override
    {
        ++loggingQuestions;
        return loggingOffAnswer;
    }
    std::optional<plat::inet::HttpCredentials> AskCredentials(const tCredentialsPrompt&,
                                                              QWidget*) override
    {
        return std::nullopt;
    }

    std::vector<int> captions;
    int reports = 0;
    std::vector<std::string> pages;
    int loggingQuestions = 0;
    int loggingOffAnswer = 0;

private:
    plat::ServiceScope<tMapServiceDialogs> m_scope{*this};
};

/// A registry of the test's own, the dialogs, the message boxes, and a
/// loopback server.
class MapServerProxyThreads : public ::testing::Test
{
public:
    MapServerProxyThreads()
        : folder(velmor::test::MakeTempDir(QStringLiteral("proxy")).toStdString())
    {
        limits.quiet = 20ms;
        limits.connectTimeout = 5s;
        limits.silenceTimeout = 5s;
        CMapServerProxy::ForgetLoggingQuestion();
    }
    ~MapServerProxyThreads() override { CMapServerProxy::ForgetLoggingQuestion(); }

protected:
    void SetLogging(const std::string& path)
    {
        CtRegistry registry(QStringLiteral("Wendelmoor"), QStringLiteral("Common"));
        ASSERT_TRUE(
            registry.SetString({}, QStringLiteral("IMS Logging"), QString::fromStdString(path)));
    }
    [[nodiscard]] QString Logging() const
    {
        const CtRegistry registry(QStringLiteral("Wendelmoor"), QStringLiteral("Common"));
        return registry.GetString({}, QStringLiteral("IMS Logging"), QStringLiteral("absent"));
    }

    std::unique_ptr<CMapServerProxy> Wms(bool quiet = true)
    {
        return std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS, server.Url("/wms"),
                                                 quiet, nullptr, limits);
    }

    std::string folder;
    tHttpLimits limits;
    plat::RegistryStores stores;
    plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    tRecordedDialogs dialogs;
    plat::MessageBoxRecorder boxes;
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(MapServerProxyThreads, NamesAndUrls)
{
    struct tCase
    {
        int type;
        const char* url;
        const char* service;
        const char* display;
    };
    const tCase cases[] = {
        {CMapServerProxy::kArcIMS, "host", "World", "http://host/, World"},
        {CMapServerProxy::kArcIMS, "http://host/", "World", "http://host/, World"},
        {CMapServerProxy::kOpenGIS, "HTTP://Host/wms", "", "http://HTTP://Host/wms"},
        {CMapServerProxy::kOpenGIS, "http://map:s3cret@host/wms?a=b@c", "",
         "http://host/wms?a=b@c"},
        {CMapServerProxy::kArcIMS, "user@host", "W", "http://host/, W"},
    };
    for (const tCase& c : cases) {
        CMapServerProxy proxy(c.type, c.url, true);
        proxy.SetService(c.service);
        EXPECT_EQ(proxy.GetDisplayName(), c.display) << c.url;
        EXPECT_EQ(proxy.GetURL().find("s3cret"), std::string::npos) << c.url;
        ASSERT_NE(proxy.GetClient(), nullptr);
        EXPECT_EQ(proxy.GetClient()->GetServerURL().find("s3cret"), std::string::npos) << c.url;
        EXPECT_EQ(proxy.GetClient()->GetServerURL().find("user@"), std::string::npos) << c.url;
    }
    // An unknown server type makes no client; the choices are still kept.
    CMapServerProxy none(2, "host", true);
    EXPECT_EQ(none.GetClient(), nullptr);
    EXPECT_EQ(none.SetCoordSys("EPSG:4326"), 0);
    EXPECT_EQ(none.GetCoordSysText(), "EPSG:4326");
    EXPECT_EQ(none.SelectLayers("a"), code::kNoLayers);
    // A copy carries the choices but no client.
    const CMapServerProxy copy(none);
    EXPECT_EQ(copy.GetCoordSysText(), "EPSG:4326");
    EXPECT_EQ(copy.GetClient(), nullptr);
}

TEST(MapServerProxy, ResultTexts)
{
    // The program's string of the code; the result's own text where the
    // code has none; nothing at all for the quiet codes.
    struct tCase
    {
        tResult result;
        int textId;  // 0: nothing shown; -1: the result's own text
        const char* contains;
    };
    const tCase cases[] = {
        {tResult(), 0, ""},
        {tResult(QStringLiteral("Cancelled"), code::kCancelled), 0, ""},
        {tResult(code::kNoServices), 0, ""},
        // A reply the parser refused, and why where it says so.
        {tResult(code::kNotReadable), 9110, ""},
        {tResult(QStringLiteral("Line 3, column 9: Nodes are nested too deep."),
                 code::kNotReadable),
         9110, "\nLine 3, column 9: Nodes are nested too deep."},
        {tResult(QStringLiteral("The image file ends inside its header."), code::kUnreadableImage),
         -1, "The image file ends inside its header."},
        {tResult(QStringLiteral("Bad layer"), code::kServerError), 9069, "Bad layer"},
        {tResult(QStringLiteral("Failed"), code::kFailed), 9044, ""},
        {tResult(QStringLiteral("Connection refused"), code::kTransport), -1, "Connection refused"},
        {tResult(code::kTransport), 9044, ""},
        {tResult(QStringLiteral("Connection refused"), code::kNoConnection), 9044,
         "Connection refused"},
        {tResult(QStringLiteral("HTTP 404"), code::kRefused), 9108, "(HTTP 404)"},
        {tResult(QStringLiteral("200 MB, more than the 32 MB accepted"), code::kTooBig), 9106,
         "(200 MB, more than the 32 MB accepted)"},
        {tResult(QStringLiteral("No space left on device"), code::kNotStored), 9096,
         "(No space left on device)"},
        {tResult(code::kNoExpectedElement), 9045, ""},
        {tResult(code::kOtherContent), 9046, ""},
        {tResult(code::kNotOnlyCoordSys), 9049, ""},
        {tResult(code::kVersionUnsupported), 9055, ""},
        {tResult(code::kNoJpeg), 9056, "JPEG"},
        {tResult(code::kNoCapabilities), 9058, ""},
        {tResult(code::kNoLayerElement), 9059, ""},
        {tResult(code::kNoCoordSys), 9070, "coordinate system"},
        {tResult(code::kNoLayers), 9071, "layer"},
        {tResult(QStringLiteral("Disk full"), static_cast<std::int32_t>(0x80070070U)), -1,
         "Disk full"},
        {tResult(static_cast<std::int32_t>(0x81190099U)), 9044, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.result.GetCode());
        const QString text = CMapServerProxy::ResultText(c.result);
        EXPECT_EQ(!text.isEmpty(), c.textId != 0);
        if (c.textId > 0) {
            EXPECT_FALSE(LoadResString(c.textId).isEmpty());
            // What comes before an insert of the result's own text.
            const QString lead = LoadResString(c.textId).section(QStringLiteral("%1"), 0, 0);
            EXPECT_TRUE(text.startsWith(lead)) << text.toStdString();
        }
        EXPECT_TRUE(text.contains(QLatin1String(c.contains))) << text.toStdString();
    }
}

TEST_F(MapServerProxyThreads, LoggingIsAskedOncePerRun)
{
    // Logging off: nobody is asked, and asking stays possible.
    SetLogging({});
    EXPECT_FALSE(CMapServerProxy::OpenLog(true).has_value());
    EXPECT_EQ(dialogs.loggingQuestions, 0);

    const std::string log = folder + "/ims.log";
    SetLogging(log);
    {
        const auto proxy = Wms(true);
    }  // quiet: not asked
    EXPECT_EQ(dialogs.loggingQuestions, 0);
    const auto first = Wms(false);
    const auto second = Wms(false);
    EXPECT_EQ(dialogs.loggingQuestions, 1);
    EXPECT_TRUE(first->GetClient()->IsLogging());
    EXPECT_TRUE(second->GetClient()->IsLogging());
    EXPECT_NE(ReadWhole(log).find("Logging started - Proxy created OK at "), std::string::npos);

    // The user switches it off for good.
    CMapServerProxy::ForgetLoggingQuestion();
    dialogs.loggingOffAnswer = 1;
    const auto third = Wms(false);
    EXPECT_EQ(dialogs.loggingQuestions, 2);
    EXPECT_FALSE(third->GetClient()->IsLogging());
    EXPECT_EQ(Logging(), QString());

    // A file that cannot be opened is no log.
    SetLogging(folder + "/missing/ims.log");
    EXPECT_FALSE(CMapServerProxy::OpenLog(false).has_value());
}

TEST_F(MapServerProxyThreads, CapabilitiesLayersAndExtent)
{
    const auto proxy = Wms();
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml")));
    EXPECT_EQ(proxy->LoadServiceInfo(), 0);
    EXPECT_EQ(dialogs.captions, std::vector<int>{tMapServiceDialogs::kCaptionServiceInfo});
    EXPECT_GT(dialogs.reports, 0);
    EXPECT_EQ(proxy->LoadServiceInfo(), 0);  // loaded: no second request
    EXPECT_EQ(server.Received().size(), 1U);

    std::vector<std::string> systems;
    proxy->ListCoordSystems(systems);
    EXPECT_EQ(systems, (std::vector<std::string>{"EPSG:3857", "EPSG:4326"}));
    EXPECT_EQ(proxy->SetCoordSys("EPSG:3857"), 0);
    EXPECT_EQ(proxy->GetSelectedLayers(), "testwms,fields,roads,points");
    EXPECT_EQ(proxy->SelectLayers("points,lakes"), code::kNoLayers);
    EXPECT_EQ(proxy->GetSelectedLayers(), "points");
    EXPECT_EQ(proxy->SelectLayers("roads,points"), 0);

    // Degree extents of the service turned into the system's display
    // coordinates (radians for a geographic system), with one warning.
    const tExtents extent = proxy->GetLayersExtent(CtCoordinateSystem::FromEpsg(4326), true);
    const double radians = std::numbers::pi / 180;
    EXPECT_NEAR(extent.x1, 7.0 * radians, 1e-9);
    EXPECT_NEAR(extent.y1, 50.6 * radians, 1e-9);
    EXPECT_NEAR(extent.x2, 7.4 * radians, 1e-9);
    EXPECT_NEAR(extent.y2, 50.95 * radians, 1e-9);
    EXPECT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_TRUE(proxy->GetLayersExtent(CtCoordinateSystem::FromEpsg(4326), false) == extent);
    EXPECT_EQ(boxes.Boxes().size(), 1U);
    // An empty choice changes nothing.
    EXPECT_EQ(proxy->SelectLayers({}), code::kNoLayers);
    EXPECT_EQ(proxy->GetSelectedLayers(), "roads,points");
}

TEST_F(MapServerProxyThreads, FailuresReachTheUserOnce)
{
    const auto proxy = Wms();
    // An HTML page goes to its window and is removed afterwards.
    const std::string html = "<HTML><BODY>Service parameter missing</BODY></HTML>";
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/html", html));
    EXPECT_EQ(proxy->LoadServiceInfo(), code::kHtmlReply);
    ASSERT_EQ(dialogs.pages.size(), 1U);
    EXPECT_EQ(dialogs.pages[0], html);
    EXPECT_TRUE(proxy->GetClient()->GetReplyFile().empty());
    EXPECT_TRUE(boxes.Boxes().empty());

    // A capabilities reply that is no WMS: an error box.
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapserver-8.0.0-wms-1.3.0-capabilities.xml")));
    EXPECT_EQ(proxy->LoadServiceInfo(), code::kNoCapabilities);
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, CMapServerProxy::ResultText(tResult(code::kNoCapabilities)));

    // A server that is gone.
    const std::string url = server.Url("/wms");
    CMapServerProxy gone(CMapServerProxy::kOpenGIS, "127.0.0.1:1/wms", true, nullptr, limits);
    EXPECT_EQ(gone.LoadServiceInfo(), code::kNoConnection);
    EXPECT_EQ(boxes.Boxes().size(), 2U);

    // A coordinate system the server does not have; a WMS without services.
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml")));
    EXPECT_EQ(proxy->LoadServiceInfo(nullptr, true), 0);
    std::vector<std::string> services;
    EXPECT_EQ(proxy->GetServices(services), code::kNoServices);
    EXPECT_EQ(boxes.Boxes().size(), 2U);
    // A proxy without a client answers without asking anything.
    CMapServerProxy none(7, url, false);
    EXPECT_EQ(none.LoadServiceInfo(), kEFail);
    EXPECT_EQ(dialogs.loggingQuestions, 0);
}

TEST_F(MapServerProxyThreads, EachFailedReplySaysItsOwnCause)
{
    limits.replyCap = 4000;
    // Long enough that no reply below is taken for silence on a loaded
    // machine; the silent case waits it out.
    limits.silenceTimeout = 3s;
    // The scripts close the connection after their reply, and the redirects
    // say so.
    const auto send = velmor::test::SendAndClose;
    const auto redirect = velmor::test::ClosingRedirect;
    struct tCase
    {
        const char* what;
        std::vector<LoopbackHttpServer::Script> scripts;
        std::int32_t code;
        int textId;
        const char* detail;  // part of the text after the string's own
    };
    const std::vector<tCase> cases = {
        {"too big",
         {send(LoopbackHttpServer::Response(200, "text/xml", "<?xml?>" + std::string(5000, ' ')))},
         code::kTooBig,
         9106,
         ""},
        {"size that lies",
         {send("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<?xml version=\"1.0\"?><W")},
         code::kCutShort,
         9103,
         ""},
        {"silent",
         {[](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
             c.Hold();
         }},
         code::kTimedOut,
         9102,
         ""},
        {"redirected in a loop",
         // The first request and the ten redirects that are followed.
         std::vector<LoopbackHttpServer::Script>(11, send(redirect("/wms"))), code::kRedirected,
         9104, ""},
        {"redirected to a file",
         {send(redirect("file:///etc/passwd"))},
         code::kRedirected,
         9104,
         ""},
        {"not HTTP", {send("HELLO THERE\r\n\r\n")}, code::kNotHttp, 9105, ""},
        {"empty",
         {send(LoopbackHttpServer::Response(200, "text/xml", ""))},
         code::kEmptyReply,
         9107,
         ""},
        {"refused",
         {send(LoopbackHttpServer::Response(503, "text/plain", "busy"))},
         code::kRefused,
         9108,
         "503"},
        {"password not given",
         {send(LoopbackHttpServer::Response(401, "text/plain", "",
                                            "WWW-Authenticate: Basic realm=\"maps\"\r\n"))},
         code::kNoPassword,
         9109,
         ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const LoopbackHttpServer::Script& script : c.scripts) {
            server.Then(script);
        }
        const auto proxy = Wms();
        const std::size_t shown = boxes.Boxes().size();
        EXPECT_EQ(proxy->LoadServiceInfo(), c.code);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        const QString text = boxes.Boxes().back().text;
        EXPECT_TRUE(text.startsWith(LoadResString(c.textId).section(QStringLiteral("%1"), 0, 0)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.detail))) << text.toStdString();
        EXPECT_FALSE(text.contains(LoadResString(9044))) << text.toStdString();
    }
    server.Release();
    // A server that cannot be reached is the one that gets "no connection",
    // with the system's reason.
    CMapServerProxy gone(CMapServerProxy::kOpenGIS, "127.0.0.1:1/wms", true, nullptr, limits);
    EXPECT_EQ(gone.LoadServiceInfo(), code::kNoConnection);
    EXPECT_TRUE(boxes.Boxes().back().text.startsWith(LoadResString(9044) + QStringLiteral("\n")));
}

TEST_F(MapServerProxyThreads, UrlsThatAreEmptyOrLong)
{
    // An empty URL reaches no server: one message, nothing left behind.
    CMapServerProxy empty(CMapServerProxy::kOpenGIS, "", true, nullptr, limits);
    EXPECT_EQ(empty.LoadServiceInfo(), code::kFailed);
    EXPECT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_TRUE(
        QDir(QString::fromStdString(empty.GetClient()->GetSession().GetTempFolder())).isEmpty());

    // A URL longer than browsers take still goes to a server that takes it.
    const std::string path = "/wms/" + std::string(2100, 'a');
    CMapServerProxy longUrl(CMapServerProxy::kOpenGIS, server.Url(path), true, nullptr, limits);
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml")));
    EXPECT_EQ(longUrl.LoadServiceInfo(), 0);
    ASSERT_EQ(server.Received().size(), 1U);
    EXPECT_EQ(server.Received()[0].target, path + "?WMTVER=1.0.1&REQUEST=capabilities");
}
