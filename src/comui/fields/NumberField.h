#pragma once

#include "comui/fields/Units.h"
#include "comui/fields/ValueField.h"
#include "platform/kernel/Unset.h"

#include <optional>

/// A value field of a double (1e308 = unset) written with a fixed number of
/// decimals. Base of the fields of lengths and areas, which hold their value
/// in the base unit (metres, square metres) and show it in a unit of their
/// family; a plain number field has no unit.
class CtNumberField : public CtValueField
{
public:
    explicit CtNumberField(double value = kUnset);

    [[nodiscard]] QString GetText() const override { return FormatValue(m_value); }
    [[nodiscard]] bool IsUnset() const override { return !IsSet(m_value); }
    void Clear() override { m_value = kUnset; }

    /// The value (in the base unit for fields with units); a value that is
    /// not finite counts as unset.
    [[nodiscard]] double GetValue() const { return m_value; }
    void SetValue(double value);

    /// The text of any value, written as the held one would be.
    [[nodiscard]] virtual QString FormatValue(double value) const;

    /// Decimals written, 0 to 15 (2 when made).
    void SetDecimals(int decimals);
    [[nodiscard]] int GetDecimals() const { return m_decimals; }

    /// The trailing-zero option: -1 (when made) writes every decimal; n >= 0
    /// drops trailing zeros down to n decimals (0 writes 0.5, 20 and 100 for
    /// values of one decimal).
    void SetOption(int option) { m_option = option; }
    [[nodiscard]] int GetOption() const { return m_option; }

    /// Significant-digit mode: for a value x (in the shown unit) that is set
    /// and not 0, the decimals are lowered to max(0, d - floor(log10 |x|))
    /// when that is fewer than d. Off when made.
    void SetSignificantDigits(bool on) { m_significant = on; }
    [[nodiscard]] bool GetSignificantDigits() const { return m_significant; }

protected:
    /// Makes the field one of values with units of a family, shown in unit 0.
    /// The fields of a family make the unit calls below public.
    explicit CtNumberField(CtUnits::Family family, double value = kUnset);

    /// The unit the value is shown in (a code of the family, see CtUnits);
    /// false for an unknown code, which is not taken.
    [[nodiscard]] bool SetUnits(int code);
    [[nodiscard]] int GetUnits() const { return m_unit; }

    /// The value in the shown unit, and set from one.
    [[nodiscard]] double GetValueInUnits() const;
    void SetValueInUnits(double value);

    /// A text written after the number instead of the unit's own (an empty
    /// text: none, and a plain number); ResetUnitText goes back to the unit's.
    void SetUnitText(const QString& text) { m_unitText = text; }
    void ResetUnitText() { m_unitText.reset(); }

    /// The unit text written after the number: the one set with SetUnitText,
    /// else the unit's abbreviation; none when display option a is 0.
    [[nodiscard]] QString GetShownUnitText() const;

private:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    [[nodiscard]] bool ParseValue(const QString& trimmed, double& value) const;

    double m_value = kUnset;
    int m_decimals = 2;
    int m_option = -1;
    bool m_significant = false;
    std::optional<CtUnits::Family> m_family;
    int m_unit = 0;
    std::optional<QString> m_unitText;
};
