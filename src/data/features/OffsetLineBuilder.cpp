/*
 * Moves a path by an offset relative to its direction of travel and cuts out the loops this makes.
 * Positions gather in m_input; Run turns them into segment vectors with prefix sums, finds a
 * direction at each position from a walk behind and a walk ahead, moves a copy of the position
 * into m_output and finally collapses the loops there. The walks read only the prefix sums, so
 * PrepareSegments has to come before Direction, and the loop limit and weighting have to be set
 * before Run. Reading advances m_readIndex, which Run sets back to the start.
 */
#include "data/features/OffsetLineBuilder.h"

#include "platform/kernel/Unset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kEarthRadius = 6370000.0;

bool IsUsable(double value)
{
    return IsSet(value) && std::isfinite(value);
}

// One unusable height makes the whole average unset, so a crossing never gets a height from only
// some of its four segment ends.
double HeightAverage(double a, double b, double c, double d)
{
    if (!IsUsable(a) || !IsUsable(b) || !IsUsable(c) || !IsUsable(d)) {
        return kUnset;
    }
    return (a + b + c + d) / 4.0;
}

}  // namespace

tSegmentVector MakeSegmentVector(const tPoint3& from, const tPoint3& to)
{
    if (!IsUsable(from.x) || !IsUsable(from.y) || !IsUsable(to.x) || !IsUsable(to.y)) {
        return {};
    }
    tSegmentVector vector;
    // A degree of longitude shrinks towards the poles, so the longitude difference is scaled by
    // the cosine of the mean latitude; the latitude difference needs no scaling.
    vector.east = std::cos((from.x + to.x) / 2.0) * (to.y - from.y) * kEarthRadius;
    vector.north = (to.x - from.x) * kEarthRadius;
    vector.length = std::hypot(vector.east, vector.north);
    return vector;
}

// Solves for u, the fraction along A-B, and v, the fraction along C-D. For A(0,0), B(2,2), C(0,2),
// D(2,0) the denominator is -8 and first is -4, so u = v = 0.5 and the point is (1,1). Ends count
// as within, so segments that merely touch give 1. The point's z is left alone.
int SegmentIntersection(const tPoint3& a,
                        const tPoint3& b,
                        const tPoint3& c,
                        const tPoint3& d,
                        tPoint3& point)
{
    const double denominator = (d.y - c.y) * (b.x - a.x) - (d.x - c.x) * (b.y - a.y);
    const double first = (d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x);
    if (denominator == 0.0) {
        return first != 0.0 ? 2 : 3;
    }
    const double u = first / denominator;
    const double v = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / denominator;
    point.x = a.x + u * (b.x - a.x);
    point.y = a.y + u * (b.y - a.y);
    return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0 ? 1 : 0;
}

tOffsetLineBuilder::tOffsetLineBuilder(bool closed,
                                       const tOffsetVector& offset,
                                       CtCoordinateSystem system)
    : m_closed(closed)
    , m_offset(offset)
    , m_system(std::move(system))
{}

void tOffsetLineBuilder::AddPoint(const tPoint3& position)
{
    m_input.push_back(position);
}

// Past the end this gives a default point, which only HasMore tells apart from a real one.
tPoint3 tOffsetLineBuilder::NextPoint()
{
    if (m_readIndex >= m_output.size()) {
        return {};
    }
    return m_output[m_readIndex++];
}

void tOffsetLineBuilder::PrepareSegments()
{
    const std::size_t n = m_input.size();
    // An open path has one segment fewer than positions; a ring has as many, the last one leading
    // back to the first position through the modulo below. The empty path is kept apart because n
    // - 1 would wrap round.
    const std::size_t count = n == 0 ? 0 : (m_closed ? n : n - 1);
    m_segments.clear();
    m_segments.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        m_segments.push_back(MakeSegmentVector(m_input[k], m_input[(k + 1) % n]));
    }
    // A ring's walks may pass its start: the segments go round twice.
    const std::size_t extended = m_closed ? 2 * count : count;
    m_along.assign(extended + 1, 0.0);
    m_sumEast.assign(extended + 1, 0.0);
    m_sumNorth.assign(extended + 1, 0.0);
    m_momentEast.assign(extended + 1, 0.0);
    m_momentNorth.assign(extended + 1, 0.0);
    for (std::size_t k = 0; k < extended; ++k) {
        const tSegmentVector& segment = m_segments[k % count];
        const double middle = m_along[k] + segment.length / 2.0;
        m_along[k + 1] = m_along[k] + segment.length;
        m_sumEast[k + 1] = m_sumEast[k] + segment.east;
        m_sumNorth[k + 1] = m_sumNorth[k] + segment.north;
        // The moments let a walk weight a whole run of segments with one subtraction: the sum of v
        // * (middle - start) equals the moment difference minus start times the component
        // difference.
        m_momentEast[k + 1] = m_momentEast[k] + segment.east * middle;
        m_momentNorth[k + 1] = m_momentNorth[k] + segment.north * middle;
    }
}

// Segments first, first + 1, ... below end while the distance covered is
// below half: whole ones while they fit, then the part of the next that
// reaches half.
tOffsetLineBuilder::tWalkSum tOffsetLineBuilder::WalkAhead(std::size_t first,
                                                           std::size_t end,
                                                           double half) const
{
    tWalkSum sum;
    // A half of zero, as from a zero offset or a path without length, must stop here because the
    // weights divide by it.
    if (first >= end || !(half > 0.0)) {
        return sum;
    }
    const double start = m_along[first];
    // The whole segments are [first, stop): those ending within half.
    const auto upper =
        std::upper_bound(m_along.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                         m_along.begin() + static_cast<std::ptrdiff_t>(end) + 1, start + half);
    // With segments of 4, 4 and 4, first 0 and half 6, m_along is 0, 4, 8, 12; the first value
    // above 6 has index 2, so stop is 1 and only segment 0 is whole. When nothing lies above, stop
    // equals end.
    const std::size_t stop = static_cast<std::size_t>(upper - m_along.begin()) - 1;
    const double east = m_sumEast[stop] - m_sumEast[first];
    const double north = m_sumNorth[stop] - m_sumNorth[first];
    if (m_weightedDirection != 0) {
        // Each whole segment k scaled by 1 - (middle_k - start) / half.
        const double momentEast = m_momentEast[stop] - m_momentEast[first];
        const double momentNorth = m_momentNorth[stop] - m_momentNorth[first];
        sum.east = east - (momentEast - start * east) / half;
        sum.north = north - (momentNorth - start * north) / half;
    } else {
        sum.east = east;
        sum.north = north;
    }
    const double covered = m_along[stop] - start;
    if (stop < end && covered < half) {
        const tSegmentVector& segment = m_segments[stop % m_segments.size()];
        if (segment.length > 0.0) {
            const double length = half - covered;
            double scale = length / segment.length;
            if (m_weightedDirection != 0) {
                // The part taken is weighted at its own middle. In the example above it covers 2
                // of 4, a scale of 0.5, and its middle lies at 5, so the weight is 1 - 5/6 and the
                // scale ends near 0.083.
                scale *= 1.0 - (length / 2.0 + covered) / half;
            }
            sum.east += segment.east * scale;
            sum.north += segment.north * scale;
        }
    }
    return sum;
}

// Segments last, last - 1, ... down to begin while the distance covered is
// below half.
tOffsetLineBuilder::tWalkSum tOffsetLineBuilder::WalkBehind(std::size_t last,
                                                            std::size_t begin,
                                                            double half) const
{
    tWalkSum sum;
    if (last < begin || !(half > 0.0)) {
        return sum;
    }
    // Mirrors WalkAhead from the far end of segment last. With the same lengths, last 2 and half
    // 6, start is 12 and the first m_along not below 6 is 8, so stop is 2: segment 2 is whole and
    // half of segment 1 follows.
    const double start = m_along[last + 1];
    // The whole segments are [stop, last]: those starting within half.
    const auto lower =
        std::lower_bound(m_along.begin() + static_cast<std::ptrdiff_t>(begin),
                         m_along.begin() + static_cast<std::ptrdiff_t>(last) + 1, start - half);
    const std::size_t stop = static_cast<std::size_t>(lower - m_along.begin());
    const double east = m_sumEast[last + 1] - m_sumEast[stop];
    const double north = m_sumNorth[last + 1] - m_sumNorth[stop];
    if (m_weightedDirection != 0) {
        // Each whole segment k scaled by 1 - (start - middle_k) / half.
        const double momentEast = m_momentEast[last + 1] - m_momentEast[stop];
        const double momentNorth = m_momentNorth[last + 1] - m_momentNorth[stop];
        sum.east = east - (start * east - momentEast) / half;
        sum.north = north - (start * north - momentNorth) / half;
    } else {
        sum.east = east;
        sum.north = north;
    }
    const double covered = start - m_along[stop];
    if (stop > begin && covered < half) {
        const tSegmentVector& segment = m_segments[(stop - 1) % m_segments.size()];
        if (segment.length > 0.0) {
            const double length = half - covered;
            double scale = length / segment.length;
            if (m_weightedDirection != 0) {
                scale *= 1.0 - (length / 2.0 + covered) / half;
            }
            sum.east += segment.east * scale;
            sum.north += segment.north * scale;
        }
    }
    return sum;
}

double tOffsetLineBuilder::Direction(std::size_t index, double half) const
{
    const std::size_t count = m_segments.size();
    tWalkSum behind;
    tWalkSum ahead;
    if (count > 0) {
        if (m_closed) {
            // On a ring the position is taken in its second lap for the walk behind and in its
            // first for the walk ahead, so neither index leaves the doubled arrays. Each walk goes
            // round once at most.
            behind = WalkBehind(index + count - 1, index, half);
            ahead = WalkAhead(index, index + count, half);
        } else {
            if (index > 0) {
                behind = WalkBehind(index - 1, 0, half);
            }
            ahead = WalkAhead(index, count, half);
        }
    }
    const double east = behind.east + ahead.east;
    const double north = behind.north + ahead.north;
    if (!std::isfinite(east) || !std::isfinite(north)) {
        return kUnset;
    }
    // No movement, or movement that cancels out exactly, counts as heading north, so a single
    // position can still be moved.
    if (east == 0.0 && north == 0.0) {
        return 0.0;
    }
    // East comes first, so the angle runs clockwise from north: due east gives pi/2, and due west
    // gives -pi/2, which becomes 3pi/2.
    double direction = std::atan2(east, north);
    if (direction < 0.0) {
        direction += 2.0 * std::numbers::pi;
    }
    return direction;
}

bool tOffsetLineBuilder::Run()
{
    m_output.clear();
    m_readIndex = 0;
    // Set before the first check so that each early return leaves the failed status; only the end
    // of Run replaces it.
    m_status = kStatusFailed;
    if (!std::isfinite(m_offset.distance) || !std::isfinite(m_offset.relativeBearing)
        || !std::isfinite(m_offset.zenith)) {
        return false;
    }
    PrepareSegments();
    double total = 0.0;
    for (const tSegmentVector& segment : m_segments) {
        total += segment.length;
    }
    // The plain method may use at most half the path. With 100 m of path and an offset of 80 m the
    // window is 80 m weighted but 50 m plain, and each walk gets half of that.
    if (m_weightedDirection == 0) {
        total /= 2.0;
    }
    const double window = std::min(total, std::fabs(m_offset.distance));
    m_output.reserve(m_input.size());
    for (std::size_t i = 0; i < m_input.size(); ++i) {
        const double direction = Direction(i, window / 2.0);
        if (!IsSet(direction)) {
            return false;
        }
        // The copy goes in before it is moved, so a failed move leaves this position as the last
        // one in the output.
        m_output.push_back(m_input[i]);
        if (!OffsetPointWithAzimuth(m_output.back(), m_offset, direction, m_system)) {
            return false;
        }
    }
    RemoveLoops(window);
    m_status = kStatusBuilt;
    return true;
}

// Tests each output segment against those ahead of it and pulls the points between onto the
// crossing. The number of points stays the same, so output and input positions still match by
// index.
void tOffsetLineBuilder::RemoveLoops(double window)
{
    const std::size_t n = m_output.size();
    if (n <= 3 || m_loopLimit < 0) {
        return;
    }
    // The limit is known not to be negative here, so the cast keeps its value. The search below
    // starts two points ahead and stops before span, so a limit below 3 finds no loop.
    const std::size_t span =
        std::min(static_cast<std::size_t>(m_loopLimit), m_closed ? n / 2 + 1 : n - 1);
    // An open line needs four points for two segments without a common end, so the last three
    // points start no pass. On a ring each point starts one, and at() wraps the index.
    const std::size_t passes = m_closed ? n : n - 3;
    const auto at = [&](std::size_t k) -> tPoint3& {
        return m_output[m_closed ? k % n : k];
    };
    for (std::size_t p = 0; p < passes; ++p) {
        const tPoint3 start = at(p);
        tPoint3 end = at(p + 1);
        const std::size_t last = m_closed ? p + span : std::min(p + span, n - 1);
        double distance = 0.0;
        // Starts at p + 2 because the segment from p + 1 shares an end with the one tested and
        // would always seem to cross it.
        for (std::size_t m = p + 2; m < last; ++m) {
            distance += MakeSegmentVector(at(m - 1), at(m)).length;
            if (distance > window) {
                break;
            }
            const tPoint3 c = at(m);
            const tPoint3 d = at(m + 1);
            tPoint3 crossing;
            // Points already collapsed by an earlier pass form segments without length; their
            // denominator is zero, so they are passed over here.
            if (SegmentIntersection(start, end, c, d, crossing) != 1) {
                continue;
            }
            crossing.z = HeightAverage(start.z, c.z, d.z, end.z);
            // The tested segment now ends at the crossing, so later segments in this pass are
            // compared with the shortened one.
            end = crossing;
            for (std::size_t k = p + 1; k <= m; ++k) {
                at(k) = crossing;
            }
        }
    }
}

std::unique_ptr<tOffsetLine> tOffsetLineBuilderMaker::Make(bool closed,
                                                           const tOffsetVector& offset,
                                                           const CtCoordinateSystem& system,
                                                           int loopLimit,
                                                           int weightedDirection)
{
    // The limit and weighting replace the builder's defaults before the caller gets the line,
    // hence before Run can use them.
    auto line = std::make_unique<tOffsetLineBuilder>(closed, offset, system);
    line->SetLoopLimit(loopLimit);
    line->SetWeightedDirection(weightedDirection);
    return line;
}
