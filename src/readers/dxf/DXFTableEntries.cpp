/*
 * Sorts the groups of LTYPE, LAYER, STYLE and UCS table entries into the fields of their records.
 * Each SetGroup picks a field by the group's code, copies the text, real or 16-bit value and
 * returns true; false means the code is not the entry's and the record is unchanged. Groups are
 * stored independently, so their order does not matter, and a repeated code overwrites the earlier
 * value.
 */
#include "readers/dxf/DXFTableEntries.h"

#include <cstdlib>

bool tDXFLtype::SetGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 2:
        name = group.text;
        return true;
    case 3:
        description = group.text;
        return true;
    case 40:
        patternLength = group.real;
        return true;
    case 73:
        dashCount = group.value16;
        return true;
    case 72:
        alignment = group.value16;
        return true;
    case 70:
        flags = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFLayer::SetGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 2:
        name = group.text;
        return true;
    case 6:
        lineType = group.text;
        return true;
    case 62:
        // One group sets two fields: -7 gives colour 7 with on false, 7 gives colour 7 with on
        // true. Zero counts as on.
        colour = std::abs(static_cast<std::int32_t>(group.value16));
        on = group.value16 >= 0;
        return true;
    case 70:
        flags = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFStyle::SetGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 2:
        name = group.text;
        return true;
    case 3:
        fontFile = group.text;
        return true;
    case 4:
        bigFontFile = group.text;
        return true;
    case 40:
        fixedHeight = group.real;
        return true;
    case 41:
        widthFactor = group.real;
        return true;
    case 51:
        obliqueAngle = DXFRadians(group.real);
        return true;
    case 71:
        generationFlags = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFUcs::SetGroup(const tDXFGroup& group)
{
    const int code = group.code;
    tDXFPoint3* point = nullptr;
    if (code == 10 || code == 20 || code == 30) {
        point = &origin;
    } else if (code == 11 || code == 21 || code == 31) {
        point = &xAxis;
    } else if (code == 12 || code == 22 || code == 32) {
        point = &yAxis;
    }
    if (point != nullptr) {
        // Integer division leaves the tens digit, which names the axis: 11 gives 1 and x, 21 gives
        // 2 and y, 31 gives 3 and z. The codes matched above leave no fourth case.
        const int axis = code / 10;
        (axis == 1 ? point->x : axis == 2 ? point->y : point->z) = group.real;
        return true;
    }
    if (code == 2) {
        name = group.text;
        return true;
    }
    if (code == 70) {
        flags = group.value16;
        return true;
    }
    return false;
}
