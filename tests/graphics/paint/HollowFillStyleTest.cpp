/*
 * Checks the fill style that paints nothing: which types it answers to, what its clone carries,
 * and that an area drawn with it leaves its inside untouched. The first two tests work on the
 * style alone; the last draws a filled polyline item through a canvas's view and reads pixels
 * back.
 */
#include "graphics/items/LineStringItems.h"
#include "graphics/paint/HollowFillStyle.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;

TEST(HollowFillStyle, AnswersItsOwnAndItsBasesTypesOnly)
{
    tHollowFillStyle style;
    EXPECT_EQ(style.GetType(), kHollowFillStyle);
    const struct
    {
        std::uint16_t type;
        bool answers;
    } cases[] = {{kHollowFillStyle, true}, {kFillStyleBase, true},     {kStyleBase, true},
                 {kSolidFillStyle, false}, {kHatchedFillStyle, false}, {kLineStyle, false}};
    for (const auto& c : cases) {
        // A match has to return the very object that was asked, not just some non-null pointer.
        EXPECT_EQ(style.QueryType(c.type), c.answers ? &style : nullptr) << c.type;
    }
}

TEST(HollowFillStyle, CloneKeepsTheBaseAttributesAndTheFillValue)
{
    tHollowFillStyle parent;
    tHollowFillStyle style;
    EXPECT_EQ(style.GetFillValue(), std::make_pair(0u, 0u));
    EXPECT_FALSE(style.IsFillValueSet());
    style.SetName(QStringLiteral("Areas"));
    style.SetParent(&parent);
    style.SetFillValue(7, 9);

    const std::unique_ptr<tStyle> clone = style.Clone();
    auto* hollow = dynamic_cast<tHollowFillStyle*>(clone.get());
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->GetName(), QStringLiteral("Areas"));
    // The clone points to the same parent object instead of a copy of it, so the parent is
    // declared first and outlives both.
    EXPECT_EQ(hollow->GetParent(), &parent);
    EXPECT_EQ(hollow->GetFillValue(), std::make_pair(7u, 9u));
    EXPECT_TRUE(hollow->IsFillValueSet());
    // The clone also takes over the mark that the fill value was set here; clearing the local
    // marks removes it again.
    hollow->ClearSetLocally();
    EXPECT_FALSE(hollow->IsFillValueSet());
}

TEST(HollowFillStyle, AnAreaWithItShowsOnlyItsOutline)
{
    Canvas canvas;
    ASSERT_TRUE(
        canvas.view->GetViewport()->SetWorldExtents(tViewport::kInputSpace, Box(0, 0, 64, 48)));
    // The item gets plain pointers to both styles, so they are declared before it and outlive it.
    tLineStyle line;
    line.SetColor(tColor(255, 0, 0));
    tHollowFillStyle hollow;
    tFilledPolylineItem area(std::make_unique<tPoint2Vector>(std::initializer_list<QPointF>{
                                 {10, 10}, {50, 10}, {50, 40}, {10, 40}}),
                             &line, &hollow);

    canvas.port->BeginDraw();
    area.Draw(*canvas.view, false, Box(0, 0, 64, 48));
    canvas.port->EndDraw();

    const QRgb red = qRgb(255, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(canvas.At(30, 10), red);
    EXPECT_EQ(canvas.At(50, 25), red);
    EXPECT_EQ(canvas.At(10, 25), red);
    // The inside stays as it was.
    for (const QPoint inside : {QPoint(30, 25), QPoint(12, 12), QPoint(48, 38)}) {
        EXPECT_EQ(canvas.At(inside.x(), inside.y()), white) << inside.x() << ", " << inside.y();
    }
}

}  // namespace
