// A data file drawn straight into a map display list, item for item against
// what the data file and its features show of the same bytes.

#include "data/features/OffsetLineBuilder.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXMemoryFile.h"
#include "data/support/FeatureShapes.h"
#include "data/support/OpenDataFile.h"
#include "graphics/displaylist/Item.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/items/ItemTypes.h"
#include "graphics/items/LineStringItems.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/LineStyle.h"
#include "graphics/paint/MarkerStyle.h"
#include "mapview/artists/MapDisplayList.h"
#include "mapview/artists/RVXDrawingReader.h"
#include "support/MexicoSurvey.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

using namespace velmor::test;

namespace {

// Angles in radians for offsets to the side of a line: a quarter turn for the road's offset, three
// quarters for the park's.
constexpr float kRight = static_cast<float>(std::numbers::pi / 2);
constexpr float kLeft = static_cast<float>(3 * std::numbers::pi / 2);

/// A map display list that deletes what the reader handed it.
class tOwningMapList : public tMapDisplayList
{
public:
    ~tOwningMapList() override
    {
        // Items go before layers because an item can point to its layer.
        RemoveAllItems();
        RemoveAllLayers();
    }
};

// A flat record of one display item for comparison. The styles are borrowed pointers, compared by
// identity to tell which style object the reader chose, and are not to be deleted here.
struct tDrawn
{
    std::uint16_t type = 0;
    QString layer;
    tStyle* symbol = nullptr;
    tStyle* line = nullptr;
    tStyle* fill = nullptr;
    // Longitude first, then latitude, in radians. Stays empty for an item that is neither a point
    // nor a point list.
    std::vector<std::pair<double, double>> vertices;
};

// Lists the items in the order of their features in the file, which the tests rely on when they
// index the result.
std::vector<tDrawn> Drawn(tDisplayList& list)
{
    std::vector<tItem*> items;
    list.CollectItems(items, nullptr, nullptr);
    // CollectItems hands over the item added last first, so the list is turned round.
    std::reverse(items.begin(), items.end());
    std::vector<tDrawn> out;
    for (tItem* item : items) {
        tDrawn d;
        d.type = item->GetType();
        d.layer = item->GetLayer() ? item->GetLayer()->GetName() : QString();
        d.symbol = item->GetSymbolStyle();
        d.line = item->GetLineStyle();
        d.fill = item->GetFillStyle();
        // Checked here so that each test that looks at drawn items also checks their visibility.
        EXPECT_TRUE(item->IsVisible());
        if (auto* point = dynamic_cast<tPointItem*>(item)) {
            d.vertices.emplace_back(point->GetPosition().x, point->GetPosition().y);
        } else if (auto* points = dynamic_cast<tPointListItem*>(item)) {
            for (const QPointF& p : points->GetPoints()) {
                d.vertices.emplace_back(p.x(), p.y());
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

/// Reads bytes with a reader into its own list.
struct tDrawRun
{
    explicit tDrawRun(const Bytes& bytes)
        : file(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))
    {}

    // The tests make the reader after the run, so it is destroyed before the file and list it
    // refers to.
    tRVXMemoryFile file;
    tOwningMapList list;
};

class DrawingReader : public tOpenDataFile
{
protected:
    // Declared ahead of the scope, which is built on it and must end before it.
    tOffsetLineBuilderMaker m_maker;
    plat::ServiceScope<tOffsetLineMaker> m_makerScope{m_maker};

    // Taken from the fixture's data manager, so that the reader and the feature model give
    // coordinates in the same system. One test opens a file in the manager; the others use the
    // system it has without one.
    CtCoordinateSystem System() const { return m_manager.GetCoordinateSystem(); }
};

// The feature kinds of the model, as the reader draws them.
struct tKindMap
{
    // The model and the reader each have their own constants for a kind, so the table pairs them
    // instead of assuming equal numbers.
    std::int32_t featureKind;
    std::int32_t readerKind;
    std::uint16_t itemType;
    const char* layer;
};

// Points and Flagpins share an item type, and so do lines and runs outside features. The layer
// name is therefore what sorts the drawn items by kind.
constexpr tKindMap kKinds[] = {
    {tFeature::kPoint, tRVXDrawingReader::kPointKind, kSymbolItemType, "Point_generic"},
    {tFeature::kLine, tRVXDrawingReader::kLineKind, kLineStringItemType, "Line_generic"},
    {tFeature::kArea, tRVXDrawingReader::kAreaKind, kFilledPolylineItemType, "Area_generic"},
    {tFeature::kFlagpin, tRVXDrawingReader::kFlagpinKind, kSymbolItemType, "Flagpin_generic"},
    {tFeature::kNotInFeature, tRVXDrawingReader::kOutsideKind, kLineStringItemType,
     "NotInFeature_generic"},
};

/// Every record kind the reader handles, and some it skips: averaged points
/// with quality weights, an averaged segment, a point inside a line with an
/// offset, runs before, between and after features, Flagpins within and
/// beyond five seconds of their positions, offsets by bearing and left and
/// right, a deleted feature, deleted and unknown records.
Bytes DrawingSurvey()
{
    // A Position starts with latitude and longitude as radians from the reference point, so 1e-6
    // is about 6 metres, and ends with its time in seconds. In time order: free positions at 1 to
    // 3, an averaged pole at 4 to 6.5, a Flagpin at 7, a free run at 8 and 9, the road from 10 to
    // 16 with a pole inside it, a run at 17 and 18, a Flagpin at 18.5, the park from 31 to 34, a
    // deleted road, and a last run at 40 and 41. Changing a time can change which Flagpin is
    // drawn.
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(0x123, RvxBody(6).U16(0, 7).Get())
        .Record(29, Position(1e-6F, 1e-6F, 1.0F, 2.0F))
        .Record(29, Position(9e-6F, 9e-6F, 1.0F, 2.5F), DeletedFrame())
        .Record(29, Position(2e-6F, 1e-6F, 1.0F, 3.0F))
        .Record(48, FeatureStart(1, 4.0F))
        .Record(50, Code("POLE", 4.0F))
        .Record(22, Quality(5.0F, 1.0F))
        .Record(29, Position(3e-6F, 1e-6F, 1.0F, 5.0F))
        .Record(22, Quality(6.0F, 0.2F))
        .Record(29, Position(4e-6F, 2e-6F, 1.0F, 6.0F))
        .Record(29, Position(4e-6F, 3e-6F, 1.0F, 6.5F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(4, 7.0F))
        .Record(50, Code("POLE", 7.0F))
        .Record(55, Offset(3.0F, 1.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(5e-6F, 3e-6F, 1.0F, 8.0F))
        .Record(29, Position(6e-6F, 3e-6F, 1.0F, 9.0F))
        .Record(48, FeatureStart(2, 10.0F))
        .Record(50, Code("ROAD", 10.0F))
        .Record(55, Offset(12.0F, kRight, 0.0F, 2))
        .Record(29, Position(7e-6F, 3e-6F, 1.0F, 10.0F))
        .Record(86, SegmentStart())
        .Record(29, Position(8e-6F, 4e-6F, 1.0F, 11.0F))
        .Record(29, Position(8.5e-6F, 4.5e-6F, 1.0F, 12.0F))
        .Record(87, SegmentEnd())
        .Record(29, Position(9e-6F, 6e-6F, 1.0F, 13.0F))
        .Record(48, FeatureStart(1, 13.5F))
        .Record(50, Code("POLE", 13.5F))
        .Record(55, Offset(2.0F, 0.5F, 0.1F))
        .Record(29, Position(9e-6F, 7e-6F, 1.0F, 14.0F))
        .Record(29, Position(9e-6F, 7.2e-6F, 1.0F, 14.5F))
        .Record(49, FeatureEnd())
        .Record(29, Position(10e-6F, 8e-6F, 1.0F, 15.0F))
        .Record(29, Position(12e-6F, 8e-6F, 1.0F, 16.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(13e-6F, 9e-6F, 1.0F, 17.0F))
        .Record(29, Position(14e-6F, 9e-6F, 1.0F, 18.0F))
        .Record(48, FeatureStart(4, 18.5F))
        .Record(50, Code("POLE", 18.5F))
        .Record(49, FeatureEnd())
        .Record(29, Position(15e-6F, 9e-6F, 1.0F, 30.0F))
        .Record(48, FeatureStart(3, 31.0F))
        .Record(50, Code("PARK", 31.0F))
        .Record(55, Offset(8.0F, kLeft, 0.0F, 2))
        .Record(29, Position(20e-6F, 10e-6F, 1.0F, 31.0F))
        .Record(29, Position(20e-6F, 14e-6F, 1.0F, 32.0F))
        .Record(29, Position(24e-6F, 14e-6F, 1.0F, 33.0F))
        .Record(29, Position(24e-6F, 10e-6F, 1.0F, 34.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(2, 35.0F), DeletedFrame())
        .Record(50, Code("ROAD", 35.0F), DeletedFrame())
        .Record(29, Position(30e-6F, 10e-6F, 1.0F, 35.0F), DeletedFrame())
        .Record(29, Position(31e-6F, 10e-6F, 1.0F, 36.0F), DeletedFrame())
        .Record(49, FeatureEnd(), DeletedFrame())
        .Record(250, Text("Deleted note"), DeletedFrame())
        .Record(29, Position(32e-6F, 11e-6F, 1.0F, 40.0F))
        .Record(29, Position(33e-6F, 11e-6F, 1.0F, 41.0F));
    return file.Get();
}

}  // namespace

TEST_F(DrawingReader, ItemsAreWhatTheFeatureModelShows)
{
    const Bytes bytes = DrawingSurvey();
    // The same bytes go two ways: through the data manager into the feature model, and below
    // straight through the drawing reader. The model's shapes are the expected values, so the test
    // checks that the two agree and not a set of fixed coordinates.
    ASSERT_EQ(Open(bytes), 0);
    const std::vector<tFeatureShape> shapes = FeatureShapes(m_manager);

    tDrawRun run(bytes);
    tRVXDrawingReader reader(run.file, run.list, System());
    ASSERT_EQ(reader.Read(), 0);
    const std::vector<tDrawn> drawn = Drawn(run.list);

    for (const tKindMap& kind : kKinds) {
        SCOPED_TRACE(kind.layer);
        std::vector<const tFeatureShape*> expected;
        for (const tFeatureShape& shape : shapes) {
            // What has too few places to draw is not drawn.
            const std::size_t least = shape.kind == tFeature::kNotInFeature ? 2
                                      : shape.kind == tFeature::kArea       ? 3
                                                                            : 1;
            // A line passes with a single place because the reader draws it as a line of no
            // length; a run outside features with one place is left out.
            if (shape.kind == kind.featureKind && shape.lonLat.size() >= least) {
                expected.push_back(&shape);
            }
        }
        std::vector<const tDrawn*> items;
        for (const tDrawn& d : drawn) {
            if (d.layer == QString::fromLatin1(kind.layer)) {
                items.push_back(&d);
            }
        }
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        // The pairing relies on both sides keeping file order within a kind.
        ASSERT_EQ(items.size(), expected.size());
        tStyle* generic = reader.GetGenericStyle(kind.readerKind);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const tDrawn& item = *items[i];
            EXPECT_EQ(item.type, kind.itemType);
            if (kind.itemType == kSymbolItemType) {
                EXPECT_EQ(item.symbol, generic);
            } else if (kind.readerKind == tRVXDrawingReader::kAreaKind) {
                EXPECT_EQ(item.fill, generic);
                // An area takes its fill from its own kind but its border from the generic line
                // style.
                EXPECT_EQ(item.line, reader.GetGenericStyle(tRVXDrawingReader::kLineKind));
            } else {
                EXPECT_EQ(item.line, generic);
            }
            // A copy, because the single place of a short line is doubled in it before comparing.
            std::vector<std::pair<double, double>> want = expected[i]->lonLat;
            if (want.size() == 1 && kind.itemType != kSymbolItemType) {
                want.push_back(want.front());  // a zero-length line
            }
            ASSERT_EQ(item.vertices.size(), want.size()) << i;
            for (std::size_t v = 0; v < want.size(); ++v) {
                // 1e-12 radians is a few micrometres on the ground, so a wrongly applied offset or
                // average cannot hide in the tolerance.
                EXPECT_NEAR(item.vertices[v].first, want[v].first, 1e-12) << i << ":" << v;
                EXPECT_NEAR(item.vertices[v].second, want[v].second, 1e-12) << i << ":" << v;
            }
        }
    }
    // Both Flagpins were read; the one eleven seconds from its next position
    // is not drawn. The run after the line that held a point is drawn.
    const auto count = [&](const char* layer) {
        return std::count_if(drawn.begin(), drawn.end(), [&](const tDrawn& d) {
            return d.layer == QString::fromLatin1(layer);
        });
    };
    // The first Flagpin is at 7.0 with the next position at 8.0, within the five seconds. The
    // second is at 18.5 with the next at 30.0, which is 11.5 seconds away.
    EXPECT_EQ(count("Flagpin_generic"), 1);
    // The averaged pole and the pole recorded inside the road; the latter does not cut the road in
    // two.
    EXPECT_EQ(count("Point_generic"), 2);
    // The runs at 1 to 3, at 8 and 9, from 17 on, and at 40 and 41. The deleted position at 2.5
    // and the unknown record do not split the first one.
    EXPECT_EQ(count("NotInFeature_generic"), 4);
    // The second road has deleted frames throughout and adds no line.
    EXPECT_EQ(count("Line_generic"), 1);
    EXPECT_EQ(count("Area_generic"), 1);
}

TEST_F(DrawingReader, GenericStylesAndExtraOffsets)
{
    // Latitude, longitude, height: the opposite order of the drawn vertices, which start with
    // longitude. The offsets that carry these extras have distance zero, so the extras alone move
    // the places.
    const OffsetExtras extras{2e-6F, -3e-6F, 4.0F};
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(48, FeatureStart(1, 1.0F))
        .Record(50, Code("POLE", 1.0F))
        .Record(55, Offset(0.0F, 0.0F, 0.0F, 0, &extras))
        .Record(29, Position(1e-6F, 1e-6F, 1.0F, 1.0F))
        .Record(49, FeatureEnd())
        .Record(48, FeatureStart(2, 2.0F))
        .Record(50, Code("ROAD", 2.0F))
        .Record(55, Offset(0.0F, 0.0F, 0.0F, 0, &extras))
        .Record(29, Position(2e-6F, 1e-6F, 1.0F, 2.0F))
        .Record(49, FeatureEnd());
    tDrawRun run(file.Get());
    tRVXDrawingReader reader(run.file, run.list, System());
    ASSERT_EQ(reader.Read(), 0);
    const std::vector<tDrawn> drawn = Drawn(run.list);
    // Guards the indexing below: the pole comes first and the road second, as in the file.
    ASSERT_EQ(drawn.size(), 2U);
    // The three extra values are added: longitude, latitude, height.
    EXPECT_NEAR(drawn[0].vertices[0].first, kLongitude + 1e-6F - 3e-6F, 1e-12);
    // Latitude moves by 1e-6 + 2e-6 = 3e-6 and longitude by 1e-6 - 3e-6 = -2e-6. Height has no
    // check, as the vertices hold two values.
    EXPECT_NEAR(drawn[0].vertices[0].second, kLatitude + 1e-6F + 2e-6F, 1e-12);
    // A line with one place is a zero-length line.
    ASSERT_EQ(drawn[1].vertices.size(), 2U);
    EXPECT_EQ(drawn[1].vertices[0], drawn[1].vertices[1]);

    // The styles are fetched by the kind's number, here 1 for points and below 4 for Flagpins and
    // 2 for lines. Points and Flagpins are both markers and differ in colour.
    auto* marker = dynamic_cast<tMarkerStyle*>(reader.GetGenericStyle(1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetSpace(), 0);
    EXPECT_EQ(marker->GetSize(), 0.0);
    EXPECT_EQ(marker->GetColor(), tColor::FromPalette(9));
    auto* flagpin = dynamic_cast<tMarkerStyle*>(reader.GetGenericStyle(4));
    ASSERT_NE(flagpin, nullptr);
    EXPECT_EQ(flagpin->GetColor(), tColor::FromPalette(5));
    auto* line = dynamic_cast<tLineStyle*>(reader.GetGenericStyle(2));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetWidth(), 0);
    EXPECT_EQ(line->GetColor(), tColor::FromPalette(7));
}

/// A loader's subclass: a style of its own for roads, the generic ones for
/// the rest, and a cancel after a number of records.
class tStyledReader : public tRVXDrawingReader
{
public:
    using tRVXDrawingReader::tRVXDrawingReader;

    // Members, because the drawn items refer to the styles by pointer: the reader has to live as
    // long as those pointers are used.
    tLineStyle m_roadStyle;
    tMarkerStyle m_vertexStyle;
    // One "name/code" entry for each call of GetStyles, so a test can see what the reader passed
    // in.
    std::vector<std::string> m_asked;

protected:
    // The reader calls this to learn how to draw something; the results go back through the
    // reference parameters. What is left null is replaced by the generic layer or style of the
    // kind, so an override may set just the parts it cares about.
    void GetStyles(const std::string& name,
                   const std::string& code,
                   std::int32_t kind,
                   tLayer*& layer,
                   tPointStyle*& symbol,
                   tLineStyleBase*& line,
                   tFillStyle*& fill) override
    {
        // Noted before the choice is made, so that the roads, which return early, are recorded as
        // well.
        m_asked.push_back(name + "/" + code);
        if (code == "ROAD") {
            line = &m_roadStyle;
            // A symbol on a line changes its item type from a plain to a marked line string.
            symbol = &m_vertexStyle;  // marks every vertex
            // Layer and fill stay as they came in; the test expects the road on the layer
            // "Line_generic" all the same.
            return;
        }
        tRVXDrawingReader::GetStyles(name, code, kind, layer, symbol, line, fill);
    }
};

TEST_F(DrawingReader, SubclassStylesCancelAndBadFiles)
{
    const Bytes bytes = DrawingSurvey();
    {
        SCOPED_TRACE("a subclass chooses styles by name; nulls become generic");
        tDrawRun run(bytes);
        tStyledReader reader(run.file, run.list, System());
        ASSERT_EQ(reader.Read(), 0);
        const std::vector<tDrawn> drawn = Drawn(run.list);
        // The road is the line that gets a symbol, so the marked item type is enough to find it.
        const auto road = std::find_if(drawn.begin(), drawn.end(), [](const tDrawn& d) {
            return d.type == kMarkedLineStringItemType;
        });
        ASSERT_NE(road, drawn.end());
        EXPECT_EQ(road->layer, QStringLiteral("Line_generic"));
        EXPECT_NE(std::find(reader.m_asked.begin(), reader.m_asked.end(), "Road/ROAD"),
                  reader.m_asked.end());
        // Runs outside features ask for styles too, under a fixed name and a code of four blanks.
        // An override that looks up codes has to cope with that.
        EXPECT_NE(std::find(reader.m_asked.begin(), reader.m_asked.end(), "Not In Feature/    "),
                  reader.m_asked.end());
    }
    {
        SCOPED_TRACE("the progress callback stops the read: 2");
        tDrawRun run(bytes);
        tRVXDrawingReader reader(run.file, run.list, System());
        int calls = 0;
        std::int64_t last = 0;
        // The callback receives the position reached in the file and returns true to go on.
        // Positions may repeat but must not go back.
        reader.SetProgress([&](std::int64_t position) {
            EXPECT_GE(position, last);
            last = position;
            // False comes at the twentieth call. That the count is exactly 20 afterwards shows
            // that the reader stops at the first refusal and does not call again.
            return ++calls < 20;
        });
        EXPECT_EQ(reader.Read(), tRVXDrawingReader::kCancelled);
        EXPECT_EQ(calls, 20);
    }
    {
        SCOPED_TRACE("records skipped unread hear the progress too");
        RvxBytes unknown = SurveyHeader();
        // After the header come just records of a kind the reader skips. A cancel has to work
        // there too, or a long stretch of them could not be interrupted.
        for (int i = 0; i < 50; ++i) {
            unknown.Record(0x123, RvxBody(6).U16(0, 7).Get());
        }
        tDrawRun run(unknown.Get());
        tRVXDrawingReader reader(run.file, run.list, System());
        int calls = 0;
        reader.SetProgress([&](std::int64_t) { return ++calls < 3; });
        EXPECT_EQ(reader.Read(), tRVXDrawingReader::kCancelled);
        EXPECT_EQ(calls, 3);
    }
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::int32_t status;
    };
    // The dictionary is complete in form, with header, item and end, but defines no feature type.
    // Two free positions come before the feature, for the check at the end of the test.
    RvxBytes noTypes = SurveyHeader();
    noTypes.Record(51, DictHeader("D"))
        .Record(52, DictItem("HGHT", "Height", 0x41, "POLE", 1, 1))
        .Record(53, kDictEnd)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(1e-6F, 0.0F, 1.0F, 2.0F))
        .Record(48, FeatureStart(1, 3.0F))
        .Record(29, Position(0.0F, 0.0F, 1.0F, 3.0F))
        .Record(49, FeatureEnd());
    // Header and dictionary are whole here, so the status comes from the shortened position record
    // and is passed on unchanged.
    RvxBytes cut = SurveyHeader();
    SurveyDictionary(cut).Record(29, Position(0, 0, 0, 1), CutFrame(10));
    const Case cases[] = {
        {"no feature type: stops at the first feature", noTypes.Get(),
         tRVXDrawingReader::kStatusNoFeatureTypes},
        {"the first record is no header",
         RvxBytes().Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F)).Get(),
         tRVXDrawingReader::kStatusNoFeatureTypes},
        {"a cut record: the library's status", cut.Get(), rvx::kStatusBadRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file and list for each case, so that nothing drawn by one shows up in the next.
        tDrawRun run(c.bytes);
        tRVXDrawingReader reader(run.file, run.list, System());
        EXPECT_EQ(reader.Read(), c.status);
    }
    // The run before the feature that stopped the read was drawn.
    tDrawRun run(noTypes.Get());
    tRVXDrawingReader reader(run.file, run.list, System());
    // The status was already checked in the loop, so it is dropped here. The positions at 1.0 and
    // 2.0 form a run that is drawn before the read gives up, so a caller must expect items in the
    // list even after a failure.
    static_cast<void>(reader.Read());
    EXPECT_EQ(Drawn(run.list).size(), 1U);
}

TEST_F(DrawingReader, DictionaryAfterTheFeaturesIsReadFirst)
{
    // The dictionary comes last: the names pass at the first feature finds
    // it and the read goes on exactly where it was.
    RvxBytes file = SurveyHeader();
    file.Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(1e-6F, 0.0F, 1.0F, 2.0F))
        .Record(48, FeatureStart(2, 3.0F))
        .Record(50, Code("ROAD", 3.0F))
        .Record(29, Position(2e-6F, 0.0F, 1.0F, 3.0F))
        .Record(29, Position(3e-6F, 1e-6F, 1.0F, 4.0F))
        .Record(49, FeatureEnd());
    // Appended last on purpose, behind the feature that needs it.
    SurveyDictionary(file);
    tDrawRun run(file.Get());
    tStyledReader reader(run.file, run.list, System());
    // Success alone shows that the dictionary was found: without feature types the read would have
    // stopped at the road.
    ASSERT_EQ(reader.Read(), 0);
    const std::vector<tDrawn> drawn = Drawn(run.list);
    ASSERT_EQ(drawn.size(), 2U);
    EXPECT_EQ(drawn[1].type, kMarkedLineStringItemType);
    // Going on from the wrong place after the search would lose or repeat one of the two
    // positions.
    EXPECT_EQ(drawn[1].vertices.size(), 2U);
    // The first argument of Position is the latitude, so 3e-6 belongs to the road's last position.
    EXPECT_NEAR(drawn[1].vertices[1].second, kLatitude + 3e-6F, 1e-12);
}

TEST(DrawingReaderMexico, OneItemPerFeatureAtTheCsvPlaces)
{
    const std::vector<tMexicoFeature> features = ReadMexico(FixtureDir(QStringLiteral("app")));
    // A fixed count, because with an empty list the comparisons below would pass without checking
    // anything.
    ASSERT_EQ(features.size(), 197U);
    const QString path = MakeTempDir(QStringLiteral("mexico")) + QStringLiteral("/mexico.rvx");
    // The features are written as a survey file and read back from disk, where the other tests
    // read from memory.
    ASSERT_TRUE(WriteMexicoSurvey(path, features));
    tRVXDiskFile file;
    ASSERT_TRUE(file.Open(path, plat::FileAccess::Read));
    tOwningMapList list;
    // EPSG 4326 is geographic, so the drawn places are longitude and latitude and can be compared
    // with the CSV values once these are turned into radians.
    tRVXDrawingReader reader(file, list, CtCoordinateSystem::FromEpsg(4326));
    ASSERT_EQ(reader.Read(), 0);
    const std::vector<tDrawn> drawn = Drawn(list);
    // Equal counts also show that nothing extra, such as a run outside the features, was drawn;
    // the loop below then pairs items and features by index.
    ASSERT_EQ(drawn.size(), features.size());
    const std::map<QString, std::uint16_t> types = {
        {QStringLiteral("cities"), kSymbolItemType},
        {QStringLiteral("roads"), kLineStringItemType},
        {QStringLiteral("rivers"), kLineStringItemType},
        {QStringLiteral("lakes"), kFilledPolylineItemType},
    };
    for (std::size_t i = 0; i < features.size(); ++i) {
        const tMexicoFeature& feature = features[i];
        // at() throws for a layer missing from the table, so a new layer in the fixture cannot
        // slip through unchecked.
        EXPECT_EQ(drawn[i].type, types.at(feature.layer)) << i;
        ASSERT_EQ(drawn[i].vertices.size(), feature.points.size()) << i;
        for (std::size_t v = 0; v < feature.points.size(); ++v) {
            // The positions hold offsets from the reference point as floats:
            // a relative precision of 2^-24 of at most half a radian.
            EXPECT_NEAR(drawn[i].vertices[v].first, feature.points[v].x() * kRadiansPerDegree,
                        3e-8);
            // 2^-24 × 0.5 = 2.98e-8, rounded up to 3e-8, which is about 0.2 metres on the ground.
            EXPECT_NEAR(drawn[i].vertices[v].second, feature.points[v].y() * kRadiansPerDegree,
                        3e-8);
        }
    }
}

TEST_F(DrawingReader, BadInputIsNeverDrawn)
{
    struct Case
    {
        const char* what;
        // Adds the case's records behind a good header and dictionary, so that what happens
        // depends on these records alone.
        std::function<void(RvxBytes&)> records;
        // A layer not named here must have no items, since the whole map is compared.
        std::map<QString, std::size_t> items;  // by layer
        // Places expected in a run outside features; it stays 0 where no such run is expected.
        std::size_t runVertices = 0;
    };
    const Case cases[] = {
        {"a position that is not finite is left out of its run",
         [](RvxBytes& f) {
             // The two bad positions, one with NAN and one with INFINITY, lie between good ones.
             // They are dropped without splitting the run, so the positions at 1.0 and 4.0 make
             // one line.
             f.Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
                 .Record(29, Position(NAN, 0.0F, 1.0F, 2.0F))
                 .Record(29, Position(1e-6F, INFINITY, 1.0F, 3.0F))
                 .Record(29, Position(2e-6F, 0.0F, 1.0F, 4.0F));
         },
         {{QStringLiteral("NotInFeature_generic"), 1}},
         2},
        {"a Flagpin before the first position is dropped",
         [](RvxBytes& f) {
             // The next position follows after half a second, well within five, so it is the
             // missing position before the Flagpin that drops it.
             f.Record(48, FeatureStart(4, 0.5F))
                 .Record(50, Code("POLE", 0.5F))
                 .Record(49, FeatureEnd())
                 .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
                 .Record(29, Position(1e-6F, 0.0F, 1.0F, 2.0F));
         },
         {{QStringLiteral("NotInFeature_generic"), 1}},
         2},
        {"an offset that is not finite drops its line",
         [](RvxBytes& f) {
             // The angle is NAN while both positions are good. The line is left out altogether and
             // not drawn without its offset.
             f.Record(48, FeatureStart(2, 1.0F))
                 .Record(50, Code("ROAD", 1.0F))
                 .Record(55, Offset(5.0F, NAN))
                 .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
                 .Record(29, Position(1e-6F, 0.0F, 1.0F, 2.0F))
                 .Record(49, FeatureEnd());
         },
         {},
         0},
        {"a point whose offset fails is dropped",
         [](RvxBytes& f) {
             // The position is finite and so passes that check; it is the offset calculation that
             // fails, because the latitude lies beyond the pole.
             f.Record(48, FeatureStart(1, 1.0F))
                 .Record(50, Code("POLE", 1.0F))
                 .Record(55, Offset(5.0F, 1.0F))
                 .Record(29, Position(1.0F, 0.0F, 1.0F, 1.0F))  // past the pole
                 .Record(49, FeatureEnd());
         },
         {},
         0},
        {"an area with two places and a point without one are not drawn",
         [](RvxBytes& f) {
             // Of the park's three positions one is NAN, which leaves two, below the three an area
             // needs. The pole loses its one position and has nothing to draw.
             f.Record(48, FeatureStart(3, 1.0F))
                 .Record(50, Code("PARK", 1.0F))
                 .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
                 .Record(29, Position(1e-6F, 0.0F, 1.0F, 2.0F))
                 .Record(29, Position(NAN, 0.0F, 1.0F, 3.0F))
                 .Record(49, FeatureEnd())
                 .Record(48, FeatureStart(1, 4.0F))
                 .Record(50, Code("POLE", 4.0F))
                 .Record(29, Position(NAN, NAN, 1.0F, 4.0F))
                 .Record(49, FeatureEnd());
         },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RvxBytes file = SurveyHeader();
        SurveyDictionary(file);
        c.records(file);
        tDrawRun run(file.Get());
        tRVXDrawingReader reader(run.file, run.list, System());
        // Bad values inside well-formed records are not an error: the read goes on to the end and
        // reports 0.
        ASSERT_EQ(reader.Read(), 0);
        std::map<QString, std::size_t> items;
        for (const tDrawn& d : Drawn(run.list)) {
            ++items[d.layer];
            if (d.layer == QStringLiteral("NotInFeature_generic")) {
                EXPECT_EQ(d.vertices.size(), c.runVertices);
            }
            for (const auto& [x, y] : d.vertices) {
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
            }
        }
        // Comparing whole maps catches both a missing item and one on a layer the case does not
        // expect.
        EXPECT_EQ(items, c.items);
    }
}
