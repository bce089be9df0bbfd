#pragma once

#include "comui/fields/NumberField.h"

/// A length in metres shown in one of the length units (codes 0 to 10 and
/// 12, see CtUnits), followed by the unit's text. Parsing takes a plain number in the
/// shown unit, or a number with a unit's text, which is converted.
class CtDistanceField : public CtNumberField
{
public:
    explicit CtDistanceField(double metres = kUnset)
        : CtNumberField(CtUnits::Family::Length, metres)
    {}

    using CtNumberField::GetUnits;
    using CtNumberField::GetValueInUnits;
    using CtNumberField::ResetUnitText;
    using CtNumberField::SetUnits;
    using CtNumberField::SetUnitText;
    using CtNumberField::SetValueInUnits;
};
