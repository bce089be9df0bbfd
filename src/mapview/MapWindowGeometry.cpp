/*
 * Keeps the model rectangle, ground width and scale of a map window in step while it is zoomed,
 * scaled or centred. A change builds a new rectangle with Centred, at the view's aspect, and hands
 * it to Apply, which measures the ground width and then stores rectangle, width and scale together
 * or leaves all three alone. ZoomTo repeats ZoomBy until the measure fits. In a geographic system
 * the static functions turn a longitude span into metres through the geodetic object. The setters
 * work only once the constructor has got a first rectangle through Apply.
 */
#include "mapview/MapWindowGeometry.h"

#include "comui/coord/CoordinateSystem.h"

#include <cmath>
#include <numbers>

namespace {

/// Radius of the sphere on which the geographic width limits are lengths.
constexpr double kEquatorialRadius = 6378137.0;
constexpr double kQuarterTurn = std::numbers::pi / 2.0;
/// A rest of a longitude span below this is not measured.
constexpr double kRestTolerance = 1e-5;

bool IsUsable(double value)
{
    return std::isfinite(value) && IsSet(value);
}

bool IsUsable(const tExtents& extents)
{
    return !extents.IsEmpty() && IsUsable(extents.x1) && IsUsable(extents.y1)
           && IsUsable(extents.x2) && IsUsable(extents.y2);
}

bool IsPositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

/// The geodesic length between two points of a latitude; kUnset when the
/// system cannot compute it.
double Geodesic(const CtCoordinateSystem& geodetic,
                double latitude,
                double longitude1,
                double longitude2)
{
    double distance = 0.0;
    double azimuth1 = 0.0;
    double azimuth2 = 0.0;
    if (!geodetic.GeodeticInverse(latitude, longitude1, latitude, longitude2, distance, azimuth1,
                                  azimuth2)) {
        return kUnset;
    }
    return distance;
}

}  // namespace

tMapWindowGeometry::tMapWindowGeometry(const tExtents& modelRect,
                                       const tExtents& viewRect,
                                       bool geographic,
                                       const CtCoordinateSystem* geodetic)
    : m_geodetic(geodetic)
    , m_modelRect(modelRect)
    , m_viewRect(viewRect)
    , m_geographic(geographic)
{
    // An early return leaves m_valid false while m_modelRect still holds the rectangle as given,
    // so readers must go through the getters, which test m_valid.
    if (!IsUsable(viewRect) || !IsUsable(modelRect)) {
        return;
    }
    const double viewWidth = std::abs(viewRect.x2 - viewRect.x1);
    const double viewHeight = std::abs(viewRect.y2 - viewRect.y1);
    const double modelWidth = std::abs(modelRect.x2 - modelRect.x1);
    if (!IsPositive(viewWidth) || !IsPositive(viewHeight) || !IsPositive(modelWidth)) {
        return;
    }
    // Must be set before Centred runs, which takes the height from it: a view of 0.4 by 0.2 has
    // the aspect 0.5, so a model rectangle 1000 wide becomes 500 high about its centre, whatever
    // height it came with.
    m_aspect = viewHeight / viewWidth;
    // Two positive sides can still give 0 or infinity when their sizes lie far enough apart.
    if (!IsPositive(m_aspect)) {
        return;
    }
    m_valid = Apply(Centred(modelRect.Centre(), modelWidth));
}

tExtents tMapWindowGeometry::Centred(const QPointF& centre, double width) const
{
    tExtents rect;
    rect.Set(centre.x() - width / 2.0, centre.y() - width / 2.0 * m_aspect,
             centre.x() + width / 2.0, centre.y() + width / 2.0 * m_aspect);
    return rect;
}

bool tMapWindowGeometry::Apply(const tExtents& modelRect)
{
    if (!IsUsable(modelRect)) {
        return false;
    }
    const double groundWidth =
        m_geographic ? GroundWidth(modelRect, m_geodetic) : modelRect.x2 - modelRect.x1;
    // A failed measurement comes back as the number kUnset, so it is tested for apart from the
    // sign.
    if (!IsUsable(groundWidth) || !IsPositive(groundWidth)) {
        return false;
    }
    const double scale = groundWidth / std::abs(m_viewRect.x2 - m_viewRect.x1);
    if (!IsPositive(scale)) {
        return false;
    }
    // Stored only after the last check, so a refused rectangle leaves the old state whole. A
    // ground width of 1000 m over a view 0.4 m wide gives the scale 2500.
    m_modelRect = modelRect;
    m_groundWidth = groundWidth;
    m_scale = scale;
    return true;
}

bool tMapWindowGeometry::ZoomBy(double factor)
{
    if (!m_valid || !IsPositive(factor)) {
        return false;
    }
    // A factor above 1 zooms in: with 2 a width of 1000 becomes 500 and, in a projected system,
    // the scale 2500 becomes 1250.
    const double width = (m_modelRect.x2 - m_modelRect.x1) / factor;
    if (!IsPositive(width)) {
        return false;
    }
    return Apply(Centred(m_modelRect.Centre(), width));
}

bool tMapWindowGeometry::ZoomTo(double wanted, const std::function<double()>& measured)
{
    if (!m_valid || !IsPositive(wanted)) {
        return false;
    }
    // In a geographic system the ground a longitude span covers depends on
    // the latitude the rectangle reaches, and that moves as it shrinks or
    // grows: a few steps until the measure is the one wanted.
    constexpr int kSteps = 8;
    constexpr double kClose = 1e-12;
    for (int step = 0; step < kSteps; ++step) {
        // Measured afresh at each step, because ZoomBy rewrites the scale and ground width. From
        // scale 2500 to a wanted 10000 the factor is 0.25 and a width of 1000 grows to 4000; in a
        // projected system the next step then finds a factor of 1 and stops.
        const double factor = measured() / wanted;
        if (std::abs(factor - 1.0) <= kClose) {
            break;
        }
        if (!ZoomBy(factor)) {
            return false;
        }
    }
    return true;
}

bool tMapWindowGeometry::SetScale(double denominator)
{
    return ZoomTo(denominator, [this] { return m_scale; });
}

bool tMapWindowGeometry::SetGroundWidth(double metres)
{
    return ZoomTo(metres, [this] { return m_groundWidth; });
}

bool tMapWindowGeometry::SetCentre(const QPointF& centre)
{
    if (!m_valid || !IsUsable(centre.x()) || !IsUsable(centre.y())) {
        return false;
    }
    // Goes through Apply although the width stays, since in a geographic system another latitude
    // changes the ground width and with it the scale.
    return Apply(Centred(centre, m_modelRect.x2 - m_modelRect.x1));
}

double tMapWindowGeometry::GetScale() const
{
    return m_valid ? m_scale : kUnset;
}

double tMapWindowGeometry::GetGroundWidth() const
{
    return m_valid ? m_groundWidth : kUnset;
}

tExtents tMapWindowGeometry::GetModelRect() const
{
    return m_valid ? m_modelRect : tExtents(1);
}

bool tMapWindowGeometry::IsInCentralPart(const QPointF& point, double fraction) const
{
    if (!m_valid || !IsUsable(point.x()) || !IsUsable(point.y()) || !std::isfinite(fraction)) {
        return false;
    }
    const double smaller =
        std::min(m_modelRect.x2 - m_modelRect.x1, m_modelRect.y2 - m_modelRect.y1);
    // The same margin is taken off all four sides: for 1000 by 500 and a fraction of 0.5 it is
    // 125, which leaves 750 by 250. A fraction of 1 leaves the whole rectangle.
    const double margin = (1.0 - fraction) * smaller / 2.0;
    return point.x() >= m_modelRect.x1 + margin && point.x() <= m_modelRect.x2 - margin
           && point.y() >= m_modelRect.y1 + margin && point.y() <= m_modelRect.y2 - margin;
}

double tMapWindowGeometry::GroundWidth(const tExtents& modelRect,
                                       const CtCoordinateSystem* geodetic)
{
    if (!IsUsable(modelRect)) {
        return kUnset;
    }
    // The parallel nearest the equator, which gives the widest ground.
    double latitude = 0.0;
    // Latitudes 0.5 and 0.7 give 0.5, and -0.7 and -0.5 give -0.5; a rectangle that touches or
    // crosses the equator keeps 0.
    if (modelRect.y1 > 0.0 && modelRect.y2 > 0.0) {
        latitude = std::min(modelRect.y1, modelRect.y2);
    } else if (modelRect.y1 < 0.0 && modelRect.y2 < 0.0) {
        latitude = std::max(modelRect.y1, modelRect.y2);
    }
    return ParallelDistance(latitude, modelRect.x1, modelRect.x2, geodetic);
}

double tMapWindowGeometry::ParallelDistance(double latitude,
                                            double longitude1,
                                            double longitude2,
                                            const CtCoordinateSystem* geodetic)
{
    if (geodetic == nullptr || !IsUsable(latitude) || !IsUsable(longitude1)
        || !IsUsable(longitude2)) {
        return kUnset;
    }
    const double span = std::abs(longitude2 - longitude1);
    const double quarters = span / kQuarterTurn;
    if (!std::isfinite(quarters)) {
        return kUnset;
    }
    const double whole = std::floor(quarters);
    if (whole == 0.0) {
        return Geodesic(*geodetic, latitude, longitude1, longitude2);
    }
    // On an ellipsoid of revolution only the difference of longitude counts, so the pieces are
    // measured from longitude 0 and one quarter stands for all the whole ones.
    const double quarter = Geodesic(*geodetic, latitude, 0.0, kQuarterTurn);
    if (!IsSet(quarter)) {
        return kUnset;
    }
    double distance = whole * quarter;
    // A span of 4 radians is 2.546 quarters: two whole ones and a rest of about 0.858 radians.
    const double rest = (quarters - whole) * kQuarterTurn;
    // Dropping a smaller rest costs at most about 64 m at the equator, on a span of at least a
    // quarter turn.
    if (rest > kRestTolerance) {
        const double part = Geodesic(*geodetic, latitude, 0.0, rest);
        if (!IsSet(part)) {
            return kUnset;
        }
        distance += part;
    }
    return std::isfinite(distance) ? distance : kUnset;
}

double tMapWindowGeometry::MinVisibleWidth(bool geographic)
{
    // Dividing metres by the radius gives radians: 0.002 m becomes about 3.1e-10, and the upper
    // limit of 5e8 m about 78.4, more than twelve full turns.
    return geographic ? MinTypedWidth() / kEquatorialRadius : MinTypedWidth();
}

double tMapWindowGeometry::MaxVisibleWidth(bool geographic)
{
    return geographic ? MaxTypedWidth() / kEquatorialRadius : MaxTypedWidth();
}
