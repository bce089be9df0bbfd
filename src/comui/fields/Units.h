#pragma once

#include <QString>
#include <QStringView>

#include <vector>

/// The unit codes of lengths, velocities and areas that the settings store
/// and the fields take, with their exact factors to the base units (metre,
/// metre per second, square metre). Unit 0 of every family is the base unit.
///
/// Lengths: 0 metre, 1 international foot (0.3048 m), 2 inch (0.0254 m),
/// 3 US survey foot (1200/3937 m), 4 kilometre, 5 statute mile (1609.344 m),
/// 6 nautical mile (1852 m), 7 yard (0.9144 m), 8 millimetre, 9 chain
/// (66 ft, 20.1168 m), 10 rod (16.5 ft, 5.0292 m), 12 centimetre; there is no 11.
/// Velocities: 0 m/s, 1 ft/s, 2 km/h, 3 mile per hour, 4 knot (1852 m/h).
/// Areas: 0 m², 1 ft², 2 acre (4046.8564224 m²), 3 hectare, 4 km², 5 square mile.
class CtUnits
{
public:
    enum class Family
    {
        Length,
        Velocity,
        Area,
    };

    [[nodiscard]] static bool IsValid(Family family, int code);

    /// Base units per unit (metres per foot: 0.3048); 0 for an unknown code.
    [[nodiscard]] static double GetFactor(Family family, int code);

    /// A value in base units expressed in the unit, and back; the value
    /// unchanged for an unknown code. Unset (1e308) stays unset.
    [[nodiscard]] static double ToUnit(Family family, int code, double baseValue);
    [[nodiscard]] static double FromUnit(Family family, int code, double unitValue);

    /// The short text written after a value ("m", "ft", "km/h", "ha").
    [[nodiscard]] static QString GetAbbreviation(Family family, int code);

    /// The code whose abbreviation or other accepted name ("feet", "metres",
    /// "kt") the text is, ignoring case; -1 when none.
    [[nodiscard]] static int FindUnit(Family family, QStringView text);

    /// Every code of the family in ascending order.
    [[nodiscard]] static std::vector<int> GetCodes(Family family);
};
