#pragma once

#include "comui/fields/NumberField.h"

/// A area in square metres shown in one of the area units (codes 0 to 5, see
/// CtUnits), followed by the unit's text. Parsing takes a plain number in the
/// shown unit, or (display option b) a number with another unit's text.
class CtAreaField : public CtNumberField
{
public:
    explicit CtAreaField(double squareMetres = kUnset)
        : CtNumberField(CtUnits::Family::Area, squareMetres)
    {}

    /// The unit the value is shown in; false for an unknown code (kept).
    bool SetUnits(int code) { return SetUnitCode(code); }
    [[nodiscard]] int GetUnits() const { return GetUnitCode(); }

    /// The value in the shown unit, and set from one.
    [[nodiscard]] double GetValueInUnits() const
    {
        return CtUnits::ToUnit(CtUnits::Family::Area, GetUnitCode(), GetValue());
    }
    void SetValueInUnits(double value)
    {
        SetValue(CtUnits::FromUnit(CtUnits::Family::Area, GetUnitCode(), value));
    }

    /// A text written after the number instead of the unit's own (an empty
    /// text: none, and a plain number); ResetUnitText goes back to the unit's.
    void SetUnitText(const QString& text) { SetUnitTextOverride(text); }
    void ResetUnitText() { SetUnitTextOverride(std::nullopt); }
};
