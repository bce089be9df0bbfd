#include "SurveyArtistSupport.h"
#include "core/settings/UnitsSettings.h"
#include "data/selection/Selection.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "mapview/SelectionArtist.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace surveytest;

namespace {

/// A waypoint artist that shows the points it is given (key -3).
class TestWaypoints : public tLarunArtist
{
public:
    TestWaypoints(CFeatureSymbology& symbology,
                  tArtistHost& host,
                  tDisplayList& list,
                  std::vector<QPointF> points)
        : tLarunArtist(symbology, host, list)
        , m_points(std::move(points))
    {}
    bool Populate() override
    {
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            (void)AddPointDrawable(static_cast<std::int32_t>(i), -3, m_points[i].x(),
                                   m_points[i].y(), kUnset);
        }
        return true;
    }

private:
    std::vector<QPointF> m_points;
};

class ArtistManagerMap : public SurveyFixture
{
protected:
    ArtistManagerMap()
    {
        auto waypoint = Point("Waypoint", 1);
        waypoint->SetDefaultIndex(1);
        symbology.SetWaypointStyle(*waypoint);
    }
    /// Waypoints (UTM 31 N) from now on.
    void RegisterWaypoints(const std::vector<QPointF>& points)
    {
        manager.SetWaypointArtistFactory(
            [this, points](tArtistHost& host, tDisplayList& list) -> std::unique_ptr<tLarunArtist> {
                return std::make_unique<TestWaypoints>(symbology, host, list, points);
            });
    }
    static tExtents Box(double x1, double y1, double x2, double y2)
    {
        tExtents box;
        box.Set(x1, y1, x2, y2);
        return box;
    }
    /// A box of a half-side around a UTM point.
    static tExtents Around(double easting, double northing, double half = 6.0)
    {
        return Box(easting - half, northing - half, easting + half, northing + half);
    }
    std::string Dump() { return velmor::test::DumpStore(features, velmor::test::kBaseTime); }
    /// Which positions of the entry's feature are deleted.
    std::vector<bool> Deleted(std::int32_t key)
    {
        std::vector<bool> deleted;
        tFeature* feature = features.GetFeature(key);
        if (feature == nullptr) {
            return deleted;
        }
        for (std::int32_t i = 0; i < feature->GetPositionCount(); ++i) {
            deleted.push_back(feature->GetPosition(i)->IsDeleted());
        }
        features.ReleaseFeature(feature);
        return deleted;
    }
    std::int32_t Key(std::size_t n) { return FileShapes().at(n).first; }
};

/// A marker whose drawing waits at the gate: the drawing thread is held
/// inside its display list, the list locked.
class GatedItem final : public tMarkerItem
{
public:
    GatedItem(double x, double y, tPointStyle* style, velmor::test::Gate& gate)
        : tMarkerItem(x, y, 0.0, style)
        , m_gate(gate)
    {}
    void Draw(tPortView& view, bool erase, const tExtents& rect) override
    {
        m_gate.Pass();
        tMarkerItem::Draw(view, erase, rect);
    }

private:
    velmor::test::Gate& m_gate;
};

/// The threads' suite: run under the thread sanitizer too.
class ArtistManagerThreads : public ArtistManagerMap
{};

// UTM 31 N of the map file's positions (cs2cs).
constexpr double kPoleE = 637369.5133;
constexpr double kPoleN = 5763056.4112;
constexpr double kRoad1E = 637407.0855;
constexpr double kRoad1N = 5763121.2109;
constexpr double kRoad2E = 637525.0652;
constexpr double kRoad2N = 5763124.4617;

}  // namespace

TEST(IsExtentsEmpty, ZeroAndUnsetCornersAreEmpty)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x1, y1, x2, y2;
        bool empty;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},     {kUnset, 0, 10, 10, true}, {0, 0, 10, kUnset, true},
        {nan, 0, 10, 10, true}, {5, 0, 5, 10, false},  // no width, not all zero
        {0, 0, 0, 1, false},    {-1, -2, 3, 4, false},
    };
    for (const Case& c : cases) {
        tExtents extents;
        extents.Set(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(IsExtentsEmpty(extents), c.empty)
            << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
    EXPECT_TRUE(IsExtentsEmpty(tExtents(1)));
    EXPECT_TRUE(IsExtentsEmpty(tExtents(0)));
}

TEST_F(ArtistManagerMap, WithoutAFileTheViewFitsTheWaypoints)
{
    RegisterWaypoints({{637300.0, 5763000.0}, {637500.0, 5763200.0}});
    ASSERT_TRUE(OpenMap());
    EXPECT_FALSE(Survey()->IsActive());
    ASSERT_NE(manager.GetWaypointArtist(), nullptr);
    EXPECT_TRUE(manager.GetWaypointArtist()->IsActive());
    // Highlight 0, waypoints 2.
    ASSERT_EQ(view.view.LayerCount(), 2);
    EXPECT_EQ(view.view.GetLayer(0)->GetArtist(), manager.GetSelectionArtist());
    EXPECT_EQ(view.view.GetLayer(1)->GetArtist(), manager.GetWaypointArtist());
    // Centred on the waypoints' extents (their symbols' pixels count in
    // the extents of their layer).
    const tExtents waypoints = view.view.GetArtistExtents(manager.GetWaypointArtist());
    const QPointF centre = view.view.GetViewExtents().Centre();
    EXPECT_NEAR(centre.x(), waypoints.Centre().x(), 1.0);
    EXPECT_NEAR(centre.y(), waypoints.Centre().y(), 1.0);

    // The file's data wins over the waypoints.
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_EQ(view.view.LayerCount(), 3);
    EXPECT_EQ(view.view.GetLayer(1)->GetArtist(), Survey());
    const tExtents survey = view.view.GetArtistExtents(Survey());
    const QPointF fitted = view.view.GetViewExtents().Centre();
    EXPECT_NEAR(fitted.x(), survey.Centre().x(), 1.0);
    EXPECT_NEAR(fitted.y(), survey.Centre().y(), 1.0);
}

TEST_F(ArtistManagerMap, WaypointsDecideOnlyWithoutSurveyData)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    RegisterWaypoints({{600000.0, 5700000.0}});
    ASSERT_TRUE(OpenMap());
    const tExtents survey = view.view.GetArtistExtents(Survey());
    manager.FitToArtist(view.view, manager.GetWaypointArtist());
    EXPECT_NEAR(view.view.GetViewExtents().Centre().x(), survey.Centre().x(), 1.0);
    manager.FitViewIfNoData(view.view);
    EXPECT_NEAR(view.view.GetViewExtents().Centre().x(), survey.Centre().x(), 1.0);
}

TEST_F(ArtistManagerMap, SelectAtHitsMissesAndClears)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    manager.SelectAt(Around(kPoleE, kPoleN), view.view, true);
    EXPECT_EQ(selection.GetSelectedFeatureIndex(), Key(1));
    EXPECT_GT(view.followed, 0);
    EXPECT_TRUE(Survey()->FindItem(Key(1))->GetItem()->IsSelected());

    // Nothing there: the map point at the centre.
    manager.SelectAt(Box(637600.0, 5763380.0, 637610.0, 5763390.0), view.view, true);
    EXPECT_EQ(selection.GetSelectedFeatureIndex(), -1);
    EXPECT_FALSE(Survey()->FindItem(Key(1))->GetItem()->IsSelected());
    ASSERT_NE(selection.GetSelectedPoint(), nullptr);
    const tPoint3 point =
        m_hub.GetCoordSysSettings().PositionToDisplay(selection.GetSelectedPoint());
    EXPECT_NEAR(point.x, 637605.0, 1e-3);
    EXPECT_NEAR(point.y, 5763385.0, 1e-3);
    EXPECT_NEAR(manager.GetSelectionArtist()->GetX(), 637605.0, 1e-3);

    // An empty rectangle clears.
    manager.SelectAt(tExtents(1), view.view, true);
    EXPECT_EQ(selection.GetSelection(), nullptr);
}

TEST_F(ArtistManagerMap, SnapToDataTakesTheNearestVertexInside)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    const QPointF vertex = manager.SnapToData(Around(kRoad2E + 2.0, kRoad2N - 1.0), view.view);
    EXPECT_NEAR(vertex.x(), kRoad2E, 0.01);
    EXPECT_NEAR(vertex.y(), kRoad2N, 0.01);
    const QPointF none =
        manager.SnapToData(Box(637600.0, 5763380.0, 637610.0, 5763390.0), view.view);
    EXPECT_EQ(none, QPointF(637605.0, 5763385.0));
    const QPointF unset = manager.SnapToData(tExtents(1), view.view);
    EXPECT_EQ(unset.x(), kUnset);
}

TEST_F(ArtistManagerMap, DeletingInARectangleAsksAndDeletesExactlyWhatIsInside)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    const std::string before = Dump();
    const std::int32_t road = Key(2);

    // Nothing inside: 8033, nothing changes.
    manager.DeleteFeaturesInRect(Box(637600.0, 5763380.0, 637610.0, 5763390.0), view.view);
    EXPECT_EQ(CountBoxes(str::kMessageNothingToDelete), 1);
    EXPECT_EQ(Dump(), before);

    // The Road's last two positions: No keeps everything.
    const tExtents rect = Box(kRoad1E - 5.0, kRoad1N - 5.0, kRoad2E + 5.0, kRoad2N + 5.0);
    m_boxes.Answer(plat::IDNO);
    manager.DeleteFeaturesInRect(rect, view.view);
    EXPECT_EQ(CountBoxes(str::kQuestionDelete), 1);
    EXPECT_EQ(Dump(), before);

    m_boxes.Answer(plat::IDYES);
    manager.DeleteFeaturesInRect(rect, view.view);
    EXPECT_EQ(CountBoxes(str::kQuestionDelete), 2);
    EXPECT_NE(Dump(), before);
    EXPECT_EQ(Deleted(road), (std::vector<bool>{false, true, true}));
    ASSERT_NE(Survey()->FindItem(road), nullptr);
    EXPECT_EQ(Survey()->FindItem(road)->VertexCount(), 1);
    // The Pole and the runs keep every position.
    EXPECT_EQ(Deleted(Key(1)), (std::vector<bool>{false}));
    EXPECT_EQ(Deleted(Key(0)), (std::vector<bool>{false, false}));

    // A point feature inside is deleted whole.
    m_boxes.Answer(plat::IDYES);
    const std::int32_t pole = Key(1);
    manager.DeleteFeaturesInRect(Around(kPoleE, kPoleN), view.view);
    EXPECT_EQ(CountBoxes(str::kQuestionDelete), 3);
    EXPECT_EQ(Survey()->FindItem(pole), nullptr);
}

TEST_F(ArtistManagerMap, OpenSelectionSendsTheSelectionOut)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    struct Recorder
    {
        void OnOpen(tSelection* selection)
        {
            kinds.push_back(selection ? selection->GetKind() : -1);
        }
        std::vector<std::int32_t> kinds;
    } recorder;
    tSubscription subscription =
        selection.GetOpenNotifier().SubscribeScoped(&recorder, &Recorder::OnOpen);
    EXPECT_EQ(manager.OpenSelection(), -1);
    EXPECT_TRUE(recorder.kinds.empty());
    selection.SelectFeatureByIndex(Key(2), 1);
    EXPECT_EQ(manager.OpenSelection(), 0);
    EXPECT_EQ(recorder.kinds, std::vector<std::int32_t>{tSelection::kFeature});
}

// Drawables whose keys name no feature of the file (entries past the last):
// a click on one selects nothing else, OpenSelection has nothing to send,
// and a rectangle over them deletes nothing.
TEST_F(ArtistManagerMap, DrawablesWhoseKeysNameNoFeatureSelectAndDeleteNothing)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    const std::int32_t point = features.GetDataFile().GetEntryCount() + 10;
    const std::int32_t line = point + 1;
    ASSERT_EQ(features.GetFeature(point), nullptr);
    ASSERT_EQ(features.GetFeature(line), nullptr);
    // A Pole symbol and a Road segment where the file has nothing.
    ASSERT_NE(Survey()->AddPointDrawable(point, 0, 637600.0, 5763385.0, kUnset), nullptr);
    auto points = std::make_unique<std::vector<tPoint3>>(
        std::vector<tPoint3>{{637580.0, 5763300.0, kUnset}, {637640.0, 5763300.0, kUnset}});
    auto flags = std::make_unique<std::vector<std::uint8_t>>(2, std::uint8_t{0});
    ASSERT_NE(Survey()->AddLineDrawable(line, 1, std::move(points), std::move(flags), false),
              nullptr);
    struct Recorder
    {
        void OnOpen(tSelection* /*selection*/) { ++opened; }
        int opened = 0;
    } recorder;
    tSubscription subscription =
        selection.GetOpenNotifier().SubscribeScoped(&recorder, &Recorder::OnOpen);

    struct Click
    {
        const char* name;
        tExtents rect;
    };
    const Click clicks[] = {{"the point", Around(637600.0, 5763385.0)},
                            {"the line", Around(637610.0, 5763300.0)}};
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        // Nothing selected: nothing is.
        selection.ClearSelection();
        manager.SelectAt(click.rect, view.view, true);
        EXPECT_EQ(selection.GetSelectedFeature(), nullptr);
        EXPECT_EQ(manager.OpenSelection(), -1);
        // The Pole selected: it stays, and opening opens it.
        selection.SelectFeatureByIndex(Key(1), 0);
        manager.SelectAt(click.rect, view.view, true);
        EXPECT_EQ(selection.GetSelectedFeatureIndex(), Key(1));
        EXPECT_EQ(manager.OpenSelection(), 0);
    }
    EXPECT_EQ(recorder.opened, 2);

    const std::string before = Dump();
    m_boxes.Answer(plat::IDYES);
    manager.DeleteFeaturesInRect(Box(637570.0, 5763290.0, 637650.0, 5763395.0), view.view);
    EXPECT_EQ(Dump(), before);
}

TEST_F(ArtistManagerMap, ACoordinateSystemChangeRebuildsOrClosesAsTheUserSays)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    const std::int32_t pole = Key(1);
    const double before = Survey()->FindItem(pole)->GetFirstPoint().x;

    // The view carries its region: the artists rebuild in the new system.
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(32, true)));
    EXPECT_EQ(view.carried, 1);
    EXPECT_EQ(CountBoxes(str::kQuestionRegionLost), 0);
    ASSERT_NE(Survey()->FindItem(pole), nullptr);
    const double after = Survey()->FindItem(pole)->GetFirstPoint().x;
    EXPECT_LT(after, before - 100000.0) << "zone 32 lies east: eastings shrink";

    // The region cannot be carried: Yes goes on and fits the view.
    view.carryAnswer = false;
    m_boxes.Answer(plat::IDYES);
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(31, true)));
    EXPECT_EQ(CountBoxes(str::kQuestionRegionLost), 1);
    EXPECT_NEAR(Survey()->FindItem(pole)->GetFirstPoint().x, before, 1e-6);
    const tExtents full = view.view.GetFullExtents(true);
    EXPECT_NEAR(view.view.GetViewExtents().Centre().x(), full.Centre().x(), 1.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);

    // No closes the Map window, once the delivery is over.
    m_boxes.Answer(plat::IDNO);
    m_hub.GetCoordSysSettings().SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(32, true)));
    EXPECT_EQ(CountBoxes(str::kQuestionRegionLost), 2);
    EXPECT_EQ(closed, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(manager.GetView(), nullptr);
}

TEST_F(ArtistManagerMap, TheBackgroundsQuestionAndTheSurveyRefresh)
{
    m_boxes.Answer(plat::IDYES);
    EXPECT_TRUE(manager.ConfirmCoordinateSystemChange());
    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(manager.ConfirmCoordinateSystemChange());
    EXPECT_EQ(CountBoxes(str::kQuestionBackgrounds), 2);
    EXPECT_FALSE(manager.HasShownBackground());

    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    view.window.invalidated.clear();
    view.window.erased.clear();
    view.view.SubtractPending(QRect(0, 0, 280, 280));
    manager.RefreshSurveyDisplay();
    EXPECT_EQ(view.window.invalidated, std::vector<QRect>{QRect(0, 0, 280, 280)});
    EXPECT_EQ(view.window.erased, std::vector<bool>{true});
    // The artists draw it all again: the buffered view draws what is pending.
    EXPECT_EQ(view.view.GetPendingRect(), QRect(0, 0, 280, 280));

    // RedrawRect: the device rectangle, normalised, shown again unerased.
    view.window.invalidated.clear();
    view.window.erased.clear();
    view.view.SubtractPending(QRect(0, 0, 280, 280));
    manager.RedrawRect({30, 40, 10, 20});
    EXPECT_EQ(view.window.invalidated, std::vector<QRect>{QRect(10, 20, 20, 20)});
    EXPECT_EQ(view.window.erased, std::vector<bool>{false});
    EXPECT_EQ(view.view.GetPendingRect(), QRect(10, 20, 20, 20));
}

// The main window closes while both drawing threads draw: the artists go
// (their threads stop after the item they draw), then their lists.
TEST_F(ArtistManagerThreads, DetachWhileBothThreadsDraw)
{
    std::vector<QPointF> many;
    many.reserve(4000);
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 200; ++column) {
            many.emplace_back(637150.0 + column * 2.5, 5762920.0 + row * 25.0);
        }
    }
    RegisterWaypoints(many);
    SetCircles(true);
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    for (int round = 0; round < 3; ++round) {
        view.view.MarkAllPending();
        view.view.OnDraw(QRect(0, 0, 280, 280));
    }
    manager.DetachView(true);
    EXPECT_EQ(manager.GetSurveyArtist(), nullptr);
    EXPECT_EQ(manager.GetWaypointArtist(), nullptr);
    EXPECT_EQ(view.view.LayerCount(), 0);
}

// The Map window closes while the survey's drawing thread is held inside an
// item: the detach waits for that item only, and the artists, their layers
// and their lists go.
TEST_F(ArtistManagerThreads, DetachWhileTheSurveyThreadIsInsideAnItem)
{
    ASSERT_EQ(Open(MapFile()), tRVXDataFile::kDone);
    ASSERT_TRUE(OpenMap());
    FixView();
    view.RedrawAndWait({Survey()});

    velmor::test::Gate gate;
    tMarkerStyle style;
    style.SetColor(tColor(255, 0, 255));
    style.SetSize(5.0);
    {
        tDisplayList& list = Survey()->GetDisplayList();
        auto* item = new GatedItem(kPoleE, kPoleN, &style, gate);  // the list's to delete
        item->SetLayer(Survey()->GetLayer(0));
        list.AddItem(item, false);
    }
    view.view.MarkAllPending();
    view.view.OnDraw(QRect(0, 0, 280, 280));
    gate.WaitForArrivals(1);

    // The gate opens once the detach waits for the list: its lock, or its
    // drawing thread to stop.
    const tDisplayList& list = Survey()->GetDisplayList();
    std::atomic<bool> detached{false};
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        while (!detached.load() && list.GetLockDepth() == 0 && !list.IsStopRequested()) {
            std::this_thread::yield();
        }
        opened.store(true);
        gate.OpenWide();
    });
    manager.DetachView(true);
    detached.store(true);
    EXPECT_TRUE(opened.load()) << "the detach waited for the item";
    opener.join();
    EXPECT_EQ(manager.GetSurveyArtist(), nullptr);
    EXPECT_EQ(manager.GetView(), nullptr);
    EXPECT_EQ(view.view.LayerCount(), 0);
}
