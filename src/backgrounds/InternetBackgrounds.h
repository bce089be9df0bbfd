#pragma once

#include "backgrounds/webmap/WebMapInfo.h"
#include "graphics/geometry/Extents.h"

#include <QString>

#include <memory>
#include <string>

class CBackgroundEntry;
class CMapServerProxy;
class CtCoordinateSystem;

/// What the backgrounds dialog does with internet maps, apart from its
/// windows: entries made or updated from the web-map wizard's choice, and
/// the area and record of an image download.
namespace internet_background {

/// The coordinate-system text stored when the service names none.
inline constexpr const char* kDefaultServerSystem = "Default server system";

/// The system to ask a proxy for, given the stored text: none for
/// kDefaultServerSystem.
[[nodiscard]] inline std::string ProxyCoordSys(const QString& stored)
{
    return stored == QLatin1String(kDefaultServerSystem) ? std::string() : stored.toStdString();
}

/// Both extents' common part; empty unless they intersect.
[[nodiscard]] tExtents IntersectExtents(const tExtents& a, const tExtents& b);
/// Both corners times 180/π.
void RadiansToDegrees(tExtents& extent);
/// Both corners times π/180 when they read as degrees. Answers how the
/// corners read: 1 degrees, 2 radians, 3 neither (ClassifyLatLonPairs).
int DegreesToRadiansIfDegrees(tExtents& extent);

/// The entry takes the proxy's choice: the service's coordinate system
/// (kDefaultServerSystem when it names none), the selected layers, their
/// extent in `system` (no warning), and a copy of `system`.
void StoreChoice(CBackgroundEntry& entry, CMapServerProxy& proxy, const CtCoordinateSystem& system);

/// A new internet background (kind 15) named by the proxy, holding it.
/// Units: 1 for a geographic system, else `unitsSetting`.
[[nodiscard]] std::unique_ptr<CBackgroundEntry> NewEntry(std::unique_ptr<CMapServerProxy> proxy,
                                                         const CtCoordinateSystem& system,
                                                         const QString& listName,
                                                         int unitsSetting);

/// The area an image download starts with, in the entry's display
/// coordinates like its stored extent (radians for a geographic system; a
/// stored extent in degrees is read as such): the part of the view (in the
/// document's system; null or empty: none) that lies in the entry's
/// extent, else the extent. Empty when the entry has no extent either.
[[nodiscard]] tExtents ImageArea(const CBackgroundEntry& entry,
                                 const tExtents* view,
                                 const CtCoordinateSystem& documentSystem);

/// The first "Internet map <i>.jpg" (string 8207) from i = 1 that the
/// folder does not hold.
[[nodiscard]] QString ProposedImageName(const QString& folder);

/// The download record of an entry's image.
[[nodiscard]] CWebMapInfo DownloadRecord(const CBackgroundEntry& entry,
                                         const QString& imagePath,
                                         const tExtents& area,
                                         int width,
                                         int height,
                                         const QString& listName);

}  // namespace internet_background
