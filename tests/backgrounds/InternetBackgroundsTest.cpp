// Internet backgrounds apart from their dialog: entries from the wizard's
// choice, the start area of an image download and its record.
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/webmap/MapServerBase.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/messages/ResString.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace ib = internet_background;

namespace {

// Checks the functions that clip and convert map extents, turn a map server proxy into a
// background entry, choose the start area of an image download and propose a file name. The image
// area tests give layers to a proxy's client, hand the proxy to NewEntry and then question
// ImageArea about the entry, in one test after a save and reload through a registry file. The
// tests that build entries first set up registry stores of their own. Expected boxes go through
// ExpectBox, with degrees multiplied by kDegree where the coordinates are radians.
constexpr double kDegree = std::numbers::pi / 180;

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

// Compares within 1e-9, which suits radians and is about one rounding step of a double for
// northings near 5.6 million. A failed assertion on an empty box leaves only this helper, so the
// calling test runs on; `what` tells which case failed.
void ExpectBox(const tExtents& got, const tExtents& want, const char* what)
{
    ASSERT_FALSE(got.IsEmpty()) << what;
    EXPECT_NEAR(got.x1, want.x1, 1e-9) << what;
    EXPECT_NEAR(got.y1, want.y1, 1e-9) << what;
    EXPECT_NEAR(got.x2, want.x2, 1e-9) << what;
    EXPECT_NEAR(got.y2, want.y2, 1e-9) << what;
}

}  // namespace

TEST(InternetBackgrounds, ExtentHelpers)
{
    ExpectBox(ib::IntersectExtents(Box(0, 0, 10, 10), Box(5, -5, 20, 6)), Box(5, 0, 10, 6),
              "overlap");
    EXPECT_TRUE(ib::IntersectExtents(Box(0, 0, 1, 1), Box(2, 2, 3, 3)).IsEmpty());
    // An empty operand gives an empty result, the same answer as two boxes that don't meet.
    EXPECT_TRUE(ib::IntersectExtents(tExtents(1), Box(2, 2, 3, 3)).IsEmpty());

    tExtents degrees = Box(7, 50, 8, 51);
    // The box is changed in place and the result tells what was found: 1 for degrees now
    // converted, 2 for values already in radians, 3 for values too large for either, such as grid
    // metres, which stay as they are.
    EXPECT_EQ(ib::DegreesToRadiansIfDegrees(degrees), 1);
    ExpectBox(degrees, Box(7 * kDegree, 50 * kDegree, 8 * kDegree, 51 * kDegree), "to radians");
    EXPECT_EQ(ib::DegreesToRadiansIfDegrees(degrees), 2);
    ib::RadiansToDegrees(degrees);
    ExpectBox(degrees, Box(7, 50, 8, 51), "back to degrees");
    tExtents grid = Box(350000, 5600000, 360000, 5610000);
    EXPECT_EQ(ib::DegreesToRadiansIfDegrees(grid), 3);
    EXPECT_EQ(grid.x1, 350000);
}

TEST(InternetBackgrounds, EntriesFromTheWizardsChoice)
{
    plat::RegistryStores stores;
    // Declared after the stores, so it is destroyed before them and never refers to stores that
    // are gone.
    const plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                   "http://ann:pw@127.0.0.1:9/service", true);
    // Read before the move below, after which `proxy` no longer owns anything to ask.
    const std::string name = proxy->GetDisplayName();
    auto entry = ib::NewEntry(std::move(proxy), wgs84, QStringLiteral("Velmor"), 3);
    EXPECT_EQ(entry->fileName, QString::fromStdString(name));
    EXPECT_EQ(entry->kind, background_kind::kInternet);
    EXPECT_EQ(entry->GetServerType(), CBackgroundEntry::kOpenGis);
    // The user name and password in the proxy's address must not reach the entry's service URL.
    EXPECT_EQ(entry->GetServiceUrl(), QStringLiteral("http://127.0.0.1:9/service"));
    EXPECT_EQ(entry->GetServiceCoordSys(), QStringLiteral("Default server system"));
    EXPECT_TRUE(entry->GetServiceLayers().isEmpty());
    // The units asked for were 3, but a geographic system gives 1; the UTM entry below keeps its
    // 3.
    EXPECT_EQ(entry->units, 1);
    ASSERT_NE(entry->GetCoordinateSystem(), nullptr);
    EXPECT_EQ(entry->GetCoordinateSystem()->GetEpsgCode(), 4326);
    EXPECT_NE(entry->GetProxy(), nullptr);

    auto utm = ib::NewEntry(
        std::make_unique<CMapServerProxy>(CMapServerProxy::kArcIMS, "http://127.0.0.1:9/", true),
        CtCoordinateSystem::Utm(32, true), QStringLiteral("Velmor"), 3);
    EXPECT_EQ(utm->units, 3);
    EXPECT_EQ(utm->GetServerType(), CBackgroundEntry::kArcIms);
}

TEST(InternetBackgrounds, ImageAreaAndDownloadRecord)
{
    plat::RegistryStores stores;
    const plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    plat::RegistryStore store(velmor::test::MakeTempDir(QStringLiteral("imagearea"))
                              + QStringLiteral("/reg.txt"));
    const CtCoordinateSystem wgs84 = CtCoordinateSystem::FromEpsg(4326);
    {
        // The entry as the wizard leaves it: a service layer whose extent is
        // given in degrees, chosen, and the list saved.
        auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                       "http://127.0.0.1:9/service", true);
        tMapServerLayer layer;
        layer.requestName = "roads";
        layer.minX = 7.0;
        layer.minY = 50.5;
        layer.maxX = 7.9;
        layer.maxY = 51.0;
        layer.extentInDegrees = 1;
        layer.selected = 1;
        ASSERT_NE(proxy->GetClient(), nullptr);
        // The layers must be in place before NewEntry, because the entry's service extent comes
        // from the chosen layer and the proxy is moved away there.
        proxy->GetClient()->SetLayers({layer});
        CBackgroundEntryList list(QStringLiteral("Velmor"), store);
        auto made = ib::NewEntry(std::move(proxy), wgs84, QStringLiteral("Velmor"), 0);
        // With no view the stored extent comes back exactly, so this compares with == and no
        // tolerance.
        EXPECT_TRUE(ib::ImageArea(*made, nullptr, wgs84) == made->GetServiceExtent());
        list.Append(std::move(made));
        ASSERT_TRUE(list.SaveToRegistry());
    }
    // A second list over the same store, the first being destroyed by now, so the checks below see
    // only what went through the registry.
    CBackgroundEntryList list(QStringLiteral("Velmor"), store);
    list.LoadFromRegistry();
    ASSERT_EQ(list.GetCount(), 1U);
    auto& entry = dynamic_cast<CBackgroundEntry&>(list.At(0));
    ASSERT_NE(entry.GetCoordinateSystem(), nullptr);

    // The area is in the system's display coordinates, radians here.
    const tExtents whole = Box(7.0 * kDegree, 50.5 * kDegree, 7.9 * kDegree, 51.0 * kDegree);
    struct tCase
    {
        const char* what;
        bool withView;
        // Ignored when withView is false, as ImageArea then gets a null pointer.
        tExtents view;
        tExtents area;
    };
    // The area is the view clipped to the service extent, or the whole extent without a view or an
    // overlap. For the view across the edge, x runs from max(6.5, 7.0) = 7.0 to min(7.5, 7.9) =
    // 7.5 and y from 50.9 to min(51.5, 51.0) = 51.0.
    const tCase cases[] = {
        {"no map window", false, tExtents(1), whole},
        {"view inside", true, Box(7.15 * kDegree, 50.72 * kDegree, 7.25 * kDegree, 50.78 * kDegree),
         Box(7.15 * kDegree, 50.72 * kDegree, 7.25 * kDegree, 50.78 * kDegree)},
        {"view across the edge", true,
         Box(6.5 * kDegree, 50.9 * kDegree, 7.5 * kDegree, 51.5 * kDegree),
         Box(7.0 * kDegree, 50.9 * kDegree, 7.5 * kDegree, 51.0 * kDegree)},
        {"view elsewhere", true, Box(-1 * kDegree, 10 * kDegree, 0, 11 * kDegree), whole},
    };
    for (const tCase& c : cases) {
        ExpectBox(ib::ImageArea(entry, c.withView ? &c.view : nullptr, wgs84), c.area, c.what);
    }
    // An extent stored in degrees (an older entry) is read as such.
    entry.SetServiceExtent(Box(7.0, 50.5, 7.9, 51.0));
    const tExtents inside = Box(7.15 * kDegree, 50.72 * kDegree, 7.25 * kDegree, 50.78 * kDegree);
    ExpectBox(ib::ImageArea(entry, &inside, wgs84), inside, "degrees stored");
    ExpectBox(ib::ImageArea(entry, nullptr, wgs84), whole, "degrees stored, no view");
    // A view in a projected document system is converted first.
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(32, true);
    // Easting 400000 is 100 km west of the zone's central meridian at 9° E, and a degree of
    // longitude is about 70.6 km here, so the west edge falls near 9 - 1.42 = 7.58°. The bounds
    // below are loose because a grid rectangle doesn't stay a rectangle in longitude and latitude.
    const tExtents utmView = Box(400000, 5620000, 410000, 5630000);
    const tExtents fromUtm = ib::ImageArea(entry, &utmView, utm);
    EXPECT_GT(fromUtm.x1, 7.5 * kDegree);
    EXPECT_LT(fromUtm.x2, 7.8 * kDegree);
    EXPECT_GT(fromUtm.y1, 50.7 * kDegree);

    entry.SetServiceUrl(QStringLiteral("http://127.0.0.1:9/service"));
    entry.SetServerType(CBackgroundEntry::kOpenGis);
    entry.SetServiceCoordSys(QStringLiteral("EPSG:4326"));
    entry.SetServiceLayers(QStringLiteral("roads,points"));
    // The box is passed in degrees and written as given, with six decimals. Fields end in two
    // carriage returns and a line feed, and an empty one still takes its place, as the third does
    // here.
    const CWebMapInfo record =
        ib::DownloadRecord(entry, QStringLiteral("/tmp/Map 1.jpg"), Box(7.15, 50.72, 7.25, 50.78),
                           284, 300, QStringLiteral("Velmor"));
    EXPECT_TRUE(record.Contents().startsWith(
        "OpenGIS\r\r\nhttp://127.0.0.1:9/service\r\r\n\r\r\nEPSG:4326\r\r\nroads,points\r\r\n"
        "/tmp/Map 1.jpg\r\r\n7.150000\r\r\n50.720000\r\r\n7.250000\r\r\n50.780000\r\r\n284\r\r\n"
        "300\r\r\nVelmor\r\r\n"));
    // DownloadRecord is given no coordinate system, so this text has to come from the entry, whose
    // system was read back from the registry.
    EXPECT_TRUE(record.Contents().endsWith(wgs84.ToRegistryText().toUtf8()));
}

TEST(InternetBackgrounds, ImageAreaOfAProjectedEntryWhateverItsUnits)
{
    plat::RegistryStores stores;
    const plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    // A UTM service whose layer gives its box in metres; the entry shows its
    // values in metres, international feet or US survey feet.
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(32, true);
    const tExtents service = Box(400000, 5620000, 410000, 5630000);
    const tExtents view = Box(402000, 5621000, 404000, 5622000);
    // The units must not scale the stored box or the area: 400000 m turned into international feet
    // would be about 1312336 and fail every comparison.
    for (const int units : {0, 1, 3}) {
        auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                       "http://127.0.0.1:9/service", true);
        tMapServerLayer layer;
        layer.requestName = "roads";
        layer.minX = service.x1;
        layer.minY = service.y1;
        layer.maxX = service.x2;
        layer.maxY = service.y2;
        layer.selected = 1;
        ASSERT_NE(proxy->GetClient(), nullptr);
        proxy->GetClient()->SetLayers({layer});
        auto entry = ib::NewEntry(std::move(proxy), utm, QStringLiteral("Velmor"), units);
        ASSERT_EQ(entry->units, units);
        ExpectBox(entry->GetServiceExtent(), service, "stored");
        const std::string what = "units " + std::to_string(units);
        ExpectBox(ib::ImageArea(*entry, &view, utm), view, what.c_str());
        // Reaches 2000 m past the service box to the east and north, so just those two edges are
        // cut back, to 410000 and 5630000.
        const tExtents across = Box(408000, 5628000, 412000, 5632000);
        ExpectBox(ib::ImageArea(*entry, &across, utm), Box(408000, 5628000, 410000, 5630000),
                  what.c_str());
    }
}

TEST(InternetBackgrounds, ProposedImageNames)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("imagenames"));
    const QString first = ib::ProposedImageName(folder);
    // Without this check, a resource string that failed to load would let the next comparison pass
    // as empty against empty.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, LoadResString(8207).replace(QStringLiteral("%d"), QStringLiteral("1")));
    QFile taken(folder + QStringLiteral("/") + first);
    // Opening for writing creates the file, and an empty one is enough to make the name taken, so
    // the next proposal moves from 1 to 2.
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    EXPECT_EQ(ib::ProposedImageName(folder),
              LoadResString(8207).replace(QStringLiteral("%d"), QStringLiteral("2")));
}
