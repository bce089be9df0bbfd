// The DXF importer on drawings written by the test writer: layers, styles,
// entities, texts and blocks as a dump of the items they become.
#include "DXFImportSupport.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/paint/Color.h"
#include "support/DxfBlockChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using velmor::test::Block;
using velmor::test::Cat;
using velmor::test::DumpedItem;
using velmor::test::Groups;
using velmor::test::Import;
using velmor::test::ImportOptions;
using velmor::test::LayerEntry;
using velmor::test::Section;
using velmor::test::Table;
using velmor::test::Version;

// Expected colours as palette indices. The DXF numbers used in these tests reach them as 1 to 9
// (red), 5 to 5 (blue), 3 to 7 (green) and 7 to 0 (black), so a DXF number must not be passed to
// FromPalette directly.
const tColor kRed = tColor::FromPalette(9);
const tColor kBlue = tColor::FromPalette(5);
const tColor kGreen = tColor::FromPalette(7);
const tColor kBlack = tColor::FromPalette(0);

// Writes six decimals, which bounds how fine a test value may be: 0.0011 arrives as 0.001100, but
// 0.0000001 would arrive as zero. A NaN is written as the word nan, which the non-finite test
// relies on.
std::string Num(double v)
{
    return std::to_string(v);
}

// The colour group is written every time, so callers state 256 for by layer and 0 for by block
// instead of leaving the group out.
Groups Line(const std::string& layer, int colour, double x1, double y1, double x2, double y2)
{
    return {{0, "LINE"},   {8, layer},   {62, std::to_string(colour)}, {10, Num(x1)}, {20, Num(y1)},
            {11, Num(x2)}, {21, Num(y2)}};
}

Groups Circle(double x, double y, double r, const std::string& layer = "0")
{
    return {{0, "CIRCLE"}, {8, layer}, {10, Num(x)}, {20, Num(y)}, {40, Num(r)}};
}

// The angles are in degrees and the arc runs counter-clockwise from a1 to a2, as DXF defines it.
Groups Arc(double x, double y, double r, double a1, double a2)
{
    return {{0, "ARC"},   {8, "0"},      {10, Num(x)}, {20, Num(y)},
            {40, Num(r)}, {50, Num(a1)}, {51, Num(a2)}};
}

Groups Point(double x, double y, const std::string& layer = "0")
{
    return {{0, "POINT"}, {8, layer}, {10, Num(x)}, {20, Num(y)}};
}

// The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter of
// the arc's angle: 0 is straight, 1 is a half circle counter-clockwise and -1 the same clockwise.
struct Vertex
{
    double x;
    double y;
    double bulge = 0.0;
};

// Flag 1 closes the outline. The nz value is the z part of the extrusion direction; -1 selects the
// object coordinate system in which x is mirrored. Bulges are written even when 0, so it is their
// value, not their presence, that makes arcs.
Groups LwPolyline(const std::vector<Vertex>& vertices, int flags, double nz = 1.0)
{
    Groups g = {{0, "LWPOLYLINE"},
                {8, "0"},
                {90, std::to_string(vertices.size())},
                {70, std::to_string(flags)}};
    for (const Vertex& v : vertices) {
        g.insert(g.end(), {{10, Num(v.x)}, {20, Num(v.y)}, {42, Num(v.bulge)}});
    }
    g.insert(g.end(), {{210, "0"}, {220, "0"}, {230, Num(nz)}});
    return g;
}

// Passing seqend as false leaves the vertex sequence unfinished, which is how the tests show that
// the importer draws a POLYLINE only once its SEQEND arrives.
Groups Polyline(const std::vector<Vertex>& vertices, int flags, bool seqend = true)
{
    Groups g = {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, std::to_string(flags)}};
    for (const Vertex& v : vertices) {
        g.insert(g.end(),
                 {{0, "VERTEX"}, {8, "0"}, {10, Num(v.x)}, {20, Num(v.y)}, {42, Num(v.bulge)}});
    }
    if (seqend) {
        g.insert(g.end(), {{0, "SEQEND"}, {8, "0"}});
    }
    return g;
}

// The second alignment point is written whatever the alignment, at (x + 5, y + 1). It differs from
// the insertion point, so the anchor of the resulting item tells which of the two the importer
// used: for (1, 2) it is either (1, 2) or (6, 3).
Groups Text(const std::string& value,
            double x,
            double y,
            double height = 1.0,
            int horizontal = 0,
            int vertical = 0,
            const std::string& layer = "0",
            const std::string& style = "STANDARD")
{
    return {{0, "TEXT"},
            {8, layer},
            {7, style},
            {10, Num(x)},
            {20, Num(y)},
            {40, Num(height)},
            {1, value},
            {72, std::to_string(horizontal)},
            {73, std::to_string(vertical)},
            {11, Num(x + 5)},
            {21, Num(y + 1)}};
}

// Describes a single copy. Tests that want an array append groups 70 and 71 for the column and row
// counts and 44 and 45 for the spacings.
Groups Insert(const std::string& name,
              double x,
              double y,
              double sx = 1.0,
              double sy = 1.0,
              double degrees = 0.0,
              const std::string& layer = "0",
              int colour = 256)
{
    return {{0, "INSERT"}, {8, layer},    {62, std::to_string(colour)},
            {2, name},     {10, Num(x)},  {20, Num(y)},
            {41, Num(sx)}, {42, Num(sy)}, {50, Num(degrees)}};
}

void ExpectPoints(const DumpedItem& item, const std::vector<double>& expected)
{
    // The size is asserted first because the loop indexes both vectors by the expected length. A
    // failed assertion returns from this helper only; the calling test carries on.
    ASSERT_EQ(item.points.size(), expected.size()) << item.kind;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(item.points[i], expected[i], 1e-9) << item.kind << " value " << i;
    }
}

TEST(DXFImporter, ColourNumbersToThePalette)
{
    // A negative number counts by its magnitude, as it marks a layer that is off, so -1 gives the
    // same index as 1. Numbers without a palette colour of their own, such as 0 and 256, give
    // index 0. The smallest 32-bit integer is included because its magnitude does not fit the
    // type, so a plain negation would overflow.
    const std::pair<std::int32_t, int> cases[] = {
        {1, 9},    {7, 0},   {8, 3},    {9, 0},
        {10, 9},   {15, 15}, {135, 12}, {171, 5},
        {174, 11}, {250, 2}, {255, 4},  {256, 0},
        {-1, 9},   {0, 0},   {-256, 0}, {std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const auto& [number, index] : cases) {
        EXPECT_EQ(tDXFImporter::PaletteIndexFromColourNumber(number), index) << number;
    }
    // The two functions part at 0: as an index it is 0, but as a colour it is system colour 3, not
    // the palette's black.
    EXPECT_EQ(tDXFImporter::ColourFromNumber(0), tColor::FromSysColor(3));
    EXPECT_EQ(tDXFImporter::ColourFromNumber(-1), kRed);
}

TEST(DXFImporter, LayersFromTheLayerTable)
{
    // Three ways to hide a layer are covered: a negative colour, flag 1 (frozen) and flag 2
    // (frozen in new viewports). Walls and WALLS differ in case and colour, which shows which
    // record is kept. The entities then use a third spelling and a name the table does not have.
    const auto run = Import(Cat({
        Section("TABLES", Table("LAYER", Cat({LayerEntry("Off", -5), LayerEntry("Frozen", 3, 1),
                                              LayerEntry("NewVp", 3, 2), LayerEntry("Walls", 1),
                                              LayerEntry("WALLS", 3)}))),
        Section("ENTITIES", Cat({Line("walls", 256, 0, 0, 1, 0), Line("Other", 256, 0, 0, 1, 1),
                                 Point(2, 2, "Other")})),
    }));
    ASSERT_EQ(run.status, 0);
    const auto& list = *run.list;
    // A hidden layer is still created, with a port mask of 0; leaving it out would lose the
    // entities drawn on it. A shown layer has all sixteen bits of the mask set.
    ASSERT_NE(list.FindLayer("Off"), nullptr);
    EXPECT_EQ(list.FindLayer("Off")->GetPortMask(), 0);
    EXPECT_EQ(list.FindLayer("Frozen")->GetPortMask(), 0);
    EXPECT_EQ(list.FindLayer("NewVp")->GetPortMask(), 0);
    EXPECT_EQ(list.FindLayer("Walls")->GetPortMask(), 0xFFFF);
    // The first record of a name wins, whatever its letter case.
    EXPECT_EQ(list.CountLayers("walls"), 1);
    ASSERT_EQ(run.items.size(), 3u);
    // The line asked for "walls" and reports "Walls" in red: both the spelling and the colour come
    // from the first record, not from the entity or from WALLS with colour 3.
    EXPECT_EQ(run.items[0].layer, "Walls");
    EXPECT_EQ(run.items[0].colour, kRed);
    // An undeclared layer: window-text lines and black points, shown.
    EXPECT_EQ(run.items[1].layer, "Other");
    EXPECT_EQ(run.items[1].colour, tColor::FromSysColor(3));
    EXPECT_EQ(run.items[2].colour, kBlack);
    EXPECT_EQ(list.FindLayer("Other")->GetPortMask(), 0xFFFF);
}

// The sign of a layer's colour number only says whether it is shown. With -5 the magnitude 5 still
// colours the line blue, although the layer itself is hidden.
TEST(DXFImporter, OffLayerKeepsItsColour)
{
    const auto run = Import(Cat({
        Section("TABLES", Table("LAYER", LayerEntry("Off", -5))),
        Section("ENTITIES", Line("Off", 256, 0, 0, 1, 0)),
    }));
    ASSERT_EQ(run.items.size(), 1u);
    EXPECT_EQ(run.items[0].colour, kBlue);
}

TEST(DXFImporter, CoordinateMapping)
{
    struct Case
    {
        const char* name;
        ImportOptions options;
        std::vector<double> point;
        double radius;
    };
    // The options are factor, north, east and axes, in that order, so 10 moves y and 20 moves x.
    // The point (1, 2) with factor 2 becomes (2 - 20, 4 - 10) = (-18, -6). Clearing the axes flag
    // negates both results after the shift, giving (18, 6). The radius takes part in the scaling
    // alone: 3 becomes 6, with no shift and no sign.
    const Case cases[] = {
        {"as drawn", {}, {1, 2}, 3},
        {"axes clear: half a turn, lengths stay positive", {1.0, 0, 0, false}, {-1, -2}, 3},
        {"factor and shifts", {2.0, 10, 20, true}, {2 - 20, 4 - 10}, 6},
        {"factor and shifts, axes clear", {2.0, 10, 20, false}, {20 - 2, 10 - 4}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            Import(Section("ENTITIES", Cat({Point(1, 2), Circle(1, 2, 3)})), c.options);
        ASSERT_EQ(run.items.size(), 2u);
        ExpectPoints(run.items[0], c.point);
        ExpectPoints(run.items[1], {c.point[0], c.point[1], c.radius});
    }
}

// With the axes flag clear the unit factor itself turns negative, so the extents change sign and
// the drawing's maximum x of 10 is reported as -10, below the minimum. Code that uses these two
// corners must not assume that they are ordered.
TEST(DXFImporter, ExtentsAndUnitFactor)
{
    const Groups header = Section("HEADER", {{9, "$EXTMIN"},
                                             {10, "0"},
                                             {20, "0"},
                                             {30, "0"},
                                             {9, "$EXTMAX"},
                                             {10, "10"},
                                             {20, "0"},
                                             {30, "0"}});
    auto run = Import(Cat({header, Section("ENTITIES", {})}), {1.0, 0, 0, false});
    EXPECT_EQ(run.importer->GetDrawingMin().x, 0.0);
    EXPECT_EQ(run.importer->GetDrawingMax().x, -10.0);
    EXPECT_EQ(run.importer->GetUnitFactor(), -1.0);
    // A factor of 0 is ignored and the former value stays. Lengths come out as magnitudes: -3
    // scaled by 2 is 6, not -6.
    run.importer->SetUnitFactor(0.0);
    EXPECT_EQ(run.importer->GetUnitFactor(), -1.0);
    run.importer->SetUnitFactor(2.0);
    EXPECT_EQ(run.importer->ScaleLength(-3.0), 6.0);
}

TEST(DXFImporter, Entities)
{
    struct Case
    {
        const char* name;
        Groups entities;
        std::vector<std::string> kinds;
        std::vector<double> points;  // of the first item
    };
    // Each row gives the entities, the kinds of all items and the points of the first. The radius
    // limit is exclusive: 0.001 draws nothing and 0.0011 draws a circle. The last two corners of a
    // SOLID are stored crosswise, so its outline visits 1, 2, 4, 3 and returns to 1; a TRACE goes
    // round the other way. A POLYLINE still open when another begins is dropped, so only the line
    // from (5, 5) to (6, 5) is left.
    const Case cases[] = {
        {"circle of radius 0.001: nothing", Circle(0, 0, 0.001), {}, {}},
        {"circle of radius 0.0011", Circle(0, 0, 0.0011), {"circle"}, {0, 0, 0.0011}},
        {"negative radius: its magnitude", Circle(1, 1, -2), {"circle"}, {1, 1, 2}},
        {"line", Line("0", 256, 0, 0, 3, 4), {"segment"}, {0, 0, 3, 4}},
        {"arc, counter-clockwise from start to end",
         Arc(0, 0, 2, 0, 90),
         {"arc"},
         {2, 0, 0, 2, 0, 0}},
        {"point", Point(5, 6), {"symbol"}, {5, 6}},
        {"closed LWPOLYLINE of three vertices",
         LwPolyline({{0, 0}, {1, 0}, {1, 1}}, 1),
         {"polyline"},
         {0, 0, 1, 0, 1, 1, 0, 0}},
        // Mended: bulges follow the POLYLINE's run rule.
        {"LWPOLYLINE with a bulge",
         LwPolyline({{0, 0}, {2, 0, 1}, {4, 0}}, 0),
         {"linestring", "arc"},
         {0, 0, 2, 0}},
        // Mended: through the object coordinate system; a downward normal
        // mirrors x.
        {"LWPOLYLINE with a downward normal",
         LwPolyline({{1, 0}, {2, 1}}, 0, -1.0),
         {"polyline"},
         {-1, 0, -2, 1}},
        {"SOLID with equal third and fourth corners: a triangle",
         {{0, "SOLID"},
          {8, "0"},
          {10, "0"},
          {20, "0"},
          {11, "1"},
          {21, "0"},
          {12, "0"},
          {22, "1"},
          {13, "0"},
          {23, "1"}},
         {"polyline"},
         {0, 0, 1, 0, 0, 1, 0, 0}},
        {"SOLID of four corners: 1, 2, 4, 3, 1",
         {{0, "SOLID"},
          {8, "0"},
          {10, "0"},
          {20, "0"},
          {11, "1"},
          {21, "0"},
          {12, "0"},
          {22, "1"},
          {13, "1"},
          {23, "1"}},
         {"polyline"},
         {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}},
        {"TRACE: corners 1, 3, 4, 2, 1",
         {{0, "TRACE"},
          {8, "0"},
          {10, "0"},
          {20, "0"},
          {11, "1"},
          {21, "0"},
          {12, "0"},
          {22, "1"},
          {13, "1"},
          {23, "1"}},
         {"polyline"},
         {0, 0, 0, 1, 1, 1, 1, 0, 0, 0}},
        {"TRACE of three corners: nothing",
         {{0, "TRACE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}},
         {},
         {}},
        {"lone SEQEND: nothing", {{0, "SEQEND"}, {8, "0"}}, {}, {}},
        {"POLYLINE of one vertex: nothing", Polyline({{0, 0}}, 0), {}, {}},
        {"POLYLINE without SEQEND, replaced by the next",
         Cat({Polyline({{0, 0}, {1, 0}}, 0, false), Polyline({{5, 5}, {6, 5}}, 0)}),
         {"linestring"},
         {5, 5, 6, 5}},
        {"POLYLINE without SEQEND at the end: nothing",
         Polyline({{0, 0}, {1, 0}}, 0, false),
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = Import(Section("ENTITIES", c.entities));
        // Entities that draw nothing do not fail the import, so the status is 0 for every row,
        // including those without items.
        ASSERT_EQ(run.status, 0);
        std::vector<std::string> kinds;
        kinds.reserve(run.items.size());
        for (const DumpedItem& d : run.items) {
            kinds.push_back(d.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        // The point list is compared only when an item exists; the comparison of kinds above has
        // already settled whether one should.
        if (!run.items.empty()) {
            ExpectPoints(run.items[0], c.points);
        }
    }
}

TEST(DXFImporter, ColoursOfEntities)
{
    // Five ways to a colour: the entity's own number, by layer, by block, a text without a colour
    // group and a text with one. The layer is blue, so any item that is not blue took its colour
    // from elsewhere.
    const auto run = Import(Cat({
        Section("TABLES", Table("LAYER", LayerEntry("Blue", 5))),
        Section("ENTITIES", Cat({Line("Blue", 1, 0, 0, 1, 0), Line("Blue", 256, 0, 0, 1, 0),
                                 Line("Blue", 0, 0, 0, 1, 0), Text("t", 0, 0, 1, 0, 0, "Blue"),
                                 Cat({Text("t", 0, 0), {{62, "3"}}})})),
    }));
    // The dump lists the items in the order they were drawn, so the indices below follow the
    // entities of the section.
    ASSERT_EQ(run.items.size(), 5u);
    EXPECT_EQ(run.items[0].colour, kRed);
    EXPECT_EQ(run.items[1].colour, kBlue);
    EXPECT_EQ(run.items[2].colour, kBlack);  // by block outside a block: its own, black
    EXPECT_EQ(run.items[3].colour, kBlue);   // a text by layer: the layer's point colour
    EXPECT_EQ(run.items[4].colour, kGreen);
}

TEST(DXFImporter, PolylineRuns)
{
    struct Case
    {
        const char* name;
        std::vector<Vertex> vertices;
        int flags;
        std::vector<std::string> kinds;
        std::vector<std::vector<double>> points;
    };
    // Neighbouring straight segments are gathered into one line string and each bulged segment
    // becomes an arc, which ends the run. With bulges 0, 0, 1, 0 the points 0, 1 and 2 on the x
    // axis form one line string, then an arc goes from (2, 0) to (4, 0) about (3, 0). Arcs are
    // stored counter-clockwise, so bulge -1 swaps the ends. When closed, the last vertex's bulge
    // shapes the way back to the first. Two coincident points leave an arc no radius, hence the
    // line string.
    const Case cases[] = {
        {"bulges 0, 0, 1, 0",
         {{0, 0}, {1, 0}, {2, 0, 1}, {4, 0}},
         0,
         {"linestring", "arc"},
         {{0, 0, 1, 0, 2, 0}, {2, 0, 4, 0, 3, 0}}},
        {"bulges 0, 1, 0, 0",
         {{0, 0}, {2, 0, 1}, {4, 0}, {5, 0}},
         0,
         {"linestring", "arc", "linestring"},
         {{0, 0, 2, 0}, {2, 0, 4, 0, 3, 0}, {4, 0, 5, 0}}},
        {"bulge -1: from the end back to the start",
         {{0, 0, -1}, {2, 0}},
         0,
         {"arc"},
         {{2, 0, 0, 0, 1, 0}}},
        {"closed: back to the first with the last bulge",
         {{0, 0}, {2, 0, 1}},
         1,
         {"linestring", "arc"},
         {{0, 0, 2, 0}, {2, 0, 0, 0, 1, 0}}},
        {"coincident bulged points: a line string",
         {{1, 1, 1}, {1, 1}},
         0,
         {"linestring"},
         {{1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both polyline entities must give the same items. This holds for these rows because each
        // has a non-zero bulge; without one, an LWPOLYLINE becomes a single polyline item while a
        // POLYLINE becomes a line string.
        for (const bool lw : {false, true}) {
            SCOPED_TRACE(lw ? "LWPOLYLINE" : "POLYLINE");
            const auto run = Import(Section("ENTITIES", lw ? LwPolyline(c.vertices, c.flags)
                                                           : Polyline(c.vertices, c.flags)));
            // The count must be fatal on a mismatch, as the loop below indexes the items by the
            // expected number.
            ASSERT_EQ(run.items.size(), c.kinds.size());
            for (std::size_t i = 0; i < c.kinds.size(); ++i) {
                EXPECT_EQ(run.items[i].kind, c.kinds[i]);
                ExpectPoints(run.items[i], c.points[i]);
            }
        }
    }
}

TEST(DXFImporter, SplineFrameVerticesAreSkipped)
{
    // Vertex flag 16 marks a control point of the spline's frame, which is not on the curve. The
    // vertex (9, 9) carries it, so the line string must join (0, 0) to (1, 0) directly.
    const auto run = Import(Section("ENTITIES", {{0, "POLYLINE"},
                                                 {8, "0"},
                                                 {70, "0"},
                                                 {0, "VERTEX"},
                                                 {10, "0"},
                                                 {20, "0"},
                                                 {0, "VERTEX"},
                                                 {10, "9"},
                                                 {20, "9"},
                                                 {70, "16"},
                                                 {0, "VERTEX"},
                                                 {10, "1"},
                                                 {20, "0"},
                                                 {0, "SEQEND"}}));
    ASSERT_EQ(run.items.size(), 1u);
    ExpectPoints(run.items[0], {0, 0, 1, 0});
}

TEST(DXFImporter, TextCodes)
{
    // The degree, underline and overline codes work in either letter case, while the paragraph
    // code is a capital P only. A font prefix is removed just at the very start of the text and
    // only if a semicolon ends it; elsewhere, or unfinished, it stays as typed. Codes the importer
    // does not convert, such as %%c and %%p, pass through unchanged, and so do braces.
    const std::pair<QString, QString> cases[] = {
        // Mended: the degree code is the degree sign, not character 1.
        {QStringLiteral("45%%d"), QStringLiteral("45\u00B0")},
        {QStringLiteral("45%%D"), QStringLiteral("45\u00B0")},
        {QStringLiteral("%%uword%%u"), QStringLiteral("word")},
        {QStringLiteral("%%Oover%%o"), QStringLiteral("over")},
        {QStringLiteral("\\fArial|b0;one\\Ptwo"), QStringLiteral("one\r\ntwo")},
        {QStringLiteral("a\\fArial;b"), QStringLiteral("a\\fArial;b")},
        {QStringLiteral("\\fno semicolon"), QStringLiteral("\\fno semicolon")},
        {QStringLiteral("%%c%%p%%%{\\L}"), QStringLiteral("%%c%%p%%%{\\L}")},
        {QStringLiteral("\\p"), QStringLiteral("\\p")},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(tDXFImporter::ConvertTextCodes(in), out) << in.toStdString();
    }
    // Replacement is a single pass from the left that does not look at its own output: the first
    // two letters of aaa become a, the third is copied, and the result is aa. Scanning the result
    // again would shrink it to a.
    EXPECT_EQ(
        tDXFImporter::ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("a")),
        QStringLiteral("aa"));
}

TEST(DXFImporter, TextItems)
{
    struct Case
    {
        const char* name;
        Groups entity;
        const char* kind;
        std::vector<double> anchor;
        int horizontal;
        int vertical;
        double height;
    };
    // A left-aligned text is anchored at its insertion point, the other alignments at the second
    // point, so (1, 2) turns into (6, 3). In the item, vertical 0 is the top, 1 the baseline and 2
    // the middle. Horizontal code 4 means middle in both directions, hence 1 and 2. Heights are
    // 1.5 times the drawing's: 2 becomes 3, and the default of 1 becomes 1.5.
    const Case cases[] = {
        {"left: from the insertion point", Text("a", 1, 2, 2, 0, 0), "text", {1, 2}, 0, 1, 3},
        {"centre: from the second point", Text("a", 1, 2, 2, 1, 0), "text", {6, 3}, 1, 1, 3},
        {"right, top", Text("a", 1, 2, 2, 2, 3), "text", {6, 3}, 2, 0, 3},
        {"middle", Text("a", 1, 2, 2, 4, 0), "text", {6, 3}, 1, 2, 3},
        {"MTEXT top left, two lines",
         {{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "2"}, {71, "1"}, {1, "\\fA;x\\Py"}},
         "mtext",
         {1, 2},
         0,
         0,
         3},
        {"empty text still makes an item", Text("", 0, 0), "text", {0, 0}, 0, 1, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = Import(Section("ENTITIES", c.entity));
        ASSERT_EQ(run.items.size(), 1u);
        EXPECT_EQ(run.items[0].kind, c.kind);
        ExpectPoints(run.items[0], c.anchor);
        EXPECT_EQ(run.items[0].horizontal, c.horizontal);
        EXPECT_EQ(run.items[0].vertical, c.vertical);
        EXPECT_DOUBLE_EQ(run.items[0].height, c.height);
    }
}

TEST(DXFImporter, TextStylesAreMadeOnce)
{
    // The first two texts name a style the table does not declare, in different letter case, and
    // must share the one made for it. The third finds the declared style by a different spelling.
    const auto run = Import(Cat({
        Section("TABLES", Table("STYLE", {{0, "STYLE"}, {2, "Declared"}, {70, "0"}})),
        Section("ENTITIES", Cat({Text("a", 0, 0, 1, 0, 0, "0", "Missing"),
                                 Text("b", 0, 0, 1, 0, 0, "0", "MISSING"),
                                 Text("c", 0, 0, 1, 0, 0, "0", "declared")})),
    }));
    std::vector<tItem*> items;
    run.list->CollectItems(items, nullptr, nullptr);
    ASSERT_EQ(items.size(), 3u);
    // Newest first: c, b, a.
    EXPECT_EQ(items[1]->GetTextStyle(), items[2]->GetTextStyle());
    // Without this check, an importer that gave all texts the same default style would pass the
    // comparison above.
    EXPECT_NE(items[0]->GetTextStyle(), items[1]->GetTextStyle());
}

TEST(DXFImporter, TextEncodings)
{
    struct Case
    {
        const char* name;
        const char* version;
        std::string bytes;
        QString text;
    };
    // The version decides how the raw bytes are read. A byte or sequence without a meaning gives
    // U+FFFD and reading goes on behind it: in the bad UTF-8 row both the 0xFF and the unfinished
    // 0xC3 are replaced and the z survives. Escapes need four hexadecimal digits, or they stay as
    // text. The literal ending in 9f is split before its e, since C++ would otherwise take that
    // letter as one more digit of the escape.
    const Case cases[] = {
        {"Windows-1252 before AC1021", "AC1015", "\x80 \xe4\x9f",
         QStringLiteral("\u20AC \u00E4\u0178")},
        {"an unassigned Windows-1252 byte", "AC1015", "a\x81z", QStringLiteral("a\uFFFDz")},
        {"UTF-8 from AC1021", "AC1021",
         "Gr\xc3\xb6\xc3\x9f"
         "e",
         QStringLiteral("Gr\u00F6\u00DFe")},
        {"bad UTF-8", "AC1032", "a\xff\xc3z", QStringLiteral("a\uFFFD\uFFFDz")},
        {"\\U+ escapes", "AC1009", "\\U+03A9\\U+6771!", QStringLiteral("\u03A9\u6771!")},
        {"a broken escape stays", "AC1009", "\\U+12G4", QStringLiteral("\\U+12G4")},
        {"an escaped lone surrogate", "AC1009", "\\U+D800", QStringLiteral("\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes serve as the text and as the layer name, so that names are shown to go
        // through the same decoding as contents.
        const auto run = Import(
            Cat({Version(c.version), Section("ENTITIES", Text(c.bytes, 0, 0, 1, 0, 0, c.bytes))}));
        ASSERT_EQ(run.items.size(), 1u);
        EXPECT_EQ(run.items[0].text, c.text);
        EXPECT_EQ(QString::fromStdString(run.items[0].layer), c.text);
    }
}

// A block "B" with base point (1, 1) holding the body, drawn by the inserts.
velmor::test::Imported DrawBlock(const Groups& body,
                                 const Groups& inserts,
                                 const Groups& tables = {})
{
    // The tables come before the blocks and the blocks before the entities, so that layers and
    // definitions have been read by the time the INSERT refers to them.
    return Import(
        Cat({tables, Section("BLOCKS", Block("B", 1, 1, body)), Section("ENTITIES", inserts)}));
}

TEST(DXFImporter, BlockPlacement)
{
    struct Case
    {
        const char* name;
        Groups body;
        Groups insert;
        std::vector<double> points;
    };
    // A point is taken relative to the base (1, 1), scaled, turned and then moved to the insertion
    // point. The line's end (2, 1) becomes (1, 0), scaled (2, 0), and lands at (12, 20); turned by
    // 90 degrees it lands at (10, 22). A circle takes the size of the x scale. Mirroring the arc
    // would reverse it, so its ends are swapped: it starts at (0, 1) and ends at (-1, 0). For the
    // nested insert, C's origin (2, 1) goes to (12, 10) and its unit line doubles to reach (14,
    // 10).
    const Case cases[] = {
        {"scale 2", Line("0", 256, 1, 1, 2, 1), Insert("B", 10, 20, 2, 2), {10, 20, 12, 20}},
        {"rotation 90",
         Line("0", 256, 1, 1, 2, 1),
         Insert("B", 10, 20, 2, 2, 90),
         {10, 20, 10, 22}},
        {"circle with x scale 3, y scale 1", Circle(1, 1, 1), Insert("B", 0, 0, 3, 1), {0, 0, 3}},
        // Mended: a negative x scale mirrors the arc, which still runs
        // counter-clockwise, and a circle's radius stays positive.
        {"arc mirrored", Arc(1, 1, 1, 0, 90), Insert("B", 0, 0, -1, 1), {0, 1, -1, 0, 0, 0}},
        {"circle mirrored", Circle(1, 1, 1), Insert("B", 0, 0, -2, 2), {0, 0, 2}},
        {"bulge mirrored",
         LwPolyline({{1, 1, 1}, {3, 1}}, 0),
         Insert("B", 0, 0, -1, 1),
         {-2, 0, 0, 0, -1, 0}},
        {"block of a nested insert, composed",
         Insert("C", 2, 1, 1, 1, 0),
         Insert("B", 10, 10, 2, 2, 0),
         {12, 10, 14, 10}},
        {"scale 0 collapses a circle", Circle(1, 1, 1), Insert("B", 0, 0, 0, 0), {}},
        {"text turned by 30 degrees more and twice as high",
         Cat({Text("t", 1, 1, 1), {{50, "10"}}}),
         Insert("B", 0, 0, 2, 2, 30),
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Block C is defined after B, so the nested case also needs a reference to a later block
        // to be found. In the other rows C is present but not inserted.
        const Groups blocks =
            Cat({Block("B", 1, 1, c.body), Block("C", 0, 0, Line("0", 256, 0, 0, 1, 0))});
        const auto run = Import(Cat({Section("BLOCKS", blocks), Section("ENTITIES", c.insert)}));
        ASSERT_EQ(run.status, 0);
        // An empty list of points stands for a row that must draw nothing: with scale 0 the
        // circle's radius falls to 0, under the limit for an item.
        if (c.points.empty()) {
            EXPECT_TRUE(run.items.empty());
            continue;
        }
        ASSERT_EQ(run.items.size(), 1u);
        ExpectPoints(run.items[0], c.points);
        if (run.items[0].kind == "text") {
            // The text height of 1 grows by the usual 1.5 and then by the scale of 2, giving 3.
            // The text's own 10 degrees and the insert's 30 add up, and the item holds them in
            // radians.
            EXPECT_DOUBLE_EQ(run.items[0].height, 3.0);
            EXPECT_NEAR(run.items[0].yaw, (10.0 + 30.0) * std::numbers::pi / 180, 1e-12);
        }
    }
}

TEST(DXFImporter, BlockRecordsInheritLikeDXF)
{
    const Groups tables = Section(
        "TABLES",
        Table("LAYER", Cat({LayerEntry("0", 7), LayerEntry("A", 5), LayerEntry("Own", 3)})));
    // Four records, one for each way to inherit: layer and colour from the insert, colour from its
    // own layer, a colour of its own, and colour by block. The layer "Own" is green, so red can
    // only come from the record itself.
    const Groups body = Cat({Line("0", 256, 1, 1, 2, 1), Line("Own", 256, 1, 1, 2, 1),
                             Line("Own", 1, 1, 1, 2, 1), Line("Own", 0, 1, 1, 2, 1)});
    // The first insert lies on layer A and is coloured by layer, the second lies on "0" with
    // number 3. Each draws the four records, which gives eight items in that order.
    const auto run = DrawBlock(
        body, Cat({Insert("B", 0, 0, 1, 1, 0, "A", 256), Insert("B", 0, 0, 1, 1, 0, "0", 3)}),
        tables);
    ASSERT_EQ(run.items.size(), 8u);
    struct Row
    {
        const char* layer;
        tColor colour;
    };
    // Layer "0" takes the INSERT's layer, colour 0 (by block) its colour
    // number (256: by the record's own layer); a red LINE stays red.
    const Row rows[] = {
        {"A", kBlue},  {"Own", kGreen}, {"Own", kRed}, {"Own", kGreen},
        {"0", kBlack}, {"Own", kGreen}, {"Own", kRed}, {"Own", kGreen},
    };
    // Two rows need care. The first record of the second insert is black, from layer "0", because
    // by layer does not take the insert's number 3. The by-block record is green both times, but
    // by different ways: through its own layer for number 256, and through number 3 itself.
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.items[i].layer, rows[i].layer);
        EXPECT_EQ(run.items[i].colour, rows[i].colour);
    }
}

TEST(DXFImporter, BlockNamesMatchWithoutCase)
{
    const auto run = DrawBlock(Line("0", 256, 1, 1, 2, 1), Insert("b", 0, 0));
    ASSERT_EQ(run.items.size(), 1u);
    // Two inserts of one block, in different letter case, draw from the same stored records. If
    // placing the first copy altered them, the second would start from coordinates already moved.
    const auto again =
        DrawBlock(Line("0", 256, 1, 1, 2, 1), Cat({Insert("B", 0, 0), Insert("b", 5, 0)}));
    ASSERT_EQ(again.items.size(), 2u);
    ExpectPoints(again.items[1], {5, 0, 6, 0});  // the stored records did not move
}

TEST(DXFImporter, InsertBombsAreRefused)
{
    // A block that inserts itself passes the depth bound.
    const auto self = DrawBlock(Cat({Point(1, 1), Insert("B", 0, 0)}), Insert("B", 0, 0));
    EXPECT_EQ(self.status, kDXFStatusTooLarge);

    // Blocks of ten inserts of the level below, `levels` deep, over a leaf.
    const auto bombOf = [](const Groups& leaf, int levels) {
        // L0 holds the leaf and each further level inserts the one below ten times, so the leaf is
        // drawn ten to the power of levels times. The file stays small, growing by ten inserts a
        // level, while the drawing explodes.
        Groups blocks = Block("L0", 0, 0, leaf);
        for (int level = 1; level <= levels; ++level) {
            Groups body;
            for (int i = 0; i < 10; ++i) {
                body = Cat({body, Insert("L" + std::to_string(level - 1), i, 0)});
            }
            blocks = Cat({blocks, Block("L" + std::to_string(level), 0, 0, body)});
        }
        return velmor::test::SaveDrawing(velmor::test::Bytes(
            Cat({Section("BLOCKS", blocks),
                 Section("ENTITIES", Insert("L" + std::to_string(levels), 0, 0))})));
    };
    // The y values alternate between 0 and 1, so neighbouring vertices differ and the segments do
    // not lie on one straight line.
    std::vector<Vertex> many;
    many.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        many.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    }
    Groups tenLines;
    for (int i = 0; i < 10; ++i) {
        tenLines = Cat({tenLines, Line("0", 256, 0, i, 1, i)});
    }
    // Each passes a bound: 10^8 lines (records and copies), 10^6 lines in
    // 10^5 copies (items alone), 10^4 polylines of 1000 vertices (vertices
    // alone). The expansion is counted before it is done: refused with
    // nothing drawn.
    const struct
    {
        const char* name;
        QString path;
    } bombs[] = {
        {"records", bombOf(Line("0", 256, 0, 0, 1, 0), 8)},
        {"items", bombOf(tenLines, 5)},
        {"vertices", bombOf(LwPolyline(many, 0), 4)},
    };
    for (const auto& b : bombs) {
        SCOPED_TRACE(b.name);
        const auto bomb = velmor::test::ImportFile(b.path);
        EXPECT_EQ(bomb.status, kDXFStatusTooLarge);
        // The status alone would not show when the refusal came. Both counters at 0 prove that no
        // record was expanded before the limit was noticed.
        EXPECT_EQ(bomb.importer->GetExpandedRecordCount(), 0);
        EXPECT_EQ(bomb.importer->GetExpandedItemCount(), 0);
        EXPECT_TRUE(bomb.items.empty());
    }
    // Within the bounds, the same blocks draw every copy: 10^3 lines.
    const QString path = bombOf(Line("0", 256, 0, 0, 1, 0), 3);
    // The counterpart to the refusals: the same builder with three levels must draw in full, so
    // the limits are shown not to reject nesting as such.
    const auto within = velmor::test::ImportFile(path);
    EXPECT_EQ(within.status, kDXFStatusOk);
    EXPECT_EQ(within.items.size(), 1000u);

    // An array of 30000 by 30000 copies of an empty block ends too.
    const auto array = DrawBlock({}, Cat({Insert("B", 0, 0), {{70, "30000"}, {71, "30000"}}}));
    // The array asks for 900,000,000 copies although the block has no records. Copies must
    // therefore count by themselves, since a limit on records or items alone would stay at 0 while
    // the loop ran.
    EXPECT_EQ(array.status, kDXFStatusTooLarge);

    // The expansion asks the progress as it goes (it reads no groups):
    // Cancel ends it. 10^5 lines lie within the bounds.
    velmor::test::OwningList list;
    // Built by hand instead of through ImportFile, because the callback has to be set between Read
    // and ReadBody. The list is declared first and so outlives the importer that points to it.
    tDXFImporter importer(&list, bombOf(Line("0", 256, 0, 0, 1, 0), 5),
                          tFontSpec(0, QStringLiteral("Arial")), tDXFReader::kRecordFlat,
                          tDXFReader::kFormatDetect, 1.0, 0, 0, true);
    ASSERT_EQ(importer.Read(), kDXFStatusOk);
    // A non-zero return cancels. The callback gives one only after the first expanded record, so
    // the cancellation must fall inside the expansion and cannot come from the earlier reading of
    // groups.
    importer.SetProgressCallback(
        [](void* user, std::int64_t) {
            const auto& reader = *static_cast<const tDXFImporter*>(user);
            return reader.GetExpandedRecordCount() > 0 ? 1 : 0;
        },
        &importer, false);
    EXPECT_EQ(importer.ReadBody(), kDXFStatusCancelled);
    // The progress is asked at least once per stride of records, so a cancellation takes effect
    // within the first stride and not after all 100,000 lines.
    EXPECT_LE(importer.GetExpandedRecordCount(), tDXFImporter::kProgressStride);
}

// Blocks nested deeper than the drawing goes are refused before anything
// of them is drawn, however long the chain: the count of what an INSERT
// expands stops where the drawing would, so a chain of 100,000 links needs
// no more stack than one of 17.
TEST(DXFImporter, BlockChainsAreBoundByTheirDepth)
{
    // The rows stand on both sides of the limit: a chain of exactly the maximum depth draws its
    // one item, one link more is refused, and a very long chain must be refused just the same
    // instead of exhausting the stack.
    const struct
    {
        int links;
        std::int32_t status;
        std::size_t items;
    } cases[] = {
        {tDXFImporter::kMaxInsertDepth, kDXFStatusOk, 1},
        {tDXFImporter::kMaxInsertDepth + 1, kDXFStatusTooLarge, 0},
        {100'000, kDXFStatusTooLarge, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links);
        const auto run = velmor::test::ImportFile(
            velmor::test::SaveDrawing(velmor::test::DxfBlockChain(c.links).toStdString()));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.items.size(), c.items);
        // Refused before anything of it was expanded.
        EXPECT_EQ(run.importer->GetExpandedRecordCount() == 0, c.items == 0);
    }
}

TEST(DXFImporter, MInsertArraysDrawEveryCopy)
{
    // 2 rows by 3 columns, spaced 10 and 5 along the axes turned by 90
    // degrees: columns go up, rows to the left.
    const auto run = DrawBlock(
        Line("0", 256, 1, 1, 2, 1),
        Cat({Insert("B", 0, 0, 1, 1, 90), {{70, "3"}, {71, "2"}, {44, "10"}, {45, "5"}}}));
    ASSERT_EQ(run.items.size(), 6u);
    // The copies come row by row with the columns running fastest. The column step (10, 0) turned
    // by 90 degrees is (0, 10) and the row step (0, 5) is (-5, 0), so the second row starts at
    // (-5, 0). The spacing turns with the insert just as the block does.
    const double expected[6][2] = {{0, 0}, {0, 10}, {0, 20}, {-5, 0}, {-5, 10}, {-5, 20}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The block's line is one unit long along x; turned with the insert it points up, so its
        // end has the same x and a y greater by 1.
        ExpectPoints(run.items[i],
                     {expected[i][0], expected[i][1], expected[i][0], expected[i][1] + 1});
    }
}

TEST(DXFImporter, NonFiniteValuesMakeNoItem)
{
    const std::string nan = "nan";
    const std::string inf = "inf";
    // Some rows are non-finite as read, others only once scaled: 1e308 is a valid double, but
    // doubled it exceeds the largest one, about 1.8e308, and becomes infinite. A check made only
    // on the values of the file would miss those.
    const Groups cases[] = {
        Groups{{0, "LINE"}, {8, "0"}, {10, nan}, {20, "0"}, {11, "1"}, {21, "0"}},
        Groups{{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, inf}},
        Groups{{0, "CIRCLE"}, {8, "0"}, {10, "1e308"}, {20, "0"}, {40, "1"}},
        Groups{{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1e308"}, {50, "0"}, {51, "90"}},
        Groups{{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1e308"}, {1, "x"}},
        Groups{{0, "POINT"}, {8, "0"}, {10, inf}, {20, "0"}},
        LwPolyline({{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}}, 0),
    };
    for (const Groups& entity : cases) {
        SCOPED_TRACE(entity[0].second);
        // The factor 2 is what drives the 1e308 rows over the limit; with the default factor of 1
        // the scaled coordinates would stay finite.
        const auto run = Import(Section("ENTITIES", entity), {2.0, 0, 0, true});
        // A bad entity does not end the import. What is checked is that no coordinate in the list
        // is infinite or NaN, since a single one would spoil the extents of everything drawn with
        // it.
        EXPECT_EQ(run.status, 0);
        for (const DumpedItem& d : run.items) {
            for (const double v : d.points) {
                EXPECT_TRUE(std::isfinite(v)) << d.kind;
            }
        }
    }
}

TEST(DXFImporter, FullModeEntities)
{
    struct Case
    {
        const char* name;
        Groups entity;
        std::vector<std::string> kinds;
    };
    // In full mode a line or an arc is built from markers and a link that joins them, where flat
    // mode gives a single item. The order matters: the markers come first and the link last.
    // Circles and polylines are still one item, and a 3DFACE without a fourth corner becomes a
    // polyline.
    const Case cases[] = {
        {"line: hidden ends and a link",
         Line("0", 1, 0, 0, 1, 0),
         {"marker", "marker", "linkline"}},
        {"arc: hidden ends, centre and a link",
         Arc(0, 0, 1, 0, 90),
         {"marker", "marker", "marker", "linkarc"}},
        {"circle", Circle(0, 0, 1), {"circle"}},
        {"point", Point(1, 1), {"marker"}},
        {"closed POLYLINE", Polyline({{0, 0}, {1, 0}, {1, 1}}, 1), {"polyline"}},
        {"3DFACE of three corners",
         {{0, "3DFACE"},
          {8, "0"},
          {10, "0"},
          {20, "0"},
          {30, "0"},
          {11, "1"},
          {21, "0"},
          {31, "0"},
          {12, "0"},
          {22, "1"},
          {32, "0"}},
         {"polyline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions full;
        full.mode = tDXFReader::kRecordFull;
        const auto run = Import(Section("ENTITIES", c.entity), full);
        ASSERT_EQ(run.status, 0);
        std::vector<std::string> kinds;
        for (const DumpedItem& d : run.items) {
            kinds.push_back(d.kind);
            // Markers that only carry a link must be hidden, while the marker of a POINT is the
            // drawing itself. The last kind of the row tells them apart: it is a marker only in
            // the point row.
            if (d.kind == "marker" && c.kinds.back() != "marker") {
                EXPECT_FALSE(d.visible);
            }
        }
        EXPECT_EQ(kinds, c.kinds);
    }
    ImportOptions full;
    full.mode = tDXFReader::kRecordFull;
    const auto closed = Import(Section("ENTITIES", Polyline({{0, 0}, {1, 0}, {1, 1}}, 1)), full);
    ASSERT_EQ(closed.items.size(), 1u);
    // The closing flag is turned into a repeated first point, so three vertices make four points,
    // as for a closed LWPOLYLINE in flat mode.
    ExpectPoints(closed.items[0], {0, 0, 1, 0, 1, 1, 0, 0});
    const auto line = Import(Section("ENTITIES", Line("0", 1, 0, 0, 1, 0)), full);
    ASSERT_EQ(line.items.size(), 3u);
    // Item 2 is the link, the visible part of the line, so this is where the entity's colour has
    // to arrive.
    EXPECT_EQ(line.items[2].colour, kRed);
}

// Drawings written by ezdxf (see the fixtures' README).
velmor::test::Imported ImportFixture(const char* name)
{
    return velmor::test::ImportFile(velmor::test::FixtureDir(QStringLiteral("readers/dxf/faults"))
                                    + u'/' + QString::fromLatin1(name));
}

TEST(DXFImporter, CodePagesOfTheHeader)
{
    const auto cyrillic = ImportFixture("ezdxf__cp1251_R2000.dxf");
    // The file names its code page in the header, so the text and the layer name can both be
    // checked against known Cyrillic letters.
    ASSERT_EQ(cyrillic.status, 0);
    ASSERT_EQ(cyrillic.items.size(), 1u);
    EXPECT_EQ(cyrillic.items[0].text,
              QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430 \u2116 5"));
    EXPECT_EQ(QString::fromStdString(cyrillic.items[0].layer),
              QStringLiteral("\u0414\u043E\u0440\u043E\u0433\u0438"));

    struct Case
    {
        const char* codePage;
        std::string bytes;
        QString text;
    };
    // The same bytes mean different letters under each code page, and the name is matched without
    // regard to letter case, as the lower-case row shows. The Japanese page uses two bytes for a
    // character, so its four bytes give two characters.
    const Case cases[] = {
        {"ANSI_1253", "\xc1\xe8", QStringLiteral("\u0391\u03B8")},
        {"ansi_1250", "\x8a\xe8", QStringLiteral("\u0160\u010D")},
        {"ANSI_1254", "\xd0\xfe", QStringLiteral("\u011E\u015F")},
        {"ANSI_932", "\x93\xfa\x96\x7b", QStringLiteral("\u65E5\u672C")},
        {"DOS866", "\x8c\xae", QStringLiteral("\u041C\u043E")},
        {"DOS437", "\x82\x9b", QStringLiteral("\u00E9\u00A2")},
        {"MACINTOSH", "\x8a\xa5", QStringLiteral("\u00E4\u2022")},
        // Not known: Windows-1252, said nothing about.
        {"ANSI_9999", "\xc1\x80", QStringLiteral("\u00C1\u20AC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        const auto run = Import(
            Cat({Section("HEADER",
                         {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$DWGCODEPAGE"}, {3, c.codePage}}),
                 Section("ENTITIES", Text(c.bytes, 0, 0, 1, 0, 0, c.bytes))}));
        // An unknown code page must not fail the import, so the status is 0 in every row, the last
        // included.
        ASSERT_EQ(run.status, 0);
        ASSERT_EQ(run.items.size(), 1u);
        EXPECT_EQ(run.items[0].text, c.text);
        EXPECT_EQ(QString::fromStdString(run.items[0].layer), c.text);
    }
    // From AC1021 the texts are UTF-8 whatever the code page says.
    const auto utf8 = Import(Cat(
        {Section("HEADER", {{9, "$ACADVER"}, {1, "AC1021"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}}),
         Section("ENTITIES", Text("\xc3\xa4", 0, 0))}));
    ASSERT_EQ(utf8.items.size(), 1u);
    // Had the code page been applied, the two bytes would have come out as two Cyrillic characters
    // instead of one letter.
    EXPECT_EQ(utf8.items[0].text, QStringLiteral("\u00E4"));
}

TEST(DXFImporter, MirroredObjectCoordinates)
{
    const auto run = ImportFixture("ezdxf__extrusion_R2000.dxf");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.items.size(), 4u);
    EXPECT_EQ(run.items[0].kind, "circle");
    // An extrusion of (0, 0, -1) maps (x, y) to (-x, y), so these items lie at negative x.
    ExpectPoints(run.items[0], {-5, 5, 1});
    EXPECT_EQ(run.items[1].kind, "arc");
    // The mirrored arc is kept counter-clockwise: about the centre (-5, 5) it runs from 90
    // degrees, at (-5, 7), to 180 degrees, at (-7, 5).
    ExpectPoints(run.items[1], {-5, 7, -7, 5, -5, 5});
    EXPECT_EQ(run.items[2].kind, "polyline");
    ExpectPoints(run.items[2], {-1, 1, -2, 1, -2, 2, -1, 2, -1, 1});
    EXPECT_EQ(run.items[3].kind, "text");
    ExpectPoints(run.items[3], {-3, 4});
    // Mirroring turns the direction of a text along x by half a turn. The cosine is compared
    // because pi and -pi describe the same direction.
    EXPECT_NEAR(std::cos(run.items[3].yaw), -1.0, 1e-12);

    // The same circle in a block, and the block inserted mirrored.
    const Groups down = {{210, "0"}, {220, "0"}, {230, "-1"}};
    const auto inBlock = DrawBlock(Cat({Circle(5, 5, 1), down}), Insert("B", 0, 0));
    ASSERT_EQ(inBlock.items.size(), 1u);
    // The circle's own extrusion is applied before the block is placed: (5, 5) becomes (-5, 5),
    // and taking off the base (1, 1) gives (-6, 4).
    ExpectPoints(inBlock.items[0], {-6, 4, 1});
    const auto mirroredInsert = DrawBlock(Circle(5, 5, 1), Cat({Insert("B", 10, 0), down}));
    ASSERT_EQ(mirroredInsert.items.size(), 1u);
    // Here the insert is mirrored, so its extrusion comes last: (5, 5) less the base is (4, 4),
    // moved by the insertion point it is (14, 4), and mirrored it is (-14, 4). Mirroring before
    // the move would give x = 6 instead.
    ExpectPoints(mirroredInsert.items[0], {-14, 4, 1});
}

TEST(DXFImporter, PolyfaceMeshesDrawTheirVisibleEdges)
{
    // ezdxf reads two faces, (1 2 3) and (1 3 4), over four positions.
    const auto run = ImportFixture("ezdxf__polyface_R12.dxf");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.items.size(), 2u);
    // Both faces are closed triangles, so the first corner is repeated, and they share the edge
    // from (10, 10) to (20, 20), which each draws for itself.
    ExpectPoints(run.items[0], {10, 10, 20, 10, 20, 20, 10, 10});
    ExpectPoints(run.items[1], {10, 10, 20, 20, 10, 20, 10, 10});

    // A hidden edge (negative number) splits the outline; a face naming a
    // position the mesh has not draws nothing.
    const auto vertex = [](double x, double y) {
        return Groups{{0, "VERTEX"}, {8, "0"}, {10, Num(x)}, {20, Num(y)}, {70, "192"}};
    };
    const auto face = [](int a, int b, int c) {
        return Groups{{0, "VERTEX"},
                      {8, "0"},
                      {10, "0"},
                      {20, "0"},
                      {70, "128"},
                      {71, std::to_string(a)},
                      {72, std::to_string(b)},
                      {73, std::to_string(c)}};
    };
    // In the face (1, -2, 3) the minus hides the edge from position 2 to 3. The visible edges, 3
    // to 1 and 1 to 2, meet at position 1 and form one open line: (4, 4), (0, 0), (4, 0). The
    // second face asks for position 9 of three and is dropped whole, which leaves one item.
    const auto hidden =
        Import(Section("ENTITIES", Cat({{{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}},
                                        vertex(0, 0),
                                        vertex(4, 0),
                                        vertex(4, 4),
                                        face(1, -2, 3),
                                        face(1, 2, 9),
                                        {{0, "SEQEND"}, {8, "0"}}})));
    ASSERT_EQ(hidden.items.size(), 1u);
    ExpectPoints(hidden.items[0], {4, 4, 0, 0, 4, 0});
}

// A polygon mesh of M rows of N vertices draws its grid: every row and
// every column, closed where flag 1 (M) or 32 (N) closes the mesh. Its
// vertices are in world coordinates, whatever extrusion it carries, drawn
// alone or in a block.
TEST(DXFImporter, PolygonMeshesDrawTheirGrid)
{
    // Builds the bare records without a section, because one case has to place them inside a
    // block. Group 70 value 16 marks a polygon mesh, 71 is the number of rows M and 72 the number
    // of vertices N in each. The vertices follow row by row.
    const auto meshRecords = [](int flags, int m, int n, const std::vector<Vertex>& vertices,
                                bool downward = false) {
        Groups g = {{0, "POLYLINE"},
                    {8, "0"},
                    {66, "1"},
                    {70, std::to_string(flags)},
                    {71, std::to_string(m)},
                    {72, std::to_string(n)}};
        if (downward) {
            g.insert(g.end(), {{210, "0"}, {220, "0"}, {230, "-1"}});
        }
        for (const Vertex& v : vertices) {
            g.insert(g.end(),
                     {{0, "VERTEX"}, {8, "0"}, {10, Num(v.x)}, {20, Num(v.y)}, {70, "64"}});
        }
        g.insert(g.end(), {{0, "SEQEND"}, {8, "0"}});
        return g;
    };
    const auto mesh = [&](int flags, int m, int n, const std::vector<Vertex>& vertices,
                          bool downward = false) {
        return Section("ENTITIES", meshRecords(flags, m, n, vertices, downward));
    };
    // Both meshes have six vertices but different shapes, so that mixing up M and N would give
    // other lines and not pass unnoticed.
    const std::vector<Vertex> twoByThree = {{0, 0}, {1, 0}, {2, 0}, {0, 5}, {1, 5}, {2, 5}};
    const std::vector<Vertex> threeByTwo = {{0, 0}, {1, 0}, {0, 5}, {1, 5}, {0, 9}, {1, 9}};
    // The rows come first and then the columns: 2 by 3 gives two lines of three points and three
    // of two. A closed direction repeats the first point of its lines only, as in the column (0,
    // 0), (0, 5), (0, 9), (0, 0). With five vertices for 3 by 2, the half-filled third row is left
    // out and a 2 by 2 grid remains. The downward rows expect the same coordinates as the upward
    // one, since a mirrored x would be wrong for world coordinates.
    const struct
    {
        const char* name;
        Groups groups;
        std::vector<std::vector<double>> lines;
    } cases[] = {
        {"open, 2 by 3",
         mesh(16, 2, 3, twoByThree),
         {{0, 0, 1, 0, 2, 0}, {0, 5, 1, 5, 2, 5}, {0, 0, 0, 5}, {1, 0, 1, 5}, {2, 0, 2, 5}}},
        {"rows closed, 2 by 3",
         mesh(16 + 32, 2, 3, twoByThree),
         {{0, 0, 1, 0, 2, 0, 0, 0},
          {0, 5, 1, 5, 2, 5, 0, 5},
          {0, 0, 0, 5},
          {1, 0, 1, 5},
          {2, 0, 2, 5}}},
        {"columns closed, 3 by 2",
         mesh(16 + 1, 3, 2, threeByTwo),
         {{0, 0, 1, 0},
          {0, 5, 1, 5},
          {0, 9, 1, 9},
          {0, 0, 0, 5, 0, 9, 0, 0},
          {1, 0, 1, 5, 1, 9, 1, 0}}},
        {"a row short: the whole rows",
         mesh(16, 3, 2, {{0, 0}, {1, 0}, {0, 5}, {1, 5}, {0, 9}}),
         {{0, 0, 1, 0}, {0, 5, 1, 5}, {0, 0, 0, 5}, {1, 0, 1, 5}}},
        {"extruded downward, 2 by 3",
         mesh(16, 2, 3, twoByThree, true),
         {{0, 0, 1, 0, 2, 0}, {0, 5, 1, 5, 2, 5}, {0, 0, 0, 5}, {1, 0, 1, 5}, {2, 0, 2, 5}}},
        {"in a block, extruded downward, 2 by 3",
         Cat({Section("BLOCKS", Block("M", 0, 0, meshRecords(16, 2, 3, twoByThree, true))),
              Section("ENTITIES", Insert("M", 0, 0))}),
         {{0, 0, 1, 0, 2, 0}, {0, 5, 1, 5, 2, 5}, {0, 0, 0, 5}, {1, 0, 1, 5}, {2, 0, 2, 5}}},
    };
    // The record mode decides how lines and arcs are built, but a mesh must give the same line
    // strings in both modes.
    for (const std::int32_t mode : {tDXFReader::kRecordFlat, tDXFReader::kRecordFull}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name)
                         + (mode == tDXFReader::kRecordFlat ? " flat" : " full"));
            const auto run = Import(c.groups, ImportOptions{.mode = mode});
            ASSERT_EQ(run.status, 0);
            ASSERT_EQ(run.items.size(), c.lines.size());
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                EXPECT_EQ(run.items[i].kind, "linestring");
                ExpectPoints(run.items[i], c.lines[i]);
            }
        }
    }
}

TEST(DXFImporter, EntityColoursOfPolylinesSolidsAndTraces)
{
    const auto run = ImportFixture("ezdxf__colours_R2000.dxf");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.items.size(), 4u);
    const tColor yellow = tColor::FromPalette(10);
    // The first three items keep the yellow of their entity even though they become outlines; the
    // fourth has no number of its own and shows what the layer would have given.
    EXPECT_EQ(run.items[0].colour, yellow);
    EXPECT_EQ(run.items[1].colour, yellow);
    EXPECT_EQ(run.items[2].colour, yellow);
    EXPECT_EQ(run.items[3].colour, kRed);  // by layer
}

TEST(DXFImporter, BlocksOfEzdxf)
{
    // INSERT "a" of BLOCK "A", then a MINSERT of 2 rows by 3 columns.
    const auto run = ImportFixture("ezdxf__blocks_R12.dxf");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.items.size(), 7u);
    ExpectPoints(run.items[0], {100, 0, 101, 0});
    // The unrotated counterpart of the array test: columns 10 apart along x run fastest, then the
    // second row 5 higher. Item 0 belongs to the plain insert at (100, 0), hence the offset of one
    // in the loop.
    const double at[6][2] = {{0, 0}, {10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectPoints(run.items[i + 1], {at[i][0], at[i][1], at[i][0] + 1, at[i][1]});
    }
}

}  // namespace
