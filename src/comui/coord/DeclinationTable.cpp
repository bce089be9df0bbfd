/*
 * Keeps magnetic declination in whole degrees on a 10-degree grid, one byte per node, and
 * interpolates between nodes. FromModel samples a field model for one year and encodes the
 * results; Lookup decodes the four nodes around a point through GetEntry and blends them. Row 8 is
 * the equator and column 0 is longitude 0, an origin and step that FromModel and Lookup must
 * share.
 */
#include "comui/coord/DeclinationTable.h"

#include "comui/coord/MagneticModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CtDeclinationTable::CtDeclinationTable(const Bytes& bytes)
    : m_bytes(bytes)
{}

const CtDeclinationTable& CtDeclinationTable::Wmm2025()
{
    static const CtDeclinationTable s_table(
        FromModel(CtMagneticModel::Wmm2025(), CtMagneticModel::Wmm2025().GetEpoch()));
    return s_table;
}

CtDeclinationTable::Bytes CtDeclinationTable::FromModel(const CtMagneticModel& model, double year)
{
    Bytes bytes{};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // A node where the model gives no field is stored as 0, the same byte as a true zero.
            const auto field = model.Evaluate((row - 8) * 10.0, column * 10.0, 0.0, year);
            // std::round takes halves away from zero.
            const double degrees = field ? std::round(field->declination) : 0.0;
            bytes[IndexOf(row, column)] =
                Encode(static_cast<int>(std::clamp(degrees, -127.0, 127.0)));
        }
    }
    return bytes;
}

std::uint8_t CtDeclinationTable::Encode(int degrees)
{
    // Bit 7 holds the sign and the low seven bits the magnitude, so -5 becomes 0x85.
    const int held = std::clamp(degrees, -127, 127);
    const auto magnitude = static_cast<std::uint8_t>(std::abs(held));
    return held < 0 ? static_cast<std::uint8_t>(0x80U | magnitude) : magnitude;
}

int CtDeclinationTable::Decode(std::uint8_t byte)
{
    const int magnitude = byte & 0x7F;
    return (byte & 0x80U) != 0 ? -magnitude : magnitude;
}

int CtDeclinationTable::GetEntry(int row, int column) const
{
    const int r = std::clamp(row, 0, kRows - 1);
    // % keeps the sign of a negative column, hence the second step: -1 becomes kColumns - 1.
    const int c = ((column % kColumns) + kColumns) % kColumns;
    return Decode(m_bytes[IndexOf(r, c)]);
}

std::optional<double> CtDeclinationTable::Lookup(double latitude, double longitude) const
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
        return std::nullopt;
    }
    double east = std::fmod(longitude, 360.0);
    if (east < 0.0) {
        east += 360.0;
    }
    if (east >= 360.0) {  // a tiny negative longitude rounds up to 360
        east = 0.0;
    }
    // Row coordinate held to the table: the last row is read alone.
    const double r = std::clamp(latitude / 10.0 + 9.0 - 1.0, 0.0, kRows - 1.0);
    const double c = east / 10.0;
    const int d = std::min(static_cast<int>(std::floor(r)), kRows - 1);
    const int e = std::min(static_cast<int>(std::floor(c)), kColumns - 1);
    const double fr = r - d;
    const double fc = c - e;
    const int below = d;
    // On the last row both rows coincide and fr is 0.
    const int above = std::min(d + 1, kRows - 1);
    // Latitude 5, longitude 15 gives r = 8.5 and c = 1.5, so each node weighs a quarter. GetEntry
    // wraps e + 1 past the last column to 0.
    return (1.0 - fr) * (1.0 - fc) * GetEntry(below, e) + (1.0 - fr) * fc * GetEntry(below, e + 1)
           + fr * (1.0 - fc) * GetEntry(above, e) + fr * fc * GetEntry(above, e + 1);
}
