/*
 * Checks the backdrop primitives away from any drawing: their left and right edges, the style
 * setters, the records they write and the conversion of their coordinates. OneOfEach supplies the
 * ten kinds in a fixed order, and the expected values are matched to it by index. Written sends a
 * primitive through WriteRecord into a memory buffer and hands the bytes to FbkParser, so records
 * are judged by reading them back. Converter plays the part of a coordinate conversion and can be
 * told to fail, which shows the state a half-finished Transform leaves behind.
 */
#include "graphics/fastbackdrop/FastBackdropPrimitives.h"
#include "graphics/support/FastBackdropParser.h"
#include "graphics/support/ListSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using velmor::test::Box;
using velmor::test::FbkParser;
using velmor::test::FbkRecord;

constexpr std::uint8_t kLayer = 4;
// Colour 9, width 2 and pattern 1 all differ, so a record that swaps two of them is caught.
const tFbkPen kPen{9, 2, 1};

std::vector<QPointF> Square()
{
    return {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
}

// Runs counter-clockwise from (2, 0) to (0, 2) about the origin. The end points, the angles and
// the extents describe the same quarter and have to be changed together.
tFbkArcGeometry QuarterArc()
{
    tFbkArcGeometry arc;
    arc.start = {2, 0};
    arc.end = {0, 2};
    arc.centre = {0, 0};
    arc.radius = 2.0F;
    arc.startAngle = 0.0F;
    arc.endAngle = static_cast<float>(std::numbers::pi / 2);
    arc.extent = Box(0, 0, 2, 2);
    arc.direction = 0;
    return arc;
}

tFbkTextFields SampleText()
{
    tFbkTextFields text;
    text.colour = 5;
    text.transparent = 1;
    text.angle = 0.0F;
    text.height = 2.0F;
    text.anchor = {1, 1};
    text.extent = Box(1, 1, 6, 3);
    text.text = "Ab";
    return text;
}

/// One primitive of each of the ten kinds, on layer 4.
std::vector<std::unique_ptr<tFBKPrimitive>> OneOfEach()
{
    // The order of this list matters: the edge, style and record tests look up their expectations
    // by position. A kind added in the middle would shift the rows after it.
    std::vector<std::unique_ptr<tFBKPrimitive>> all;
    all.push_back(std::make_unique<tFBKPoint>(kLayer, 9, QPointF(3, 4)));
    all.push_back(std::make_unique<tFBKSegment>(kLayer, kPen, QPointF(1, 1), QPointF(5, 2)));
    all.push_back(std::make_unique<tFBKArc>(kLayer, kPen, QuarterArc()));
    all.push_back(std::make_unique<tFBKCircle>(kLayer, kPen, QPointF(5, 5), 1.5));
    all.push_back(std::make_unique<tFBKPolyline>(kLayer, kPen, Box(0, 0, 4, 4), Square()));
    all.push_back(std::make_unique<tFBKFilledPolyline>(kLayer, kPen, tFbkFillBytes{7, 254, 0},
                                                       Box(0, 0, 4, 4), Square()));
    all.push_back(std::make_unique<tFBKText>(kLayer, SampleText()));
    all.push_back(std::make_unique<tFBKSymbol>(kLayer, 3, QPointF(2, 2), Box(1, 1, 3, 3)));
    all.push_back(std::make_unique<tFBKPolygon>(kLayer, kPen, tFbkMarkerBytes{2, 6, 3, 3},
                                                Box(0, 0, 4, 4), Square()));
    all.push_back(std::make_unique<tFBKArea>(kLayer, kPen, tFbkFillBytes{7, 3, 1},
                                             tFbkMarkerBytes{2, 6, 3, 2}, Box(0, 0, 4, 4),
                                             Square()));
    return all;
}

// The one filter argument goes into both of WriteRecord's filter flags. Bytes that do not parse
// come back as an empty list, so callers that expect a record check the size or use at(0), which
// throws.
std::vector<FbkRecord> Written(const tFBKPrimitive& primitive,
                               bool filter = false,
                               const tFbkLayerVisibility* visibility = nullptr)
{
    tFbkLayerVisibility all{};
    all.fill(1);
    QBuffer buffer;
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(
        primitive.WriteRecord(buffer, filter, filter, visibility != nullptr ? *visibility : all));
    return FbkParser(buffer.data()).ReadAll().value_or(std::vector<FbkRecord>{});
}

TEST(FastBackdropPrimitive, EdgesOfEachKind)
{
    const std::vector<std::unique_ptr<tFBKPrimitive>> all = OneOfEach();
    // Worked out from OneOfEach: the segment from x 1 to x 5 gives {1, 5}, and the circle at x 5
    // with radius 1.5 gives 5 - 1.5 and 5 + 1.5.
    const std::vector<std::pair<double, double>> edges = {
        {3, 3}, {1, 5}, {0, 2}, {3.5, 6.5}, {0, 4}, {0, 4}, {1, 6}, {1, 3}, {0, 4}, {0, 4}};
    ASSERT_EQ(all.size(), edges.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->GetLeft(), edges[i].first) << int(all[i]->GetTag());
        EXPECT_EQ(all[i]->GetRight(), edges[i].second) << int(all[i]->GetTag());
        EXPECT_EQ(all[i]->GetStart(), all[i]->GetLeft());
        EXPECT_EQ(all[i]->GetEnd(), all[i]->GetRight());
    }
    // Extents stored right to left, and a segment whose first point is the
    // right one, answer their smaller x as the left edge.
    const tFBKPolyline reversed(0, kPen, Box(9, 0, 2, 1), {{2, 0}, {9, 1}});
    EXPECT_EQ(reversed.GetLeft(), 2);
    EXPECT_EQ(reversed.GetRight(), 9);
    const tFBKSegment backwards(0, kPen, QPointF(7, 0), QPointF(-1, 0));
    EXPECT_EQ(backwards.GetLeft(), -1);
    EXPECT_EQ(backwards.GetRight(), 7);
}

// A setter answers whether the primitive already had the given values, not whether it succeeded. A
// first call with new values stores them and answers false, and a repeat answers true. A kind that
// does not take the style, or a primitive on another layer, answers false throughout.
TEST(FastBackdropPrimitive, StyleSetterAnswers)
{
    // Per kind: whether it takes line attributes and area attributes.
    struct Takes
    {
        bool line;
        bool area;
    };
    // No row has both flags set: a kind takes line attributes or area attributes, and the symbol
    // in the eighth row takes neither.
    const std::vector<Takes> takes = {{true, false}, {true, false}, {true, false}, {true, false},
                                      {true, false}, {false, true}, {true, false}, {false, false},
                                      {true, false}, {false, true}};
    const std::vector<std::unique_ptr<tFBKPrimitive>> all = OneOfEach();
    for (std::size_t i = 0; i < all.size(); ++i) {
        tFBKPrimitive& p = *all[i];
        const std::string kind = std::to_string(p.GetTag());
        // Off the layer nobody answers true, nothing changes.
        EXPECT_FALSE(p.SetLayerLineStyle(kLayer + 1, 1, 1, 1, 1, 1, 1, 1)) << kind;
        EXPECT_FALSE(p.SetLayerAreaStyle(kLayer + 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)) << kind;
        // First call stores, the second finds the values already there.
        EXPECT_FALSE(p.SetLayerLineStyle(kLayer, 12, 3, 2, 1, 4, 8, 3)) << kind;
        EXPECT_EQ(p.SetLayerLineStyle(kLayer, 12, 3, 2, 1, 4, 8, 3), takes[i].line) << kind;
        EXPECT_FALSE(p.SetLayerAreaStyle(kLayer, 12, 3, 2, 254, 11, 1, 4, 8, 3)) << kind;
        EXPECT_EQ(p.SetLayerAreaStyle(kLayer, 12, 3, 2, 254, 11, 1, 4, 8, 3), takes[i].area)
            << kind;
    }
    // Points and texts take only the colour: another width is "equal".
    tFBKPoint point(kLayer, 3, QPointF(0, 0));
    // The colour 3 is already there, so the very first call answers true although the width and
    // pattern are new.
    EXPECT_TRUE(point.SetLayerLineStyle(kLayer, 3, 200, 4, 0, 0, 0, 0));
    // Symbols answer their index on their layer only.
    const tFBKSymbol symbol(kLayer, 7, QPointF(0, 0), Box(0, 0, 1, 1));
    std::uint8_t index = 0;
    EXPECT_FALSE(symbol.GetLayerSymbol(kLayer + 1, index));
    EXPECT_TRUE(symbol.GetLayerSymbol(kLayer, index));
    EXPECT_EQ(index, 7);
}

TEST(FastBackdropPrimitive, RecordsReadBackFieldByField)
{
    const std::vector<std::unique_ptr<tFBKPrimitive>> all = OneOfEach();
    std::vector<FbkRecord> records;
    for (const auto& p : all) {
        const std::vector<FbkRecord> one = Written(*p);
        ASSERT_EQ(one.size(), 1u) << int(p->GetTag());
        EXPECT_EQ(one[0].tag, p->GetTag());
        EXPECT_EQ(one[0].layer, kLayer);
        records.push_back(one[0]);
    }
    EXPECT_EQ(records[0].colour, 9);
    EXPECT_EQ(records[0].points, (std::vector<QPointF>{{3, 4}}));
    EXPECT_EQ(records[1].points, (std::vector<QPointF>{{1, 1}, {5, 2}}));
    EXPECT_EQ(records[1].width, 2);
    EXPECT_EQ(records[1].pattern, 1);
    // The record holds the arc's start, end and centre, in that order.
    EXPECT_EQ(records[2].points, (std::vector<QPointF>{{2, 0}, {0, 2}, {0, 0}}));
    EXPECT_EQ(records[2].radius32, 2.0F);
    // Compared exactly, as a float that is written and read back keeps its bits.
    EXPECT_EQ(records[2].endAngle, static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(records[2].extents, Box(0, 0, 2, 2));
    EXPECT_EQ(records[3].radius, 1.5);
    // The circle was built without extents; they are worked out as 5 - 1.5 and 5 + 1.5 on both
    // axes.
    EXPECT_EQ(records[3].extents, Box(3.5, 3.5, 6.5, 6.5));
    EXPECT_EQ(records[4].points, Square());
    EXPECT_EQ(records[5].fillColour, 7);
    EXPECT_EQ(records[5].fillKind, 254);
    EXPECT_EQ(records[5].width, 2) << "width from the third byte";
    EXPECT_EQ(records[5].pattern, 1) << "pattern from the fourth";
    EXPECT_EQ(records[6].text, "Ab");
    EXPECT_EQ(records[6].height, 2.0F);
    EXPECT_EQ(records[6].transparent, 1);
    EXPECT_EQ(records[7].symbol, 3);
    EXPECT_EQ(records[8].markerColour, 6);
    EXPECT_EQ(records[8].displayMode, 3);
    EXPECT_EQ(records[9].fillKind, 3);
    EXPECT_EQ(records[9].fillExtra, 1);
    EXPECT_EQ(records[9].displayMode, 2);
}

TEST(FastBackdropPrimitive, RecordsKeepOddBytesAndLongListsWhole)
{
    // Colour bytes above 16 go back as read; boolean bytes as 0 or 1.
    tFbkArcGeometry arc = QuarterArc();
    arc.direction = 5;
    const FbkRecord arcRecord = Written(tFBKArc(1, tFbkPen{200, 0, 9}, arc)).at(0);
    EXPECT_EQ(arcRecord.colour, 200);
    EXPECT_EQ(arcRecord.pattern, 9);
    EXPECT_EQ(arcRecord.direction, 1);
    tFbkTextFields text = SampleText();
    text.transparent = 7;
    text.colour = 99;
    const FbkRecord textRecord = Written(tFBKText(1, text)).at(0);
    EXPECT_EQ(textRecord.transparent, 1);
    EXPECT_EQ(textRecord.colour, 99);
    EXPECT_EQ(
        Written(tFBKFilledPolyline(1, kPen, {1, 2, 9}, Box(0, 0, 4, 4), Square())).at(0).fillExtra,
        1);

    // A list read from a file may hold more than the items' split size.
    std::vector<QPointF> many;
    many.reserve(65536);
    // A list of 65535 points is the most that a 16 bit count can express, and it has to come back
    // in one record.
    for (int i = 0; i < 65535; ++i) {
        many.emplace_back(i, i % 3);
    }
    const std::vector<FbkRecord> whole =
        Written(tFBKPolygon(1, kPen, {}, Box(0, 0, 65534, 2), many));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].points.size(), 65535u);
    // The 65536th point goes over the limit. WriteRecord must notice before its first byte, since
    // a half-written record would spoil the rest of the stream.
    many.emplace_back(0, 0);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    tFbkLayerVisibility all{};
    all.fill(1);
    EXPECT_FALSE(
        tFBKPolyline(1, kPen, Box(0, 0, 1, 1), many).WriteRecord(buffer, false, false, all))
        << "more than a record can count";
    EXPECT_TRUE(buffer.data().isEmpty());
}

// The two filter flags work together: the hidden layer is skipped when both are set. Skipping is
// not an error, so WriteRecord still returns true, and the written flag is what tells a skipped
// record from a stored one.
TEST(FastBackdropPrimitive, HiddenLayersAreNotWrittenWhenFiltered)
{
    tFbkLayerVisibility visibility{};
    visibility.fill(1);
    visibility[kLayer] = 0;
    const tFBKPoint point(kLayer, 1, QPointF(0, 0));
    EXPECT_TRUE(Written(point, true, &visibility).empty());
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    bool written = true;
    EXPECT_TRUE(point.WriteRecord(buffer, true, false, visibility, &written));
    EXPECT_TRUE(written) << "one filter value alone filters nothing";
    EXPECT_TRUE(point.WriteRecord(buffer, true, true, visibility, &written));
    EXPECT_FALSE(written);
}

/// Shifts by (10, 20) and doubles; fails from call `failAt` on (0: never).
struct Converter
{
    int calls = 0;
    int failAt = 0;
    bool operator()(QPointF& p)
    {
        // Counted before the check, so failAt 3 lets two points through and refuses the third,
        // which is left as it was.
        ++calls;
        if (failAt != 0 && calls >= failAt) {
            return false;
        }
        p = QPointF(p.x() * 2 + 10, p.y() * 2 + 20);
        return true;
    }
};

TEST(FastBackdropPrimitive, TransformConvertsEveryField)
{
    // Under this shift and doubling lengths double and angles stay. Radius and height must be
    // converted as lengths; treating them like coordinates would add the shift as well.
    Converter c;
    const tFbkPointConverter convert = std::ref(c);

    tFBKSegment segment(0, kPen, QPointF(1, 0), QPointF(3, 0));
    const tFbkPointConverter mirror = [](QPointF& p) {
        p.setX(-p.x());
        return true;
    };
    // Mirroring turns x 1 and 3 into -1 and -3, and the points then change places so that the
    // smaller x leads again.
    ASSERT_TRUE(segment.Transform(mirror));
    EXPECT_EQ(segment.GetFirst(), QPointF(-3, 0)) << "the smaller x comes first";

    tFBKArc arc(0, kPen, QuarterArc());
    ASSERT_TRUE(arc.Transform(convert));
    EXPECT_EQ(arc.GetArc().centre, QPointF(10, 20));
    EXPECT_EQ(arc.GetArc().radius, 4.0F);
    EXPECT_FLOAT_EQ(arc.GetArc().endAngle, static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(arc.GetArc().extent, Box(10, 20, 14, 24));

    tFBKCircle circle(0, kPen, QPointF(1, 1), 2);
    ASSERT_TRUE(circle.Transform(convert));
    EXPECT_EQ(circle.GetCentre(), QPointF(12, 22));
    EXPECT_EQ(circle.GetRadius(), 4);
    EXPECT_EQ(circle.GetExtent(), Box(8, 18, 16, 26));

    tFbkTextFields fields = SampleText();
    // With the sample's angle of 0 a conversion that reset the angle would pass unnoticed, so the
    // text is given a quarter turn.
    fields.angle = static_cast<float>(std::numbers::pi / 2);
    tFBKText text(0, fields);
    ASSERT_TRUE(text.Transform(convert));
    EXPECT_EQ(text.GetFields().anchor, QPointF(12, 22));
    EXPECT_FLOAT_EQ(text.GetFields().height, 4.0F);
    EXPECT_FLOAT_EQ(text.GetFields().angle, static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(text.GetFields().extent, Box(12, 22, 22, 26));

    tFBKPolyline line(0, kPen, Box(0, 0, 4, 4), Square());
    ASSERT_TRUE(line.Transform(convert));
    EXPECT_EQ(line.GetPoints()[2], QPointF(18, 28));
    EXPECT_EQ(line.GetExtent(), Box(10, 20, 18, 28));
}

TEST(FastBackdropPrimitive, TransformedLengthsBeyondTheFloatRangeSaturate)
{
    // Radius and height are stored as float, whose largest value is about 3.4e38. Here 2 * 1e300
    // does not fit, and converting such a double to float is undefined in C++, so the result has
    // to be held at the float maximum.
    const tFbkPointConverter huge = [](QPointF& p) {
        p *= 1e300;
        return true;
    };
    tFBKArc arc(0, kPen, QuarterArc());
    ASSERT_TRUE(arc.Transform(huge));
    EXPECT_EQ(arc.GetArc().radius, std::numeric_limits<float>::max());
    tFBKText text(0, SampleText());
    ASSERT_TRUE(text.Transform(huge));
    EXPECT_EQ(text.GetFields().height, std::numeric_limits<float>::max());
}

// Transform works in place and does not roll back. Two points convert, (4, 0) to (18, 20) for
// example; the third call fails, and that point and the extents keep their old values. Points and
// extents then disagree, so after a false answer the primitive cannot be taken as unchanged.
TEST(FastBackdropPrimitive, TransformFailingHalfWayKeepsWhatWasConverted)
{
    Converter c;
    c.failAt = 3;
    tFBKPolyline line(0, kPen, Box(0, 0, 4, 4), Square());
    EXPECT_FALSE(line.Transform(std::ref(c)));
    EXPECT_EQ(line.GetPoints()[0], QPointF(10, 20));
    EXPECT_EQ(line.GetPoints()[1], QPointF(18, 20));
    EXPECT_EQ(line.GetPoints()[2], QPointF(4, 4)) << "not converted";
    EXPECT_EQ(line.GetExtent(), Box(0, 0, 4, 4));

    Converter second;
    second.failAt = 2;
    tFBKSegment segment(0, kPen, QPointF(1, 0), QPointF(3, 0));
    EXPECT_FALSE(segment.Transform(std::ref(second)));
    // The first end has moved to x 12 while the second stays at 3: after a failure the points are
    // not put back in order.
    EXPECT_EQ(segment.GetFirst(), QPointF(12, 20));
    EXPECT_EQ(segment.GetSecond(), QPointF(3, 0));
}

}  // namespace
