/*
 * Fills the text records group by group and answers where and at what angle a text stands. TEXT
 * and MTEXT offer each group to the base entity, then to the common text fields, then to their own
 * codes; ATTDEF and ATTRIB look at their few codes alone. For TEXT with a tilted extrusion,
 * ToWorld belongs after the last group and before the getters, because the anchor and the angle
 * are worked out from the stored points.
 */
#include "readers/dxf/DXFText.h"

#include "readers/dxf/DXFOcs.h"

#include <cmath>
#include <numbers>

namespace {

// Takes the three codes of one point, ten apart: base 11 answers to 11, 21 and 31 for x, y and z.
// Other codes return false and leave the point as it was.
bool SetPoint(tDXFPoint3& point, int base, const tDXFGroup& group)
{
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

// Groups TEXT and MTEXT read alike: style, insertion point, height, angles.
bool SetCommon(tDXFTextBase& text, const tDXFGroup& group)
{
    switch (group.code) {
    case 7:
        text.styleName = group.text;
        return true;
    case 40:
        text.height = group.real;
        return true;
    case 50:
        text.rotation = DXFRadians(group.real);
        return true;
    case 51:
        text.obliqueAngle = DXFRadians(group.real);
        return true;
    default:
        return SetPoint(text.insertionPoint, 10, group);
    }
}

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The direction of (x, y) from the positive x axis, counter-clockwise, in
// [0, 2 pi). Taken from both components: the angle of a run to the left is
// a half turn, not nothing, and a vertical run is not a division by zero.
double DirectionAngle(double x, double y)
{
    const double angle = std::atan2(y, x);
    // atan2 gives -pi..pi, so a run straight down comes out as -pi/2 and is lifted to 3 pi/2.
    return angle < 0.0 ? angle + kTwoPi : angle;
}

}  // namespace

bool tDXFTextBase::SetGroup(const tDXFGroup& group)
{
    (void)group;
    return false;
}

bool tDXFText::SetGroup(const tDXFGroup& group)
{
    // The chain stops at the first function that takes the group, so the switch below sees only
    // codes none of them wanted.
    if (SetBaseGroup(group) || SetCommon(*this, group) || SetPoint(secondPoint, 11, group)) {
        return true;
    }
    switch (group.code) {
    case 1:
        text = group.text;
        return true;
    case 38:
        // An elevation applies to both points. It shares z with codes 30 and 31, so whichever
        // comes later in the file wins.
        insertionPoint.z = group.real;
        secondPoint.z = group.real;
        return true;
    case 71:
        generationFlags = group.value16;
        return true;
    case 72:
        horizontalJustification = group.value16;
        return true;
    case 73:
    // Both codes write the same field; the later one wins.
    case 74:
        verticalAlignment = group.value16;
        return true;
    default:
        return DXFSetNormal(extrusion, group);
    }
}

void tDXFText::ToWorld()
{
    // With this normal there is nothing to convert. The reset at the end restores it, so a second
    // call changes nothing.
    if (extrusion.x == 0.0 && extrusion.y == 0.0 && extrusion.z == 1.0) {
        return;
    }
    // An angle cannot be mapped directly, so it goes through as a unit vector and is read back
    // from the x and y of the result. All three conversions need the old extrusion, which is why
    // it is reset last.
    tDXFPoint3 direction{std::cos(rotation), std::sin(rotation), 0.0, 0};
    direction = DXFOcsToWcs3D(direction, extrusion);
    rotation = std::atan2(direction.y, direction.x);
    insertionPoint = DXFOcsToWcs3D(insertionPoint, extrusion);
    secondPoint = DXFOcsToWcs3D(secondPoint, extrusion);
    extrusion = tDXFNormal{};
}

std::int32_t tDXFText::GetAlignmentCode() const
{
    // h = 1 and v = 2 give 7. From h = 4 on the vertical alignment is ignored: 4 gives 13 and 5
    // gives 14.
    if (horizontalJustification <= 3) {
        return horizontalJustification + 3 * verticalAlignment;
    }
    return horizontalJustification == 4 ? 13 : 14;
}

tDXFPoint3 tDXFText::GetAnchorPoint() const
{
    // Text with both justifications 0 has code 0 and stands at its insertion point; h = 4 gives 13
    // and stands at the second point.
    switch (GetAlignmentCode()) {
    case 0:
    case 12:
    case 14:
    case 15:
        return insertionPoint;
    default:
        return secondPoint;
    }
}

// Aligned and fitted texts run from the insertion point to the second point.
double tDXFText::GetRotation() const
{
    const std::int32_t code = GetAlignmentCode();
    if (code != 12 && code != 14) {
        return rotation;
    }
    const double dx = secondPoint.x - insertionPoint.x;
    const double dy = secondPoint.y - insertionPoint.y;
    // Both differences must be tiny. A vertical run with dx = 0 and dy = 5 still gives pi/2.
    if (std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001) {
        return rotation;  // no run to follow
    }
    return DirectionAngle(dx, dy);
}

std::unique_ptr<tDXFTextBase> tDXFText::Clone() const
{
    return std::make_unique<tDXFText>(*this);
}

bool tDXFMText::SetGroup(const tDXFGroup& group)
{
    if (SetBaseGroup(group) || SetCommon(*this, group) || SetPoint(xDirection, 11, group)) {
        return true;
    }
    switch (group.code) {
    case 1:
    case 3:
        // Appends where other fields overwrite, so the groups must arrive in file order and once
        // each.
        text += group.text;
        return true;
    case 38:
        insertionPoint.z = group.real;
        return true;
    case 41:
        referenceWidth = group.real;
        return true;
    case 71: {
        // Puts the attachment point on the h + 3 v scale of TEXT: 1 becomes 9 (h 0, v 3), 5
        // becomes 7 (h 1, v 2), 9 becomes 5 (h 2, v 1). The range check guards the index; 0 and
        // values outside the table become 3.
        static constexpr std::int32_t kCodes[] = {3, 9, 10, 11, 6, 7, 8, 3, 4, 5};
        const std::int32_t attachment = group.value16;
        alignmentCode = attachment >= 0 && attachment <= 9 ? kCodes[attachment] : 3;
        return true;
    }
    default:
        return false;
    }
}

double tDXFMText::GetRotation() const
{
    // A stored rotation other than 0 wins over the direction vector. A rotation of exactly 0
    // cannot be told from an absent one, so the vector then decides: (0, 1, 0) gives pi/2.
    if (rotation != 0.0) {
        return rotation;
    }
    if (xDirection.x == 0.0 && xDirection.y == 0.0 && xDirection.z == 0.0) {
        return 0.0;
    }
    return DirectionAngle(xDirection.x, xDirection.y);
}

std::unique_ptr<tDXFTextBase> tDXFMText::Clone() const
{
    return std::make_unique<tDXFMText>(*this);
}

bool tDXFAttdef::SetGroup(const tDXFGroup& group)
{
    switch (group.code) {
    case 2:
        tag = group.text;
        return true;
    case 3:
        prompt = group.text;
        return true;
    case 70:
        flags = group.value16;
        return true;
    default:
        return false;
    }
}

bool tDXFAttrib::SetGroup(const tDXFGroup& group)
{
    if (group.code == 2) {
        tag = group.text;
        return true;
    }
    // Reports 70 as taken although nothing is stored, so the caller does not see it as a foreign
    // group.
    return group.code == 70;
}
