/*
 * Exercises a backdrop list on its own, without a drawing thread: layer tables, symbol bitmaps,
 * restyling, writing and drawing into a test canvas. Several cases share a ready-filled list of
 * four primitives, and their expected numbers come from its coordinates. Written output is parsed
 * back into records and counted, while drawn output is checked by the colour of single pixels. The
 * last case runs the longest path: items are drawn, exported to a buffer, parsed, turned back into
 * primitives by FromRecord and drawn again, and both canvases must match pixel for pixel.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/paint/Bitmap.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/FastBackdropParser.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::FbkParser;
using velmor::test::FbkRecord;

// Colour 5, width 1 and pattern 0, in the byte order FromRecord also uses. The drawing cases look
// for this colour as pure blue.
const tFbkPen kPen{5, 1, 0};

tFbkLayerEntry Layer(const char* name, const tExtents& extent, std::uint32_t value)
{
    tFbkLayerEntry entry;
    entry.SetName(name);
    entry.extent = extent;
    entry.userValue = value;
    return entry;
}

/// A list as the reader leaves it: segments on layers 0 and 1 across the
/// canvas, a point on layer 255, a symbol of index 3 on layer 1.
struct Filled
{
    Filled()
    {
        list.CreatePrimitiveList(Box(0, 0, 60, 40), 4, 20);
        // Primitives go in by ascending left edge, 2, 10, 20 and 49. The writing case relies on
        // that when it takes all[0] for the segment at 2 and all[3] for the symbol.
        list.AddPrimitive(std::make_unique<tFBKSegment>(0, kPen, QPointF(2, 5), QPointF(20, 5)));
        list.AddPrimitive(std::make_unique<tFBKPoint>(255, 9, QPointF(10, 30)));
        list.AddPrimitive(std::make_unique<tFBKSegment>(1, kPen, QPointF(20, 10), QPointF(40, 10)));
        list.AddPrimitive(std::make_unique<tFBKSymbol>(1, 3, QPointF(50, 20), Box(49, 19, 51, 21)));
        // A row's place in this vector is its layer index. Layer 255 holds a point but has no row,
        // so it has no name, user value or extent of its own.
        list.SetLayerTable(
            {Layer("water", Box(0, 0, 20, 10), 7), Layer("roads", Box(20, 10, 60, 20), 8)});
    }
    tBackdropDisplayList list;
};

std::shared_ptr<tBitmap> Bitmap(int width, int height)
{
    auto bitmap = std::make_shared<tBitmap>();
    plat::DeviceContext dc;
    EXPECT_TRUE(bitmap->CreateCompatible(width, height, dc));
    // Red sets the bitmap apart from the white pixel expected in placeholder entries.
    bitmap->GetHandle()->image.fill(qRgb(255, 0, 0));
    return bitmap;
}

TEST(BackdropDisplayList, LayerQueriesAndExtents)
{
    Filled f;
    EXPECT_EQ(f.list.GetObjectCount(), 4u);
    EXPECT_EQ(f.list.GetLargestWidth(), 20);
    EXPECT_EQ(f.list.GetLayerCount(), 2);
    EXPECT_EQ(f.list.GetLayerName(1), QStringLiteral("roads"));
    EXPECT_EQ(f.list.GetLayerUserValue(0), 7u);
    EXPECT_EQ(f.list.GetLayerExtent(1), Box(20, 10, 60, 20));
    // Indexes not below the count.
    EXPECT_TRUE(f.list.GetLayerName(2).isEmpty());
    EXPECT_EQ(f.list.GetLayerUserValue(255), 0u);
    EXPECT_EQ(f.list.GetLayerExtent(2), tExtents());
    f.list.SetLayerExtent(2, Box(1, 1, 2, 2));  // ignored
    // True joins the layer extents: x from 0 to 60, and y from 0..10 and 10..20 to 0..20. False
    // gives the list's own extent from CreatePrimitiveList, which reaches y = 40.
    EXPECT_EQ(f.list.GetExtent(true), Box(0, 0, 60, 20));
    EXPECT_EQ(f.list.GetExtent(false), Box(0, 0, 60, 40));
    // Every index, 255 included, starts visible.
    EXPECT_EQ(f.list.IsLayerVisible(255), 1);
    f.list.SetLayerVisible(1, false);
    EXPECT_EQ(f.list.IsLayerVisible(1), 0);
    // Only layer 0 still contributes. The point at (10, 30) on visible layer 255 adds nothing,
    // because the result is built from the table's extents and not from the primitives.
    EXPECT_EQ(f.list.GetVisibleExtent(), Box(0, 0, 20, 10));
    f.list.SetLayerExtent(0, Box(-5, 0, 20, 10));
    EXPECT_EQ(f.list.GetVisibleExtent(), Box(-5, 0, 20, 10));

    tBackdropDisplayList empty;
    EXPECT_TRUE(empty.GetExtent(true).IsEmpty());
    EXPECT_EQ(empty.GetObjectCount(), 0u);
}

// The only symbol has index 3, so the entry table must grow to four rows before its bitmap can be
// placed. Rows 0 to 2 become single white pixels with white as the transparent colour, and only
// row 3 takes the given hot spot, colour and bitmap size.
TEST(BackdropDisplayList, SymbolBitmapOfIndexThreeFillsPlaceholdersFirst)
{
    Filled f;
    const auto bitmap = Bitmap(4, 3);
    // The bitmap goes to the symbol index found on the layer. Layer 0 holds just a segment, so
    // there is no index to fill and the call returns false.
    EXPECT_FALSE(f.list.SetLayerSymbolBitmap(0, *bitmap, 1, 1, tColor())) << "no symbol on layer 0";
    ASSERT_TRUE(f.list.SetLayerSymbolBitmap(1, *bitmap, 2, 1, tColor(0, 255, 0)));
    std::vector<tFbkSymbolEntry> entries = f.list.GetSymbolEntries();
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].hotSpotX, 0);
        EXPECT_EQ(entries[i].width, 1);
        EXPECT_EQ(entries[i].height, 1);
        EXPECT_EQ(entries[i].transparent, tColor(255, 255, 255));
        ASSERT_TRUE(entries[i].bitmap);
        EXPECT_EQ(entries[i].bitmap->GetHandle()->image.pixel(0, 0), 0xFFFFFFFFu);
    }
    EXPECT_EQ(entries[3].hotSpotX, 2);
    EXPECT_EQ(entries[3].hotSpotY, 1);
    EXPECT_EQ(entries[3].width, 4);
    EXPECT_EQ(entries[3].height, 3);
    EXPECT_EQ(entries[3].transparent, tColor(0, 255, 0));
    EXPECT_NE(entries[3].bitmap.get(), bitmap.get()) << "a copy";

    // Once the entry exists only its bitmap changes.
    const auto other = Bitmap(6, 6);
    // The hot spot 0, 0 and the new 6 by 6 size are passed over: the entry keeps hot spot 2 and
    // width 4 while its bitmap is now 6 wide, so the two widths may differ.
    ASSERT_TRUE(f.list.SetLayerSymbolBitmap(1, *other, 0, 0, tColor()));
    entries = f.list.GetSymbolEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].hotSpotX, 2);
    EXPECT_EQ(entries[3].width, 4);
    EXPECT_EQ(entries[3].bitmap->GetWidth(), 6);
}

// Restyling covers one layer, touches the kinds of primitive that take the style and returns how
// many really changed, so repeating a call with the same values returns 0.
TEST(BackdropDisplayList, MixedLayerIsRestyledWholeAndARepeatChangesNothing)
{
    tBackdropDisplayList list;
    list.CreatePrimitiveList(Box(0, 0, 40, 10), 5, 10);
    // The first primitive of layer 2 already has the new look: the others
    // after it must change all the same.
    auto* first = new tFBKSegment(2, tFbkPen{9, 2, 1}, QPointF(0, 0), QPointF(10, 0));
    auto* second = new tFBKSegment(2, tFbkPen{5, 1, 0}, QPointF(5, 0), QPointF(15, 0));
    auto* other = new tFBKSegment(3, tFbkPen{5, 1, 0}, QPointF(6, 0), QPointF(16, 0));
    auto* polygon = new tFBKPolygon(2, tFbkPen{1, 1, 0}, tFbkMarkerBytes{2, 0, 0, 2},
                                    Box(8, 0, 20, 5), {{8, 0}, {20, 5}});
    auto* area = new tFBKArea(2, tFbkPen{1, 1, 0}, tFbkFillBytes{}, tFbkMarkerBytes{},
                              Box(9, 0, 20, 5), {{9, 0}, {20, 5}, {9, 5}});
    for (tFBKPrimitive* p :
         std::initializer_list<tFBKPrimitive*>{first, second, other, polygon, area}) {
        // Ownership passes to the list here. The plain pointers stay usable for the checks below
        // because the list keeps the primitives alive.
        list.AddPrimitive(std::unique_ptr<tFBKPrimitive>(p));
    }
    // 9, 2, 1 become the pen; 3, 4, 6 are the marker's shape, size and colour but are stored as
    // shape, colour, size: {3, 6, 4}. Both flags set give display mode 3. Of the five primitives,
    // `first` already matches, `other` is on layer 3 and `area` takes no line style, which leaves
    // two changes.
    EXPECT_EQ(list.SetLayerLineStyle(2, 9, 2, 1, 3, 4, 6, true, true), 2u);
    EXPECT_EQ(second->GetPen(), (tFbkPen{9, 2, 1}));
    EXPECT_EQ(polygon->GetPen(), (tFbkPen{9, 2, 1}));
    EXPECT_EQ(polygon->GetMarker(), (tFbkMarkerBytes{3, 6, 4, 3}));
    EXPECT_EQ(other->GetPen(), (tFbkPen{5, 1, 0})) << "another layer";
    EXPECT_EQ(area->GetPen(), (tFbkPen{1, 1, 0})) << "areas take area styles";
    EXPECT_EQ(list.SetLayerLineStyle(2, 9, 2, 1, 3, 4, 6, true, true), 0u);

    // Solid wins over hatched; the mode is markers plus outline.
    EXPECT_EQ(list.SetLayerAreaStyle(2, 4, 3, 2, 10, true, true, 5, 1, 2, 3, false, true), 1u);
    EXPECT_EQ(area->GetFill(), (tFbkFillBytes{10, kFbkFillSolid, 0}));
    // Shape 1, size 2 and colour 3 are stored as 1, 3, 2. The flags false and true give mode 2,
    // where two true flags gave 3 above.
    EXPECT_EQ(area->GetMarker(), (tFbkMarkerBytes{1, 3, 2, 2}));
    EXPECT_EQ(list.SetLayerAreaStyle(2, 4, 3, 2, 10, true, true, 5, 1, 2, 3, false, true), 0u);
    // Dropping only the solid flag lets the hatch value 5 through as the fill kind; with both
    // flags off the kind becomes none. Each switch alters the one area, so each call counts 1.
    EXPECT_EQ(list.SetLayerAreaStyle(2, 4, 3, 2, 10, false, true, 5, 1, 2, 3, false, true), 1u);
    EXPECT_EQ(area->GetFill().kind, 5);
    EXPECT_EQ(list.SetLayerAreaStyle(2, 4, 3, 2, 10, false, false, 5, 1, 2, 3, false, true), 1u);
    EXPECT_EQ(area->GetFill().kind, kFbkFillNone);
}

TEST(BackdropDisplayList, WritingCountsRecordsFiltersAndStops)
{
    Filled f;
    std::vector<tFBKPrimitive*> all;
    f.list.CollectAll(all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->GetLeft(), 2);
    EXPECT_EQ(all[3]->GetTag(), 24);

    std::vector<QByteArray> names;
    std::vector<tExtents> extents;
    std::vector<std::uint32_t> values;
    std::vector<tFbkSymbolEntry> symbols;
    tExtents extent;
    // One call fills all five outputs and returns the number of primitives. The symbols stay empty
    // although the list holds a symbol, since no bitmap was set for it.
    EXPECT_EQ(f.list.PrepareWrite(names, extents, values, symbols, extent), 4u);
    EXPECT_EQ(names, (std::vector<QByteArray>{"water", "roads"}));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_EQ(extents[1], Box(20, 10, 60, 20));
    EXPECT_EQ(extent, Box(0, 0, 60, 40));
    EXPECT_TRUE(symbols.empty());

    Canvas canvas;
    f.list.SetLayerVisible(1, false);
    struct Case
    {
        const tPortView* port;
        bool flag;
        std::uint32_t records;
    };
    // Visibility matters only when a port is given and the flag is set. Layer 1 is hidden, so the
    // third case loses the segment at 20 and the symbol, and keeps the segment at 2 and the point
    // on layer 255.
    for (const Case c : {Case{nullptr, true, 4}, Case{canvas.view.get(), false, 4},
                         Case{canvas.view.get(), true, 2}}) {
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        std::uint32_t count = 0;
        EXPECT_TRUE(f.list.WritePrimitives(buffer, Box(0, 0, 60, 40), nullptr, nullptr, c.port,
                                           c.flag, &count));
        EXPECT_EQ(count, c.records);
        const auto records = FbkParser(buffer.data()).ReadAll();
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->size(), c.records);
    }
    // A window picks its primitives; the progress may stop the walk.
    QBuffer part;
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // Only the symbol, from x = 49 to 51, reaches into the window that starts at 45; the nearest
    // segment ends at 40.
    std::uint32_t count = 0;
    EXPECT_TRUE(
        f.list.WritePrimitives(part, Box(45, 0, 60, 40), nullptr, nullptr, nullptr, false, &count));
    EXPECT_EQ(count, 1u);
    // State travels through the data pointer, which receives the address of `last`; returning 1
    // stops the write. The write then returns false, yet its count still holds the two records
    // done.
    const tExportProgress stopAtTwo = [](void* data, std::uint32_t index, double) {
        *static_cast<std::uint32_t*>(data) = index;
        return index == 2 ? 1 : 0;
    };
    std::uint32_t last = 0;
    count = 0;
    EXPECT_FALSE(
        f.list.WritePrimitives(part, Box(0, 0, 60, 40), stopAtTwo, &last, nullptr, false, &count));
    EXPECT_EQ(last, 2u);
    EXPECT_EQ(count, 2u);
}

TEST(BackdropDisplayList, DrawPortNowDrawsVisibleLayersOnly)
{
    Filled f;
    Canvas canvas;
    f.list.DrawPortNow(canvas.view.get(), Box(0, 0, 64, 48));
    // The samples lie on the figures: (10, 5) on layer 0's segment, (30, 10) on layer 1's, and
    // (10, 30) on the point, whose colour 9 shows as red.
    EXPECT_EQ(canvas.At(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.At(30, 10), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.At(10, 30), qRgb(255, 0, 0)) << "layer 255 is visible";
    f.list.SetLayerVisible(1, false);
    f.list.SetLayerVisible(255, false);
    Canvas hidden;
    f.list.DrawPortNow(hidden.view.get(), Box(64, 48, 0, 0));  // corners either way round
    EXPECT_EQ(hidden.At(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(hidden.At(30, 10), qRgb(255, 255, 255));
    EXPECT_EQ(hidden.At(10, 30), qRgb(255, 255, 255));

    tBackdropDisplayList empty;
    Canvas nothing;
    empty.DrawPortNow(nothing.view.get(), Box(0, 0, 64, 48));
    EXPECT_EQ(nothing.Image().pixel(0, 0), 0xFFFFFFFFu);
}

/// Counts a drawing's reports; answers Cancel from the report `cancelAt` on.
class tStepCount : public tDrawProgress
{
public:
    explicit tStepCount(int cancelAt = 0)
        : m_cancelAt(cancelAt)
    {}
    // Counts first, then answers: with cancelAt 1 the first report makes steps 1, and 1 < 1 is
    // false, so the drawing is told to stop. With cancelAt 0 the answer stays true.
    [[nodiscard]] bool Step(std::size_t, std::size_t) override
    {
        ++steps;
        return m_cancelAt == 0 || steps < m_cancelAt;
    }
    [[nodiscard]] bool IsCancelled() const override
    {
        return m_cancelAt != 0 && steps >= m_cancelAt;
    }
    void SetWaitingFor(const QString&) override {}

    int steps = 0;

private:
    int m_cancelAt;
};

// A print's progress counts a file background's primitives by their points:
// a few long lines report as often as as many dots, and a Cancel found at a
// report stops the drawing before the next line.
TEST(BackdropDisplayList, APrintCountsLongLinesByTheirPoints)
{
    constexpr int kLines = 4;
    // Twice the work after which a report falls due, so one line alone is enough to bring one. The
    // whole drawing still expects one report per line, not two.
    constexpr int kLinePoints = 2 * static_cast<int>(tDrawProgress::kWorkPerStep);
    tBackdropDisplayList list;
    list.CreatePrimitiveList(Box(0, 0, 60, 40), 4, 20);
    for (int line = 0; line < kLines; ++line) {
        std::vector<QPointF> points;
        points.reserve(kLinePoints);
        for (int i = 0; i < kLinePoints; ++i) {
            // x runs from 0 to just under 60 and y is 5, 15, 25 or 35, so pixel (30, 5 + 10 *
            // line) tells whether that one line was drawn.
            points.emplace_back(60.0 * i / kLinePoints, 5.0 + 10.0 * line);
        }
        list.AddPrimitive(std::make_unique<tFBKPolyline>(
            0, kPen, Box(0, 5.0 + 10.0 * line, 60, 5.0 + 10.0 * line), std::move(points)));
    }
    struct Case
    {
        const char* name;
        int cancelAt;
        int steps;
    };
    // Each line is more than one report's work.
    for (const Case& c : {Case{"whole", 0, kLines}, Case{"cancelled", 1, 1}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        tStepCount progress(c.cancelAt);
        canvas.port->SetDrawProgress(&progress);
        list.DrawPortNow(canvas.view.get(), Box(0, 0, 64, 48));
        // When cancelled, the single report comes with the first line, which is still drawn, and
        // the other three are left out: one step, one line.
        EXPECT_EQ(progress.steps, c.steps);
        int drawn = 0;
        for (int line = 0; line < kLines; ++line) {
            drawn += canvas.At(30, 5 + 10 * line) == qRgb(0, 0, 255) ? 1 : 0;
        }
        EXPECT_EQ(drawn, c.cancelAt == 0 ? kLines : 1);
    }
}

// ---------------------------------------------------------------------------
// The items of a display list and the primitives made from their records
// draw the same pixels.

std::unique_ptr<tFBKPrimitive> FromRecord(const FbkRecord& r)
{
    const auto layer = static_cast<std::uint8_t>(r.layer);
    const tFbkPen pen{static_cast<std::uint8_t>(r.colour), static_cast<std::uint8_t>(r.width),
                      static_cast<std::uint8_t>(r.pattern)};
    const tFbkFillBytes fill{static_cast<std::uint8_t>(r.fillColour),
                             static_cast<std::uint8_t>(r.fillKind),
                             static_cast<std::uint8_t>(r.fillExtra)};
    const tFbkMarkerBytes marker{
        static_cast<std::uint8_t>(r.markerShape), static_cast<std::uint8_t>(r.markerColour),
        static_cast<std::uint8_t>(r.markerSize), static_cast<std::uint8_t>(r.displayMode)};
    // The tag selects the class, and each class takes only the style blocks it has: a point uses
    // just the pen's colour. The extents come from the record and are not worked out from the
    // points. A tag without a case, such as the symbol's 24, fails the test and yields null.
    switch (r.tag) {
    case 16:
        return std::make_unique<tFBKPoint>(layer, pen.colour, r.points.at(0));
    case 17:
        return std::make_unique<tFBKSegment>(layer, pen, r.points.at(0), r.points.at(1));
    case 20:
        return std::make_unique<tFBKPolyline>(layer, pen, r.extents, r.points);
    case 21:
        return std::make_unique<tFBKFilledPolyline>(layer, pen, fill, r.extents, r.points);
    case 25:
        return std::make_unique<tFBKPolygon>(layer, pen, marker, r.extents, r.points);
    case 26:
        return std::make_unique<tFBKArea>(layer, pen, fill, marker, r.extents, r.points);
    default:
        ADD_FAILURE() << "unexpected tag " << r.tag;
        return nullptr;
    }
}

std::unique_ptr<tPoint2Vector> Points(std::initializer_list<QPointF> points)
{
    return std::make_unique<tPoint2Vector>(points);
}

TEST(BackdropDisplayList, PrimitivesOfExportedItemsDrawTheItemsPixels)
{
    tDisplayList items;
    auto* layer = new tLayer(QStringLiteral("all"));
    items.AddLayer(layer);
    tMarkerStyle marker;
    marker.SetColor(tColor(255, 0, 0));
    tLineStyle line;
    line.SetColor(tColor(0, 0, 255));
    line.SetWidth(1);
    tFillStyle42 fill;
    fill.SetColor(tColor(0, 128, 0));
    std::vector<tItem*> drawn;
    // The item gets its layer before it enters the list. The six figures' coordinates keep clear
    // of one another, so the drawing order should not decide a pixel.
    const auto add = [&](tItem* item) {
        item->SetLayer(layer);
        items.AddItem(item, false);
        drawn.push_back(item);
    };
    add(new tMarkerItem(5, 40, 0, &marker));
    add(new tLineSegmentItem(QPointF(3, 3), QPointF(30, 8), &line));
    add(new tPolylineItem(
        std::make_unique<tPointVector>(tPointVector{{2, 20, 0}, {12, 30, 0}, {22, 21, 0}}), &line,
        nullptr));
    add(new tMarkedLineStringItem(Points({{35, 40}, {60, 44}, {45, 30}}), &line, nullptr));
    add(new tFilledPolylineItem(Points({{30, 12}, {44, 12}, {44, 26}, {30, 26}}), &line, &fill));
    add(new tAreaItem(Points({{48, 4}, {62, 4}, {55, 20}}), &line, &fill, nullptr));

    // Each item draws itself, as the vector list's loop has it draw; the
    // port view clips polylines to its viewport's rectangle.
    Canvas fromItems;
    ASSERT_TRUE(
        fromItems.view->GetViewport()->SetWorldExtents(tViewport::kInputSpace, Box(0, 0, 64, 48)));
    // The items are drawn one by one here, so the port is opened and closed by hand; DrawPortNow
    // is called below without such a pair.
    fromItems.port->BeginDraw();
    for (tItem* item : drawn) {
        item->Draw(*fromItems.view, false, Box(0, 0, 64, 48));
    }
    fromItems.port->EndDraw();

    const tExtents all = Box(-100, -100, 100, 100);
    // CollectExportTables fills these tables and has to run first, because ExportItems is then
    // given its layers and bitmaps.
    std::vector<tLayer*> layers;
    std::vector<QString> names;
    std::vector<tExtents> extents;
    std::vector<std::int32_t> values;
    std::vector<tBitmapSymbolStyle*> bitmaps;
    (void)items.CollectExportTables(layers, names, extents, values, bitmaps, all, nullptr, false);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    std::uint32_t count = 0;
    ASSERT_TRUE(
        items.ExportItems(buffer, all, nullptr, nullptr, nullptr, false, layers, bitmaps, &count));
    const auto records = FbkParser(buffer.data()).ReadAll();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 6u);

    tBackdropDisplayList backdrop;
    // The width 64 is an upper bound: the widest figure, the segment from 3 to 30, spans 27.
    backdrop.CreatePrimitiveList(all, count, 64);
    for (const FbkRecord& r : *records) {
        backdrop.AddPrimitive(FromRecord(r));
    }
    Canvas fromPrimitives;
    backdrop.DrawPortNow(fromPrimitives.view.get(), Box(0, 0, 64, 48));

    int differing = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            differing +=
                fromItems.Image().pixel(x, y) != fromPrimitives.Image().pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // Two blank canvases would match as well, so two pixels show that something was drawn: the
    // marker's centre and the middle of the filled square, (30 + 44) / 2 = 37 and (12 + 26) / 2 =
    // 19.
    EXPECT_EQ(fromPrimitives.At(5, 40), qRgb(255, 0, 0));
    EXPECT_EQ(fromPrimitives.At(37, 19), qRgb(0, 128, 0));
    // The styles were declared after the list and are destroyed before it, so the items are
    // removed while their styles still exist.
    items.RemoveAllItems();
    items.RemoveAllLayers();
}

}  // namespace
