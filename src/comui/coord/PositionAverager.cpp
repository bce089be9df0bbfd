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

}  // namespace

CtPositionAverager::CtPositionAverager(CtCoordinateSystem system)
    : m_system(std::move(system))
{}

void CtPositionAverager::Reset()
{
    m_samples.clear();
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
    m_flags = m_samples.empty() ? flags : (m_flags & flags);
    m_samples.push_back({latitude, longitude, height, weight});
    m_weightSum += weight;
    return true;
}

bool CtPositionAverager::Average(double& latitude, double& longitude, double& height) const
{
    if (m_samples.empty()) {
        return false;
    }
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    double heightSum = 0.0;
    double heightWeight = 0.0;
    for (const Sample& sample : m_samples) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (!coordsys::Wgs84ToCartesian(sample.latitude, sample.longitude, 0.0, x, y, z)) {
            return false;
        }
        sx += sample.weight * x;
        sy += sample.weight * y;
        sz += sample.weight * z;
        if (IsSet(sample.height)) {
            heightSum += sample.weight * sample.height;
            heightWeight += sample.weight;
        }
    }
    double ignoredHeight = 0.0;
    if (!coordsys::CartesianToWgs84(sx / m_weightSum, sy / m_weightSum, sz / m_weightSum, latitude,
                                    longitude, ignoredHeight)) {
        return false;
    }
    height = heightWeight > 0.0 ? heightSum / heightWeight : kUnset;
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
    geod_geodesic geodesic{};
    geod_init(&geodesic, kWgs84A, kWgs84F);
    double horizontalSum = 0.0;
    double verticalSum = 0.0;
    for (const Sample& sample : m_samples) {
        double distance = 0.0;
        geod_inverse(&geodesic, latitude / kDegree, longitude / kDegree, sample.latitude / kDegree,
                     sample.longitude / kDegree, &distance, nullptr, nullptr);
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
