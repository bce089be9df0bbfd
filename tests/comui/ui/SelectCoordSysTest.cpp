/*
 * Drives the coordinate system dialog both ways it can be used: modally through
 * SelectCoordinateSystem, and as a plain object whose widgets are set directly without being
 * shown. The fixture loads the resource module before each test and supplies the store that the
 * dialogs read. In the modal tests the user's actions are queued first, because the call that
 * opens the dialog returns only after it closes. Results are then checked by EPSG code, and by the
 * units handed back with the chosen system.
 */
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/ui/SelectCoordSys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

class SelectCoordSysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable has to be set before Load, so that the module's data is looked for in the
        // source tree.
        qputenv("VELMOR_RESOURCE_DIR", qgetenv("VELMOR_SOURCE_DIR") + "/src/resources/data");
        ASSERT_TRUE(
            m_modules.Load(CtResourceModules::kSharedLibrary, QStringLiteral("WDComRes.dll")))
            << m_modules.GetLastError().toStdString();
    }
    void TearDown() override { qunsetenv("VELMOR_RESOURCE_DIR"); }

    /// Runs `drive` on the modal dialog once it is open.
    static void WhenOpen(const std::function<void(CSelectCoordSysDialog&)>& drive)
    {
        // The zero timer cannot fire until an event loop runs, and the next one is the dialog's
        // own. So WhenOpen must be called before the dialog is opened, and `drive` has to close it
        // or the test would wait on. The function is captured by value because the caller's
        // temporary is gone by then.
        QTimer::singleShot(0, [drive] {
            auto* dialog = qobject_cast<CSelectCoordSysDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
        });
    }

    CtResourceModules m_modules;
    CtCoordSysStore m_store;
};

TEST_F(SelectCoordSysTest, ChosenUtmZoneComesWithItsUnits)
{
    const CtCoordinateSystem current = CtCoordinateSystem::FromEpsg(4326);
    WhenOpen([](CSelectCoordSysDialog& dialog) {
        EXPECT_EQ(dialog.GetKindBox()->currentIndex(), CSelectCoordSysDialog::kGeographic);
        EXPECT_EQ(dialog.GetDescriptionValue(1), QStringLiteral("Latitude/Longitude"));
        dialog.GetKindBox()->setCurrentIndex(CSelectCoordSysDialog::kUtm);
        EXPECT_EQ(dialog.GetList()->count(), 120);
        ASSERT_TRUE(dialog.SelectRow(32));  // zone 33 north
        EXPECT_EQ(dialog.GetDescriptionValue(0), QStringLiteral("None"));
        EXPECT_EQ(dialog.GetDescriptionValue(1), QStringLiteral("UTM"));
        EXPECT_EQ(dialog.GetDescriptionValue(2), QStringLiteral("Zone 33 North"));
        EXPECT_EQ(dialog.GetDescriptionValue(3), QStringLiteral("WGS 84"));
        dialog.accept();
    });
    std::unique_ptr<CtCoordinateSystem> chosen;
    // Starting at -1 tells a written 0 from a field left untouched.
    CtCoordSysUnitChoice units{-1, -1, -1};
    ASSERT_TRUE(
        SelectCoordinateSystem(m_store, &current, chosen, 0, 104, 7000, QString(), false, &units));
    ASSERT_NE(chosen, nullptr);
    // North zones on WGS 84 have the code 32600 plus the zone, so row 32, zone 33, gives 32633.
    EXPECT_EQ(chosen->GetEpsgCode(), 32633);
    EXPECT_EQ(units.coordinateUnits, 0);
    EXPECT_EQ(units.heightUnits, 0);
    EXPECT_EQ(units.altitudeReference, 0);
}

TEST_F(SelectCoordSysTest, CancelAndUnchangedSystem)
{
    const CtCoordinateSystem current = CtCoordinateSystem::Utm(33, true);
    WhenOpen([](CSelectCoordSysDialog& dialog) {
        EXPECT_EQ(dialog.GetKindBox()->currentIndex(), CSelectCoordSysDialog::kUtm);
        EXPECT_EQ(dialog.GetList()->currentRow(), 32);
        dialog.reject();
    });
    // Starts non-null, so that the null check below proves that cancelling clears it.
    std::unique_ptr<CtCoordinateSystem> chosen = std::make_unique<CtCoordinateSystem>();
    EXPECT_FALSE(SelectCoordinateSystem(m_store, &current, chosen, 0, 104, 7000, QString(), false));
    EXPECT_EQ(chosen, nullptr);

    // OK on the current system chooses nothing.
    WhenOpen([](CSelectCoordSysDialog& dialog) { dialog.accept(); });
    CtCoordSysUnitChoice units{-1, -1, -1};
    // Accepting returns true even when nothing changed, so a caller has to test `chosen` as well;
    // the units stay at -1.
    EXPECT_TRUE(SelectCoordinateSystem(m_store, &current, chosen, 0, 104, 7000,
                                       QStringLiteral("Pick"), false, &units));
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(units.coordinateUnits, -1);
}

TEST_F(SelectCoordSysTest, ProposesTheMapCentreZoneAndFindsByCode)
{
    constexpr double kDegree = std::numbers::pi / 180.0;
    // Longitude comes first. At 75° W the zone is floor((-75 + 180) / 6) + 1 = 18, hence 32618
    // below.
    m_store.SetMapCentre(-75.0 * kDegree, 45.0 * kDegree, CtCoordinateSystem::FromEpsg(4326));
    const CtCoordinateSystem current = CtCoordinateSystem::FromEpsg(4326);
    CSelectCoordSysDialog proposed(m_store, &current, 104, QString(), false);
    EXPECT_EQ(proposed.GetSelectedSystem().GetEpsgCode(), 32618);
    // With true as the last argument the current system stays selected despite the map centre.
    CSelectCoordSysDialog kept(m_store, &current, 104, QString(), true);
    EXPECT_EQ(kept.GetSelectedSystem().GetEpsgCode(), 4326);

    kept.GetKindBox()->setCurrentIndex(CSelectCoordSysDialog::kProjected);
    kept.GetFindEdit()->setText(QStringLiteral("EPSG:27700"));
    EXPECT_EQ(kept.GetSelectedSystem().GetEpsgCode(), 27700);
}

// A UTM zone is found by its EPSG code where EPSG lists one for the chosen
// datum, and by its name as before.
TEST_F(SelectCoordSysTest, FindsUtmZonesByTheirEpsgCodes)
{
    struct Case
    {
        int datum;
        const char* find;
        int expected;  // 0: no row shown
    };
    // The same zone number has another code on each datum: 32610 belongs to WGS 84, so under 4269
    // it matches no row, while 26910 does.
    const Case cases[] = {
        {4326, "32632", 32632}, {4326, "EPSG:32733", 32733}, {4326, "Zone 32 North", 32632},
        {4269, "26910", 26910}, {4269, "32610", 0},          {4258, "epsg:25832", 25832},
    };
    const CtCoordinateSystem current = CtCoordinateSystem::FromEpsg(4326);
    for (const Case& c : cases) {
        // A new dialog for each case keeps one search from affecting the next.
        CSelectCoordSysDialog dialog(m_store, &current, 104, QString(), true);
        dialog.GetKindBox()->setCurrentIndex(CSelectCoordSysDialog::kUtm);
        dialog.GetDatumBox()->setCurrentIndex(dialog.GetDatumBox()->findData(c.datum));
        dialog.GetFindEdit()->setText(QString::fromLatin1(c.find));
        int shown = 0;
        for (int row = 0; row < dialog.GetList()->count(); ++row) {
            // The search hides rows and leaves them in the list, so count() alone would not show
            // what matched.
            shown += dialog.GetList()->item(row)->isHidden() ? 0 : 1;
        }
        EXPECT_EQ(shown, c.expected != 0 ? 1 : 0) << c.find;
        EXPECT_EQ(dialog.GetSelectedSystem().GetEpsgCode(), c.expected) << c.find;
    }
}

}  // namespace
