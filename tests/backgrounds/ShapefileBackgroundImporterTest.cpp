/*
 * Checks that shapefile records carrying Z values import as the same drawing items as their
 * two-dimensional counterparts, and that the plain importer yields nothing for them. Records are
 * built in memory, saved to a file and read through one helper, which reduces the resulting list
 * to kinds and coordinates so that two imports can be compared with ==. A last case reads a stored
 * fixture and compares it with known coordinates.
 */
#include "backgrounds/images/ShapefileBackgroundImporter.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "readers/ItemDump.h"
#include "readers/ShpBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velmor::test::Doubles;
using velmor::test::DumpedItem;
using velmor::test::DumpItems;
using velmor::test::Ints;
using velmor::test::kBox;
using velmor::test::OwningList;
using velmor::test::PolyContent;
using velmor::test::Save;
using velmor::test::ShpBuilder;

// The items an importer makes of the file: kind and points of each.
std::vector<std::pair<std::string, std::vector<double>>> Import(const QString& path,
                                                                bool background)
{
    OwningList list;
    tLineStyle line;
    tMarkerStyle point;
    // Declared after the list and both styles, so it is destroyed before the objects whose
    // addresses it was given.
    std::unique_ptr<tShapefileImporter> importer;
    if (background) {
        importer = std::make_unique<tShapefileBackgroundImporter>(
            path, &point, &line, &list, QStringLiteral("shapes"), 1.0, 0.0, 0.0, true);
    } else {
        importer = std::make_unique<tShapefileImporter>(
            path, &point, &line, &list, QStringLiteral("shapes"), true, 4096, 1.0, 0.0, 0.0, true);
    }
    // Zero is expected even where the plain importer meets Z shapes: they yield an empty list, not
    // an error.
    EXPECT_EQ(importer->ReadAll(), 0);
    std::vector<std::pair<std::string, std::vector<double>>> out;
    for (const DumpedItem& d : DumpItems(list)) {
        out.emplace_back(d.kind, d.points);
    }
    return out;
}

TEST(ShapefileBackgroundImporter, ShapesWithZAreDrawnAsTheirFlatTwins)
{
    const auto poly = [](std::int32_t type, const std::string& tail) {
        // Parts start at points 0 and 2, so the four points form two parts: (0,0)-(1,0) and
        // (5,5)-(6,5). Hence two items are expected.
        return PolyContent(type, {0, 2}, {0, 0, 1, 0, 5, 5, 6, 5}, tail);
    };
    // The Z range -1 to 9, then one Z for each of the four points.
    const std::string zTail = Doubles({-1, 9, 1, 2, 3, 9});
    const std::string mTail = Doubles({0, 0, 0, 0, 0, 0});
    struct Case
    {
        const char* name;
        std::string flat;
        std::string withZ;
        std::size_t items;
    };
    // Each Z type is its flat type plus 10, as in 3 and 13.
    const Case cases[] = {
        {"point", ShpBuilder(1).Record(Ints({1}) + Doubles({3, 4})).Bytes(),
         ShpBuilder(11).Record(Ints({11}) + Doubles({3, 4, 9, 0})).Bytes(), 1},
        {"multipoint",
         ShpBuilder(8).Record(Ints({8}) + kBox + Ints({2}) + Doubles({0, 0, 1, 1})).Bytes(),
         ShpBuilder(18)
             .Record(Ints({18}) + kBox + Ints({2}) + Doubles({0, 0, 1, 1, -1, 9, -1, 9}))
             .Bytes(),
         2},
        {"polyline", ShpBuilder(3).Record(poly(3, {})).Bytes(),
         ShpBuilder(13).Record(poly(13, zTail)).Bytes(), 2},
        {"polygon with measures", ShpBuilder(5).Record(poly(5, {})).Bytes(),
         ShpBuilder(15).Record(poly(15, zTail + mTail)).Bytes(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto flat = Import(Save(c.flat), false);
        // Without this count, two empty imports would compare equal and the next check would pass.
        EXPECT_EQ(flat.size(), c.items);
        EXPECT_EQ(Import(Save(c.withZ), true), flat);
        // The plain importer makes nothing of them.
        EXPECT_TRUE(Import(Save(c.withZ), false).empty());
    }
}

TEST(ShapefileBackgroundImporter, PointZFileOfAnotherProgram)
{
    // shpdump: (7.1, 50.7, 101.5) and (7.2, 50.8, -5).
    const auto items = Import(
        velmor::test::FixtureDir(QStringLiteral("readers/shp/generated__ogr2ogr__pz.shp")), true);
    // Stops the test here if the count differs, since the lines below index both items.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].second, (std::vector<double>{7.1, 50.7}));
    EXPECT_EQ(items[1].second, (std::vector<double>{7.2, 50.8}));
}

}  // namespace
