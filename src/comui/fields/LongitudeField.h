#pragma once

#include "comui/fields/AngleField.h"

/// An angle field of longitudes: written with the hemisphere letter E or W
/// (symbol kinds 6 and 7) after the number, read with the letter before or
/// after it, or with a sign; beyond 180 degrees does not parse.
class CtLongitudeField : public CtAngleField
{
public:
    explicit CtLongitudeField(double radians = kUnset)
        : CtAngleField(Hemispheres{CtFormatSettings::kEast, CtFormatSettings::kWest, 180.0},
                       radians)
    {}
};
