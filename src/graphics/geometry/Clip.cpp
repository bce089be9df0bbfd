#include "graphics/geometry/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

using plat::POINT;
using plat::RECT;

constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

/// Truncation of a value known to lie within the 32-bit range.
std::int32_t Truncate(double value)
{
    return static_cast<std::int32_t>(value);
}

std::int32_t Saturate(double value)
{
    if (std::isnan(value) || value <= kInt32Min) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= kInt32Max) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return Truncate(value);
}

struct DoublePoint
{
    double x;
    double y;
};

/// One edge of the line clip: `axis` 0 tests x, 1 tests y; `lower` keeps
/// values at or above `bound`, else at or below it. False when both ends
/// lie outside.
bool ClipEdge(DoublePoint& a, DoublePoint& b, int axis, bool lower, double bound)
{
    const auto coordinate = [axis](const DoublePoint& p) {
        return axis == 0 ? p.x : p.y;
    };
    const auto inside = [&](const DoublePoint& p) {
        return lower ? coordinate(p) >= bound : coordinate(p) <= bound;
    };
    const bool aInside = inside(a);
    const bool bInside = inside(b);
    if (!aInside && !bInside) {
        return false;
    }
    if (aInside && bInside) {
        return true;
    }
    DoublePoint& moved = aInside ? b : a;
    const DoublePoint& other = aInside ? a : b;
    // The ends lie on strictly different sides, so the divisor is not 0.
    // The crossing is measured from the inside end with a parameter in
    // 0 … 1: the same point as from the outside end, without the loss of
    // the inside end's digits when the outside end lies very far away.
    if (axis == 0) {
        const double t = (bound - other.x) / (moved.x - other.x);
        moved.y = other.y + t * (moved.y - other.y);
        moved.x = bound;
    } else {
        const double t = (bound - other.y) / (moved.y - other.y);
        moved.x = other.x + t * (moved.x - other.x);
        moved.y = bound;
    }
    return true;
}

// Products of two 33-bit differences need more than 64 bits.
__extension__ using Wide = __int128;

/// The coordinate of the crossing on the other axis: along + trunc((along2 −
/// along)·(v − across)/(across2 − across)), exact in 128 bits.
std::int32_t Crossing(std::int64_t along,
                      std::int64_t across,
                      std::int64_t along2,
                      std::int64_t across2,
                      std::int64_t v)
{
    const Wide numerator = static_cast<Wide>(along2 - along) * static_cast<Wide>(v - across);
    const Wide quotient = numerator / static_cast<Wide>(across2 - across);  // truncates
    return static_cast<std::int32_t>(static_cast<Wide>(along) + quotient);
}

/// One Sutherland–Hodgman pass against x (axis 0) or y (axis 1) at v,
/// keeping values at or below v (`upper`) or at or above it.
void PolygonPass(const std::vector<POINT>& in,
                 std::vector<POINT>& out,
                 int axis,
                 bool upper,
                 std::int64_t v)
{
    out.clear();
    if (in.empty()) {
        return;
    }
    const auto across = [axis](const POINT& p) -> std::int64_t {
        return axis == 0 ? p.x : p.y;
    };
    const auto along = [axis](const POINT& p) -> std::int64_t {
        return axis == 0 ? p.y : p.x;
    };
    const auto inside = [&](const POINT& p) {
        return upper ? across(p) <= v : across(p) >= v;
    };
    const auto make = [axis, v](std::int32_t alongValue) {
        const auto edge = static_cast<std::int32_t>(v);
        return axis == 0 ? POINT{edge, alongValue} : POINT{alongValue, edge};
    };
    POINT previous = in.back();
    for (const POINT& current : in) {
        const bool previousInside = inside(previous);
        const bool currentInside = inside(current);
        if (previousInside != currentInside) {
            // The upper bound's crossing is computed from the first point of
            // the side, the lower bound's from the second.
            const POINT& a = upper ? previous : current;
            const POINT& b = upper ? current : previous;
            out.push_back(make(Crossing(along(a), across(a), along(b), across(b), v)));
        }
        if (currentInside) {
            out.push_back(current);
        }
        previous = current;
    }
}

std::int32_t Round(double value, int how)
{
    switch (how) {
    case 0:
        return Truncate(std::ceil(value));
    case 1:
        return Truncate(std::floor(value));
    case 2:
        return Truncate(std::trunc(value));
    default:
        return Truncate(std::floor(value + 0.5));
    }
}

}  // namespace

POINT SaturatePoint(double x, double y)
{
    return {Saturate(x), Saturate(y)};
}

bool ClipLineToSquare(double x1,
                      double y1,
                      double x2,
                      double y2,
                      POINT& first,
                      POINT& second,
                      std::int32_t max,
                      std::int32_t min)
{
    first = {-1, -1};
    second = {-1, -1};
    DoublePoint a{x1, y1};
    DoublePoint b{x2, y2};
    const auto lo = static_cast<double>(min);
    const auto hi = static_cast<double>(max);
    if (!ClipEdge(a, b, 0, true, lo) || !ClipEdge(a, b, 0, false, hi)
        || !ClipEdge(a, b, 1, true, lo) || !ClipEdge(a, b, 1, false, hi)) {
        return false;
    }
    // NaN in the input fails every edge test; an infinite end can leave a
    // NaN crossing. Rounding can leave a clipped end a hair outside, which
    // the clamp takes back onto the edge.
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y)) {
        return false;
    }
    first = {Truncate(std::clamp(a.x, lo, hi)), Truncate(std::clamp(a.y, lo, hi))};
    second = {Truncate(std::clamp(b.x, lo, hi)), Truncate(std::clamp(b.y, lo, hi))};
    return true;
}

std::vector<POINT>& ClipPolygonToSquare(std::vector<POINT>& out,
                                        std::vector<POINT>& polygon,
                                        std::int32_t limit)
{
    const std::int64_t high = static_cast<std::int64_t>(limit) + 10;
    const std::int64_t low = -10;
    PolygonPass(polygon, out, 0, true, high);
    PolygonPass(out, polygon, 1, true, high);
    PolygonPass(polygon, out, 0, false, low);
    PolygonPass(out, polygon, 1, false, low);
    std::swap(out, polygon);
    return out;
}

RECT ExtentsToRect(const tExtents& extents, int mode)
{
    if (extents.IsEmpty() || mode < 0 || mode > 7) {
        return {};
    }
    // Rounding per mode for (left, top, right, bottom): 0 ceiling, 1 floor,
    // 2 toward zero, 3 nearest.
    static constexpr int kHow[8][4] = {
        {0, 0, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {1, 1, 1, 1},
        {1, 0, 0, 1}, {0, 1, 1, 0}, {2, 2, 2, 2}, {3, 3, 3, 3},
    };
    const auto convert = [](double value, int how) {
        if (std::isnan(value)) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return Round(std::clamp(value, kInt32Min, kInt32Max), how);
    };
    const int* how = kHow[mode];
    return {convert(extents.x1, how[0]), convert(extents.y2, how[1]), convert(extents.x2, how[2]),
            convert(extents.y1, how[3])};
}

namespace {

/// Intersection in 64 bits; empty gives all 0.
RECT Intersect(std::int64_t l1,
               std::int64_t t1,
               std::int64_t r1,
               std::int64_t b1,
               std::int64_t l2,
               std::int64_t t2,
               std::int64_t r2,
               std::int64_t b2)
{
    const std::int64_t left = std::max(l1, l2);
    const std::int64_t top = std::max(t1, t2);
    const std::int64_t right = std::min(r1, r2);
    const std::int64_t bottom = std::min(b1, b2);
    if (right <= left || bottom <= top) {
        return {};
    }
    // Moved rectangles can leave the 32-bit range only when a holds corners
    // more than 2^31 apart; such corners are saturated.
    const auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(
            v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    };
    return {narrow(left), narrow(top), narrow(right), narrow(bottom)};
}

}  // namespace

bool ClipRectPair(const RECT& a, const RECT& b, RECT& relative, RECT& absolute)
{
    absolute = Intersect(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom);
    if (absolute.IsEmpty()) {
        return false;
    }
    const std::int64_t dx = a.left;
    const std::int64_t dy = a.top;
    relative = Intersect(0, 0, std::int64_t{a.right} - dx, std::int64_t{a.bottom} - dy, b.left - dx,
                         b.top - dy, b.right - dx, b.bottom - dy);
    return !relative.IsEmpty();
}
