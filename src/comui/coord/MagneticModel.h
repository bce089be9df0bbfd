#pragma once

#include <array>
#include <optional>
#include <string_view>

/// The World Magnetic Model 2025 (NOAA NCEI and the British Geological
/// Survey): the main field and its secular variation as Gauss coefficients
/// to degree and order 12, compiled into the program from the model's
/// coefficient file. Evaluated as the model's report gives it: Schmidt
/// semi-normalised associated Legendre functions on the geocentric sphere,
/// the geodetic position turned into geocentric latitude and radius on the
/// WGS 84 ellipsoid, and the field turned back to the geodetic frame.
/// Immutable once made; any thread.
class CtMagneticModel
{
public:
    static constexpr int kDegree = 12;
    /// Geomagnetic reference radius, km.
    static constexpr double kReferenceRadius = 6371.2;

    /// The field at a point: angles in degrees, components in nT.
    struct Field
    {
        double declination = 0.0;  ///< east of true north positive
        double inclination = 0.0;  ///< below the horizontal positive
        double x = 0.0;            ///< northward
        double y = 0.0;            ///< eastward
        double z = 0.0;            ///< downward
        double h = 0.0;            ///< horizontal intensity
        double f = 0.0;            ///< total intensity
    };

    /// The compiled-in WMM2025 coefficients; made on first use.
    [[nodiscard]] static const CtMagneticModel& Wmm2025();

    /// A model from the text of a coefficient file: a header line whose
    /// first number is the epoch, then lines "n m g h ġ ḣ" (nT, nT/year);
    /// a line starting with 9999 or the end of the text ends it. Nothing
    /// when the header or a line cannot be read or n, m lie outside the
    /// degree.
    [[nodiscard]] static std::optional<CtMagneticModel> Parse(std::string_view text);

    [[nodiscard]] double GetEpoch() const { return m_epoch; }

    /// The field at a geodetic latitude and longitude (degrees, WGS 84), a
    /// height above the ellipsoid (km) and a decimal year. Nothing for a
    /// position that is not finite or lies at a geographic pole (|latitude|
    /// of 90°, where the east component has no direction).
    [[nodiscard]] std::optional<Field> Evaluate(double latitude,
                                                double longitude,
                                                double height,
                                                double year) const;

private:
    CtMagneticModel() = default;

    using Table = std::array<std::array<double, kDegree + 1>, kDegree + 1>;

    double m_epoch = 0.0;
    Table m_g{};  // [n][m]
    Table m_h{};
    Table m_gDot{};
    Table m_hDot{};
};
