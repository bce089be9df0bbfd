/*
 * Checks the bytes that the record writers produce and the records that a display list exports.
 * The first part compares single records with bytes made by hand and feeds them to the test
 * parser, on which the second part relies. There, ExportList first collects the layer, name and
 * bitmap tables, then exports the items against them and parses the result; records refer to
 * layers and bitmaps by table index. The last tests stop an export early, by a callback or by a
 * device that runs full, and cut an overlong text.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/FastBackdropRecords.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/FastBackdropParser.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::FbkParser;
using velmor::test::FbkRecord;

// ---------------------------------------------------------------------------
// One record per tag against bytes worked out by hand from the layout.

/// Hex digits, spaces ignored.
QByteArray Hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

// Little-endian doubles and floats used below.
#define D0 "0000000000000000 "
// 0.5 is 3FE0000000000000 as a double, written lowest byte first. These are macros and not
// constants, because neighbouring string literals then join into one.
#define D05 "000000000000E03F "
#define D1 "000000000000F03F "
#define DM1 "000000000000F0BF "
#define D15 "000000000000F83F "
#define D2 "0000000000000040 "
#define D25 "0000000000000440 "
#define D3 "0000000000000840 "
#define D35 "0000000000000C40 "
#define D4 "0000000000001040 "
#define F0 "00000000 "
#define F05 "0000003F "
#define F1 "0000803F "
#define F2 "00000040 "

struct GoldenCase
{
    const char* name;
    // Writes exactly one record and returns whether that worked.
    std::function<bool(QIODevice&)> write;
    const char* bytes;
};

class RecordBytesTest : public ::testing::TestWithParam<GoldenCase>
{};

TEST_P(RecordBytesTest, MatchTheLayoutByteForByte)
{
    const GoldenCase& c = GetParam();
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(c.write(buffer));
    // Compared as hex text, so a mismatch prints readable bytes.
    EXPECT_EQ(buffer.data().toHex(' '), Hex(c.bytes).toHex(' '));
    // The test reader reads exactly one record of that size back.
    const auto records = FbkParser(buffer.data()).ReadAll();
    // The export tests below depend on this parser, so it is held to the same fixed bytes.
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->front().size, buffer.data().size());
}

const std::vector<QPointF> kTriangle = {{0, 0}, {1, 1}, {1, 0}};
const std::vector<QPointF> kPair = {{0, 0}, {1, 0}};

INSTANTIATE_TEST_SUITE_P(
    Tags,
    RecordBytesTest,
    ::testing::Values(
        GoldenCase{"Point16",
                   [](QIODevice& out) { return WriteFbkPoint(out, 1, 9, {1, 2}); },
                   "10 01 09 " D1 D2},
        GoldenCase{"Segment17",
                   [](QIODevice& out) {
                       // Tag 17 is 0x11, followed by the four style bytes in the order given and
                       // then both points as doubles, x before y.
                       return WriteFbkSegment(out, {0, 5, 2, 3}, {-1, 0.5}, {2, 0});
                   },
                   "11 00 05 02 03 " DM1 D05 D2 D0},
        GoldenCase{"Arc18",
                   [](QIODevice& out) {
                       // After the three points come three 4-byte floats, then the extents and a
                       // single closing byte: 1 + 4 + 48 + 12 + 32 + 1 = 98 bytes.
                       return WriteFbkArc(out, {2, 9, 1, 0}, {1, 0}, {0, 1}, {0, 0}, 1.0F, 0.0F,
                                          0.5F, Box(0, 0, 1, 1), 1);
                   },
                   "12 02 09 01 00 " D1 D0 D0 D1 D0 D0 F1 F0 F05 D0 D0 D1 D1 "01"},
        GoldenCase{"Circle19",
                   [](QIODevice& out) {
                       return WriteFbkCircle(out, {0, 0, 0, 0}, {2, 3}, 0.5,
                                             Box(1.5, 2.5, 2.5, 3.5));
                   },
                   "13 00 00 00 00 " D2 D3 D05 D15 D25 D25 D35},
        GoldenCase{"Line20",
                   [](QIODevice& out) {
                       // The extents come before the point count, which takes two bytes with the
                       // lower one first: 3 is 0300.
                       return WriteFbkLine(out, {1, 7, 1, 0}, Box(0, 0, 1, 1), kTriangle);
                   },
                   "14 01 07 01 00 " D0 D0 D1 D1 "0300 " D0 D0 D1 D1 D1 D0},
        GoldenCase{"FilledLine21",
                   [](QIODevice& out) {
                       return WriteFbkFilledLine(out, {0, 0, 0, 0}, {9, 254, 0}, Box(0, 0, 1, 1),
                                                 kPair);
                   },
                   "15 00 00 00 00 09 FE 00 " D0 D0 D1 D1 "0200 " D0 D0 D1 D0},
        GoldenCase{"Text22",
                   [](QIODevice& out) {
                       // The text has a two-byte length before it and no terminator after it.
                       return WriteFbkText(out, 3, 1, 1, 0.5F, 2.0F, {1, 2}, Box(1, 2, 3, 4), "Ab");
                   },
                   "16 03 01 01 " F05 F2 D1 D2 D1 D2 D3 D4 "0200 41 62"},
        GoldenCase{"BitmapSymbol24",
                   [](QIODevice& out) {
                       return WriteFbkBitmapSymbol(out, 255, 0, {1, 1}, Box(0, 0, 2, 2));
                   },
                   "18 FF 00 " D1 D1 D0 D0 D2 D2},
        GoldenCase{"Polygon25",
                   [](QIODevice& out) {
                       return WriteFbkPolygon(out, {0, 9, 2, 0}, {2, 7, 3, 3}, Box(0, 0, 1, 1),
                                              std::vector<QPointF>{{0, 0}, {1, 1}});
                   },
                   "19 00 09 02 00 02 07 03 03 " D0 D0 D1 D1 "0200 " D0 D0 D1 D1},
        GoldenCase{"Area26",
                   [](QIODevice& out) {
                       // Eleven style bytes, in groups of four, three and four, precede the
                       // extents, the count and the points.
                       return WriteFbkArea(out, {0, 0, 1, 0}, {5, 2, 1}, {2, 0, 0, 2},
                                           Box(0, 0, 1, 1), std::vector<QPointF>{{0, 0}});
                   },
                   "1A 00 00 01 00 05 02 01 02 00 00 02 " D0 D0 D1 D1 "0100 " D0 D0}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// Items of a display list exported into a file and read back.

/// A line style of the kind whose items write nothing.
class Style31 : public tLineStyle
{
public:
    [[nodiscard]] std::uint16_t GetType() const override { return 31; }
    // Overridden so that a clone stays of type 31 and does not fall back to a plain tLineStyle.
    [[nodiscard]] std::unique_ptr<tStyle> Clone() const override
    {
        return std::make_unique<Style31>(*this);
    }
};

struct ExportList
{
    ExportList()
    {
        list.AddLayer(layer);
        line.SetColor(tColor(0, 255, 0));
        line.SetWidth(3);
        line.SetPattern(2);
    }
    ~ExportList()
    {
        // Items point to their layers, so they go first. Emptying the list here also ends its use
        // of the line style, which as a later member is destroyed before the list.
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // The layer pointer is raw and the destructor empties the list, so copies are ruled out.
    ExportList(const ExportList&) = delete;
    ExportList& operator=(const ExportList&) = delete;

    template <class T>
    T* Add(T* item, tLayer* on = nullptr)
    {
        // The layer is set before the item enters the list; when none is given, it is the one made
        // with the fixture.
        item->SetLayer(on != nullptr ? on : layer);
        list.AddItem(item, false);
        return item;
    }

    /// Collects the tables and exports everything into a temporary file,
    /// then reads the records back.
    std::vector<FbkRecord> Export(const tPortView* port = nullptr, bool onlyVisible = false)
    {
        const tExtents all = Box(-1e6, -1e6, 1e6, 1e6);
        // Export may run several times in a test, so the tables of an earlier run are dropped.
        layers.clear();
        names.clear();
        bitmaps.clear();
        std::vector<tExtents> extents;
        std::vector<std::int32_t> values;
        // Must run before ExportItems, which writes layers and bitmaps as indexes into the tables
        // filled here.
        selected = list.CollectExportTables(layers, names, extents, values, bitmaps, all, port,
                                            onlyVisible);
        QTemporaryFile file;
        EXPECT_TRUE(file.open());
        count = 0;
        EXPECT_TRUE(list.ExportItems(file, all, nullptr, nullptr, port, onlyVisible, layers,
                                     bitmaps, &count));
        // Writing left the position at the end of the file.
        file.seek(0);
        auto records = FbkParser(file.readAll()).ReadAll();
        // EXPECT and value_or, because ASSERT cannot be used in a function that returns a value; a
        // failed parse yields an empty vector.
        EXPECT_TRUE(records.has_value());
        EXPECT_EQ(records.value_or(std::vector<FbkRecord>{}).size(), count);
        return records.value_or(std::vector<FbkRecord>{});
    }

    tDisplayList list;
    tLayer* layer = new tLayer(QStringLiteral("roads"));
    tLineStyle line;
    std::vector<tLayer*> layers;
    std::vector<QString> names;
    std::vector<tBitmapSymbolStyle*> bitmaps;
    std::size_t selected = 0;
    std::uint32_t count = 0;
};

TEST(ItemExport, MarkerColoursByPaletteIndex)
{
    ExportList f;
    tMarkerStyle red;
    red.SetColor(tColor(255, 0, 0));
    tMarkerStyle odd;
    odd.SetColor(tColor(1, 2, 3));
    f.Add(new tMarkerItem(1, 2, 9, &red));
    f.Add(new tMarkerItem(5, 6, 0, &odd));
    const std::vector<FbkRecord> records = f.Export();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, 16);
    EXPECT_EQ(records[0].colour, 9);
    EXPECT_EQ(records[0].layer, 0);
    // Only x and y are written; the item's third coordinate is not.
    EXPECT_EQ(records[0].points, (std::vector<QPointF>{{1, 2}}));
    EXPECT_EQ(records[1].colour, 0);
    EXPECT_EQ(f.names, (std::vector<QString>{QStringLiteral("roads")}));
    EXPECT_EQ(f.selected, 2u);
}

TEST(ItemExport, LongPolylinesSplitIntoRecordsOf4000Points)
{
    ExportList f;
    auto points = std::make_unique<tPointVector>();
    // 9001 points make two full records and one of 1001; y runs through 0 to 6.
    for (int i = 0; i < 9001; ++i) {
        points->push_back(tPoint3(i, i % 7, 0));
    }
    f.Add(new tPolylineItem(std::move(points), &f.line, nullptr));
    const std::vector<FbkRecord> records = f.Export();
    EXPECT_EQ(f.count, 3u);
    ASSERT_EQ(records.size(), 3u);
    const std::vector<std::size_t> sizes = {4000, 4000, 1001};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].tag, 20);
        EXPECT_EQ(records[i].points.size(), sizes[i]);
        EXPECT_EQ(records[i].extents, Box(0, 0, 9000, 6));  // the whole item's bounds
        EXPECT_EQ(records[i].colour, 7);
        EXPECT_EQ(records[i].width, 3);
        EXPECT_EQ(records[i].pattern, 2);
    }
    // No point is shared between records.
    EXPECT_EQ(records[1].points.front(), QPointF(4000, 4000 % 7));
    EXPECT_EQ(records[2].points.back(), QPointF(9000, 9000 % 7));
}

TEST(ItemExport, TwoPointLinesAreSegmentsFromTheirLeftEnd)
{
    ExportList f;
    // Given right to left, (5, 0) to (1, 0), and written swapped. Only x decides, so the vertical
    // line below keeps its downward order.
    f.Add(new tPolylineItem(std::make_unique<tPointVector>(tPointVector{{5, 0, 0}, {1, 0, 0}}),
                            &f.line, nullptr));
    f.Add(new tLineStringItem(std::make_unique<tPoint2Vector>(tPoint2Vector{{9, 9}, {9, 3}}),
                              &f.line));
    const std::vector<FbkRecord> records = f.Export();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, 17);
    EXPECT_EQ(records[0].points, (std::vector<QPointF>{{1, 0}, {5, 0}}));
    EXPECT_EQ(records[1].tag, 17);
    EXPECT_EQ(records[1].points, (std::vector<QPointF>{{9, 9}, {9, 3}}));  // equal x: as given
}

TEST(ItemExport, HiddenLayersAndStylesOfKind31WriteNothing)
{
    ExportList f;
    Canvas canvas;
    ASSERT_TRUE(f.list.AddPort(canvas.view.get(), plat::kNoWindow));
    auto* hidden = new tLayer(QStringLiteral("hidden"));
    f.list.AddLayer(hidden);
    hidden->SetVisibleInPort(false, canvas.view.get());
    f.Add(new tCircleItem(0, 0, 0, 2, &f.line), hidden);
    Style31 none;
    // On the visible layer, so it is only its style that keeps it out of the file.
    f.Add(new tLineSegmentItem(QPointF(0, 0), QPointF(1, 1), &none));

    EXPECT_TRUE(f.Export(canvas.view.get(), true).empty());
    EXPECT_EQ(f.count, 0u);
    EXPECT_EQ(f.selected, 1u);  // the segment's layer is shown
    // Without the visibility filter the circle is written even though its layer is hidden; the
    // segment is still left out.
    const std::vector<FbkRecord> all = f.Export(canvas.view.get(), false);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].tag, 19);
    EXPECT_EQ(all[0].radius, 2.0);
    EXPECT_EQ(all[0].extents, Box(-2, -2, 2, 2));
    EXPECT_EQ(f.count, 1u);
    // The canvas is declared after the list's owner and so destroyed first; the list must not keep
    // its view.
    f.list.RemovePort(canvas.view.get());
}

TEST(ItemExport, TextsKeepTheirWholeLength)
{
    ExportList f;
    tTextStyle style;
    style.SetCoordinateSpace(tTextStyle::kWorldSpace);
    style.SetColour(tColor(0, 0, 255));
    style.SetHeight(2.0);
    style.SetYaw(0.5);
    style.SetTransparency(1);
    // With two more letters the text has 302 characters, beyond what a one-byte length could hold.
    const QString label(300, QLatin1Char('x'));
    f.Add(new tAnchoredTextItem({1, 2, 0}, label + QStringLiteral("yz"), &style));
    // Its own colour, angle and height win over those of the style: yellow is written as 10, not
    // the style's blue as 5.
    f.Add(new tStyledTextItem({100, 2, 0}, QStringLiteral("own"), &style, tColor(255, 255, 0), 0.25,
                              4.0, 0, 0));
    f.Add(new tMultiLineTextItem({200, 2, 0}, QStringLiteral("a\nb"), &style, tColor(), 0, 1, 0, 0,
                                 1.0));
    const std::vector<FbkRecord> records = f.Export();
    // Three items give four records, as the text of two lines is split.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].tag, 22);
    EXPECT_EQ(records[0].text.size(), 302);
    EXPECT_EQ(records[0].text, (label + QStringLiteral("yz")).toLatin1());
    EXPECT_EQ(records[0].colour, 5);
    EXPECT_EQ(records[0].transparent, 1);
    EXPECT_EQ(records[0].angle, 0.5F);
    EXPECT_EQ(records[0].height, 2.0F);
    EXPECT_EQ(records[0].points, (std::vector<QPointF>{{1, 2}}));
    EXPECT_EQ(records[1].text, QByteArray("own"));
    EXPECT_EQ(records[1].colour, 10);
    EXPECT_EQ(records[1].angle, 0.25F);
    EXPECT_EQ(records[1].height, 4.0F);
    // A text of several lines: a record per line at its own place, the
    // first at the top (vertical alignment 0), the next a height below.
    EXPECT_EQ(records[2].text, QByteArray("a"));
    EXPECT_EQ(records[2].points, (std::vector<QPointF>{{200, 2}}));
    EXPECT_EQ(records[3].text, QByteArray("b"));
    EXPECT_EQ(records[3].points, (std::vector<QPointF>{{200, 1}}));
    // The plain text has no look; the styled ones have theirs.
    EXPECT_TRUE(records[0].look.isEmpty());
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(records[i].look.size(), 108) << i;
    }
}

TEST(ItemExport, AtMost255LayersAreListedAndFurtherOnesAreNotReferred)
{
    ExportList f;
    tMarkerStyle marker;
    std::vector<tLayer*> layers;
    for (int i = 0; i < 300; ++i) {
        auto* layer = new tLayer(QStringLiteral("L%1").arg(i));
        layer->SetUserValue(i);
        f.list.AddLayer(layer);
        layers.push_back(layer);
        // One item per layer, left to right in layer order.
        f.Add(new tMarkerItem(i, 0, 0, &marker), layer);
    }
    const std::vector<FbkRecord> records = f.Export();
    // The fixture's own layer has no items and takes no place in the table, so the 255 entries are
    // L0 to L254.
    ASSERT_EQ(f.layers.size(), 255u);
    EXPECT_EQ(f.names.back(), QStringLiteral("L254"));
    ASSERT_EQ(records.size(), 300u);
    EXPECT_EQ(records[0].layer, 0);
    EXPECT_EQ(records[254].layer, 254);
    // Listed layers take the indexes 0 to 254, which leaves 255 to mean a layer that is not in the
    // table.
    EXPECT_EQ(records[255].layer, 255);
    EXPECT_EQ(records[299].layer, 255);
}

TEST(ItemExport, BitmapSymbolsReferToTheirTableAndOtherItemsToTheirPlace)
{
    ExportList f;
    tBitmapSymbolStyle bitmapStyle;
    // The item gets the pointer that AddStyle returns, and the bitmap table is later checked to
    // hold that same pointer.
    tStyle* shared = f.list.AddStyle(bitmapStyle);
    f.Add(new tSymbolItem(1, 1, static_cast<tPointStyle*>(shared)));
    tFillStyle43 hatch;
    hatch.SetColor(tColor(255, 0, 255));
    hatch.SetHatch(4);
    hatch.SetTransparent(true);
    tMarkerStyle marker;
    marker.SetColor(tColor(0, 255, 255));
    marker.SetSize(3.7);
    f.Add(new tAreaItem(std::make_unique<tPoint2Vector>(tPoint2Vector{{10, 0}, {11, 1}, {12, 0}}),
                        &f.line, &hatch, &marker));
    f.Add(new tMarkedLineStringItem(
        std::make_unique<tPoint2Vector>(tPoint2Vector{{20, 0}, {21, 1}, {22, 0}}), &f.line,
        &marker));
    // Not added to the list, so these three markers give no records of their own; the arc only
    // takes its points from them.
    tMarkerItem first(30, 0, 0, &marker);
    tMarkerItem second(31, 0, 0, &marker);
    tMarkerItem centre(30.5, 0, 0, &marker);
    f.Add(new tLinkArcItem(&first, &second, &centre, true, &f.line));
    const std::vector<FbkRecord> records = f.Export();
    ASSERT_EQ(f.bitmaps.size(), 1u);
    EXPECT_EQ(f.bitmaps[0], shared);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].tag, 24);
    EXPECT_EQ(records[0].symbol, 0);
    EXPECT_EQ(records[1].tag, 26);
    EXPECT_EQ(records[1].fillColour, 8);
    EXPECT_EQ(records[1].fillKind, 4);
    EXPECT_EQ(records[1].fillExtra, 1);
    EXPECT_EQ(records[1].markerShape, 2);
    EXPECT_EQ(records[1].markerColour, 6);
    // The size 3.7 is cut to 3, not rounded to 4.
    EXPECT_EQ(records[1].markerSize, 3);
    EXPECT_EQ(records[1].displayMode, 3);
    EXPECT_EQ(records[2].tag, 25);
    EXPECT_EQ(records[2].points.size(), 3u);
    EXPECT_EQ(records[3].tag, 18);
    EXPECT_EQ(records[3].direction, 1);
    // The distance from the centre at x = 30.5 to either end.
    EXPECT_EQ(records[3].radius32, 0.5F);
    EXPECT_EQ(records[3].points[2], QPointF(30.5, 0));
}

TEST(ItemExport, AStoppedExportKeepsWhatItWrote)
{
    ExportList f;
    tMarkerStyle marker;
    for (int i = 0; i < 5; ++i) {
        f.Add(new tMarkerItem(i, 0, 0, &marker));
    }
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    std::uint32_t count = 0;
    // A nonzero answer ends the export; when index 3 is reported, three records are already
    // written.
    const auto stopAtThree = [](void* /*data*/, std::uint32_t index, double) {
        return index == 3 ? 1 : 0;
    };
    EXPECT_FALSE(f.list.ExportItems(buffer, Box(-10, -10, 10, 10), stopAtThree, nullptr, nullptr,
                                    false, {}, {}, &count));
    // The export reports failure, yet the count and the device agree on the records finished
    // before the stop.
    EXPECT_EQ(count, 3u);
    const auto records = FbkParser(buffer.data()).ReadAll();
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 3u);
    EXPECT_EQ(records->front().layer, 255);  // no layer table given
}

}  // namespace

namespace {

/// Takes the first `room` bytes, then refuses every write; counts the
/// writes it was asked for.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        // QIODevice accepts no write until it is open.
        open(QIODevice::WriteOnly);
    }
    int writes = 0;

protected:
    // Pure virtual in QIODevice, so it has to exist; nothing is read from this device.
    qint64 readData(char* /*data*/, qint64 /*size*/) override { return -1; }
    qint64 writeData(const char* /*data*/, qint64 size) override
    {
        ++writes;
        // A write is taken whole or not at all. The first refusal also sets the room to 0, since a
        // 19-byte marker record could still fit in what is left.
        if (size > m_room) {
            m_room = 0;
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

TEST(ItemExport, TheFirstFailedWriteEndsTheExport)
{
    ExportList f;
    tMarkerStyle marker;
    for (int i = 0; i < 5; ++i) {
        f.Add(new tMarkerItem(i, 0, 0, &marker));
    }
    auto points = std::make_unique<tPointVector>();
    for (int i = 0; i < 9000; ++i) {
        points->push_back(tPoint3(-1, i, 0));  // leftmost: written first, in three records
    }
    f.Add(new tPolylineItem(std::move(points), &f.line, nullptr));
    // A line record of 4000 points takes 1 + 4 + 32 + 2 + 64000 = 64039 bytes. That leaves room
    // for 61 more, so the second write is refused.
    FullDevice device(64100);  // the first 4000-point record and most of the second
    std::uint32_t count = 0;
    // The rectangle reaches up to 10000 to take in the polyline, whose y runs to 8999.
    EXPECT_FALSE(f.list.ExportItems(device, Box(-10, -10, 10, 10000), nullptr, nullptr, nullptr,
                                    false, {}, {}, &count));
    // The refused record is not counted.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(device.writes, 2);  // neither the third record nor the points were tried
}

TEST(ItemExport, TextsAreUtf8CutAtACharacterBoundary)
{
    ExportList f;
    tTextStyle style;
    f.Add(new tAnchoredTextItem({1, 2, 0}, QStringLiteral("Łódź"), &style));
    f.Add(new tAnchoredTextItem({5, 2, 0}, QString(32768, QChar(0x017C)), &style));  // 65536 bytes
    const std::vector<FbkRecord> records = f.Export();
    ASSERT_EQ(records.size(), 2u);
    // Four characters in seven bytes: only the d takes a single one.
    EXPECT_EQ(QString::fromUtf8(records[0].text), QStringLiteral("Łódź"));
    // Each character takes two bytes in UTF-8, and a two-byte length ends at 65535. Cutting there
    // would split the last character, so 65534 bytes, or 32767 characters, remain.
    EXPECT_EQ(records[1].text.size(), 65534);
    EXPECT_EQ(QString::fromUtf8(records[1].text), QString(32767, QChar(0x017C)));
}

}  // namespace
