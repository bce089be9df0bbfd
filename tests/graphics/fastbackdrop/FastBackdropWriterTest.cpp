/*
 * Writes display lists to backdrop files and checks them two ways: against bytes laid out by hand,
 * and by reading them into a backdrop list and writing that again. WriterList holds the source
 * list and turns it into bytes. ReadBack takes such bytes, fills a backdrop list through the
 * reader and can write it back with the same writer class. The fixed date makes two writes of the
 * same content comparable. The last tests include writes that stop or fail, after which the reader
 * must refuse the file.
 */
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/fastbackdrop/BackdropDisplayList.h"
#include "graphics/fastbackdrop/FastBackdropReader.h"
#include "graphics/fastbackdrop/FastBackdropWriter.h"
#include "graphics/items/BitmapItems.h"
#include "graphics/items/CircleItem.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/LinkItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/items/PolylineItem.h"
#include "graphics/items/SegmentItems.h"
#include "graphics/items/TextItems.h"
#include "graphics/paint/BitmapSymbolStyle.h"
#include "graphics/paint/FillStyle42.h"
#include "graphics/paint/FillStyle43.h"
#include "graphics/paint/MarkerStyle.h"
#include "graphics/support/FastBackdropBytes.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::Canvas;
using velmor::test::FbkBytes;
using velmor::test::FbkHeaderFields;

/// A display list with one layer, the styles the items share, and the
/// writer's file as bytes.
struct WriterList
{
    // The expected bytes below depend on these styles: green comes out as colour 7 and red as 9,
    // and the line's width 3 and pattern 2 follow its colour in the record.
    WriterList()
    {
        list.AddLayer(layer);
        line.SetColor(tColor(0, 255, 0));
        line.SetWidth(3);
        line.SetPattern(2);
        marker.SetColor(tColor(255, 0, 0));
    }
    // Items were given pointers to line and marker and to their layers. Members die in reverse
    // order, the styles before list, so the list is emptied here first, items before the layers
    // they sit on.
    ~WriterList()
    {
        list.RemoveAllItems();
        list.RemoveAllLayers();
    }
    // A copy would share the layer pointer, and both destructors would then clear lists that refer
    // to it.
    WriterList(const WriterList&) = delete;
    WriterList& operator=(const WriterList&) = delete;

    // Puts the item on a layer, the fixture's own when `on` is null, and then into the list.
    // Returns it as its own type, so a caller can go on using it.
    template <class T>
    T* Add(T* item, tLayer* on = nullptr)
    {
        item->SetLayer(on != nullptr ? on : layer);
        list.AddItem(item, false);
        return item;
    }
    // Points lie one unit apart from x0 on, with y running 0, 1, 2, 0 and so on. From three points
    // up the extent is therefore x0 to x0 + points - 1 by 0 to 2, which the expected bytes rely
    // on.
    tPolylineItem* AddPolyline(int points, double x0 = 0)
    {
        auto vector = std::make_unique<tPointVector>();
        for (int i = 0; i < points; ++i) {
            vector->push_back(tPoint3(x0 + i, i % 3, 0));
        }
        return Add(new tPolylineItem(std::move(vector), &line, nullptr));
    }

    /// Written with the fixed date; `status` gets Write's answer.
    QByteArray Write(const std::function<void(tFastBackdropWriter&)>& setUp = {},
                     const tPortView* filter = nullptr,
                     bool filterFlag = false)
    {
        QBuffer buffer;
        EXPECT_TRUE(buffer.open(QIODevice::ReadWrite));
        // The last argument asks for the fixed date. Passing a filter view does not leave out
        // hidden layers unless filterFlag is true as well.
        tFastBackdropWriter writer(buffer, list, filter, filterFlag, true);
        // Settings such as the extent and the description go into the header, so they have to be
        // made before Write.
        if (setUp) {
            setUp(writer);
        }
        status = writer.Write();
        return buffer.data();
    }

    tDisplayList list;
    tLayer* layer = new tLayer(QStringLiteral("roads"));
    tLineStyle line;
    tMarkerStyle marker;
    std::uint32_t status = 0;
};

/// The file read into a backdrop list; `status` gets ReadRecords' answer.
struct ReadBack
{
    explicit ReadBack(const QByteArray& bytes)
        : data(bytes)
    {
        buffer.setData(data);
        EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
        tFastBackdropReader reader(buffer, list);
        header = reader.ReadHeader();
        // A header answer other than 0 is carried into records, so checking that records is 0
        // covers both calls.
        records = header == 0 ? reader.ReadRecords() : header;
        description = reader.GetDescription();
    }

    QByteArray Write(const tPortView* filter = nullptr, bool filterFlag = false)
    {
        QBuffer out;
        EXPECT_TRUE(out.open(QIODevice::ReadWrite));
        tFastBackdropWriter writer(out, list, filter, filterFlag, true);
        // The description comes from the reader, not from the list, and has to be handed on here
        // for a file that has one to come out equal.
        writer.SetDescription(description);
        rewritten = writer.Write();
        return out.data();
    }

    QByteArray data;
    QBuffer buffer;
    tBackdropDisplayList list;
    std::uint32_t header = 0;
    std::uint32_t records = 0;
    std::uint32_t rewritten = 0;
    QString description;
};

/// The offset of the first byte that differs (the shorter length when one
/// is a prefix of the other); -1 when equal.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    // "abc" against "abd" gives 2, and so does "ab" against "abc".
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return i;
        }
    }
    return a.size() == b.size() ? -1 : n;
}

// The pointers belong with the list passed in and must not be used after it is gone.
std::vector<tFBKPrimitive*> All(tBackdropDisplayList& list)
{
    std::vector<tFBKPrimitive*> primitives;
    list.CollectAll(primitives);
    return primitives;
}

/// A bitmap item: selected, but the file has no record for it.
class Bitmap : public tBitmapItem
{
public:
    explicit Bitmap(const tExtents& world)
        : tBitmapItem(world, 4, 4, nullptr, 0)
    {}
    void Draw(tPortView& /*view*/, bool /*erase*/, const tExtents& /*rect*/) override {}
};

// ---------------------------------------------------------------------------
// Whole files against bytes built from the layout.

TEST(FastBackdropWriter, AnEmptySelectionWritesTheFrameAndReadsBack)
{
    // The layer "roads" exists but carries no item, so the layer table comes out empty. With no
    // item to take an extent from, the test sets one.
    WriterList f;
    const QByteArray bytes =
        f.Write([](tFastBackdropWriter& w) { w.SetExtent(Box(0, 0, 10, 10)); });
    // Not 0, yet no failure: the top bit is clear, and the file reads back with 0 from both calls.
    EXPECT_EQ(f.status, 0x01050014u);
    FbkHeaderFields h;
    h.x2 = 10;
    h.y2 = 10;
    // After the header come tag 1 with length 0, tag 2 with no layers, and tag 3 with length 1 and
    // a single zero byte.
    const QByteArray expected = FbkBytes()
                                    .Header(h)
                                    .Bytes(QByteArray::fromHex("0100000000"))
                                    .Bytes(QByteArray::fromHex("0200"))
                                    .Bytes(QByteArray::fromHex("030100000000"))
                                    .Get();
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    ReadBack back(bytes);
    EXPECT_EQ(back.header, 0u);
    EXPECT_EQ(back.records, 0u);
    EXPECT_EQ(back.list.GetObjectCount(), 0u);
}

// A polyline of two points is written as a segment, tag 17, and not as a polyline record, tag 20.
TEST(FastBackdropWriter, OnePointAndATwoPointPolyline)
{
    WriterList f;
    f.Add(new tMarkerItem(0.5, 2, 0, &f.marker));
    f.Add(new tPolylineItem(std::make_unique<tPointVector>(tPointVector{{5, 0, 0}, {1, 0, 0}}),
                            &f.line, nullptr));
    const QByteArray bytes = f.Write();
    EXPECT_EQ(f.status, 0u);
    // The header's and the layer's extent are the list's (0.5, 0, 5, 2 as
    // its index's scale keeps them).
    const tExtents listed = f.list.GetExtents(false);
    EXPECT_NEAR(listed.x1, 0.5, 1e-12);
    EXPECT_NEAR(listed.y2, 2, 1e-12);
    FbkHeaderFields h;
    h.x1 = listed.x1;
    h.y1 = listed.y1;
    h.x2 = listed.x2;
    h.y2 = listed.y2;
    h.count = 2;
    // The widest record sets this: the segment spans 5 - 1 = 4, the point 0.
    h.width = 4;
    FbkBytes expected;
    expected.Header(h).U8(1).U32(0).U8(2).U8(1);
    expected.Text("roads", 32).U32(0).U32(0).Extent(listed.x1, listed.y1, listed.x2, listed.y2);
    expected.U32(0).U8(3).U32(1).U8(0);
    expected.PointRecord(0, 9, 0.5, 2);
    expected.U8(17).U8(0).U8(7).U8(3).U8(2).Point(1, 0).Point(5, 0);  // the left end first
    EXPECT_EQ(FirstDifference(bytes, expected.Get()), -1);
}

// A polyline record holds at most 4000 points. 4001 points become two records, of 4000 points and
// of one, with no point repeated at the seam. Both carry the extent of the whole polyline, so
// their left edges are equal and the reader's stable sort keeps them in order.
TEST(FastBackdropWriter, PolylinesOf4000And4001Points)
{
    for (const int n : {4000, 4001}) {
        WriterList f;
        f.AddPolyline(n);
        const QByteArray bytes = f.Write();
        const int records = n == 4000 ? 1 : 2;
        const tExtents listed = f.list.GetExtents(false);
        FbkHeaderFields h;
        h.x1 = listed.x1;
        h.y1 = listed.y1;
        h.x2 = listed.x2;
        h.y2 = listed.y2;
        h.count = static_cast<std::uint32_t>(records);  // the records, not the one item
        // Taken from the whole polyline, not from one record's points: 3999 or 4000.
        h.width = n - 1;
        FbkBytes expected;
        expected.Header(h).U8(1).U32(0).U8(2).U8(1);
        expected.Text("roads", 32).U32(0).U32(0);
        expected.Extent(listed.x1, listed.y1, listed.x2, listed.y2).U32(0);
        expected.U8(3).U32(1).U8(0);
        for (int from = 0; from < n; from += 4000) {
            const int count = std::min(4000, n - from);
            expected.U8(20).U8(0).U8(7).U8(3).U8(2).Extent(0, 0, n - 1, 2);
            expected.U16(static_cast<std::uint16_t>(count));
            for (int i = from; i < from + count; ++i) {
                expected.Point(i, i % 3);
            }
        }
        EXPECT_EQ(bytes, expected.Get()) << n;
        EXPECT_EQ(f.status, 0u);
    }
}

// The owner data is a record of its own, tag 28 (1C hex) with a four-byte length, and goes
// straight after the header, before tag 1.
TEST(FastBackdropWriter, OwnerDataAndALongDescription)
{
    WriterList f;
    // 'a' and 150 two-byte characters: 301 bytes, cut before the
    // character that would straddle byte 256.
    const QString description = QStringLiteral("a") + QString(150, QChar(0xE9));
    const QByteArray bytes = f.Write([&](tFastBackdropWriter& w) {
        w.SetExtent(Box(0, 0, 1, 1));
        w.SetOwnerData("abc");
        w.SetOwnerFlag(5);
        w.SetOwnerValue(FbkOwnerValueOfKind(3));
        w.SetDescription(description);
    });
    FbkHeaderFields h;
    h.x2 = 1;
    h.y2 = 1;
    // 128 characters make 1 + 127 * 2 = 255 bytes; one more would bring it to 257.
    h.description = description.left(128).toUtf8();
    ASSERT_EQ(h.description.size(), 255);
    h.ownerFlag = 5;
    // Kind 3 is stored as 97, and FbkKindOfOwnerValue gets the 3 back from it below.
    h.ownerValue = 3 * 32 + 1;
    h.ownerData = true;
    // fromHex skips the spaces, which here part tags 1, 2 and 3.
    const QByteArray expected = FbkBytes()
                                    .Header(h)
                                    .Bytes(QByteArray::fromHex("1C03000000616263"))
                                    .Bytes(QByteArray::fromHex("0100000000 0200 030100000000"))
                                    .Get();
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    QBuffer in;
    in.setData(bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    tBackdropDisplayList list;
    tFastBackdropReader reader(in, list);
    EXPECT_EQ(reader.ReadHeader(), 0u);
    QByteArray owner;
    // The owner data is available after ReadHeader alone, before the records are read.
    EXPECT_TRUE(reader.GetOwnerData(owner));
    EXPECT_EQ(owner, QByteArray("abc"));
    EXPECT_EQ(FbkKindOfOwnerValue(reader.GetOwnerValue()), 3u);
    EXPECT_EQ(reader.GetDescription(), description.left(128));
    EXPECT_EQ(reader.ReadRecords(), 0u);
}

// The writer's last argument is false here, so the clock gives the date. The test takes the date
// both before and after the write, in case midnight UTC falls between.
TEST(FastBackdropWriter, WithoutTheFixedDateTheDateIsTodayInUtc)
{
    WriterList f;
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    const QByteArray before = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd").toLatin1();
    tFastBackdropWriter writer(buffer, f.list, nullptr, false, false);
    (void)writer.Write();
    const QByteArray after = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd").toLatin1();
    // The header holds the date as eight characters from offset 39.
    const QByteArray date = buffer.data().mid(39, 8);
    EXPECT_TRUE(date == before || date == after) << date.constData();
}

// ---------------------------------------------------------------------------
// Round trips: display list, file, backdrop list, file again.

TEST(FastBackdropWriter, EveryKindRoundTripsByteForByte)
{
    // Items go in by rising left edge, from the symbol at -5 to the points from 100 up. The reader
    // sorts by that edge and keeps equal ones in order, so the second file can match the first and
    // the indexes used below are known.
    WriterList f;
    tBitmapSymbolStyle bitmapStyle;
    // The symbol is built with the pointer AddStyle returns, not with the address of the local
    // style.
    tStyle* shared = f.list.AddStyle(bitmapStyle);
    f.Add(new tSymbolItem(-5, 1, static_cast<tPointStyle*>(shared)));
    f.Add(new tMarkerItem(1, 2, 0, &f.marker));
    f.Add(new tLineSegmentItem(QPointF(3, 0), QPointF(2, 1), &f.line));
    // The start (11, 0) lies 1 away from the centre (10, 0); the radius read back below is that
    // distance.
    f.Add(new tArcItem(QPointF(11, 0), QPointF(10, 1), QPointF(10, 0), true, &f.line));
    f.Add(new tCircleItem(20, 0, 0, 2, &f.line));
    // 9001 points split into 4000, 4000 and 1001, and the 9000 of the next line into 4000, 4000
    // and 1000: three records apiece.
    f.AddPolyline(9001, 30);
    f.AddPolyline(9000, 40);
    tFillStyle43 hatch;
    hatch.SetColor(tColor(255, 0, 255));
    hatch.SetHatch(4);
    hatch.SetTransparent(true);
    tFillStyle42 solid;
    solid.SetColor(tColor(0, 0, 255));
    f.Add(new tFilledPolylineItem(
        std::make_unique<tPoint2Vector>(tPoint2Vector{{50, 0}, {52, 1}, {51, 3}}), &f.line,
        &solid));
    f.Add(new tAreaItem(std::make_unique<tPoint2Vector>(tPoint2Vector{{60, 0}, {61, 1}, {62, 0}}),
                        &f.line, &hatch, &f.marker));
    f.Add(new tMarkedLineStringItem(
        std::make_unique<tPoint2Vector>(tPoint2Vector{{70, 0}, {71, 1}, {72, 0}}), &f.line,
        &f.marker));
    tTextStyle text;
    text.SetCoordinateSpace(tTextStyle::kWorldSpace);
    text.SetColour(tColor(0, 0, 255));
    text.SetHeight(2.0);
    // The last four letters take seven bytes in UTF-8, so the text has 307, more than a one-byte
    // length could express.
    const QString label = QString(300, QLatin1Char('x')) + QStringLiteral("Łódź");
    f.Add(new tAnchoredTextItem({80, 2, 0}, label, &text));
    // 300 layers, one point each: the first 255 are listed.
    for (int i = 0; i < 300; ++i) {
        // 30 bytes, then a two-byte letter that does not fit the 31.
        auto* layer = new tLayer(
            QStringLiteral("%1 name of thirty bytes, tillż").arg(i, 3, 10, QLatin1Char('0')));
        layer->SetUserValue(i);
        f.list.AddLayer(layer);
        // "roads" comes first, so the table's 255 places go to it and to the layers 000 to 253.
        // The points on layers 254 to 299 are written all the same, as the 300 counted below show.
        f.Add(new tMarkerItem(100 + i, 0, 0, &f.marker), layer);
    }
    const QByteArray first = f.Write([](tFastBackdropWriter& w) { w.SetDescription("kinds"); });
    ASSERT_EQ(f.status, 0u);

    ReadBack back(first);
    ASSERT_EQ(back.records, 0u);
    EXPECT_EQ(back.list.GetLayerCount(), 255);
    EXPECT_EQ(back.list.GetLayerName(1), QStringLiteral("000 name of thirty bytes, till"));
    const std::vector<tFBKPrimitive*> primitives = All(back.list);
    // Nine items of one record, two polylines of three, 300 points.
    ASSERT_EQ(primitives.size(), 9u + 6 + 300);
    // Neighbours with the same tag are folded into one entry, so the six polyline records show as
    // a single 20 and the 300 points as the final 16.
    std::vector<int> tags;
    for (const tFBKPrimitive* p : primitives) {
        if (tags.empty() || tags.back() != p->GetTag()) {
            tags.push_back(p->GetTag());
        }
    }
    EXPECT_EQ(tags, (std::vector<int>{24, 16, 17, 18, 19, 20, 21, 26, 25, 22, 16}));
    // Index 14 follows from five items before the polylines, six polyline records, and then tags
    // 21, 26 and 25.
    const auto* label22 = dynamic_cast<const tFBKText*>(primitives[14]);
    ASSERT_NE(label22, nullptr);
    EXPECT_EQ(QString::fromUtf8(label22->GetFields().text), label);  // "Łódź" whole
    const auto* arc = dynamic_cast<const tFBKArc*>(primitives[3]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetArc().centre, QPointF(10, 0));
    EXPECT_EQ(arc->GetArc().radius, 1.0F);

    const QByteArray second = back.Write();
    EXPECT_EQ(back.rewritten, 0u);
    // The size gives a first hint when the files differ; EXPECT_TRUE on the next line keeps both
    // arrays out of the failure message.
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first);
}

TEST(FastBackdropWriter, HiddenLayersRoundTripWithAndWithoutTheFilter)
{
    WriterList f;
    Canvas canvas;
    ASSERT_TRUE(f.list.AddPort(canvas.view.get(), plat::kNoWindow));
    auto* hidden = new tLayer(QStringLiteral("hidden"));
    f.list.AddLayer(hidden);
    // Hidden in this one view, which was added to the list beforehand.
    hidden->SetVisibleInPort(false, canvas.view.get());
    f.Add(new tCircleItem(0, 0, 0, 2, &f.line), hidden);
    f.Add(new tMarkerItem(5, 0, 0, &f.marker));
    // The view is passed both times and the flag decides. With false, the circle and the point are
    // written with both layers; with true, the hidden circle and its layer's table entry are left
    // out.
    for (const bool filter : {false, true}) {
        const QByteArray first = f.Write({}, canvas.view.get(), filter);
        ReadBack back(first);
        ASSERT_EQ(back.records, 0u);
        EXPECT_EQ(back.list.GetObjectCount(), filter ? 1u : 2u);
        EXPECT_EQ(back.list.GetLayerCount(), filter ? 1 : 2);
        // The rewrite needs no filter, because what the first write left out is not in the
        // backdrop list either.
        EXPECT_EQ(back.Write(), first) << filter;
    }
    // canvas was declared after f and dies first, so the list has to let go of its view here.
    f.list.RemovePort(canvas.view.get());
}

// Hiding layer 1 in the backdrop list drops one of three points. If the header still said 3,
// reading the two that remain would end with 0x80070026, the answer for fewer records than the
// count.
TEST(FastBackdropWriter, AFilteredBackdropWriteCountsTheRecordsItWrote)
{
    WriterList f;
    f.Add(new tMarkerItem(1, 0, 0, &f.marker));
    f.Add(new tMarkerItem(2, 0, 0, &f.marker), nullptr);
    auto* other = new tLayer(QStringLiteral("other"));
    f.list.AddLayer(other);
    f.Add(new tMarkerItem(3, 0, 0, &f.marker), other);
    ReadBack back(f.Write());
    ASSERT_EQ(back.records, 0u);
    ASSERT_EQ(back.list.GetObjectCount(), 3u);
    // Layer 1 is "other", since the table lists "roads" first. It is switched off in the backdrop
    // list itself, not through the view given to Write.
    back.list.SetLayerVisible(1, false);
    Canvas canvas;
    const QByteArray filtered = back.Write(canvas.view.get(), true);
    ReadBack again(filtered);
    EXPECT_EQ(again.records, 0u);  // the count is of the records, not of the primitives
    EXPECT_EQ(again.list.GetObjectCount(), 2u);
}

// ---------------------------------------------------------------------------
// A file is complete or refused.

TEST(FastBackdropWriter, AStoppedWriteIsReportedAndRefused)
{
    WriterList f;
    for (int i = 0; i < 5; ++i) {
        f.Add(new tMarkerItem(i, 0, 0, &f.marker));
    }
    // A non-zero answer from the callback stops the write, here at index 3 with the items numbered
    // 0 to 4.
    const QByteArray bytes = f.Write([](tFastBackdropWriter& w) {
        w.SetProgress([](void*, std::uint32_t index, double) { return index == 3 ? 1 : 0; },
                      nullptr);
    });
    EXPECT_EQ(f.status, 0x81050007u);
    // The reader wants 0 as the lead byte, so FF hex here is enough for it to refuse the stopped
    // file.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 0xFF);
    ReadBack back(bytes);
    EXPECT_EQ(back.header, 0x8105000Cu);
}

// Both bitmaps are selected, so the answer is 0 and not the 0x01050014 of an empty selection. The
// header must still count no records, or reading would end in the count error.
TEST(FastBackdropWriter, ItemsWithoutARecordAreNotCounted)
{
    WriterList f;
    f.Add(new Bitmap(Box(0, 0, 4, 4)));
    f.Add(new Bitmap(Box(2, 2, 6, 6)));
    const QByteArray bytes = f.Write();
    EXPECT_EQ(f.status, 0u);  // two selected
    ReadBack back(bytes);
    EXPECT_EQ(back.header, 0u);
    EXPECT_EQ(back.records, 0u);
    EXPECT_EQ(back.list.GetObjectCount(), 0u);
}

// A file size limit holds for a whole process, so the write runs in a forked child. It reports by
// exit code: 0 for the expected answer, 1 for another one, 2 when the file did not open.
TEST(FastBackdropWriter, AWriteBeyondTheFileSizeLimitFailsAndIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("limited.fbk"));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child alone runs under the limit; a write past it fails with
        // EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is far less than the 320,000 bytes that the coordinates of 20000 points take, so
        // the write meets the limit partway.
        const rlimit limit{rlim_t{64} * 1024, rlim_t{64} * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        WriterList f;
        f.AddPolyline(20000);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            _exit(2);
        }
        tFastBackdropWriter writer(file, f.list, nullptr, false, true);
        // _exit runs no destructors, so the child's copy of dir does not delete the directory the
        // parent still has to read from.
        _exit(writer.Write() == 0x81050008u ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so that is asserted first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    tBackdropDisplayList list;
    tFastBackdropReader reader(file, list);
    // The parent reads what reached the disk: the partial file is refused at its header, before
    // any record is looked at.
    EXPECT_EQ(reader.ReadHeader(), 0x8105000Cu);
}

}  // namespace
