#pragma once

#include "comui/coord/LocalSiteParameters.h"

#include <QDataStream>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct CoordSysDefinition;

/// A coordinate system: geographic latitude and longitude on a datum, a
/// projected (grid) system on a datum, or a local site, which is a projected
/// base system with a calibration applied to its grid coordinates and heights.
///
/// A value type: copies are cheap and share one immutable definition, so a
/// system may be read from any thread. It holds no PROJ objects itself; the
/// conversions use PROJ objects kept per thread (see ProjContext.h).
///
/// Units inside the library: angles in radians, grid coordinates and heights
/// in metres whatever unit the system's own definition uses; the system's
/// coordinate units only say how values are shown.
class CtCoordinateSystem
{
public:
    enum class Kind
    {
        Undefined,
        Geographic,
        Projected,
    };

    /// An undefined system.
    CtCoordinateSystem();

    /// The system with this EPSG code: a geographic 2-D or 3-D system or a
    /// projected system. Unknown codes and other kinds (compound, vertical,
    /// geocentric) give an undefined system.
    [[nodiscard]] static CtCoordinateSystem FromEpsg(int code);

    /// Universal Transverse Mercator zone 1..60, north or south, on the datum
    /// of the geographic EPSG system `datumCode` (4326 WGS 84, 4269 NAD 83,
    /// ...). Zones that EPSG lists get that code; others (such as NAD 83
    /// south) are built from their parts. Bad input gives an undefined system.
    [[nodiscard]] static CtCoordinateSystem Utm(int zone, bool north, int datumCode = 4326);
    /// The EPSG code of that UTM zone when EPSG lists it by a regular code
    /// (WGS 84: 32600 + zone north, 32700 + zone south; NAD 83, NAD 27 and
    /// ETRS89 for their northern zones), else 0.
    [[nodiscard]] static int UtmEpsgCode(int zone, bool north, int datumCode = 4326);

    /// A local site named `name` over the projected system `base`. Refused
    /// (undefined result) for an empty name, a base that is not projected or
    /// is itself a local site, or parameters that are not valid
    /// (LocalSiteParameters::IsValid). A part left out is the identity.
    [[nodiscard]] static CtCoordinateSystem LocalSite(const CtCoordinateSystem& base,
                                                      const LocalSiteParameters& parameters,
                                                      const QString& name);

    [[nodiscard]] bool IsDefined() const;
    [[nodiscard]] Kind GetKind() const;
    /// Positions show as latitude and longitude.
    [[nodiscard]] bool IsGeographic() const;
    [[nodiscard]] bool IsLocalSite() const;

    /// Same definition (same EPSG system or the same parts, same local-site
    /// name and parameters). Two undefined systems are equal.
    [[nodiscard]] bool Equals(const CtCoordinateSystem& other) const;
    bool operator==(const CtCoordinateSystem& other) const { return Equals(other); }

    /// EPSG code of the system, 0 when it has none (local sites, systems
    /// built from parts that EPSG does not list).
    [[nodiscard]] int GetEpsgCode() const;
    /// EPSG code of the geographic system of its datum (4326 for WGS 84).
    [[nodiscard]] int GetDatumCode() const;
    /// The projected base of a local site; undefined for other systems.
    [[nodiscard]] CtCoordinateSystem GetBase() const;
    /// The calibration of a local site; all unset for other systems.
    [[nodiscard]] LocalSiteParameters GetLocalSiteParameters() const;

    /// Texts that describe the system. Own name: a local site's name, empty
    /// otherwise. System name: "UTM" for UTM zones, the EPSG name for other
    /// projected systems, empty for geographic ones. Zone name: "Zone 33
    /// North" for UTM, the projection method otherwise, empty for geographic
    /// ones. Datum name: the name of the datum's geographic system ("WGS
    /// 84"). Fifth text: the identifier ("EPSG:32633"), shown only when the
    /// system has an EPSG code.
    [[nodiscard]] QString GetName() const;
    [[nodiscard]] QString GetSystemName() const;
    [[nodiscard]] QString GetZoneName() const;
    [[nodiscard]] QString GetDatumName() const;
    [[nodiscard]] QString GetFifthText() const;
    [[nodiscard]] bool IsFifthTextShown() const;

    /// Length of one unit of the system's own grid definition in metres (1
    /// for metre systems, 0.3048 for international feet); 1 for geographic.
    [[nodiscard]] double GetGridUnitInMetres() const;

    /// Length-unit code (CtUnits) of the system's own grid definition: 0
    /// metres, 1 international feet, 3 US survey feet, ...; 0 for geographic
    /// systems and for units the codes do not name. Heights are shown in
    /// the same unit as grid coordinates.
    [[nodiscard]] int GetCoordinateUnits() const;
    [[nodiscard]] int GetHeightUnits() const { return GetCoordinateUnits(); }

    /// The kinds of height a system's positions show (the units setting
    /// "Altitude reference" and the position entry panel's height kind take
    /// the same numbers).
    enum AltitudeReference : int
    {
        kMeanSeaLevel = 0,  ///< the position's height above mean sea level
        kEllipsoid = 1,     ///< the height of its latitude-longitude-height triple
    };

    /// Ellipsoidal heights (kEllipsoid) for a geographic 3-D system and for
    /// a local site whose calibration has a vertical part, which is fitted to
    /// ellipsoidal heights; heights above mean sea level for every other
    /// system, and for an undefined one.
    [[nodiscard]] int GetAltitudeReference() const;
    /// The height kind of the system's positions: the altitude reference.
    [[nodiscard]] int GetHeightKind() const { return GetAltitudeReference(); }

    /// The two origin offsets of a projected system in metres, in the
    /// library's order: the false northing (first) and the false easting
    /// (second) of its projection, those of the base for a local site. 0 for
    /// geographic and undefined systems.
    [[nodiscard]] double GetFalseNorthing() const;
    [[nodiscard]] double GetFalseEasting() const;

    /// Semi-major axis (metres) and flattening of the datum's ellipsoid.
    [[nodiscard]] double GetSemiMajorAxis() const;
    [[nodiscard]] double GetFlattening() const;

    /// Geodetic inverse on the datum's ellipsoid: the distance in metres and
    /// the forward azimuths (radians clockwise from north, in [0, 2π)) at
    /// both ends. Angles in radians. False for an undefined system, unset or
    /// non-finite input, or a latitude beyond ±π/2.
    [[nodiscard]] bool GeodeticInverse(double latitude1,
                                       double longitude1,
                                       double latitude2,
                                       double longitude2,
                                       double& distance,
                                       double& azimuth1,
                                       double& azimuth2) const;

    /// Geodetic direct on the ellipsoid: from a point along an azimuth for a
    /// distance in metres. Gives the end point (longitude in (−π, π]) and
    /// the forward azimuth there (in [0, 2π)). False as for the inverse.
    [[nodiscard]] bool GeodeticForward(double latitude,
                                       double longitude,
                                       double azimuth,
                                       double distance,
                                       double& latitude2,
                                       double& longitude2,
                                       double& azimuth2) const;

    /// Geodetic direct with a slope distance and a zenith angle (0 straight
    /// up, π/2 level): the ground distance distance·sin(zenith) goes along
    /// the azimuth and the height changes by distance·cos(zenith). An unset
    /// height stays unset.
    [[nodiscard]] bool GeodeticForward3D(double latitude,
                                         double longitude,
                                         double height,
                                         double azimuth,
                                         double zenith,
                                         double distance,
                                         double& latitude2,
                                         double& longitude2,
                                         double& height2) const;

    /// Area (square metres, never negative) and perimeter (metres) of the
    /// closed polygon through the vertices, (latitude, longitude) pairs in
    /// radians, on the ellipsoid. Fewer than three vertices give area 0.
    [[nodiscard]] bool GeodeticPolygon(const std::vector<double>& latitudes,
                                       const std::vector<double>& longitudes,
                                       double& area,
                                       double& perimeter) const;

    /// A self-contained text that restores the system exactly: one line of
    /// compact JSON. An undefined system gives an empty text.
    [[nodiscard]] QString ToRegistryText() const;

    /// Restores a system from its registry text. On failure (empty, damaged
    /// or unknown text) `system` becomes undefined and the answer is false.
    [[nodiscard]] static bool FromRegistryText(const QString& text, CtCoordinateSystem& system);

    /// Writes the system into a binary archive: a versioned, checked record
    /// that holds what the registry text holds. An undefined system writes
    /// a record of an empty text.
    void Serialize(QDataStream& stream) const;

    /// Reads a record that Serialize wrote. A truncated, altered or unknown
    /// record, or one of a newer version, is refused: `system` becomes
    /// undefined, the stream's status is set to ReadCorruptData unless it
    /// already shows a failure, and the answer is false. A record of an
    /// undefined system reads back as undefined (true).
    [[nodiscard]] static bool Deserialize(QDataStream& stream, CtCoordinateSystem& system);

    /// Internal: the shared definition, for the conversion classes.
    [[nodiscard]] const CoordSysDefinition* GetDefinition() const { return m_definition.get(); }

private:
    explicit CtCoordinateSystem(std::shared_ptr<const CoordSysDefinition> definition);

    std::shared_ptr<const CoordSysDefinition> m_definition;  // null when undefined
};
