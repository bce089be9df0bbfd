/*
 * Converts points between two coordinate systems by way of latitude, longitude and height. A
 * display point goes into the source converter, comes out in the LatLongHeight form, goes into the
 * target converter and is read back in the target's display form. The converters hold the point
 * between calls, so each read must follow its own Set. The free functions work on one system with
 * a converter of their own, or with none, and share the same input and limit checks.
 */
#include "core/geo/CoordTransform.h"

#include <cmath>
#include <numbers>

namespace {

bool IsUsable(double value)
{
    // Both tests are needed: the unset marker 1e308 is itself a finite double.
    return IsSet(value) && std::isfinite(value);
}

/// The converter takes display coordinates in its system's own form:
/// latitude and longitude of its datum, or grid coordinates.
bool SetDisplayPoint(CtPositionConverter& converter, double x, double y, double z)
{
    if (!IsUsable(x) || !IsUsable(y)) {
        return false;
    }
    const CtPosition::Form form = converter.GetCoordinateSystem().IsGeographic()
                                      ? CtPosition::Form::SystemLatLongHeight
                                      : CtPosition::Form::Grid;
    // The converter takes the northing or latitude first, so y goes before x. GetDisplayPoint
    // swaps them back.
    return converter.Set(form, y, x, z);
}

/// The converter's place as display coordinates of its system; x, y and z
/// change only on success.
bool GetDisplayPoint(const CtPositionConverter& converter, double& x, double& y, double& z)
{
    double a = kUnset;
    double b = kUnset;
    double c = kUnset;
    if (converter.GetCoordinateSystem().IsGeographic()) {
        if (!converter.Test(CtPositionConverter::Status::LatLong)
            || !converter.Get(CtPosition::Form::SystemLatLongHeight, a, b, c)) {
            return false;
        }
    } else {
        // The size limit applies to grid results only. A converter may answer with a huge number,
        // which counts here as a failure.
        if (!converter.Test(CtPositionConverter::Status::Grid)
            || !converter.Get(CtPosition::Form::Grid, a, b, c) || !IsGridWithinLimit(a, b)) {
            return false;
        }
    }
    x = b;
    y = a;
    z = c;
    return true;
}

}  // namespace

bool IsGridWithinLimit(double northing, double easting)
{
    // The limit itself still passes. A NaN fails the comparison and so counts as outside.
    return std::fabs(northing) <= kMaxGridMagnitude && std::fabs(easting) <= kMaxGridMagnitude;
}

tCoordTransform::tCoordTransform(const CtCoordinateSystem& source, const CtCoordinateSystem& target)
    : m_source(source)
    , m_target(target)
{}

tCoordTransform::~tCoordTransform() = default;

void tCoordTransform::SetSource(const CtCoordinateSystem& system)
{
    m_source = system;
    // The old converter was built over the previous system. Dropping it makes SourceConverter
    // build one from the new system at the next use.
    m_sourceConverter.reset();
}

void tCoordTransform::SetTarget(const CtCoordinateSystem& system)
{
    m_target = system;
    m_targetConverter.reset();
}

bool tCoordTransform::IsValid() const
{
    return m_source.IsDefined() && m_target.IsDefined();
}

bool tCoordTransform::IsIdentity() const
{
    return m_source.Equals(m_target);
}

// The reference holds only until SetSource or ResetConverters drops the converter, so fetch it
// again after either.
CtPositionConverter& tCoordTransform::SourceConverter()
{
    if (!m_sourceConverter) {
        m_sourceConverter = std::make_unique<CtPositionConverter>(m_source);
    }
    return *m_sourceConverter;
}

CtPositionConverter& tCoordTransform::TargetConverter()
{
    if (!m_targetConverter) {
        m_targetConverter = std::make_unique<CtPositionConverter>(m_target);
    }
    return *m_targetConverter;
}

bool tCoordTransform::SetSourcePoint(double x, double y)
{
    CtPositionConverter& source = SourceConverter();
    // Taking the point is not enough: the converter must also report it as accepted. The height is
    // passed as unset, which is why a caller's z has no influence.
    return SetDisplayPoint(source, x, y, kUnset)
           && source.Test(CtPositionConverter::Status::Accepted);
}

bool tCoordTransform::CanTransformPoint(double x, double y)
{
    if (!IsValid() || !IsSet(x) || !IsSet(y)) {
        return false;
    }
    // The check leaves the point in the source converter, replacing the one held before.
    return SetSourcePoint(x, y);
}

bool tCoordTransform::CanTransformRect(double x1, double y1, double x2, double y2)
{
    // Tests just the two corners given, not the other two or the area between them.
    return CanTransformPoint(x1, y1) && CanTransformPoint(x2, y2);
}

bool tCoordTransform::TransformPosition(double& x, double& y, double& z)
{
    // SetSourcePoint must come first, since the Get below reads the place it stored.
    if (!IsValid() || !SetSourcePoint(x, y)) {
        return false;
    }
    double latitude = kUnset;
    double longitude = kUnset;
    double height = kUnset;
    if (!SourceConverter().Get(CtPosition::Form::LatLongHeight, latitude, longitude, height)) {
        return false;
    }
    CtPositionConverter& target = TargetConverter();
    // x, y and z are still untouched here; GetDisplayPoint writes them as its last step, so a
    // refusal by the target keeps the caller's values.
    return target.Set(CtPosition::Form::LatLongHeight, latitude, longitude, height)
           && GetDisplayPoint(target, x, y, z);
}

bool tCoordTransform::TransformPoint(double& x, double& y)
{
    // Takes the target's height, which is then dropped.
    double z = 0.0;
    return TransformPosition(x, y, z);
}

void tCoordTransform::SourcePointToGrid(double& x, double& y)
{
    if (!m_source.IsDefined() || m_source.IsGeographic() || !IsUsable(x) || !IsUsable(y)) {
        return;
    }
    CtPositionConverter& source = SourceConverter();
    if (!source.Set(kMapInputForm, y, x, 0.0) || !source.Test(CtPositionConverter::Status::Grid)) {
        return;
    }
    // Read into locals so that x and y change together or not at all.
    double northing = kUnset;
    double easting = kUnset;
    double height = kUnset;
    if (source.Get(CtPosition::Form::Grid, northing, easting, height)) {
        x = easting;
        y = northing;
    }
}

void tCoordTransform::ResetConverters()
{
    m_sourceConverter.reset();
    m_targetConverter.reset();
}

int ClassifyLatLon(double x, double y)
{
    return ClassifyLatLonPairs(x, y, x, y);
}

int ClassifyLatLonPairs(double x1, double y1, double x2, double y2)
{
    constexpr double kRadianLatitude = 1.7278759594743864;  // 1.1·π/2
    constexpr double kRadianLongitude = 6.911503837897546;  // 1.1·2π
    constexpr double kDegreeLatitude = 1.1 * 90.0;
    constexpr double kDegreeLongitude = 1.1 * 360.0;
    const auto within = [&](double latitudeLimit, double longitudeLimit) {
        return std::fabs(y1) < latitudeLimit && std::fabs(x1) < longitudeLimit
               && std::fabs(y2) < latitudeLimit && std::fabs(x2) < longitudeLimit;
    };
    // Radians go first because their limits lie inside the degree limits; in the other order 2
    // could never be answered. Longitude 10 with latitude 50 fails here, as 50 is above 1.73, and
    // answers 1 below. Longitude 1 with latitude 1 answers 2 even if degrees were meant. A NaN
    // fails both tests and answers 3.
    if (within(kRadianLatitude, kRadianLongitude)) {
        return 2;
    }
    if (within(kDegreeLatitude, kDegreeLongitude)) {
        return 1;
    }
    return 3;
}

void DegreesToRadians2(double& a, double& b)
{
    a *= 0.017453292519943295;
    b *= 0.017453292519943295;
}

bool ConvertToSystemCoords(const CtCoordinateSystem& system, double& x, double& y)
{
    if (!system.IsDefined() || !IsUsable(x) || !IsUsable(y)) {
        return false;
    }
    CtPositionConverter converter(system);
    double height = kUnset;
    // On a geographic system the point comes back in radians, on a projected one as easting and
    // northing.
    return converter.Set(CtPosition::Form::SystemLatLongHeight, y, x, kUnset)
           && GetDisplayPoint(converter, x, y, height);
}

bool ConvertCornersToSystemCoords(const CtCoordinateSystem& system,
                                  double& x1,
                                  double& y1,
                                  double& x2,
                                  double& y2)
{
    // Works on copies, so that a failure at the second corner does not leave the first one
    // converted.
    double west = x1;
    double south = y1;
    double east = x2;
    double north = y2;
    if (!ConvertToSystemCoords(system, west, south)
        || !ConvertToSystemCoords(system, east, north)) {
        return false;
    }
    // Longitudes come back in (-pi, pi]: a west edge at -180 degrees turns
    // into +180 and would swallow the whole width.
    if (system.IsGeographic() && x1 < x2 && west >= east) {
        // With a west edge of -180 and an east edge of 10 degrees, west comes back as pi, which is
        // not below 0.1745, and one turn less makes it -pi. The x1 < x2 test leaves alone an
        // extent whose corners were not in west-to-east order on input.
        west -= 2.0 * std::numbers::pi;
    }
    x1 = west;
    y1 = south;
    x2 = east;
    y2 = north;
    return true;
}

bool IsPointValidInSystem(const CtCoordinateSystem& system, double x, double y)
{
    if (!system.IsDefined() || !IsUsable(x) || !IsUsable(y)) {
        return false;
    }
    if (system.IsGeographic()) {
        // A geographic system is judged by the size of the numbers alone; no converter is
        // involved.
        const int kind = ClassifyLatLon(x, y);
        return kind == 1 || kind == 2;
    }
    CtPositionConverter converter(system);
    return converter.Set(kMapInputForm, y, x, 0.0)
           && converter.Test(CtPositionConverter::Status::ValidInSystem);
}
