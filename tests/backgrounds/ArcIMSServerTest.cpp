/*
 * Exercises a map server client at two levels: the static functions that build request bodies and
 * parse replies are fed strings directly, while the ArcIMSThreads tests send real HTTP requests to
 * a loopback stub. A stub test queues its replies first, makes the call that consumes them in
 * order, and then checks the result code, the parsed data and sometimes the requests the stub
 * received. An image requested asynchronously comes back through the owner window and a callback
 * into a results vector, so the test has to process events to see it. Synchronous calls hand their
 * outcome straight to the caller.
 */
#include "MapClientTestSupport.h"
#include "backgrounds/webmap/ArcIMSServer.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageTarget.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace code = map_server_result;

// A file that cannot be opened reads as an empty string. Where a test goes on to replace the image
// address in the text, the search then returns npos and std::string::replace throws
// std::out_of_range.
std::string Fixture(const char* name)
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds")) + QStringLiteral("/")
               + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The file is opened without Qt's text mode, so line ends arrive untranslated and the \r\n of a
// world file can be compared exactly. A missing file gives an empty string.
std::string ReadWhole(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

/// Switches the C locale for the scope: numbers must not follow it.
class tLocaleScope
{
public:
    // The name of the current locale is copied into a string before the switch, because a later
    // setlocale call may overwrite the buffer its returned pointer refers to.
    explicit tLocaleScope(const char* name)
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        // setlocale returns null for a locale that is not installed and leaves the current one in
        // place.
        m_switched = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The C locale belongs to the whole process. Restoring it here also covers a failed ASSERT,
    // which returns from the test early.
    ~tLocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
    // Tests assert this, since without the German locale the run would just repeat the previous
    // formatting and prove nothing.
    [[nodiscard]] bool Switched() const { return m_switched; }

private:
    std::string m_previous;
    bool m_switched = false;
};

// The expected bytes for one unselected and one selected layer. Coordinates carry six decimals
// with a point, the image size has none, and the line break between id and visible within each
// LAYERDEF is part of the comparison.
const char* const kTwoLayerBody =
    "<ARCXML version=\"1.0\">\n<REQUEST>\n<GET_IMAGE>\n<PROPERTIES>\n"
    "<ENVELOPE minx=\"-1.500000\" miny=\"2.000000\" maxx=\"3.250000\" maxy=\"4.000000\" />\n"
    "<IMAGESIZE width=\"640\" height=\"480\" />\n"
    "<LAYERLIST>\n<LAYERDEF id=\"0\"\nvisible=\"false\"/>\n<LAYERDEF "
    "id=\"roads\"\nvisible=\"true\"/>\n"
    "</LAYERLIST>\n"
    "<OUTPUT type=\"JPG\" />\n<BACKGROUND color=\"255,255,255\" />\n</PROPERTIES>\n</GET_IMAGE>\n"
    "</REQUEST>\n</ARCXML>\n";

// Height comes before width here, while the request body writes width first: passing 480, 640
// gives width="640" height="480".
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

TEST(ArcIMS, RequestBodiesByteForByteInAnyLocale)
{
    // The first layer keeps its default selection and is expected as visible="false"; only the
    // second is switched on.
    std::vector<tMapServerLayer> layers(2);
    layers[0].requestName = "0";
    layers[1].requestName = "roads";
    layers[1].selected = 1;
    const tImageFrame frame = Frame(-1.5, 2, 3.25, 4, 480, 640);
    // German writes a decimal comma, so formatting that followed the locale would turn -1.500000
    // into -1,500000 and break the comparison.
    for (const char* locale : {"C", "de_DE.utf8"}) {
        const tLocaleScope scope(locale);
        ASSERT_TRUE(scope.Switched()) << locale;
        EXPECT_EQ(CArcIMSServer::ImageBody(frame, layers), kTwoLayerBody) << locale;
        // Without layers the whole LAYERLIST element is left out rather than written empty, so
        // OUTPUT follows directly after IMAGESIZE.
        const std::string bare = CArcIMSServer::ImageBody(frame, {});
        EXPECT_EQ(bare.find("LAYERLIST"), std::string::npos);
        EXPECT_NE(bare.find("<IMAGESIZE width=\"640\" height=\"480\" />\n<OUTPUT"),
                  std::string::npos);
    }
    EXPECT_EQ(CArcIMSServer::ServicesBody(), "<GETCLIENTSERVICES/>\n");
    EXPECT_EQ(CArcIMSServer::ServiceInfoBody(),
              "<ARCXML version=\"1.0\">\n<REQUEST>\n<GET_SERVICE_INFO envelope=\"true\" "
              "renderer=\"false\" "
              "fields=\"false\" extensions=\"true\" /></REQUEST>\n</ARCXML>\n");
}

TEST(ArcIMS, ImageRepliesParsed)
{
    // An empty message means that the message is not checked. A minX of 7 means that the parser
    // left the caller's frame as it was.
    struct tCase
    {
        const char* what;
        std::string reply;
        std::int32_t code;
        std::string message;
        std::string url;
        double minX;
    };
    // Only an error element or the lack of the expected one yields a code. An unquoted attribute
    // or a non-numeric coordinate still gives 0: the affected value is skipped, so the address
    // ends up empty or minX stays 7.
    const std::vector<tCase> cases = {
        {"corpus GET_IMAGE reply", Fixture("mapservice/openlayers-get-image-response.xml"), 0, "",
         "http://localhost/output/364826560.png", -2471.42857142857},
        {"error element", "<ARCXML><RESPONSE><ERROR machine=\"m\">Bad</ERROR></RESPONSE></ARCXML>",
         code::kServerError, "Bad", "", 7},
        {"corpus GET_FEATURES reply",
         Fixture("mapservice/openlayers-get-features-response-cp1252.xml"),
         code::kNoExpectedElement, "", "", 7},
        {"unterminated error", "<ERROR>Bad", code::kNoExpectedElement, "<ERROR>Bad", "", 7},
        {"missing quotes", "<IMAGE><ENVELOPE minx=1 /><OUTPUT url=http://x/y.png /></IMAGE>", 0, "",
         "", 7},
        {"text for a number",
         "<IMAGE><ENVELOPE minx=\"west\" /><OUTPUT url=\"http://h/i\" /></IMAGE>", 0, "",
         "http://h/i", 7},
    };
    for (const tCase& c : cases) {
        // The address starts with text in it to show that the parser clears it even when the reply
        // is an error or holds no address.
        std::string url = "left over";
        tImageFrame frame = Frame(7, 8, 9, 10, 1, 1);
        const tResult result = CArcIMSServer::ParseImageReply(c.reply, url, frame);
        EXPECT_EQ(result.GetCode(), c.code) << c.what;
        if (!c.message.empty()) {
            EXPECT_EQ(result.GetMessage().toStdString(), c.message) << c.what;
        }
        EXPECT_EQ(url, c.url) << c.what;
        EXPECT_DOUBLE_EQ(frame.minX, c.minX) << c.what;
    }
    // The envelope the server reports replaces the one asked for.
    std::string url;
    tImageFrame frame = Frame(0, 0, 1, 1, 1, 1);
    // The result is dropped because the first case above already checks the code for this same
    // reply.
    static_cast<void>(CArcIMSServer::ParseImageReply(
        Fixture("mapservice/openlayers-get-image-response.xml"), url, frame));
    EXPECT_DOUBLE_EQ(frame.minY, 0);
    EXPECT_DOUBLE_EQ(frame.maxX, 105671.428571429);
    EXPECT_DOUBLE_EQ(frame.maxY, 75700);
}

// Just the service of type ImageServer is listed; the feature service and the one without a type
// are passed over. An ERROR element in place of the list makes its text the result's message.
TEST(ArcIMS, ServiceListParsed)
{
    std::vector<std::string> listed;
    const tResult services =
        CArcIMSServer::ParseServices("<ARCXML><RESPONSE><SERVICES>"
                                     "<SERVICE NAME=\"feat\" TYPE=\"FeatureServer\"><X/></SERVICE>"
                                     "<SERVICE NAME=\"World\" TYPE=\"ImageServer\"><X/></SERVICE>"
                                     "<SERVICE NAME=\"noType\"></SERVICE>"
                                     "</SERVICES></RESPONSE></ARCXML>",
                                     listed);
    EXPECT_FALSE(services.IsError());
    EXPECT_EQ(listed, std::vector<std::string>{"World"});
    EXPECT_EQ(
        CArcIMSServer::ParseServices("<ARCXML><ERROR>down</ERROR></ARCXML>", listed).GetMessage(),
        QStringLiteral("down"));
}

TEST(MapServerBase, ServerUrlAndWorldFile)
{
    CArcIMSServer client("WDV agent", nullptr);
    const std::pair<const char*, const char*> urls[] = {
        {"host/arcims", "http://host/arcims"},
        {"HTTP://Host/x", "HTTP://Host/x"},
        {"host", "http://host"},
        {"https://host/x", "http://https://host/x"}};
    for (const auto& [given, expected] : urls) {
        EXPECT_FALSE(client.SetServerURL(given).IsError());
        EXPECT_EQ(client.GetServerURL(), expected);
    }
    const std::string image =
        velmor::test::MakeTempDir(QStringLiteral("wld")).toStdString() + "/3.jpg";
    // The world file is written under the German locale, because its numbers need a decimal point
    // whatever the user's settings are.
    const tLocaleScope german("de_DE.utf8");
    // A 100 by 50 extent on 200 by 100 pixels gives 0.5 units per pixel both ways. The centre of
    // the first pixel is then at 0 + 0.25 and 50 - 0.25 = 49.75, and the vertical step is negative
    // because rows run downwards.
    ASSERT_TRUE(CMapServerBase::WriteWorldFile(image, Frame(0, 0, 100, 50, 100, 200)));
    // The centre of the upper-left pixel, not its outer corner.
    EXPECT_EQ(ReadWhole(CMapServerBase::WorldFileName(image)),
              "0.5000000000000000000000000\r\n0.00\r\n0.00\r\n-0.5000000000000000000000000\r\n"
              "0.2500000000000000000000000\r\n49.7500000000000000000000000\r\n");
    // With a height of 0 no pixel size can be worked out, so the call reports failure.
    EXPECT_FALSE(CMapServerBase::WriteWorldFile(image, Frame(0, 0, 100, 50, 0, 200)));
}

namespace {

// Each layer has a gap that a check below relies on: the first has no maxx, the second no name,
// and the third has a word where minx should be a number.
const char* const kServiceInfo =
    "<?xml version=\"1.0\"?><ARCXML version=\"1.1\"><RESPONSE><SERVICEINFO>"
    "<PROPERTIES><ENVELOPE minx=\"0\" /><FEATURECOORDSYS id=\"26915\" /></PROPERTIES>"
    "<LAYERINFO type=\"image\" name=\"Roads\" id=\"2\"><ENVELOPE minx=\"-10.5\" miny=\"1\" "
    "maxy=\"5\" />"
    "</LAYERINFO>"
    "<LAYERINFO type=\"image\" id=\"3\"><ENVELOPE minx=\"1\" /></LAYERINFO>"
    "<LAYERINFO name=\"Rivers\" id=\"4\"><ENVELOPE minx=\"west\" maxx=\"9\" /></LAYERINFO>"
    "</SERVICEINFO></RESPONSE></ARCXML>";

/// A client of a loopback ArcXML stub, with an owner window that drains the
/// results as the main frame does.
class ArcIMSThreads : public ::testing::Test
{
public:
    // The client gets the address of the owner window, through which its results are delivered.
    // The callback then moves each result into the vector, and from there on the fixture looks
    // after the image file it names.
    ArcIMSThreads()
    {
        const tHttpLimits limits = velmor::test::LoopbackLimits();
        client = std::make_unique<CArcIMSServer>("WDV agent", &owner, limits);
        static_cast<void>(client->SetServerURL(server.Url("")));
        client->SetResultCallback(
            [this](tMapServerResult& result) { results.push_back(std::move(result)); });
    }
    ~ArcIMSThreads() override
    {
        // The client goes first, so that it is gone before the files named by its results are
        // removed.
        client.reset();
        for (const auto& result : results) {
            CHttpSession::RemoveReplyFile(result.imageFile);
        }
    }

protected:
    /// Waits for `count` posted results.
    bool WaitForResults(std::size_t count)
    {
        // Results are posted to the owner window, so they arrive only while this thread processes
        // events; a plain sleep would never see them. The wait gives up with false after 20
        // seconds. It accepts more than count results, which is why a caller that needs an exact
        // number checks the size afterwards.
        return plat::WaitProcessingEvents([&] { return results.size() >= count; }, 20s);
    }

    // Members are destroyed in reverse order, so the stub and the owner window outlive the client
    // that refers to them.
    LoopbackHttpServer server;
    velmor::test::ResultsOwner owner;
    std::unique_ptr<CArcIMSServer> client;
    std::vector<tMapServerResult> results;
};

std::string XmlReply(const std::string& body)
{
    return LoopbackHttpServer::Response(200, "text/xml", body);
}

}  // namespace

TEST_F(ArcIMSThreads, ServicesAndServiceInformationFromTheStub)
{
    server.ThenRespond(XmlReply("<?xml version=\"1.0\"?><ARCXML><RESPONSE><SERVICES>"
                                "<SERVICE NAME=\"feat\" TYPE=\"FeatureServer\"></SERVICE>"
                                "<SERVICE NAME=\"World\" TYPE=\"ImageServer\"></SERVICE>"
                                "</SERVICES></RESPONSE></ARCXML>"));
    std::vector<std::string> services;
    EXPECT_FALSE(client->ListServices(services).IsError());
    EXPECT_EQ(services, std::vector<std::string>{"World"});

    // Choosing a service fetches its information at once, so this reply has to be queued before
    // SetService.
    server.ThenRespond(XmlReply(kServiceInfo));
    EXPECT_FALSE(client->SetService("World").IsError());
    std::vector<std::string> coordSystems;
    EXPECT_FALSE(client->ListCoordSystems(coordSystems).IsError());
    EXPECT_EQ(coordSystems, std::vector<std::string>{"26915"});
    const auto& layers = client->ListLayers();
    ASSERT_EQ(layers.size(), 2U);  // the one without a name is skipped
    EXPECT_EQ(layers[0].requestName, "2");
    EXPECT_EQ(layers[0].displayName, "Roads");
    EXPECT_DOUBLE_EQ(layers[0].minX, -10.5);
    EXPECT_DOUBLE_EQ(layers[0].maxY, 5);
    EXPECT_EQ(layers[0].maxX, tMapServerLayer::kUnknown);
    EXPECT_EQ(layers[1].minX, tMapServerLayer::kUnknown);  // "west" is no number
    EXPECT_DOUBLE_EQ(layers[1].maxX, 9);
    // Only the system the service itself reported, 26915, can be chosen; another one is refused
    // with this message.
    EXPECT_EQ(client->SetCoordSys("4326").GetMessage(),
              QStringLiteral("Must select the dafault coordinate system for ArcIMS"));
    EXPECT_FALSE(client->SetCoordSys("26915").IsError());

    // Two requests in all: the coordinate systems and layers above were answered from the
    // information already loaded, without asking the server again.
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2U);
    EXPECT_EQ(received[0].target, "/servlet/com.esri.esrimap.Esrimap?ServiceName=catalog");
    EXPECT_EQ(received[0].body, CArcIMSServer::ServicesBody());
    EXPECT_EQ(received[1].target, "/servlet/com.esri.esrimap.Esrimap?ServiceName=World");
    EXPECT_EQ(received[1].body, CArcIMSServer::ServiceInfoBody());
}

TEST_F(ArcIMSThreads, FetchedImageWithTheReplysWorldFile)
{
    // The corpus reply, its image address pointed at the stub.
    std::string reply = Fixture("mapservice/openlayers-get-image-response.xml");
    const std::string corpusUrl = "http://localhost/output/364826560.png";
    // The address has to lead back to the stub, because the client takes it from the reply and
    // fetches the image from there in a second request.
    reply.replace(reply.find(corpusUrl), corpusUrl.size(), server.Url("/output/map.jpg"));
    server.ThenRespond(XmlReply(reply));
    const std::string jpeg = Fixture("mapservice/mapserver-map-1.0.0.jpg");
    server.ThenRespond(LoopbackHttpServer::Response(200, "image/jpeg", jpeg));
    tMapServerLayer layer;
    layer.requestName = "7";
    layer.selected = 1;
    client->SetLayers({layer});
    // The call returns a tag before the image has arrived, and the posted result carries the same
    // tag. The last two arguments are height and width, as the IMAGESIZE checked below shows.
    const int tag = CMapServerAdapter(*client).RequestImage(
        [] {
            tExtents extent;
            extent.Set(0, 0, 100, 50);
            return extent;
        }(),
        100, 200);
    EXPECT_NE(tag, 0);
    ASSERT_TRUE(WaitForResults(1));
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].tag, tag);
    EXPECT_FALSE(results[0].result.IsError());
    ASSERT_FALSE(results[0].imageFile.empty());
    EXPECT_EQ(ReadWhole(results[0].imageFile), jpeg);
    EXPECT_TRUE(results[0].imageFile.ends_with(".jpg"));
    // The world file follows the envelope the server reported.
    const std::string world = ReadWhole(CMapServerBase::WorldFileName(results[0].imageFile));
    // The reported width of about 108142.86 units over 200 pixels gives about 540.71 per pixel.
    // The requested extent would have given 0.5, so the two cannot be confused.
    const double pixel = (105671.428571429 + 2471.42857142857) / 200;
    // The first line of a world file is the pixel width; it ends at the first carriage return.
    EXPECT_EQ(world.substr(0, world.find('\r')), CMapServerBase::FixedText(pixel, 25));
    // The left edge plus half a pixel, about -2201.07, is the x of the first pixel's centre.
    EXPECT_NE(world.find(CMapServerBase::FixedText(-2471.42857142857 + pixel / 2, 25)),
              std::string::npos);
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2U);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_NE(
        received[0].body.find("<ENVELOPE minx=\"0.000000\" miny=\"0.000000\" maxx=\"100.000000\" "
                              "maxy=\"50.000000\" />\n<IMAGESIZE width=\"200\" height=\"100\" />"),
        std::string::npos);
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_EQ(received[1].target, "/output/map.jpg");
}

TEST_F(ArcIMSThreads, ImageRepliesThatAreNoImages)
{
    std::string pointing = Fixture("mapservice/openlayers-get-image-response.xml");
    const std::string corpusUrl = "http://localhost/output/364826560.png";
    pointing.replace(pointing.find(corpusUrl), corpusUrl.size(),
                     server.Url("/output/364826560.png"));
    const std::string html = Fixture("mapservice/mapserver-no-service-param-html-reply.txt");
    // The fixture is a recorded reply with its HTTP headers. The body starts after the blank line,
    // four characters past the match, and the stub adds headers of its own.
    const std::string htmlBody = html.substr(html.find("\r\n\r\n") + 4);
    // The replies are served one per request: the first answers the image request, and a second,
    // where present, answers the fetch of the address in the first.
    struct tCase
    {
        const char* what;
        std::vector<std::string> replies;
        std::int32_t code;
    };
    const std::vector<tCase> cases = {
        {"a PNG fetched",
         {XmlReply(pointing),
          LoopbackHttpServer::Response(200, "image/png", "\x89PNG\r\n\x1a\n0000")},
         code::kOtherContent},
        {"GET_FEATURES reply",
         {XmlReply(Fixture("mapservice/openlayers-get-features-response-cp1252.xml"))},
         code::kNoExpectedElement},
        {"MapProxy exception",
         {XmlReply(Fixture("wms/mapproxy-unknown-layer-wmtexception.xml"))},
         code::kNoExpectedElement},
        {"MapServer exception without declaration",
         {XmlReply(Fixture("wms/mapserver-unknown-layer-exception.xml"))},
         code::kOtherContent},
        {"HTML page", {LoopbackHttpServer::Response(200, "text/html", htmlBody)}, code::kHtmlReply},
        {"image address of another scheme",
         {XmlReply("<?xml version=\"1.0\"?><ARCXML><IMAGE><OUTPUT url=\"file:///etc/passwd\" "
                   "/></IMAGE></ARCXML>")},
         code::kNoExpectedElement},
        {"an HTML page fetched",
         {XmlReply(pointing), LoopbackHttpServer::Response(200, "text/html", htmlBody)},
         code::kHtmlReply},
        // The failed flag stays set until the next service information:
        // transport failures come last, each with its cause.
        {"server gone", {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<?xml"}, code::kCutShort},
        {"fetch fails",
         {XmlReply(pointing), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
         code::kRefused},
    };
    for (const tCase& c : cases) {
        for (const std::string& reply : c.replies) {
            // The text is sent raw and the connection closed after it. That makes the "server
            // gone" case work: its header promises 50 bytes, but only the five of "<?xml" come
            // before the close.
            server.Then([reply](LoopbackHttpServer::Connection& connection,
                                const LoopbackHttpServer::Request&) {
                static_cast<void>(connection.Send(reply));
                connection.Close();
            });
        }
        const std::size_t before = results.size();
        const tMapServerResult sync = client->ImageRequestSync(50, 0, 0, 100, 100, 200);
        // The answer comes back to the caller, not through the queue.
        EXPECT_EQ(results.size(), before) << c.what;
        EXPECT_TRUE(sync.imageFile.empty()) << c.what;
        EXPECT_EQ(sync.result.GetCode(), c.code) << c.what;
        // An HTML page is kept in a reply file, whether it came in place of the ArcXML or of the
        // image itself.
        if (c.code == code::kHtmlReply) {
            EXPECT_EQ(ReadWhole(client->GetReplyFile()), htmlBody) << c.what;
        }
    }
    client->DeleteReplyFile();
    // Once the reply file is gone the session's folder must be empty, so none of the failed cases
    // has left a partial image behind.
    EXPECT_TRUE(QDir(QString::fromStdString(client->GetSession().GetTempFolder())).isEmpty());
}

TEST_F(ArcIMSThreads, SynchronousCallCancelledByTheProgress)
{
    // The stub keeps the connection open without answering, so the call can end only through the
    // progress callback or a timeout.
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    int polls = 0;
    // Returning true cancels the call. The first poll returns false and the second true, so the
    // request is already waiting when it is given up.
    client->SetProgressCallback([&](const tHttpProgress&) { return ++polls >= 2; });
    const tResult result = client->GetServices();
    EXPECT_EQ(result.GetCode(), code::kCancelled);
    EXPECT_EQ(result.GetMessage(), QStringLiteral("Cancelled"));
    // A cancelled call must not leave the client marked as busy.
    EXPECT_FALSE(client->IsBusy());
    server.Release();
}

TEST_F(ArcIMSThreads, CatalogRepliesThatAreNoArcXml)
{
    const std::string html =
        LoopbackHttpServer::Response(200, "text/html", "<HTML><BODY>login</BODY></HTML>");
    const std::string other = LoopbackHttpServer::Response(200, "text/plain", "hello");
    // The header promises 80 bytes and five follow, so the body counts as cut short.
    const std::string broken = "HTTP/1.1 200 OK\r\nContent-Length: 80\r\n\r\n<?xml";
    const std::string noServices =
        XmlReply("<?xml version=\"1.0\"?><ARCXML><ERROR>No catalog</ERROR></ARCXML>");
    // Longer than a reply is read: refused before it comes.
    const std::string tooLong = XmlReply("<?xml version=\"1.0\"?><ARCXML>"
                                         + std::string(std::size_t{33} << 20, ' ') + "</ARCXML>");
    // The same reply is served twice, once to the catalog request and once to the service
    // information request, with an expected code for each.
    struct tCase
    {
        std::string reply;
        std::int32_t services;
        std::int32_t serviceInfo;
    };
    const std::vector<tCase> cases = {
        {html, code::kHtmlReply, code::kHtmlReply},
        {other, code::kOtherContent, code::kOtherContent},
        {noServices, code::kServerError, code::kServerError},
        {broken, code::kCutShort, code::kCutShort},
        {tooLong, code::kTooBig, code::kTooBig},
    };
    for (const tCase& c : cases) {
        server.Then([reply = c.reply](LoopbackHttpServer::Connection& connection,
                                      const LoopbackHttpServer::Request&) {
            static_cast<void>(connection.Send(reply));
            connection.Close();
        });
        // Only the first 200 characters go into a failure message, because the oversized reply
        // holds more than 34 million.
        EXPECT_EQ(client->GetServices().GetCode(), c.services) << c.reply.substr(0, 200);
        server.Then([reply = c.reply](LoopbackHttpServer::Connection& connection,
                                      const LoopbackHttpServer::Request&) {
            static_cast<void>(connection.Send(reply));
            connection.Close();
        });
        EXPECT_EQ(client->GetServiceInfo().GetCode(), c.serviceInfo) << c.reply.substr(0, 200);
        if (c.services == code::kHtmlReply) {
            // The page the server sent stays readable in the reply file after the call has failed.
            EXPECT_NE(ReadWhole(client->GetReplyFile()).find("login"), std::string::npos);
        }
    }
    // A URL with a user name and password is logged without them.
    const std::string log =
        velmor::test::MakeTempDir(QStringLiteral("log")).toStdString() + "/ims.log";
    client->SetLogFile(log);
    std::string url = server.Url("");
    url.insert(7, "mapuser:s3cret@");
    static_cast<void>(client->SetServerURL(url));
    server.ThenRespond(XmlReply(kServiceInfo));
    EXPECT_FALSE(client->GetServiceInfo().IsError());
    const std::string written = ReadWhole(log);
    // The host must follow the scheme directly in the log, which shows that the address was
    // written and that the whole user part was taken out, not just the password.
    EXPECT_NE(written.find("URL: http://127.0.0.1:"), std::string::npos);
    EXPECT_EQ(written.find("s3cret"), std::string::npos);
    client->SetLogFile({});
    client->DeleteReplyFile();
}
