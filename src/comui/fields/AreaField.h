#pragma once

#include "comui/fields/NumberField.h"

/// An area in square metres shown in one of the area units (codes 0 to 5, see
/// CtUnits), followed by the unit's text. Parsing takes a plain number in the
/// shown unit, or a number with a unit's text, which is converted.
class CtAreaField : public CtNumberField
{
public:
    explicit CtAreaField(double squareMetres = kUnset)
        : CtNumberField(CtUnits::Family::Area, squareMetres)
    {}

    using CtNumberField::GetUnits;
    using CtNumberField::GetValueInUnits;
    using CtNumberField::ResetUnitText;
    using CtNumberField::SetUnits;
    using CtNumberField::SetUnitText;
    using CtNumberField::SetValueInUnits;
};
