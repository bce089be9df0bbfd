/*
 * Checks how a change to an item or a layer reaches the ports of a display list. The tests that
 * need a list build a fixture, add items through it, change something and read two traces: the
 * item's erase counter and the number of queued ports. Both traces add up over the steps of a
 * test, so the expected numbers depend on the order of the calls. Layer masks decide the outcome,
 * with bit 0 for the first port added and bit 1 for the second.
 */
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using velmor::test::Canvas;
using velmor::test::PointItem;

/// A list with one port and two layers, no drawing thread.
struct Fixture
{
    Fixture()
    {
        list.AddLayer(both);
        list.AddLayer(alsoBoth);
        list.AddLayer(firstOnly);
        // A new layer has the mask 0xFFFF and these calls clear bits from it: without 0xFFFC it is
        // 0x0003, without 0xFFFE it is 0x0001. Two layers get equal masks so that a move between
        // them differs from a move to another mask.
        both->SetVisibility(false, 0xFFFC);
        alsoBoth->SetVisibility(false, 0xFFFC);
        firstOnly->SetVisibility(false, 0xFFFE);
        EXPECT_TRUE(list.AddPort(canvas.view.get(), plat::kNoWindow));
    }
    // The port goes while its view still exists, then the items, then the layers they refer to.
    // Members are destroyed in reverse order, so the list is gone before the marker and the
    // canvas.
    ~Fixture()
    {
        list.RemovePort(canvas.view.get());
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The layer is set before the item joins the list, and the add leaves the queue empty, so
    // tests can count from zero. A null layer is allowed.
    PointItem* Add(tLayer* layer)
    {
        auto* item = new PointItem(10, 10, &marker);
        item->SetLayer(layer);
        list.AddItem(item, false);
        return item;
    }
    std::size_t Queued() { return list.GetQueuedPorts().size(); }

    Canvas canvas;
    tMarkerStyle marker;
    tLayer* both = new tLayer(QStringLiteral("0x0003"));
    tLayer* alsoBoth = new tLayer(QStringLiteral("0x0003 too"));
    tLayer* firstOnly = new tLayer(QStringLiteral("0x0001"));
    tDisplayList list;
};

TEST(Item, NewItemsAndLayers)
{
    tMarkerStyle marker;
    PointItem item(1, 2, &marker);
    EXPECT_TRUE(item.IsVisible());
    EXPECT_FALSE(item.IsSelected());
    EXPECT_FALSE(item.IsInList());
    EXPECT_FALSE(item.IsFlag8());
    EXPECT_EQ(item.GetPortMask(), 0);
    EXPECT_EQ(item.GetAttachments(), nullptr);
    EXPECT_NE(item.QueryType(0), nullptr);
    const tLayer layer(QStringLiteral("name"));
    EXPECT_EQ(layer.GetPortMask(), 0xFFFF);
    EXPECT_TRUE(layer.GetExtents().IsEmpty());
    EXPECT_EQ(layer.GetUserValue(), 0);

    struct Case
    {
        bool erase;
        bool selected;
        int state;
    };
    // The state is a sum: erasing gives 1 and selection gives 2, so erasing a selected item gives
    // 1 + 2 = 3.
    for (const Case c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        (void)item.SetSelectedQuietly(c.selected);
        EXPECT_EQ(item.GetDrawState(c.erase), c.state);
    }
}

TEST(Item, LayerChangesSendTheirKind)
{
    struct Case
    {
        const char* name;
        // Pointers to members, because the table is built before the fixtures whose layers it
        // names.
        tLayer* Fixture::*from;
        tLayer* Fixture::*to;
        int erased;          // kinds 0 and 2 take the item off the ports
        std::size_t queued;  // and queue its redraw
    };
    const Case cases[] = {
        {"from none: kind 1", nullptr, &Fixture::both, 0, 0},
        {"equal masks: kind 3", &Fixture::both, &Fixture::alsoBoth, 0, 0},
        {"other masks: kind 2", &Fixture::both, &Fixture::firstOnly, 1, 1},
        {"to none: kind 2", &Fixture::both, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        PointItem* item = f.Add(c.from != nullptr ? f.*(c.from) : nullptr);
        // In the third row the mask goes from 0x0003 to 0x0001: the item is erased once, and the
        // port at bit 0 is queued since the new layer still shows there.
        item->SetLayer(c.to != nullptr ? f.*(c.to) : nullptr);
        EXPECT_EQ(item->GetLayer(), c.to != nullptr ? f.*(c.to) : nullptr);
        EXPECT_EQ(item->erased.load(), c.erased);
        EXPECT_EQ(f.Queued(), c.queued);
    }
}

TEST(Item, VisibilityAndSelectionRedrawOnlyOnAChange)
{
    Fixture f;
    PointItem* item = f.Add(f.both);
    item->SetSelected(false);
    EXPECT_EQ(f.Queued(), 0u) << "the current value sends nothing";
    item->SetSelected(true);
    EXPECT_EQ(item->erased.load(), 1);
    EXPECT_EQ(f.Queued(), 1u);

    item->SetVisible(false);
    EXPECT_EQ(item->erased.load(), 2) << "taken off the ports";
    EXPECT_EQ(f.Queued(), 1u) << "nothing queued: it shows in no port now";
    EXPECT_EQ(item->GetPortMask(), 0);
    // The item was already off the ports, so there is nothing to erase. The queue grows to two
    // although the fixture has one port: requests for the same port are not merged.
    item->SetVisible(true);
    EXPECT_EQ(item->erased.load(), 2);
    EXPECT_EQ(f.Queued(), 2u);
}

TEST(Item, RemovalTakesTheAttachedItemsAlong)
{
    Fixture f;
    PointItem* item = f.Add(f.both);
    PointItem* first = f.Add(f.both);
    PointItem* second = f.Add(f.both);
    item->AddAttachment(first);
    item->AddAttachment(second);
    // The same item may be attached twice. The list is now first, second, first, and removing one
    // occurrence leaves second, first.
    item->AddAttachment(first);
    item->RemoveAttachment(first);  // the first occurrence only
    ASSERT_EQ(*item->GetAttachments(), (std::vector<tItem*>{second, first}));
    item->RemoveAttachment(item);  // absent: nothing
    EXPECT_EQ(item->GetAttachments()->size(), 2u);

    std::vector<tItem*> removed;
    f.list.RemoveItemToVector(removed, item);
    EXPECT_EQ(removed, (std::vector<tItem*>{item, first, second}))
        << "the item, then its attachments from the last to the first";
    EXPECT_EQ(f.list.GetItemCount(), 0u);
    for (tItem* gone : removed) {
        EXPECT_FALSE(gone->IsInList());
        EXPECT_EQ(gone->GetDisplayList(), nullptr);
    }

    f.list.AddItem(item, false);
    f.list.AddItem(first, false);
    f.list.AddItem(second, false);
    // Only the item is named, yet three come back: the attachments outlast both the earlier
    // removal and the new adds.
    tItemList list;
    f.list.RemoveItem(list, item);
    EXPECT_EQ(std::distance(list.begin(), list.end()), 3);
    EXPECT_EQ(f.list.GetItemCount(), 0u);
    for (tItem* gone : list) {
        delete gone;  // NOLINT(cppcoreguidelines-owning-memory): handed back by RemoveItem
    }
}

TEST(Item, LayersAnswerForTheirPorts)
{
    Fixture f;
    Canvas other;
    ASSERT_TRUE(f.list.AddPort(other.view.get(), plat::kNoWindow));
    EXPECT_TRUE(f.firstOnly->IsVisibleInPort(f.canvas.view.get()));
    EXPECT_FALSE(f.firstOnly->IsVisibleInPort(other.view.get()));
    // The second port has bit 1, so the mask becomes 0x0001 | 0x0002 = 0x0003. A null port below
    // stands for all ports and clears both bits.
    f.firstOnly->SetVisibleInPort(true, other.view.get());
    EXPECT_EQ(f.firstOnly->GetPortMask(), 0x0003);
    f.firstOnly->SetVisibleInPort(false, nullptr);
    EXPECT_EQ(f.firstOnly->GetPortMask(), 0x0000);
    // This canvas is destroyed before the fixture, so its view has to leave the list here.
    f.list.RemovePort(other.view.get());
}

}  // namespace
