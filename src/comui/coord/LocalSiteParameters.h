#pragma once

#include "comui/coord/CoordValue.h"

/// The eleven parameters of a local-site calibration, in the order the
/// calibration produces them. Coordinates are grid values of the base system
/// in metres with the library's triple order: the first coordinate is the
/// northing, the second the easting.
///
/// Horizontal, with C = scale·cos(rotation) and S = scale·sin(rotation):
///   x' = translationX + originX + C·(x − originX) − S·(y − originY)
///   y' = translationY + originY + C·(y − originY) + S·(x − originX)
/// Vertical, on the horizontally transformed point:
///   z' = z + verticalShift + slopeX·(x' − planeOriginX) + slopeY·(y' − planeOriginY)
struct LocalSiteParameters
{
    double translationX = kUnset;
    double translationY = kUnset;
    double rotation = kUnset;
    double scale = kUnset;
    double originX = kUnset;
    double originY = kUnset;
    double verticalShift = kUnset;
    double slopeX = kUnset;
    double slopeY = kUnset;
    double planeOriginX = kUnset;
    double planeOriginY = kUnset;

    /// The horizontal part is usable: shifts, origin and rotation finite and
    /// set, and a finite scale that is not 0.
    [[nodiscard]] bool HasHorizontal() const
    {
        return coordsys::IsFiniteSet(translationX) && coordsys::IsFiniteSet(translationY)
               && coordsys::IsFiniteSet(rotation) && coordsys::IsFiniteSet(scale)
               && coordsys::IsFiniteSet(originX) && coordsys::IsFiniteSet(originY) && scale != 0.0;
    }

    /// The vertical part is usable: shift, both slopes and the plane origin.
    [[nodiscard]] bool HasVertical() const
    {
        return coordsys::IsFiniteSet(verticalShift) && coordsys::IsFiniteSet(slopeX)
               && coordsys::IsFiniteSet(slopeY) && coordsys::IsFiniteSet(planeOriginX)
               && coordsys::IsFiniteSet(planeOriginY);
    }

    /// Each part is either usable or wholly unset (left out), and at least
    /// one part is usable. A part with some values missing or not finite is
    /// damaged.
    [[nodiscard]] bool IsValid() const
    {
        const bool horizontalAbsent = !IsSet(translationX) && !IsSet(translationY)
                                      && !IsSet(rotation) && !IsSet(scale) && !IsSet(originX)
                                      && !IsSet(originY);
        const bool verticalAbsent = !IsSet(verticalShift) && !IsSet(slopeX) && !IsSet(slopeY)
                                    && !IsSet(planeOriginX) && !IsSet(planeOriginY);
        return (HasHorizontal() || horizontalAbsent) && (HasVertical() || verticalAbsent)
               && (HasHorizontal() || HasVertical());
    }

    bool operator==(const LocalSiteParameters&) const = default;
};
