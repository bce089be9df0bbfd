/*
 * Implements the groups common to entity records, and the helpers for normals and angles that
 * derived records call from their own SetGroup.
 */
#include "readers/dxf/DXFEntity.h"

#include <numbers>

double DXFRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

bool tDXFEntity::SetGroup(const tDXFGroup& group)
{
    return SetBaseGroup(group);
}

bool tDXFEntity::SetBaseGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 6:
        lineType = group.text;
        return true;
    case 8:
        layer = group.text;
        return true;
    case 62:
        colour = group.value16;
        return true;
    // Claimed but not stored, so derived records that try the base first never see these codes.
    case 5:
    case 39:
    case 67:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<tDXFEntity> tDXFEntity::CopyBase() const
{
    // Builds the base class itself, so the copy's GetType() answers kDXFRecordNone whatever record
    // it came from.
    auto copy = std::make_unique<tDXFEntity>();
    copy->layer = layer;
    copy->lineType = lineType;
    copy->colour = colour;
    return copy;
}

bool DXFSetNormal(tDXFNormal& normal, const tDXFGroup& group)
{
    switch (group.code) {
    case 210:
        normal.x = group.real;
        return true;
    case 220:
        normal.y = group.real;
        return true;
    case 230:
        normal.z = group.real;
        return true;
    default:
        return false;
    }
}
