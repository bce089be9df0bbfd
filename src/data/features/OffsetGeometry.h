#pragma once

#include "core/values/Point3.h"

class CtCoordinateSystem;
class tRVXOffsetRecord;

/// An offset as the geodetic computations take it: the slope distance
/// (metres), the bearing (radians, added to a direction of travel or to
/// north; pi/2 puts the result on the right, 3pi/2 on the left) and the
/// zenith angle (radians from the vertical; pi/2 is level).
struct tOffsetVector
{
    double distance = 0.0;
    double relativeBearing = 0.0;
    double zenith = 0.0;
};

/// The offset of a feature's offset record: its slope distance, its bearing
/// and pi/2 minus its inclination, brought into [0, 2pi).
void OffsetRecordToSlopeVector(tOffsetVector& vector, const tRVXOffsetRecord& record);

/// Moves a position (x latitude, y longitude in radians, z height in metres
/// or 1e308) by the offset with the bearing taken from north, on the
/// system's ellipsoid. False, and the position unchanged, when the
/// computation fails.
[[nodiscard]] bool OffsetPoint(tPoint3& position,
                               const tOffsetVector& offset,
                               const CtCoordinateSystem& system);

/// Moves a position by the offset with the bearing taken from an azimuth
/// (radians clockwise from north). False, and the position unchanged, when
/// the computation fails.
[[nodiscard]] bool OffsetPointWithAzimuth(tPoint3& position,
                                          const tOffsetVector& offset,
                                          double azimuth,
                                          const CtCoordinateSystem& system);

/// Moves a position by the offset with the bearing taken from the geodetic
/// azimuth from `from` to `to`. False, and the position unchanged, when the
/// azimuth cannot be computed, the two are the same place, or the move fails.
[[nodiscard]] bool OffsetPointAlong(tPoint3& position,
                                    const tOffsetVector& offset,
                                    const tPoint3& from,
                                    const tPoint3& to,
                                    const CtCoordinateSystem& system);
