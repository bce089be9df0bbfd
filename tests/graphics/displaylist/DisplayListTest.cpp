/*
 * Tests the display list without a drawing thread: queued requests stay where they are and can be
 * counted, while direct drawing happens on the calling thread and shows in the pixels and the
 * items' counters. ListFixture supplies a list with one layer and one port, whose window records
 * the messages posted to it. The tests go through port slots, extents, queueing and cancelling,
 * removal, and the registered message numbers.
 */
#include "graphics/displaylist/RedrawPortView.h"
#include "graphics/support/ListSupport.h"
#include "platform/user/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::Key;
using velmor::test::PointItem;
using velmor::test::PortPost;
using velmor::test::PortWindow;

/// The extents come back through a view transform: equal to the box but
/// for rounding.
::testing::AssertionResult NearBox(const tExtents& e, double x1, double y1, double x2, double y2)
{
    constexpr double kSlack = 1e-9;
    // Empty extents fail whatever numbers they hold.
    if (e.IsEmpty() || std::abs(e.x1 - x1) > kSlack || std::abs(e.y1 - y1) > kSlack
        || std::abs(e.x2 - x2) > kSlack || std::abs(e.y2 - y2) > kSlack) {
        return ::testing::AssertionFailure() << "extents " << e.x1 << ", " << e.y1 << " .. " << e.x2
                                             << ", " << e.y2 << (e.IsEmpty() ? " (empty)" : "");
    }
    return ::testing::AssertionSuccess();
}

/// A list with one layer and a port, no drawing thread: requests stay in
/// the queue.
struct ListFixture
{
    ListFixture()
    {
        // The list gets the layer before any item refers to it; the destructor takes things out
        // the other way round, items before layers.
        list.AddLayer(layer);
        EXPECT_TRUE(list.AddPort(canvas.view.get(), window.Handle()));
        marker.SetColor(tColor(255, 0, 0));
    }
    ~ListFixture()
    {
        list.RemovePort(canvas.view.get());
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // A copy would share the raw layer pointer and the port registration, and both would be
    // cleaned up twice.
    ListFixture(const ListFixture&) = delete;
    ListFixture& operator=(const ListFixture&) = delete;

    PointItem* Add(double x, double y, bool draw = false)
    {
        // The layer is set before AddItem, because adding with draw set already depends on whether
        // the layer is visible. The returned pointer is for looking at the item while the list
        // holds it.
        auto* item = new PointItem(x, y, &marker);
        item->SetLayer(layer);
        list.AddItem(item, draw);
        return item;
    }

    /// The ports of the waiting requests, oldest first.
    std::vector<tPortView*> QueuedPorts() { return list.GetQueuedPorts(); }

    // The list is declared last and so destroyed first; the view, the window and the marker that
    // it or its items use outlive it.
    Canvas canvas;
    PortWindow window;
    tMarkerStyle marker;
    tLayer* layer = new tLayer(QStringLiteral("points"));
    tDisplayList list;
};

TEST(DisplayList, SixteenPortSlotsAndReuseOfAFreedOne)
{
    tDisplayList list;
    std::vector<std::unique_ptr<tPortView>> views;
    views.reserve(17);
    for (int i = 0; i < 17; ++i) {
        views.push_back(std::make_unique<tPortView>(tRefHandle<tPort>()));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(list.AddPort(views[static_cast<std::size_t>(i)].get(), plat::kNoWindow));
    }
    // The seventeenth view finds no free slot and leaves the sixteen registered ones as they are.
    EXPECT_FALSE(list.AddPort(views[16].get(), plat::kNoWindow));
    EXPECT_EQ(list.GetPortMask(), 0xFFFF);
    int slot = 0;
    // An unregistered view has no bit, and the slot is set to kNoSlot, not left at 0, which would
    // be a valid slot.
    EXPECT_EQ(list.GetPortBit(views[16].get(), slot), 0);
    EXPECT_EQ(slot, tDisplayList::kNoSlot);

    list.RemovePort(views[3].get());
    // Slot 3 has the bit 1 << 3 = 0x0008, and 0xFFFF without it is 0xFFF7.
    EXPECT_EQ(list.GetPortMask(), 0xFFF7);
    EXPECT_TRUE(list.AddPort(views[16].get(), plat::kNoWindow));
    // The new view takes the freed slot 3, so bits of the other ports do not shift.
    EXPECT_EQ(list.GetPortBit(views[16].get(), slot), 0x0008);
    EXPECT_EQ(slot, 3);
    // Its old slot now belongs to views[16], whose bit must survive this call.
    list.RemovePort(views[3].get());  // not registered any more: nothing
    EXPECT_EQ(list.GetPortMask(), 0xFFFF);
}

TEST(DisplayList, ItemsAreIndexedAndBadExtentsAreUnset)
{
    ListFixture f;
    f.Add(10, 10);
    f.Add(30, 20);
    // NaN and infinity give extents that cannot be indexed. Such items still count and can be
    // collected, but no search by area finds them.
    PointItem* nan = f.Add(std::numeric_limits<double>::quiet_NaN(), 5);
    PointItem* inf = f.Add(std::numeric_limits<double>::infinity(), 5);
    EXPECT_EQ(f.list.GetItemCount(), 4u);
    EXPECT_TRUE(NearBox(f.list.GetExtents(true), 10, 10, 30, 20))
        << "no layer extents kept: the index's bounds";

    tItemList found;
    f.list.FindItemsInRect(found, f.list.GetIndexTransform(), Box(-1e9, -1e9, 1e9, 1e9), nullptr,
                           nullptr);
    EXPECT_EQ(std::distance(found.begin(), found.end()), 2) << "unset items are never found";
    std::vector<tItem*> all;
    f.list.CollectItems(all, nullptr, nullptr);
    EXPECT_EQ(all.size(), 4u);

    // Drawn at once they reach no pixel; queued they give no request.
    for (PointItem* bad : {nan, inf}) {
        // The first call draws at once and raises the item's counter to 1; the second would queue,
        // but has no area to queue.
        f.list.InvalidateItem(bad, false);
        f.list.InvalidateItem(bad, true);
    }
    EXPECT_TRUE(f.QueuedPorts().empty());
    // Draws directly what the index finds in the area, so the unset items are passed over and
    // their counters stay at 1.
    f.list.QueueDraw(f.canvas.view.get(), Box(-1e9, -1e9, 1e9, 1e9), false, false);
    EXPECT_EQ(nan->drawn.load(), 1) << "only the direct drawing";
    EXPECT_EQ(inf->drawn.load(), 1);
}

TEST(DisplayList, LayerExtentsAreKeptWhenAsked)
{
    ListFixture f;
    // Switched on before the items are added, so that each AddItem widens the layer's extents.
    f.list.SetKeepLayerExtents(true);
    f.Add(10, 10);
    f.Add(30, 20);
    EXPECT_TRUE(NearBox(f.layer->GetExtents(), 10, 10, 30, 20));
    EXPECT_TRUE(NearBox(f.list.GetExtents(true), 10, 10, 30, 20));
    f.layer->ResetExtents();
    EXPECT_EQ(f.list.GetExtents(true), tExtents()) << "a reset layer does not count";
    // Compared exactly, since a box included by hand does not go through a transform and so has no
    // rounding.
    f.layer->IncludeExtents(Box(-5, -5, -4, -4));
    EXPECT_EQ(f.layer->GetExtents(), Box(-5, -5, -4, -4)) << "taken as it is";
    // Rebuilds the extents from the items alone, which drops a box that belongs to none of them.
    f.list.RecomputeLayerExtents();
    // Through the layer transform: the two items again, the outside box gone.
    EXPECT_TRUE(NearBox(f.layer->GetExtents(), 10, 10, 30, 20));
    EXPECT_TRUE(NearBox(f.list.GetExtents(false), 10, 10, 30, 20)) << "the index's bounds follow";
}

TEST(DisplayList, InvalidateQueuesOnlyForPortsTheItemShowsIn)
{
    ListFixture f;
    // Added without drawing, so the one request counted below comes from InvalidateItem.
    PointItem* shown = f.Add(10, 10);
    f.list.InvalidateItem(shown, true);
    EXPECT_EQ(f.QueuedPorts().size(), 1u);

    auto* hidden = new tLayer(QStringLiteral("hidden"));
    // The mask 0xFFFF covers all sixteen port slots, so the layer is hidden in every port.
    hidden->SetVisibility(false, 0xFFFF);
    f.list.AddLayer(hidden);
    auto* item = new PointItem(20, 20, &f.marker);
    item->SetLayer(hidden);
    f.list.AddItem(item, true);
    EXPECT_EQ(f.QueuedPorts().size(), 1u) << "listed and indexed, queued for no port";
    EXPECT_EQ(f.list.GetItemCount(), 2u);
}

TEST(DisplayList, QueueDrawWithCancelFirstReplacesThePortsRequests)
{
    ListFixture f;
    Canvas other;
    PortWindow otherWindow;
    ASSERT_TRUE(f.list.AddPort(other.view.get(), otherWindow.Handle()));
    tPortView* mine = f.canvas.view.get();
    f.list.QueueDraw(mine, Box(0, 0, 10, 10), true, false);
    f.list.QueueDraw(other.view.get(), Box(0, 0, 10, 10), true, false);
    f.list.QueueDraw(mine, Box(0, 0, 20, 20), true, false);
    f.list.QueueDraw(other.view.get(), Box(0, 0, 30, 30), true, false);
    f.list.QueueDraw(mine, Box(0, 0, 40, 40), true, true);
    // Before the last call the queue is mine, other, mine, other. Cancelling takes out both of
    // mine, and the new request goes behind the two that are left.
    EXPECT_EQ(f.QueuedPorts(), (std::vector<tPortView*>{other.view.get(), other.view.get(), mine}));
    // The first request posts 0, and the second posts nothing as the port is already waiting. The
    // cancel posts 2, and the request after it posts 0 again.
    EXPECT_EQ(f.window.Posts(),
              (std::vector<PortPost>{{0, Key(mine)}, {2, Key(mine)}, {0, Key(mine)}}));
    f.list.RemovePort(other.view.get());
}

TEST(DisplayList, RemovingEveryItemCancelsEveryPort)
{
    ListFixture f;
    f.Add(10, 10, true);
    EXPECT_EQ(f.window.Posts(), (std::vector<PortPost>{{0, Key(f.canvas.view.get())}}));
    f.list.RemoveAllItems();
    EXPECT_EQ(f.list.GetItemCount(), 0u);
    EXPECT_TRUE(f.QueuedPorts().empty());
    // The cancel carries 0 in place of a port's key: one message that speaks for all ports.
    EXPECT_EQ(f.window.Posts(), (std::vector<PortPost>{{0, Key(f.canvas.view.get())}, {2, 0}}));
}

TEST(DisplayList, DrawNowAndEraseOnTheCallingThread)
{
    ListFixture f;
    PointItem* item = f.Add(10, 10);
    f.list.InvalidateItem(item, false);
    // Opaque red, the marker's colour, proves that the item was drawn before InvalidateItem
    // returned.
    EXPECT_EQ(f.canvas.At(10, 10), 0xFFFF0000u);
    EXPECT_EQ(item->drawn.load(), 1);

    f.list.QueueDraw(f.canvas.view.get(), Box(0, 0, 64, 48), false, false);
    EXPECT_EQ(item->drawn.load(), 2);
    EXPECT_TRUE(f.QueuedPorts().empty());

    tItemList removed;
    // Erases the item from the port and hands it back undeleted, so it can be looked at and added
    // again.
    f.list.RemoveItem(removed, item);
    EXPECT_EQ(item->erased.load(), 1);
    EXPECT_EQ(f.canvas.At(10, 10), 0xFFFFFFFFu) << "taken off the port";
    EXPECT_FALSE(item->IsInList());
    EXPECT_EQ(f.list.GetItemCount(), 0u);
    f.list.RemoveItem(removed, item);  // in no list: left alone
    EXPECT_EQ(item->erased.load(), 1);
    // Back in the list, the item is cleaned up with the others by the fixture.
    f.list.AddItem(item, false);  // and back again
    EXPECT_EQ(f.list.GetItemCount(), 1u);
}

TEST(DisplayList, RedrawPortViewQueuesItsAreaAndTheWholeReplaces)
{
    ListFixture f;
    tRedrawPortView view(f.list, f.canvas.port);
    tMatrix device;
    // Turns y over and shifts it by 48, the height of the full area requested below, as window
    // rows count downwards.
    device.Scale(1.0, -1.0, 1.0);
    device.Translate(0.0, 48.0, 0.0);
    view.GetViewport()->SetDevice(device);
    ASSERT_TRUE(f.list.AddPort(&view, plat::kNoWindow));
    view.RequestRedraw({0, 0, 10, 10});
    // Overlaps the first area but is queued separately: only a request for the whole area replaces
    // waiting ones.
    view.RequestRedraw({5, 5, 20, 20});
    EXPECT_EQ(f.QueuedPorts(), (std::vector<tPortView*>{&view, &view}));
    view.RequestRedraw({0, 0, 64, 48});
    EXPECT_EQ(f.QueuedPorts(), (std::vector<tPortView*>{&view}));
    // The view is destroyed before the fixture's list, which must not keep a pointer to it.
    f.list.RemovePort(&view);
}

/// A text item as far as the list knows it: type 41, keeping a box per port.
class TextLikeItem : public PointItem
{
public:
    using PointItem::PointItem;
    // Answering to the text type is what makes the list treat this item as text; other types go to
    // the base class.
    [[nodiscard]] tItem* QueryType(std::uint16_t type) override
    {
        return type == kTextItemType ? this : PointItem::QueryType(type);
    }
    void ForgetPortSlot(int slot) override { forgotten.push_back(slot); }
    std::vector<int> forgotten;
};

/// A point item that would forget too, were it asked.
class AskedPointItem : public PointItem
{
public:
    using PointItem::PointItem;
    // Does not answer to the text type, so a recorded slot would mean that the list asked items of
    // other types too.
    void ForgetPortSlot(int slot) override { forgotten.push_back(slot); }
    std::vector<int> forgotten;
};

TEST(DisplayList, RemovingAPortAsksOnlyTheTextItemsToForgetItsSlot)
{
    ListFixture f;
    Canvas other;
    ASSERT_TRUE(f.list.AddPort(other.view.get(), plat::kNoWindow));
    auto* text = new TextLikeItem(1, 1, &f.marker);
    auto* point = new AskedPointItem(2, 2, &f.marker);
    f.list.AddItem(text, false);
    f.list.AddItem(point, false);
    f.list.QueueDraw(other.view.get(), Box(0, 0, 10, 10), true, false);
    f.list.RemovePort(other.view.get());
    // The fixture's own port has slot 0, so the second port had slot 1.
    EXPECT_EQ(text->forgotten, (std::vector<int>{1}));
    EXPECT_TRUE(point->forgotten.empty());
    EXPECT_TRUE(f.QueuedPorts().empty()) << "the port's requests went with it";
    int slot = 0;
    EXPECT_EQ(f.list.GetPortBit(other.view.get(), slot), 0);
}

TEST(DisplayList, DrawingMessagesAreRegistered)
{
    // Registering a name again gives the same number, so this compares the names without fixing
    // the numbers.
    EXPECT_EQ(GetPortMessage(), plat::RegisterWindowMessage(QStringLiteral("VORNGDS_PORT")));
    EXPECT_EQ(GetXorMessage(), plat::RegisterWindowMessage(QStringLiteral("VORNGDS_XOR")));
    EXPECT_EQ(GetZoomMessage(), plat::RegisterWindowMessage(QStringLiteral("VORNGDS_ZOOM")));
    EXPECT_GE(GetXorMessage(), plat::kFirstRegisteredMessage);
    EXPECT_NE(GetXorMessage(), GetPortMessage());
    EXPECT_NE(GetZoomMessage(), GetPortMessage());
}

}  // namespace
