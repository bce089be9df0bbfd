#pragma once

#include "comui/fields/EnumField.h"

/// The length units with their names (string table), in list order: codes
/// 0, 1, 2, 3, 4, 8, 5, 6, 7, 10, 9 and 12 (there is no 11). Made with a
/// code that it selects; a code that is not a unit selects nothing.
class tLengthUnitList : public CtEnumField
{
public:
    explicit tLengthUnitList(int code = 0);
};
