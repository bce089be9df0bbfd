/*
 * Adds units 0 to 4, named by strings 7220 to 7224, then selects the code.
 */
#include "core/text/VelocityUnitList.h"

#include "core/messages/ResString.h"

tVelocityUnitList::tVelocityUnitList(int code)
{
    for (int unit = 0; unit <= 4; ++unit) {
        AddItem(unit, LoadResString(7220 + unit));
    }
    (void)SetValue(code);
}
