#pragma once

#include "comui/coord/LocalSiteParameters.h"
#include "core/values/Point3.h"

#include <cstdint>
#include <utility>
#include <vector>

/// One control point given twice: `from` in the system to be calibrated and
/// `to` in the target frame, each as first coordinate (x), second
/// coordinate (y) and height (z). A coordinate counts as set when it is
/// finite and not the unset marker. The residuals are filled by the
/// calibration.
struct tControlPair
{
    /// Kinds of pair.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kVertical = 1;
    static constexpr std::int32_t kHorizontal = 2;
    static constexpr std::int32_t kBoth = 3;
    /// Queries of MatchesKind beyond the kinds: any usable pair.
    static constexpr std::int32_t kAnyUsable = 4;

    tPoint3 from;
    tPoint3 to;
    std::int32_t kind = kNone;
    double verticalResidual = kUnset;
    double horizontalResidual = kUnset;
    double residual3D = kUnset;

    /// A pair of the two points with the kind they allow.
    [[nodiscard]] static tControlPair Make(const tPoint3& from, const tPoint3& to);
    /// Query 0: kind 0; 1: a height pair (1 or 3); 2: a horizontal pair (2 or
    /// 3); 3: kind 3; 4: any kind but 0.
    [[nodiscard]] bool MatchesKind(std::int32_t query) const;
};

/// The control pairs in the order they were entered.
class tControlPairList
{
public:
    tControlPairList() = default;
    explicit tControlPairList(std::vector<tControlPair> pairs)
        : m_pairs(std::move(pairs))
    {}

    void Add(const tControlPair& pair) { m_pairs.push_back(pair); }
    [[nodiscard]] std::vector<tControlPair>& Pairs() { return m_pairs; }
    [[nodiscard]] const std::vector<tControlPair>& Pairs() const { return m_pairs; }

    [[nodiscard]] std::int32_t CountOfKind(std::int32_t query) const;
    /// The first pair of the query; the cursor is its index. False when none.
    [[nodiscard]] bool FirstOfKind(std::size_t& cursor,
                                   tControlPair& pair,
                                   std::int32_t query) const;
    /// The next one after the cursor.
    [[nodiscard]] bool NextOfKind(std::size_t& cursor,
                                  tControlPair& pair,
                                  std::int32_t query) const;

private:
    std::vector<tControlPair> m_pairs;
};

namespace localsite {

/// Results of the calibration.
inline constexpr int kNoStorage = 0;
inline constexpr int kFailed = 1;
inline constexpr int kDone = 2;

/// Fits a horizontal similarity (about the centroid of the from-points) and
/// an inclined height plane to the pairs, whose points are plane
/// coordinates and heights. The pairs are changed in place: the from-points
/// are moved by the transform and every pair gets its residuals. kDone on
/// success; kFailed when a system was singular, the horizontal iteration did
/// not converge or the input leaves the rotation undefined (two distinct
/// from-points on one to-point); kNoStorage when working storage failed.
/// On failure the parameters are partial and not to be used.
[[nodiscard]] int CalibrateLocalSite(tControlPairList& pairs, LocalSiteParameters& transform);

/// Brings an angle into [0, 2π) in one step; false (the angle unchanged)
/// for an unset or non-finite angle.
[[nodiscard]] bool NormalizeAngle(double& angle);
/// Brings an angle into [−π, π]; false as NormalizeAngle.
[[nodiscard]] bool NormalizeAngleSigned(double& angle);

/// Between two points: the direction from a to b (radians in [0, 2π), from
/// the first axis towards the second), the horizontal distance, the height
/// difference b − a and the slope distance; each unset when it cannot be
/// formed.
struct tMeasurement
{
    double direction = kUnset;
    double distance = kUnset;
    double heightDifference = kUnset;
    double slopeDistance = kUnset;
};
[[nodiscard]] tMeasurement MeasureBetween(const tPoint3& a, const tPoint3& b);

}  // namespace localsite
