// The internet map of a background entry: its service proxy, the adapter
// the internet map layer asks through, and the layer itself.

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "backgrounds/webmap/WebMapLayer.h"
#include "core/messages/ResString.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Item.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kNoLayers = 6755;
constexpr int kStoredLayers = 6756;
constexpr int kShownOfAllLayers = 6757;

}  // namespace

void CBackgroundEntry::SetServiceCoordSys(const QString& coordSys)
{
    m_serviceCoordSys = coordSys;
    if (CMapServerProxy* proxy = GetProxy()) {
        // The stored text for "the service's own" is no system to choose.
        // A system the server refuses is cleared and reported by the proxy.
        static_cast<void>(proxy->SetCoordSys(internet_background::ProxyCoordSys(coordSys)));
    }
}

void CBackgroundEntry::SetServiceLayers(const QString& layers)
{
    m_serviceLayers = layers;
    if (CMapServerProxy* proxy = GetProxy()) {
        // Names the server does not offer stay unselected; the summary
        // shows what is.
        static_cast<void>(proxy->SelectLayers(layers.toStdString()));
    }
}

void CBackgroundEntry::SetProxy(std::unique_ptr<CMapServerProxy> proxy)
{
    if (tWebMapLayer* layer = GetWebMapLayer()) {
        layer->SetServer(nullptr);
    }
    m_adapter.reset();
    m_sharedProxy = nullptr;
    m_proxy = std::move(proxy);
    if (m_proxy && m_proxy->GetClient() != nullptr) {
        m_adapter = std::make_unique<CMapServerAdapter>(*m_proxy->GetClient());
    }
}

std::unique_ptr<CMapServerProxy> CBackgroundEntry::TakeProxy()
{
    m_sharedProxy = nullptr;
    if (!m_proxy) {
        return nullptr;
    }
    if (tWebMapLayer* layer = GetWebMapLayer()) {
        layer->SetServer(nullptr);
    }
    m_adapter.reset();
    return std::move(m_proxy);
}

void CBackgroundEntry::ShareInternetDrawables(const CBackgroundEntry& loaded)
{
    if (m_proxy || &loaded == this) {
        return;
    }
    m_sharedProxy = loaded.m_proxy.get();
    m_sharedDrawing = loaded.m_displayList.get();
}

void CBackgroundEntry::ForgetSharedDrawables()
{
    m_sharedProxy = nullptr;
    m_sharedDrawing = nullptr;
}

bool CBackgroundEntry::SharesDrawablesOf(const CBackgroundEntry& loaded) const
{
    return (m_sharedProxy != nullptr && m_sharedProxy == loaded.m_proxy.get())
           || (m_sharedDrawing != nullptr && m_sharedDrawing == loaded.m_displayList.get());
}

tWebMapLayer* CBackgroundEntry::GetWebMapLayer() const
{
    tDisplayList* list = GetDisplayList();
    if (kind != background_kind::kInternet || list == nullptr || list->GetItemCount() != 1) {
        return nullptr;
    }
    std::vector<tItem*> items;
    list->CollectItems(items, nullptr, nullptr);
    if (items.size() != 1 || items.front()->GetType() != tWebMapLayer::kType) {
        return nullptr;
    }
    return static_cast<tWebMapLayer*>(items.front()->QueryType(tWebMapLayer::kType));
}

bool CBackgroundEntry::SetInternetLayerProxy(const CMapServerProxy* proxy)
{
    tWebMapLayer* layer = GetWebMapLayer();
    if (layer == nullptr || (proxy != nullptr && proxy != m_proxy.get())) {
        return false;
    }
    layer->SetServer(proxy != nullptr ? m_adapter.get() : nullptr);
    // The proxy's layers or system may have changed: the image shown was
    // made for the earlier choice, the next drawing asks anew.
    layer->ResetRequests();
    return true;
}

bool CBackgroundEntry::RequestInternetImage(const tExtents& extent)
{
    tWebMapLayer* layer = GetWebMapLayer();
    if (layer == nullptr) {
        return false;
    }
    layer->SetExtent(extent);
    return true;
}

QString CBackgroundEntry::GetLayerSummary() const
{
    const CMapServerProxy* proxy = GetProxy();
    if (proxy != nullptr && proxy->GetClient() != nullptr) {
        const std::vector<tMapServerLayer>& layers = proxy->GetClient()->Layers();
        const auto selected = std::count_if(
            layers.begin(), layers.end(), [](const tMapServerLayer& l) { return l.selected != 0; });
        return LoadResString(kShownOfAllLayers)
            .arg(static_cast<qlonglong>(selected))
            .arg(static_cast<qlonglong>(layers.size()));
    }
    if (!m_serviceLayers.isEmpty()) {
        return LoadResString(kStoredLayers).arg(m_serviceLayers.count(u',') + 1);
    }
    return LoadResString(kNoLayers);
}
