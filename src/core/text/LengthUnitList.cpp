/*
 * Fills an enumeration field with the length units and their names, then selects the given code.
 */
#include "core/text/LengthUnitList.h"

#include "core/messages/ResString.h"

#include <utility>

tLengthUnitList::tLengthUnitList(int code)
{
    // The pairs are spelled out because neither the codes nor the text ids run in step with the
    // list order.
    static constexpr std::pair<int, int> kItems[] = {
        {0, 7200}, {1, 7201}, {2, 7202}, {3, 7203},  {4, 7204}, {8, 7212},
        {5, 7205}, {6, 7206}, {7, 7207}, {10, 7213}, {9, 7214}, {12, 7215},
    };
    for (const auto& [unit, textId] : kItems) {
        AddItem(unit, LoadResString(textId));
    }
    (void)SetValue(code);
}
