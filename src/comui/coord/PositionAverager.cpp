#include "comui/coord/PositionAverager.h"

#include "comui/coord/CoordSysDefinition.h"

#include <geodesic.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Positions are kept on WGS 84 (CtPosition's primary triple).
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kWgs84E2 = kWgs84F * (2.0 - kWgs84F);

// Below this separation (radians of latitude and of longitude, about 600 m)
// the distance between a position and the average is taken on the plane
// tangent at their middle latitude: its relative error is of the order of
// the square of the separation over the Earth's radius (1e-8), far below
// what a scatter figure shows, and it costs a fraction of a geodesic.
constexpr double kShortLine = 1e-4;

/// Earth-centred coordinates of a place on the WGS 84 ellipsoid (height 0).
void ToCartesian(double latitude, double longitude, double& x, double& y, double& z)
{
    const double sinLat = std::sin(latitude);
    const double cosLat = std::cos(latitude);
    const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * sinLat * sinLat);
    x = n * cosLat * std::cos(longitude);
    y = n * cosLat * std::sin(longitude);
    z = n * (1.0 - kWgs84E2) * sinLat;
}

/// The distance in metres between two places a short way apart, from the
/// meridian and prime-vertical radii of curvature at their middle latitude.
double ShortDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double middle = 0.5 * (latitude1 + latitude2);
    const double sinMiddle = std::sin(middle);
    const double w2 = 1.0 - kWgs84E2 * sinMiddle * sinMiddle;
    const double primeVertical = kWgs84A / std::sqrt(w2);
    const double meridian = primeVertical * (1.0 - kWgs84E2) / w2;
    const double north = meridian * (latitude2 - latitude1);
    const double east = primeVertical * std::cos(middle)
                        * std::remainder(longitude2 - longitude1, 2.0 * std::numbers::pi);
    return std::hypot(north, east);
}

}  // namespace

CtPositionAverager::CtPositionAverager(CtCoordinateSystem system)
    : m_system(std::move(system))
{}

void CtPositionAverager::Reset()
{
    m_samples.clear();
    m_sums = Sums{};
    m_weightSum = 0.0;
    m_flags = 0;
}

bool CtPositionAverager::Add(const CtPosition& position,
                             std::uint32_t flags,
                             double horizontalPrecision)
{
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    if (!position.GetLatLongHeight(latitude, longitude, height)) {
        return false;
    }
    double weight = 1.0;
    if (IsSet(horizontalPrecision)) {
        if (!std::isfinite(horizontalPrecision) || horizontalPrecision < 0.0) {
            return false;
        }
        if (horizontalPrecision > 0.0) {
            weight = 1.0 / (horizontalPrecision * horizontalPrecision);
        }
    }
    if (!std::isfinite(weight)) {
        return false;
    }
    // The places the conversions to and from Earth-centred coordinates take.
    if (!coordsys::IsValidLatitude(latitude) || !coordsys::IsFiniteSet(longitude)
        || std::abs(longitude) > 4.0 * std::numbers::pi) {
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    ToCartesian(latitude, longitude, x, y, z);
    m_flags = m_samples.empty() ? flags : (m_flags & flags);
    m_samples.push_back({latitude, longitude, height, weight});
    m_weightSum += weight;
    m_sums.x += weight * x;
    m_sums.y += weight * y;
    m_sums.z += weight * z;
    if (IsSet(height)) {
        m_sums.height += weight * height;
        m_sums.heightWeight += weight;
    }
    return true;
}

bool CtPositionAverager::Average(double& latitude, double& longitude, double& height) const
{
    if (m_samples.empty()) {
        return false;
    }
    double ignoredHeight = 0.0;
    if (!coordsys::CartesianToWgs84(m_sums.x / m_weightSum, m_sums.y / m_weightSum,
                                    m_sums.z / m_weightSum, latitude, longitude, ignoredHeight)) {
        return false;
    }
    height = m_sums.heightWeight > 0.0 ? m_sums.height / m_sums.heightWeight : kUnset;
    return true;
}

CtPosition CtPositionAverager::GetAverage() const
{
    CtPosition average(m_system);
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    if (Average(latitude, longitude, height)) {
        (void)average.SetLatLongHeight(latitude, longitude, height);
    }
    return average;
}

void CtPositionAverager::Scatter(double& horizontal, double& positional) const
{
    horizontal = kUnset;
    positional = kUnset;
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
    if (m_samples.size() < 2 || !Average(latitude, longitude, height)) {
        return;
    }
    static const geod_geodesic geodesic = [] {
        geod_geodesic made{};
        geod_init(&made, kWgs84A, kWgs84F);
        return made;
    }();
    double horizontalSum = 0.0;
    double verticalSum = 0.0;
    for (const Sample& sample : m_samples) {
        double distance = 0.0;
        if (std::abs(sample.latitude - latitude) < kShortLine
            && std::abs(std::remainder(sample.longitude - longitude, 2.0 * std::numbers::pi))
                   < kShortLine) {
            distance = ShortDistance(latitude, longitude, sample.latitude, sample.longitude);
        } else {
            geod_inverse(&geodesic, latitude / kDegree, longitude / kDegree,
                         sample.latitude / kDegree, sample.longitude / kDegree, &distance, nullptr,
                         nullptr);
        }
        horizontalSum += sample.weight * distance * distance;
        if (IsSet(sample.height) && IsSet(height)) {
            const double dh = sample.height - height;
            verticalSum += sample.weight * dh * dh;
        }
    }
    horizontal = std::sqrt(horizontalSum / m_weightSum);
    positional = std::sqrt((horizontalSum + verticalSum) / m_weightSum);
}

double CtPositionAverager::GetHorizontalPrecision() const
{
    double horizontal = 0.0;
    double positional = 0.0;
    Scatter(horizontal, positional);
    return horizontal;
}

double CtPositionAverager::GetPositionalPrecision() const
{
    double horizontal = 0.0;
    double positional = 0.0;
    Scatter(horizontal, positional);
    return positional;
}
