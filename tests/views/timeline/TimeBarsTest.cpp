/*
 * Puts timeline bars on a real display list and checks the items they add: points, layer, owner,
 * highlighting and the range they cover. A test makes a BarList for the list, layer and styles,
 * creates its bars on it and reads the items back in the order they were added. PointsOf and Span
 * reduce the actual and the expected shapes to plain point lists that can be compared. The bars
 * must be taken off the list before the list is torn down.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/HollowFillStyle.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"
#include "views/timeline/TimeBars.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Points = std::vector<QPointF>;

/// A display list with one port and the bar styles, its layers shown.
struct BarList
{
    BarList()
    {
        // A constructor can't use the ASSERT macros, since they return, so a failure here is
        // recorded and the set-up goes on.
        EXPECT_TRUE(list.AddPort(canvas.view.get(), plat::HWND{}));
        layer->SetVisibility(true, 0xFFFF);
        list.AddLayer(layer);
        // The styles are passed as temporaries; the pointers that AddStyle() returns are the ones
        // to keep and hand to the bars.
        barLine = static_cast<tLineStyleBase*>(list.AddStyle(tLineStyle()));
        barFill = static_cast<tFillStyle*>(list.AddStyle(tFillStyle42()));
        hollow = static_cast<tFillStyle*>(list.AddStyle(tHollowFillStyle()));
        typeLine = static_cast<tLineStyleBase*>(list.AddStyle(tLineStyle()));
        symbol = static_cast<tPointStyle*>(list.AddStyle(tMarkerStyle()));
    }
    ~BarList()
    {
        // The bars go first, while the list and its items still exist. Left to the member
        // destructors they would go after this body, when the items are already removed. Items
        // then leave before the layers they lie on, and the port last.
        bars.clear();
        list.RemoveAllItems();
        list.RemoveAllLayers();
        list.RemovePort(canvas.view.get());
    }
    // A copy would hold the same layer and style pointers, and its destructor would empty a list
    // of its own.
    BarList(const BarList&) = delete;
    BarList& operator=(const BarList&) = delete;

    /// The items of the list, oldest first.
    std::vector<tItem*> Items()
    {
        std::vector<tItem*> items;
        list.CollectItems(items, nullptr, nullptr);
        // The list hands its items over newest first, so they are turned round: index 0 is the
        // item a bar added first.
        return {items.rbegin(), items.rend()};
    }

    velmor::test::Canvas canvas;
    tDisplayList list;
    // Handed to the list in the constructor; this struct doesn't delete it.
    tLayer* layer = new tLayer(QStringLiteral("Road"));
    tLineStyleBase* barLine;
    tFillStyle* barFill;
    tFillStyle* hollow;
    tLineStyleBase* typeLine;
    tPointStyle* symbol;
    std::vector<std::unique_ptr<tTimeBar>> bars;
};

// An item of another kind gives no points. Every expected shape has at least one, so such an item
// fails the comparison.
Points PointsOf(const tItem* item)
{
    if (const auto* list = dynamic_cast<const tPointListItem*>(item)) {
        return list->GetPoints();
    }
    if (const auto* point = dynamic_cast<const tSymbolItem*>(item)) {
        return {QPointF(point->GetPosition().x, point->GetPosition().y)};
    }
    return {};
}

// The outline of a bar without its bottom edge: up three units at the start, across, and down at
// the end. Span(10, 30, 28) gives (10,28), (10,31), (30,31), (30,28).
Points Span(double x0, double x1, double y0)
{
    return {{x0, y0}, {x0, y0 + 3}, {x1, y0 + 3}, {x1, y0}};
}

struct GeometryCase
{
    const char* name;
    bool raised;
    // A function and not a finished bar, because a bar needs the list and styles of a BarList,
    // which is made anew for each case.
    std::function<std::unique_ptr<tTimeBar>(BarList&, bool)> make;
    std::vector<Points> items;  // the items' points, in the order they are added
};

TEST(TimeBars, EachKindPlacesItsItems)
{
    // Raising moves a bar by 28: the outline's base goes from 0 to 28 and the point symbol from 14
    // to 42. The symbol stands in the middle of the bar, (10 + 30) / 2 = 20, while the line and
    // area markers run from end to end.
    const GeometryCase cases[] = {
        {"position",
         false,
         [](BarList& b, bool) {
             // This bar has one place instead of a start and an end, and the raised flag is not
             // passed to it.
             return std::make_unique<tPositionBar>(5, b.list, b.layer, 12.0, b.symbol);
         },
         {{{12, 64}}}},
        {"span",
         false,
         [](BarList& b, bool raised) {
             return std::make_unique<tSpanBar>(5, b.list, b.layer, 10.0, 30.0, raised, b.barLine,
                                               b.barFill);
         },
         {Span(10, 30, 0)}},
        {"raised capture",
         true,
         [](BarList& b, bool raised) {
             // The entry index -1 marks a capture bar, which belongs to no feature yet. Start and
             // end are equal, so the outline has no width but still four points.
             return std::make_unique<tSpanBar>(-1, b.list, b.layer, 10.0, 10.0, raised, b.barLine,
                                               b.barFill);
         },
         {Span(10, 10, 28)}},
        {"point",
         false,
         [](BarList& b, bool raised) {
             return std::make_unique<tPointFeatureBar>(5, b.list, b.layer, 10.0, 30.0, raised,
                                                       b.barLine, b.barFill, b.symbol);
         },
         {Span(10, 30, 0), {{20, 14}}}},
        {"raised point",
         true,
         [](BarList& b, bool raised) {
             return std::make_unique<tPointFeatureBar>(5, b.list, b.layer, 10.0, 30.0, raised,
                                                       b.barLine, b.barFill, b.symbol);
         },
         {Span(10, 30, 28), {{20, 42}}}},
        {"line",
         false,
         [](BarList& b, bool raised) {
             return std::make_unique<tLineFeatureBar>(5, b.list, b.layer, 10.0, 30.0, raised,
                                                      b.barLine, b.barFill, b.typeLine);
         },
         {Span(10, 30, 0), {{10, 8}, {30, 8}}}},
        {"raised area",
         true,
         [](BarList& b, bool raised) {
             // The area marker has the same open shape as the bar's outline but is six units high,
             // from 39 to 45.
             return std::make_unique<tAreaFeatureBar>(5, b.list, b.layer, 10.0, 30.0, raised,
                                                      b.barLine, b.barFill, b.typeLine, b.hollow);
         },
         {Span(10, 30, 28), {{10, 39}, {10, 45}, {30, 45}, {30, 39}}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list per case, so the item count below belongs to this one bar.
        BarList b;
        b.bars.push_back(c.make(b, c.raised));
        const std::vector<tItem*> items = b.Items();
        // Fatal, because the loop below uses the same index for both lists.
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(PointsOf(items[i]), c.items[i]) << "item " << i;
            EXPECT_EQ(items[i]->GetLayer(), b.layer);
            // A capture bar's items carry no owner: no hit search finds it.
            EXPECT_EQ(items[i]->GetOwner(),
                      b.bars.front()->GetEntryIndex() == -1 ? nullptr : b.bars.front().get());
        }
        // Remove() has to take out the marker as well as the outline, hence the count of 0.
        b.bars.front()->Remove();
        EXPECT_EQ(b.list.GetItemCount(), 0U);
    }
}

// Of the two items of a line bar the first is the outline and the second the marker in the type's
// line style; the highlight goes to the marker alone and leaves it again on Deselect().
TEST(TimeBars, SelectingALineBarHighlightsOnlyItsMarker)
{
    BarList b;
    tLineFeatureBar bar(5, b.list, b.layer, 10.0, 30.0, false, b.barLine, b.barFill, b.typeLine);
    bar.Select();
    const std::vector<tItem*> items = b.Items();
    ASSERT_EQ(items.size(), 2U);
    EXPECT_FALSE(items[0]->IsSelected());
    EXPECT_TRUE(items[1]->IsSelected());
    bar.Deselect();
    EXPECT_FALSE(items[1]->IsSelected());
    // This bar lives on the stack and not in b.bars, so the test removes its items itself before
    // the list is cleared.
    bar.Remove();
}

TEST(TimeBars, ACaptureBarStretchesItsEndAndKeepsItsStart)
{
    BarList b;
    tLineFeatureBar bar(5, b.list, b.layer, 10.0, 10.0, false, b.barLine, b.barFill, b.typeLine);
    // The middle is the mean of the two ends: 10 at first, and (10 + 50) / 2 = 30 once the end has
    // moved.
    EXPECT_EQ(bar.GetMiddle(), 10.0);
    bar.SetEnd(50.0);
    const std::vector<tItem*> items = b.Items();
    EXPECT_EQ(PointsOf(items[0]), Span(10, 50, 0));
    EXPECT_EQ(PointsOf(items[1]), (Points{{10, 8}, {10, 8}})) << "the marker stays";
    EXPECT_EQ(bar.GetMiddle(), 30.0);
    bar.Remove();
}

TEST(TimeBars, TheRangeCountsOnlyShownBarsAndCoversReversedEnds)
{
    BarList b;
    auto* hidden = new tLayer(QStringLiteral("Hidden"));
    hidden->SetVisibility(false, 0xFFFF);
    b.list.AddLayer(hidden);
    tSpanBar reversed(1, b.list, b.layer, 40.0, 25.0, false, b.barLine, b.barFill);
    tPositionBar note(2, b.list, b.layer, 60.0, b.symbol);
    // Far wider than the other two bars, so the range would become -500 to 900 if the hidden layer
    // were counted.
    tSpanBar far(3, b.list, hidden, -500.0, 900.0, false, b.barLine, b.barFill);

    // While this is false the two limits don't count. Otherwise the 0.0 they start with would stay
    // as the lower end.
    bool has = false;
    double first = 0.0;
    double last = 0.0;
    for (const tTimeBar* bar : std::initializer_list<const tTimeBar*>{&reversed, &note, &far}) {
        // The reversed bar sets the range to 25 and 40, lower end first; the note at 60 moves the
        // upper end to 60; the hidden bar changes nothing.
        bar->ExtendRange(has, first, last);
    }
    EXPECT_TRUE(has);
    EXPECT_EQ(first, 25.0);
    EXPECT_EQ(last, 60.0);
    EXPECT_TRUE(reversed.IsVisible());
    EXPECT_FALSE(far.IsVisible());
    EXPECT_EQ(note.GetReferencePoint().x, 60.0);
    EXPECT_EQ(reversed.GetReferencePoint().x, 1e308) << "a span has no reference point";
    for (tTimeBar* bar : std::initializer_list<tTimeBar*>{&reversed, &note, &far}) {
        bar->Remove();
    }
}

}  // namespace
