#pragma once

#include "comui/fields/ValueField.h"
#include "platform/kernel/Unset.h"

#include <cstdint>

/// A value field of an angle in radians (1e308 = unset), written in degrees in
/// one of three forms: format 0 degrees, minutes and seconds (45°30'15.50"),
/// format 1 degrees and minutes (45°30.25'), format 2 decimal degrees
/// (45.504306°). The decimals belong to the last part; minutes and seconds
/// are written with two digits. The format holds for every angle and every
/// number of decimals; digits finer than the value's double can carry are
/// written as zeros, so a text written reads back to an angle that writes the
/// same text. Display option a = 0 writes blanks instead of the marks
/// (45 30 15.50); b = 0 leaves out the fraction of a whole last part.
///
/// Parsing reads one to three parts, degrees, minutes and seconds, whatever
/// the format: separated by their marks, blanks or ':'; only the last part may
/// have decimals; minutes and seconds must be below 60; a sign may lead.
/// Latitude and longitude fields write a hemisphere letter instead of a sign
/// and read one before or after the number.
class CtAngleField : public CtValueField
{
public:
    enum Format : int
    {
        kDegreesMinutesSeconds = 0,
        kDegreesMinutes = 1,
        kDecimalDegrees = 2,
    };

    explicit CtAngleField(double radians = kUnset);

    [[nodiscard]] QString GetText() const override { return FormatValue(m_value); }
    [[nodiscard]] bool IsUnset() const override { return !IsSet(m_value); }
    void Clear() override { m_value = kUnset; }

    [[nodiscard]] double GetValue() const { return m_value; }
    void SetValue(double radians);

    /// The value in degrees; 1e308 when unset.
    [[nodiscard]] double GetDegrees() const;

    [[nodiscard]] QString FormatValue(double radians) const;

    /// Format 0, 1 or 2; any other is refused (false) and the format kept.
    [[nodiscard]] bool SetAngleFormat(int format);
    [[nodiscard]] int GetAngleFormat() const { return m_format; }

    /// Decimals of the last part, 0 to 12 (2 when made).
    void SetDecimals(int decimals);
    [[nodiscard]] int GetDecimals() const { return m_decimals; }

    /// An angle brought into 0 <= a < 2π; unset stays unset.
    [[nodiscard]] static double Normalize(double radians);

protected:
    /// Hemisphere letters (symbol kinds) for positive and negative values, and
    /// the largest magnitude in degrees that parses; a plain angle has none.
    struct Hemispheres
    {
        int positiveKind = -1;
        int negativeKind = -1;
        double limitDegrees = 0;
    };
    explicit CtAngleField(const Hemispheres& hemispheres, double radians);

    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;

private:
    [[nodiscard]] bool Parse(const QString& trimmed, double& radians) const;

    // The marks parsing accepts, built from the symbols on first use.
    struct MarkCache
    {
        std::uint64_t generation = ~std::uint64_t{0};
        QStringList marks[3];
    };
    [[nodiscard]] const MarkCache& GetMarks() const;

    mutable MarkCache m_marks;
    double m_value = kUnset;
    int m_format = kDecimalDegrees;
    int m_decimals = 2;
    Hemispheres m_hemispheres;
};
