/*
 * Converts coordinates between WGS 84, a system's datum, its grid and Earth-centred X, Y, Z by
 * running them through PROJ operations. CoordSysOperations::Hold has to run first on the calling
 * thread: it picks the datum and projection operations, which the conversions then take as an
 * argument, while the Earth-centred and geoid operations are fetched where they are used. Callers
 * pass latitude or northing first, in radians and metres; PROJ gets longitude or easting first, in
 * the system's own units, so values are swapped and scaled on the way in and out. A local site
 * runs on the operations of its base system and adds its own calibration after the projection, or
 * removes it before the inverse.
 */
#include "comui/coord/CoordSysDefinition.h"
#include "comui/coord/CoordSysOperations.h"
#include "comui/coord/CoordSysProj.h"
#include "comui/coord/CoordValue.h"
#include "comui/coord/ProjContext.h"

#include <proj_experimental.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Radians per degree: dividing radians by it gives degrees, multiplying degrees by it gives
// radians.
constexpr double kDegree = std::numbers::pi / 180.0;

// Cache keys: a definition's cache number times 16 plus the kind of object.
// Serial 0 holds the objects that belong to no system.
enum class Op : std::uint64_t
{
    DatumFromWgs84 = 1,  // WGS 84 3-D to the system's datum, 3-D
    Projection = 2,      // the datum's geographic system to the grid
    Cartesian = 3,       // serial 0: WGS 84 geographic to Earth-centred
    Geoid = 4,           // serial 0: WGS 84 ellipsoidal height to EGM96 height
};

// The kinds stay below 16, so keys of two serials cannot meet: serial 3 with Projection gives 50,
// and serial 4 starts at 64. A kind numbered 16 or more would run into the next serial.
std::uint64_t Key(std::uint64_t serial, Op op)
{
    return serial * 16 + static_cast<std::uint64_t>(op);
}

// Relative tolerance of the round trip that checks grid input.
constexpr double kGridTolerance = 1e-9;

// How far outside its published area of use a place still counts as valid
// for a projected system, in degrees: half a UTM zone.
constexpr double kAreaMargin = 3.0;

// The definition that PROJ objects, units and area of use are taken from: the base for a local
// site, otherwise the system itself. It goes one level down, so a base is expected to be no local
// site itself.
const CoordSysDefinition& Plain(const CoordSysDefinition& system)
{
    return system.base ? *system.base : system;
}

// EPSG 4326 is the 2-D and 4979 the 3-D form of WGS 84; both need no datum shift.
bool IsWgs84Datum(const CoordSysDefinition& system)
{
    return system.datumCode == 4326 || system.datumCode == 4979;
}

// Brings an operation to longitude, latitude or easting, northing order, whatever order the EPSG
// definition has. PROJ returns a new object for this, so the one passed in is handed to `raw` and
// the caller goes on with the result alone. Null passes through, which lets the makers below hand
// over a failed creation unchecked.
PJ* Normalised(PJ_CONTEXT* context, PJ* operation)
{
    if (operation == nullptr) {
        return nullptr;
    }
    ProjObject raw(context, operation);
    return proj_normalize_for_visualization(context, raw.get());
}

// The geographic system is taken out of the system's CRS, so this works for projected systems as
// well as geographic ones.
PJ* MakeDatumOperation(PJ_CONTEXT* context, const CoordSysDefinition& system)
{
    ProjObject crs(context, coordsys::CreateCrs(context, system));
    if (!crs) {
        return nullptr;
    }
    ProjObject geodetic(context, proj_crs_get_geodetic_crs(context, crs.get()));
    if (!geodetic) {
        return nullptr;
    }
    // Both ends have to be 3-D, or the ellipsoidal height would take no part in the shift.
    ProjObject geodetic3D(context, proj_crs_promote_to_3D(context, nullptr, geodetic.get()));
    ProjObject wgs84(
        context, proj_create_from_database(context, "EPSG", "4979", PJ_CATEGORY_CRS, 0, nullptr));
    if (!geodetic3D || !wgs84) {
        return nullptr;
    }
    // WGS 84 is the source, so PJ_FWD leads to the datum and PJ_INV back; ShiftDatum relies on
    // this direction.
    return Normalised(context, proj_create_crs_to_crs_from_pj(context, wgs84.get(),
                                                              geodetic3D.get(), nullptr, nullptr));
}

// Goes from the projected system's own geographic system to its grid, so no datum shift is mixed
// in; the shift is a step of its own, made by MakeDatumOperation.
PJ* MakeProjection(PJ_CONTEXT* context, const CoordSysDefinition& system)
{
    ProjObject crs(context, coordsys::CreateCrs(context, system));
    if (!crs) {
        return nullptr;
    }
    ProjObject geodetic(context, proj_crs_get_geodetic_crs(context, crs.get()));
    if (!geodetic) {
        return nullptr;
    }
    return Normalised(context, proj_create_crs_to_crs_from_pj(context, geodetic.get(), crs.get(),
                                                              nullptr, nullptr));
}

// The geoid operation must really apply the installed model: PROJ would
// otherwise fall back to a "ballpark" operation that leaves the height as
// it is, which would show ellipsoidal heights as heights above sea level.
PJ* MakeGeoid(PJ_CONTEXT* context)
{
    ProjObject source(
        context, proj_create_from_database(context, "EPSG", "4979", PJ_CATEGORY_CRS, 0, nullptr));
    ProjObject target(context, proj_create(context, "EPSG:4326+5773"));
    if (!source || !target) {
        return nullptr;
    }
    PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(context, nullptr);
    if (factory == nullptr) {
        return nullptr;
    }
    // Operations whose grid file PROJ cannot find are dropped from the list, not just ranked
    // lower.
    proj_operation_factory_context_set_grid_availability_use(
        context, factory, PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
    proj_operation_factory_context_set_allow_ballpark_transformations(context, factory, 0);
    PJ_OBJ_LIST* operations = proj_create_operations(context, source.get(), target.get(), factory);
    // The list holds its own objects, so the factory can go before the list is read.
    proj_operation_factory_context_destroy(factory);
    PJ* chosen = nullptr;
    if (operations != nullptr) {
        const int count = proj_list_get_count(operations);
        // Takes the first usable candidate in PROJ's order of preference. If normalising one
        // fails, `chosen` stays null and the loop tries the next; with no usable candidate the
        // result is null.
        for (int i = 0; i < count && chosen == nullptr; ++i) {
            ProjObject candidate(context, proj_list_get(context, operations, i));
            if (candidate && proj_coordoperation_is_instantiable(context, candidate.get()) != 0
                && proj_coordoperation_has_ballpark_transformation(context, candidate.get()) == 0) {
                chosen = proj_normalize_for_visualization(context, candidate.get());
            }
        }
        proj_list_destroy(operations);
    }
    return chosen;
}

// What MakeOperation needs to build an object. `system` is null for the operations of serial 0,
// which do not read it.
struct OperationRequest
{
    Op op;
    const CoordSysDefinition* system;
};

// The builder handed to the thread's PROJ context. The datum and projection kinds dereference
// `system`, so they must come with one.
PJ* MakeOperation(PJ_CONTEXT* context, const OperationRequest& request)
{
    switch (request.op) {
    case Op::DatumFromWgs84:
        return MakeDatumOperation(context, *request.system);
    case Op::Projection:
        return MakeProjection(context, *request.system);
    // This operation takes longitude and latitude in radians, already in that order, so it is
    // neither normalised nor fed degrees like those made from a CRS.
    case Op::Cartesian:
        return proj_create(context, "+proj=cart +ellps=WGS84");
    case Op::Geoid:
        return MakeGeoid(context);
    }
    return nullptr;
}

// The key holds just the serial and the kind, so `system` must be the definition that the serial
// belongs to; otherwise one system's operation would be filed under another's key.
ProjHandle Operation(std::uint64_t serial, Op op, const CoordSysDefinition* system)
{
    return CtProjContext::ForThisThread().Operation(Key(serial, op), &MakeOperation,
                                                    OperationRequest{op, system});
}

/// Runs one coordinate through an operation; false when PROJ reports an
/// error or gives a non-finite value.
bool Run(PJ* operation, PJ_DIRECTION direction, double& a, double& b, double& c)
{
    if (operation == nullptr) {
        return false;
    }
    // A PJ keeps its error number between calls; without this reset an earlier failure would
    // reject a good coordinate.
    proj_errno_reset(operation);
    const PJ_COORD out = proj_trans(operation, direction, proj_coord(a, b, c, 0.0));
    if (proj_errno(operation) != 0 || !coordsys::IsFiniteSet(out.v[0])
        || !coordsys::IsFiniteSet(out.v[1]) || !coordsys::IsFiniteSet(out.v[2])) {
        proj_errno_reset(operation);
        return false;
    }
    // Written only after the checks, so a failed run leaves the caller's values as they were.
    a = out.v[0];
    b = out.v[1];
    c = out.v[2];
    return true;
}

// Takes radians. Longitudes may run up to two full turns either way, so 540 degrees passes and 721
// does not.
bool ValidGeographic(double latitude, double longitude)
{
    return coordsys::IsValidLatitude(latitude) && coordsys::IsFiniteSet(longitude)
           && std::fabs(longitude) <= 4.0 * std::numbers::pi;
}

}  // namespace

namespace coordsys {

// Gives a new CRS that the caller has to release, or null. A system with an EPSG code comes
// straight from the database; one without is put together from its datum and UTM zone.
PJ* CreateCrs(PJ_CONTEXT* context, const CoordSysDefinition& definition)
{
    if (definition.epsg != 0) {
        return proj_create_from_database(context, "EPSG", std::to_string(definition.epsg).c_str(),
                                         PJ_CATEGORY_CRS, 0, nullptr);
    }
    // UTM zones are the only systems built from parts, so a definition with neither a code nor a
    // zone ends here.
    if (definition.utmZone < 1 || definition.utmZone > 60 || definition.datumCode <= 0) {
        return nullptr;
    }
    ProjObject geodetic(context, proj_create_from_database(
                                     context, "EPSG", std::to_string(definition.datumCode).c_str(),
                                     PJ_CATEGORY_CRS, 0, nullptr));
    if (!geodetic) {
        return nullptr;
    }
    // The UTM conversion is put on a geographic 2-D base alone; a datum code of 4979, which is
    // 3-D, gives null.
    const PJ_TYPE type = proj_get_type(geodetic.get());
    if (type != PJ_TYPE_GEOGRAPHIC_2D_CRS) {
        return nullptr;
    }
    ProjObject conversion(context, proj_create_conversion_utm(context, definition.utmZone,
                                                              definition.utmNorth ? 1 : 0));
    ProjObject cs(context,
                  proj_create_cartesian_2D_cs(context, PJ_CART2D_EASTING_NORTHING, "metre", 1.0));
    if (!conversion || !cs) {
        return nullptr;
    }
    // Datum 4326 with zone 32 north gives "WGS 84 / UTM zone 32N".
    const std::string name = std::string(proj_get_name(geodetic.get())) + " / UTM zone "
                             + std::to_string(definition.utmZone)
                             + (definition.utmNorth ? "N" : "S");
    return proj_create_projected_crs(context, name.c_str(), geodetic.get(), conversion.get(),
                                     cs.get());
}

namespace {

/// The datum shift between WGS 84 and the system's datum, forward (from
/// WGS 84) or inverse. Unset heights stay unset.
bool ShiftDatum(const CoordSysDefinition& system,
                const CoordSysOperations& operations,
                PJ_DIRECTION direction,
                double& latitude,
                double& longitude,
                double& height)
{
    if (!ValidGeographic(latitude, longitude) || !coordsys::IsUnsetOrFinite(height)) {
        return false;
    }
    const CoordSysDefinition& plain = Plain(system);
    // Hold leaves the datum operation empty for these systems and Run fails on null, so this
    // return has to come before Run.
    if (IsWgs84Datum(plain)) {
        return true;
    }
    // WGS 84 is in degrees; the datum's system in its own angular unit.
    const double inUnit = direction == PJ_FWD ? kDegree : plain.angleUnit;
    const double outUnit = direction == PJ_FWD ? plain.angleUnit : kDegree;
    // Going forward to a system in grads, a latitude of 0.7854 rad enters as 45 degrees, comes out
    // near 50 grads and is scaled by pi/200 to about 0.7854 rad again.
    double lon = longitude / inUnit;
    double lat = latitude / inUnit;
    double h = IsSet(height) ? height : 0.0;
    if (!Run(operations.Datum(), direction, lon, lat, h)) {
        return false;
    }
    latitude = lat * outUnit;
    longitude = lon * outUnit;
    if (IsSet(height)) {
        height = h;
    }
    return true;
}

}  // namespace

bool Wgs84ToDatum(const CoordSysDefinition& system,
                  const CoordSysOperations& operations,
                  double& latitude,
                  double& longitude,
                  double& height)
{
    return ShiftDatum(system, operations, PJ_FWD, latitude, longitude, height);
}

// Runs the same operation as Wgs84ToDatum in the inverse direction, so one held object serves
// both.
bool DatumToWgs84(const CoordSysDefinition& system,
                  const CoordSysOperations& operations,
                  double& latitude,
                  double& longitude,
                  double& height)
{
    return ShiftDatum(system, operations, PJ_INV, latitude, longitude, height);
}

namespace {

/// The projection's output (northing and easting in the grid's units
/// divided out) to the system's grid: a local site's calibration applied.
bool FinishGrid(const CoordSysDefinition& system,
                double n,
                double e,
                double height,
                double& northing,
                double& easting,
                double& gridHeight)
{
    const CoordSysDefinition& plain = Plain(system);
    // To metres before the calibration, whose offsets are lengths on the grid: with a unit of
    // 0.3048, a northing of 1000 becomes 304.8.
    double x = n * plain.gridUnit;
    double y = e * plain.gridUnit;
    double z = height;
    if (system.IsLocalSite()) {
        const LocalSiteParameters& p = system.parameters;
        if (p.HasHorizontal()) {
            // Turns and scales about the origin, then translates; x is north and y east. With
            // scale 1, rotation pi/2, origin (100, 200) and no translation, the point (110, 200)
            // has dx 10 and dy 0 and becomes (100, 210).
            const double c = p.scale * std::cos(p.rotation);
            const double s = p.scale * std::sin(p.rotation);
            const double dx = x - p.originX;
            const double dy = y - p.originY;
            x = p.translationX + p.originX + c * dx - s * dy;
            y = p.translationY + p.originY + c * dy + s * dx;
        }
        // The height correction is a tilted plane, read at the coordinates after the similarity. A
        // shift of 0.5 and slopeX of 0.001 add 0.6 at a point 100 m north of the plane's origin.
        // GridToDatum subtracts the same plane, so both have to read it at the same coordinates.
        if (p.HasVertical() && IsSet(z)) {
            z +=
                p.verticalShift + p.slopeX * (x - p.planeOriginX) + p.slopeY * (y - p.planeOriginY);
        }
        if (!coordsys::IsFiniteSet(x) || !coordsys::IsFiniteSet(y)
            || !coordsys::IsUnsetOrFinite(z)) {
            return false;
        }
    }
    northing = x;
    easting = y;
    gridHeight = z;
    return true;
}

/// Runs the coordinates through an operation in one call; a coordinate
/// whose result is not finite is cleared in `ok`.
void RunMany(PJ* operation,
             PJ_DIRECTION direction,
             std::vector<double>& a,
             std::vector<double>& b,
             std::vector<double>& c,
             std::vector<std::uint8_t>& ok)
{
    // `ok` is cleared but never set again here, so a place that failed the datum step stays failed
    // through the projection step.
    const std::size_t n = a.size();
    if (operation == nullptr) {
        std::fill(ok.begin(), ok.end(), 0);
        return;
    }
    // The call overwrites the three arrays in place. PROJ marks a coordinate it cannot convert
    // with an infinite value, so the results themselves tell which ones failed and the returned
    // count is not needed.
    proj_errno_reset(operation);
    (void)proj_trans_generic(operation, direction, a.data(), sizeof(double), n, b.data(),
                             sizeof(double), n, c.data(), sizeof(double), n, nullptr, 0, 0);
    proj_errno_reset(operation);
    for (std::size_t i = 0; i < n; ++i) {
        if (!coordsys::IsFiniteSet(a[i]) || !coordsys::IsFiniteSet(b[i])
            || !coordsys::IsFiniteSet(c[i])) {
            ok[i] = 0;
        }
    }
}

}  // namespace

bool DatumToGrid(const CoordSysDefinition& system,
                 const CoordSysOperations& operations,
                 double latitude,
                 double longitude,
                 double height,
                 double& northing,
                 double& easting,
                 double& gridHeight)
{
    if (system.kind != CtCoordinateSystem::Kind::Projected || !ValidGeographic(latitude, longitude)
        || !coordsys::IsUnsetOrFinite(height)) {
        return false;
    }
    const CoordSysDefinition& plain = Plain(system);
    // PROJ's order, longitude first, in the unit of the system's angles.
    double e = longitude / plain.angleUnit;
    double n = latitude / plain.angleUnit;
    // The projection is horizontal; the height skips it and goes to FinishGrid as given.
    double unused = 0.0;
    if (!Run(operations.Projection(), PJ_FWD, e, n, unused)) {
        return false;
    }
    return FinishGrid(system, n, e, height, northing, easting, gridHeight);
}

std::size_t Wgs84ToSystemMany(const CoordSysDefinition& system,
                              const CoordSysOperations& operations,
                              bool grid,
                              std::vector<double>& first,
                              std::vector<double>& second,
                              std::vector<double>& third)
{
    // The first vector sets the count. A shorter third one is padded with unset heights, and
    // longer ones are cut.
    const std::size_t count = first.size();
    second.resize(count, kUnset);
    third.resize(count, kUnset);
    const CoordSysDefinition& plain = Plain(system);
    const bool shift = !IsWgs84Datum(plain);
    // A geographic system has no grid, so nothing converts.
    if (grid && system.kind != CtCoordinateSystem::Kind::Projected) {
        std::fill(first.begin(), first.end(), kUnset);
        std::fill(second.begin(), second.end(), kUnset);
        std::fill(third.begin(), third.end(), kUnset);
        return 0;
    }
    // The places that may convert, packed: PROJ's x the longitude, y the
    // latitude, in the units of each step.
    std::vector<std::size_t> at;
    at.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Far outside a projection's area its series give numbers without
        // an error: such a place does not convert to the grid.
        if (ValidGeographic(first[i], second[i]) && coordsys::IsUnsetOrFinite(third[i])
            && (!grid || InAreaOfUse(system, first[i], second[i]))) {
            // Remembers where a packed place came from: if index 1 of three is left out, `at` is
            // {0, 2} and packed result 1 goes back to index 2.
            at.push_back(i);
        }
    }
    const std::size_t n = at.size();
    std::vector<double> x(n);
    std::vector<double> y(n);
    std::vector<double> z(n);
    std::vector<std::uint8_t> ok(n, 1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = at[k];
        x[k] = second[i] / kDegree;
        y[k] = first[i] / kDegree;
        z[k] = IsSet(third[i]) ? third[i] : 0.0;
    }
    double unit = kDegree;  // of x and y as they stand
    // After the shift the angles stand in the system's own unit; without it they are still in
    // degrees.
    if (shift) {
        RunMany(operations.Datum(), PJ_FWD, x, y, z, ok);
        unit = plain.angleUnit;
    }
    std::vector<double> heights(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double given = third[at[k]];
        // The heights are set aside now because the projection step below overwrites z. An unset
        // height stays unset, although 0 went through the shift in its place.
        heights[k] = IsSet(given) ? (shift ? z[k] : given) : kUnset;
    }
    if (grid) {
        // The projection takes the datum's angles in its own unit.
        for (std::size_t k = 0; k < n; ++k) {
            const double longitude = x[k] * unit;
            const double latitude = y[k] * unit;
            if (ok[k] != 0 && !ValidGeographic(latitude, longitude)) {
                ok[k] = 0;
            }
            // A failed place gets 0 in place of a possibly non-finite value, since PROJ still runs
            // the whole array; its cleared `ok` keeps the result from being used.
            x[k] = ok[k] != 0 ? longitude / plain.angleUnit : 0.0;
            y[k] = ok[k] != 0 ? latitude / plain.angleUnit : 0.0;
            z[k] = 0.0;
        }
        RunMany(operations.Projection(), PJ_FWD, x, y, z, ok);
    }
    // The inputs have been copied out by now. Unsetting everything first means that places left
    // out of `at`, or failed on the way, need no further handling.
    std::fill(first.begin(), first.end(), kUnset);
    std::fill(second.begin(), second.end(), kUnset);
    std::fill(third.begin(), third.end(), kUnset);
    std::size_t converted = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (ok[k] == 0) {
            continue;
        }
        const std::size_t i = at[k];
        if (grid) {
            // y holds the northing and x the easting. FinishGrid writes nothing when it fails, so
            // such a place stays unset and uncounted.
            if (!FinishGrid(system, y[k], x[k], heights[k], first[i], second[i], third[i])) {
                continue;
            }
        } else {
            first[i] = y[k] * unit;
            second[i] = x[k] * unit;
            third[i] = heights[k];
        }
        ++converted;
    }
    return converted;
}

bool GridToDatum(const CoordSysDefinition& system,
                 const CoordSysOperations& operations,
                 double northing,
                 double easting,
                 double gridHeight,
                 double& latitude,
                 double& longitude,
                 double& height)
{
    if (system.kind != CtCoordinateSystem::Kind::Projected || !coordsys::IsFiniteSet(northing)
        || !coordsys::IsFiniteSet(easting) || !coordsys::IsUnsetOrFinite(gridHeight)) {
        return false;
    }
    const CoordSysDefinition& plain = Plain(system);
    double x = northing;
    double y = easting;
    double z = gridHeight;
    if (system.IsLocalSite()) {
        const LocalSiteParameters& p = system.parameters;
        // The plane is defined on the transformed coordinates, so the height
        // comes back first, then the similarity is undone.
        if (p.HasVertical() && IsSet(z)) {
            z -=
                p.verticalShift + p.slopeX * (x - p.planeOriginX) + p.slopeY * (y - p.planeOriginY);
        }
        if (p.HasHorizontal()) {
            // The inverse of the similarity in FinishGrid: translation off first, then turned back
            // and divided by the scale. With the values used there, (100, 210) has dx 0 and dy 10
            // and returns to (110, 200). A scale of 0 gives non-finite values, which the check
            // below refuses.
            const double c = std::cos(p.rotation) / p.scale;
            const double s = std::sin(p.rotation) / p.scale;
            const double dx = x - p.translationX - p.originX;
            const double dy = y - p.translationY - p.originY;
            x = p.originX + c * dx + s * dy;
            y = p.originY + c * dy - s * dx;
        }
        if (!coordsys::IsFiniteSet(x) || !coordsys::IsFiniteSet(y)
            || !coordsys::IsUnsetOrFinite(z)) {
            return false;
        }
    }
    const double gridEasting = y / plain.gridUnit;
    const double gridNorthing = x / plain.gridUnit;
    double e = gridEasting;
    double n = gridNorthing;
    double unused = 0.0;
    PJ* projection = operations.Projection();
    // An inverse that lands beyond a pole is refused before the round trip is tried.
    if (!Run(projection, PJ_INV, e, n, unused)
        || std::fabs(n * plain.angleUnit) > std::numbers::pi / 2.0) {
        return false;
    }
    // Outside a projection's domain the inverse series give a place without
    // an error; such a place does not come back to the grid it came from.
    double checkEasting = e;
    double checkNorthing = n;
    // The tolerance grows with the coordinate: an easting of 500000 may differ by about 0.0005
    // grid units, one near 0 by 1e-9. The added 1 keeps it from shrinking to zero at the axes.
    if (!Run(projection, PJ_FWD, checkEasting, checkNorthing, unused)
        || std::fabs(checkEasting - gridEasting) > kGridTolerance * (1.0 + std::fabs(gridEasting))
        || std::fabs(checkNorthing - gridNorthing)
               > kGridTolerance * (1.0 + std::fabs(gridNorthing))) {
        return false;
    }
    latitude = n * plain.angleUnit;
    longitude = e * plain.angleUnit;
    height = z;
    return true;
}

// Unlike the datum shift, this needs a height, since X, Y and Z depend on it. Latitude, longitude
// and height 0 give x = 6378137, the semi-major axis, with y and z 0.
bool Wgs84ToCartesian(double latitude,
                      double longitude,
                      double height,
                      double& x,
                      double& y,
                      double& z)
{
    if (!ValidGeographic(latitude, longitude) || !coordsys::IsFiniteSet(height)) {
        return false;
    }
    double a = longitude;
    double b = latitude;
    double c = height;
    const ProjHandle cartesian = Operation(0, Op::Cartesian, nullptr);
    if (!Run(cartesian.get(), PJ_FWD, a, b, c)) {
        return false;
    }
    x = a;
    y = b;
    z = c;
    return true;
}

bool CartesianToWgs84(double x,
                      double y,
                      double z,
                      double& latitude,
                      double& longitude,
                      double& height)
{
    if (!coordsys::IsFiniteSet(x) || !coordsys::IsFiniteSet(y) || !coordsys::IsFiniteSet(z)) {
        return false;
    }
    double a = x;
    double b = y;
    double c = z;
    const ProjHandle cartesian = Operation(0, Op::Cartesian, nullptr);
    if (!Run(cartesian.get(), PJ_INV, a, b, c)) {
        return false;
    }
    // The inverse answers longitude first, in radians, so no scaling follows.
    longitude = a;
    latitude = b;
    height = c;
    return true;
}

bool GeoidHeight(double latitude, double longitude, double& geoidHeight)
{
    if (!ValidGeographic(latitude, longitude)) {
        return false;
    }
    // Degrees here, because the geoid operation is made from EPSG systems, unlike the
    // Earth-centred one.
    double lon = longitude / kDegree;
    double lat = latitude / kDegree;
    double h = 0.0;
    const ProjHandle geoid = Operation(0, Op::Geoid, nullptr);
    if (!Run(geoid.get(), PJ_FWD, lon, lat, h)) {
        return false;
    }
    // Where the geoid lies 47 m above the ellipsoid, height 0 comes out as -47 and the answer is
    // 47.
    geoidHeight = -h;  // orthometric height of a point on the ellipsoid
    return true;
}

// Asks for the operation itself: MakeGeoid gives null when no candidate applies a real model, so
// no separate look for a grid file is needed.
bool IsGeoidAvailable()
{
    return Operation(0, Op::Geoid, nullptr) != nullptr;
}

bool InAreaOfUse(const CoordSysDefinition& system, double latitude, double longitude)
{
    if (!ValidGeographic(latitude, longitude)) {
        return false;
    }
    const CoordSysDefinition& plain = Plain(system);
    // A geographic system, or one whose area is not known, takes every valid place. A local site
    // is judged by the area of its base.
    if (plain.kind == CtCoordinateSystem::Kind::Geographic || !plain.hasArea) {
        return true;
    }
    return InArea(plain.west, plain.south, plain.east, plain.north, latitude / kDegree,
                  longitude / kDegree, kAreaMargin);
}

bool InArea(double west,
            double south,
            double east,
            double north,
            double latitude,
            double longitude,
            double margin)
{
    if (latitude < south - margin || latitude > north + margin) {
        return false;
    }
    if (east < west) {
        east += 360.0;  // the area crosses the antimeridian
    }
    // The widened area goes right round, so the latitude test above has decided: from -180 to 180
    // with a margin of 3 it spans 366 degrees.
    if (east - west + 2.0 * margin >= 360.0) {
        return true;
    }
    // Longitude relative to the western edge less the margin, in [0, 360).
    const double start = west - margin;
    // fmod keeps the sign of its input, so 360 is added and the remainder taken again. For west
    // 177, east -177 (now 183) and margin 3, start is 174 and the limit 12: longitude -175 gives
    // 11 and is inside, 170 gives 356 and is outside.
    const double relative = std::fmod(std::fmod(longitude - start, 360.0) + 360.0, 360.0);
    return relative <= east + margin - start;
}

}  // namespace coordsys

// Fills the object with the operations for a system on the calling thread; null empties it. Call
// it before converting with another system or on another thread.
void CoordSysOperations::Hold(const CoordSysDefinition* system)
{
    if (system == nullptr) {
        *this = CoordSysOperations();
        return;
    }
    const CoordSysDefinition& plain = Plain(*system);
    const CtProjContext& context = CtProjContext::ForThisThread();
    // PROJ objects belong to the context of one thread, so the same serial is not enough: handles
    // from another thread's context are fetched anew. An empty handle counts as a match, so a
    // system that needs no shift or no projection is not looked up again on each call.
    if (m_serial == plain.serial && (!m_datum || context.Owns(m_datum))
        && (!m_projection || context.Owns(m_projection))) {
        return;
    }
    // The serial is the base's for a local site, so sites on the same base share their operations.
    m_serial = plain.serial;
    m_datum =
        IsWgs84Datum(plain) ? ProjHandle() : Operation(plain.serial, Op::DatumFromWgs84, &plain);
    // Without a projected system the handle stays empty, and Run answers false on it.
    m_projection = plain.kind == CtCoordinateSystem::Kind::Projected
                       ? Operation(plain.serial, Op::Projection, &plain)
                       : ProjHandle();
}
