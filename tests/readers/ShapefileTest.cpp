// The shapefile reader and importer on .shp bytes built from the format's
// tables, and on shapefiles written by other programs compared with what
// shapelib's shpdump reads (tests/fixtures/readers/shp/README.md).
#include "ItemDump.h"
#include "ShpBuilder.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "readers/shape/ShapefileImporter.h"
#include "readers/shape/ShapefileReader.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using velmor::test::Doubles;
using velmor::test::Ints;
using velmor::test::kBox;
using velmor::test::PolyContent;
using velmor::test::Save;
using velmor::test::ShpBuilder;

// One callback: its name, the points (x, y, and z, m for the z kinds) and
// the part starts.
struct Shape
{
    std::string callback;
    std::vector<double> values;
    std::vector<std::int32_t> parts;
};

// Overrides the reader's callbacks and copies each shape out, so that the tests can compare them
// after ReadAll. Measured shapes without z (PointM, PolyLineM) arrive in the plain callbacks,
// without their measure.
class Recorder : public tShapefileReader
{
public:
    using tShapefileReader::tShapefileReader;
    std::vector<Shape> shapes;
    int progressCalls = 0;
    // -1 matches no count, so by default nothing stops. An answer of 1 cancels with a status; 2
    // also ends the reading but leaves the status 0.
    std::int32_t stopAfter = -1;
    std::int32_t stopAnswer = 1;

protected:
    std::int32_t OnProgress(std::int64_t) override
    {
        // Counts from 1 and gives the stop answer at one question only; later ones would get 0
        // again.
        return ++progressCalls == stopAfter ? stopAnswer : 0;
    }
    void OnPointShape(const tShapePoint2& p) override
    {
        shapes.push_back({"Point", {p.x, p.y}, {}});
    }
    void OnMultiPointShape(tShapePoint2* p, std::int32_t n) override
    {
        shapes.push_back({"MultiPoint", Flat(p, n), {}});
    }
    void OnPolylineShape(tShapePoint2* p,
                         std::int32_t n,
                         const std::int32_t* s,
                         std::int32_t k) override
    {
        // The braces build the vector from the pointer range s .. s + k: k part starts, each an
        // index into the points.
        shapes.push_back({"Polyline", Flat(p, n), {s, s + k}});
    }
    void OnPolygonShape(tShapePoint2* p,
                        std::int32_t n,
                        const std::int32_t* s,
                        std::int32_t k) override
    {
        shapes.push_back({"Polygon", Flat(p, n), {s, s + k}});
    }
    void OnPointZShape(double x, double y, double z, double m) override
    {
        shapes.push_back({"PointZ", {x, y, z, m}, {}});
    }
    void OnPolylineZShape(tShapePoint4* p,
                          std::int32_t n,
                          const std::int32_t* s,
                          std::int32_t k) override
    {
        shapes.push_back({"PolylineZ", Flat(p, n), {s, s + k}});
    }
    void OnPolygonZShape(tShapePoint4* p,
                         std::int32_t n,
                         const std::int32_t* s,
                         std::int32_t k) override
    {
        shapes.push_back({"PolygonZ", Flat(p, n), {s, s + k}});
    }
    void OnMultiPointZShape(tShapePoint4* p, std::int32_t n) override
    {
        shapes.push_back({"MultiPointZ", Flat(p, n), {}});
    }

private:
    // Lays the points out one after another, two values a point here and four in the overload for
    // z shapes; RecordsMatchShpdump counts on this stride.
    static std::vector<double> Flat(const tShapePoint2* p, std::int32_t n)
    {
        std::vector<double> v;
        for (std::int32_t i = 0; i < n; ++i) {
            v.insert(v.end(), {p[i].x, p[i].y});
        }
        return v;
    }
    static std::vector<double> Flat(const tShapePoint4* p, std::int32_t n)
    {
        std::vector<double> v;
        for (std::int32_t i = 0; i < n; ++i) {
            v.insert(v.end(), {p[i].x, p[i].y, p[i].z, p[i].m});
        }
        return v;
    }
};

// valid and status are kept apart because they differ: a file of version 999 is not valid, yet its
// records are read with status 0.
struct Outcome
{
    bool valid = false;
    std::int32_t status = 0;
    std::vector<Shape> shapes;
};

// Saves the bytes as a file and reads it in one go. The shapes are copied out because the reader
// ends with the function.
Outcome ReadBytes(const std::string& bytes, bool mapped = true)
{
    Recorder reader(Save(bytes), mapped, 7);
    Outcome out;
    out.valid = reader.IsValid();
    out.status = reader.ReadAll();
    out.shapes = reader.shapes;
    return out;
}

TEST(ShapefileReader, Records)
{
    // Lengths in the format are counted in words of 2 bytes. This content is 4 + 16 bytes, 10
    // words.
    const std::string point = Ints({1}) + Doubles({1, 2});
    // One part and two points: 22 + 2 * 1 + 8 * 2 = 40 words, the type, box and counts making up
    // the 22.
    const std::string polyline = PolyContent(3, {0}, {0, 0, 1, 1});
    // shapes lists the callbacks expected, in file order; a record that is skipped leaves no trace
    // in it.
    struct Case
    {
        const char* name;
        std::string bytes;
        bool valid;
        std::int32_t status;
        std::vector<Shape> shapes;
    };
    // A file header is 50 words and a record header 4, so 64 ends the file after one point of 10
    // words, and 51 is the least valid length. In the z kinds blocks follow the points: a range of
    // two values, then one value a point, first for z, then for the measure; 5, 6, 5, 6, 7, 8, 7,
    // 8 gives z 5 and 6 and measures 7 and 8. An absent measure is reported as 0. A bad record is
    // dropped whole and the status stays 0.
    const Case cases[] = {
        {"points",
         ShpBuilder(1).Record(point).Record(point).Bytes(),
         true,
         0,
         {{"Point", {1, 2}, {}}, {"Point", {1, 2}, {}}}},
        {"version 999: not valid, still read",
         ShpBuilder(1, 999).Record(point).Bytes(),
         false,
         0,
         {{"Point", {1, 2}, {}}}},
        {"a point of content length 4 is skipped",
         ShpBuilder(1).Record(point, 4).Raw("").Bytes(),
         true,
         0,
         {}},
        {"a null record between two polylines",
         ShpBuilder(3).Record(polyline).Record(Ints({0})).Record(polyline).Bytes(),
         true,
         0,
         {{"Polyline", {0, 0, 1, 1}, {0}}, {"Polyline", {0, 0, 1, 1}, {0}}}},
        {"PointM: the measure shifts nothing",
         ShpBuilder(21)
             .Record(Ints({21}) + Doubles({1, 2, 9}))
             .Record(Ints({21}) + Doubles({3, 4, 9}))
             .Bytes(),
         true,
         0,
         {{"Point", {1, 2}, {}}, {"Point", {3, 4}, {}}}},
        // Mended: a PointZ without a measure (14 words) no longer eats the
        // next record's header.
        {"PointZ without a measure",
         ShpBuilder(11)
             .Record(Ints({11}) + Doubles({1, 2, 3}))
             .Record(Ints({11}) + Doubles({4, 5, 6, 7}))
             .Bytes(),
         true,
         0,
         {{"PointZ", {1, 2, 3, 0}, {}}, {"PointZ", {4, 5, 6, 7}, {}}}},
        {"PolyLineM without measures (22 + 2p + 8n words)",
         ShpBuilder(23)
             .Record(PolyContent(23, {0}, {0, 0, 1, 1}))
             .Record(PolyContent(23, {0}, {2, 2, 3, 3}))
             .Bytes(),
         true,
         0,
         {{"Polyline", {0, 0, 1, 1}, {0}}, {"Polyline", {2, 2, 3, 3}, {0}}}},
        {"PolyLineZ with z and measures",
         ShpBuilder(13)
             .Record(PolyContent(13, {0}, {0, 0, 1, 1}, Doubles({5, 6, 5, 6, 7, 8, 7, 8})))
             .Bytes(),
         true,
         0,
         {{"PolylineZ", {0, 0, 5, 7, 1, 1, 6, 8}, {0}}}},
        {"MultiPointZ without measures",
         ShpBuilder(18)
             .Record(Ints({18}) + kBox + Ints({2}) + Doubles({0, 0, 1, 1, 5, 6, 5, 6}))
             .Bytes(),
         true,
         0,
         {{"MultiPointZ", {0, 0, 5, 0, 1, 1, 6, 0}, {}}}},
        {"polygon of two rings",
         ShpBuilder(5).Record(PolyContent(5, {0, 2}, {0, 0, 1, 0, 5, 5, 6, 5})).Bytes(),
         true,
         0,
         {{"Polygon", {0, 0, 1, 0, 5, 5, 6, 5}, {0, 2}}}},
        // Mended: counts and part starts are checked against the record.
        {"a point count past the content: skipped, the next is read",
         ShpBuilder(3)
             .Record(Ints({3}) + kBox + Ints({1, 1000}) + Ints({0}) + Doubles({0, 0, 1, 1}))
             .Record(polyline)
             .Bytes(),
         true,
         0,
         {{"Polyline", {0, 0, 1, 1}, {0}}}},
        {"a negative part count",
         ShpBuilder(3)
             .Record(Ints({3}) + kBox + Ints({-1, 2}) + Doubles({0, 0, 1, 1, 2, 2}))
             .Bytes(),
         true,
         0,
         {}},
        {"first part start not 0",
         ShpBuilder(3).Record(PolyContent(3, {1}, {0, 0, 1, 1})).Bytes(),
         true,
         0,
         {}},
        {"decreasing part starts",
         ShpBuilder(3).Record(PolyContent(3, {0, 2, 1}, {0, 0, 1, 1, 2, 2})).Bytes(),
         true,
         0,
         {}},
        {"a part start at the point count",
         ShpBuilder(3).Record(PolyContent(3, {0, 2}, {0, 0, 1, 1})).Bytes(),
         true,
         0,
         {}},
        {"a record of another type is passed over",
         ShpBuilder(3)
             .Record(Ints({1}) + Doubles({1, 2}) + std::string(84, '\0'))
             .Record(polyline)
             .Bytes(),
         true,
         0,
         {{"Polyline", {0, 0, 1, 1}, {0}}}},
        {"a length past the end: the record is cut, nothing read past it",
         ShpBuilder(3).Record(polyline).Record(polyline, 0x7FFFFFFF).Bytes(),
         true,
         0,
         {{"Polyline", {0, 0, 1, 1}, {0}}, {"Polyline", {0, 0, 1, 1}, {0}}}},
        {"a header length short of the records",
         ShpBuilder(1).Record(point).Record(point).Bytes(64),
         true,
         0,
         {{"Point", {1, 2}, {}}}},
        {"MultiPatch is unsupported",
         ShpBuilder(31).Record(point).Bytes(),
         false,
         kShapeStatusUnsupported,
         {}},
        {"an unknown type",
         ShpBuilder(2).Record(point).Bytes(),
         false,
         kShapeStatusUnsupported,
         {}},
        {"no records: a length of 50 words is not valid", ShpBuilder(1).Bytes(), false, 0, {}},
        {"no records, a length of 51 words", ShpBuilder(1).Raw("xx").Bytes(), true, 0, {}},
        {"bytes cut inside a record header",
         ShpBuilder(1).Record(point).Bytes() + std::string(3, '\0'),
         true,
         0,
         {{"Point", {1, 2}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of access have to give the same callbacks for the same bytes.
        for (const bool mapped : {true, false}) {
            const Outcome out = ReadBytes(c.bytes, mapped);
            EXPECT_EQ(out.valid, c.valid);
            EXPECT_EQ(out.status, c.status);
            // An ASSERT, because the loop below indexes both lists by the same i.
            ASSERT_EQ(out.shapes.size(), c.shapes.size());
            for (std::size_t i = 0; i < c.shapes.size(); ++i) {
                EXPECT_EQ(out.shapes[i].callback, c.shapes[i].callback);
                // Equality is exact: the doubles are only copied from the file, not computed.
                EXPECT_EQ(out.shapes[i].values, c.shapes[i].values);
                EXPECT_EQ(out.shapes[i].parts, c.shapes[i].parts);
            }
        }
    }
}

TEST(ShapefileReader, FilesThatAreNotThere)
{
    // A file that does not exist has no status of its own: ReadAll answers as for an unsupported
    // type.
    Recorder missing(QStringLiteral("/nonexistent/x.shp"), true, 4096);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.ReadAll(), kShapeStatusUnsupported);
    // 60 bytes are less than the 100 of the file header.
    const Outcome shortHeader = ReadBytes(ShpBuilder(1).Bytes().substr(0, 60));
    EXPECT_FALSE(shortHeader.valid);
}

TEST(ShapefileReader, ProgressStops)
{
    const std::string point = Ints({1}) + Doubles({1, 2});
    const std::string bytes = ShpBuilder(1).Record(point).Record(point).Record(point).Bytes();
    // Two shapes are delivered by the second question, whatever the answer. Only 1 is reported as
    // a cancel; 2 ends the reading as if the file were done.
    for (const std::int32_t answer : {1, 2}) {
        Recorder reader(Save(bytes), true, 4096);
        reader.stopAfter = 2;
        reader.stopAnswer = answer;
        EXPECT_EQ(reader.ReadAll(), answer == 1 ? kShapeStatusCancelled : 0);
        EXPECT_EQ(reader.shapes.size(), 2u);
    }
}

// shpdump's shapes: vertex and part counts and the vertices (x, y, z, m).
struct DumpShape
{
    std::string type;
    int vertices = 0;
    int parts = 0;
    std::vector<double> values;
};

// Parses shpdump's text: a Shape line opens an entry with its type and counts, and each vertex
// line after it appends its numbers to the newest entry. A file that cannot be opened gives an
// empty list, which then fails the comparison of sizes for a file with shapes.
std::vector<DumpShape> ReadDump(const QString& path)
{
    QFile file(path);
    std::vector<DumpShape> out;
    if (!file.open(QIODevice::ReadOnly)) {
        return out;
    }
    static const QRegularExpression head(
        QStringLiteral("^Shape:\\d+ \\((\\w+)\\)\\s+nVertices=(\\d+), nParts=(\\d+)"));
    // Blanks, an optional + and then the text between parentheses; the numbers in it are split
    // afterwards, as their count differs between files.
    static const QRegularExpression vertex(QStringLiteral("^\\s+(?:\\+\\s+)?\\(([^)]*)\\)"));
    QTextStream in(&file);
    bool inBounds = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const auto h = head.match(line);
        if (h.hasMatch()) {
            out.push_back(
                {h.captured(1).toStdString(), h.captured(2).toInt(), h.captured(3).toInt(), {}});
            // Set at the first shape and kept, so that vertex-like lines ahead of it are passed
            // over.
            inBounds = true;
            continue;
        }
        // The box of a shape is printed as coordinates too and must not be counted as vertices.
        if (line.contains(QStringLiteral("Bounds:"))
            || line.startsWith(QStringLiteral("      to"))) {
            continue;
        }
        const auto v = vertex.match(line);
        if (v.hasMatch() && !out.empty() && inBounds) {
            for (const QString& n : v.captured(1).split(u',')) {
                out.back().values.push_back(n.trimmed().toDouble());
            }
        }
    }
    return out;
}

// The tolerance is 1e-12 of b, but not below 1e-12 itself: for 500000 a difference of 5e-7 passes,
// for 0 one of 1e-12. The dump's decimal text need not hold all the digits of a double.
bool NearValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

TEST(ShapefileCorpus, RecordsMatchShpdump)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/shp")));
    const QStringList files = dir.entryList({QStringLiteral("*.shp")}, QDir::Files);
    // Guards against a fixture folder that is missing or thinned out, with which the loop could
    // pass without testing anything.
    ASSERT_GE(files.size(), 29);
    // Shapes compared with a dump, over all files; the bound at the end shows that the comparison
    // took place.
    int compared = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        Recorder reader(dir.filePath(name), true, 4096);
        const std::int32_t status = reader.ReadAll();
        if (name.contains(QStringLiteral("multipatch"))) {
            EXPECT_EQ(status, kShapeStatusUnsupported);
            continue;
        }
        // An empty file's length, 50 words, is not above 50.
        EXPECT_EQ(reader.IsValid(), !name.contains(QStringLiteral("empty")));
        EXPECT_EQ(status, 0);
        if (name.contains(QStringLiteral("3dpoints"))) {
            // shpdump follows a stale .shx (8 records, entries 5 and 6
            // misplaced); the .shp holds 22 PointZ in file order.
            EXPECT_EQ(reader.shapes.size(), 22u);
            continue;
        }
        if (name.contains(QStringLiteral("latin1"))) {
            // No .shx: shpdump cannot open it; one polygon here.
            ASSERT_EQ(reader.shapes.size(), 1u);
            EXPECT_EQ(reader.shapes[0].callback, "Polygon");
            continue;
        }
        // The dump stands beside the file under its full name, as in a.shp.shpdump.txt.
        std::vector<DumpShape> dump = ReadDump(dir.filePath(name + QStringLiteral(".shpdump.txt")));
        // Null shapes make no callback.
        std::erase_if(dump, [](const DumpShape& d) { return d.type == "NullShape"; });
        ASSERT_EQ(reader.shapes.size(), dump.size());
        for (std::size_t i = 0; i < dump.size(); ++i) {
            SCOPED_TRACE(i);
            const Shape& ours = reader.shapes[i];
            const DumpShape& theirs = dump[i];
            // Only the callbacks that end in Z carry z and measure, so the last letter gives the
            // number of values a point.
            const bool z = ours.callback.back() == 'Z';
            const std::size_t stride = z ? 4 : 2;
            ASSERT_EQ(static_cast<int>(ours.values.size() / stride), theirs.vertices);
            // Where shpdump counts no parts there is nothing to compare; the point and multi-point
            // callbacks record none.
            if (theirs.parts > 0) {
                EXPECT_EQ(static_cast<int>(ours.parts.size()), theirs.parts);
            }
            // shpdump prints x, y, z and m when the file has measures.
            const std::size_t their =
                theirs.values.size() / static_cast<std::size_t>(theirs.vertices);
            for (int k = 0; k < theirs.vertices; ++k) {
                // Compares as many values as both sides have; a measure that the dump leaves out
                // is not checked.
                for (std::size_t c = 0; c < std::min(stride, their); ++c) {
                    if (!z && c >= 2) {
                        break;
                    }
                    // Each side has its own stride: with four values here and three in the dump,
                    // the y of vertex 2 is at 2 * 4 + 1 = 9 and 2 * 3 + 1 = 7.
                    const double a = ours.values[static_cast<std::size_t>(k) * stride + c];
                    const double b = theirs.values[static_cast<std::size_t>(k) * their + c];
                    if (c == 3 && b < -1e38) {
                        continue;  // shpdump's "no measure"
                    }
                    EXPECT_TRUE(NearValue(a, b)) << k << "." << c << ": " << a << " vs " << b;
                }
            }
            ++compared;
        }
        if (name.contains(QStringLiteral("__pz."))) {
            EXPECT_EQ(reader.shapes.size(), 2u);
        }
        if (name.contains(QStringLiteral("masspntz"))) {
            EXPECT_EQ(reader.shapes.size(), 815u);
        }
        if (name.contains(QStringLiteral("corrupt_too_long"))) {
            EXPECT_EQ(reader.shapes.size(), 10u);
        }
    }
    EXPECT_GE(compared, 1300);
}

// The loader's routing of the z shapes to the flat callbacks.
class FlatImporter : public tShapefileImporter
{
public:
    using tShapefileImporter::tShapefileImporter;

protected:
    // tShapefileImporter itself makes nothing of z shapes, so each is passed to a flat callback
    // without z and measure.
    void OnPointZShape(double x, double y, double, double) override { OnPointShape({x, y}); }
    void OnPolylineZShape(tShapePoint4* p,
                          std::int32_t n,
                          const std::int32_t* s,
                          std::int32_t k) override
    {
        Route(p, n, s, k);
    }
    // Polygons go to the polyline callback as well; each ring of two points or more becomes a line
    // string either way.
    void OnPolygonZShape(tShapePoint4* p,
                         std::int32_t n,
                         const std::int32_t* s,
                         std::int32_t k) override
    {
        Route(p, n, s, k);
    }
    // A multi-point has no parts, so it cannot go through Route and is flattened here.
    void OnMultiPointZShape(tShapePoint4* p, std::int32_t n) override
    {
        std::vector<tShapePoint2> flat(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            flat[static_cast<std::size_t>(i)] = {p[i].x, p[i].y};
        }
        OnMultiPointShape(flat.data(), n);
    }

private:
    // Copies x and y into a new array, as the flat callbacks take adjacent pairs; part starts are
    // indices of points and stay right without change. The copy lives until the call returns.
    void Route(tShapePoint4* p, std::int32_t n, const std::int32_t* s, std::int32_t k)
    {
        std::vector<tShapePoint2> flat(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            flat[static_cast<std::size_t>(i)] = {p[i].x, p[i].y};
        }
        OnPolylineShape(flat.data(), n, s, k);
    }
};

// One import, finished when the constructor returns. The list and the styles stand before the
// importer because it is given pointers to them: members are destroyed in reverse order, so the
// importer goes first.
struct Import
{
    velmor::test::OwningList list;
    tLineStyle line;
    tMarkerStyle point;
    std::unique_ptr<tShapefileImporter> importer;
    std::int32_t status = 0;
    std::vector<velmor::test::DumpedItem> items;

    // factor scales the coordinates, north and east shift y and x, and axes false turns the signs
    // of the scaled values. flat picks the importer that also takes z shapes.
    Import(const QString& path,
           double factor,
           double north,
           double east,
           bool axes,
           bool flat = false)
    {
        importer = flat ? std::make_unique<FlatImporter>(path, &point, &line, &list,
                                                         QStringLiteral("shapes"), true, 4096,
                                                         factor, north, east, axes)
                        : std::make_unique<tShapefileImporter>(path, &point, &line, &list,
                                                               QStringLiteral("shapes"), true, 4096,
                                                               factor, north, east, axes);
        status = importer->ReadAll();
        items = velmor::test::DumpItems(list);
    }
};

TEST(ShapefileImporter, Items)
{
    const std::string point = Ints({1}) + Doubles({1, 1});
    struct Case
    {
        const char* name;
        std::string bytes;
        double factor;
        double north;
        double east;
        bool axes;
        std::vector<std::string> kinds;
        std::vector<double> points;  // of the first item
    };
    // The second case works out as 20 - 2 * 1 = 18 for x and 10 - 2 * 1 = 8 for y: with axes clear
    // the scaled value is subtracted from the shift. Part starts 0 and 1 leave the point (9, 9)
    // alone in its part, too few for a line, so the first item begins at (0, 0). An infinite
    // coordinate gives no item and no error.
    const Case cases[] = {
        {"as they stand", ShpBuilder(1).Record(point).Bytes(), 1, 0, 0, true, {"symbol"}, {1, 1}},
        {"axes clear, factor 2, shifts",
         ShpBuilder(1).Record(point).Bytes(),
         2,
         10,
         20,
         false,
         {"symbol"},
         {18, 8}},
        {"polygon of two rings: two line strings",
         ShpBuilder(5).Record(PolyContent(5, {0, 2}, {0, 0, 1, 0, 5, 5, 6, 5})).Bytes(),
         1,
         0,
         0,
         true,
         {"linestring", "linestring"},
         {0, 0, 1, 0}},
        {"a part of one point is dropped",
         ShpBuilder(3).Record(PolyContent(3, {0, 1}, {9, 9, 0, 0, 1, 0})).Bytes(),
         1,
         0,
         0,
         true,
         {"linestring"},
         {0, 0, 1, 0}},
        {"multipoint: a symbol per point",
         ShpBuilder(8).Record(Ints({8}) + kBox + Ints({2}) + Doubles({0, 0, 1, 1})).Bytes(),
         1,
         0,
         0,
         true,
         {"symbol", "symbol"},
         {0, 0}},
        {"non-finite points make nothing",
         ShpBuilder(1)
             .Record(Ints({1}) + Doubles({std::numeric_limits<double>::infinity(), 0}))
             .Bytes(),
         1,
         0,
         0,
         true,
         {},
         {}},
        {"z shapes make nothing here",
         ShpBuilder(11).Record(Ints({11}) + Doubles({1, 2, 3, 4})).Bytes(),
         1,
         0,
         0,
         true,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Import run(Save(c.bytes), c.factor, c.north, c.east, c.axes);
        EXPECT_EQ(run.status, 0);
        std::vector<std::string> kinds;
        for (const auto& d : run.items) {
            kinds.push_back(d.kind);
            EXPECT_EQ(d.layer, "shapes");
        }
        EXPECT_EQ(kinds, c.kinds);
        if (!c.points.empty()) {
            // Checked first, since items[0] of an empty list would be undefined.
            ASSERT_FALSE(run.items.empty());
            EXPECT_EQ(run.items[0].points, c.points);
        }
    }
}

TEST(ShapefileImporter, BoundsAndScale)
{
    // Without a file the bounds are 1e308, for the minimum as well as the maximum, so a caller can
    // tell them from real coordinates.
    Import unread(QStringLiteral("/nonexistent/x.shp"), 1, 0, 0, true);
    EXPECT_EQ(unread.importer->GetWorldMin().x, 1e308);
    EXPECT_EQ(unread.importer->GetWorldMax().y, 1e308);
    // No record is needed: the bounds come from the file header, here 10 times the factor 2.
    Import run(Save(ShpBuilder(1).Bytes()), 2, 0, 0, true);
    EXPECT_EQ(run.importer->GetWorldMax().x, 20.0);
    // 1e308 is not taken as a factor and the old one stays.
    run.importer->SetScale(1e308);
    EXPECT_EQ(run.importer->GetScale(), 2.0);
    run.importer->SetScale(3.0);
    EXPECT_EQ(run.importer->GetScale(), 3.0);
}

// A record may hold millions of points, and the progress is the only
// chance the interface thread gets while it is worked: each pass over the
// points (reading the bytes, parsing, placing them in the world, making the
// items) asks it again every kPointsPerAsk points. A stop answered within
// the record drops it there, in whichever pass: the pass leaves off, no
// line is made and no symbol after the stop, and nothing is asked again.
TEST(ShapefileImporter, ARecordOfManyPointsAsksTheProgressAsItGoes)
{
    // Four full slices and 17 points more, so that each pass also has a short remainder.
    constexpr std::int64_t kPoints = 4 * tShapefileReader::kPointsPerAsk + 17;
    constexpr std::int64_t kSlices = kPoints / tShapefileReader::kPointsPerAsk;
    // Builds a file with one record of kPoints points. A polyline has a part count, a point count
    // and one part start of 0; the multipoint has the point count alone.
    const auto many = [](std::int32_t type) {
        std::string content = Ints({type}) + kBox;
        if (type == 3) {
            content += Ints({1, static_cast<std::int32_t>(kPoints), 0});
        } else {
            content += Ints({static_cast<std::int32_t>(kPoints)});
        }
        content.reserve(content.size() + 16 * kPoints);
        for (std::int64_t i = 0; i < kPoints; ++i) {
            // Rows of 1000 points.
            ShpBuilder::Little(content, static_cast<double>(i % 1000));
            // Point 2500 lies at (500, 2.5).
            ShpBuilder::Little(content, static_cast<double>(i) / 1000.0);
        }
        return Save(ShpBuilder(type).Record(content).Bytes());
    };
    const struct
    {
        const char* name;
        QString path;
        std::int64_t passes;  // reading, parsing, placing, making
        std::size_t items;
    } cases[] = {
        {"a line of a factor 2", many(3), 4, 1},
        {"a multipoint: a symbol each", many(8), 3, static_cast<std::size_t>(kPoints)},
    };
    // stopAt counts from 1; 0 is never reached, so the first run goes through.
    struct tAsks
    {
        int count = 0;
        int stopAt = 0;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velmor::test::OwningList list;
        tLineStyle line;
        tMarkerStyle point;
        tShapefileImporter importer(c.path, &point, &line, &list, QStringLiteral("shapes"), true,
                                    4096, 2.0, 0, 0, true);
        tAsks asks;
        importer.SetProgressCallback(
            [](void* user, std::int64_t) {
                auto& a = *static_cast<tAsks*>(user);
                return ++a.count == a.stopAt ? 1 : 0;
            },
            &asks);
        EXPECT_EQ(importer.ReadAll(), 0);
        // At least, since more questions than those of the passes may come.
        EXPECT_GE(asks.count, c.passes * kSlices);
        EXPECT_EQ(list.GetItemCount(), c.items);

        // A stop at the second question of each pass.
        for (std::int64_t pass = 0; pass < c.passes; ++pass) {
            SCOPED_TRACE(pass);
            velmor::test::OwningList stopped;
            tShapefileImporter again(c.path, &point, &line, &stopped, QStringLiteral("shapes"),
                                     true, 4096, 2.0, 0, 0, true);
            // The passes before this one take kSlices questions each: with 4 slices, pass 2 has
            // questions 9 to 12, and the stop falls on the tenth.
            tAsks stop{0, static_cast<int>(pass * kSlices + 2)};
            again.SetProgressCallback(
                [](void* user, std::int64_t) {
                    auto& a = *static_cast<tAsks*>(user);
                    return ++a.count == a.stopAt ? 1 : 0;
                },
                &stop);
            EXPECT_EQ(again.ReadAll(), kShapeStatusCancelled);
            // The count standing at the stop shows that no further question followed.
            EXPECT_EQ(stop.count, stop.stopAt);
            // Only the multipoint's last pass makes items as it goes: the
            // symbols before the stop, which the caller drops with the
            // rest of the stopped read.
            const bool making = c.items > 1 && pass == c.passes - 1;
            // Each question follows a slice, so two slices of symbols exist at the second one. A
            // line enters the list whole, so a stop leaves none.
            EXPECT_EQ(stopped.GetItemCount(),
                      making ? static_cast<std::size_t>(2 * tShapefileReader::kPointsPerAsk) : 0u);
        }
    }
}

TEST(ShapefileCorpus, ItemsThroughTheImporter)
{
    const QDir dir(velmor::test::FixtureDir(QStringLiteral("readers/shp")));
    struct Case
    {
        const char* file;
        std::size_t items;
    };
    // Items: a symbol per point, a line string per part of two points or more.
    const Case cases[] = {
        {"shapelib-eg__masspntz.shp", 815},      {"generated__ogr2ogr__pz.shp", 2},
        {"shapelib-eg__mexico__cities.shp", 36}, {"pyshp__corrupt_too_long.shp", 10},
        {"generated__ogr2ogr__empty.shp", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Flat, because the PointZ files among these would otherwise make no items. Factor 1 and
        // no shifts leave the coordinates as in the file, so they can be held against its bounds.
        const Import run(dir.filePath(QString::fromLatin1(c.file)), 1, 0, 0, true, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.items.size(), c.items);
        // The items lie within the file's bounds.
        const tShapePoint2 lo = run.importer->GetWorldMin();
        const tShapePoint2 hi = run.importer->GetWorldMax();
        for (const auto& d : run.items) {
            // x and y alternate. Written as i + 1 < size, the condition also works for an item
            // without points, where size - 1 would wrap around.
            for (std::size_t i = 0; i + 1 < d.points.size(); i += 2) {
                EXPECT_GE(d.points[i], lo.x - 1e-9);
                EXPECT_LE(d.points[i], hi.x + 1e-9);
                EXPECT_GE(d.points[i + 1], lo.y - 1e-9);
                EXPECT_LE(d.points[i + 1], hi.y + 1e-9);
            }
        }
    }
}

}  // namespace
