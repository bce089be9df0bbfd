#pragma once

#include "comui/fields/NumberField.h"

/// A length in metres shown in one of the length units (codes 0 to 10 and 12, see
/// CtUnits), followed by the unit's text. Parsing takes a plain number in the
/// shown unit, or (display option b) a number with another unit's text.
class CtDistanceField : public CtNumberField
{
public:
    explicit CtDistanceField(double metres = kUnset)
        : CtNumberField(CtUnits::Family::Length, metres)
    {}

    /// The unit the value is shown in; false for an unknown code (kept).
    bool SetUnits(int code) { return SetUnitCode(code); }
    [[nodiscard]] int GetUnits() const { return GetUnitCode(); }

    /// The value in the shown unit, and set from one.
    [[nodiscard]] double GetValueInUnits() const
    {
        return CtUnits::ToUnit(CtUnits::Family::Length, GetUnitCode(), GetValue());
    }
    void SetValueInUnits(double value)
    {
        SetValue(CtUnits::FromUnit(CtUnits::Family::Length, GetUnitCode(), value));
    }

    /// A text written after the number instead of the unit's own (an empty
    /// text: none, and a plain number); ResetUnitText goes back to the unit's.
    void SetUnitText(const QString& text) { SetUnitTextOverride(text); }
    void ResetUnitText() { SetUnitTextOverride(std::nullopt); }
};
