/*
 * Overwrites every field, since a default-made block holds zeros, not unset values.
 */
#include "core/values/Precision.h"

void tPrecision::Reset()
{
    values.fill(kUnsetValue);
    words = {-1, -1, 0};
    zero = {0, 0};
}
