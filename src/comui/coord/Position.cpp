/*
 * Keeps one place as WGS 84 angles and heights and converts it to and from the forms of its
 * coordinate system. Setters convert their input to WGS 84 and end in Store, which checks and
 * normalises it; getters convert copies of the stored values, so reading leaves the position as it
 * was. The public calls for system forms create a CoordSysOperations and pass it to the private
 * overloads, where the definition is held before the conversions run. A failed setter leaves the
 * place unset, and a failed triple getter unsets its outputs.
 */
#include "comui/coord/Position.h"

#include "comui/coord/CoordSysDefinition.h"
#include "comui/coord/CoordSysOperations.h"
#include "comui/coord/CoordValue.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

void Unset3(double& a, double& b, double& c)
{
    a = kUnset;
    b = kUnset;
    c = kUnset;
}

}  // namespace

CtPosition::CtPosition(CtCoordinateSystem system)
    : m_system(std::move(system))
{}

void CtPosition::Clear()
{
    m_latitude = kUnset;
    m_longitude = kUnset;
    m_height = kUnset;
    m_secondHeight = kUnset;
}

// The common end of the successful setter paths. It clears first, so a rejected value cannot leave
// parts of the former place behind. Both heights may be unset, but latitude and longitude must be
// given.
bool CtPosition::Store(double latitude, double longitude, double height, double secondHeight)
{
    Clear();
    if (!coordsys::IsValidLatitude(latitude) || !coordsys::IsFiniteSet(longitude)
        || !coordsys::IsUnsetOrFinite(height) || !coordsys::IsUnsetOrFinite(secondHeight)) {
        return false;
    }
    // Longitude into (−π, π].
    double lon = std::remainder(longitude, 2.0 * std::numbers::pi);
    // remainder gives −π as well as π; moving the lower end keeps one value for the antimeridian.
    // An input of 3π/2 becomes −π/2, and −π becomes π.
    if (lon <= -std::numbers::pi) {
        lon += 2.0 * std::numbers::pi;
    }
    // A height given only above sea level gives the ellipsoidal one through
    // the geoid, when there is one.
    if (!::IsSet(height) && ::IsSet(secondHeight)) {
        double geoid = 0.0;
        // Ellipsoidal height is the height above sea level plus the geoid height: 100 m with a
        // geoid at 47 m gives 147 m. If the lookup fails, the height stays unset and the place is
        // still stored. The opposite case is not filled in here; GetSecondHeight works it out on
        // request.
        if (coordsys::GeoidHeight(latitude, lon, geoid)) {
            height = secondHeight + geoid;
        }
    }
    m_latitude = latitude;
    m_longitude = lon;
    m_height = height;
    m_secondHeight = secondHeight;
    return true;
}

bool CtPosition::HasLatLong() const
{
    CoordSysOperations operations;
    return Has(operations, Form::SystemLatLongHeight);
}

bool CtPosition::HasGrid() const
{
    CoordSysOperations operations;
    return Has(operations, Form::Grid);
}

// Availability is found by doing the whole conversion and dropping the numbers, so it costs as
// much as Get.
bool CtPosition::Has(CoordSysOperations& operations, Form form) const
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    return Get(operations, form, a, b, c);
}

bool CtPosition::IsValidInSystem() const
{
    CoordSysOperations operations;
    return IsValidInSystem(operations);
}

bool CtPosition::IsValidInSystem(CoordSysOperations& operations) const
{
    const CoordSysDefinition* definition = m_system.GetDefinition();
    if (definition == nullptr || !IsSet()) {
        return false;
    }
    operations.Hold(definition);
    // Copies, because Wgs84ToDatum overwrites its arguments. The height is 0 instead of the stored
    // one, which may be unset: validity is a matter of the place alone.
    double latitude = m_latitude;
    double longitude = m_longitude;
    double height = 0.0;
    // The area of use is tested with the stored WGS 84 angles, before the change of datum.
    if (!coordsys::InAreaOfUse(*definition, m_latitude, m_longitude)
        || !coordsys::Wgs84ToDatum(*definition, operations, latitude, longitude, height)) {
        return false;
    }
    // A geographic system has no grid to go through, so a working datum conversion is enough.
    if (m_system.IsGeographic()) {
        return true;
    }
    // A projected place must come back from the grid where it went in: far
    // outside a projection's zone the series break down without an error.
    double northing = 0.0;
    double easting = 0.0;
    double gridHeight = 0.0;
    double backLatitude = 0.0;
    double backLongitude = 0.0;
    double backHeight = 0.0;
    if (!coordsys::DatumToGrid(*definition, operations, latitude, longitude, height, northing,
                               easting, gridHeight)
        || !coordsys::GridToDatum(*definition, operations, northing, easting, gridHeight,
                                  backLatitude, backLongitude, backHeight)) {
        return false;
    }
    // Compared by distance, not by angles: at a pole every longitude is the
    // same place, and the inverse projection gives one of its own choosing.
    constexpr double kTolerance = 1e-9;  // radians of a great circle, about 6 mm
    // remainder makes longitudes on both sides of ±π close neighbours: π against −π differs by 0,
    // not 2π. The cosine turns the angle into a distance, which shrinks to nearly nothing at a
    // pole.
    const double eastward =
        std::remainder(backLongitude - longitude, 2.0 * std::numbers::pi) * std::cos(latitude);
    // A NaN from the inverse projection fails these comparisons and so counts as invalid.
    return std::fabs(backLatitude - latitude) < kTolerance && std::fabs(eastward) < kTolerance;
}

bool CtPosition::SetLatLongHeight(double latitude,
                                  double longitude,
                                  double height,
                                  double secondHeight)
{
    return Store(latitude, longitude, height, secondHeight);
}

bool CtPosition::SetCartesian(double x, double y, double z)
{
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    if (!coordsys::CartesianToWgs84(x, y, z, latitude, longitude, height)) {
        // Store, which would clear the former place, is not reached on this path.
        Clear();
        return false;
    }
    return Store(latitude, longitude, height, kUnset);
}

bool CtPosition::SetSystemLatLongHeight(double latitude,
                                        double longitude,
                                        double height,
                                        double secondHeight)
{
    CoordSysOperations operations;
    return Set(operations, Form::SystemLatLongHeight, latitude, longitude, height, secondHeight);
}

// The second height comes before the system's own height here, while Set takes the system's height
// as the third value of the triple; the call below therefore swaps the two.
bool CtPosition::SetGrid(double northing, double easting, double secondHeight, double height)
{
    CoordSysOperations operations;
    return Set(operations, Form::Grid, northing, easting, height, secondHeight);
}

bool CtPosition::Set(Form form, double a, double b, double c, double otherHeight)
{
    CoordSysOperations operations;
    return Set(operations, form, a, b, c, otherHeight);
}

// Grid input goes from grid to datum to WGS 84, and SystemLatLongHeight joins at the second step.
// In both, c is the height that is converted along with the place, and otherHeight goes
// unconverted to Store as the second height.
bool CtPosition::Set(CoordSysOperations& operations,
                     Form form,
                     double a,
                     double b,
                     double c,
                     double otherHeight)
{
    // The two WGS 84 forms return at once and need no coordinate system. Cartesian ignores
    // otherHeight.
    switch (form) {
    case Form::LatLongHeight:
        return SetLatLongHeight(a, b, c, otherHeight);
    case Form::Cartesian:
        return SetCartesian(a, b, c);
    case Form::SystemLatLongHeight:
    case Form::Grid:
        break;
    }
    const CoordSysDefinition* definition = m_system.GetDefinition();
    operations.Hold(definition);
    // These starting values serve SystemLatLongHeight as they are; for Grid the conversion
    // replaces them.
    double latitude = a;
    double longitude = b;
    double height = c;
    if (form == Form::Grid) {
        if (definition == nullptr || !coordsys::IsUnsetOrFinite(c)
            || !coordsys::GridToDatum(*definition, operations, a, b, c, latitude, longitude,
                                      height)) {
            Clear();
            return false;
        }
    } else if (form != Form::SystemLatLongHeight) {
        // A Form cast from a number without an enumerator, such as 3, passes the switch and is
        // turned away here.
        Clear();
        return false;
    }
    // For SystemLatLongHeight this is the first test of the definition, so it must stay ahead of
    // the dereference.
    if (definition == nullptr || !coordsys::IsUnsetOrFinite(height)
        || !coordsys::DatumToWgs84(*definition, operations, latitude, longitude, height)) {
        Clear();
        return false;
    }
    return Store(latitude, longitude, height, otherHeight);
}

// True means that there is a place; the height can still be unset, and the caller has to test it.
bool CtPosition::GetLatLongHeight(double& latitude, double& longitude, double& height) const
{
    if (!IsSet()) {
        Unset3(latitude, longitude, height);
        return false;
    }
    latitude = m_latitude;
    longitude = m_longitude;
    height = m_height;
    return true;
}

bool CtPosition::GetCartesian(double& x, double& y, double& z) const
{
    // Earth-centred coordinates need a height: without one the place is
    // taken on the ellipsoid.
    if (!IsSet()
        || !coordsys::Wgs84ToCartesian(m_latitude, m_longitude, ::IsSet(m_height) ? m_height : 0.0,
                                       x, y, z)) {
        // Also replaces anything a failed conversion may have written to the outputs.
        Unset3(x, y, z);
        return false;
    }
    return true;
}

bool CtPosition::GetSystemLatLongHeight(double& latitude, double& longitude, double& height) const
{
    CoordSysOperations operations;
    return Get(operations, Form::SystemLatLongHeight, latitude, longitude, height);
}

bool CtPosition::GetGrid(double& northing, double& easting, double& height) const
{
    CoordSysOperations operations;
    return Get(operations, Form::Grid, northing, easting, height);
}

bool CtPosition::Get(Form form, double& a, double& b, double& c) const
{
    CoordSysOperations operations;
    return Get(operations, form, a, b, c);
}

bool CtPosition::Get(CoordSysOperations& operations,
                     Form form,
                     double& a,
                     double& b,
                     double& c) const
{
    switch (form) {
    case Form::LatLongHeight:
        return GetLatLongHeight(a, b, c);
    case Form::Cartesian:
        return GetCartesian(a, b, c);
    case Form::SystemLatLongHeight:
    case Form::Grid:
        break;
    }
    const CoordSysDefinition* definition = m_system.GetDefinition();
    operations.Hold(definition);
    // Working copies: the conversions below write their results over them. An unset height is
    // passed on as it is, not taken as 0 as in GetCartesian.
    double latitude = m_latitude;
    double longitude = m_longitude;
    double height = m_height;
    const bool grid = form == Form::Grid;
    // The order matters: the definition and the place are tested before use, and the datum step
    // must precede the grid step, which works on its results. A grid asked of a geographic system
    // fails before a conversion is tried.
    if (definition == nullptr || !IsSet() || (grid && m_system.IsGeographic())
        || (!grid && form != Form::SystemLatLongHeight)
        || !coordsys::Wgs84ToDatum(*definition, operations, latitude, longitude, height)
        || (grid
            && !coordsys::DatumToGrid(*definition, operations, latitude, longitude, height,
                                      latitude, longitude, height))) {
        Unset3(a, b, c);
        return false;
    }
    // After the grid step latitude holds the northing and longitude the easting, so the same
    // assignments serve both forms.
    a = latitude;
    b = longitude;
    c = height;
    return true;
}

double CtPosition::GetSecondHeight() const
{
    // A second height that was given is returned unchanged, even when the ellipsoidal height would
    // lead to another value. The :: is needed because the member IsSet hides the free function.
    if (::IsSet(m_secondHeight)) {
        return m_secondHeight;
    }
    double geoid = 0.0;
    // The reverse of the step in Store: 147 m above the ellipsoid with a geoid at 47 m gives 100
    // m. The result is not kept, so each call looks up the geoid again.
    if (IsSet() && ::IsSet(m_height) && coordsys::GeoidHeight(m_latitude, m_longitude, geoid)) {
        return m_height - geoid;
    }
    return kUnset;
}

bool CtPosition::IsGeoidAvailable()
{
    return coordsys::IsGeoidAvailable();
}
