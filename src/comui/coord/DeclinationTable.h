#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class CtMagneticModel;

/// Magnetic declination in whole degrees on a 10° grid: 17 rows for the
/// latitudes −80° to +80°, each of 36 columns for the longitudes 0° to 350°
/// east. Each entry is one byte, bit 7 the sign and bits 0 to 6 the
/// magnitude (−127 to 127). Read between the four surrounding entries,
/// weighted by the distances to them. Immutable once made; any thread.
class CtDeclinationTable
{
public:
    static constexpr int kRows = 17;
    static constexpr int kColumns = 36;
    using Bytes = std::array<std::uint8_t, static_cast<std::size_t>(kRows) * kColumns>;

    /// The place of an entry in the bytes.
    [[nodiscard]] static std::size_t IndexOf(int row, int column)
    {
        return static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
    }

    /// Over entries in sign-and-magnitude bytes, row by row from −80°.
    explicit CtDeclinationTable(const Bytes& bytes);

    /// The program's table: the World Magnetic Model 2025 at its epoch and
    /// height 0, made once on first use.
    [[nodiscard]] static const CtDeclinationTable& Wmm2025();
    /// The entries of a model at a decimal year and height 0: each grid
    /// point's declination rounded half away from zero, held to ±127.
    [[nodiscard]] static Bytes FromModel(const CtMagneticModel& model, double year);

    /// A whole number of degrees as a table byte: held to ±127, bit 7 set
    /// for a negative value.
    [[nodiscard]] static std::uint8_t Encode(int degrees);
    [[nodiscard]] static int Decode(std::uint8_t byte);

    /// The entry of row (0 for −80°) and column (0 for 0°).
    [[nodiscard]] int GetEntry(int row, int column) const;

    /// The declination in degrees at a latitude and longitude in degrees.
    /// Longitudes count modulo 360°. The rows cover −80° to +80°: at +80°
    /// and beyond the +80° row is read alone, at −80° and beyond the −80°
    /// row. Nothing for a position that is not finite.
    [[nodiscard]] std::optional<double> Lookup(double latitude, double longitude) const;

private:
    Bytes m_bytes;
};
