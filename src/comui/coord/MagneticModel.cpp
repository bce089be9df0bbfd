/*
 * Turns the text of a magnetic coefficient file into tables and computes the Earth's field from
 * them for a place and time. Parse reads the epoch and then one coefficient pair per line; Wmm2025
 * does so once for the compiled-in text and hands out that same model afterwards. Evaluate changes
 * no member: it moves the position to geocentric coordinates, builds the Legendre functions degree
 * by degree, sums the series and turns the result back before deriving the angles.
 */
#include "comui/coord/MagneticModel.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

// The text of the coefficient file, compiled in by the build.
extern const char kWmm2025Coefficients[];

namespace {

constexpr double kRadian = std::numbers::pi / 180.0;
// WGS 84: semi-major axis (km) and flattening.
constexpr double kSemiMajor = 6378.137;
constexpr double kFlattening = 1.0 / 298.257223563;
// First eccentricity squared from the flattening, f(2 − f), about 0.00669438.
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);

/// The numbers of one line, read in the C locale's form whatever the
/// program's locale is.
std::vector<double> Numbers(std::string_view line)
{
    std::vector<double> numbers;
    const char* at = line.data();
    const char* const end = line.data() + line.size();
    while (at < end) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r')) {
            ++at;
        }
        if (at == end) {
            break;
        }
        double value = 0.0;
        // from_chars does not skip leading blanks, so the loop above must. A line "2025.0 abc 7"
        // gives only 2025.0: the word stops the reading and the 7 is not reached.
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at) {
            break;  // a word: the numbers end here
        }
        numbers.push_back(value);
        at = next;
    }
    return numbers;
}

}  // namespace

const CtMagneticModel& CtMagneticModel::Wmm2025()
{
    // The compiled-in text is known to parse; the model's tests read it.
    static const CtMagneticModel s_model = Parse(kWmm2025Coefficients).value_or(CtMagneticModel());
    return s_model;
}

std::optional<CtMagneticModel> CtMagneticModel::Parse(std::string_view text)
{
    CtMagneticModel model;
    bool header = true;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // The last line may lack a newline. Without the npos case, newline + 1 would wrap to 0,
        // text would stay the same and the loop would not end.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        const std::vector<double> numbers = Numbers(line);
        if (header) {
            if (numbers.empty()) {
                return std::nullopt;
            }
            model.m_epoch = numbers[0];
            header = false;
            continue;
        }
        // Must come before the count below: an end line usually holds a single number and would
        // otherwise fail the whole text.
        if (!numbers.empty() && numbers[0] >= 9999.0) {
            break;
        }
        if (numbers.size() < 6) {
            return std::nullopt;
        }
        const double n = numbers[0];
        const double m = numbers[1];
        // Checked before the casts, since n and m become table indices. A NaN passes the range
        // comparisons but fails n != floor(n). Pairs that the text leaves out stay 0, and a
        // repeated pair takes its last line.
        if (n < 1 || n > kDegree || m < 0 || m > n || n != std::floor(n) || m != std::floor(m)) {
            return std::nullopt;
        }
        const auto ni = static_cast<std::size_t>(n);
        const auto mi = static_cast<std::size_t>(m);
        model.m_g[ni][mi] = numbers[2];
        model.m_h[ni][mi] = numbers[3];
        model.m_gDot[ni][mi] = numbers[4];
        model.m_hDot[ni][mi] = numbers[5];
    }
    // Reached with the header still due when the text is empty or blank.
    if (header) {
        return std::nullopt;
    }
    return model;
}

std::optional<CtMagneticModel::Field> CtMagneticModel::Evaluate(double latitude,
                                                                double longitude,
                                                                double height,
                                                                double year) const
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(height)
        || !std::isfinite(year) || std::abs(latitude) >= 90.0) {
        return std::nullopt;
    }
    // Geodetic to geocentric spherical on the ellipsoid.
    const double phi = latitude * kRadian;
    const double lambda = longitude * kRadian;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    // Radius of curvature in the prime vertical, in km like the height: 6378.137 at the equator,
    // growing towards the poles.
    const double rc = kSemiMajor / std::sqrt(1.0 - kEccentricity2 * sinPhi * sinPhi);
    const double p = (rc + height) * cosPhi;
    const double zAxis = (rc * (1.0 - kEccentricity2) + height) * sinPhi;
    const double r = std::sqrt(p * p + zAxis * zAxis);
    const double phiC = std::asin(zAxis / r);
    const double x = std::sin(phiC);  // argument of the Legendre functions
    const double c = std::cos(phiC);
    // Second guard for the poles, since yPrime is divided by c further down.
    if (c <= 0.0) {
        return std::nullopt;
    }

    // Schmidt semi-normalised P(n, m)(sin φ') and their derivatives with
    // respect to φ', by the recursions in degree.
    Table pnm{};
    Table dpnm{};
    pnm[0][0] = 1.0;
    dpnm[0][0] = 0.0;
    for (int n = 1; n <= kDegree; ++n) {
        const auto un = static_cast<std::size_t>(n);
        for (int m = 0; m <= n; ++m) {
            const auto um = static_cast<std::size_t>(m);
            // The diagonal comes from the previous diagonal entry. For n = 1 this gives P = c and
            // dP = −x; for n = 2 the factor is √(3/4), so P = 0.866·c².
            if (m == n) {
                const double k = n == 1 ? 1.0 : std::sqrt((2.0 * n - 1.0) / (2.0 * n));
                pnm[un][um] = k * c * pnm[un - 1][um - 1];
                dpnm[un][um] = k * (c * dpnm[un - 1][um - 1] - x * pnm[un - 1][um - 1]);
            } else {
                const double a = 2.0 * n - 1.0;
                // The term two degrees down exists only for m ≤ n − 2; otherwise un - 2 could wrap
                // or point beyond the triangle. For n = 2, m = 0: a = 3, b = 1, d = 2, so P = (3x²
                // − 1) / 2. As m < n here, d is not 0.
                const double b = n >= 2 && m <= n - 2
                                     ? std::sqrt(static_cast<double>((n - 1 + m) * (n - 1 - m)))
                                     : 0.0;
                const double d = std::sqrt(static_cast<double>(n * n - m * m));
                const double before = n >= 2 && m <= n - 2 ? pnm[un - 2][um] : 0.0;
                const double dBefore = n >= 2 && m <= n - 2 ? dpnm[un - 2][um] : 0.0;
                pnm[un][um] = (a * x * pnm[un - 1][um] - b * before) / d;
                dpnm[un][um] = (a * (x * dpnm[un - 1][um] + c * pnm[un - 1][um]) - b * dBefore) / d;
            }
        }
    }

    // The coefficients change linearly with time: 2027.5 against an epoch of 2025.0 applies 2.5
    // years of change. Earlier years give a negative dt, and the span is not limited.
    const double dt = year - m_epoch;
    double xPrime = 0.0;
    double yPrime = 0.0;
    double zPrime = 0.0;
    const double ratio = kReferenceRadius / r;
    double power = ratio * ratio;  // (a / r)^(n + 2) for n = 0
    for (int n = 1; n <= kDegree; ++n) {
        const auto un = static_cast<std::size_t>(n);
        // Multiplied before use, so degree 1 is weighted with the ratio cubed.
        power *= ratio;
        for (int m = 0; m <= n; ++m) {
            const auto um = static_cast<std::size_t>(m);
            const double g = m_g[un][um] + dt * m_gDot[un][um];
            const double h = m_h[un][um] + dt * m_hDot[un][um];
            const double cosM = std::cos(m * lambda);
            const double sinM = std::sin(m * lambda);
            const double gh = g * cosM + h * sinM;
            xPrime -= power * gh * dpnm[un][um];
            // The factor m leaves order 0 without an eastward part. The division by c, common to
            // the whole sum, follows after the loops.
            yPrime += power * m * (g * sinM - h * cosM) * pnm[un][um];
            zPrime -= power * (n + 1) * gh * pnm[un][um];
        }
    }
    yPrime /= c;

    // Back to the geodetic frame.
    const double turn = phiC - phi;
    Field field;
    // A rotation in the north-down plane by the difference of the two latitudes; east is
    // unaffected, and so is the total intensity.
    field.x = xPrime * std::cos(turn) - zPrime * std::sin(turn);
    field.y = yPrime;
    field.z = xPrime * std::sin(turn) + zPrime * std::cos(turn);
    field.h = std::hypot(field.x, field.y);
    field.f = std::hypot(field.h, field.z);
    // atan2 keeps the quadrant: x = 20000 and y = −2000 give about −5.7°, west of north. As h is
    // not negative, the inclination stays within ±90°.
    field.declination = std::atan2(field.y, field.x) / kRadian;
    field.inclination = std::atan2(field.z, field.h) / kRadian;
    return field;
}
