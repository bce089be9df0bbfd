/*
 * Tests items while they belong to a display list: links that follow their end points and leave
 * with them, and polylines that draw added points straight into the ports. TwoPortList sets up the
 * list with two canvases and one layer and takes it apart again. Tests put items in through Add,
 * then look at the list's index with FindItemsInRect or at pixels with At. As queued requests are
 * not worked off here, coloured pixels beside an empty queue show that the drawing was direct.
 */
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/ListSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;

// Red and green repeat the colours the fixture gives its line and marker, so a pixel tells a
// segment from a vertex. White is what an undrawn pixel reads.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 128, 0);

/// A list with one layer and two canvases as ports, no drawing thread:
/// queued requests stay queued.
struct TwoPortList
{
    TwoPortList()
    {
        // Both ports show the same world area, so one set of pixel positions serves for the two
        // canvases.
        for (Canvas* canvas : {&first, &second}) {
            EXPECT_TRUE(canvas->view->GetViewport()->SetWorldExtents(tViewport::kInputSpace,
                                                                     Box(0, 0, 64, 48)));
            EXPECT_TRUE(list.AddPort(canvas->view.get(), plat::kNoWindow));
        }
        list.AddLayer(layer);
        line.SetColor(tColor(255, 0, 0));
        marker.SetColor(tColor(0, 128, 0));
    }
    ~TwoPortList()
    {
        // Ports go first, then the items, then the layer they are on. The styles are members and
        // are destroyed after this body, so they outlast the items removed here.
        list.RemovePort(first.view.get());
        list.RemovePort(second.view.get());
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // A copy would share the raw layer pointer with the original.
    TwoPortList(const TwoPortList&) = delete;
    TwoPortList& operator=(const TwoPortList&) = delete;

    template <class T>
    T* Add(T* item)
    {
        // The layer is set first, so the item already has it when the list takes it in.
        item->SetLayer(layer);
        list.AddItem(item, false);
        return item;
    }

    Canvas first;
    Canvas second;
    tDisplayList list;
    tLayer* layer = new tLayer(QStringLiteral("items"));
    tLineStyle line;
    tMarkerStyle marker;
};

bool Contains(const tItemList& items, const tItem* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(ItemList, LinksFollowTheirEndsAndLeaveWithThem)
{
    TwoPortList f;
    auto* a = f.Add(new tMarkerItem(0, 0, 0, &f.marker));
    auto* b = f.Add(new tMarkerItem(10, 0, 0, &f.marker));
    auto* c = f.Add(new tMarkerItem(0, 0, 0, &f.marker));
    auto* d = f.Add(new tMarkerItem(0, 10, 0, &f.marker));
    auto* line = f.Add(new tLinkLineItem(a, b, &f.line));
    auto* arc = f.Add(new tLinkArcItem(b, d, c, false, &f.line));
    // Stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(a->GetAttachments(), nullptr);
    EXPECT_EQ(*a->GetAttachments(), (std::vector<tItem*>{line}));
    EXPECT_EQ(*b->GetAttachments(), (std::vector<tItem*>{line, arc}));
    EXPECT_EQ(*c->GetAttachments(), (std::vector<tItem*>{arc}));

    // The end moves: the link is indexed again where it now lies.
    const tViewTransform transform;
    EXPECT_TRUE(b->TransformPoints([](tPoint3& p) {
        p.x = 20.0;
        return true;
    }));
    // The radius follows the moved first end, although d is still 10 away from the centre.
    EXPECT_EQ(arc->GetRadius(), 20.0);
    tItemList found;
    // The line used to end at x = 10, so this box can find it only where it lies after the move.
    f.list.FindItemsInRect(found, transform, Box(14, -1, 16, 1), nullptr, nullptr);
    EXPECT_TRUE(Contains(found, line));
    found.clear();
    // At y = 5 a circle of radius 20 has x of about 19.4, inside this box; the old arc reached no
    // further than 10.
    f.list.FindItemsInRect(found, transform, Box(19, 4, 21, 6), nullptr, nullptr);
    EXPECT_TRUE(Contains(found, arc));  // the arc's new bulge

    // Removing an end takes its links out with it, and they let go of the
    // other ends.
    tItemList removed;
    f.list.RemoveItem(removed, b);
    EXPECT_TRUE(Contains(removed, b));
    EXPECT_TRUE(Contains(removed, line));
    EXPECT_TRUE(Contains(removed, arc));
    EXPECT_FALSE(line->IsInList());
    EXPECT_TRUE(a->GetAttachments()->empty());
    EXPECT_TRUE(c->GetAttachments()->empty());
    EXPECT_TRUE(d->GetAttachments()->empty());
    // The other three markers are still in the list and go with the fixture.
    for (tItem* item : removed) {
        delete item;  // NOLINT(cppcoreguidelines-owning-memory): removed items are the caller's
    }
}

TEST(ItemList, AddedPolylinePointsAreDrawnAtOnceIntoEveryPortWithoutQueueing)
{
    TwoPortList f;
    auto points = std::make_unique<tPointVector>(tPointVector{{5, 5, 0}, {25, 5, 0}});
    auto* polyline = f.Add(new tPolylineItem(std::move(points), &f.line, &f.marker));
    EXPECT_TRUE(f.list.GetQueuedPorts().empty());

    polyline->AddPoint(tPoint3(25, 30, 0));
    EXPECT_TRUE(f.list.GetQueuedPorts().empty());
    for (const Canvas* canvas : {&f.first, &f.second}) {
        EXPECT_EQ(canvas->At(25, 20), kRed);    // the new segment
        EXPECT_EQ(canvas->At(25, 30), kGreen);  // the new vertex
        // White here also shows that adding the polyline to the list painted nothing by itself.
        EXPECT_EQ(canvas->At(15, 5), kWhite);   // the old segment is not drawn again
        EXPECT_EQ(canvas->At(5, 5), kWhite);    // nor its vertices
    }
    EXPECT_TRUE(f.list.GetQueuedPorts().empty());

    // Several points join the last old point too.
    polyline->AddPoints({{45, 30, 0}, {45, 40, 0}});
    for (const Canvas* canvas : {&f.first, &f.second}) {
        EXPECT_EQ(canvas->At(35, 30), kRed);
        EXPECT_EQ(canvas->At(45, 35), kRed);
        EXPECT_EQ(canvas->At(45, 40), kGreen);
    }
    EXPECT_TRUE(f.list.GetQueuedPorts().empty());
    EXPECT_EQ(polyline->GetPoints().size(), 5u);
    EXPECT_EQ(polyline->GetBounds(), Box(5, 5, 45, 40));

    // Re-indexed: found at the new segment.
    tItemList found;
    const tViewTransform transform;
    // No point lies in this box; it is crossed only by the segment from (45, 30) to (45, 40).
    f.list.FindItemsInRect(found, transform, Box(44, 34, 46, 36), nullptr, nullptr);
    EXPECT_TRUE(Contains(found, polyline));

    // Hidden in the second port: drawn into the first only.
    f.layer->SetVisibleInPort(false, f.second.view.get());
    polyline->AddPoint(tPoint3(60, 40, 0));
    EXPECT_EQ(f.first.At(55, 40), kRed);
    EXPECT_EQ(f.second.At(55, 40), kWhite);
}

// The polyline starts from a null vector and still accepts points. One point has no extents; the
// second gives a box with its y values sorted.
TEST(ItemList, PointsAddedOutsideAListOnlyChangeThePoints)
{
    tLineStyle line;
    tPolylineItem polyline(nullptr, &line, nullptr);
    polyline.AddPoint(tPoint3(1, 2, 0));
    const tViewTransform transform;
    tExtents e;
    EXPECT_FALSE(polyline.GetExtents(transform, e, true));
    polyline.AddPoint(tPoint3(3, -2, 0));
    EXPECT_TRUE(polyline.GetExtents(transform, e, true));
    EXPECT_EQ(e, Box(1, -2, 3, 2));
}

}  // namespace
