#include "MapClientTestSupport.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/OpenGISServer.h"
#include "comui/ModuleState.h"
#include "data/support/ProgramStrings.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageTarget.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <thread>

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

/// Switches the C locale for the scope: numbers must not follow it.
class tLocaleScope
{
public:
    explicit tLocaleScope(const char* name)
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_switched = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~tLocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
    [[nodiscard]] bool Switched() const { return m_switched; }

private:
    std::string m_previous;
    bool m_switched = false;
};

tMapServerLayer Layer(const char* name, bool selected = true)
{
    tMapServerLayer layer;
    layer.requestName = name;
    layer.selected = selected ? 1 : 0;
    return layer;
}

tImageFrame Frame(double minX, double minY, double maxX, double maxY, double height, double width)
{
    tImageFrame frame;
    frame.minX = minX;
    frame.minY = minY;
    frame.maxX = maxX;
    frame.maxY = maxY;
    frame.height = height;
    frame.width = width;
    return frame;
}

}  // namespace

TEST(OpenGIS, RequestUrls)
{
    const std::vector<tMapServerLayer> roadsAndRivers = {Layer("roads"), Layer("hidden", false),
                                                         Layer("rivers")};
    const tImageFrame frame = Frame(1, 2, 3, 4, 480, 640);
    const std::string tail = "WMTVER=1.0.0&REQUEST=map&LAYERS=roads,rivers&STYLES=&SRS=EPSG:4326"
                             "&BBOX=1.000000,2.000000,3.000000,4.000000&WIDTH=640&HEIGHT=480"
                             "&FORMAT=JPEG";
    for (const char* locale : {"C", "de_DE.utf8"}) {
        const tLocaleScope scope(locale);
        ASSERT_TRUE(scope.Switched()) << locale;
        EXPECT_EQ(COpenGISServer::MapUrl("http://h/wms", roadsAndRivers, "EPSG:4326", frame),
                  "http://h/wms?" + tail)
            << locale;
        EXPECT_EQ(COpenGISServer::MapUrl("http://h/wms", {Layer("a")}, "EPSG:3857",
                                         Frame(-0.5, -1e7, 1234567.125, 0, 1, 2)),
                  "http://h/wms?WMTVER=1.0.0&REQUEST=map&LAYERS=a&STYLES=&SRS=EPSG:3857"
                  "&BBOX=-0.500000,-10000000.000000,1234567.125000,0.000000&WIDTH=2&HEIGHT=1"
                  "&FORMAT=JPEG")
            << locale;
    }
    struct tCase
    {
        const char* server;
        const char* capabilities;
    };
    const tCase joins[] = {
        {"http://h/wms", "http://h/wms?WMTVER=1.0.1&REQUEST=capabilities"},
        {"http://h/cgi?map=/m.map", "http://h/cgi?map=/m.map&WMTVER=1.0.1&REQUEST=capabilities"},
        {"http://h/cgi?", "http://h/cgi?WMTVER=1.0.1&REQUEST=capabilities"},
        {"http://h/cgi?map=x&", "http://h/cgi?map=x&WMTVER=1.0.1&REQUEST=capabilities"},
    };
    for (const tCase& c : joins) {
        EXPECT_EQ(COpenGISServer::CapabilitiesUrl(c.server), c.capabilities) << c.server;
    }
    EXPECT_EQ(COpenGISServer::MapUrl("http://h/cgi?SERVICE=WMS", {Layer("a")}, "EPSG:4326", frame)
                  .substr(0, 45),
              "http://h/cgi?SERVICE=WMS&WMTVER=1.0.0&REQUEST");
    // Names and systems cannot add parameters; the commas between layers stay.
    const std::string escaped = COpenGISServer::MapUrl("http://h/w",
                                                       {Layer("a b&c=d"), Layer("x,y"),
                                                        Layer("Stra\xc3\x9f"
                                                              "e")},
                                                       "EPSG:4326&LAYERS=evil", frame);
    EXPECT_NE(escaped.find("LAYERS=a%20b%26c%3Dd,x%2Cy,Stra%C3%9Fe&STYLES=&SRS=EPSG:4326%26LAYERS"
                           "%3Devil&BBOX="),
              std::string::npos)
        << escaped;
}

namespace {

/// A WMS client of a loopback stub, with an owner window that drains the
/// results as the main frame does.
class OpenGISThreads : public ::testing::Test
{
public:
    OpenGISThreads()
    {
        const tHttpLimits limits = velmor::test::LoopbackLimits();
        client = std::make_unique<COpenGISServer>("WDV agent", &owner, limits);
        static_cast<void>(client->SetServerURL(server.Url("/wms?map=/m.map")));
        client->SetResultCallback(
            [this](tMapServerResult& result) { results.push_back(std::move(result)); });
    }
    ~OpenGISThreads() override
    {
        client.reset();
        for (const auto& result : results) {
            CHttpSession::RemoveReplyFile(result.imageFile);
        }
    }

protected:
    bool WaitForResults(std::size_t count)
    {
        return plat::WaitProcessingEvents([&] { return results.size() >= count; }, 20s);
    }

    /// Answers the next request with these bytes and closes.
    void ThenSend(const std::string& bytes)
    {
        server.Then([bytes](LoopbackHttpServer::Connection& connection,
                            const LoopbackHttpServer::Request&) {
            static_cast<void>(connection.Send(bytes));
            connection.Close();
        });
    }

    /// Loads the capabilities and the layers for a coordinate system.
    void Load(const char* capabilities, const char* coordSys)
    {
        server.ThenRespond(LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml",
                                                        Fixture(capabilities)));
        std::vector<std::string> systems;
        ASSERT_FALSE(client->ListCoordSystems(systems).IsError());
        ASSERT_FALSE(client->SetCoordSys(coordSys).IsError());
        ASSERT_FALSE(client->ListLayers().empty());
    }

    LoopbackHttpServer server;
    velmor::test::ResultsOwner owner;
    std::unique_ptr<COpenGISServer> client;
    std::vector<tMapServerResult> results;
};

std::string Body(const std::string& response)
{
    return response.substr(response.find("\r\n\r\n") + 4);
}

}  // namespace

TEST_F(OpenGISThreads, SystemsAndLayersOfTheCorpusCapabilities)
{
    struct tCase
    {
        const char* capabilities;
        const char* coordSys;
        std::vector<std::string> names;
        bool degrees;  // the extent is latitude/longitude
        double minX;
    };
    const std::vector<tCase> cases = {
        {"wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml",
         "EPSG:3857",
         {"testwms", "fields", "roads", "points"},
         true,
         7.0},
        {"wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml",
         "EPSG:3857",
         {"fields", "roads", "points"},
         false,
         779236.435552915},
        {"wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml",
         "EPSG:4326",
         {"fields", "roads", "points"},
         true,
         7.0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.capabilities) + " " + c.coordSys);
        server.ThenRespond(LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml",
                                                        Fixture(c.capabilities)));
        ASSERT_FALSE(client->GetCapabilities().IsError());
        std::vector<std::string> systems;
        ASSERT_FALSE(client->ListCoordSystems(systems).IsError());
        EXPECT_EQ(systems, (std::vector<std::string>{"EPSG:3857", "EPSG:4326"}));
        // A second system only reads the held capabilities again.
        ASSERT_FALSE(client->SetCoordSys(c.coordSys).IsError());
        const auto& layers = client->ListLayers();
        std::vector<std::string> names;
        names.reserve(layers.size());
        for (const auto& layer : layers) {
            names.push_back(layer.requestName);
        }
        EXPECT_EQ(names, c.names);
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers[0].extentInDegrees != 0, c.degrees);
        EXPECT_DOUBLE_EQ(layers[0].minX, c.minX);
        static_cast<void>(client->SetCoordSys({}));
    }
    const auto received = server.Received();
    ASSERT_EQ(received.size(), cases.size());
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/wms?map=/m.map&WMTVER=1.0.1&REQUEST=capabilities");
}

TEST_F(OpenGISThreads, CapabilitiesRepliesThatFail)
{
    const std::string html = Fixture("mapservice/mapserver-no-service-param-html-reply.txt");
    std::string deep = "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.0.0\">";
    for (int i = 0; i < 300; ++i) {
        deep += "<Layer>";
    }
    for (int i = 0; i < 300; ++i) {
        deep += "</Layer>";
    }
    deep += "</WMT_MS_Capabilities>";
    // Longer than the capabilities are read: refused before it comes.
    const std::string tooLong = "<?xml version=\"1.0\"?><WMT_MS_Capabilities version=\"1.0.0\">"
                                + std::string(std::size_t{33} << 20, ' ')
                                + "</WMT_MS_Capabilities>";
    struct tCase
    {
        const char* what;
        std::string reply;
        std::int32_t code;
        const char* says = "";  // in the text the user is shown
    };
    const std::vector<tCase> cases = {
        {"HTML page", LoopbackHttpServer::Response(200, "text/html", Body(html)), code::kHtmlReply},
        {"plain text", LoopbackHttpServer::Response(200, "text/plain", "hello"),
         code::kOtherContent},
        {"exception report",
         LoopbackHttpServer::Response(200, "text/xml",
                                      Fixture("wms/wms-1.1.1-exception-example.xml")),
         code::kNoCapabilities},
        {"WMS 1.3.0",
         LoopbackHttpServer::Response(200, "text/xml",
                                      Fixture("wms/mapserver-8.0.0-wms-1.3.0-capabilities.xml")),
         code::kNoCapabilities},
        {"not well-formed",
         LoopbackHttpServer::Response(200, "text/xml", "<?xml version=\"1.0\"?><a>"),
         code::kNotReadable, "could not be read.\nLine 1, column 25: Premature end of data."},
        // Read no deeper than the parser goes: the user hears why, and where.
        {"nested deeper than the parser reads", LoopbackHttpServer::Response(200, "text/xml", deep),
         code::kNotReadable, "nested more than 256 levels deep"},
        {"longer than is read", LoopbackHttpServer::Response(200, "text/xml", tooLong),
         code::kTooBig, "(33 MB, more than the 32 MB accepted)"},
        {"0 bytes", LoopbackHttpServer::Response(200, "text/xml", ""), code::kEmptyReply},
        {"server gone", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<?xml", code::kCutShort},
    };
    // The texts the user is shown are the program's: loaded here where the
    // binary's own services have none (the threads' binary).
    std::optional<velmor::test::tProgramStrings> strings;
    if (CtModuleState::Application().GetResourceStrings() == nullptr) {
        strings.emplace();
    }
    for (const tCase& c : cases) {
        ThenSend(c.reply);
        const tResult result = client->GetCapabilities();
        EXPECT_EQ(result.GetCode(), c.code) << c.what;
        EXPECT_TRUE(CMapServerProxy::ResultText(result).contains(QLatin1String(c.says)))
            << c.what << ": " << CMapServerProxy::ResultText(result).toStdString();
        EXPECT_FALSE(client->AreCapabilitiesLoaded()) << c.what;
        if (c.code == code::kHtmlReply) {
            EXPECT_EQ(ReadWhole(client->GetReplyFile()), Body(html)) << c.what;
        }
    }
    // Without capabilities there are no systems and no layers, and a map
    // request sends nothing.
    ThenSend("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<?xml");
    std::vector<std::string> systems;
    EXPECT_EQ(client->ListCoordSystems(systems).GetCode(), code::kCutShort);
    EXPECT_TRUE(systems.empty());
    const std::size_t sent = server.Received().size();
    EXPECT_EQ(client->ImageRequest(51, 50, 7, 8, 100, 100), 0);
    EXPECT_EQ(client->ImageRequestSync(51, 50, 7, 8, 100, 100).result.GetCode(), code::kNoLayers);
    EXPECT_EQ(server.Received().size(), sent);
    // A server that answers again is read again: the failure does not stick.
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml")));
    EXPECT_FALSE(client->GetCapabilities().IsError());
    client->DeleteReplyFile();
    EXPECT_TRUE(QDir(QString::fromStdString(client->GetSession().GetTempFolder())).isEmpty());
}

TEST_F(OpenGISThreads, CapabilitiesWithoutCoordinateSystems)
{
    std::string capabilities = Fixture("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml");
    for (auto at = capabilities.find("<SRS>"); at != std::string::npos;
         at = capabilities.find("<SRS>")) {
        capabilities.erase(at, capabilities.find("</SRS>", at) + 6 - at);
    }
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", capabilities));
    std::vector<std::string> systems;
    EXPECT_EQ(client->ListCoordSystems(systems).GetCode(), code::kNoCoordSys);
    EXPECT_TRUE(systems.empty());
}

TEST_F(OpenGISThreads, MapRepliesByContent)
{
    Load("wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml", "EPSG:4326");
    const std::string jpeg = Fixture("mapservice/mapserver-map-1.0.0.jpg");
    const std::string html = Body(Fixture("mapservice/mapserver-no-service-param-html-reply.txt"));
    struct tCase
    {
        const char* what;
        std::string reply;
        std::int32_t posted;
        std::int32_t sync;
        bool image;
    };
    const std::vector<tCase> cases = {
        {"MapServer JPEG", LoopbackHttpServer::Response(200, "image/jpeg", jpeg), 0, 0, true},
        {"MapProxy JPEG",
         LoopbackHttpServer::Response(200, "image/jpeg",
                                      Fixture("mapservice/mapproxy-map-1.0.0.jpg")),
         0, 0, true},
        // An error drawn into a JPEG cannot be told from a map.
        {"MapServer error image",
         LoopbackHttpServer::Response(
             200, "image/jpeg", Fixture("mapservice/mapserver-unknown-layer-inimage-error.jpg")),
         0, 0, true},
        {"MapProxy exception",
         LoopbackHttpServer::Response(200, "text/xml",
                                      Fixture("wms/mapproxy-unknown-layer-wmtexception.xml")),
         code::kHtmlReply, code::kHtmlReply, false},
        {"MapServer exception without declaration",
         LoopbackHttpServer::Response(200, "text/xml",
                                      Fixture("wms/mapserver-unknown-layer-exception.xml")),
         code::kOtherContent, code::kOtherContent, false},
        {"HTML page", LoopbackHttpServer::Response(200, "text/html", html), code::kHtmlReply,
         code::kHtmlReply, false},
        {"PNG", LoopbackHttpServer::Response(200, "image/png", "\x89PNG\r\n\x1a\n0000"),
         code::kOtherContent, code::kOtherContent, false},
        {"bad JPEG", LoopbackHttpServer::Response(200, "image/jpeg", jpeg.substr(0, 40)), 0, 0,
         true},
        {"0 bytes", LoopbackHttpServer::Response(200, "image/jpeg", ""), code::kEmptyReply,
         code::kEmptyReply, false},
        {"server gone", "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n\xff\xd8\xff",
         code::kCutShort, code::kCutShort, false},
    };
    for (const tCase& c : cases) {
        ThenSend(c.reply);
        const std::size_t before = results.size();
        // The answer comes back to the caller, never through the queue.
        tMapServerResult sync = client->ImageRequestSync(51, 50.5, 7, 7.9, 300, 400);
        EXPECT_EQ(sync.result.GetCode(), c.sync) << c.what;
        EXPECT_EQ(results.size(), before) << c.what;
        // The same request without waiting posts its result.
        ThenSend(c.reply);
        const int tag = client->ImageRequest(51, 50.5, 7, 7.9, 300, 400);
        ASSERT_TRUE(WaitForResults(before + 1)) << c.what;
        const tMapServerResult& result = results.back();
        EXPECT_EQ(result.tag, tag) << c.what;
        EXPECT_EQ(result.result.GetCode(), c.posted) << c.what;
        EXPECT_EQ(!sync.imageFile.empty(), c.image) << c.what;
        CHttpSession::RemoveReplyFile(sync.imageFile);
        EXPECT_EQ(!result.imageFile.empty(), c.image) << c.what;
        if (c.image) {
            EXPECT_TRUE(result.imageFile.ends_with(".jpg")) << c.what;
            const std::string world = ReadWhole(CMapServerBase::WorldFileName(result.imageFile));
            EXPECT_EQ(world.substr(0, world.find('\r')),
                      CMapServerBase::FixedText((7.9 - 7) / 400, 25))
                << c.what;
        }
        if (c.posted == code::kHtmlReply) {
            EXPECT_FALSE(client->GetReplyFile().empty()) << c.what;
            client->DeleteReplyFile();
        }
        // Each request's tag is its session number.
        EXPECT_EQ(result.tag, static_cast<int>(server.Received().size())) << c.what;
    }
    const auto received = server.Received();
    EXPECT_EQ(received.back().target,
              "/wms?map=/m.map&WMTVER=1.0.0&REQUEST=map&LAYERS=testwms,fields,roads,points"
              "&STYLES=&SRS=EPSG:4326&BBOX=7.000000,50.500000,7.900000,51.000000&WIDTH=400"
              "&HEIGHT=300&FORMAT=JPEG");
    for (auto& result : results) {
        CHttpSession::RemoveReplyFile(result.imageFile);
        result.imageFile.clear();
    }
    EXPECT_TRUE(QDir(QString::fromStdString(client->GetSession().GetTempFolder())).isEmpty());
}

TEST_F(OpenGISThreads, StalledServer)
{
    // The user cancels through the progress window...
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    int polls = 0;
    client->SetProgressCallback([&](const tHttpProgress&) { return ++polls >= 2; });
    EXPECT_EQ(client->GetCapabilities().GetCode(), code::kCancelled);
    EXPECT_FALSE(client->IsBusy());
    client->SetProgressCallback({});

    // ...or the session gives up on a server that stays silent.
    tHttpLimits limits;
    limits.quiet = 20ms;
    limits.silenceTimeout = 300ms;
    COpenGISServer impatient("WDV agent", nullptr, limits);
    static_cast<void>(impatient.SetServerURL(server.Url("/wms")));
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    EXPECT_EQ(impatient.GetCapabilities().GetCode(), code::kTimedOut);
    server.Release();
}

TEST_F(OpenGISThreads, AreasNoServerCanDraw)
{
    Load("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml", "EPSG:4326");
    const std::size_t sent = server.Received().size();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct tCase
    {
        const char* what;
        double maxY, minY, minX, maxX;
        int height, width;
    };
    const tCase cases[] = {
        {"NaN", nan, 50, 7, 8, 100, 100},          {"infinite", 51, 50, 7, inf, 100, 100},
        {"flat", 50, 50, 7, 8, 100, 100},          {"no pixels", 51, 50, 7, 8, 0, 100},
        {"negative width", 51, 50, 7, 8, 100, -5},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(client->ImageRequest(c.maxY, c.minY, c.minX, c.maxX, c.height, c.width), 0)
            << c.what;
        EXPECT_TRUE(client->ImageRequestSync(c.maxY, c.minY, c.minX, c.maxX, c.height, c.width)
                        .result.IsError())
            << c.what;
        EXPECT_FALSE(client->IsBusy()) << c.what;
    }
    EXPECT_EQ(server.Received().size(), sent);
}

TEST_F(OpenGISThreads, EachImageKeepsItsOwnFrame)
{
    Load("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml", "EPSG:3857");
    // The first request is held until the second one is queued: the second
    // one's extent must not reach the first one's world file.
    const std::string jpeg = Fixture("mapservice/mapproxy-map-1.0.0.jpg");
    ThenSend(LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    ThenSend(LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    const int first = client->ImageRequest(200, 100, 0, 400, 100, 400);
    ASSERT_TRUE(WaitForResults(1));
    const int second = client->ImageRequest(2000, 1000, 0, 800, 100, 400);
    ASSERT_TRUE(WaitForResults(2));
    EXPECT_NE(first, second);
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[0].tag, first);
    EXPECT_EQ(results[1].tag, second);
    const std::string world0 = ReadWhole(CMapServerBase::WorldFileName(results[0].imageFile));
    const std::string world1 = ReadWhole(CMapServerBase::WorldFileName(results[1].imageFile));
    EXPECT_EQ(world0.substr(0, world0.find('\r')), CMapServerBase::FixedText(1, 25));
    EXPECT_EQ(world1.substr(0, world1.find('\r')), CMapServerBase::FixedText(2, 25));
}

namespace {

TEST_F(OpenGISThreads, SyncAnswersReachTheirCallerOnAnyThread)
{
    Load("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml", "EPSG:4326");
    const std::string jpeg = Fixture("mapservice/mapproxy-map-1.0.0.jpg");

    // A printing thread waits without events; the answer is its own.
    ThenSend(LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    tMapServerResult printed;
    std::thread printer([&] { printed = client->ImageRequestSync(51, 50.5, 7, 7.9, 300, 400); });
    printer.join();
    EXPECT_FALSE(printed.result.IsError()) << printed.result.GetMessage().toStdString();
    EXPECT_FALSE(printed.imageFile.empty());
    EXPECT_EQ(printed.tag, static_cast<int>(server.Received().size()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(results.empty());
    CHttpSession::RemoveReplyFile(printed.imageFile);

    // Cancel ends a waiting print, which hears so at once (the server
    // drips until the client goes).
    server.Then([](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                   "Content-Length: 100000\r\n\r\n")) {
            c.Drip("x", 50ms, 400);
        }
    });
    tMapServerResult cancelled;
    std::thread cancelledPrint(
        [&] { cancelled = client->ImageRequestSync(51, 50.5, 7, 7.9, 300, 400); });
    ASSERT_TRUE(server.WaitForRequests(3, 10s));
    client->Cancel();
    cancelledPrint.join();
    EXPECT_EQ(cancelled.result.GetCode(), code::kCancelled);
    EXPECT_TRUE(cancelled.imageFile.empty());

    // A print waiting for its image while the screen asks for one of its
    // own: the screen's request leaves the print's running, and both get
    // their images.
    server.Then([jpeg](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) {
        c.Hold();
        static_cast<void>(c.Send(LoopbackHttpServer::Response(200, "image/jpeg", jpeg)));
        c.Close();
    });
    ThenSend(LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    tMapServerResult held;
    std::thread waiting([&] { held = client->ImageRequestSync(51, 50.5, 7, 7.9, 300, 400); });
    ASSERT_TRUE(server.WaitForRequests(4, 10s));
    const int screen = client->ImageRequest(51, 50.5, 7, 7.9, 30, 40);
    ASSERT_TRUE(WaitForResults(1));
    EXPECT_EQ(results.back().tag, screen);
    server.Release();
    waiting.join();
    EXPECT_FALSE(held.result.IsError()) << held.result.GetMessage().toStdString();
    ASSERT_FALSE(held.imageFile.empty());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(held.imageFile)));
    CHttpSession::RemoveReplyFile(held.imageFile);
}

TEST_F(OpenGISThreads, RequestsOfTheDrawingThreadSeeWholeChoices)
{
    Load("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml", "EPSG:4326");
    std::vector<tMapServerLayer> all = client->Layers();
    std::vector<tMapServerLayer> one = all;
    for (tMapServerLayer& layer : one) {
        layer.selected = layer.requestName == "points" ? 1 : 0;
    }
    std::atomic<bool> done{false};
    std::thread drawing([&] {
        while (!done.load()) {
            static_cast<void>(client->ImageRequest(51, 50.5, 7, 7.9, 30, 40));
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        client->SetLayers(i % 2 == 0 ? one : all);
    }
    done.store(true);
    drawing.join();
    client->Cancel();
    // Whatever reached the server asked for one choice or the other.
    for (const auto& request : server.Received()) {
        if (request.target.find("REQUEST=map") == std::string::npos) {
            continue;
        }
        EXPECT_TRUE(request.target.find("LAYERS=points&") != std::string::npos
                    || request.target.find("LAYERS=fields,roads,points&") != std::string::npos)
            << request.target;
    }
}

}  // namespace
