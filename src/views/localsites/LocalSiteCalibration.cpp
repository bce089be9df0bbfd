/*
 * Fits a shift, rotation, scale and inclined height plane that bring the from-points of control
 * pairs onto their to-points. CalibrateLocalSite fits and applies the horizontal part first, then
 * fits the plane over the moved from-points, applies it and measures the gap left in each pair.
 * Both fits select pairs by kind and pick a method by their number: one pair gives a shift, two a
 * closed form, more a least-squares solution. The fits and the apply steps share one
 * LocalSiteParameters, so each fit has to run before its apply step.
 */
#include "views/localsites/LocalSiteCalibration.h"

#include "views/localsites/LsqMatrix.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kMaxIterations = 99;

// Both tests are needed: a coordinate may be marked unset, or be set and still hold an infinity or
// NaN that would spread through the sums.
bool IsUsable(double value)
{
    return IsSet(value) && std::isfinite(value);
}

bool HasPlane(const tPoint3& point)
{
    return IsUsable(point.x) && IsUsable(point.y);
}

double Horizontal(const tPoint3& a, const tPoint3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Keeps the list's order, so the first vertical pair becomes the plane's reference. The pointers
// lead into the list's own storage and hold only while no pair is added or removed.
std::vector<const tControlPair*> Select(const tControlPairList& list, std::int32_t query)
{
    std::vector<const tControlPair*> selected;
    for (const tControlPair& pair : list.Pairs()) {
        if (pair.MatchesKind(query)) {
            selected.push_back(&pair);
        }
    }
    return selected;
}

/// The mean estimate of the scale over successive from-point distances;
/// coincident from-points repeat the running estimate.
double EstimateScale(const std::vector<tControlPair>& pairs)
{
    const tControlPair* reference = &pairs.front();
    double sum = 0.0;
    for (std::size_t k = 1; k < pairs.size(); ++k) {
        const double fromDistance = Horizontal(reference->from, pairs[k].from);
        if (fromDistance == 0.0) {
            sum += sum / static_cast<double>(k);
        } else {
            sum += Horizontal(reference->to, pairs[k].to) / fromDistance;
            // The reference moves on only past a distinct from-point, so each distance runs from
            // the last distinct point and is never a zero divisor.
            reference = &pairs[k];
        }
    }
    return sum / static_cast<double>(pairs.size() - 1);
}

// Tests the size of the last correction, not of the misfit: shifts first, then rotation in
// radians, then scale. A NaN correction fails every comparison and so never counts as converged.
bool HasConverged(const std::array<double, 4>& delta)
{
    return std::fabs(delta[0]) < 0.0005 && std::fabs(delta[1]) < 0.0005
           && std::fabs(delta[2]) < 0.00001 && std::fabs(delta[3]) < 0.000005;
}

// Both measurements run from the second pair to the first, so their directions differ by the
// rotation alone. From-points (0,0), (10,0) with to-points (5,5), (5,25) give directions π and
// 3π/2 and distances 10 and 20: rotation π/2, scale 2.
int FitTwoPairs(const tControlPair& first, const tControlPair& second, LocalSiteParameters& t)
{
    const localsite::tMeasurement from = localsite::MeasureBetween(second.from, first.from);
    const localsite::tMeasurement to = localsite::MeasureBetween(second.to, first.to);
    if (from.distance == 0.0) {
        // Coincident from-points fix neither scale nor rotation; the caller's 1 and 0 stay,
        // leaving the shift between the mean points.
        return localsite::kDone;
    }
    // Two distinct from-points on one to-point: no scale and no direction.
    if (to.distance == 0.0 || !IsSet(from.direction) || !IsSet(to.direction)) {
        return localsite::kFailed;
    }
    double rotation = to.direction - from.direction;
    if (!localsite::NormalizeAngle(rotation)) {
        return localsite::kFailed;
    }
    t.scale = to.distance / from.distance;
    t.rotation = rotation;
    return localsite::kDone;
}

/// Gauss-Newton over the centred pairs; parameters p0 shift of the second
/// coordinate, p1 shift of the first, p2 rotation, p3 scale.
int FitIterative(const std::vector<tControlPair>& centred, LocalSiteParameters& t)
{
    // The rotation starts at zero and only the scale gets an estimate. EstimateScale divides by
    // the pair count less one, so it needs at least two pairs; FitHorizontal comes here with three
    // or more.
    std::array<double, 4> p = {0.0, 0.0, 0.0, EstimateScale(centred)};
    tLsqMatrix normal;
    tLsqMatrix inverse;
    if (!normal.Allocate(4, 4)) {
        return localsite::kNoStorage;
    }
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        const double c = std::cos(p[2]);
        const double s = std::sin(p[2]);
        normal.Zero();
        std::array<double, 4> g = {0.0, 0.0, 0.0, 0.0};
        // Adds one observation to the normal equations: a holds its derivatives by the four
        // parameters, r its misfit at the current ones.
        const auto accumulate = [&normal, &g](const std::array<double, 4>& a, double r) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    normal.Set(i, j, normal.Get(i, j) + a[i] * a[j]);
                }
                g[static_cast<std::size_t>(i)] += a[static_cast<std::size_t>(i)] * r;
            }
        };
        for (const tControlPair& pair : centred) {
            const double x1 = pair.from.x;
            const double y1 = pair.from.y;
            const double rotatedY = y1 * c + x1 * s;
            const double rotatedX = x1 * c - y1 * s;
            // Each pair gives two rows, second coordinate first to match p0. Turning the point
            // further changes rotatedY by rotatedX and rotatedX by minus rotatedY, which is where
            // the third entries and their signs come from.
            accumulate({1.0, 0.0, p[3] * rotatedX, rotatedY}, pair.to.y - (p[0] + p[3] * rotatedY));
            accumulate({0.0, 1.0, -p[3] * rotatedY, rotatedX},
                       pair.to.x - (p[1] + p[3] * rotatedX));
        }
        const int inverted = tLsqMatrix::Invert(normal, inverse);
        if (inverted != tLsqMatrix::kDone) {
            return inverted == tLsqMatrix::kNoStorage ? localsite::kNoStorage : localsite::kFailed;
        }
        std::array<double, 4> delta{};
        for (int i = 0; i < 4; ++i) {
            double sum = 0.0;
            for (int j = 0; j < 4; ++j) {
                sum += inverse.Get(i, j) * g[static_cast<std::size_t>(j)];
            }
            delta[static_cast<std::size_t>(i)] = sum;
            // The correction goes in before the convergence test, so the accepted parameters
            // include the last step.
            p[static_cast<std::size_t>(i)] += sum;
        }
        if (!HasConverged(delta)) {
            continue;
        }
        double rotation = p[2];
        double scale = p[3];
        // A negative scale with the rotation a half turn off is the same
        // similarity: kept with the scale positive.
        if (scale < 0.0) {
            scale = -scale;
            rotation += kPi;
        }
        if (!IsUsable(scale) || scale == 0.0 || !localsite::NormalizeAngleSigned(rotation)) {
            return localsite::kFailed;
        }
        // The parameters are written only after convergence; until then the caller's struct keeps
        // the mean shift, scale 1 and rotation 0. The rotation here lies in [−π, π], while
        // FitTwoPairs gives one in [0, 2π).
        t.translationY = p[0];
        t.translationX = p[1];
        t.rotation = rotation;
        t.scale = scale;
        return localsite::kDone;
    }
    return localsite::kFailed;
}

// Needs at least one horizontal pair, since the means divide by the count.
int FitHorizontal(const tControlPairList& list, LocalSiteParameters& t)
{
    const std::vector<const tControlPair*> pairs = Select(list, tControlPair::kHorizontal);
    t.scale = 1.0;
    t.rotation = 0.0;
    double fromX = 0.0;
    double fromY = 0.0;
    double toX = 0.0;
    double toY = 0.0;
    for (const tControlPair* pair : pairs) {
        fromX += pair->from.x;
        fromY += pair->from.y;
        toX += pair->to.x;
        toY += pair->to.y;
    }
    const auto count = static_cast<double>(pairs.size());
    fromX /= count;
    fromY /= count;
    toX /= count;
    toY /= count;
    // The from-centroid is the fixed point of rotation and scale, so the difference of the two
    // means is already the final shift for one or two pairs.
    t.originX = fromX;
    t.originY = fromY;
    t.translationX = toX - fromX;
    t.translationY = toY - fromY;
    if (pairs.size() == 1) {
        return localsite::kDone;
    }
    if (pairs.size() == 2) {
        return FitTwoPairs(*pairs[0], *pairs[1], t);
    }
    std::vector<tControlPair> centred;
    centred.reserve(pairs.size());
    for (const tControlPair* pair : pairs) {
        tControlPair copy = *pair;
        copy.from.x -= fromX;
        copy.from.y -= fromY;
        // The to-points are reduced by the from-centroid too, not by their own. The fitted shift
        // then comes out directly as the translation that ApplyHorizontal adds to the origin.
        copy.to.x -= fromX;
        copy.to.y -= fromY;
        centred.push_back(copy);
    }
    return FitIterative(centred, t);
}

// Needs at least one vertical pair. The plane is tied to the from-positions as they stand after
// ApplyHorizontal, and ApplyVertical must see those same positions.
int FitVertical(const tControlPairList& list, LocalSiteParameters& t)
{
    const std::vector<const tControlPair*> pairs = Select(list, tControlPair::kVertical);
    const tControlPair& reference = *pairs.front();
    const auto rise = [](const tControlPair& pair) {
        return pair.to.z - pair.from.z;
    };
    t.planeOriginX = reference.from.x;
    t.planeOriginY = reference.from.y;
    t.verticalShift = rise(reference);
    t.slopeX = 0.0;
    t.slopeY = 0.0;
    if (pairs.size() == 1) {
        return localsite::kDone;
    }
    if (pairs.size() == 2) {
        const double dx = pairs[1]->from.x - t.planeOriginX;
        const double dy = pairs[1]->from.y - t.planeOriginY;
        const double dd = rise(*pairs[1]) - rise(reference);
        const double q = dx * dx + dy * dy;
        // Vertical-only pairs carry no plan position: their plane stays level.
        if (q != 0.0 && std::isfinite(q)) {
            // Two points fix the slope only along the line joining them; across it the plane stays
            // level. With dx 30, dy 40 and dd 0.5, q is 2500 and the slopes are 0.006 and 0.008,
            // which give back 0.006·30 + 0.008·40 = 0.5.
            t.slopeX = dd * dx / q;
            t.slopeY = dd * dy / q;
        }
        return localsite::kDone;
    }
    tLsqMatrix a;
    tLsqMatrix b;
    tLsqMatrix x;
    const auto rows = static_cast<int>(pairs.size());
    if (!a.Allocate(rows, 3) || !b.Allocate(rows, 1)) {
        return localsite::kNoStorage;
    }
    for (int row = 0; row < rows; ++row) {
        const tControlPair& pair = *pairs[static_cast<std::size_t>(row)];
        a.Set(row, 0, 1.0);
        // A pair without a plan position gets zeros here and so bears on the shift alone, not on
        // the slopes.
        a.Set(row, 1, HasPlane(pair.from) ? pair.from.x - t.planeOriginX : 0.0);
        a.Set(row, 2, HasPlane(pair.from) ? pair.from.y - t.planeOriginY : 0.0);
        b.Set(row, 0, rise(pair));
    }
    const int solved = tLsqMatrix::SolveLeastSquares(a, x, b);
    if (solved != tLsqMatrix::kDone) {
        return solved == tLsqMatrix::kNoStorage ? localsite::kNoStorage : localsite::kFailed;
    }
    // The fitted shift replaces the reference pair's own rise, as the plane no longer has to pass
    // through that pair.
    t.verticalShift = x.Get(0, 0);
    t.slopeX = x.Get(1, 0);
    t.slopeY = x.Get(2, 0);
    return localsite::kDone;
}

// Moves every pair with a plan position, including those that took no part in the fit.
void ApplyHorizontal(tControlPairList& list, const LocalSiteParameters& t)
{
    const double c = t.scale * std::cos(t.rotation);
    const double s = t.scale * std::sin(t.rotation);
    // A transform this close to identity leaves the from-points exactly as they were, free of
    // rounding from the arithmetic below.
    if (t.translationX == 0.0 && t.translationY == 0.0 && std::fabs(s) <= 1e-11
        && c >= 0.99999999999 && c <= 1.00000000001) {
        return;
    }
    for (tControlPair& pair : list.Pairs()) {
        if (!HasPlane(pair.from)) {
            continue;
        }
        // Both offsets are taken before either coordinate is overwritten, as each result depends
        // on both.
        const double dx = pair.from.x - t.originX;
        const double dy = pair.from.y - t.originY;
        pair.from.x = t.translationX + t.originX + c * dx - s * dy;
        pair.from.y = t.translationY + t.originY + c * dy + s * dx;
    }
}

void ApplyVertical(tControlPairList& list, const LocalSiteParameters& t)
{
    if (t.slopeX == 0.0 && t.slopeY == 0.0 && t.verticalShift == 0.0) {
        return;
    }
    for (tControlPair& pair : list.Pairs()) {
        // The plane's height depends on the position, so a pair without one keeps its height.
        if (!HasPlane(pair.from) || !IsUsable(pair.from.z)) {
            continue;
        }
        pair.from.z += t.verticalShift + t.slopeX * (pair.from.x - t.planeOriginX)
                       + t.slopeY * (pair.from.y - t.planeOriginY);
    }
}

// Has to run after the apply steps, as it measures what still separates the moved from-points from
// their targets. Residuals carry no sign, and one whose coordinates are missing becomes unset
// instead of keeping an older value.
void ComputeResiduals(tControlPairList& list)
{
    for (tControlPair& pair : list.Pairs()) {
        const localsite::tMeasurement m = localsite::MeasureBetween(pair.to, pair.from);
        pair.horizontalResidual = m.distance;
        pair.verticalResidual = IsSet(m.heightDifference) ? std::fabs(m.heightDifference) : kUnset;
        pair.residual3D = m.slopeDistance;
    }
}

}  // namespace

tControlPair tControlPair::Make(const tPoint3& from, const tPoint3& to)
{
    tControlPair pair;
    pair.from = from;
    pair.to = to;
    // A height or a plan position counts only when both points have it, so a pair with heights on
    // both sides but a plan position on one is vertical only.
    const bool heights = IsUsable(from.z) && IsUsable(to.z);
    if (HasPlane(from) && HasPlane(to)) {
        pair.kind = heights ? kBoth : kHorizontal;
    } else {
        pair.kind = heights ? kVertical : kNone;
    }
    return pair;
}

bool tControlPair::MatchesKind(std::int32_t query) const
{
    switch (query) {
    case kNone:
        return kind == kNone;
    case kVertical:
        return kind == kVertical || kind == kBoth;
    case kHorizontal:
        return kind == kHorizontal || kind == kBoth;
    case kBoth:
        return kind == kBoth;
    case kAnyUsable:
        return kind != kNone;
    default:
        return false;
    }
}

std::int32_t tControlPairList::CountOfKind(std::int32_t query) const
{
    std::int32_t count = 0;
    for (const tControlPair& pair : m_pairs) {
        count += pair.MatchesKind(query) ? 1 : 0;
    }
    return count;
}

// When nothing matches, the cursor ends at the list's size and the pair is left untouched.
bool tControlPairList::FirstOfKind(std::size_t& cursor,
                                   tControlPair& pair,
                                   std::int32_t query) const
{
    for (cursor = 0; cursor < m_pairs.size(); ++cursor) {
        if (m_pairs[cursor].MatchesKind(query)) {
            pair = m_pairs[cursor];
            return true;
        }
    }
    return false;
}

bool tControlPairList::NextOfKind(std::size_t& cursor, tControlPair& pair, std::int32_t query) const
{
    // Steps before testing, so the pair under the cursor is not returned twice.
    while (++cursor < m_pairs.size()) {
        if (m_pairs[cursor].MatchesKind(query)) {
            pair = m_pairs[cursor];
            return true;
        }
    }
    // Undoes the extra step of a call made when the cursor was already at the end, so repeated
    // calls stay there and keep returning false.
    cursor = m_pairs.size();
    return false;
}

namespace localsite {

// A part without matching pairs is skipped and its parameters stay as the caller passed them. If
// the vertical fit fails, the from-points have already been moved horizontally and no residuals
// are computed.
int CalibrateLocalSite(tControlPairList& pairs, LocalSiteParameters& transform)
{
    if (pairs.CountOfKind(tControlPair::kHorizontal) > 0) {
        const int fitted = FitHorizontal(pairs, transform);
        if (fitted != kDone) {
            return fitted;
        }
        ApplyHorizontal(pairs, transform);
    }
    if (pairs.CountOfKind(tControlPair::kVertical) > 0) {
        const int fitted = FitVertical(pairs, transform);
        if (fitted != kDone) {
            return fitted;
        }
        ApplyVertical(pairs, transform);
    }
    ComputeResiduals(pairs);
    return kDone;
}

bool NormalizeAngle(double& angle)
{
    if (!IsUsable(angle)) {
        return false;
    }
    // fmod keeps the sign of the angle, so a negative one needs a full turn added: −π/2 stays −π/2
    // and becomes 3π/2.
    double reduced = std::fmod(angle, kTwoPi);
    if (reduced < 0.0) {
        reduced += kTwoPi;
    }
    // A tiny negative remainder rounds up to a full turn.
    angle = reduced >= kTwoPi ? 0.0 : reduced;
    return true;
}

bool NormalizeAngleSigned(double& angle)
{
    if (!IsUsable(angle)) {
        return false;
    }
    // remainder takes off the nearest whole number of turns, so 3π/2 becomes −π/2.
    angle = std::remainder(angle, kTwoPi);
    return true;
}

tMeasurement MeasureBetween(const tPoint3& a, const tPoint3& b)
{
    tMeasurement m;
    if (HasPlane(a) && HasPlane(b)) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Coincident points reach neither inner branch: their direction stays unset although the
        // distance is 0, and FitTwoPairs relies on that. atan2 would have answered 0 for them, as
        // if they had a direction.
        if (dx == 0.0) {
            if (dy > 0.0) {
                m.direction = kPi / 2.0;
            } else if (dy < 0.0) {
                m.direction = 3.0 * kPi / 2.0;
            }
        } else {
            double direction = std::atan2(dy, dx);
            m.direction = NormalizeAngle(direction) ? direction : kUnset;
        }
        m.distance = std::sqrt(dx * dx + dy * dy);
    }
    if (IsUsable(a.z) && IsUsable(b.z)) {
        m.heightDifference = b.z - a.z;
    }
    if (IsSet(m.heightDifference) && IsSet(m.distance)) {
        m.slopeDistance =
            std::sqrt(m.heightDifference * m.heightDifference + m.distance * m.distance);
    }
    return m;
}

}  // namespace localsite
