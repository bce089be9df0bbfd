#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "comui/coord/PositionConverter.h"

#include <memory>

/// Grid results beyond this magnitude (northing or easting) count as failed
/// conversions.
inline constexpr double kMaxGridMagnitude = 2.5e8;

/// The converter input that a point of a map takes when it is checked or
/// turned into grid coordinates: the grid triple (northing, easting, height)
/// with height 0. SourcePointToGrid and IsPointValidInSystem both go through
/// it, so that a point one accepts the other converts.
inline constexpr CtPosition::Form kMapInputForm = CtPosition::Form::Grid;

/// A reusable conversion of display coordinates (x the easting or longitude,
/// y the northing or latitude, angles in radians) from a source system to a
/// target system. Both systems are owned copies; the converters over them are
/// made on first use. A failed conversion changes nothing and answers false.
/// User-interface thread.
class tCoordTransform
{
public:
    tCoordTransform(const CtCoordinateSystem& source, const CtCoordinateSystem& target);
    ~tCoordTransform();

    tCoordTransform(const tCoordTransform&) = delete;
    tCoordTransform& operator=(const tCoordTransform&) = delete;

    /// Copies the new system and drops that side's converter.
    void SetSource(const CtCoordinateSystem& system);
    void SetTarget(const CtCoordinateSystem& system);

    [[nodiscard]] const CtCoordinateSystem& GetSource() const { return m_source; }
    [[nodiscard]] const CtCoordinateSystem& GetTarget() const { return m_target; }

    /// Both systems are defined.
    [[nodiscard]] bool IsValid() const;
    /// The source equals the target.
    [[nodiscard]] bool IsIdentity() const;

    /// The source accepts the point (x, y set and convertible).
    [[nodiscard]] bool CanTransformPoint(double x, double y);
    /// Both corners pass CanTransformPoint.
    [[nodiscard]] bool CanTransformRect(double x1, double y1, double x2, double y2);

    /// Converts (x, y) in place (height 0); unchanged on failure.
    [[nodiscard]] bool TransformPoint(double& x, double& y);
    /// Converts (x, y, z) in place; the source height is not used, the
    /// target's is given. Unchanged on failure.
    [[nodiscard]] bool TransformPosition(double& x, double& y, double& z);

    /// For a projected source: the map point (x, y) becomes the source's grid
    /// (easting, northing) when it converts. Nothing for a geographic source.
    void SourcePointToGrid(double& x, double& y);

    /// Drops both converters; they are made again on next use.
    void ResetConverters();

private:
    CtPositionConverter& SourceConverter();
    CtPositionConverter& TargetConverter();
    /// The source converter takes the display point; false when it refuses.
    bool SetSourcePoint(double x, double y);

    CtCoordinateSystem m_source;
    CtCoordinateSystem m_target;
    std::unique_ptr<CtPositionConverter> m_sourceConverter;
    std::unique_ptr<CtPositionConverter> m_targetConverter;
};

/// How a longitude x and latitude y are given: 2 radians (|y| < 1.1·π/2 and
/// |x| < 1.1·2π), else 1 degrees (|y| < 99 and |x| < 396), else 3 (neither).
[[nodiscard]] int ClassifyLatLon(double x, double y);
/// The same for two pairs: each test must hold for both.
[[nodiscard]] int ClassifyLatLonPairs(double x1, double y1, double x2, double y2);
/// Multiplies both values by π/180.
void DegreesToRadians2(double& a, double& b);
/// (x longitude, y latitude, radians, on the system's datum) to the system's
/// display coordinates in place. False, with x and y unchanged, when the
/// point does not convert or a grid result is beyond the limit.
[[nodiscard]] bool ConvertToSystemCoords(const CtCoordinateSystem& system, double& x, double& y);
/// Both corners of an extent (west below east) as ConvertToSystemCoords
/// converts them; a geographic west corner that wrapped to the east (-180
/// degrees coming back as +180) is put back one turn west. False, with the
/// corners unchanged, when either does not convert.
[[nodiscard]] bool ConvertCornersToSystemCoords(const CtCoordinateSystem& system,
                                                double& x1,
                                                double& y1,
                                                double& x2,
                                                double& y2);
/// Geographic system: the pair classifies as radians or degrees. Projected:
/// the map point lies in the system's area of use.
[[nodiscard]] bool IsPointValidInSystem(const CtCoordinateSystem& system, double x, double y);
/// Both grid values lie within the limit.
[[nodiscard]] bool IsGridWithinLimit(double northing, double easting);
