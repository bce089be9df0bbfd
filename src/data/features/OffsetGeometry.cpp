/*
 * Moves points by an offset on the ellipsoid. OffsetPoint and OffsetPointAlong differ just in the
 * azimuth they choose, north or the direction between two points, and both leave the move to
 * OffsetPointWithAzimuth.
 */
#include "data/features/OffsetGeometry.h"

#include "comui/coord/CoordinateSystem.h"
#include "data/rvx/RVXOffsetRecord.h"

#include <cmath>
#include <numbers>

namespace {

// fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -pi/2
// becomes 3pi/2.
double NormaliseAngle(double angle)
{
    if (!std::isfinite(angle)) {
        return angle;
    }
    double normal = std::fmod(angle, 2.0 * std::numbers::pi);
    if (normal < 0.0) {
        normal += 2.0 * std::numbers::pi;
    }
    return normal;
}

}  // namespace

bool OffsetPointWithAzimuth(tPoint3& position,
                            const tOffsetVector& offset,
                            double azimuth,
                            const CtCoordinateSystem& system)
{
    // Results go to locals first, so a failed computation leaves the position as it was.
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    if (!system.GeodeticForward3D(position.x, position.y, position.z,
                                  NormaliseAngle(azimuth + offset.relativeBearing), offset.zenith,
                                  offset.distance, latitude, longitude, height)) {
        return false;
    }
    position = {latitude, longitude, height};
    return true;
}

void OffsetRecordToSlopeVector(tOffsetVector& vector, const tRVXOffsetRecord& record)
{
    vector.distance = record.GetSlopeDistance();
    vector.relativeBearing = record.GetBearing();
    // Inclination is measured from level and zenith from the vertical: an inclination of 0 gives
    // pi/2.
    vector.zenith = NormaliseAngle(std::numbers::pi / 2.0 - record.GetInclination());
}

bool OffsetPoint(tPoint3& position, const tOffsetVector& offset, const CtCoordinateSystem& system)
{
    return OffsetPointWithAzimuth(position, offset, 0.0, system);
}

bool OffsetPointAlong(tPoint3& position,
                      const tOffsetVector& offset,
                      const tPoint3& from,
                      const tPoint3& to,
                      const CtCoordinateSystem& system)
{
    double distance = 0.0;
    double azimuth = 0.0;
    double backAzimuth = 0.0;
    // Coinciding points have no direction. Written as !(distance > 0.0), the test also rejects a
    // distance that is not a number.
    if (!system.GeodeticInverse(from.x, from.y, to.x, to.y, distance, azimuth, backAzimuth)
        || !(distance > 0.0)) {
        return false;
    }
    return OffsetPointWithAzimuth(position, offset, azimuth, system);
}
