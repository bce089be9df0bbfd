/*
 * Checks the DXF record types and the coordinate transforms directly, with no reader or file
 * involved. The record tests build groups by hand, feed them to SetGroup one at a time and then
 * look at the fields and at values derived from them. A record accumulates what it is given, so
 * the order of groups within a test is part of what is tested. The transform tests compare the
 * free functions with results worked out by hand.
 */
#include "readers/dxf/DXFEntities.h"
#include "readers/dxf/DXFOcs.h"
#include "readers/dxf/DXFTableEntries.h"
#include "readers/dxf/DXFText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The value type must agree with the member that is filled, so each kind of value has its own
// builder.
tDXFGroup Real(int code, double value)
{
    tDXFGroup g;
    g.code = code;
    g.valueType = kDXFTypeReal;
    g.real = value;
    return g;
}

tDXFGroup Int(int code, std::int16_t value)
{
    tDXFGroup g;
    g.code = code;
    g.valueType = kDXFTypeInt16;
    g.value16 = value;
    return g;
}

tDXFGroup Text(int code, const char* value)
{
    tDXFGroup g;
    g.code = code;
    g.valueType = kDXFTypeText;
    g.text = value;
    return g;
}

TEST(DXFRecords, KeepTheirGroups)
{
    // Group 38 gives both ends their z, yet hasZ stays 0: an elevation does not count as a z
    // coordinate of the point.
    tDXFLine3D line;
    (void)line.SetGroup(Real(10, 1));
    (void)line.SetGroup(Real(38, 5));
    EXPECT_EQ(line.start.z, 5);
    EXPECT_EQ(line.end.z, 5);
    EXPECT_EQ(line.start.hasZ, 0);

    tDXFLayer layer;
    // A negative colour switches the layer off and its magnitude is kept, so -7 becomes colour 7
    // with on false. SetGroup returns false for a code the record does not take, such as 10 here.
    EXPECT_TRUE(layer.SetGroup(Int(62, -7)));
    EXPECT_EQ(layer.colour, 7);
    EXPECT_FALSE(layer.on);
    EXPECT_FALSE(layer.SetGroup(Real(10, 1)));

    // Angles arrive in degrees and are kept in radians. The extrusion was never set, so its z
    // shows the default of 1.
    tDXFArc2D arc;
    (void)arc.SetGroup(Real(50, 90));
    (void)arc.SetGroup(Real(51, 180));
    EXPECT_DOUBLE_EQ(arc.startAngle, kPi / 2);
    EXPECT_DOUBLE_EQ(arc.endAngle, kPi);
    EXPECT_EQ(arc.extrusion.z, 1);

    tDXFLwPolyline lw;
    (void)lw.SetGroup(Real(20, 9));  // before the first vertex: dropped
    // Group 10 starts a vertex, and 20 and 42 apply to the latest one. The 0.5 therefore belongs
    // to vertex 0, while vertex 1 gets a bulge of 0 to keep both lists equally long.
    for (const tDXFGroup& g : {Real(10, 1), Real(20, 2), Real(42, 0.5), Real(10, 3), Real(20, 4)}) {
        (void)lw.SetGroup(g);
    }
    ASSERT_EQ(lw.vertices.size(), 2u);
    EXPECT_EQ(lw.vertices[1].y, 4);
    EXPECT_EQ(lw.bulges[0], 0.5);
    EXPECT_EQ(lw.bulges[1], 0);

    tDXFVertex2D vertex;
    // The layer group is accepted but not stored: true means that the code was recognised, not
    // that a field changed.
    EXPECT_TRUE(vertex.SetGroup(Text(8, "WALLS")));
    EXPECT_TRUE(vertex.layer.empty());
    tDXFVertex3D vertex3;
    (void)vertex3.SetGroup(Real(50, 45));
    // Unlike the arc's angles, the tangent stays in degrees.
    EXPECT_EQ(vertex3.tangentDegrees, 45);

    tDXFSolid solid;
    // The x groups alone are enough to raise the corner count; no y or z is needed.
    for (const int code : {10, 11, 12}) {
        (void)solid.SetGroup(Real(code, 1));
    }
    EXPECT_EQ(solid.cornerCount, 3);
    EXPECT_EQ(solid.hasFourthCorner, 0);
    const auto copy = solid.CopyFourCorner();
    EXPECT_EQ(copy->cornerCount, 3);

    tDXFEntity entity;
    // Only 256, DXF's by-layer colour, is not the entity's own; 0 and negative values count as
    // own.
    for (const auto& [colour, own] : {std::pair{256, false}, {0, true}, {-1, true}, {255, true}}) {
        entity.colour = colour;
        EXPECT_EQ(entity.HasOwnColour(), own) << colour;
    }
}

TEST(DXFRecords, TextAlignmentAndRotation)
{
    tDXFText text;
    (void)text.SetGroup(Int(72, 1));
    (void)text.SetGroup(Int(73, 3));
    (void)text.SetGroup(Real(11, 7));
    // Centre (72 = 1) and top (73 = 3) give 10, the code an MTEXT has for attachment 2 below.
    EXPECT_EQ(text.GetAlignmentCode(), 10);
    EXPECT_EQ(text.GetAnchorPoint().x, 7);
    (void)text.SetGroup(Int(72, 4));
    // Group 73 still holds 3 from above, yet the code is 13 and not one of the top row's.
    EXPECT_EQ(text.GetAlignmentCode(), 13);
    (void)text.SetGroup(Int(72, 5));
    EXPECT_EQ(text.GetAlignmentCode(), 14);
    EXPECT_DOUBLE_EQ(text.GetRotation(), kPi / 2);  // dy = 0
    EXPECT_EQ(text.Clone()->GetAlignmentCode(), 14);

    struct Case
    {
        int attachment;
        int code;
    };
    // Attachments count rows from the top, the codes from the bottom: 1 to 3 give 9 to 11, and 7
    // to 9 give 3 to 5. Values outside 1 to 9 fall back to 3.
    for (const Case c : {Case{1, 9},
                         {2, 10},
                         {3, 11},
                         {4, 6},
                         {5, 7},
                         {6, 8},
                         {7, 3},
                         {8, 4},
                         {9, 5},
                         {0, 3},
                         {12, 3}}) {
        tDXFMText mtext;
        (void)mtext.SetGroup(Int(71, static_cast<std::int16_t>(c.attachment)));
        EXPECT_EQ(mtext.GetAlignmentCode(), c.code) << c.attachment;
    }
    tDXFMText mtext;
    (void)mtext.SetGroup(Real(11, 0));
    (void)mtext.SetGroup(Real(21, -1));
    // The direction (0, -1) gives 270 degrees, not -90.
    EXPECT_DOUBLE_EQ(mtext.GetRotation(), 3 * kPi / 2);
    (void)mtext.SetGroup(Real(11, 1));
    (void)mtext.SetGroup(Real(21, 1));
    EXPECT_DOUBLE_EQ(mtext.GetRotation(), kPi / 4);
    tDXFAttdef attdef;
    EXPECT_EQ(attdef.GetAlignmentCode(), 15);
    // An attribute definition returns null here, whereas the text above returns a copy, so a
    // caller must check the result.
    EXPECT_EQ(attdef.Clone(), nullptr);
}

TEST(DXFOcs, TransformsByTheArbitraryAxis)
{
    const tDXFPoint2 same = DXFOcsToWcs({3, 4}, tDXFNormal{0, 0, 1});
    EXPECT_EQ(same.x, 3);
    EXPECT_EQ(same.y, 4);
    // For this normal the x axis is Wy x N = (-1, 0, 0) and the y axis stays (0, 1, 0), so only x
    // changes sign.
    const tDXFPoint2 mirrored = DXFOcsToWcs({3, 4}, tDXFNormal{0, 0, -1});
    EXPECT_DOUBLE_EQ(mirrored.x, -3);
    EXPECT_DOUBLE_EQ(mirrored.y, 4);
    // A normal of length 2 is used as given: z counts twice.
    const tDXFPoint3 scaled = DXFOcsToWcs3D({0, 0, 1, 1}, tDXFNormal{0, 0, 2});
    EXPECT_DOUBLE_EQ(scaled.z, 2);
    // |Nx| = 1/64 exactly takes the world z axis: Ax = Wz x N.
    double x = 1;
    double y = 0;
    double z = 0;
    // Wz x N is (0, 1/64, 0), which normalises to y = 1. The world y axis would give y = 0, so the
    // check tells the two branches apart.
    DXFArbitraryAxis(tDXFNormal{1.0 / 64, 0, 1}, x, y, z);
    EXPECT_NEAR(y, 1, 1e-12);
}

TEST(DXFOcs, MirroredArcsSwapTheirEnds)
{
    struct Case
    {
        const char* name;
        tDXFPoint2 start;
        tDXFPoint2 end;
        tDXFNormal normal;
        tDXFPoint2 newStart;
        tDXFPoint2 newEnd;
    };
    const double c = std::cos(kPi / 3);
    const double s = std::sin(kPi / 3);
    // Mirroring reverses the sense of an arc, so the ends swap to keep it counter-clockwise: (1,
    // 0) moves to (-1, 0) and becomes the end, while (0, 1) stays in place and becomes the start.
    const Case cases[] = {
        {"not mirrored", {1, 0}, {0, 1}, {0, 0, 1}, {1, 0}, {0, 1}},
        {"mirrored", {1, 0}, {0, 1}, {0, 0, -1}, {0, 1}, {-1, 0}},
        // 300 to 60 degrees: both ends share their x.
        {"mirrored, ends of one x", {c, -s}, {c, s}, {0, 0, -1}, {-c, s}, {-c, -s}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The transform works in place, so each case starts from fresh copies.
        tDXFPoint2 centre{0, 0};
        tDXFPoint2 start = k.start;
        tDXFPoint2 end = k.end;
        DXFTransformArc2D(centre, start, end, k.normal);
        EXPECT_NEAR(start.x, k.newStart.x, 1e-12);
        EXPECT_NEAR(start.y, k.newStart.y, 1e-12);
        EXPECT_NEAR(end.x, k.newEnd.x, 1e-12);
        EXPECT_NEAR(end.y, k.newEnd.y, 1e-12);
        tDXFPoint3 centre3{};
        tDXFPoint3 start3{k.start.x, k.start.y, 0, 0};
        tDXFPoint3 end3{k.end.x, k.end.y, 0, 0};
        DXFTransformArc3D(centre3, start3, end3, k.normal);
        EXPECT_NEAR(start3.x, k.newStart.x, 1e-12);
        // When both ends share their x, only this y check shows whether the 3D form swapped them.
        EXPECT_NEAR(end3.y, k.newEnd.y, 1e-12);
    }
}

}  // namespace
