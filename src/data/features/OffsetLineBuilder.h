#pragma once

#include "comui/coord/CoordinateSystem.h"
#include "core/values/Point3.h"
#include "data/features/OffsetGeometry.h"
#include "data/features/OffsetLine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// The east and north components (metres) and the length of the plane
/// vector between two positions (x latitude, y longitude in radians) on a
/// sphere of 6,370 km; all zero when a coordinate is unset or not finite.
struct tSegmentVector
{
    double east = 0.0;
    double north = 0.0;
    double length = 0.0;
};

[[nodiscard]] tSegmentVector MakeSegmentVector(const tPoint3& from, const tPoint3& to);

/// Where the segments A-B and C-D of the plane (x, y) meet: 1 when they
/// cross within both (point set), 0 when their lines cross outside them
/// (point set), 2 when they are parallel and 3 when they lie on one line
/// (point untouched).
[[nodiscard]] int SegmentIntersection(const tPoint3& a,
                                      const tPoint3& b,
                                      const tPoint3& c,
                                      const tPoint3& d,
                                      tPoint3& point);

/// Builds the line of a feature recorded at a constant offset from the path
/// travelled. Each position is moved by the offset with its bearing taken
/// from the direction of travel there: the segments within half a window
/// behind and ahead, summed (weighted by their distance from the position
/// unless the plain method is chosen). The window is the offset distance, at
/// most the path's length. The loops that inner corners make are then cut
/// at their crossing points, looking at most loopLimit segments and the
/// window's length ahead.
///
/// The direction walks use prefix sums of the segments, so that each costs
/// O(log n) whatever the window: a long offset on a dense path stays
/// O(n log n).
class tOffsetLineBuilder : public tOffsetLine
{
public:
    static constexpr std::int32_t kStatusBuilt = 1;
    static constexpr std::int32_t kStatusFailed = 2;

    /// closed for an area (the last position joins the first).
    tOffsetLineBuilder(bool closed, const tOffsetVector& offset, CtCoordinateSystem system);

    void AddPoint(const tPoint3& position) override;
    /// Builds the output; false (status 2) when the offset is not finite, a
    /// direction cannot be found or a position cannot be moved. The output
    /// computed so far stays.
    [[nodiscard]] bool Run() override;
    [[nodiscard]] bool HasMore() const override { return m_readIndex < m_output.size(); }
    [[nodiscard]] tPoint3 NextPoint() override;

    /// The most segments a loop may span; a negative limit removes no loops.
    void SetLoopLimit(std::int32_t limit) { m_loopLimit = limit; }
    /// 0 adds the segments plainly; any other value weights them.
    void SetWeightedDirection(std::int32_t weighted) { m_weightedDirection = weighted; }

    [[nodiscard]] std::int32_t GetStatus() const { return m_status; }
    [[nodiscard]] const std::vector<tPoint3>& GetOutput() const { return m_output; }

private:
    struct tWalkSum
    {
        double east = 0.0;
        double north = 0.0;
    };

    /// Segment vectors, repeated once for a ring, with the prefix sums.
    void PrepareSegments();
    [[nodiscard]] double Direction(std::size_t index, double half) const;
    [[nodiscard]] tWalkSum WalkAhead(std::size_t first, std::size_t end, double half) const;
    [[nodiscard]] tWalkSum WalkBehind(std::size_t last, std::size_t begin, double half) const;
    void RemoveLoops(double window);

    bool m_closed;
    tOffsetVector m_offset;
    CtCoordinateSystem m_system;
    std::vector<tPoint3> m_input;
    std::vector<tPoint3> m_output;
    std::vector<tSegmentVector> m_segments;
    std::int32_t m_status = 0;
    std::size_t m_readIndex = 0;
    std::int32_t m_loopLimit = 100;
    std::int32_t m_weightedDirection = 1;

    // Over the segments k (repeated for a ring): cumulative length before k,
    // and prefix sums of the components and of the components times the
    // distance of the segment's middle from the start.
    std::vector<double> m_along;
    std::vector<double> m_sumEast;
    std::vector<double> m_sumNorth;
    std::vector<double> m_momentEast;
    std::vector<double> m_momentNorth;
};

/// Makes tOffsetLineBuilder lines: the maker the program installs.
class tOffsetLineBuilderMaker : public tOffsetLineMaker
{
public:
    [[nodiscard]] std::unique_ptr<tOffsetLine> Make(bool closed,
                                                    const tOffsetVector& offset,
                                                    const CtCoordinateSystem& system,
                                                    int loopLimit,
                                                    int weightedDirection) override;
};
