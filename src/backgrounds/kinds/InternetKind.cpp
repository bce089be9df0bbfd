#include "backgrounds/kinds/InternetKind.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundKinds.h"
#include "backgrounds/BackgroundLoader.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/LayerItems.h"
#include "backgrounds/kinds/ImageKind.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "comui/coord/CoordinateConverter.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/ArtistView.h"
#include "mapview/artists/MapDisplayList.h"

#include <memory>

namespace {

constexpr int kNoServiceExtent = 6751;
constexpr int kServiceLayers = 6752;
constexpr int kNoServiceClient = 6753;

/// The entry's proxy (made and loaded when it has none) and one internet
/// map layer over the service's extent.
std::unique_ptr<tDisplayList> ReadInternetMap(CBackgroundLoader& loader, CBackgroundEntry& entry)
{
    if (entry.GetProxy() == nullptr) {
        auto proxy = std::make_unique<CMapServerProxy>(entry.GetServerType(),
                                                       entry.GetServiceUrl().toStdString(), true);
        if (proxy->GetClient() == nullptr) {
            static_cast<void>(loader.AskContinue(entry.fileName, LoadResString(kNoServiceClient)));
            return nullptr;
        }
        if (!entry.GetServiceName().isEmpty()) {
            proxy->SetService(entry.GetServiceName().toStdString());
        }
        if (proxy->LoadServiceInfo() != 0) {
            return nullptr;  // the proxy has told the user
        }
        static_cast<void>(
            proxy->SetCoordSys(internet_background::ProxyCoordSys(entry.GetServiceCoordSys())));
        if (proxy->SelectLayers(entry.GetServiceLayers().toStdString()) != 0) {
            static_cast<void>(CMessage::Warning(LoadResString(kServiceLayers)).Show());
        }
        entry.SetProxy(std::move(proxy));
    }
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    // The user was told at the wizard's Finish that the extent came from
    // latitude and longitude; a stored map loads without saying it again.
    tExtents extent = own != nullptr ? entry.GetProxy()->GetLayersExtent(*own, false) : tExtents(1);
    double factor = 1.0;
    if (own == nullptr || IsEmptyExtents(extent) || !CheckImageExtents(extent, *own, factor)) {
        static_cast<void>(loader.AskContinue(entry.fileName, LoadResString(kNoServiceExtent)));
        static_cast<void>(entry.TakeProxy());
        return nullptr;
    }
    entry.SetServiceExtent(extent);
    std::unique_ptr<tDisplayList> list = std::make_unique<tMapDisplayList>();
    auto items = std::make_unique<tLayerItemMap>(loader.GetStyleTable());
    tLayer* layer = image_kind::AddLayerItem(*items, *list, entry.fileName, entry.GetLoadedKind());
    entry.SetLayerItems(std::move(items));
    // The map shows the service in its own system (images are never
    // converted): the layer sends the view's corners as they are.
    const double unitsFactor = entry.GetUnitsFactor();
    auto* item = new tWebMapLayer(nullptr, nullptr, unitsFactor > 0.0 ? 1.0 / unitsFactor : 1.0,
                                  extent, 1, 1, nullptr, 0);
    item->SetExtent(extent);
    item->SetLayer(layer);
    list->AddItem(item, false);  // the list owns it
    return list;
}

void LoadInternetMap(CBackgroundLoader& loader,
                     CBackgroundEntry& entry,
                     tLoadProgress& /*progress*/)
{
    entry.AttachDisplayList(ReadInternetMap(loader, entry));
    // The layer asks its images through the entry's proxy.
    static_cast<void>(entry.SetInternetLayerProxy(entry.GetProxy()));
}

}  // namespace

void internet_kind::Register(background_kind::tRegistry& registry)
{
    // One unit of work: a service has no file to count.
    registry.Add({.stored = background_kind::kInternet,
                  .name = "WEB",
                  .family = background_kind::tFamily::kRaster,
                  .isFile = false,
                  .load = &LoadInternetMap,
                  .work = &background_kind::OneUnitOfWork});
}
