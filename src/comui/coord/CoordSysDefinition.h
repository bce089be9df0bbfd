#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CoordSysOperations;

/// The immutable definition behind a CtCoordinateSystem. Private to the
/// coordinate classes of this folder.
struct CoordSysDefinition
{
    CtCoordinateSystem::Kind kind = CtCoordinateSystem::Kind::Undefined;
    int epsg = 0;       // code of the system itself; 0 when built from parts or a local site
    int datumCode = 0;  // EPSG code of the datum's geographic system
    int utmZone = 0;    // 1..60 for a UTM zone, else 0
    bool utmNorth = true;
    double gridUnit = 1.0;  // metres per unit of the PROJ definition's grid axes
    // Radians per unit of the latitude and longitude axes of the datum's
    // geographic system: degrees mostly, grads for the NTF (Paris) systems.
    double angleUnit = 0.017453292519943295;
    bool is3D = false;  // a geographic 3-D system: its heights are ellipsoidal
    // False northing and easting of the projection, metres.
    double falseNorthing = 0.0;
    double falseEasting = 0.0;
    double semiMajorAxis = 0.0;
    double flattening = 0.0;
    QString systemName;
    QString zoneName;
    QString datumName;

    // Area of use in degrees, when known.
    bool hasArea = false;
    double west = 0.0;
    double south = 0.0;
    double east = 0.0;
    double north = 0.0;

    // Local sites only.
    QString name;
    LocalSiteParameters parameters;
    std::shared_ptr<const CoordSysDefinition> base;

    // Names the system in the per-thread caches of PROJ objects; made from
    // the EPSG code or the UTM parts, so equal systems share one entry.
    std::uint64_t serial = 0;

    [[nodiscard]] bool IsLocalSite() const { return base != nullptr; }
};

/// Conversions on a definition with its PROJ objects held for the calling
/// thread (CoordSysOperations::Hold), all angles in radians and lengths in metres,
/// triples in the library's order (latitude or northing first). Each answers
/// false and leaves its outputs alone on failure. An unset height input
/// (kUnset) gives an unset height output; the horizontal result is then
/// computed at height 0.
namespace coordsys {

/// WGS 84 latitude, longitude, ellipsoidal height to the system's datum.
[[nodiscard]] bool Wgs84ToDatum(const CoordSysDefinition& system,
                                const CoordSysOperations& operations,
                                double& latitude,
                                double& longitude,
                                double& height);
[[nodiscard]] bool DatumToWgs84(const CoordSysDefinition& system,
                                const CoordSysOperations& operations,
                                double& latitude,
                                double& longitude,
                                double& height);

/// Latitude, longitude, height on the system's datum to grid northing,
/// easting and height, and back. Geographic systems have no grid (false).
[[nodiscard]] bool DatumToGrid(const CoordSysDefinition& system,
                               const CoordSysOperations& operations,
                               double latitude,
                               double longitude,
                               double height,
                               double& northing,
                               double& easting,
                               double& gridHeight);
[[nodiscard]] bool GridToDatum(const CoordSysDefinition& system,
                               const CoordSysOperations& operations,
                               double northing,
                               double easting,
                               double gridHeight,
                               double& latitude,
                               double& longitude,
                               double& height);

/// Many WGS 84 (latitude, longitude, height) triples, one per index of the
/// three vectors, converted in place to the system's datum (latitude,
/// longitude, height) or, with `grid`, to its grid (northing, easting,
/// height), each step one PROJ call for all of them. A triple that does not
/// convert, and for the grid one outside the system's area of use (with its
/// margin), becomes unset in all three. Answers how many converted.
std::size_t Wgs84ToSystemMany(const CoordSysDefinition& system,
                              const CoordSysOperations& operations,
                              bool grid,
                              std::vector<double>& first,
                              std::vector<double>& second,
                              std::vector<double>& third);

/// WGS 84 latitude, longitude, ellipsoidal height to Earth-centred X, Y, Z.
[[nodiscard]] bool Wgs84ToCartesian(double latitude,
                                    double longitude,
                                    double height,
                                    double& x,
                                    double& y,
                                    double& z);
[[nodiscard]] bool CartesianToWgs84(double x,
                                    double y,
                                    double z,
                                    double& latitude,
                                    double& longitude,
                                    double& height);

/// Height of the geoid above the WGS 84 ellipsoid at a place (the installed
/// global geoid model, EGM96). False when no model is installed or the
/// place is outside it.
[[nodiscard]] bool GeoidHeight(double latitude, double longitude, double& geoidHeight);
[[nodiscard]] bool IsGeoidAvailable();

/// The place, WGS 84 latitude and longitude, lies in the system's area of
/// use (widened by a margin). Areas of use count longitudes from Greenwich,
/// so this takes no datum longitude, which may count from another meridian.
[[nodiscard]] bool InAreaOfUse(const CoordSysDefinition& system, double latitude, double longitude);

/// The place (degrees) lies in the area from west to east and south to north
/// (degrees; east below west crosses the antimeridian), widened by `margin`
/// degrees on every side.
[[nodiscard]] bool InArea(double west,
                          double south,
                          double east,
                          double north,
                          double latitude,
                          double longitude,
                          double margin);

}  // namespace coordsys
