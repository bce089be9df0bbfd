#pragma once

#include "comui/fields/EnumField.h"

/// The velocity units 0 to 4 with their names (string table). Made with a
/// code that it selects; a code that is not a unit selects nothing.
class tVelocityUnitList : public CtEnumField
{
public:
    explicit tVelocityUnitList(int code = 0);
};
