#pragma once

#include "core/values/Point3.h"
#include "data/features/OffsetGeometry.h"

#include <memory>

class CtCoordinateSystem;

/// The offset line of a line or area recorded at an offset from the path
/// travelled: fed the path's positions (x latitude, y longitude, z height),
/// run once, then read.
class tOffsetLine
{
public:
    virtual ~tOffsetLine() = default;

    virtual void AddPoint(const tPoint3& position) = 0;
    /// False when the line could not be computed.
    [[nodiscard]] virtual bool Run() = 0;
    [[nodiscard]] virtual bool HasMore() const = 0;
    [[nodiscard]] virtual tPoint3 NextPoint() = 0;
};

/// Makes offset lines: a service the program installs (tDataServices). A
/// feature whose maker makes no line shows its positions unshifted.
class tOffsetLineMaker
{
public:
    virtual ~tOffsetLineMaker() = default;

    /// closed is set for an area; loopLimit and weightedDirection come from
    /// the program settings "Max loop size" and "Offset method".
    [[nodiscard]] virtual std::unique_ptr<tOffsetLine> Make(bool closed,
                                                            const tOffsetVector& offset,
                                                            const CtCoordinateSystem& system,
                                                            int loopLimit,
                                                            int weightedDirection) = 0;
};
