// The web-map wizard, driven page by page offscreen against loopback stubs of
// an ArcIMS server and a WMS, and its URL history in a registry of its own.
#include "backgrounds/WmsPeers.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace ids = web_wizard_ui;

// A file that cannot be opened gives an empty string, so the failure appears later, in the test
// that serves it.
std::string Fixture(const char* name)
{
    QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds")) + QStringLiteral("/")
               + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string XmlReply(const std::string& body)
{
    return LoopbackHttpServer::Response(200, "text/xml", body);
}

// Three services of two types. The wizard offers the two image services and leaves out the feature
// server, so its list starts with World.
const char* const kServices = "<?xml version=\"1.0\"?><ARCXML><RESPONSE><SERVICES>"
                              "<SERVICE NAME=\"feat\" TYPE=\"FeatureServer\"></SERVICE>"
                              "<SERVICE NAME=\"World\" TYPE=\"ImageServer\"></SERVICE>"
                              "<SERVICE NAME=\"Topo\" TYPE=\"ImageServer\"></SERVICE>"
                              "</SERVICES></RESPONSE></ARCXML>";

// The id of the coordinate system, 32632, is the text the coordinate page shows, and the single
// layer gives the layers page its one row.
const char* const kServiceInfo =
    "<?xml version=\"1.0\"?><ARCXML version=\"1.1\"><RESPONSE><SERVICEINFO>"
    "<PROPERTIES><FEATURECOORDSYS id=\"32632\" /></PROPERTIES>"
    "<LAYERINFO type=\"image\" name=\"Roads\" id=\"2\"><ENVELOPE minx=\"350000\" "
    "miny=\"5600000\" maxx=\"360000\" maxy=\"5610000\" /></LAYERINFO>"
    "</SERVICEINFO></RESPONSE></ARCXML>";

// Gives each test a registry file in a fresh temporary folder, recorders in place of message boxes
// and beeps, and a loopback server. The wizards hold a pointer to the registry; tests keep them in
// local variables, so they are gone before these members are.
class WebWizard : public ::testing::Test
{
public:
    WebWizard()
        : store(velmor::test::MakeTempDir(QStringLiteral("webwizard")) + QStringLiteral("/reg.txt"))
        , registry(QStringLiteral("Wendelmoor"), QStringLiteral("Velmor"), store)
    {
        // A proxy from the environment could take the requests meant for the loopback server.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) {
            ::unsetenv(name);
        }
        limits.quiet = 20ms;
        limits.connectTimeout = 5s;
        limits.silenceTimeout = 5s;
    }

    // With the defaults this is a new map starting on the first page. Mode 1 edits the map of the
    // proxy passed in, and start then selects the coordinate page instead of the layers page.
    std::unique_ptr<CWebWizard> NewWizard(int mode = 0,
                                          bool start = false,
                                          std::unique_ptr<CMapServerProxy> proxy = nullptr)
    {
        auto wizard = std::make_unique<CWebWizard>(
            std::move(proxy), mode, start, nullptr,
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)), nullptr,
            &registry);
        wizard->SetHttpLimits(limits);
        // Showing a QWizard starts it, so currentId() names a page as soon as this function
        // returns.
        wizard->show();
        return wizard;
    }

    // Gives null when the wizard has no such page, as for the URL page in mode 1, or when the page
    // is of another type. Callers use the result at once, so they check currentId() first.
    template <typename Page>
    Page* PageOf(CWebWizard& wizard, int id)
    {
        return dynamic_cast<Page*>(wizard.page(id));
    }

    /// Chooses the kind on the first page and types the URL on the second.
    void ToUrl(CWebWizard& wizard, bool arcIms, const QString& url)
    {
        ASSERT_EQ(wizard.currentId(), ids::kIntroPage);
        PageOf<CIntroPage>(wizard, ids::kIntroPage)->Combo()->setCurrentIndex(arcIms ? 0 : 1);
        wizard.next();
        ASSERT_EQ(wizard.currentId(), ids::kUrlPage);
        PageOf<CGetURLPage>(wizard, ids::kUrlPage)->Combo()->setEditText(url);
        wizard.next();
    }

    /// The wizard as the user sees it, when pictures are asked for
    /// (web-wizard-<name>.png in the screenshot folder).
    static void Picture(CWebWizard& wizard, const char* name)
    {
        const QByteArray folder = qgetenv("VELMOR_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            // Lets pending layout and paint events run, so the picture shows the page as it now
            // is.
            QApplication::processEvents();
            EXPECT_TRUE(wizard.grab().save(
                QString::fromLocal8Bit(folder)
                + QStringLiteral("/web-wizard-%1.png").arg(QLatin1String(name))));
        }
    }

    // Reads the registry directly, so a test sees what was really written and not what a history
    // object holds. A value never written reads as an empty string.
    QString Stored(const QString& name) const
    {
        return registry.GetString(QStringLiteral("WebWizard\\History"), name);
    }

    // The order of the members counts: the scope needs the stores, and the registry is built on
    // the store, so each comes after what it uses.
    plat::RegistryStores stores;
    plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    plat::MessageBoxRecorder boxes;
    plat::BeepRecorder beeps;
    plat::RegistryStore store;
    CtRegistry registry;
    tHttpLimits limits;
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(WebWizard, HistoryKeepsTheNewestTwentyPerKind)
{
    // Sets up one entry of the other kind, one ArcIMS entry with a gap before it, and one with a
    // number beyond the limit.
    ASSERT_TRUE(registry.SetString(QStringLiteral("WebWizard\\History"), QStringLiteral("OpenGIS0"),
                                   QStringLiteral("http://wms/")));
    ASSERT_TRUE(registry.SetString(QStringLiteral("WebWizard\\History"), QStringLiteral("ArcIMS2"),
                                   QStringLiteral("http://gap/")));
    ASSERT_TRUE(registry.SetString(QStringLiteral("WebWizard\\History"), QStringLiteral("ArcIMS24"),
                                   QStringLiteral("http://beyond/")));
    CWebWizardHistory history(&registry);
    // True selects the ArcIMS entries, false the OpenGIS ones.
    history.Load(true);
    // A missing number leaves an empty entry; numbers above 20 are not read.
    ASSERT_EQ(history.Count(), 3);
    EXPECT_EQ(history.Entry(0), QString());
    EXPECT_EQ(history.Entry(2), QStringLiteral("http://gap/"));
    // An index past the end gives an empty string too.
    EXPECT_EQ(history.Entry(7), QString());

    // The newest comes first, so after host24 entry k is host(24 - k): entry 19 is host5. The
    // entries host0 to host4 and the three loaded ones have been pushed out.
    for (int i = 0; i < 25; ++i) {
        history.Add(QStringLiteral("http://host%1/").arg(i));
    }
    ASSERT_EQ(history.Count(), 20);
    EXPECT_EQ(history.Entry(0), QStringLiteral("http://host24/"));
    EXPECT_EQ(history.Entry(19), QStringLiteral("http://host5/"));
    // Nothing was saved explicitly: Add() writes to the registry by itself.
    EXPECT_EQ(Stored(QStringLiteral("ArcIMS19")), QStringLiteral("http://host5/"));
    // Higher numbers stay as they were; the other kind is untouched.
    EXPECT_EQ(Stored(QStringLiteral("ArcIMS24")), QStringLiteral("http://beyond/"));
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS0")), QStringLiteral("http://wms/"));
    EXPECT_FALSE(
        registry.ValueExists(QStringLiteral("WebWizard\\History"), QStringLiteral("OpenGIS1")));

    // A known URL moves to the top once; the comparison is byte for byte.
    history.Add(QStringLiteral("http://host10/"));
    history.Add(QStringLiteral("HTTP://host10/"));
    EXPECT_EQ(history.Entry(0), QStringLiteral("HTTP://host10/"));
    EXPECT_EQ(history.Entry(1), QStringLiteral("http://host10/"));
    EXPECT_EQ(history.Entry(2), QStringLiteral("http://host24/"));
    EXPECT_EQ(history.Count(), 20);

    CWebWizardHistory again(&registry);
    again.Load(false);
    EXPECT_EQ(again.Count(), 1);
    // Loading again replaces the entries of the other kind; had they been kept in front, entry 0
    // would be the WMS address.
    again.Load(true);
    EXPECT_EQ(again.Entry(0), QStringLiteral("HTTP://host10/"));
}

TEST_F(WebWizard, OpenGISSkipsTheServicePageAndFinishesWithItsLayers)
{
    const std::string capabilities = Fixture("wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml");
    // One reply is enough for the whole test: the capabilities are fetched once and serve the
    // pages that follow.
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", capabilities));
    auto wizard = NewWizard();
    EXPECT_EQ(wizard->windowTitle(), LoadResString(9033));
    EXPECT_EQ(wizard->wizardStyle(), QWizard::ModernStyle);
    EXPECT_FALSE(wizard->pixmap(QWizard::WatermarkPixmap).isNull());
    EXPECT_FALSE(wizard->pixmap(QWizard::LogoPixmap).isNull());
    Picture(*wizard, "intro");

    // An empty or blank URL beeps twice and stays.
    ToUrl(*wizard, false, QStringLiteral("   "));
    EXPECT_EQ(wizard->currentId(), ids::kUrlPage);
    EXPECT_EQ(beeps.Count(), 2);
    EXPECT_TRUE(server.Received().empty());

    // Padding and a user part are cut before the URL is kept or asked.
    std::string typed = server.Url("/wms");
    typed.insert(7, "ann:secret@");
    auto* url = PageOf<CGetURLPage>(*wizard, ids::kUrlPage)->Combo();
    url->setEditText(QStringLiteral("  ") + QString::fromStdString(typed) + QStringLiteral(" "));
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kCoordSysPage);
    Picture(*wizard, "coordinate-system");
    // The entry is written on leaving the URL page, already trimmed and without the user part.
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS0")), QString::fromStdString(server.Url("/wms")));
    EXPECT_EQ(wizard->GetURL(), server.Url("/wms"));
    ASSERT_EQ(server.Received().size(), 1U);
    // The user part is dropped altogether, not turned into credentials for the request.
    EXPECT_TRUE(server.Received()[0].Header("Authorization").empty());

    // Back returns to the URL page; the same URL keeps the proxy.
    CMapServerProxy* proxy = wizard->GetServer();
    wizard->back();
    EXPECT_EQ(wizard->currentId(), ids::kUrlPage);
    Picture(*wizard, "url");
    wizard->next();
    EXPECT_EQ(wizard->currentId(), ids::kCoordSysPage);
    // A new proxy could happen to get the same address; the unchanged number of requests below
    // settles that it is the same one.
    EXPECT_EQ(wizard->GetServer(), proxy);
    EXPECT_EQ(server.Received().size(), 1U);

    auto* systems = PageOf<CGetCoordSysPage>(*wizard, ids::kCoordSysPage);
    EXPECT_TRUE(systems->Combo()->isEnabled());
    ASSERT_EQ(systems->Combo()->count(), 2);
    EXPECT_EQ(systems->Text(ids::kSystemName)->text(), LoadResString(6750));
    EXPECT_EQ(systems->Text(ids::kSystemThird)->text(), QStringLiteral("WGS 84"));
    systems->Combo()->setCurrentIndex(systems->Combo()->findText(QStringLiteral("EPSG:4326")));
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kLayersPage);

    auto* layers = PageOf<CLayersListPage>(*wizard, ids::kLayersPage);
    ASSERT_EQ(layers->List()->topLevelItemCount(), 4);
    // Corners are shown at once, so layers are already checked when the page opens.
    EXPECT_FALSE(layers->LowerLeft()->text().isEmpty());

    // No layer checked: 9050, the page stays and the corners go.
    layers->CheckAll(false);
    EXPECT_TRUE(layers->LowerLeft()->text().isEmpty());
    EXPECT_TRUE(layers->UpperRight()->text().isEmpty());
    // On the last page next() has nowhere to go but still runs the page's check, which refuses an
    // empty choice.
    wizard->next();
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadResString(9050));
    // 0 is the result of a dialog that has not been accepted, so the wizard is still open.
    EXPECT_EQ(wizard->result(), 0);

    // One layer: its corners, latitude first.
    QTreeWidgetItem* roads = nullptr;
    for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
        // Without its first letter the text matches Roads and roads alike.
        if (layers->List()->topLevelItem(i)->text(0).contains(QStringLiteral("oads"))) {
            roads = layers->List()->topLevelItem(i);
        }
    }
    ASSERT_NE(roads, nullptr);
    roads->setCheckState(0, Qt::Checked);
    // Checking the row from code updates the corners just as a click would.
    EXPECT_FALSE(layers->LowerLeft()->text().isEmpty());
    // Two spaces separate the two coordinates of a corner.
    EXPECT_TRUE(layers->LowerLeft()->text().contains(QStringLiteral("  ")));
    Picture(*wizard, "layers");
    // The button runs the page's check before it accepts.
    wizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    // The degree extent's warning of the proxy is the only other box.
    ASSERT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_EQ(boxes.Boxes()[1].text, LoadResString(9068));
    EXPECT_TRUE(boxes.Boxes()[1].text.contains(QStringLiteral("latitude and longitude")));

    // Ownership passes to the caller, after which the wizard has no proxy; whatever is not taken
    // goes with the wizard.
    std::unique_ptr<CMapServerProxy> taken = wizard->TakeServer();
    ASSERT_NE(taken, nullptr);
    // The selection holds the layer's name, roads, where the list shows its title.
    EXPECT_EQ(taken->GetSelectedLayers(), "roads");
    EXPECT_EQ(taken->GetCoordSysText(), "EPSG:4326");
    EXPECT_EQ(wizard->GetServer(), nullptr);
    std::unique_ptr<CtCoordinateSystem> system = wizard->TakeCoordinateSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetEpsgCode(), 4326);
}

// The layers page shows each title as the reply means it: MapServer's reply
// with the roads' title written with references, as a server escapes an
// ampersand and a character its encoding lacks.
TEST_F(WebWizard, LayerTitlesShowTheirReferencesResolved)
{
    std::string capabilities = Fixture("wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml");
    const std::string roads = "<Title>Roads</Title>";
    const std::size_t at = capabilities.find(roads);
    // Stops the test if the fixture is unreadable or words its title differently; the replacement
    // below needs a valid position.
    ASSERT_NE(at, std::string::npos);
    // Three forms of reference: a named one for the ampersand, a hexadecimal and a decimal one.
    // Decimal 233 is hexadecimal E9, so the title must end in U+20AC and U+00E9.
    capabilities.replace(at, roads.size(), "<Title>Roads &amp; paths &#x20AC;&#233;</Title>");
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", capabilities));
    auto wizard = NewWizard();
    ToUrl(*wizard, false, QString::fromStdString(server.Url("/wms")));
    ASSERT_EQ(wizard->currentId(), ids::kCoordSysPage);
    auto* systems = PageOf<CGetCoordSysPage>(*wizard, ids::kCoordSysPage);
    systems->Combo()->setCurrentIndex(systems->Combo()->findText(QStringLiteral("EPSG:4326")));
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kLayersPage);
    auto* layers = PageOf<CLayersListPage>(*wizard, ids::kLayersPage);
    QStringList titles;
    for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
        titles << layers->List()->topLevelItem(i)->text(0);
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Roads & paths \u20AC\u00E9")))
        << titles.join(QStringLiteral(" | ")).toStdString();
    Picture(*wizard, "layer-titles");
}

TEST_F(WebWizard, ServersThatFailOrNameNoSystemKeepThePage)
{
    auto wizard = NewWizard();
    // A refusing server: one message, the page stays, no proxy kept.
    server.ThenRespond(LoopbackHttpServer::Response(500, "text/plain", "down"));
    ToUrl(*wizard, false, QString::fromStdString(server.Url("/wms")));
    EXPECT_EQ(wizard->currentId(), ids::kUrlPage);
    EXPECT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(wizard->GetServer(), nullptr);

    // Capabilities without a coordinate system: 9035 in a disabled box,
    // 9057, and no way on.
    std::string capabilities = Fixture("wms/mapproxy-1.15.1-wmtver-1.0.1-capabilities.xml");
    // Cuts each element together with its closing tag, which has 6 characters. For
    // <SRS>EPSG:4326</SRS> at position 0 the closing tag starts at 14, so 14 + 6 - 0 = 20
    // characters go. The search restarts at the front because the text has shifted.
    for (auto at = capabilities.find("<SRS>"); at != std::string::npos;
         at = capabilities.find("<SRS>")) {
        capabilities.erase(at, capabilities.find("</SRS>", at) + 6 - at);
    }
    server.ThenRespond(LoopbackHttpServer::Response(200, "text/xml", capabilities));
    // The URL is the same as before, but the failed attempt left no proxy to reuse, so the server
    // is asked again.
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kCoordSysPage);
    auto* systems = PageOf<CGetCoordSysPage>(*wizard, ids::kCoordSysPage);
    EXPECT_EQ(systems->Combo()->currentText(), LoadResString(9035));
    EXPECT_FALSE(systems->Combo()->isEnabled());
    EXPECT_FALSE(wizard->button(QWizard::NextButton)->isEnabled());
    // The first box is still the one from the refused request.
    ASSERT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_EQ(boxes.Boxes()[1].text, LoadResString(9057));
}

TEST_F(WebWizard, UrlsThatReachNoMapKeepThePage)
{
    auto wizard = NewWizard();
    ToUrl(*wizard, false, QStringLiteral("http://127.0.0.1:1/no server"));
    EXPECT_EQ(wizard->currentId(), ids::kUrlPage);
    // Far longer than a usual URL: 3001 characters for the path alone.
    const std::string longPath = "/" + std::string(3000, 'w');
    // One URL with another scheme, one that is too long and one with spaces; with the URL above
    // that makes four refusals.
    const QString cases[] = {
        QStringLiteral("ftp://127.0.0.1:1/wms"),
        QString::fromStdString(server.Url(longPath)),
        QStringLiteral("http://127.0.0.1:1/a b c"),
    };
    for (const QString& url : cases) {
        PageOf<CGetURLPage>(*wizard, ids::kUrlPage)->Combo()->setEditText(url);
        wizard->next();
        // Just the start of the URL goes into the failure text, as one of them has over 3000
        // characters.
        EXPECT_EQ(wizard->currentId(), ids::kUrlPage) << url.left(40).toStdString();
        EXPECT_EQ(wizard->GetServer(), nullptr);
    }
    // One message per refusal; each typed URL is kept, the newest first.
    EXPECT_EQ(boxes.Boxes().size(), 4U);
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS0")), QStringLiteral("http://127.0.0.1:1/a b c"));
    // The equal length shows that the long URL is kept whole. It is second because one more URL
    // was typed after it.
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS1")).size(), server.Url(longPath).size());
}

TEST_F(WebWizard, ArcIMSGoesThroughItsServices)
{
    // The replies are used in this order: the list of services on leaving the URL page, the
    // description of the chosen one on leaving the service page.
    server.ThenRespond(XmlReply(kServices));
    server.ThenRespond(XmlReply(kServiceInfo));
    auto wizard = NewWizard();
    ToUrl(*wizard, true, QString::fromStdString(server.Url("")));
    ASSERT_EQ(wizard->currentId(), ids::kServicePage);
    auto* services = PageOf<CGetServicePage>(*wizard, ids::kServicePage);
    // Two of the three services, since the feature server is left out; index 1 is therefore Topo.
    ASSERT_EQ(services->Combo()->count(), 2);
    Picture(*wizard, "service");
    EXPECT_EQ(services->Combo()->currentText(), QStringLiteral("World"));
    services->Combo()->setCurrentIndex(1);
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kCoordSysPage);
    // The choice reaches the proxy on leaving the service page.
    EXPECT_EQ(wizard->GetServer()->GetServiceName(), "Topo");
    auto* systems = PageOf<CGetCoordSysPage>(*wizard, ids::kCoordSysPage);
    EXPECT_EQ(systems->Combo()->currentText(), QStringLiteral("32632"));
    // Back leads to the service page for an ArcIMS server.
    wizard->back();
    EXPECT_EQ(wizard->currentId(), ids::kServicePage);
    wizard->next();
    EXPECT_EQ(wizard->currentId(), ids::kCoordSysPage);
    wizard->next();
    ASSERT_EQ(wizard->currentId(), ids::kLayersPage);
    EXPECT_EQ(PageOf<CLayersListPage>(*wizard, ids::kLayersPage)->List()->topLevelItemCount(), 1);
    // The kind is part of the value's name, so the OpenGIS history stays empty.
    EXPECT_EQ(Stored(QStringLiteral("ArcIMS0")), QString::fromStdString(server.Url("")));
    EXPECT_TRUE(Stored(QStringLiteral("OpenGIS0")).isEmpty());

    // A change of kind forgets the proxy and the URL.
    wizard->SetServerKind(false);
    EXPECT_EQ(wizard->GetServer(), nullptr);
    EXPECT_TRUE(wizard->GetURL().empty());
}

TEST_F(WebWizard, EditingOpensOnTheLayersPageWithNoWayBack)
{
    server.ThenRespond(LoopbackHttpServer::Response(
        200, "text/xml", Fixture("wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml")));
    auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS, server.Url("/wms"),
                                                   true, nullptr, limits);
    // The proxy has to be loaded and given its system before the wizard gets it, because editing
    // opens on pages that show both. Both calls return 0 on success.
    ASSERT_EQ(proxy->LoadServiceInfo(), 0);
    ASSERT_EQ(proxy->SetCoordSys("EPSG:4326"), 0);
    auto wizard = NewWizard(1, false, std::move(proxy));
    EXPECT_EQ(wizard->currentId(), ids::kLayersPage);
    EXPECT_FALSE(wizard->button(QWizard::BackButton)->isEnabled());
    // The coordinate page exists although the wizard opens behind it; the pages for kind, URL and
    // service do not.
    EXPECT_EQ(wizard->pageIds(), (QList<int>{ids::kCoordSysPage, ids::kLayersPage}));
    // No URL page was passed, so the address comes from the proxy.
    EXPECT_EQ(wizard->GetURL(), server.Url("/wms"));

    // The same proxy moves from the first wizard to this one, bringing its chosen system along.
    auto started = NewWizard(1, true, wizard->TakeServer());
    EXPECT_EQ(started->currentId(), ids::kCoordSysPage);
    EXPECT_EQ(PageOf<CGetCoordSysPage>(*started, ids::kCoordSysPage)->Combo()->currentText(),
              QStringLiteral("EPSG:4326"));
    // The single request is the one made by LoadServiceInfo() above; neither wizard asks the
    // server again.
    EXPECT_EQ(server.Received().size(), 1U);
}

TEST(WebWizardCorners, LatitudeFirstOrGridWithThreeDecimals)
{
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    const double degree = std::numbers::pi / 180;
    // Degrees and radians give the same text.
    const QString fromDegrees = CWebWizard::CornerText(wgs84, 7.2, 50.75, false);
    // No argument tells the unit, so it has to be found from the values: 7.2 and 50.75 degrees are
    // about 0.1257 and 0.8858 radians.
    EXPECT_EQ(fromDegrees, CWebWizard::CornerText(wgs84, 7.2 * degree, 50.75 * degree, false));
    // The latitude's digits must come before the two spaces that separate the coordinates.
    EXPECT_TRUE(fromDegrees.indexOf(QStringLiteral("50"))
                < fromDegrees.indexOf(QStringLiteral("  ")));

    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(32, true);
    // The arguments are x, then y, but the text starts with y: 5600000.500, two spaces,
    // 350000.250. With true as the last argument x comes first.
    const QString north = CWebWizard::CornerText(utm, 350000.25, 5600000.5, false);
    EXPECT_TRUE(north.startsWith(QStringLiteral("5600000.500")));
    EXPECT_TRUE(north.contains(QStringLiteral("  350000.250")));
    EXPECT_TRUE(CWebWizard::CornerText(utm, 350000.25, 5600000.5, true)
                    .startsWith(QStringLiteral("350000.250")));

    // Layers whose extent has no width, or is unknown, do not count.
    tMapServerLayer flat;
    flat.minX = flat.maxX = 7;
    flat.minY = 50;
    flat.maxY = 51;
    // Left with its default extent, which counts as unknown.
    tMapServerLayer unknown;
    tMapServerLayer good;
    good.minX = 7;
    good.maxX = 8;
    good.minY = 50;
    good.maxY = 51;
    good.extentInDegrees = 1;
    // Checked layers are not enough: with no usable extent among them the result is empty, as it
    // is below when the one good layer is unchecked.
    EXPECT_TRUE(CWebWizard::CheckedLayersExtent({flat, unknown}, {true, true}, wgs84).IsEmpty());
    EXPECT_TRUE(CWebWizard::CheckedLayersExtent({good}, {false}, wgs84).IsEmpty());
    // A whole-world layer keeps its width: -180 degrees does not wrap.
    tMapServerLayer world;
    world.minX = -180;
    world.maxX = 180;
    world.minY = -90;
    world.maxY = 90;
    world.extentInDegrees = 1;
    // The result is in radians, so 180 degrees become pi. Had -180 been turned into 180, both
    // edges would coincide and the layer would count as having no width.
    const tExtents whole = CWebWizard::CheckedLayersExtent({world}, {true}, wgs84);
    ASSERT_FALSE(whole.IsEmpty());
    EXPECT_NEAR(whole.x1, -std::numbers::pi, 1e-9);
    EXPECT_NEAR(whole.x2, std::numbers::pi, 1e-9);
    const tExtents extent = CWebWizard::CheckedLayersExtent({flat, good}, {true, true}, wgs84);
    ASSERT_FALSE(extent.IsEmpty());
    // Expected in radians: 7 degrees are about 0.12217 and 51 degrees about 0.89012.
    EXPECT_NEAR(extent.x1, 7 * degree, 1e-12);
    EXPECT_NEAR(extent.y2, 51 * degree, 1e-12);
}

TEST_F(WebWizard, RealPeersThroughEveryPage)
{
    // A non-empty text tells what these peers lack on this machine; the test is then skipped, not
    // failed.
    const QString missing = velmor::test::tWmsPeers::Missing();
    if (!missing.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    velmor::test::tWmsPeers peers;
    QString failure;
    ASSERT_TRUE(peers.Start(failure)) << failure.toStdString();

    // The raw MapServer front answers with an HTML page: the page stays.
    auto wizard = NewWizard();
    ToUrl(*wizard, false, QString::fromStdString(peers.RawUrl()));
    EXPECT_EQ(wizard->currentId(), ids::kUrlPage);
    EXPECT_EQ(wizard->GetServer(), nullptr);

    // The first round returns to the URL page, so the second one shows the same wizard changing to
    // another server.
    for (const std::string& url : {peers.MapServerUrl(), peers.MapProxyUrl()}) {
        auto* typed = PageOf<CGetURLPage>(*wizard, ids::kUrlPage)->Combo();
        typed->setEditText(QString::fromStdString(url));
        wizard->next();
        ASSERT_EQ(wizard->currentId(), ids::kCoordSysPage) << url << peers.Logs();
        auto* systems = PageOf<CGetCoordSysPage>(*wizard, ids::kCoordSysPage);
        const int wgs84 = systems->Combo()->findText(QStringLiteral("EPSG:4326"));
        // findText() gives -1 for a missing entry, and setting that index would clear the choice.
        ASSERT_GE(wgs84, 0) << url;
        systems->Combo()->setCurrentIndex(wgs84);
        wizard->next();
        ASSERT_EQ(wizard->currentId(), ids::kLayersPage) << url;
        auto* layers = PageOf<CLayersListPage>(*wizard, ids::kLayersPage);
        for (int i = 0; i < layers->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = layers->List()->topLevelItem(i);
            // Every row is set one way or the other, so the outcome does not depend on what was
            // checked when the page opened.
            row->setCheckState(0, row->text(0).contains(QStringLiteral("ields")) ? Qt::Unchecked
                                                                                 : Qt::Checked);
        }
        EXPECT_FALSE(layers->UpperRight()->text().isEmpty()) << url;
        // The last server's round stays on the layers page, where Finish is pressed below.
        if (url == peers.MapProxyUrl()) {
            break;
        }
        // Two steps suffice, because a WMS has no service page between its URL and its coordinate
        // system.
        wizard->back();
        wizard->back();
        ASSERT_EQ(wizard->currentId(), ids::kUrlPage);
    }
    wizard->button(QWizard::FinishButton)->click();
    ASSERT_EQ(wizard->result(), QDialog::Accepted);
    std::unique_ptr<CMapServerProxy> proxy = wizard->TakeServer();
    // What is taken must belong to the second server, with nothing left over from the first.
    EXPECT_EQ(proxy->GetURL(), peers.MapProxyUrl());
    EXPECT_EQ(proxy->GetCoordSysText(), "EPSG:4326");
    // Titles were used for checking the rows, but the selection is made of names, so both are
    // searched for in lower case.
    EXPECT_EQ(proxy->GetSelectedLayers().find("fields"), std::string::npos);
    EXPECT_NE(proxy->GetSelectedLayers().find("roads"), std::string::npos);
    // Both URLs are in the history, the newest first.
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS0")), QString::fromStdString(peers.MapProxyUrl()));
    EXPECT_EQ(Stored(QStringLiteral("OpenGIS1")), QString::fromStdString(peers.MapServerUrl()));
}
