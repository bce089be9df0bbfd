#pragma once

// Test-only: the forward transverse Mercator projection of the WGS 84
// ellipsoid in UTM form (Krüger's series to the sixth order in n), the
// conversion a background's owner hands the reprojection.

#include <QPointF>

#include <array>
#include <cmath>
#include <numbers>

namespace velmor::test {

/// Longitude and latitude in degrees to easting and northing in metres of
/// the northern UTM zone whose central meridian is `centralMeridian`.
inline QPointF UtmNorth(const QPointF& lonLat, double centralMeridian)
{
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double k0 = 0.9996;
    const double n = f / (2.0 - f);
    const double e = std::sqrt(f * (2.0 - f));
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    const double big = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
    const std::array<double, 6> alpha = {
        n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
        13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
        61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
        49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
        34729 * n5 / 80640 - 3418889 * n6 / 1995840,
        212378941 * n6 / 319334400,
    };
    const double degree = std::numbers::pi / 180.0;
    const double phi = lonLat.y() * degree;
    const double lambda = (lonLat.x() - centralMeridian) * degree;
    const double s = std::sin(phi);
    const double t = std::sinh(std::atanh(s) - e * std::atanh(e * s));
    const double xi = std::atan2(t, std::cos(lambda));
    const double eta = std::atanh(std::sin(lambda) / std::sqrt(1.0 + t * t));
    double east = eta;
    double north = xi;
    for (int j = 1; j <= 6; ++j) {
        east += alpha[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
        north += alpha[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    }
    return {500000.0 + k0 * big * east, k0 * big * north};
}

}  // namespace velmor::test
