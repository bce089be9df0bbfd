#include "SurveyArtistSupport.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/DataCapture.h"
#include "data/entries/CapturePosition.h"
#include "data/features/NotInFeature.h"
#include "platform/user/MessageBeep.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace surveytest;

namespace {

using Shapes = std::vector<std::pair<std::int32_t, int>>;

/// Vertex counts of the map file's drawables in entry order: run, Pole,
/// Road, run, Park, run.
const std::vector<int> kMapCounts = {2, 1, 3, 2, 3, 2};

std::vector<int> Counts(const Shapes& shapes)
{
    std::vector<int> counts;
    for (const auto& shape : shapes) {
        counts.push_back(shape.second);
    }
    return counts;
}

class SurveyArtistMap : public SurveyFixture
{
protected:
    /// The key of the n-th drawn feature of the map file (0 the first run).
    std::int32_t Key(std::size_t n) { return FileShapes().at(n).first; }

    /// A typed position at the offsets from the reference point, as capture
    /// takes it (WGS 84 radians).
    static tCapturePosition Typed(float dLatitude, float dLongitude)
    {
        tCapturePosition position;
        position.x = velmor::test::kLatitude + static_cast<double>(dLatitude);
        position.y = velmor::test::kLongitude + static_cast<double>(dLongitude);
        position.z = 10.0;
        position.time = velmor::test::kBaseTime;
        position.manualFlag = 1;
        return position;
    }

    plat::BeepRecorder beeps;
};

/// A line feature whose code is the point type Pole, between two runs.
Bytes LineOfAPointType()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(48, FeatureStart(2, 2.0F))
        .Record(50, Code("POLE", 2.0F))
        .Record(29, Position(1e-5F, 0.0F, 1.0F, 2.0F))
        .Record(29, Position(1e-5F, 1e-5F, 1.0F, 3.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(2e-5F, 0.0F, 1.0F, 4.0F));
    return file.Get();
}

/// The map file with one more run whose middle position lies a quarter of
/// the world east, beyond what UTM zone 31 can show.
Bytes FarFile()
{
    using namespace velmor::test;
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file)
        .Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F))
        .Record(29, Position(0.0F, 2.0F, 1.0F, 2.0F))
        .Record(29, Position(1e-5F, 0.0F, 1.0F, 3.0F))
        .Record(48, FeatureStart(1, 4.0F))
        .Record(50, Code("POLE", 4.0F))
        .Record(29, Position(0.0F, 2.0F, 1.0F, 4.0F))
        .Record(49, FeatureEnd())
        .Record(29, Position(2e-5F, 0.0F, 1.0F, 5.0F))
        .Record(29, Position(2e-5F, 2.0F, 1.0F, 6.0F));
    return file.Get();
}

}  // namespace

TEST_F(SurveyArtistMap, FeaturesAreDrawnWhereTheirPositionsLie)
{
    ASSERT_TRUE(OpenMap());
    EXPECT_FALSE(Survey()->IsActive()) << "no file yet";
    EXPECT_FALSE(view.HasMapData());
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    EXPECT_TRUE(Survey()->IsActive());
    EXPECT_TRUE(view.HasMapData());
    const Shapes shapes = FileShapes();
    EXPECT_EQ(Counts(shapes), kMapCounts);
    EXPECT_EQ(DrawnShapes(shapes), shapes);
    EXPECT_TRUE(progress.m_captions.size() <= 1U) << "no rebuild: drawn while read";

    FixView();
    view.RedrawAndWait({Survey()});
    const QRgb red = maptest::kRed;
    const QRgb blue = maptest::kBlue;
    const QRgb green = maptest::kGreen;
    // UTM 31 N of the positions (cs2cs): the Pole's symbol, a segment of
    // the Road, the Park's closing segment, the first run.
    QPointF pole = Pixel(637369.5133, 5763056.4112);
    EXPECT_TRUE(view.ColourNear(pole.x(), pole.y(), red));
    QPointF road = Pixel((637407.0855 + 637525.0652) / 2, (5763121.2109 + 5763124.4617) / 2);
    EXPECT_TRUE(view.ColourNear(road.x(), road.y(), blue));
    QPointF park = Pixel((637478.7149 + 637364.2501) / 2, (5763378.2443 + 5763247.5611) / 2);
    EXPECT_TRUE(view.ColourNear(park.x(), park.y(), green));
    QPointF run = Pixel((637294.3659 + 637333.6940) / 2, (5762926.8129 + 5762927.8953) / 2);
    EXPECT_TRUE(view.ColourNear(run.x(), run.y(), red));
    QPointF empty = Pixel(637600.0, 5763400.0);
    EXPECT_EQ(view.window.Shown(static_cast<int>(empty.x()), static_cast<int>(empty.y())),
              maptest::WindowRgb());
}

TEST_F(SurveyArtistMap, AMapOpenedOverAnOpenFileRebuildsUnderProgress)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    progress.m_captions.clear();
    ASSERT_TRUE(OpenMap());
    EXPECT_EQ(progress.m_captions, std::vector<QString>{LoadResString(str::kCaptionDrawing)});
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);

    // Cancelled: the view is not made, and nothing stays drawn.
    manager.DetachView(false);
    progress.m_cancelAfter = 0;
    progress.m_asked = 0;
    EXPECT_FALSE(OpenMap());
    ASSERT_NE(Survey(), nullptr);
    EXPECT_FALSE(Survey()->IsActive());
    EXPECT_EQ(Survey()->GetDisplayList().GetItemCount(), 0U);
}

TEST_F(SurveyArtistMap, DeletingAndUndeletingALineKeepsTheRunsAsTheManagerHasThem)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    const std::int32_t roadKey = Key(2);
    tFeature* road = features.GetFeature(roadKey);
    ASSERT_NE(road, nullptr);

    road->Delete();
    EXPECT_EQ(Survey()->FindItem(roadKey), nullptr);
    Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
    // Its three positions became a run of their own.
    const std::int32_t runKey = features.GetLastDeleteInfo().middle;
    ASSERT_NE(Survey()->FindItem(runKey), nullptr);
    EXPECT_EQ(Survey()->FindItem(runKey)->VertexCount(), 3);

    road->Undelete();
    EXPECT_EQ(Survey()->FindItem(runKey), nullptr);
    shapes = FileShapes();
    EXPECT_EQ(Counts(shapes), kMapCounts);
    EXPECT_EQ(DrawnShapes(shapes), shapes);
    features.ReleaseFeature(road);
}

TEST_F(SurveyArtistMap, DeletedPositionsLeaveTheLine)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    const std::int32_t roadKey = Key(2);
    tFeature* road = features.GetFeature(roadKey);
    ASSERT_NE(road, nullptr);
    road->DeletePositions({0, 2});
    ASSERT_NE(Survey()->FindItem(roadKey), nullptr);
    EXPECT_EQ(Survey()->FindItem(roadKey)->VertexCount(), 1);
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
    features.ReleaseFeature(road);
}

TEST_F(SurveyArtistMap, CapturedPositionsOutsideFeaturesGrowOneRunDrawable)
{
    CDataCapture capture(features);
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    // The first position of the new run: drawn once the manager is done.
    ASSERT_TRUE(capture.LogPosition(Typed(9e-5F, 0.0F)));
    QCoreApplication::processEvents();
    const tNotInFeature* run = features.GetNotInFeature();
    ASSERT_NE(run, nullptr);
    tSurveyDrawable* drawable = Survey()->FindItem(run->GetEntryIndex());
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->VertexCount(), 1);

    // The next two are appended to the same drawable, which takes the
    // run's new key each time; nothing asks for a redraw of the window.
    view.window.invalidated.clear();
    for (const float dLongitude : {1e-5F, 2e-5F}) {
        ASSERT_TRUE(capture.LogPosition(Typed(9e-5F, dLongitude)));
        EXPECT_EQ(Survey()->FindItem(run->GetEntryIndex()), drawable);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Survey()->FindItem(run->GetEntryIndex()), drawable);
    EXPECT_EQ(drawable->VertexCount(), 3);
    EXPECT_TRUE(view.window.invalidated.empty());
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
}

TEST_F(SurveyArtistMap, AnAbandonedFeatureLeavesItsPositionsToTheRun)
{
    CDataCapture capture(features);
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    ASSERT_TRUE(capture.LogPosition(Typed(9e-5F, 0.0F)));
    const std::int32_t start = capture.StartFeature(1);
    ASSERT_GE(start, 0);
    ASSERT_TRUE(capture.LogPosition(Typed(9e-5F, 3e-5F)));
    ASSERT_TRUE(capture.LogPosition(Typed(9e-5F, 4e-5F)));
    QCoreApplication::processEvents();
    ASSERT_NE(Survey()->FindItem(start), nullptr) << "the open feature is drawn";
    EXPECT_EQ(Survey()->FindItem(start)->VertexCount(), 2);

    ASSERT_TRUE(capture.AbandonFeature());
    EXPECT_EQ(Survey()->FindItem(start), nullptr);
    QCoreApplication::processEvents();
    const tNotInFeature* run = features.GetNotInFeature();
    ASSERT_NE(run, nullptr);
    ASSERT_NE(Survey()->FindItem(run->GetEntryIndex()), nullptr);
    EXPECT_EQ(Survey()->FindItem(run->GetEntryIndex())->VertexCount(), 3);
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
}

TEST_F(SurveyArtistMap, AFeatureStyledForTheOtherGeometryIsLeftOutWithAMessage)
{
    ASSERT_TRUE(OpenMap());
    ASSERT_EQ(Open(LineOfAPointType()), tRVXDataFile::kDone);
    EXPECT_EQ(CountBoxes(str::kMessageNoStyle), 1);
    const Shapes shapes = FileShapes();
    ASSERT_EQ(Counts(shapes), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(Survey()->FindItem(shapes[1].first), nullptr);
    EXPECT_NE(Survey()->FindItem(shapes[0].first), nullptr);
    EXPECT_NE(Survey()->FindItem(shapes[2].first), nullptr);
    EXPECT_EQ(Survey()->GetDisplayList().GetItemCount(), 2U);

    // Drawn again (a rebuild): the message once more, the rebuild goes on.
    manager.DetachView(false);
    ASSERT_TRUE(OpenMap());
    EXPECT_EQ(CountBoxes(str::kMessageNoStyle), 2);
    EXPECT_EQ(Survey()->GetDisplayList().GetItemCount(), 2U);
}

TEST_F(SurveyArtistMap, APositionOutsideTheZoneAsksOnceAndNoClosesTheMapAfterTheDelivery)
{
    ASSERT_TRUE(OpenMap());
    m_boxes.Answer(plat::IDNO);
    ASSERT_EQ(Open(FarFile()), tRVXDataFile::kDone);
    EXPECT_EQ(CountBoxes(str::kQuestionPositionNotShown), 1);
    EXPECT_TRUE(Survey()->IsStopRequested());
    EXPECT_EQ(closed, 0) << "not from inside the feature manager's delivery";
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(manager.GetView(), nullptr);
}

TEST_F(SurveyArtistMap, APositionOutsideTheZoneAnsweredYesIsLeftOut)
{
    ASSERT_TRUE(OpenMap());
    m_boxes.Answer(plat::IDYES);
    ASSERT_EQ(Open(FarFile()), tRVXDataFile::kDone);
    EXPECT_EQ(CountBoxes(str::kQuestionPositionNotShown), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);
    // The first run repeats its first point for the far one; the Pole has
    // no point and no message 8045; the last run starts with a shown point.
    const Shapes shapes = FileShapes();
    ASSERT_EQ(shapes.size(), 3U);
    ASSERT_NE(Survey()->FindItem(shapes[0].first), nullptr);
    EXPECT_EQ(Survey()->FindItem(shapes[0].first)->VertexCount(), 3);
    EXPECT_EQ(Survey()->FindItem(shapes[1].first), nullptr);
    EXPECT_EQ(CountBoxes(str::kMessageNoStyle), 0);
    ASSERT_NE(Survey()->FindItem(shapes[2].first), nullptr);
    EXPECT_EQ(Survey()->FindItem(shapes[2].first)->VertexCount(), 2);
}

TEST_F(SurveyArtistMap, NoInARebuildFailsTheAttach)
{
    ASSERT_EQ(Open(FarFile()), tRVXDataFile::kDone);
    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(OpenMap());
    EXPECT_EQ(CountBoxes(str::kQuestionPositionNotShown), 1);
    EXPECT_FALSE(Survey()->IsActive());
    manager.DetachView(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);
}

TEST_F(SurveyArtistMap, TheConfidenceLevelRebuildsAndOtherUnitsDoNot)
{
    tUnitsSettings& units = m_hub.GetUnitsSettings();
    units.SetConfidenceInterval(0);
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    // The first run's first position has a quality record: its radius.
    const std::int32_t runKey = Key(0);
    const auto radius = [this, runKey] {
        tSurveyDrawable* drawable = Survey()->FindItem(runKey);
        return drawable != nullptr
                   ? dynamic_cast<tMapPolylineItem&>(*drawable->GetItem()).GetPoints().at(0).z
                   : kUnset;
    };
    tSurveyDrawable* before = Survey()->FindItem(runKey);
    ASSERT_NE(before, nullptr);
    const double first = radius();
    ASSERT_TRUE(IsSet(first));
    EXPECT_GT(first, 0.0);

    units.SetDistanceUnits(units.GetDistanceUnits() == 0 ? 1 : 0);
    EXPECT_EQ(Survey()->FindItem(runKey), before);

    units.SetConfidenceInterval(1);  // 95 %: 1.85 instead of 1.04 times sigma
    EXPECT_NEAR(radius(), first * 1.85 / 1.04, 1e-9);
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
}

TEST_F(SurveyArtistMap, ClosingTheFileClearsTheMap)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    EXPECT_TRUE(view.HasMapData());
    features.GetDataFile().DoClose();
    EXPECT_FALSE(Survey()->IsActive());
    EXPECT_EQ(Survey()->GetDisplayList().GetItemCount(), 0U);
    EXPECT_FALSE(view.HasMapData());
}

// Events no operation of the feature manager sends today, delivered as
// another sender would: a run joined under an old key that has no drawable
// or no position is drawn anew, and a position index past the list
// rebuilds the feature instead of reading beyond it.
TEST_F(SurveyArtistMap, JoinedRunsAndPositionsOutOfRangeAreDrawnAnew)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    const std::int32_t runKey = Key(0);
    const std::int32_t roadKey = Key(2);
    tFeature* run = features.GetFeature(runKey);
    ASSERT_NE(run, nullptr);

    // No drawable under the old key: the run's positions all come back.
    Survey()->RemoveItem(runKey);
    Survey()->OnFeatureEvent(kFeatureMoved, run, 4000);
    ASSERT_NE(Survey()->FindItem(runKey), nullptr);
    EXPECT_EQ(Survey()->FindItem(runKey)->VertexCount(), 2);

    // A drawable under an entry the run does not hold: drawn anew, not
    // left with what it had.
    auto* line = dynamic_cast<tSurveyLineDrawable*>(Survey()->FindItem(runKey));
    ASSERT_NE(line, nullptr);
    line->RemoveVertex(1);
    ASSERT_NE(Survey()->Rekey(runKey, roadKey + 1000), nullptr);
    Survey()->OnFeatureEvent(kFeatureMoved, run, roadKey + 1000);
    EXPECT_EQ(Survey()->FindItem(roadKey + 1000), nullptr);
    ASSERT_NE(Survey()->FindItem(runKey), nullptr);
    EXPECT_EQ(Survey()->FindItem(runKey)->VertexCount(), 2);
    features.ReleaseFeature(run);

    // A position index past the Road's list.
    tFeature* road = features.GetFeature(roadKey);
    ASSERT_NE(road, nullptr);
    Survey()->OnFeatureEvent(kFeaturePositionAdded, road, 99);
    ASSERT_NE(Survey()->FindItem(roadKey), nullptr);
    EXPECT_EQ(Survey()->FindItem(roadKey)->VertexCount(), 3);
    features.ReleaseFeature(road);
    const Shapes shapes = FileShapes();
    EXPECT_EQ(DrawnShapes(shapes), shapes);
}
