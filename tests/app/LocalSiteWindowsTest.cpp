/*
 * Drives the started program's Local Site, pair and waypoint windows through their real controls
 * and checks what the settings, status bar, map lock and recorded message boxes show afterwards. A
 * fixture starts the program on a small generated file for each test, and helpers look up windows,
 * click buttons and read report cells. Pairs go from the typed fields into the document's local
 * site manager, from there into the view's report, and at OK into the current coordinate system.
 * Message boxes are answered by a recorder, so an answer must be set before the command that asks.
 */
#include "AppTestSupport.h"
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/Position.h"
#include "comui/ui/SingleSelReport.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "gui/LocalSiteNameDialog.h"
#include "mapview/MapState.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MillionPositionFile.h"
#include "views/localsites/LocalSiteManager.h"
#include "views/ui/localsites/LocalSiteVectorDialog.h"
#include "views/ui/localsites/LocalSiteView.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <numbers>

// The program with its real windows: a local site made from typed pairs
// through the Local Site window and its pair dialogs, the questions about a
// pending site, and the map box over the Map window.

namespace {

// Radians in one degree, for calls that take angles in radians: 48.0 * kDegree is about 0.8378.
constexpr double kDegree = std::numbers::pi / 180;

class LocalSiteWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the start because a start can reopen windows that an earlier run left open.
        ForgetLayout();
        // A small survey in zone 33 north, where the pairs are typed.
        const QString path = velmor::test::GenerateSurvey(QStringLiteral("local-site.rvx"), true,
                                                          200, 1906545600, 0.26);
        // A failed assertion here ends SetUp and the test body is not run, but TearDown still is.
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(33, true)));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        ASSERT_TRUE(m_app->GetFeatureManager()->GetDataFile().IsOpen());
        // What the start said is not the local sites' business.
        m_startBoxes = m_boxes.Boxes().size();
    }
    void TearDown() override
    {
        // Null if SetUp stopped before the program was made.
        if (m_app) {
            // A site made current took its altitude reference: the next
            // tests start from heights above mean sea level again.
            tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
            units.SetAltitudeReference(CtCoordinateSystem::kMeanSeaLevel);
            (void)units.Save(GetRegistry());
            (void)m_app->ExitInstance();
            // Destroyed only after ExitInstance; m_frame and m_windows dangle from here on.
            m_app.reset();
        }
    }

    // Writes the settings directly, so none of the questions asked by the coordinate system
    // command come up.
    static void SetSystem(const CtCoordinateSystem& system)
    {
        GetCommonSettings().GetCoordSysSettings().SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(system));
    }
    // The cast gives null for a view of another class. Callers that dereference the result at once
    // rely on the Local Site command having opened the window.
    [[nodiscard]] CLocalSiteView* View() const
    {
        return dynamic_cast<CLocalSiteView*>(m_windows->GetView(CWindowManager::kLocalSite));
    }
    // Adding and editing use the same dialog class, so only the kind tells the two windows apart.
    [[nodiscard]] CLocalSiteVectorDialog* Dialog(int kind) const
    {
        return dynamic_cast<CLocalSiteVectorDialog*>(m_windows->GetWindow(kind));
    }
    [[nodiscard]] CLocalSiteManager& Manager() const
    {
        return m_windows->GetDocument()->GetLocalSiteManager();
    }
    // The enabled check matters because Qt ignores click() on a disabled button, and the test
    // would go on as if it had been pressed. A failed assertion leaves only this helper, not the
    // calling test.
    static void Click(plat::ui::Dialog& dialog, int id)
    {
        auto* button = dialog.GetItem<QAbstractButton>(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    // Each triple is northing, easting, height. The fields sit at the odd places of the id arrays:
    // i = 0, 1, 2 gives indexes 1, 3, 5.
    static void TypePair(CLocalSiteVectorDialog& dialog,
                         const std::array<const char*, 3>& from,
                         const std::array<const char*, 3>& to)
    {
        for (int i = 0; i < 3; ++i) {
            dialog.GetItem<QLineEdit>(CLocalSiteVectorDialog::kFromIds[2 * i + 1])
                ->setText(QLatin1String(from[static_cast<std::size_t>(i)]));
            dialog.GetItem<QLineEdit>(CLocalSiteVectorDialog::kToIds[2 * i + 1])
                ->setText(QLatin1String(to[static_cast<std::size_t>(i)]));
        }
    }
    [[nodiscard]] QString Cell(int row, int column) const
    {
        return View()->GetReport().GetItemText(row, column);
    }
    [[nodiscard]] QWidget* ViewFrame() const
    {
        return m_windows->GetWindow(CWindowManager::kLocalSite);
    }
    // Counts only boxes shown since SetUp ended, so a test's first box is number 0 whatever the
    // start reported.
    [[nodiscard]] std::size_t Boxes() const { return m_boxes.Boxes().size() - m_startBoxes; }
    // The index is not checked, so tests assert the count with Boxes() first.
    [[nodiscard]] const QString& BoxText(std::size_t i) const
    {
        return m_boxes.Boxes()[m_startBoxes + i].text;
    }
    void Grab(QWidget& widget, const char* name) const
    {
        // Lets pending layout and painting finish before the picture is taken. A failed save is
        // ignored, as the pictures are for looking at and decide no test.
        QApplication::processEvents();
        (void)widget.grab().save(velmor::test::OutputFolder() + u'/' + QLatin1String(name)
                                 + QStringLiteral(".png"));
    }

    // Declared before m_app, so it is there before the program starts and is destroyed after it;
    // boxes shown at the start or exit are recorded too.
    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    // Borrowed from m_app, like the window manager below.
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    std::size_t m_startBoxes = 0;
};

TEST_F(LocalSiteWindows, PairsTypedCalculatedAndMadeCurrent)
{
    // Only a plain projected system can be calibrated.
    SetSystem(CtCoordinateSystem::FromEpsg(4326));
    // The command counts as handled even when it only shows a refusal.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    ASSERT_EQ(Boxes(), 1U);
    EXPECT_EQ(BoxText(0), LoadResString(5061));
    SetSystem(CtCoordinateSystem::Utm(33, true));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    ASSERT_NE(View(), nullptr);
    CLocalSiteView& view = *View();
    plat::ui::Dialog& form = view.GetForm();
    // With no pair entered there is nothing to edit, delete, calculate or save.
    for (const int id : {CLocalSiteView::kEdit, CLocalSiteView::kDelete, CLocalSiteView::kCalculate,
                         plat::ui::IDC_OK}) {
        EXPECT_FALSE(form.GetDlgItem(id)->isEnabled()) << id;
    }

    // Add: two pairs typed, numbered 1 and 2; the view's frame is away
    // meanwhile and comes back with Cancel.
    Click(form, CLocalSiteView::kAdd);
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kAddVector));
    CLocalSiteVectorDialog& add = *Dialog(CWindowManager::kAddVector);
    EXPECT_FALSE(ViewFrame()->isVisible());
    EXPECT_FALSE(ViewFrame()->isEnabled());
    EXPECT_EQ(add.GetDlgItemText(CLocalSiteVectorDialog::kNameEdit), LoadResString(7633) + u'1');
    TypePair(add, {"5317000", "500000", "300"}, {"1000", "2000", "10"});
    // OK stores the pair and keeps the dialog open for the next one, with the number in the name
    // moved on.
    Click(add, plat::ui::IDC_OK);
    EXPECT_EQ(add.GetDlgItemText(CLocalSiteVectorDialog::kNameEdit), LoadResString(7633) + u'2');
    TypePair(add, {"5318000", "501000", "320"}, {"2000", "3000", "31"});
    Click(add, plat::ui::IDC_OK);
    // The first two pairs differ by a pure shift of -5316000 and -498000, which would put this one
    // at 1500, 3500. The typed target is off by 0.3 and 0.1, so the fit has something to leave
    // over.
    TypePair(add, {"5317500", "501500", "310"}, {"1500.3", "3500.1", "20"});
    Grab(add, "local-site-add-vector");
    Click(add, plat::ui::IDC_OK);
    // Cancel ends the adding but keeps the three pairs already stored.
    Click(add, plat::ui::IDC_CANCEL);
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kAddVector));
    EXPECT_TRUE(ViewFrame()->isVisible());
    EXPECT_TRUE(ViewFrame()->isEnabled());
    ASSERT_EQ(view.GetReport().GetItemCount(), 3);
    EXPECT_EQ(Cell(1, 0), LoadResString(7633) + u'2');

    // Calculate shows the residuals; an edit hides them until the next one.
    Click(form, CLocalSiteView::kCalculate);
    // The third pair's error is 0.316 long (0.3 and 0.1). A least-squares fit of shift, rotation
    // and scale leaves 0.2, 0.447 and 0.4 of it at the three pairs: 0.063, 0.141 and 0.126.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("0.063"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("0.141"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("0.126"));
    view.GetReport().SelectRow(2);
    Click(form, CLocalSiteView::kEdit);
    ASSERT_TRUE(m_windows->IsOpen(CWindowManager::kEditVector));
    CLocalSiteVectorDialog& edit = *Dialog(CWindowManager::kEditVector);
    EXPECT_EQ(edit.windowTitle(), LoadResString(7635));
    // Takes away the 0.3 of northing error and leaves 0.1 in easting.
    edit.GetItem<QLineEdit>(CLocalSiteVectorDialog::kToIds[1])->setText(QStringLiteral("1500"));
    Click(edit, plat::ui::IDC_OK);
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kEditVector));
    EXPECT_TRUE(ViewFrame()->isVisible());
    EXPECT_TRUE(Cell(0, 1).isEmpty());
    EXPECT_TRUE(Cell(2, 2).isEmpty());
    Click(form, CLocalSiteView::kCalculate);
    // The same shares of an error now 0.1 long: 0.020, 0.045 and 0.040.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("0.020"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("0.045"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("0.040"));
    Grab(*ViewFrame(), "local-site");

    // OK: the name, saved and made current. The Map is open, so its
    // measure tool hears of the new system too.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    tUnitsSettings& units = GetCommonSettings().GetUnitsSettings();
    // Set to the other reference first, so that the ellipsoid found later proves that the site
    // changed it.
    units.SetAltitudeReference(CtCoordinateSystem::kMeanSeaLevel);
    // Registered before OK is clicked, because the click does not return until the modal name
    // dialog has closed.
    WhenModal<CLocalSiteNameDialog>([this](CLocalSiteNameDialog& dialog) {
        Grab(dialog, "local-site-name");
        dialog.GetItem<QLineEdit>(CLocalSiteNameDialog::kNameId)->setText(QStringLiteral("Pit"));
        dialog.GetItem<QAbstractButton>(CLocalSiteNameDialog::kSaveCurrentId)->click();
    });
    Click(form, plat::ui::IDC_OK);
    QApplication::processEvents();
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kLocalSite));
    const CtCoordinateSystem* current =
        GetCommonSettings().GetCoordSysSettings().GetCurrentSystem();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->IsLocalSite());
    EXPECT_EQ(current->GetName(), QStringLiteral("Pit"));
    // The site's heights are ellipsoidal: its calibration has a vertical
    // part.
    EXPECT_EQ(current->GetAltitudeReference(), CtCoordinateSystem::kEllipsoid);
    EXPECT_EQ(units.GetAltitudeReference(), CtCoordinateSystem::kEllipsoid);
    // The status bar names the new system at once.
    EXPECT_EQ(m_frame->GetStatusBar()->GetMessageText(),
              GetCommonSettings().GetCoordSysSettings().GetDescription());
    EXPECT_TRUE(m_frame->GetStatusBar()->GetMessageText().contains(QStringLiteral("Pit")));
    Grab(*m_frame, "status-after-local-site");
    SaveScreen(QStringLiteral("screen-status-after-local-site"));
    // Saving empties the manager, so no pending site is left to ask about.
    EXPECT_EQ(Manager().GetPairCount(), 0);
    EXPECT_EQ(Boxes(), 1U);
    // A local site is not calibrated again.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    ASSERT_EQ(Boxes(), 2U);
    EXPECT_EQ(BoxText(1), LoadResString(5060));
}

TEST_F(LocalSiteWindows, APendingSiteIsAskedAbout)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    Click(View()->GetForm(), CLocalSiteView::kAdd);
    CLocalSiteVectorDialog& add = *Dialog(CWindowManager::kAddVector);
    TypePair(add, {"5317000", "500000", "300"}, {"1000", "2000", "10"});
    Click(add, plat::ui::IDC_OK);

    // Another coordinate system: 7641; No keeps the site and its windows.
    m_boxes.Answer(plat::IDNO);
    // The answer was set beforehand, since the box is answered while the command runs.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    ASSERT_EQ(Boxes(), 1U);
    EXPECT_EQ(BoxText(0), LoadResString(7641));
    EXPECT_EQ(Manager().GetPairCount(), 1);
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kAddVector));

    // Closing the program: 7640; Yes drops the site and closes its windows.
    m_boxes.Answer(plat::IDYES);
    // Only the question is put; the program stays up for the checks below and for TearDown.
    EXPECT_TRUE(m_windows->GetDocument()->QueryClose());
    // At least two, because closing may ask about other things after the site.
    ASSERT_GE(Boxes(), 2U);
    EXPECT_EQ(BoxText(1), LoadResString(7640));
    EXPECT_EQ(Manager().GetPairCount(), 0);
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kAddVector));
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kLocalSite));
}

TEST_F(LocalSiteWindows, APointSelectedOnTheMapLandsInTheFocusedPanel)
{
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->HasData());
    // Other holders may have locks already, so the checks compare with this count and not with
    // zero.
    const int locks = state->GetLockCount();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    // Starts with picking off, so that the click on the box turns it on and takes the lock.
    Manager().SetPickFromMap(false);
    Click(View()->GetForm(), CLocalSiteView::kAdd);
    CLocalSiteVectorDialog& add = *Dialog(CWindowManager::kAddVector);
    Click(add, CLocalSiteVectorDialog::kMapBox);
    EXPECT_EQ(state->GetLockCount(), locks + 1);
    add.activateWindow();
    // The panel with the focus receives the selected point, so the focus must have settled in a To
    // field before the selection.
    add.GetItem<QLineEdit>(CLocalSiteVectorDialog::kToIds[1])->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(add.IsFromPanelActive());
    CtPosition point(CtCoordinateSystem::Utm(33, true));
    // Longitude 15° is the central meridian of zone 33, so the point lies well inside the system.
    ASSERT_TRUE(point.SetLatLongHeight(48.0 * kDegree, 15.0 * kDegree, 300.0));
    m_windows->GetDocument()->GetSelectionManager().SelectPoint(&point);
    EXPECT_TRUE(add.GetToPanel()->GetStoredPosition().IsSet());
    EXPECT_FALSE(add.GetFromPanel()->GetStoredPosition().IsSet());
    EXPECT_FALSE(add.GetDlgItemText(CLocalSiteVectorDialog::kToIds[1]).isEmpty());

    // The map closed: the lock goes back at once, the box is disabled.
    EXPECT_TRUE(m_windows->Close(CWindowManager::kMap));
    EXPECT_EQ(state->GetLockCount(), locks);
    EXPECT_FALSE(add.GetDlgItem(CLocalSiteVectorDialog::kMapBox)->isEnabled());
    Click(add, plat::ui::IDC_CANCEL);
    // The lock went back when the map closed; Cancel must not release it a second time.
    EXPECT_EQ(state->GetLockCount(), locks);
    // The choice to pick from the map outlives both the disabled box and the dialog.
    EXPECT_TRUE(Manager().GetPickFromMap());
}

TEST_F(LocalSiteWindows, NewWaypointDialogOpensAsItsKind)
{
    class tOwner final : public tWaypointDialogOwner
    {
    public:
        bool AddWaypoint(const tPositionEntryData& /*record*/) override { return true; }
        bool UpdateCurrentWaypoint(const QString& /*name*/, const CtPosition& /*p*/) override
        {
            return true;
        }
        [[nodiscard]] QString MakeDefaultWaypointName() const override
        {
            return QStringLiteral("16013312");
        }
        [[nodiscard]] bool IsPositionUnset(const CtPosition& /*p*/) const override { return false; }
        bool RefreshAfterDialog() override { return true; }
    } owner;
    // The map is opened first because the dialog's map box is enabled only while there is a map to
    // pick from.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    ASSERT_TRUE(m_windows->Open(CWindowManager::kNewWaypoint, 0));
    auto* dialog =
        dynamic_cast<CWaypointDialog*>(m_windows->GetWindow(CWindowManager::kNewWaypoint));
    ASSERT_NE(dialog, nullptr);
    dialog->Setup(owner, nullptr, true);
    dialog->LoadName(owner.MakeDefaultWaypointName());
    dialog->show();
    EXPECT_TRUE(dialog->GetDlgItem(CWaypointDialog::kMapBox)->isEnabled());
    Grab(*dialog, "new-waypoint");
    Click(*dialog, plat::ui::IDC_CANCEL);
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kNewWaypoint));
    // Cancelling an untouched dialog asks nothing.
    EXPECT_EQ(Boxes(), 0U);
}

}  // namespace
