#pragma once

#include "comui/fields/AngleField.h"

/// An angle field of latitudes: written with the hemisphere letter N or S
/// (symbol kinds 4 and 5) after the number, read with the letter before or
/// after it, or with a sign; beyond 90 degrees does not parse.
class CtLatitudeField : public CtAngleField
{
public:
    explicit CtLatitudeField(double radians = kUnset)
        : CtAngleField(Hemispheres{CtFormatSettings::kNorth, CtFormatSettings::kSouth, 90.0},
                       radians)
    {}
};
