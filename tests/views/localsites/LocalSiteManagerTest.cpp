#include "LocalSiteFixture.h"
#include "core/settings/UnitsSettings.h"
#include "platform/user/MessageBoxRecorder.h"

#include <cmath>
#include <functional>

namespace {

using namespace localsitetest;

class LocalSiteManagerTest : public LocalSiteFixture
{
protected:
    [[nodiscard]] static tControlPair Pair(double latitude, double longitude)
    {
        return tControlPair::Make(Stored(latitude, longitude, 300.0),
                                  Stored(latitude + 0.001, longitude, 301.0));
    }

    CLocalSiteManager m_manager;
};

TEST_F(LocalSiteManagerTest, FlagsFollowEachOperation)
{
    struct tStep
    {
        const char* what;
        std::function<void(CLocalSiteManager&)> run;
        int added;
        int count;
        bool changed;
        bool calculated;
    };
    const std::vector<tStep> steps = {
        {"add", [](CLocalSiteManager& m) { m.AddPair(Pair(48.0, 15.0), "A"); }, 1, 1, true, false},
        {"add", [](CLocalSiteManager& m) { m.AddPair(Pair(48.1, 15.1), "B"); }, 2, 2, true, false},
        {"add", [](CLocalSiteManager& m) { m.AddPair(Pair(48.0, 15.2), "C"); }, 3, 3, true, false},
        {"calculate", [](CLocalSiteManager& m) { ASSERT_TRUE(m.Calculate()); }, 3, 3, true, true},
        {"edit", [](CLocalSiteManager& m) { m.SetPair(1, Pair(48.1, 15.11), "B2"); }, 3, 3, true,
         false},
        {"calculate", [](CLocalSiteManager& m) { ASSERT_TRUE(m.Calculate()); }, 3, 3, true, true},
        // A deletion never lowers the number of the next default name.
        {"delete", [](CLocalSiteManager& m) { m.DeletePair(0); }, 3, 2, true, false},
        {"delete out of range", [](CLocalSiteManager& m) { m.DeletePair(5); }, 3, 2, true, false},
        {"delete", [](CLocalSiteManager& m) { m.DeletePair(0); }, 3, 1, true, false},
        // The last pair gone, the site is cleared: the next pair is "…1".
        {"delete last", [](CLocalSiteManager& m) { m.DeletePair(0); }, 0, 0, false, false},
        {"add", [](CLocalSiteManager& m) { m.AddPair(Pair(48.0, 15.0), "A"); }, 1, 1, true, false},
        {"clear", [](CLocalSiteManager& m) { m.Clear(); }, 0, 0, false, false},
    };
    EXPECT_TRUE(m_manager.GetPickFromMap());
    m_manager.SetPickFromMap(false);
    for (const tStep& step : steps) {
        step.run(m_manager);
        SCOPED_TRACE(step.what);
        EXPECT_EQ(m_manager.GetAddedCount(), step.added);
        EXPECT_EQ(m_manager.GetPairCount(), step.count);
        EXPECT_EQ(m_manager.IsChanged(), step.changed);
        EXPECT_EQ(m_manager.IsCalculated(), step.calculated);
    }
    // The map box's state outlives a clear.
    EXPECT_FALSE(m_manager.GetPickFromMap());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(LocalSiteManagerTest, QueryDiscardAsksOnlyForAPendingSite)
{
    using K = CLocalSiteManager;
    tRecordingSiteWindows windows;
    // Nothing pending, no window: no question.
    EXPECT_TRUE(m_manager.QueryDiscard(true, &windows, nullptr));
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // Pairs pending: No keeps everything.
    m_manager.AddPair(Pair(48.0, 15.0), "A");
    windows.open = {K::kLocalSiteKind, K::kAddVectorKind};
    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(m_manager.QueryDiscard(false, &windows, nullptr));
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Text(7641));
    EXPECT_EQ(m_manager.GetPairCount(), 1);
    EXPECT_TRUE(windows.closed.empty());

    // Yes clears and closes the open windows, the pair dialogs first.
    m_boxes.Answer(plat::IDYES);
    EXPECT_TRUE(m_manager.QueryDiscard(true, &windows, nullptr));
    EXPECT_EQ(m_boxes.Boxes()[1].text, Text(7640));
    EXPECT_EQ(m_manager.GetPairCount(), 0);
    EXPECT_EQ(windows.closed, (std::vector<int>{K::kAddVectorKind, K::kLocalSiteKind}));

    // No pairs but the Local Site window open: still asked.
    windows.closed.clear();
    windows.open = {K::kLocalSiteKind};
    m_boxes.Answer(plat::IDYES);
    EXPECT_TRUE(m_manager.QueryDiscard(false, &windows, nullptr));
    EXPECT_EQ(m_boxes.Boxes().size(), 3U);
    EXPECT_EQ(windows.closed, (std::vector<int>{K::kLocalSiteKind}));
}

TEST_F(LocalSiteManagerTest, NoUsablePairShows7632AndChangesNothing)
{
    // Points far outside zone 33, and a pair without points.
    m_manager.AddPair(tControlPair::Make(Stored(10.0, -120.0, 0.0), Stored(10.0, -120.0, 0.0)),
                      "Far");
    tControlPair empty;
    empty.from = tPoint3(kUnset, kUnset, kUnset);
    empty.to = empty.from;
    m_manager.AddPair(empty, "Empty");
    EXPECT_FALSE(m_manager.Calculate());
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Text(7632));
    EXPECT_NE(m_boxes.Boxes()[0].type & plat::MB_TASKMODAL, 0U);
    EXPECT_FALSE(m_manager.IsCalculated());
    EXPECT_FALSE(m_manager.GetTransform().IsValid());
    // Nothing to make a system of: the store refuses it.
    EXPECT_FALSE(m_manager.CreateCoordinateSystem(QStringLiteral("Nothing"), true));
    EXPECT_FALSE(m_store.HasLocalSite(QStringLiteral("Nothing")));
}

TEST_F(LocalSiteManagerTest, SavedWithoutMakingCurrentOrRefusedByTheStore)
{
    m_manager.AddPair(Pair(48.0, 15.0), "A");
    m_manager.AddPair(Pair(48.01, 15.02), "B");
    ASSERT_TRUE(m_manager.Calculate());
    tCoordSysSettings& systems = m_hub.GetCoordSysSettings();
    // Saved only: the current system stays.
    ASSERT_TRUE(m_manager.CreateCoordinateSystem(QStringLiteral("Kept"), false));
    EXPECT_TRUE(m_store.HasLocalSite(QStringLiteral("Kept")));
    EXPECT_FALSE(systems.GetCurrentSystem()->IsLocalSite());
    // Over a geographic system the store refuses: nothing is made, the
    // pairs and the transform stay for another try.
    systems.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    EXPECT_FALSE(m_manager.CreateCoordinateSystem(QStringLiteral("Refused"), true));
    EXPECT_FALSE(m_store.HasLocalSite(QStringLiteral("Refused")));
    EXPECT_TRUE(systems.IsGeographic());
    EXPECT_EQ(m_manager.GetPairCount(), 2);
    EXPECT_TRUE(m_manager.GetTransform().IsValid());
}

// Four control points near 48° N 15° E, and the same points in a local frame
// made from their UTM 33 north grid values by a similarity (30°, scale
// 1.0002, shifted) about their centre and an inclined height plane.
TEST_F(LocalSiteManagerTest, CalibratedSiteTakesEachPointToItsLocalCoordinates)
{
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    const std::vector<tPoint3> from = {Stored(48.000, 15.000, 300.0), Stored(48.012, 15.021, 312.5),
                                       Stored(48.021, 14.988, 290.0),
                                       Stored(47.994, 15.013, 305.25)};
    std::vector<tPoint3> grid;
    tPoint3 centre(0, 0, 0);
    for (const tPoint3& point : from) {
        grid.push_back(Grid(utm, point));
        centre.x += grid.back().x / 4;
        centre.y += grid.back().y / 4;
    }
    const double c = 1.0002 * std::cos(30 * kDegree);
    const double s = 1.0002 * std::sin(30 * kDegree);
    std::vector<tPoint3> to;
    for (const tPoint3& g : grid) {
        const double dx = g.x - centre.x;
        const double dy = g.y - centre.y;
        const double x = centre.x + 120.0 + c * dx - s * dy;
        const double y = centre.y - 250.0 + c * dy + s * dx;
        const double z = g.z + 4.5 + 0.001 * (x - centre.x) - 0.002 * (y - centre.y);
        to.emplace_back(x, y, z);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        m_manager.AddPair(tControlPair::Make(from[i], StoredFromGrid(utm, to[i])),
                          QStringLiteral("P%1").arg(i + 1));
    }
    ASSERT_TRUE(m_manager.Calculate());
    for (int i = 0; i < m_manager.GetPairCount(); ++i) {
        const tControlPair pair = m_manager.GetPair(i);
        EXPECT_LT(std::abs(pair.horizontalResidual), 1e-3) << i;
        EXPECT_LT(std::abs(pair.residual3D), 1e-3) << i;
        // The stored points stay as entered.
        EXPECT_EQ(pair.from, from[static_cast<std::size_t>(i)]);
    }
    ASSERT_TRUE(m_manager.CreateCoordinateSystem(QStringLiteral("Quarry"), true));
    EXPECT_EQ(m_hub.GetUnitsSettings().GetCoordinateUnits(), utm.GetCoordinateUnits());

    // A restart reads the current system back from the registry.
    tCoordSysSettings restarted(m_registry);
    restarted.Load();
    const CtCoordinateSystem* current = restarted.GetCurrentSystem();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(current->IsLocalSite());
    EXPECT_EQ(current->GetName(), QStringLiteral("Quarry"));
    for (std::size_t i = 0; i < from.size(); ++i) {
        const tPoint3 local = Grid(*current, from[i]);
        EXPECT_NEAR(local.x, to[i].x, 1e-3) << i;
        EXPECT_NEAR(local.y, to[i].y, 1e-3) << i;
        EXPECT_NEAR(local.z, to[i].z, 1e-3) << i;
    }
}

}  // namespace
