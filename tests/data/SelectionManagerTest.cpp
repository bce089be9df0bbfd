/*
 * Checks how a selection manager announces, vetoes and replaces its selection, and how it reacts
 * to events of the feature manager, the data file and the waypoint list. The fixture wires these
 * together over a fresh store and logs up to two events per change: changing carries the selection
 * about to be set, changed carries the one just replaced. Tests usually clear the log after their
 * setup, trigger an event, and compare the log. Reference counts on features are checked too,
 * since a selection keeps its feature alive.
 */
#include "core/settings/ProgramSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/FeatureManager.h"
#include "data/features/NotInFeature.h"
#include "data/features/OpenFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectableWaypoints.h"
#include "data/selection/SelectionManager.h"
#include "support/FeatureStoreFill.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using velmor::test::At;
using velmor::test::Rad;

constexpr std::uint8_t kLineType = 2;

/// Waypoints by index, as latitude and longitude in degrees.
class TestWaypointList : public tSelectableWaypoints
{
public:
    // An index missing from the map gives nullopt, which makes a selection of it do nothing.
    // Coordinates are converted on each call, so an edit of the map shows at the next lookup; the
    // height is fixed.
    [[nodiscard]] std::optional<tPoint3> GetWaypoint(std::int32_t index) const override
    {
        const auto found = waypoints.find(index);
        if (found == waypoints.end()) {
            return std::nullopt;
        }
        return tPoint3{Rad(found->second.first), Rad(found->second.second), 250.0};
    }
    std::map<std::int32_t, std::pair<double, double>> waypoints;
};

/// "changing" or "changed" with what the event shows: "-" for null, else
/// the kind and, for a feature, its entry and vertex, for a waypoint its
/// index.
std::string Describe(const char* what, tSelection* selection)
{
    std::string text = what;
    if (selection == nullptr) {
        return text + " -";
    }
    text += " " + std::to_string(selection->GetKind());
    // A query for the wrong kind has to give null, and dynamic_cast keeps null as null, so a point
    // selection passes both branches and shows its kind alone, as in "changed 0". A feature with
    // entry 7 and vertex 1 would read "2 7/1".
    if (auto* feature = dynamic_cast<tFeatureSelection*>(selection->QueryKind(2))) {
        text += " " + std::to_string(feature->GetFeature()->GetEntryIndex()) + "/"
                + std::to_string(feature->GetVertexIndex());
    } else if (auto* waypoint = dynamic_cast<tWaypointSelection*>(selection->QueryKind(1))) {
        text += " w" + std::to_string(waypoint->GetWaypointIndex());
    }
    return text;
}

/// A feature manager over a fresh store with a selection manager that
/// follows it (the file counts as loaded), recording the selection's
/// events.
class SelectionManagerTest : public ::testing::Test
{
protected:
    SelectionManagerTest()
        : m_manager(m_settings, nullptr, nullptr, [] { return velmor::test::kBaseTime; })
        , m_selection(m_manager, &m_waypoints, nullptr)
    {
        const QString path = velmor::test::MakeTempDir(QStringLiteral("selection"))
                             + QStringLiteral("/wdvel~db.dat");
        // A fatal assertion cannot be used in a constructor, so a failed store creation is
        // reported and the setup goes on.
        EXPECT_FALSE(m_manager.GetDataFile().GetFeatureStore().CreateStore(path).IsError());
        m_manager.StartNotInFeature();
        // Code 5 reports the file as loaded, which makes the selection manager listen to the
        // feature manager. It is sent after m_selection exists, or it would be missed.
        m_manager.GetDataFile().Notify(5, 0);
        m_changingSubscription = m_selection.GetChangingNotifier().SubscribeScoped(
            this, &SelectionManagerTest::OnChanging);
        m_changedSubscription = m_selection.GetSelectionNotifier().SubscribeScoped(
            this, &SelectionManagerTest::OnChanged);
        m_waypoints.waypoints = {{3, {47.5, 8.25}}, {4, {47.0, 8.0}}};
    }

    // Logs before vetoing, so that a refused change still shows its changing event. A veto covers
    // one change, so it is repeated here as long as the flag is set.
    void OnChanging(tSelection* selection)
    {
        m_log.push_back(Describe("changing", selection));
        if (m_vetoAll) {
            m_selection.VetoSelectionChange();
        }
    }

    void OnChanged(tSelection* selection) { m_log.push_back(Describe("changed", selection)); }

    // Adds the position to the open feature or, when none is open, to the run outside of features.
    // The longitude stays at 11 degrees, so the latitude alone tells the points apart.
    void Position(double latitude, double seconds)
    {
        tCapturePosition input;
        input.x = Rad(latitude);
        input.y = Rad(11);
        input.z = 100;
        input.time = At(seconds);
        tPositionEntry entry = tPositionEntry::MakeFromInput(input, 0.0, false);
        m_manager.AddPositionRecord(entry, false);
    }

    /// A closed line through the latitudes; its identifying entry.
    std::int32_t Line(const std::vector<double>& latitudes, double seconds)
    {
        auto start = std::make_unique<tFeatureStartEntry>();
        tRVXFeatureStartRecord record;
        record.SetKind(kLineType);
        start->SetStartRecord(record);
        start->SetTime(At(seconds));
        tOpenFeature* open = m_manager.OpenFeature(std::move(start), false);
        EXPECT_NE(open, nullptr);
        if (open == nullptr) {
            return -1;
        }
        open->SetAttributeRecord(std::make_unique<tFeatureAttributes>());
        for (const double latitude : latitudes) {
            Position(latitude, seconds);
        }
        tFeature* finished = m_manager.CloseFeature();
        // The index is read before the reference from CloseFeature is given back, as the feature
        // need not live on after that.
        const std::int32_t entry = finished != nullptr ? finished->GetEntryIndex() : -1;
        m_manager.ReleaseFeature(finished);
        return entry;
    }

    /// The selected point's latitude in degrees; NaN without one.
    double SelectedLatitude() const
    {
        const CtPosition* point = m_selection.GetSelectedPoint();
        double latitude = 0.0;
        double longitude = 0.0;
        double height = 0.0;
        // NaN fails each EXPECT_NEAR, so a missing or unset point cannot pass for latitude 0.
        if (point == nullptr || !point->GetLatLongHeight(latitude, longitude, height)) {
            return std::nan("");
        }
        return latitude * 180.0 / 3.141592653589793;
    }

    // The order of these members matters: the selection uses the manager and the waypoints, so it
    // is built after them, and destruction in reverse ends the subscriptions before the log and
    // the selection they reach.
    tProgramSettings m_settings;
    CFeatureManager m_manager;
    TestWaypointList m_waypoints;
    CSelectionManager m_selection;
    std::vector<std::string> m_log;
    bool m_vetoAll = false;
    tSubscription m_changingSubscription;
    tSubscription m_changedSubscription;
};

using Log = std::vector<std::string>;

TEST_F(SelectionManagerTest, ClearingAnEmptySelectionSendsBothEventsWithNull)
{
    m_selection.ClearSelection();
    EXPECT_EQ(m_log, (Log{"changing -", "changed -"}));
    EXPECT_EQ(m_selection.GetSelection(), nullptr);
    EXPECT_EQ(m_selection.GetSelectedPoint(), nullptr);
}

// Both refused changes are announced with the selection they would have set, and the selected line
// with vertex 1 stays.
TEST_F(SelectionManagerTest, AVetoKeepsTheOldSelectionAndSendsOnlyTheChangingEvent)
{
    const std::int32_t line = Line({48, 48.001}, 0);
    m_selection.SelectFeatureByIndex(line, 1);
    m_log.clear();

    m_vetoAll = true;
    m_selection.SelectWaypoint(3);
    m_selection.ClearSelection();
    EXPECT_EQ(m_log, (Log{"changing 1 w3", "changing -"}));
    EXPECT_EQ(m_selection.GetSelectedFeatureIndex(), line);
    EXPECT_EQ(m_selection.GetSelectedVertexIndex(), 1);

    // The veto holds for one change only.
    m_vetoAll = false;
    m_log.clear();
    m_selection.SelectWaypoint(3);
    EXPECT_EQ(m_log, (Log{"changing 1 w3", "changed 2 " + std::to_string(line) + "/1"}));
    EXPECT_EQ(m_selection.GetSelectedWaypointIndex(), 3);
    EXPECT_EQ(m_selection.GetSelectedFeature(), nullptr);
}

// A line of three points has vertices 0 to 2. Index 3 or -5 selects the feature with vertex -1
// instead of being refused.
TEST_F(SelectionManagerTest, FeatureSelectionsTakeTheVertexPointOrNoVertex)
{
    const std::int32_t line = Line({48, 48.001, 48.002}, 0);
    const std::string at = std::to_string(line) + "/";

    m_selection.SelectFeatureByIndex(line, 2);
    EXPECT_EQ(m_selection.GetSelectedVertexIndex(), 2);
    EXPECT_NEAR(SelectedLatitude(), 48.002, 1e-9);

    struct Case
    {
        std::int32_t vertex;
        std::int32_t stored;
    };
    for (const Case c : {Case{3, -1}, Case{-5, -1}, Case{0, 0}}) {
        m_selection.SelectVertex(c.vertex);
        EXPECT_EQ(m_selection.GetSelectedVertexIndex(), c.stored) << c.vertex;
        EXPECT_EQ(m_selection.GetSelectedFeatureIndex(), line) << c.vertex;
    }
    EXPECT_NEAR(SelectedLatitude(), 48.0, 1e-9);
    // Each changed event repeats what the previous changing event announced: vertex 2 is replaced
    // by -1 for index 3, -1 by -1 for index -5, and -1 by 0 for index 0. Selecting an equal state
    // again is not suppressed.
    EXPECT_EQ(m_log,
              (Log{"changing 2 " + at + "2", "changed -", "changing 2 " + at + "-1",
                   "changed 2 " + at + "2", "changing 2 " + at + "-1", "changed 2 " + at + "-1",
                   "changing 2 " + at + "0", "changed 2 " + at + "-1"}));
}

TEST_F(SelectionManagerTest, IndicesThatGiveNothingLeaveTheSelection)
{
    m_selection.SelectWaypoint(4);
    m_log.clear();
    m_selection.SelectFeatureByIndex(9999, 0);
    m_selection.SelectFeatureByIndex(-1, 0);
    m_selection.SelectWaypoint(17);
    m_selection.SelectVertex(0);  // no feature selected
    m_selection.SelectFeature(nullptr, 0);
    // An empty log shows that the lookup comes before the announcement: without a target not even
    // a changing event is sent.
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_selection.GetSelectedWaypointIndex(), 4);
    EXPECT_NEAR(SelectedLatitude(), 47.0, 1e-9);
}

TEST_F(SelectionManagerTest, WithoutAWaypointListNoWaypointIsSelected)
{
    CSelectionManager lone(m_manager, nullptr, nullptr);
    std::vector<std::string> log;
    struct Recorder
    {
        void On(tSelection* selection) { log->push_back(Describe("x", selection)); }
        std::vector<std::string>* log;
    } recorder{&log};
    tSubscription held = lone.GetChangingNotifier().SubscribeScoped(&recorder, &Recorder::On);
    // Index 3 exists in the fixture's list, so the missing list is what stops the selection.
    lone.SelectWaypoint(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(lone.GetSelection(), nullptr);
}

TEST_F(SelectionManagerTest, PointSelectionsCopyThePosition)
{
    CtPosition position;
    ASSERT_TRUE(position.SetLatLongHeight(Rad(10), Rad(20), 5));
    // The manager takes a copy: moving the caller's position to 11 degrees afterwards leaves the
    // selected point at 10.
    m_selection.SelectPoint(&position);
    ASSERT_TRUE(position.SetLatLongHeight(Rad(11), Rad(20), 5));
    EXPECT_NEAR(SelectedLatitude(), 10.0, 1e-9);
    EXPECT_EQ(m_selection.GetSelectedFeatureIndex(), -1);
    EXPECT_EQ(m_selection.GetSelectedWaypointIndex(), -1);

    // A null position does not clear. It makes a point selection whose point is unset, and the
    // changed event then shows the previous point selection, of kind 0.
    m_selection.SelectPoint(nullptr);
    ASSERT_NE(m_selection.GetSelectedPoint(), nullptr);
    EXPECT_FALSE(m_selection.GetSelectedPoint()->IsSet());
    EXPECT_EQ(m_log.back(), "changed 0");
}

TEST_F(SelectionManagerTest, TheSelectionHoldsOneReferenceOnItsFeature)
{
    const std::int32_t line = Line({48, 48.001}, 0);
    tFeature* feature = m_manager.GetFeature(line);
    ASSERT_NE(feature, nullptr);
    tFeature* const held = feature;
    EXPECT_EQ(held->GetRefCount(), 1);

    m_selection.SelectFeature(feature, 0);
    EXPECT_EQ(held->GetRefCount(), 2);
    m_selection.SelectVertex(1);
    EXPECT_EQ(held->GetRefCount(), 2) << "the previous selection released its reference";

    m_manager.ReleaseFeature(feature);
    // The test has given back its reference, so the remaining one is the selection's. Reading held
    // relies on that selection keeping the feature alive.
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(m_manager.GetReleasedCount(), 0u) << "kept alive by the selection";
    m_selection.ClearSelection();
    EXPECT_EQ(m_manager.GetReleasedCount(), 1u);
}

// Deletion, undeletion and change events name the feature and carry -1. Position events also carry
// the vertex, and a reselect follows when both match the selection. An undeletion selects the
// named feature even if another or nothing was selected; it keeps the vertex when that feature is
// already selected with one, else it takes vertex 0.
TEST_F(SelectionManagerTest, FollowsTheFeatureManager)
{
    const std::int32_t line = Line({48, 48.001, 48.002}, 0);
    const std::int32_t other = Line({49, 49.001}, 10);
    tFeature* lineFeature = m_manager.GetFeature(line);
    tFeature* otherFeature = m_manager.GetFeature(other);
    ASSERT_NE(lineFeature, nullptr);
    ASSERT_NE(otherFeature, nullptr);

    struct Case
    {
        const char* name;
        std::int32_t selectedVertex;  // of the line; -2: nothing selected
        std::int32_t code;
        bool onLine;  // the event names the line, else the other feature
        std::int32_t value;
        Log expected;  // after the selection of the line
    };
    const std::string l = std::to_string(line) + "/";
    const std::string o = std::to_string(other) + "/";
    // For the undeleted other feature the line is selected at vertex 1; code 1 then announces the
    // other feature at vertex 0, and the changed event shows the replaced line at vertex 1. An
    // empty log means that not even a changing event was sent.
    const Case cases[] = {
        {"deleted selected: reselect",
         1,
         0,
         true,
         -1,
         {"changing 2 " + l + "1", "changed 2 " + l + "1"}},
        {"deleted other: nothing", 1, 0, false, -1, {}},
        {"undeleted other: selected at 0",
         1,
         1,
         false,
         -1,
         {"changing 2 " + o + "0", "changed 2 " + l + "1"}},
        {"undeleted selected with vertex: reselect",
         2,
         1,
         true,
         -1,
         {"changing 2 " + l + "2", "changed 2 " + l + "2"}},
        {"undeleted selected without vertex: vertex 0",
         -1,
         1,
         true,
         -1,
         {"changing 2 " + l + "0", "changed 2 " + l + "-1"}},
        {"undeleted with nothing selected",
         -2,
         1,
         true,
         -1,
         {"changing 2 " + l + "0", "changed -"}},
        {"position 2 of the selected vertex",
         1,
         2,
         true,
         1,
         {"changing 2 " + l + "1", "changed 2 " + l + "1"}},
        {"position 2 of another vertex", 1, 2, true, 2, {}},
        {"position 3 of the selected vertex",
         2,
         3,
         true,
         2,
         {"changing 2 " + l + "2", "changed 2 " + l + "2"}},
        {"position 3 of the other feature", 1, 3, false, 1, {}},
        {"changed selected: reselect",
         0,
         4,
         true,
         -1,
         {"changing 2 " + l + "0", "changed 2 " + l + "0"}},
        {"changed other: nothing", 0, 4, false, -1, {}},
        {"moved: nothing", 0, 5, true, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_selection.ClearSelection();
        if (c.selectedVertex != -2) {
            m_selection.SelectFeature(lineFeature, c.selectedVertex);
        }
        m_log.clear();
        m_manager.Notify(c.code, c.onLine ? lineFeature : otherFeature, c.value);
        EXPECT_EQ(m_log, c.expected);
    }
    m_manager.ReleaseFeature(lineFeature);
    m_manager.ReleaseFeature(otherFeature);
}

// Positions added with no feature open form a run. Unlike a deleted line, which is selected again,
// a deleted run clears the selection.
TEST_F(SelectionManagerTest, DeletingTheSelectedRunClearsTheSelection)
{
    Position(47, 0);
    Position(47.001, 1);
    tNotInFeature* run = m_manager.GetNotInFeature();
    ASSERT_NE(run, nullptr);
    m_selection.SelectFeature(run, 1);
    ASSERT_EQ(m_selection.GetSelectedVertexIndex(), 1);
    m_log.clear();
    m_manager.Notify(0, run, -1);
    EXPECT_EQ(m_log,
              (Log{"changing -", "changed 2 " + std::to_string(run->GetEntryIndex()) + "/1"}));
    EXPECT_EQ(m_selection.GetSelection(), nullptr);
}

// Code 10 is sent while closing, 7 once closed and 5 when loaded. Closing drops a selected feature
// but leaves a point, even an unset one.
TEST_F(SelectionManagerTest, FollowsTheDataFile)
{
    const std::int32_t line = Line({48, 48.001}, 0);
    tFeature* feature = m_manager.GetFeature(line);
    ASSERT_NE(feature, nullptr);

    // Closing clears a feature selection, not a point.
    m_selection.SelectFeature(feature, 0);
    m_manager.GetDataFile().Notify(10, 0);
    EXPECT_EQ(m_selection.GetSelection(), nullptr);
    m_selection.SelectPoint(nullptr);
    m_manager.GetDataFile().Notify(10, 0);
    ASSERT_NE(m_selection.GetSelection(), nullptr);

    // Closed: the feature manager's events no longer reach the selection;
    // loaded again (twice): they do, once.
    m_manager.GetDataFile().Notify(7, 0);
    m_log.clear();
    m_manager.Notify(1, feature, -1);
    EXPECT_TRUE(m_log.empty());
    m_manager.GetDataFile().Notify(5, 0);
    m_manager.GetDataFile().Notify(5, 0);
    m_manager.Notify(1, feature, -1);
    // One changing and one changed event. A second subscription made on the repeated code 5 would
    // have given four.
    EXPECT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_selection.GetSelectedFeatureIndex(), line);
    m_manager.ReleaseFeature(feature);
}

// Waypoint 3 stays in the map throughout, so the reactions come from the event's code and value,
// not from a failed lookup. Code 6 clears a selected waypoint without naming it, while a selected
// point does not depend on the list.
TEST_F(SelectionManagerTest, FollowsTheWaypointList)
{
    struct Case
    {
        const char* name;
        bool waypointSelected;  // waypoint 3, else a point
        std::int32_t code;
        std::int32_t value;
        Log expected;
    };
    const Case cases[] = {
        {"changed selected: reselect", true, 2, 3, {"changing 1 w3", "changed 1 w3"}},
        {"changed other: nothing", true, 2, 4, {}},
        {"deleted selected: clear", true, 3, 3, {"changing -", "changed 1 w3"}},
        {"deleted other: nothing", true, 3, 4, {}},
        {"all gone: clear", true, 6, -1, {"changing -", "changed 1 w3"}},
        {"all gone with a point selected: nothing", false, 6, -1, {}},
        {"other codes: nothing", true, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.waypointSelected) {
            m_selection.SelectWaypoint(3);
        } else {
            m_selection.SelectPoint(nullptr);
        }
        m_log.clear();
        m_waypoints.Notify(c.code, c.value);
        EXPECT_EQ(m_log, c.expected);
    }
}

TEST_F(SelectionManagerTest, AWaypointReselectFollowsItsNewPlace)
{
    m_selection.SelectWaypoint(3);
    EXPECT_NEAR(SelectedLatitude(), 47.5, 1e-9);
    m_waypoints.waypoints[3] = {46.0, 8.0};
    // Code 2 for the selected index looks the waypoint up again; a reselect that reused the old
    // coordinates would still show 47.5.
    m_waypoints.Notify(2, 3);
    EXPECT_NEAR(SelectedLatitude(), 46.0, 1e-9);
}

/// A subscriber of "changed" that reselects from its callback: the change
/// it causes is delivered after the current one, when the object it
/// replaced is long deleted. The event owns a copy, so every subscriber
/// still reads a living object and its feature (checked under ASan).
TEST_F(SelectionManagerTest, AReselectFromAChangedDeliveryReadsLivingObjects)
{
    const std::int32_t line = Line({48, 48.001, 48.002}, 0);
    struct Reselecting
    {
        void On(tSelection* /*previous*/)
        {
            // The reselect leads to another changed event and so back into this callback; without
            // the counter it would never end.
            if (++calls == 1) {
                selection->Reselect();
            }
        }
        CSelectionManager* selection;
        int calls = 0;
    } reselecting{&m_selection};
    tSubscription first =
        m_selection.GetSelectionNotifier().SubscribeScoped(&reselecting, &Reselecting::On);
    // The fixture's recorder subscribed before: it runs first; a second
    // recorder after the reselecting one reads the queued copy.
    std::vector<std::string> late;
    struct Recorder
    {
        void On(tSelection* selection) { log->push_back(Describe("late", selection)); }
        std::vector<std::string>* log;
    } recorder{&late};
    tSubscription second =
        m_selection.GetSelectionNotifier().SubscribeScoped(&recorder, &Recorder::On);

    m_selection.SelectFeatureByIndex(line, 1);
    const std::string at = "2 " + std::to_string(line) + "/1";
    // The first changing and changed events come from SelectFeatureByIndex. Reselect sends its
    // changing event at once, but its changed event waits until the current delivery has reached
    // the late recorder. Delivered at once, it would give that recorder the line before the null.
    EXPECT_EQ(m_log, (Log{"changing " + at, "changed -", "changing " + at, "changed " + at}));
    EXPECT_EQ(late, (Log{"late -", "late " + at}));

    // The feature of the replaced selection was kept by the queued copy and
    // released with it: only the current selection holds one now.
    EXPECT_EQ(m_selection.GetSelectedFeature()->GetRefCount(), 1);
}

}  // namespace
