/*
 * Fills entity records one group at a time. Each SetGroup stores a group's value in the field its
 * code selects and answers whether the record accepted it. Apart from the flat vertex, the records
 * offer the group to their base first and then to the shared helpers or their own tests; the first
 * taker ends the search. One code can mean different things in different records, so it has to be
 * looked up in the record at hand. Some records accept every group, so true from them does not
 * prove that a value was kept.
 */
#include "readers/dxf/DXFEntities.h"

namespace {

// Sets x, y or z of `point` for the codes base, base + 10 and base + 20.
bool SetPoint3(tDXFPoint3& point, int base, const tDXFGroup& group)
{
    // With base 11, code 11 sets x, 21 sets y and 31 sets z.
    if (group.code == base) {
        point.x = group.real;
    } else if (group.code == base + 10) {
        point.y = group.real;
    } else if (group.code == base + 20) {
        point.z = group.real;
    } else {
        return false;
    }
    return true;
}

bool SetPoint2(tDXFPoint2& point, int base, const tDXFGroup& group)
{
    // The z code, base + 20, is not claimed here, so false lets the caller go on to its other
    // tests.
    if (group.code == base) {
        point.x = group.real;
    } else if (group.code == base + 10) {
        point.y = group.real;
    } else {
        return false;
    }
    return true;
}

// A point with 38 as its z as well.
bool SetElevatedPoint(tDXFPoint3& point, const tDXFGroup& group)
{
    // Both 38 and 30 write z, so whichever arrives later wins.
    if (group.code == 38) {
        point.z = group.real;
        return true;
    }
    return SetPoint3(point, 10, group);
}

}  // namespace

bool tDXFPointEntity::SetGroup(const tDXFGroup& group)
{
    return tDXFEntity::SetGroup(group) || SetElevatedPoint(point, group);
}

bool tDXFLine3D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group)) {
        return true;
    }
    // One 38 overwrites the z of both ends; a 30 or 31 that arrives afterwards replaces the z of
    // its own end only.
    if (group.code == 38) {
        start.z = group.real;
        end.z = group.real;
        return true;
    }
    return SetPoint3(start, 10, group) || SetPoint3(end, 11, group);
}

bool tDXFLine2D::SetGroup(const tDXFGroup& group)
{
    // The z codes 30 and 31 and the elevation 38 match nothing here and answer false.
    return tDXFEntity::SetGroup(group) || SetPoint2(start, 10, group) || SetPoint2(end, 11, group);
}

bool tDXFCircle3D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(centre, group)
        || DXFSetNormal(extrusion, group)) {
        return true;
    }
    if (group.code == 40) {
        radius = group.real;
        return true;
    }
    return false;
}

bool tDXFCircle2D::SetGroup(const tDXFGroup& group)
{
    // The centre has no z, so 30 and 38 fall through to false, unlike in the full circle.
    if (tDXFEntity::SetGroup(group) || SetPoint2(centre, 10, group)
        || DXFSetNormal(extrusion, group)) {
        return true;
    }
    if (group.code == 40) {
        radius = group.real;
        return true;
    }
    return false;
}

namespace {

// Radius and angles of both arc records.
bool SetArcValue(double& radius, double& startAngle, double& endAngle, const tDXFGroup& group)
{
    switch (group.code) {
    case 40:
        radius = group.real;
        return true;
    // The group carries degrees and the record keeps radians: 180 is stored as pi. The conversion
    // happens here once, so users of the record must not convert again.
    case 50:
        startAngle = DXFRadians(group.real);
        return true;
    case 51:
        endAngle = DXFRadians(group.real);
        return true;
    default:
        return false;
    }
}

}  // namespace

bool tDXFArc3D::SetGroup(const tDXFGroup& group)
{
    return tDXFEntity::SetGroup(group) || SetElevatedPoint(centre, group)
           || SetArcValue(radius, startAngle, endAngle, group) || DXFSetNormal(extrusion, group);
}

bool tDXFArc2D::SetGroup(const tDXFGroup& group)
{
    return tDXFEntity::SetGroup(group) || SetPoint2(centre, 10, group)
           || SetArcValue(radius, startAngle, endAngle, group) || DXFSetNormal(extrusion, group);
}

bool tDXFFourCorner::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || DXFSetNormal(extrusion, group)) {
        return true;
    }
    // Overwrites all four z values, including any already read from 30 to 33; those codes can
    // still replace single ones afterwards.
    if (group.code == 38) {
        for (tDXFPoint3& corner : corners) {
            corner.z = group.real;
        }
        return true;
    }
    // Corner i owns the codes 10 + i, 20 + i and 30 + i, so no code fits two corners. Code 22 is
    // refused by corners 0 and 1 and sets the y of corner 2.
    for (int i = 0; i < 4; ++i) {
        if (SetPoint3(corners[static_cast<std::size_t>(i)], 10 + i, group)) {
            // Only the x code counts a corner, so its y and z do not count it again. The count
            // follows the groups received, not distinct corners: a repeated 10 raises it twice.
            if (group.code == 10 + i) {
                ++cornerCount;
                if (i == 3) {
                    hasFourthCorner = 1;
                }
            }
            return true;
        }
    }
    return false;
}

std::unique_ptr<tDXFFourCorner> tDXFFourCorner::CopyFourCorner() const
{
    // The copy is a plain four-corner record even when called on a trace, solid or face, so its
    // GetType() answers kDXFRecordFourCorner and a face's invisibleEdges is not carried over. The
    // fields are listed by hand; a new field in this class or its base has to be added here to be
    // copied.
    auto copy = std::make_unique<tDXFFourCorner>();
    copy->layer = layer;
    copy->lineType = lineType;
    copy->colour = colour;
    copy->corners = corners;
    copy->cornerCount = cornerCount;
    copy->hasFourthCorner = hasFourthCorner;
    copy->extrusion = extrusion;
    return copy;
}

bool tDXF3DFace::SetGroup(const tDXFGroup& group)
{
    if (tDXFFourCorner::SetGroup(group)) {
        return true;
    }
    // The shared corner code leaves 70 unclaimed, which is why the face can test it after its base
    // has refused.
    if (group.code == 70) {
        invisibleEdges = group.value16;
        return true;
    }
    return false;
}

bool tDXFInsert3D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(point, group)) {
        return true;
    }
    switch (group.code) {
    case 2:
        blockName = group.text;
        return true;
    case 50:
        rotation = DXFRadians(group.real);
        return true;
    case 41:
        xScale = group.real;
        return true;
    case 42:
        yScale = group.real;
        return true;
    case 43:
        zScale = group.real;
        return true;
    case 66:
        attributesFollow = group.value16;
        return true;
    // The counts are stored as read, so a 0 replaces the default of 1; code that repeats the block
    // has to treat 0 as one.
    case 70:
        columnCount = group.value16;
        return true;
    case 71:
        rowCount = group.value16;
        return true;
    case 44:
        columnSpacing = group.real;
        return true;
    case 45:
        rowSpacing = group.real;
        return true;
    // The normal is tried last and its answer becomes the record's, so codes known to neither the
    // switch nor the normal give false.
    default:
        return DXFSetNormal(extrusion, group);
    }
}

bool tDXFInsert2D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetPoint2(point, 10, group)) {
        return true;
    }
    switch (group.code) {
    case 2:
        blockName = group.text;
        break;
    case 50:
        rotation = DXFRadians(group.real);
        break;
    case 41:
        xScale = group.real;
        break;
    case 42:
        yScale = group.real;
        break;
    case 70:
        columnCount = group.value16;
        break;
    case 71:
        rowCount = group.value16;
        break;
    case 44:
        columnSpacing = group.real;
        break;
    case 45:
        rowSpacing = group.real;
        break;
    // The helper's answer is dropped because this record accepts every group. The z scale 43 and
    // the attribute flag 66, which the full insert keeps, end here without effect.
    default:
        (void)DXFSetNormal(extrusion, group);
        break;
    }
    return true;
}

bool tDXFShape::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(point, group)) {
        return true;
    }
    switch (group.code) {
    case 40:
        size = group.real;
        return true;
    case 2:
        name = group.text;
        return true;
    case 50:
        rotation = DXFRadians(group.real);
        return true;
    case 41:
        xScale = group.real;
        return true;
    // In a shape 51 is the oblique angle, not an end angle as in the arcs; like the rotation it is
    // kept in radians.
    case 51:
        obliqueAngle = DXFRadians(group.real);
        return true;
    default:
        return false;
    }
}

bool tDXFPolyline3D::SetGroup(const tDXFGroup& group)
{
    // The codes 10, 20, 30 and 38 all go to the elevation point; the polyline's own vertices are
    // separate records.
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(elevation, group)
        || DXFSetNormal(extrusion, group)) {
        return true;
    }
    switch (group.code) {
    case 40:
        startWidth = group.real;
        return true;
    case 41:
        endWidth = group.real;
        return true;
    case 70:
        flags = group.value16;
        return true;
    case 71:
        mCount = group.value16;
        return true;
    case 72:
        nCount = group.value16;
        return true;
    case 73:
        mDensity = group.value16;
        return true;
    case 74:
        nDensity = group.value16;
        return true;
    case 75:
        curveType = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFPolyline2D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || DXFSetNormal(extrusion, group)) {
        return true;
    }
    switch (group.code) {
    case 70:
        flags = group.value16;
        break;
    case 71:
        mCount = group.value16;
        break;
    case 72:
        nCount = group.value16;
        break;
    // Widths, densities, curve type and the elevation codes end here: accepted, but not kept.
    default:
        break;
    }
    return true;
}

bool tDXFVertex3D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(point, group)) {
        return true;
    }
    switch (group.code) {
    case 40:
        startWidth = group.real;
        return true;
    case 41:
        endWidth = group.real;
        return true;
    case 42:
        bulge = group.real;
        return true;
    // Stored without DXFRadians, unlike 50 in the inserts, arcs and shape, so it needs converting
    // before any trigonometry.
    case 50:
        tangentDegrees = group.real;
        return true;
    case 70:
        flags = group.value16;
        return true;
    case 71:
    case 72:
    case 73:
    case 74:
        // Code 71 goes to face[0] and 74 to face[3]; the case labels keep the index inside the
        // four-element array.
        face[static_cast<std::size_t>(group.code - 71)] = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFVertex2D::SetGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 10:
        x = group.real;
        break;
    case 20:
        y = group.real;
        break;
    case 71:
    case 72:
    case 73:
    case 74:
        face[static_cast<std::size_t>(group.code - 71)] = group.value16;
        break;
    case 42:
        bulge = group.real;
        break;
    case 70:
        flags = group.value16;
        break;
    // Besides the base codes, 30, 38, the widths 40 and 41 and the tangent 50 land here and are
    // dropped.
    default:
        break;
    }
    return true;
}

bool tDXFSeqEnd3D::SetGroup(const tDXFGroup& group)
{
    (void)tDXFEntity::SetGroup(group);
    // True whatever the base answered, so unknown groups count as accepted while layer, line type
    // and colour are still kept.
    return true;
}

bool tDXFSeqEnd2D::SetGroup(const tDXFGroup& group)
{
    (void)tDXFEntity::SetGroup(group);
    return true;
}

bool tDXFLwPolyline::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || DXFSetNormal(extrusion, group)) {
        return true;
    }
    switch (group.code) {
    // Starts a new vertex and pushes to both vectors, which keeps them equally long so that one
    // index serves both. The groups 10=5, 20=7, 42=0.5, 10=8 give vertices (5, 7) and (8, 0) with
    // bulges 0.5 and 0. Codes 20 and 42 therefore belong to the latest 10.
    case 10:
        vertices.push_back({group.real, 0.0});
        bulges.push_back(0.0);
        break;
    case 20:
        if (!vertices.empty()) {
            vertices.back().y = group.real;
        }
        break;
    case 42:
        if (!bulges.empty()) {
            bulges.back() = group.real;
        }
        break;
    case 70:
        flags = group.value16;
        break;
    // Kept once for the whole polyline; the vertices themselves have no z.
    case 38:
        elevation = group.real;
        break;
    default:
        break;
    }
    return true;
}

bool tDXFBlock3D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetElevatedPoint(basePoint, group)) {
        return true;
    }
    switch (group.code) {
    case 2:
        name = group.text;
        return true;
    case 3:
        secondName = group.text;
        return true;
    case 70:
        flags = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFBlock2D::SetGroup(const tDXFGroup& group)
{
    if (tDXFEntity::SetGroup(group) || SetPoint2(basePoint, 10, group)) {
        return true;
    }
    // The flat header refuses the second name 3, the flags 70 and the z code 30 with false,
    // instead of swallowing them as the flat insert does.
    if (group.code == 2) {
        name = group.text;
        return true;
    }
    return false;
}
