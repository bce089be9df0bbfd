/*
 * Builds coordinate systems, describes them, stores them as text or archive records, and solves
 * geodesic problems on their ellipsoids. A system is a shared pointer to a constant definition,
 * null for undefined. FromEpsg and Utm fill a definition from PROJ and try it out before handing
 * it over; LocalSite copies the definition of a projected base and adds its calibration. The JSON
 * text holds just what is needed to call these makers again, so reading passes through the same
 * checks, and the archive record wraps that text with a length and checksum.
 */
#include "comui/coord/CoordinateSystem.h"

#include "comui/coord/CoordSysDefinition.h"
#include "comui/coord/CoordSysOperations.h"
#include "comui/coord/CoordSysProj.h"
#include "comui/coord/CoordValue.h"
#include "comui/coord/ProjContext.h"
#include "comui/fields/AngleField.h"
#include "comui/fields/Units.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <geodesic.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Written as "v" into each registry object, a site's base included. FromJson refuses other
// numbers, so changing it makes texts already stored unreadable.
constexpr int kRegistryVersion = 1;
// A registry text longer than this is damaged: the longest real one, a local
// site, is a few hundred characters.
constexpr qsizetype kMaxRegistryText = 16384;

// The archive record: magic, version, the registry text's UTF-8 bytes with
// their length before them, and a CRC-16 of those bytes; big-endian.
constexpr quint32 kArchiveMagic = 0x56435359;  // "VCSY"
constexpr quint16 kArchiveVersion = 1;
// UTF-8 takes at most three bytes for a character of a QString's 16 bits.
constexpr quint32 kMaxArchiveText = 3 * kMaxRegistryText;

/// The number that names a plain system in the per-thread caches of PROJ
/// objects: made from what defines it, so equal systems share their
/// objects however often they are made. Never 0 (that names the objects of
/// no system).
std::uint64_t CacheId(const CoordSysDefinition& definition)
{
    // The marks at bit 40 keep the two kinds of number apart. A positive EPSG code has at most 31
    // bits and cannot reach them.
    if (definition.epsg != 0) {
        return (std::uint64_t{1} << 40) | static_cast<std::uint32_t>(definition.epsg);
    }
    // The zone and hemisphere share the low 8 bits: zone 19 south gives 19 * 2 + 0 = 38, and the
    // largest, zone 60 north, gives 121. The datum code starts at bit 8 and ends below bit 40, so
    // no two combinations meet.
    return (std::uint64_t{2} << 40)
           | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(definition.datumCode)) << 8)
           | (static_cast<std::uint64_t>(definition.utmZone) << 1)
           | (definition.utmNorth ? 1u : 0u);
}

QString Text(const char* text)
{
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The object's EPSG code, or 0 when it has no identifier, belongs to another authority or has a
// code that is not a number.
int EpsgCodeOf(PJ* object)
{
    const char* authority = proj_get_id_auth_name(object, 0);
    const char* code = proj_get_id_code(object, 0);
    if (authority == nullptr || code == nullptr || std::string(authority) != "EPSG") {
        return 0;
    }
    bool ok = false;
    const int value = QString::fromLatin1(code).toInt(&ok);
    return ok ? value : 0;
}

/// The false northing and easting of a projected system, in metres; both 0
/// for projections that have none. False when a parameter cannot be read.
bool ReadFalseOrigin(PJ_CONTEXT* context, PJ* crs, CoordSysDefinition& definition)
{
    // EPSG parameter codes: false easting and northing, the same at the
    // false origin (Lambert conic) and at the projection centre (oblique
    // Mercator).
    constexpr int kEastings[] = {8806, 8826, 8816};
    constexpr int kNorthings[] = {8807, 8827, 8817};
    // The parameters belong to the map projection inside the system, which PROJ hands out as an
    // object of its own that must be destroyed.
    ProjObject conversion(context, proj_crs_get_coordoperation(context, crs));
    if (!conversion) {
        return false;
    }
    const int count = proj_coordoperation_get_param_count(context, conversion.get());
    for (int i = 0; i < count; ++i) {
        const char* code = nullptr;
        double value = 0.0;
        double toMetres = 0.0;
        if (proj_coordoperation_get_param(context, conversion.get(), i, nullptr, nullptr, &code,
                                          &value, nullptr, &toMetres, nullptr, nullptr, nullptr,
                                          nullptr)
                == 0
            || code == nullptr) {
            // One unreadable parameter refuses the system, since it might have been the false
            // origin.
            return false;
        }
        // A code that is not a number becomes 0, which matches neither list and is passed over.
        const int number = QString::fromLatin1(code).toInt();
        const bool easting =
            std::find(std::begin(kEastings), std::end(kEastings), number) != std::end(kEastings);
        const bool northing =
            std::find(std::begin(kNorthings), std::end(kNorthings), number) != std::end(kNorthings);
        if (easting || northing) {
            // Written as a negated comparison so that a NaN factor is refused too. The value is in
            // the parameter's own unit: 1,000,000 with a factor of 0.3048 becomes 304,800 m.
            if (!std::isfinite(value) || !(toMetres > 0.0)) {
                return false;
            }
            (easting ? definition.falseEasting : definition.falseNorthing) = value * toMetres;
        }
    }
    return true;
}

/// Fills the datum, ellipsoid, unit, area and name fields of a definition
/// from its PROJ system. False when the system is of no kind the library
/// handles.
bool FillFromCrs(PJ_CONTEXT* context, PJ* crs, CoordSysDefinition& definition)
{
    // Compound, geocentric and other types are refused here, before any field is filled.
    const PJ_TYPE type = proj_get_type(crs);
    if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS) {
        definition.kind = CtCoordinateSystem::Kind::Geographic;
    } else if (type == PJ_TYPE_PROJECTED_CRS) {
        definition.kind = CtCoordinateSystem::Kind::Projected;
    } else {
        return false;
    }

    // For a projected system this is the geographic system beneath it, for a geographic one the
    // system itself. The datum code is therefore a geographic system's code: 4326 for EPSG 32633.
    ProjObject geodetic(context, proj_crs_get_geodetic_crs(context, crs));
    if (!geodetic) {
        return false;
    }
    definition.datumCode = EpsgCodeOf(geodetic.get());
    definition.datumName = Text(proj_get_name(geodetic.get()));

    ProjObject ellipsoid(context, proj_get_ellipsoid(context, geodetic.get()));
    double semiMinor = 0.0;
    int computed = 0;
    double inverseFlattening = 0.0;
    if (!ellipsoid
        || proj_ellipsoid_get_parameters(context, ellipsoid.get(), &definition.semiMajorAxis,
                                         &semiMinor, &computed, &inverseFlattening)
               == 0
        || !(definition.semiMajorAxis > 0.0)) {
        return false;
    }
    // PROJ reports a sphere with an inverse flattening of 0, which must not be divided by.
    definition.flattening = inverseFlattening != 0.0 ? 1.0 / inverseFlattening : 0.0;

    // Latitudes and longitudes cross into PROJ in the geographic system's own
    // angular unit.
    ProjObject geodeticCs(context, proj_crs_get_coordinate_system(context, geodetic.get()));
    // The factor converts the unit to radians, about 0.01745 for degrees. It is read from the
    // first axis and used for the whole system.
    double angleUnit = 0.0;
    if (!geodeticCs
        || proj_cs_get_axis_info(context, geodeticCs.get(), 0, nullptr, nullptr, nullptr,
                                 &angleUnit, nullptr, nullptr, nullptr)
               == 0
        || !(angleUnit > 0.0)) {
        return false;
    }
    definition.angleUnit = angleUnit;
    definition.is3D = type == PJ_TYPE_GEOGRAPHIC_3D_CRS;

    if (definition.kind == CtCoordinateSystem::Kind::Projected) {
        if (!ReadFalseOrigin(context, crs, definition)) {
            return false;
        }
        ProjObject cs(context, proj_crs_get_coordinate_system(context, crs));
        // Projected systems with a height axis are turned away here.
        if (!cs || proj_cs_get_axis_count(context, cs.get()) != 2) {
            return false;
        }
        double factors[2] = {0.0, 0.0};
        for (int axis = 0; axis < 2; ++axis) {
            if (proj_cs_get_axis_info(context, cs.get(), axis, nullptr, nullptr, nullptr,
                                      &factors[axis], nullptr, nullptr, nullptr)
                == 0) {
                return false;
            }
        }
        // The definition has room for one grid unit, so both axes must share it. The comparison is
        // exact because both factors are expected to name the same unit.
        if (!(factors[0] > 0.0) || factors[0] != factors[1]) {
            return false;
        }
        definition.gridUnit = factors[0];

        const QString name = Text(proj_get_name(crs));
        // The pattern is tied to the end of the name: "WGS 84 / UTM zone 33N" gives zone 33 north,
        // while a name with a suffix after the letter takes the other branch and keeps its full
        // name.
        static const QRegularExpression utm(QStringLiteral("UTM zone (\\d{1,2})([NS])$"));
        const QRegularExpressionMatch match = utm.match(name);
        if (match.hasMatch()) {
            definition.utmZone = match.captured(1).toInt();
            definition.utmNorth = match.captured(2) == QLatin1String("N");
            definition.systemName = QStringLiteral("UTM");
            definition.zoneName =
                QStringLiteral("Zone %1 %2")
                    .arg(definition.utmZone)
                    .arg(definition.utmNorth ? QStringLiteral("North") : QStringLiteral("South"));
        } else {
            definition.systemName = name;
            // Outside UTM the zone text is the projection method's name; it stays empty when PROJ
            // cannot give one, which is not an error.
            ProjObject conversion(context, proj_crs_get_coordoperation(context, crs));
            const char* method = nullptr;
            if (conversion
                && proj_coordoperation_get_method_info(context, conversion.get(), &method, nullptr,
                                                       nullptr)
                       != 0) {
                definition.zoneName = Text(method);
            }
        }
    }

    // PROJ marks unknown bounds with -1000. A system without an area is still accepted, with
    // `hasArea` left as it was.
    double west = -1000.0;
    double south = -1000.0;
    double east = -1000.0;
    double north = -1000.0;
    if (proj_get_area_of_use(context, crs, &west, &south, &east, &north, nullptr) != 0
        && west > -1000.0 && south > -1000.0) {
        definition.hasArea = true;
        definition.west = west;
        definition.south = south;
        definition.east = east;
        definition.north = north;
    }
    return true;
}

/// Makes the conversions of a fresh definition once, so that a system whose
/// PROJ objects cannot be made is refused at once rather than failing later.
bool Usable(const CoordSysDefinition& definition)
{
    // The trial point is the middle of the area of use, where the projection should work; without
    // an area it is latitude and longitude 0.
    double latitude =
        definition.hasArea ? (definition.south + definition.north) / 2.0 * kDegree : 0.0;
    double longitude = 0.0;
    if (definition.hasArea) {
        double east = definition.east;
        // An area across the 180° meridian has its east below its west. For west 175 and east
        // -165, east becomes 195 and the middle 185, which remainder() turns into -175. The plain
        // mean would be 5, on the far side of the globe.
        if (east < definition.west) {
            east += 360.0;
        }
        longitude = std::remainder((definition.west + east) / 2.0, 360.0) * kDegree;
    }
    double height = 0.0;
    CoordSysOperations operations;
    // Hold finds the PROJ objects by the definition's serial, so the serial must be set before
    // this function is called.
    operations.Hold(&definition);
    if (!coordsys::Wgs84ToDatum(definition, operations, latitude, longitude, height)) {
        return false;
    }
    // A geographic system has no grid, so the datum step is the whole trial.
    if (definition.kind != CtCoordinateSystem::Kind::Projected) {
        return true;
    }
    double northing = 0.0;
    double easting = 0.0;
    double gridHeight = 0.0;
    return coordsys::DatumToGrid(definition, operations, latitude, longitude, height, northing,
                                 easting, gridHeight);
}

// Compares what defines a system, not the pointers alone: two systems made separately from the
// same code are equal. Two undefined systems are equal as well.
bool SameDefinition(const CoordSysDefinition* a, const CoordSysDefinition* b)
{
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    if (a->kind != b->kind || a->epsg != b->epsg || a->name != b->name
        || a->IsLocalSite() != b->IsLocalSite()) {
        return false;
    }
    // Without a code, the system is a UTM zone built on a datum, and these three values are its
    // whole identity.
    if (a->epsg == 0 && !a->IsLocalSite()
        && (a->datumCode != b->datumCode || a->utmZone != b->utmZone
            || a->utmNorth != b->utmNorth)) {
        return false;
    }
    if (a->IsLocalSite()) {
        // Parameters compare exactly, without tolerance. The recursion goes one level deep,
        // because LocalSite refuses a base that is itself a local site.
        return a->parameters == b->parameters && SameDefinition(a->base.get(), b->base.get());
    }
    return true;
}

// Writes what the makers need and none of the derived fields. EPSG 32633 becomes v 1, kind
// "projected" and epsg 32633; ellipsoid, units and names are read from PROJ again on loading.
QJsonObject ToJson(const CoordSysDefinition& definition)
{
    QJsonObject object;
    object.insert(QStringLiteral("v"), kRegistryVersion);
    if (definition.IsLocalSite()) {
        const LocalSiteParameters& p = definition.parameters;
        object.insert(QStringLiteral("kind"), QStringLiteral("local"));
        object.insert(QStringLiteral("name"), definition.name);
        object.insert(QStringLiteral("base"), ToJson(*definition.base));
        // The order of the eleven numbers is the format: FromJson assigns them by position, so the
        // two lists must change together.
        object.insert(QStringLiteral("site"),
                      QJsonArray{p.translationX, p.translationY, p.rotation, p.scale, p.originX,
                                 p.originY, p.verticalShift, p.slopeX, p.slopeY, p.planeOriginX,
                                 p.planeOriginY});
        return object;
    }
    const bool geographic = definition.kind == CtCoordinateSystem::Kind::Geographic;
    object.insert(QStringLiteral("kind"),
                  geographic ? QStringLiteral("geographic") : QStringLiteral("projected"));
    if (definition.epsg != 0) {
        object.insert(QStringLiteral("epsg"), definition.epsg);
    } else {
        object.insert(QStringLiteral("datum"), definition.datumCode);
        object.insert(QStringLiteral("utm"), definition.utmZone);
        object.insert(QStringLiteral("north"), definition.utmNorth);
    }
    return object;
}

bool ReadInt(const QJsonObject& object, const QString& key, int& value)
{
    const QJsonValue item = object.value(key);
    if (!item.isDouble()) {
        return false;
    }
    const double number = item.toDouble();
    // Range and wholeness are checked before the cast, which would be undefined for a number
    // outside int. Zero, 2.5 and NaN are refused, so the callers can use 0 as their starting
    // value.
    if (!(number >= 1.0 && number <= 2147483647.0) || number != std::floor(number)) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// Rebuilds a system by calling its maker, so damaged or unusable values end as an undefined
// system. `allowLocal` is false for a site's base, which stops nesting after one level however
// deep the text goes.
CtCoordinateSystem FromJson(const QJsonObject& object, bool allowLocal)
{
    int version = 0;
    if (!ReadInt(object, QStringLiteral("v"), version) || version != kRegistryVersion) {
        return {};
    }
    const QString kind = object.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("local")) {
        if (!allowLocal) {
            return {};
        }
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue base = object.value(QStringLiteral("base"));
        const QJsonArray site = object.value(QStringLiteral("site")).toArray();
        // A missing "site" reads as an empty array and fails the size test.
        if (!name.isString() || !base.isObject() || site.size() != 11) {
            return {};
        }
        double values[11] = {};
        for (qsizetype i = 0; i < 11; ++i) {
            if (!site.at(i).isDouble()) {
                return {};
            }
            values[i] = site.at(i).toDouble();
        }
        const LocalSiteParameters parameters{values[0], values[1], values[2], values[3],
                                             values[4], values[5], values[6], values[7],
                                             values[8], values[9], values[10]};
        // A base that could not be read arrives undefined, and LocalSite then refuses the site.
        return CtCoordinateSystem::LocalSite(FromJson(base.toObject(), false), parameters,
                                             name.toString());
    }
    const bool geographic = kind == QLatin1String("geographic");
    if (!geographic && kind != QLatin1String("projected")) {
        return {};
    }
    int code = 0;
    if (object.contains(QStringLiteral("epsg"))) {
        if (!ReadInt(object, QStringLiteral("epsg"), code)) {
            return {};
        }
        CtCoordinateSystem system = CtCoordinateSystem::FromEpsg(code);
        // The stored kind must agree with the one PROJ reports: "geographic" with code 32633 is
        // refused.
        return system.IsGeographic() == geographic ? system : CtCoordinateSystem();
    }
    int datum = 0;
    int zone = 0;
    const QJsonValue north = object.value(QStringLiteral("north"));
    // A geographic system is stored by its code, so one without a code cannot be rebuilt. The
    // remaining form needs datum, zone and hemisphere, all three.
    if (geographic || !ReadInt(object, QStringLiteral("datum"), datum)
        || !ReadInt(object, QStringLiteral("utm"), zone) || !north.isBool()) {
        return {};
    }
    return CtCoordinateSystem::Utm(zone, north.toBool(), datum);
}

}  // namespace

CtCoordinateSystem::CtCoordinateSystem() = default;

// The definition is constant from here on, so copies of a system can share it.
CtCoordinateSystem::CtCoordinateSystem(std::shared_ptr<const CoordSysDefinition> definition)
    : m_definition(std::move(definition))
{}

CtCoordinateSystem CtCoordinateSystem::FromEpsg(int code)
{
    if (code <= 0) {
        return {};
    }
    PJ_CONTEXT* context = CtProjContext::ForThisThread().Get();
    // The category limits the lookup to coordinate systems; the same number may also name an
    // ellipsoid or another kind of object in the database.
    ProjObject crs(context, proj_create_from_database(context, "EPSG", std::to_string(code).c_str(),
                                                      PJ_CATEGORY_CRS, 0, nullptr));
    if (!crs) {
        return {};
    }
    auto definition = std::make_shared<CoordSysDefinition>();
    definition->epsg = code;
    // Set before Usable, which fetches PROJ objects under this number; the code it is made from
    // must already be in place.
    definition->serial = CacheId(*definition);
    if (!FillFromCrs(context, crs.get(), *definition) || !Usable(*definition)) {
        return {};
    }
    return CtCoordinateSystem(std::move(definition));
}

// The code of a UTM zone that EPSG lists for one of four datums, or 0 when the zone has to be
// built. WGS 84 has all zones: 33 north is 32633 and 33 south 32733. NAD83, NAD27 and ETRS89 are
// limited to the northern zones tested here, so ETRS89 zone 27 gives 0.
int CtCoordinateSystem::UtmEpsgCode(int zone, bool north, int datumCode)
{
    if (zone < 1 || zone > 60) {
        return 0;
    }
    if (datumCode == 4326) {
        return (north ? 32600 : 32700) + zone;
    }
    if (datumCode == 4269 && north && zone <= 23) {
        return 26900 + zone;
    }
    if (datumCode == 4267 && north && zone <= 22) {
        return 26700 + zone;
    }
    if (datumCode == 4258 && north && zone >= 28 && zone <= 38) {
        return 25800 + zone;
    }
    return 0;
}

CtCoordinateSystem CtCoordinateSystem::Utm(int zone, bool north, int datumCode)
{
    if (zone < 1 || zone > 60 || datumCode <= 0) {
        return {};
    }
    const int code = UtmEpsgCode(zone, north, datumCode);
    // A zone with a code is made from it, so it equals the same system chosen by EPSG code and
    // shares its cached objects.
    if (code != 0) {
        return FromEpsg(code);
    }

    PJ_CONTEXT* context = CtProjContext::ForThisThread().Get();
    auto definition = std::make_shared<CoordSysDefinition>();
    definition->datumCode = datumCode;
    definition->utmZone = zone;
    definition->utmNorth = north;
    // Made from the requested datum, zone and hemisphere, before FillFromCrs writes those fields
    // again from the PROJ system.
    definition->serial = CacheId(*definition);
    ProjObject crs(context, coordsys::CreateCrs(context, *definition));
    if (!crs || !FillFromCrs(context, crs.get(), *definition)
        || definition->kind != Kind::Projected) {
        return {};
    }
    // FillFromCrs has taken the zone and its names from the "... / UTM zone
    // 19S" name that CreateCrs gives the system; only the area is missing.
    definition->hasArea = true;
    // Zone 19 starts at -180 + 6 * 18 = -72 and ends at -66. Zone 60 ends at 180, so the area does
    // not cross the meridian there. The area must be set before Usable, which takes its trial
    // point from the middle.
    definition->west = -180.0 + 6.0 * (zone - 1);
    definition->east = definition->west + 6.0;
    definition->south = north ? 0.0 : -80.0;
    definition->north = north ? 84.0 : 0.0;
    if (!Usable(*definition)) {
        return {};
    }
    return CtCoordinateSystem(std::move(definition));
}

// Makes a calibrated site over a plain projected system. It needs no trial conversion of PROJ
// objects, as a defined base has already passed one.
CtCoordinateSystem CtCoordinateSystem::LocalSite(const CtCoordinateSystem& base,
                                                 const LocalSiteParameters& parameters,
                                                 const QString& name)
{
    const CoordSysDefinition* baseDefinition = base.m_definition.get();
    if (name.trimmed().isEmpty() || baseDefinition == nullptr
        || baseDefinition->kind != Kind::Projected || baseDefinition->IsLocalSite()) {
        return {};
    }
    if (!parameters.IsValid()) {
        return {};
    }
    // Copying the base gives the site its datum, ellipsoid, grid unit, false origin and area, so
    // the getters answer for a site without looking at the base.
    auto definition = std::make_shared<CoordSysDefinition>(*baseDefinition);
    // Cleared because the code names the base; with it left in, the site would be shown with the
    // base's EPSG text.
    definition->epsg = 0;
    definition->name = name.trimmed();
    definition->parameters = parameters;
    // Shares ownership of the base, which stays alive as long as the site does.
    definition->base = base.m_definition;
    // Conversions of a local site use its base's PROJ objects.
    definition->serial = baseDefinition->serial;
    return CtCoordinateSystem(std::move(definition));
}

bool CtCoordinateSystem::IsDefined() const
{
    return m_definition != nullptr;
}

CtCoordinateSystem::Kind CtCoordinateSystem::GetKind() const
{
    return m_definition ? m_definition->kind : Kind::Undefined;
}

bool CtCoordinateSystem::IsGeographic() const
{
    return GetKind() == Kind::Geographic;
}

bool CtCoordinateSystem::IsLocalSite() const
{
    return m_definition && m_definition->IsLocalSite();
}

// Two undefined systems count as equal, so equality does not show that either can be used.
bool CtCoordinateSystem::Equals(const CtCoordinateSystem& other) const
{
    return SameDefinition(m_definition.get(), other.m_definition.get());
}

int CtCoordinateSystem::GetEpsgCode() const
{
    return m_definition ? m_definition->epsg : 0;
}

int CtCoordinateSystem::GetDatumCode() const
{
    return m_definition ? m_definition->datumCode : 0;
}

CtCoordinateSystem CtCoordinateSystem::GetBase() const
{
    // Undefined for a plain system as well as for an undefined one.
    return m_definition && m_definition->base ? CtCoordinateSystem(m_definition->base)
                                              : CtCoordinateSystem();
}

LocalSiteParameters CtCoordinateSystem::GetLocalSiteParameters() const
{
    return m_definition && m_definition->IsLocalSite() ? m_definition->parameters
                                                       : LocalSiteParameters();
}

QString CtCoordinateSystem::GetName() const
{
    return m_definition ? m_definition->name : QString();
}

QString CtCoordinateSystem::GetSystemName() const
{
    return m_definition ? m_definition->systemName : QString();
}

QString CtCoordinateSystem::GetZoneName() const
{
    return m_definition ? m_definition->zoneName : QString();
}

QString CtCoordinateSystem::GetDatumName() const
{
    return m_definition ? m_definition->datumName : QString();
}

QString CtCoordinateSystem::GetFifthText() const
{
    // The check also guards the pointer: it is false for an undefined system, so `m_definition` is
    // not read then.
    return IsFifthTextShown() ? QStringLiteral("EPSG:%1").arg(m_definition->epsg) : QString();
}

bool CtCoordinateSystem::IsFifthTextShown() const
{
    return m_definition && m_definition->epsg != 0;
}

double CtCoordinateSystem::GetGridUnitInMetres() const
{
    // Undefined systems answer 1, so a caller that divides by the unit is not given zero.
    return m_definition ? m_definition->gridUnit : 1.0;
}

// The length unit code whose factor matches the grid unit; 0 for a system that is not projected or
// a unit the table does not hold.
int CtCoordinateSystem::GetCoordinateUnits() const
{
    if (!m_definition || m_definition->kind != Kind::Projected) {
        return 0;
    }
    for (const int code : CtUnits::GetCodes(CtUnits::Family::Length)) {
        const double factor = CtUnits::GetFactor(CtUnits::Family::Length, code);
        // The tolerance is relative and absorbs rounding alone. The international foot (0.3048)
        // and the US survey foot (about 0.3048006) differ by some two millionths and stay apart.
        if (std::fabs(factor - m_definition->gridUnit) <= 1e-12 * factor) {
            return code;
        }
    }
    return 0;
}

int CtCoordinateSystem::GetAltitudeReference() const
{
    if (!m_definition) {
        return kMeanSeaLevel;
    }
    // A local site counts as ellipsoidal when its calibration has a vertical part, a plain system
    // when it is geographic with a height axis. Plain projected systems therefore answer mean sea
    // level.
    const bool ellipsoidal =
        m_definition->IsLocalSite() ? m_definition->parameters.HasVertical() : m_definition->is3D;
    return ellipsoidal ? kEllipsoid : kMeanSeaLevel;
}

double CtCoordinateSystem::GetFalseNorthing() const
{
    return m_definition ? m_definition->falseNorthing : 0.0;
}

double CtCoordinateSystem::GetFalseEasting() const
{
    return m_definition ? m_definition->falseEasting : 0.0;
}

double CtCoordinateSystem::GetSemiMajorAxis() const
{
    return m_definition ? m_definition->semiMajorAxis : 0.0;
}

double CtCoordinateSystem::GetFlattening() const
{
    return m_definition ? m_definition->flattening : 0.0;
}

// Solves for the shortest line between two points on the system's ellipsoid. One degree of
// longitude along the WGS 84 equator gives about 111,319.49 m with both azimuths at 90°. The
// second azimuth is the direction in which the line continues at the second point, not the way
// back.
bool CtCoordinateSystem::GeodeticInverse(double latitude1,
                                         double longitude1,
                                         double latitude2,
                                         double longitude2,
                                         double& distance,
                                         double& azimuth1,
                                         double& azimuth2) const
{
    if (!m_definition || !coordsys::IsValidLatitude(latitude1)
        || !coordsys::IsValidLatitude(latitude2) || !coordsys::IsFiniteSet(longitude1)
        || !coordsys::IsFiniteSet(longitude2)) {
        return false;
    }
    geod_geodesic geodesic{};
    geod_init(&geodesic, m_definition->semiMajorAxis, m_definition->flattening);
    double s12 = 0.0;
    double azi1 = 0.0;
    double azi2 = 0.0;
    // The geodesic library works in degrees, the class in radians; lengths are in the unit of the
    // semi-major axis, metres.
    geod_inverse(&geodesic, latitude1 / kDegree, longitude1 / kDegree, latitude2 / kDegree,
                 longitude2 / kDegree, &s12, &azi1, &azi2);
    if (!std::isfinite(s12) || !std::isfinite(azi1) || !std::isfinite(azi2)) {
        return false;
    }
    // The results are written after all checks, so a false return leaves the caller's variables
    // untouched.
    distance = s12;
    azimuth1 = CtAngleField::Normalize(azi1 * kDegree);
    azimuth2 = CtAngleField::Normalize(azi2 * kDegree);
    return true;
}

// Follows a geodesic from a point for a given length. A negative distance runs against the
// azimuth. As in GeodeticInverse, the results stay untouched on failure.
bool CtCoordinateSystem::GeodeticForward(double latitude,
                                         double longitude,
                                         double azimuth,
                                         double distance,
                                         double& latitude2,
                                         double& longitude2,
                                         double& azimuth2) const
{
    if (!m_definition || !coordsys::IsValidLatitude(latitude) || !coordsys::IsFiniteSet(longitude)
        || !coordsys::IsFiniteSet(azimuth) || !coordsys::IsFiniteSet(distance)) {
        return false;
    }
    geod_geodesic geodesic{};
    geod_init(&geodesic, m_definition->semiMajorAxis, m_definition->flattening);
    double lat2 = 0.0;
    double lon2 = 0.0;
    double azi2 = 0.0;
    geod_direct(&geodesic, latitude / kDegree, longitude / kDegree, azimuth / kDegree, distance,
                &lat2, &lon2, &azi2);
    if (!std::isfinite(lat2) || !std::isfinite(lon2) || !std::isfinite(azi2)) {
        return false;
    }
    latitude2 = lat2 * kDegree;
    // The library brings the end longitude into ±180°: two degrees east of 179° is returned as
    // -179°, not 181°.
    longitude2 = lon2 * kDegree;
    azimuth2 = CtAngleField::Normalize(azi2 * kDegree);
    return true;
}

bool CtCoordinateSystem::GeodeticForward3D(double latitude,
                                           double longitude,
                                           double height,
                                           double azimuth,
                                           double zenith,
                                           double distance,
                                           double& latitude2,
                                           double& longitude2,
                                           double& height2) const
{
    // The remaining inputs, and whether the system is defined, are checked by GeodeticForward
    // below.
    if (!coordsys::IsFiniteSet(zenith) || !coordsys::IsFiniteSet(distance)
        || !coordsys::IsUnsetOrFinite(height)) {
        return false;
    }
    double lat = 0.0;
    double lon = 0.0;
    double azi = 0.0;
    // The slope distance is split by the zenith angle: 100 m at 60° gives 86.60 m along the
    // ellipsoid and 50 m of height.
    if (!GeodeticForward(latitude, longitude, azimuth, distance * std::sin(zenith), lat, lon,
                         azi)) {
        return false;
    }
    latitude2 = lat;
    longitude2 = lon;
    // The position does not depend on the height, so an unset one passes through as unset and the
    // call still succeeds.
    height2 = IsSet(height) ? height + distance * std::cos(zenith) : kUnset;
    return true;
}

// Area and perimeter of the polygon through the points in the order given. The last edge back to
// the first point is added, so the first point need not be repeated.
bool CtCoordinateSystem::GeodeticPolygon(const std::vector<double>& latitudes,
                                         const std::vector<double>& longitudes,
                                         double& area,
                                         double& perimeter) const
{
    if (!m_definition || latitudes.size() != longitudes.size()) {
        return false;
    }
    // All points are checked before the first one is added, so a bad point gives false with both
    // results untouched.
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        if (!coordsys::IsValidLatitude(latitudes[i]) || !coordsys::IsFiniteSet(longitudes[i])) {
            return false;
        }
    }
    geod_geodesic geodesic{};
    geod_init(&geodesic, m_definition->semiMajorAxis, m_definition->flattening);
    geod_polygon polygon{};
    // The 0 asks for a closed polygon rather than an open line, which is what adds the closing
    // edge.
    geod_polygon_init(&polygon, 0);
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        geod_polygon_addpoint(&geodesic, &polygon, latitudes[i] / kDegree, longitudes[i] / kDegree);
    }
    double signedArea = 0.0;
    double length = 0.0;
    // The flags ask for a signed area, negative for points listed clockwise. The absolute value
    // below then makes the direction irrelevant.
    geod_polygon_compute(&geodesic, &polygon, 0, 1, &signedArea, &length);
    if (!std::isfinite(signedArea) || !std::isfinite(length)) {
        return false;
    }
    // Fewer than three points enclose nothing. Two points still have a perimeter, the way there
    // and back, and an empty list gives 0 for both.
    area = latitudes.size() < 3 ? 0.0 : std::fabs(signedArea);
    perimeter = length;
    return true;
}

QString CtCoordinateSystem::ToRegistryText() const
{
    // The empty text stands for an undefined system; FromRegistryText refuses it, while the
    // archive record uses it deliberately.
    if (!m_definition) {
        return {};
    }
    return QString::fromUtf8(QJsonDocument(ToJson(*m_definition)).toJson(QJsonDocument::Compact));
}

bool CtCoordinateSystem::FromRegistryText(const QString& text, CtCoordinateSystem& system)
{
    // Reset first, so the caller does not keep an earlier system after a failure.
    system = CtCoordinateSystem();
    if (text.isEmpty() || text.size() > kMaxRegistryText) {
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    system = FromJson(document.object(), true);
    // Well-formed JSON can still fail here, for instance when its code is not in the PROJ database
    // in use.
    return system.IsDefined();
}

// Writes a record of 12 bytes plus the text: 4 for the magic, 2 for the version, 4 for the length
// and 2 for the checksum. An undefined system is a valid record with length 0.
void CtCoordinateSystem::Serialize(QDataStream& stream) const
{
    const QByteArray text = ToRegistryText().toUtf8();
    const QDataStream::ByteOrder order = stream.byteOrder();
    // The caller's byte order is put back at the end, so this record does not change how the rest
    // of the archive is written.
    stream.setByteOrder(QDataStream::BigEndian);
    stream << kArchiveMagic << kArchiveVersion << static_cast<quint32>(text.size());
    // Raw, because the length is already written; streaming the byte array would put a second
    // length before it.
    stream.writeRawData(text.constData(), static_cast<int>(text.size()));
    stream << qChecksum(text);
    stream.setByteOrder(order);
}

bool CtCoordinateSystem::Deserialize(QDataStream& stream, CtCoordinateSystem& system)
{
    system = CtCoordinateSystem();
    // A stream that has already failed is left as it is, with its status unchanged.
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    const QDataStream::ByteOrder order = stream.byteOrder();
    stream.setByteOrder(QDataStream::BigEndian);
    // The common way out after the byte order has been changed: it restores the order and marks
    // the stream as corrupt, unless a status such as reading past the end already says more.
    const auto refuse = [&stream, order] {
        stream.setByteOrder(order);
        if (stream.status() == QDataStream::Ok) {
            stream.setStatus(QDataStream::ReadCorruptData);
        }
        return false;
    };
    quint32 magic = 0;
    quint16 version = 0;
    quint32 length = 0;
    stream >> magic >> version >> length;
    // The length is checked before the buffer is allocated, so a damaged record cannot demand more
    // than 49,152 bytes.
    if (stream.status() != QDataStream::Ok || magic != kArchiveMagic || version != kArchiveVersion
        || length > kMaxArchiveText) {
        return refuse();
    }
    QByteArray text(static_cast<qsizetype>(length), Qt::Uninitialized);
    quint16 checksum = 0;
    // A short read means the archive ends inside the record.
    if (stream.readRawData(text.data(), static_cast<int>(length)) != static_cast<int>(length)) {
        return refuse();
    }
    stream >> checksum;
    if (stream.status() != QDataStream::Ok || checksum != qChecksum(text)) {
        return refuse();
    }
    stream.setByteOrder(order);
    // An intact empty record is an undefined system that was stored as such, so this is a success.
    // It has to be caught before FromRegistryText, which refuses empty text.
    if (text.isEmpty()) {
        return true;
    }
    const QString decoded = QString::fromUtf8(text);
    // Decoding replaces invalid UTF-8 with a substitute character, so encoding again and comparing
    // exposes it. A text that yields no usable system also marks the stream as corrupt, even
    // though its checksum was right.
    if (decoded.toUtf8() != text || !FromRegistryText(decoded, system)) {
        return refuse();
    }
    return true;
}
