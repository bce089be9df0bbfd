/*
 * Turns the service chosen in a proxy into a background entry, and works out the starting area,
 * file name and record for downloading an entry's image. NewEntry reads the proxy, lets
 * StoreChoice copy its system, layers and extent, and only then gives the proxy to the entry.
 * ImageArea later reads that stored extent back and clips the view to it. An extent with four zero
 * corners counts as empty in these steps, just like one that reports itself empty.
 */
#include "backgrounds/InternetBackgrounds.h"

#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "comui/coord/CoordinateSystem.h"
#include "core/geo/CoordTransform.h"
#include "core/messages/ResString.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace internet_background {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr int kImageNameText = 8207;
constexpr int kMostImageNames = 100000;

bool IsEmptyArea(const tExtents& extent)
{
    return extent.IsEmpty()
           || (extent.x1 == 0.0 && extent.y1 == 0.0 && extent.x2 == 0.0 && extent.y2 == 0.0);
}

void Scale(tExtents& extent, double factor)
{
    extent.Set(extent.x1 * factor, extent.y1 * factor, extent.x2 * factor, extent.y2 * factor);
}

}  // namespace

tExtents IntersectExtents(const tExtents& a, const tExtents& b)
{
    // Without this test, disjoint extents would give crossed corners: x from 0 to 10 against 20 to
    // 30 makes x1 = 20 and x2 = 10.
    if (a.IsEmpty() || b.IsEmpty() || !a.Intersects(b)) {
        return tExtents(1);
    }
    tExtents common;
    // The larger lower corner and the smaller upper one bound the overlap: x from 0 to 10 against
    // 5 to 20 gives 5 to 10.
    common.Set(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
               std::min(a.y2, b.y2));
    return common;
}

void RadiansToDegrees(tExtents& extent)
{
    Scale(extent, kDegreesPerRadian);
}

int DegreesToRadiansIfDegrees(tExtents& extent)
{
    // The four values are judged together, so the extent is scaled as a whole or, for readings 2
    // and 3, left as it is.
    const int reading = ClassifyLatLonPairs(extent.x1, extent.y1, extent.x2, extent.y2);
    if (reading == 1) {
        Scale(extent, kRadiansPerDegree);
    }
    return reading;
}

void StoreChoice(CBackgroundEntry& entry, CMapServerProxy& proxy, const CtCoordinateSystem& system)
{
    const std::string coordSys = proxy.GetCoordSysText();
    // The stored marker text stands for an empty one; ProxyCoordSys turns it back into an empty
    // string when a proxy is asked again.
    entry.SetServiceCoordSys(coordSys.empty() ? QString::fromLatin1(kDefaultServerSystem)
                                              : QString::fromStdString(coordSys));
    entry.SetServiceLayers(QString::fromStdString(proxy.GetSelectedLayers()));
    entry.SetServiceExtent(proxy.GetLayersExtent(system, false));
    entry.SetCoordinateSystem(system);
}

std::unique_ptr<CBackgroundEntry> NewEntry(std::unique_ptr<CMapServerProxy> proxy,
                                           const CtCoordinateSystem& system,
                                           const QString& listName,
                                           int unitsSetting)
{
    auto entry = std::make_unique<CBackgroundEntry>(QString::fromStdString(proxy->GetDisplayName()),
                                                    true, listName);
    entry->kind = background_kind::kInternet;
    entry->SetServerType(proxy->GetServerType());
    entry->SetServiceUrl(QString::fromStdString(proxy->GetURL()));
    entry->SetServiceName(QString::fromStdString(proxy->GetServiceName()));
    StoreChoice(*entry, *proxy, system);
    entry->units = system.IsGeographic() ? 1 : unitsSetting;
    // Must come after the last read of the proxy, since the move leaves the local pointer null.
    entry->SetProxy(std::move(proxy));
    return entry;
}

tExtents ImageArea(const CBackgroundEntry& entry,
                   const tExtents* view,
                   const CtCoordinateSystem& documentSystem)
{
    const CtCoordinateSystem* own = entry.GetCoordinateSystem();
    // The stored extent is in the system's display coordinates, radians for
    // a geographic system; an older entry may hold degrees.
    tExtents stored = entry.GetServiceExtent();
    // Limited to geographic systems because small metre values of a projected one could read as
    // degrees and would then be scaled.
    if (own != nullptr && own->IsGeographic() && !IsEmptyArea(stored)) {
        static_cast<void>(DegreesToRadiansIfDegrees(stored));
    }
    tExtents area(1);
    if (view != nullptr && !IsEmptyArea(*view) && own != nullptr) {
        area = *view;
        if (!documentSystem.Equals(*own)) {
            tCoordTransform transform(documentSystem, *own);
            double x1 = area.x1;
            double y1 = area.y1;
            double x2 = area.x2;
            double y2 = area.y2;
            // Only two opposite corners are transformed, so the result is the box they span, not
            // the exact outline of the view in the entry's system.
            if (transform.TransformPoint(x1, y1) && transform.TransformPoint(x2, y2)) {
                area.Set(x1, y1, x2, y2);
                area.Normalize(0);
            } else {
                // One failed corner empties the area; the clipping below is then skipped and the
                // stored extent is taken.
                area = tExtents(1);
            }
        }
        // Both are display coordinates of the entry's system (metres of a
        // projected one, whatever units the entry shows its values in).
        if (!IsEmptyArea(area)) {
            area = IntersectExtents(area, stored);
        }
    }
    // Reached with an empty area when there is no usable view, a corner failed, or the view misses
    // the extent: a view from x = 0 to 10 against a stored 20 to 30 starts with the whole 20 to
    // 30.
    if (IsEmptyArea(area)) {
        area = stored;
    }
    // An extent of four zeros is handed out as a truly empty one, so that the caller's IsEmpty
    // test is enough.
    return IsEmptyArea(area) ? tExtents(1) : area;
}

QString ProposedImageName(const QString& folder)
{
    const QString format = LoadResString(kImageNameText);
    // Tries 1 to 99999 and checks the disk each time: with numbers 1 and 2 taken, the name with 3
    // is returned.
    for (int i = 1; i < kMostImageNames; ++i) {
        QString name = format;
        name.replace(QStringLiteral("%d"), QString::number(i));
        if (!QFileInfo::exists(QDir(folder).filePath(name))) {
            return name;
        }
    }
    // A null string tells the caller that every name tried exists already.
    return {};
}

CWebMapInfo DownloadRecord(const CBackgroundEntry& entry,
                           const QString& imagePath,
                           const tExtents& area,
                           int width,
                           int height,
                           const QString& listName)
{
    CWebMapInfo info;
    info.serverType = entry.GetServerType();
    info.url = entry.GetServiceUrl();
    info.service = entry.GetServiceName();
    info.coordSysText = entry.GetServiceCoordSys();
    info.layers = entry.GetServiceLayers();
    info.imagePath = imagePath;
    info.area = area;
    info.imageWidth = width;
    info.imageHeight = height;
    info.listName = listName;
    info.coordinateSystem = entry.GetCoordinateSystem();
    return info;
}

}  // namespace internet_background
