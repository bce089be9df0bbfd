/*
 * Exercises fill styles as values that look up what they lack. A style answers from its own
 * attribute if that was set, otherwise from its chain of parents, and falls back to a default when
 * the chain ends or reaches a style of another class. Further tests cover type queries, cloning
 * through the base class, and the bounds of a box after a matrix is applied.
 */
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/StyleDrawing.h"
#include "graphics/support/Geometry.h"

#include <gtest/gtest.h>

namespace {

const tColor kRed(255, 0, 0);
const tColor kBlue(0, 0, 255);

TEST(FillStyle, QueryTypeAnswersTheClassAndItsBases)
{
    tFillStyle42 solid;
    tFillStyle43 hatched;
    const struct
    {
        std::uint16_t type;
        bool solid;
        bool hatched;
    } cases[] = {
        {kStyleBase, true, true},         {kFillStyleBase, true, true},
        {kSolidFillStyle, true, false},   {kHatchedFillStyle, false, true},
        {kHollowFillStyle, false, false}, {kLineStyle, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A non-null answer means the style is of that class or derives from it, so both styles
        // answer to the two base types but not to each other's.
        EXPECT_EQ(solid.QueryType(c.type) != nullptr, c.solid);
        EXPECT_EQ(hatched.QueryType(c.type) != nullptr, c.hatched);
    }
    EXPECT_EQ(solid.GetType(), 42);
    EXPECT_EQ(hatched.GetType(), 43);
}

TEST(FillStyle, SolidColourInheritance)
{
    tFillStyle42 grandparent;
    grandparent.SetColor(kRed);
    tFillStyle42 parent;
    parent.SetParent(&grandparent);
    tFillStyle42 child;
    child.SetParent(&parent);
    EXPECT_EQ(child.GetColor(), kRed);  // from the grandparent
    // The child was linked before this call, yet it reports the new colour: inherited values are
    // looked up on reading, not copied on linking.
    parent.SetColor(kBlue);
    EXPECT_EQ(child.GetColor(), kBlue);  // from the parent
    child.SetColor(tColor(1, 2, 3));
    EXPECT_EQ(child.GetColor(), tColor(1, 2, 3));  // its own

    // A parent of another class is not read as this one: the chain ends.
    tFillStyle43 hatched;
    hatched.SetColor(kRed);
    tFillStyle42 orphan;
    orphan.SetParent(&hatched);
    EXPECT_EQ(orphan.GetColor(), tColor(0, 0, 0));
}

TEST(FillStyle, HatchedAttributesInheritSeparately)
{
    tFillStyle43 grandparent;
    grandparent.SetHatch(5);
    grandparent.SetTransparent(true);
    grandparent.SetColor(kRed);
    tFillStyle43 parent;
    parent.SetParent(&grandparent);
    parent.SetColor(kBlue);
    tFillStyle43 child;
    child.SetParent(&parent);
    // Setting false still counts as setting, so it hides the grandparent's true instead of letting
    // it through.
    child.SetTransparent(false);

    EXPECT_EQ(child.GetColor(), kBlue);
    EXPECT_EQ(child.GetHatch(), 5);
    EXPECT_FALSE(child.GetTransparent());
    EXPECT_TRUE(parent.GetTransparent());

    // Under a solid fill: the unset attributes end at black, 0, opaque.
    tFillStyle42 solid;
    solid.SetColor(kRed);
    tFillStyle43 orphan;
    orphan.SetParent(&solid);
    EXPECT_EQ(orphan.GetColor(), tColor(0, 0, 0));
    EXPECT_EQ(orphan.GetHatch(), 0);
    EXPECT_FALSE(orphan.GetTransparent());
    // Negative hatch values are stored as given, without clamping.
    orphan.SetHatch(-3);
    EXPECT_EQ(orphan.GetHatch(), -3);
}

TEST(FillStyle, CloneCopiesEveryField)
{
    tFillStyle43 parent;
    tFillStyle43 style;
    style.SetName(QStringLiteral("Marsh"));
    style.SetParent(&parent);
    style.SetUserValue(77);
    style.SetVisible(false);
    style.SetHatch(2);
    // Marks the style as prepared and stores draw state 3, so the clone has non-default drawing
    // fields to copy.
    style.BeginDraw(nullptr, 3);

    const std::unique_ptr<tStyle> clone = style.Clone();
    ASSERT_EQ(clone->GetType(), kHatchedFillStyle);
    const auto& copy = static_cast<const tFillStyle43&>(*clone);
    EXPECT_EQ(copy.GetName(), QStringLiteral("Marsh"));
    // The clone points at the same parent object; the parent itself is not cloned.
    EXPECT_EQ(copy.GetParent(), &parent);
    EXPECT_EQ(copy.GetDisplayList(), nullptr);
    EXPECT_EQ(copy.GetUserValue(), 77);
    EXPECT_FALSE(copy.IsVisible());
    EXPECT_TRUE(copy.IsPrepared());
    EXPECT_EQ(copy.GetHatch(), 2);
    EXPECT_EQ(copy.GetDrawState(), 3);

    // Ending a pass clears only the prepared flag.
    style.EndDraw();
    EXPECT_FALSE(style.IsPrepared());
    EXPECT_EQ(style.GetDrawState(), 3);

    tFillStyle42 solid;
    solid.SetColor(kBlue);
    const std::unique_ptr<tStyle> solidClone = solid.Clone();
    EXPECT_EQ(static_cast<const tFillStyle42&>(*solidClone).GetColor(), kBlue);
    EXPECT_TRUE(solidClone->IsVisible());
}

TEST(StyleDrawing, TransformedExtentsBoundTheMappedCorners)
{
    tMatrix turn;
    turn.Rotate(std::numbers::pi / 4);
    const tExtents e = TransformedExtents(velmor::test::Box(0, 0, 2, 2), turn);
    EXPECT_FALSE(e.IsEmpty());
    // Turned by 45 degrees, the corners (2,0), (2,2) and (0,2) land on (r, r), (0, 2r) and (-r,
    // r), which gives the bounds below.
    const double r = std::sqrt(2.0);
    EXPECT_NEAR(e.x1, -r, 1e-12);
    EXPECT_NEAR(e.y1, 0.0, 1e-12);
    EXPECT_NEAR(e.x2, r, 1e-12);
    EXPECT_NEAR(e.y2, 2 * r, 1e-12);

    tMatrix scale;
    scale.Scale(2.0, -1.0, 1.0);
    // The translation applies after the scale: x = 1 becomes 2 * 1 + 1 = 3 and x = 3 becomes 7.
    // The negative y scale sends 1..4 to -1..-4, so lower and upper bounds swap.
    scale.Translate(1.0, 0.0, 0.0);
    const tExtents s = TransformedExtents(velmor::test::Box(1, 1, 3, 4), scale);
    EXPECT_EQ(s, velmor::test::Box(3, -4, 7, -1));
}

}  // namespace
