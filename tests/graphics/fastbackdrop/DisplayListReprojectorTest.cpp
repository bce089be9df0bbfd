/*
 * Sends the coordinates of an item list or a backdrop list through a point converter and checks
 * the result code, the moved extents and the searches afterwards. Failures are provoked one at a
 * time, mostly by converters that refuse a chosen point, and the expected code tells at which
 * stage the run stopped. A cancelled run keeps what it has already converted. The last case takes
 * real shapes through a writer, a reader and a conversion to UTM, then compares the vertices with
 * a table of known positions.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/DisplayListReprojector.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/FastBackdropBytes.h"
#include "graphics/support/ListSupport.h"
#include "graphics/support/Utm.h"
#include "support/MexicoSurvey.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::FbkBytes;
using velmor::test::FbkHeaderFields;
using velmor::test::ReadMexicoLayer;
using velmor::test::tMexicoFeature;

// Approves the item and changes nothing. Items given this callback still turn up at shifted
// places, so Run moves the points itself and the callback only decides whether the item passes.
bool KeepItem(tItem& /*item*/, const tFbkPointConverter& /*convert*/)
{
    return true;
}

tFbkPointConverter Shift(double dx, double dy)
{
    return [dx, dy](QPointF& p) {
        p += QPointF(dx, dy);
        return true;
    };
}

/// A backdrop list read from a file of three points and a segment on two
/// layers (extents 0..10 and 20..30).
struct Backdrop
{
    Backdrop()
    {
        FbkHeaderFields h;
        h.x2 = 30;
        h.y2 = 10;
        // Four records follow, and the largest width is the segment's, 6 - 2 = 4. The records are
        // laid down by ascending left edge: 1, 2, 5, 25.
        h.count = 4;
        h.width = 4;
        FbkBytes b;
        b.Header(h).U8(1).U32(0).U8(2).U8(2);
        b.Text("a", 32).U32(0).U32(0).Extent(0, 0, 10, 10).U32(0);
        b.Text("b", 32).U32(0).U32(0).Extent(20, 0, 30, 10).U32(1);
        b.U8(3).U32(1).U8(0);
        b.PointRecord(0, 1, 1, 1)
            .Segment(0, 2, 2, 6, 3)
            .PointRecord(0, 2, 5, 5)
            .PointRecord(1, 3, 25, 5);
        buffer.setData(b.Get());
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        tFastBackdropReader reader(buffer, list);
        // The header has to be read before the records. The list keeps the primitives after the
        // reader has gone out of scope.
        EXPECT_EQ(reader.ReadHeader(), 0u);
        EXPECT_EQ(reader.ReadRecords(), 0u);
    }
    std::vector<double> Lefts()
    {
        std::vector<tFBKPrimitive*> all;
        list.CollectAll(all);
        std::vector<double> lefts;
        lefts.reserve(all.size());
        for (const tFBKPrimitive* p : all) {
            lefts.push_back(p->GetLeft());
        }
        return lefts;
    }

    QBuffer buffer;
    tBackdropDisplayList list;
};

struct Items
{
    Items()
    {
        list.AddLayer(layer);
        AddPoint(1, 1);
        AddPoint(5, 5);
    }
    // The marker style is declared after the list and so is destroyed before it; emptying the list
    // here removes the items while their style still exists.
    ~Items()
    {
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;
    void AddPoint(double x, double y)
    {
        auto* item = new tMarkerItem(x, y, 0, &marker);
        item->SetLayer(layer);
        list.AddItem(item, false);
    }
    // Asks the list for items by rectangle instead of walking them, so the tests can see whether
    // the index knows the current positions.
    std::size_t FoundIn(const tExtents& rect)
    {
        tItemList found;
        list.FindItemsInRect(found, list.GetIndexTransform(), rect, nullptr, nullptr);
        return static_cast<std::size_t>(std::distance(found.begin(), found.end()));
    }

    tDisplayList list;
    tLayer* layer = new tLayer(QStringLiteral("points"));
    tMarkerStyle marker;
};

TEST(DisplayListReprojector, EachCodeOfRun)
{
    int calls = 0;
    const tFbkPointConverter counting = [&calls](QPointF& /*p*/) {
        ++calls;
        return true;
    };
    EXPECT_EQ(tDisplayListReprojector(static_cast<tDisplayList*>(nullptr), counting, KeepItem,
                                      nullptr, nullptr)
                  .Run(),
              0x81050001u);
    Items items;
    EXPECT_EQ(tDisplayListReprojector(&items.list, counting, nullptr, nullptr, nullptr).Run(),
              0x81050002u);
    EXPECT_EQ(tDisplayListReprojector(&items.list, nullptr, KeepItem, nullptr, nullptr).Run(),
              0x81050002u);
    tDisplayList empty;
    // An empty list is told apart from the failures: its code lacks the high bit that the 0x8105
    // codes carry. The counter below confirms that none of these early returns converted a point.
    EXPECT_EQ(tDisplayListReprojector(&empty, counting, KeepItem, nullptr, nullptr).Run(),
              0x01050003u);
    EXPECT_EQ(calls, 0);

    // A corner of the extent that does not convert: nothing changes.
    const auto refuseCorner = [](QPointF& p) {
        return !(p.x() > 4.9 && p.y() > 4.9);
    };
    // The extent runs from (1, 1) to (5, 5), and its far corner is refused. The second point lies
    // at (5, 5) too, yet the code is 4 and not 5, so the extent is tried before the items. Both
    // points are still found at their old places.
    EXPECT_EQ(tDisplayListReprojector(&items.list, refuseCorner, KeepItem, nullptr, nullptr).Run(),
              0x81050004u);
    EXPECT_EQ(items.FoundIn(Box(0, 0, 6, 6)), 2u);

    // An item refuses; one cancels after the first.
    const auto refuseItem = [](tItem& /*item*/, const tFbkPointConverter& /*c*/) {
        return false;
    };
    EXPECT_EQ(tDisplayListReprojector(&items.list, Shift(0, 0), refuseItem, nullptr, nullptr).Run(),
              0x81050005u);
    const auto cancel = [](void* /*user*/, std::uint32_t index) {
        return index == 0;
    };
    // The callback is asked after item 0 has been moved. One point is now in the window, at 1 +
    // 100 = 101 or 5 + 100 = 105, and the other was left where it was.
    EXPECT_EQ(tDisplayListReprojector(&items.list, Shift(100, 0), KeepItem, cancel, nullptr).Run(),
              0x81050007u);
    EXPECT_EQ(items.FoundIn(Box(99, 0, 106, 6)), 1u);  // the one converted stays converted
}

TEST(DisplayListReprojector, TheIndexFollowsAndEachPortIsRedrawnOnce)
{
    Items items;
    Canvas canvas;
    ASSERT_TRUE(items.list.AddPort(canvas.view.get(), plat::kNoWindow));
    ASSERT_EQ(
        tDisplayListReprojector(&items.list, Shift(1000, -1000), KeepItem, nullptr, nullptr).Run(),
        0u);
    // (1, 1) went to (1001, -999) and (5, 5) to (1005, -995), so the old window is empty and the
    // new one holds both. The port is queued once although two items moved.
    EXPECT_EQ(items.FoundIn(Box(0, 0, 6, 6)), 0u);
    EXPECT_EQ(items.FoundIn(Box(1000, -1000, 1006, -994)), 2u);
    EXPECT_EQ(items.list.GetQueuedPorts(), (std::vector<tPortView*>{canvas.view.get()}));
    const tExtents moved = items.list.GetExtents(true);
    EXPECT_NEAR(moved.x1, 1001, 1e-9);
    EXPECT_NEAR(moved.y2, -995, 1e-9);
    // The canvas was declared after the items and is destroyed first, so its view is taken off the
    // list before that.
    items.list.RemovePort(canvas.view.get());
}

TEST(DisplayListReprojector, BackdropCodesAndExtents)
{
    {
        Backdrop b;
        // Refuses only x == 10: a corner of layer "a", inside the file's
        // extent.
        const auto refuseLayerCorner = [](QPointF& p) {
            return p.x() != 10;
        };
        // No primitive has an x of 10, so the code can only come from converting the extents.
        EXPECT_EQ(
            tDisplayListReprojector(&b.list, refuseLayerCorner, KeepItem, nullptr, nullptr).Run(),
            0x81050004u);
    }
    {
        Backdrop b;
        const auto refuseSegment = [](QPointF& p) {
            // Only the far end of the segment from 2 to 6 has this x. The extent corners lie at 0,
            // 10, 20 and 30 and all pass, so the run gets as far as the primitives and returns
            // code 5.
            return p.x() != 6;
        };
        EXPECT_EQ(tDisplayListReprojector(&b.list, refuseSegment, KeepItem, nullptr, nullptr).Run(),
                  0x81050005u);
    }
    {
        Backdrop b;
        const auto cancel = [](void* /*user*/, std::uint32_t index) {
            return index == 1;
        };
        EXPECT_EQ(tDisplayListReprojector(&b.list, Shift(0, 0), KeepItem, cancel, nullptr).Run(),
                  0x81050007u);
    }
    Backdrop b;
    ASSERT_EQ(tDisplayListReprojector(&b.list, Shift(100, 10), KeepItem, nullptr, nullptr).Run(),
              0u);
    // Layer 1 moves from x 20..30, y 0..10 by (100, 10). Joined with layer 0, now at x 100..110,
    // it gives the 100..130 checked next.
    EXPECT_EQ(b.list.GetLayerExtent(1), Box(120, 10, 130, 20));
    EXPECT_EQ(b.list.GetExtent(true), Box(100, 10, 130, 20));
    EXPECT_EQ(b.Lefts(), (std::vector<double>{101, 102, 105, 125}));
}

TEST(DisplayListReprojector, AConvertedBackdropIsSortedAndItsWidthMeasured)
{
    Backdrop b;
    Canvas canvas;
    ASSERT_TRUE(b.list.AttachPort(canvas.view.get(), plat::kNoWindow));
    b.list.QueueDraw(canvas.view.get(), Box(-5, 0, -1, 10), false);
    // Mirrored and stretched: the order of the left edges turns round, and
    // the segment's width grows tenfold (measured at one corner it would be
    // taken from the extent's corner only).
    const auto mirror = [](QPointF& p) {
        p = QPointF(-10 * p.x(), p.y());
        return true;
    };
    ASSERT_EQ(tDisplayListReprojector(&b.list, mirror, KeepItem, nullptr, nullptr).Run(), 0u);
    // The points 1, 5 and 25 become -10, -50 and -250. The segment from 2 to 6 becomes -60 to -20,
    // so its left edge now comes from its second end and its width is 40.
    EXPECT_EQ(b.Lefts(), (std::vector<double>{-250, -60, -50, -10}));
    EXPECT_EQ(b.list.GetLargestWidth(), 40.0);
    // The waiting request's window query now finds the segment.
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    std::uint32_t count = 0;
    // The segment starts 39 to the left of this window and touches it only with its right end at
    // -20. A search reaching back from -21 by the old width of 4 would stop at -25 and miss it;
    // with 40 it reaches -61.
    EXPECT_TRUE(b.list.WritePrimitives(out, Box(-21, 0, -20, 10), nullptr, nullptr, nullptr, false,
                                       &count));
    EXPECT_EQ(count, 1u);
    b.list.DetachPort(canvas.view.get());
}

// ---------------------------------------------------------------------------
// The shapelib "mexico" sample, written, read and converted to UTM 14N.

struct Figure
{
    QPointF lonLat;
    QPointF utm;
};

// A line holds longitude, latitude and the two UTM values; comments and lines without exactly four
// fields are skipped. If the file cannot be opened the result is empty, which the expected count
// of 173 turns into a failure.
std::vector<Figure> ReadFigures()
{
    std::vector<Figure> figures;
    QFile file(velmor::test::FixtureDir(QStringLiteral("graphics"))
               + QStringLiteral("/mexico-utm14n.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return figures;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> v = line.simplified().split(' ');
        if (line.startsWith('#') || v.size() != 4) {
            continue;
        }
        figures.push_back({{v[0].toDouble(), v[1].toDouble()}, {v[2].toDouble(), v[3].toDouble()}});
    }
    return figures;
}

TEST(DisplayListReprojector, MexicoToUtm14NorthMatchesProj)
{
    tDisplayList items;
    tLineStyle line;
    tMarkerStyle marker;
    const QString folder = velmor::test::FixtureDir(QStringLiteral("app"));
    for (const char* name : {"states", "roads", "cities"}) {
        auto* layer = new tLayer(QString::fromLatin1(name));
        items.AddLayer(layer);
        for (const tMexicoFeature& feature : ReadMexicoLayer(folder, layer->GetName())) {
            tItem* item = nullptr;
            if (feature.points.size() == 1) {
                item = new tMarkerItem(feature.points[0].x(), feature.points[0].y(), 0, &marker);
            } else {
                auto points = std::make_unique<tPointVector>();
                for (const QPointF& p : feature.points) {
                    points->push_back(tPoint3(p.x(), p.y(), 0));
                }
                item = new tPolylineItem(std::move(points), &line, nullptr);
            }
            item->SetLayer(layer);
            items.AddItem(item, false);
        }
    }
    ASSERT_GT(items.GetItemCount(), 100u);
    QBuffer file;
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    {
        tFastBackdropWriter writer(file, items, nullptr, false, true);
        ASSERT_EQ(writer.Write(), 0u);
    }
    // From here on the buffer alone carries the shapes. The items go while the two styles,
    // declared after the list, still exist.
    items.RemoveAllItems();
    items.RemoveAllLayers();
    // Writing left the position at the end of the buffer, and the reader needs it back at the
    // start.
    ASSERT_TRUE(file.seek(0));
    tBackdropDisplayList backdrop;
    tFastBackdropReader reader(file, backdrop);
    ASSERT_EQ(reader.ReadHeader(), 0u);
    ASSERT_EQ(reader.ReadRecords(), 0u);
    const std::uint32_t count = backdrop.GetObjectCount();

    const auto utm = [](QPointF& p) {
        // -99 is the central meridian of zone 14: 14 * 6 - 183. A result that is not finite is
        // refused and would make the run fail.
        p = velmor::test::UtmNorth(p, -99.0);
        return std::isfinite(p.x()) && std::isfinite(p.y());
    };
    ASSERT_EQ(tDisplayListReprojector(&backdrop, utm, KeepItem, nullptr, nullptr).Run(), 0u);
    EXPECT_EQ(backdrop.GetObjectCount(), count);

    std::vector<tFBKPrimitive*> primitives;
    backdrop.CollectAll(primitives);
    std::vector<QPointF> vertices;
    // Gathered after the run, so these are converted positions. Points, segments and list
    // primitives each give up their vertices in their own way; another kind would be skipped.
    for (const tFBKPrimitive* p : primitives) {
        if (const auto* point = dynamic_cast<const tFBKPoint*>(p)) {
            vertices.push_back(point->GetPoint());
        } else if (const auto* segment = dynamic_cast<const tFBKSegment*>(p)) {
            vertices.push_back(segment->GetFirst());
            vertices.push_back(segment->GetSecond());
        } else if (const auto* list = dynamic_cast<const tFBKListPrimitive*>(p)) {
            vertices.insert(vertices.end(), list->GetPoints().begin(), list->GetPoints().end());
        }
    }
    const std::vector<Figure> figures = ReadFigures();
    ASSERT_EQ(figures.size(), 173u);
    for (const Figure& figure : figures) {
        // The huge start value makes an empty set of vertices fail. The limit of 0.001 is one
        // millimetre, as UTM counts in metres.
        double nearest = 1e300;
        for (const QPointF& v : vertices) {
            nearest = std::min(nearest, std::hypot(v.x() - figure.utm.x(), v.y() - figure.utm.y()));
        }
        EXPECT_LT(nearest, 0.001) << figure.lonLat.x() << " " << figure.lonLat.y();
    }

    // Every window's range query finds what a walk over all primitives
    // finds.
    const tExtents all = backdrop.GetExtent(false);
    for (int i = 0; i < 40; ++i) {
        // i % 10 sets the start in tenths of the extent and i / 10 the width, from 1/25 to 4/25.
        // For i = 23 the window starts at 30 % and is 3/25 = 12 % wide, ending at 42 %; for i = 39
        // it runs from 90 % to 106 %, past the right edge.
        const double x1 = all.x1 + (all.x2 - all.x1) * (i % 10) / 10.0;
        const int widths = 1 + i / 10;
        const double x2 = x1 + (all.x2 - all.x1) * widths / 25.0;
        std::uint32_t brute = 0;
        for (const tFBKPrimitive* p : primitives) {
            // Touching edges count as a hit. Only x is compared, because the window below spans
            // the full height of the extent.
            brute += p->GetLeft() <= x2 && p->GetRight() >= x1 ? 1 : 0;
        }
        QBuffer out;
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        std::uint32_t queried = 0;
        ASSERT_TRUE(backdrop.WritePrimitives(out, Box(x1, all.y1, x2, all.y2), nullptr, nullptr,
                                             nullptr, false, &queried));
        EXPECT_EQ(queried, brute) << i;
    }
}

}  // namespace
