// The internet map of a background entry: the proxy it keeps, the layer it
// hands the proxy and the service area to, and the summary of its layers.
#include "MapClientTestSupport.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/coord/CoordinateConverter.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;

const QString kVelmor = QStringLiteral("Velmor");

tExtents Box(double x1, double y1, double x2, double y2)
{
    tExtents box;
    box.Set(x1, y1, x2, y2);
    return box;
}

/// A drawing of the given internet map layers, each on a layer of its own.
std::unique_ptr<tDisplayList> Drawing(const std::vector<tWebMapLayer*>& items)
{
    auto list = std::make_unique<tDisplayList>();
    for (tWebMapLayer* item : items) {
        auto* layer = new tLayer(QStringLiteral("web map"));
        list->AddLayer(layer);
        item->SetLayer(layer);
        list->AddItem(item, false);
    }
    return list;
}

tWebMapLayer* NewLayer()
{
    return new tWebMapLayer(nullptr, nullptr, 1.0, Box(-1, -1, 1, 1), 1, 1, nullptr, 0);
}

class BackgroundEntryInternet : public ::testing::Test
{
protected:
    BackgroundEntryInternet() { entry.kind = background_kind::kInternet; }

    /// A WMS proxy of the loopback stub, its capabilities loaded from the
    /// MapServer corpus reply (testwms and three children in EPSG:4326).
    std::unique_ptr<CMapServerProxy> LoadedProxy()
    {
        QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds"))
                   + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        server.ThenRespond(LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml",
                                                        file.readAll().toStdString()));
        const tHttpLimits limits = velmor::test::LoopbackLimits();
        auto proxy = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                       server.Url("/wms"), true, nullptr, limits);
        EXPECT_EQ(proxy->LoadServiceInfo(), 0);
        EXPECT_EQ(proxy->SetCoordSys("EPSG:4326"), 0);
        return proxy;
    }

    plat::RegistryStores stores;
    plat::ServiceScope<plat::RegistryStores> storesScope{stores};
    plat::MessageBoxRecorder boxes;
    LoopbackHttpServer server;
    CBackgroundEntry entry{QStringLiteral("Topo WMS"), true, kVelmor};
};

TEST_F(BackgroundEntryInternet, TheLayerGetsTheProxyAndTheServiceArea)
{
    tWebMapLayer* web = NewLayer();
    entry.AttachDisplayList(Drawing({web}));
    ASSERT_EQ(entry.GetWebMapLayer(), web);

    auto owned = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                   "http://127.0.0.1:9/wms", true);
    const CMapServerProxy* proxy = owned.get();
    entry.SetProxy(std::move(owned));
    ASSERT_EQ(entry.GetProxy(), proxy);
    EXPECT_EQ(web->GetServer(), nullptr);  // only when handed over

    // Only the entry's own proxy is handed to the layer; none takes it back.
    const CMapServerProxy other(CMapServerProxy::kOpenGIS, "http://127.0.0.1:9/other", true);
    EXPECT_FALSE(entry.SetInternetLayerProxy(&other));
    EXPECT_EQ(web->GetServer(), nullptr);
    EXPECT_TRUE(entry.SetInternetLayerProxy(proxy));
    ASSERT_NE(web->GetServer(), nullptr);
    EXPECT_EQ(web->GetServer()->GetServerURL(), "http://127.0.0.1:9/wms");
    EXPECT_TRUE(entry.SetInternetLayerProxy(nullptr));
    EXPECT_EQ(web->GetServer(), nullptr);

    // The service area reaches the item and its display layer.
    const tExtents area = Box(0.1, 0.8, 0.2, 0.9);
    EXPECT_TRUE(entry.RequestInternetImage(area));
    EXPECT_EQ(web->GetExtent(), area);
    EXPECT_EQ(web->GetLayer()->GetExtents(), area);

    // Giving the proxy up takes it from the layer first.
    EXPECT_TRUE(entry.SetInternetLayerProxy(proxy));
    std::unique_ptr<CMapServerProxy> taken = entry.TakeProxy();
    EXPECT_EQ(taken.get(), proxy);
    EXPECT_EQ(web->GetServer(), nullptr);
    EXPECT_EQ(entry.GetProxy(), nullptr);
}

TEST_F(BackgroundEntryInternet, AReleasedDrawingLetsGoOfTheEntrysAdapter)
{
    tWebMapLayer* web = NewLayer();
    entry.AttachDisplayList(Drawing({web}));
    auto owned = std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                   "http://127.0.0.1:9/wms", true);
    const CMapServerProxy* proxy = owned.get();
    entry.SetProxy(std::move(owned));
    ASSERT_TRUE(entry.SetInternetLayerProxy(proxy));
    ASSERT_NE(web->GetServer(), nullptr);

    std::unique_ptr<tDisplayList> released = entry.ReleaseDisplayList();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(entry.GetDisplayList(), nullptr);
    EXPECT_EQ(released->GetItemCount(), 1U);
    // The adapter is the entry's: the layer that left with the drawing no
    // longer reaches it, so the entry may drop its proxy while the drawing
    // lives on.
    EXPECT_EQ(web->GetServer(), nullptr);
    entry.SetProxy(nullptr);
    EXPECT_EQ(web->GetServer(), nullptr);
    CBackgroundEntry::DestroyDisplayList(std::move(released));
}

TEST_F(BackgroundEntryInternet, OnlyAnInternetMapOfOneLayerItemIsReached)
{
    struct Case
    {
        const char* what;
        int kind;
        int items;
    };
    const Case cases[] = {
        {"an image", 14, 1},
        {"two items", background_kind::kInternet, 2},
        {"no drawing", background_kind::kInternet, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBackgroundEntry other(QStringLiteral("other"), true, kVelmor);
        other.kind = c.kind;
        std::vector<tWebMapLayer*> items;
        items.reserve(static_cast<std::size_t>(c.items));
        for (int i = 0; i < c.items; ++i) {
            items.push_back(NewLayer());
        }
        if (c.items > 0) {
            other.AttachDisplayList(Drawing(items));
        }
        other.SetProxy(std::make_unique<CMapServerProxy>(CMapServerProxy::kOpenGIS,
                                                         "http://127.0.0.1:9/", true));
        EXPECT_EQ(other.GetWebMapLayer(), nullptr);
        EXPECT_FALSE(other.SetInternetLayerProxy(other.GetProxy()));
        EXPECT_FALSE(other.RequestInternetImage(Box(0, 0, 1, 1)));
        for (tWebMapLayer* item : items) {
            EXPECT_EQ(item->GetServer(), nullptr);
        }
    }
}

TEST_F(BackgroundEntryInternet, LayerSummaryAndChoicesReachTheProxy)
{
    EXPECT_EQ(entry.GetLayerSummary(), LoadResString(6755));
    entry.SetServiceLayers(QStringLiteral("roads,points,fields"));
    EXPECT_EQ(entry.GetLayerSummary(), LoadResString(6756).arg(3));

    // With a proxy the summary counts the service's layers; the entry's
    // choices reach it.
    entry.SetProxy(LoadedProxy());
    ASSERT_NE(entry.GetProxy(), nullptr);
    entry.SetServiceCoordSys(QStringLiteral("EPSG:4326"));
    EXPECT_EQ(entry.GetProxy()->GetCoordSysText(), "EPSG:4326");
    entry.SetServiceLayers(QStringLiteral("roads,points"));
    EXPECT_EQ(entry.GetProxy()->GetSelectedLayers(), "roads,points");
    EXPECT_EQ(entry.GetLayerSummary(), LoadResString(6757).arg(2).arg(4));
    EXPECT_EQ(entry.GetLayerSummary(), QStringLiteral("2 of 4 layers shown"));
    // The text stored for a service that names no system chooses none.
    entry.SetServiceCoordSys(QString::fromLatin1(internet_background::kDefaultServerSystem));
    EXPECT_EQ(entry.GetServiceCoordSys(), QStringLiteral("Default server system"));
    EXPECT_EQ(entry.GetProxy()->GetCoordSysText(), "");
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
