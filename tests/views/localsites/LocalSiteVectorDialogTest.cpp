/*
 * Drives the control-pair dialog through its widgets and checks what reaches its owner and what
 * happens to the map state's lock count. Typed grid coordinates go from the edits through OK to a
 * recording owner, which keeps them as stored points, and the tests convert these back to the grid
 * to compare. Picked points arrive through OnSelectedPoint and go to the panel that last had the
 * focus. A checked map box holds one lock on the shared map state while its dialog is open and
 * data is loaded, so the ways of closing a dialog must give that lock back.
 */
#include "LocalSiteFixture.h"
#include "core/formats/PositionEntryPanel.h"
#include "core/geo/PositionEntryData.h"
#include "platform/user/MessageBoxRecorder.h"
#include "views/ui/localsites/LocalSiteVectorDialog.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

#include <random>

namespace {

using namespace localsitetest;

/// The Local Site window by hand: the pairs it was given and its closed
/// callbacks.
class tRecordingSiteOwner final : public tLocalSiteVectorOwner
{
public:
    struct tAdded
    {
        int index;
        QString name;
        tPoint3 from;
        tPoint3 to;
    };
    CLocalSiteManager& GetLocalSiteManager() override { return manager; }
    bool OnAddPair(const QString& name, const tPoint3& from, const tPoint3& to) override
    {
        // An added pair has no place in a list yet, so -1 marks it. An edit records the index it
        // was given, which lets a test tell which of the two callbacks ran.
        pairs.push_back({-1, name, from, to});
        return true;
    }
    bool OnEditPair(int index, const QString& name, const tPoint3& from, const tPoint3& to) override
    {
        pairs.push_back({index, name, from, to});
        return true;
    }
    bool OnDialogClosed() override
    {
        ++closed;
        return true;
    }
    // A real manager, because the dialog keeps the state of its map box there and finds it again
    // at the next Setup.
    CLocalSiteManager manager;
    std::vector<tAdded> pairs;
    int closed = 0;
};

/// The waypoint manager's map flag as its contract says: setting it takes
/// the map's lock, clearing it gives the lock back.
class tLockingFlag final : public tWaypointSelectionFlag
{
public:
    explicit tLockingFlag(tMapState& state)
        : m_state(state)
    {}
    void SetPositionFromSelection(bool on) override
    {
        // Setting the value it already has must not touch the lock. Two calls with true take one
        // lock, so the single call with false that follows brings the count back to 0.
        if (on == m_on) {
            return;
        }
        m_on = on;
        if (on) {
            m_state.BeginUpdate();
        } else {
            m_state.EndUpdate();
        }
    }
    [[nodiscard]] bool IsPositionFromSelection() const override { return m_on; }

private:
    tMapState& m_state;
    bool m_on = false;
};

// Accepts whatever the waypoint dialog reports and keeps none of it, since the test that uses it
// looks at nothing but the map locks.
class tQuietWaypointOwner final : public tWaypointDialogOwner
{
public:
    bool AddWaypoint(const tPositionEntryData& /*record*/) override { return true; }
    bool UpdateCurrentWaypoint(const QString& /*name*/, const CtPosition& /*position*/) override
    {
        return true;
    }
    [[nodiscard]] QString MakeDefaultWaypointName() const override { return QStringLiteral("W"); }
    [[nodiscard]] bool IsPositionUnset(const CtPosition& /*position*/) const override
    {
        return false;
    }
    bool RefreshAfterDialog() override { return true; }
};

class LocalSiteVectorDialogTest : public LocalSiteFixture
{
protected:
    [[nodiscard]] std::unique_ptr<CLocalSiteVectorDialog> MakeDialog()
    {
        // The dialog asks for the map state through this callback, which captures the fixture. A
        // dialog must therefore not outlive the test that made it.
        return std::make_unique<CLocalSiteVectorDialog>(nullptr, [this] { return &m_mapState; });
    }

    static void Type(CLocalSiteVectorDialog& dialog, int id, const QString& text)
    {
        auto* edit = dialog.GetItem<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        // Focus comes first, as it does for a user, because the dialog remembers the panel last
        // focused. Filling an edit this way also makes its panel the active one.
        edit->setFocus();
        edit->setText(text);
    }

    static void TypePair(CLocalSiteVectorDialog& dialog, const tPoint3& from, const tPoint3& to)
    {
        // In both id tables the odd places 1, 3 and 5 are the edits for northing, easting and
        // height, and the even places before them are their labels. The fixed format matters: by
        // default QString::number would turn 5317000.0 into "5.317e+06" and lose digits.
        const int* ids[2] = {CLocalSiteVectorDialog::kFromIds, CLocalSiteVectorDialog::kToIds};
        const tPoint3* points[2] = {&from, &to};
        for (int side = 0; side < 2; ++side) {
            Type(dialog, ids[side][1], QString::number(points[side]->x, 'f', 3));
            Type(dialog, ids[side][3], QString::number(points[side]->y, 'f', 3));
            Type(dialog, ids[side][5], QString::number(points[side]->z, 'f', 3));
        }
    }

    void SetMapData(bool hasData)
    {
        // The flag has to change before the notice goes out, so that a listener that reads it sees
        // the new value.
        m_mapState.SetHasData(hasData);
        m_mapState.Notify(tMapState::kDataChanged);
    }

    static void Click(plat::ui::Dialog& dialog, int id)
    {
        auto* button = dialog.GetItem<QAbstractButton>(id);
        ASSERT_NE(button, nullptr);
        // QAbstractButton::click does nothing on a disabled button, so clicking a map box that is
        // greyed out leaves its check mark alone.
        button->click();
    }

    tRecordingSiteOwner m_owner;
};

TEST_F(LocalSiteVectorDialogTest, AddKeepsNumberingAndPicksIntoTheFocusedPanel)
{
    auto dialog = MakeDialog();
    // A new manager has picking switched on. It is turned off here so that the click on the map
    // box further down switches it on and takes the first lock.
    m_owner.manager.SetPickFromMap(false);
    dialog->Setup(m_owner, true);
    tControlPair empty;
    empty.from = tPoint3(kUnset, kUnset, kUnset);
    empty.to = empty.from;
    // Index 0, an empty name and unset points make a blank form, and the dialog fills in the
    // default name with the number 1.
    dialog->Load(0, QString(), empty);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), Text(7636));
    EXPECT_EQ(dialog->GetDlgItemText(CLocalSiteVectorDialog::kNameEdit), Text(7633) + u'1');
    for (std::size_t i = 0; i < 3; ++i) {
        const int offset = static_cast<int>(i);
        EXPECT_EQ(dialog->GetDlgItemText(CLocalSiteVectorDialog::kFromIds[2 * i]),
                  Text(7642 + offset));
        EXPECT_EQ(dialog->GetDlgItemText(CLocalSiteVectorDialog::kToIds[2 * i]),
                  Text(7645 + offset));
    }

    const tPoint3 from(5317000.0, 500100.0, 300.0);
    const tPoint3 to(5317120.5, 499850.25, 304.5);
    TypePair(*dialog, from, to);
    Click(*dialog, plat::ui::IDC_OK);
    ASSERT_EQ(m_owner.pairs.size(), 1U);
    EXPECT_EQ(m_owner.pairs[0].name, Text(7633) + u'1');
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    // The owner receives latitude and longitude in radians, not the typed grid values, so the
    // points are projected back to UTM before they are compared. The tolerance of 1e-3 fits the
    // three decimals that were typed.
    const tPoint3 gotFrom = Grid(utm, m_owner.pairs[0].from);
    const tPoint3 gotTo = Grid(utm, m_owner.pairs[0].to);
    EXPECT_NEAR(gotFrom.x, from.x, 1e-3);
    EXPECT_NEAR(gotFrom.y, from.y, 1e-3);
    EXPECT_NEAR(gotFrom.z, from.z, 1e-3);
    EXPECT_NEAR(gotTo.x, to.x, 1e-3);
    EXPECT_NEAR(gotTo.z, to.z, 1e-3);
    // The dialog stays, ready for the next pair with the next number.
    EXPECT_TRUE(dialog->IsSetUp());
    // The recording owner adds nothing to the manager, so the name moves from 1 to 2 without its
    // help. The coordinates are cleared at the same time, so the last pair cannot be added twice
    // by mistake.
    EXPECT_EQ(dialog->GetDlgItemText(CLocalSiteVectorDialog::kNameEdit), Text(7633) + u'2');
    EXPECT_TRUE(dialog->GetDlgItemText(CLocalSiteVectorDialog::kFromIds[1]).isEmpty());
    EXPECT_EQ(m_owner.closed, 0);

    // With the map box checked a selected point lands in the panel last
    // focused: the to panel here.
    Click(*dialog, CLocalSiteVectorDialog::kMapBox);
    EXPECT_TRUE(m_owner.manager.GetPickFromMap());
    EXPECT_EQ(m_mapState.GetLockCount(), 1);
    dialog->GetItem<QLineEdit>(CLocalSiteVectorDialog::kToIds[3])->setFocus();
    // Lets pending events run, so that the focus change has reached the dialog before the active
    // panel is read.
    QApplication::processEvents();
    EXPECT_FALSE(dialog->IsFromPanelActive());
    CtPosition picked(utm);
    ASSERT_TRUE(picked.SetLatLongHeight(48.0 * kDegree, 15.0 * kDegree, 250.0));
    dialog->OnSelectedPoint(picked);
    // Both panels are checked, because a point written to the two of them would pass the first
    // expectation alone.
    EXPECT_TRUE(dialog->GetToPanel()->GetStoredPosition().IsSet());
    EXPECT_FALSE(dialog->GetFromPanel()->GetStoredPosition().IsSet());
    // Unset points are ignored.
    dialog->OnSelectedPoint(CtPosition(utm));
    EXPECT_TRUE(dialog->GetToPanel()->GetStoredPosition().IsSet());

    // After an added pair the next point goes to the from panel again.
    TypePair(*dialog, from, to);
    Click(*dialog, plat::ui::IDC_OK);
    ASSERT_EQ(m_owner.pairs.size(), 2U);
    EXPECT_EQ(m_owner.pairs[1].name, Text(7633) + u'2');
    EXPECT_TRUE(dialog->IsFromPanelActive());
    dialog->OnSelectedPoint(picked);
    EXPECT_TRUE(dialog->GetFromPanel()->GetStoredPosition().IsSet());

    // Cancel tells the owner and gives the lock back.
    Click(*dialog, plat::ui::IDC_CANCEL);
    EXPECT_EQ(m_owner.closed, 1);
    EXPECT_FALSE(dialog->IsSetUp());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(m_mapState.GetLockCount(), 0);
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(LocalSiteVectorDialogTest, EditClosesAndBadInputKeepsTheDialog)
{
    auto dialog = MakeDialog();
    dialog->Setup(m_owner, false);
    const tControlPair pair =
        tControlPair::Make(Stored(48.0, 15.0, 300.0), Stored(48.001, 15.0, 301.0));
    // The manager holds no pairs here. The dialog carries the index 3 along and hands it back with
    // the edited pair.
    dialog->Load(3, QStringLiteral("Corner"), pair);
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), Text(7635));
    EXPECT_EQ(dialog->GetDlgItemText(CLocalSiteVectorDialog::kNameEdit), QStringLiteral("Corner"));
    EXPECT_EQ(dialog->GetIndex(), 3);

    // A coordinate that does not read: the panel's message, nothing stored.
    Type(*dialog, CLocalSiteVectorDialog::kToIds[1], QStringLiteral("north"));
    Click(*dialog, plat::ui::IDC_OK);
    EXPECT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_TRUE(m_owner.pairs.empty());
    EXPECT_TRUE(dialog->IsSetUp());

    Type(*dialog, CLocalSiteVectorDialog::kToIds[1], QStringLiteral("5317000"));
    Click(*dialog, plat::ui::IDC_OK);
    ASSERT_EQ(m_owner.pairs.size(), 1U);
    EXPECT_EQ(m_owner.pairs[0].index, 3);
    EXPECT_EQ(m_owner.pairs[0].name, QStringLiteral("Corner"));
    // A successful edit ends the dialog, whereas a successful add keeps it open for the next pair.
    EXPECT_EQ(m_owner.closed, 1);
    EXPECT_FALSE(dialog->IsSetUp());
    EXPECT_FALSE(dialog->isVisible());
}

// Both map boxes over one map state: random openings, clicks, map data
// coming and going and closings keep the lock count equal to the dialogs
// that are open with their box checked and enabled.
TEST_F(LocalSiteVectorDialogTest, MapLocksFollowOpenCheckedAndEnabledBoxes)
{
    auto vector = MakeDialog();
    CWaypointDialog waypoint(nullptr, [this] { return &m_mapState; });
    tLockingFlag flag(m_mapState);
    tQuietWaypointOwner waypointOwner;
    // The fixed seed gives the same sequence of actions on every run, so a failure can be repeated
    // from the step it names.
    std::mt19937 random(56);
    // Works out the lock count from the widgets as they are now instead of keeping a second tally.
    // With both dialogs open and enabled but one box unchecked it gives 1; with both checked it
    // gives 2.
    const auto expected = [&] {
        int count = 0;
        const auto holds = [](const plat::ui::Dialog& dialog, bool open, int box) {
            const auto* button = dialog.GetItem<QAbstractButton>(box);
            return open && button->isEnabled() && button->isChecked();
        };
        count += holds(*vector, vector->IsSetUp(), CLocalSiteVectorDialog::kMapBox) ? 1 : 0;
        count += holds(waypoint, waypoint.IsSetUp(), CWaypointDialog::kMapBox) ? 1 : 0;
        return count;
    };
    for (int step = 0; step < 400; ++step) {
        // Actions 0 to 5 have one value each, while 6 and 7 both switch the map data, so data
        // comes or goes about once in four steps.
        const int action = static_cast<int>(random() % 8);
        switch (action) {
        case 0:
            if (!vector->IsSetUp()) {
                vector->Setup(m_owner, random() % 2 == 0);
                vector->show();
            }
            break;
        case 1:
            // Clicked even while the dialog is closed: the check mark may change then, but no lock
            // may be taken until the dialog opens.
            Click(*vector, CLocalSiteVectorDialog::kMapBox);
            break;
        case 2:
            if (vector->IsSetUp()) {
                Click(*vector, plat::ui::IDC_CANCEL);
            }
            break;
        case 3:
            if (!waypoint.IsSetUp()) {
                waypoint.Setup(waypointOwner, &flag, random() % 2 == 0);
                waypoint.show();
            }
            break;
        case 4:
            Click(waypoint, CWaypointDialog::kMapBox);
            break;
        case 5:
            if (waypoint.IsSetUp()) {
                // Hiding skips the Cancel button, so the waypoint dialog has to give up its lock
                // on being hidden as well.
                waypoint.hide();  // the window manager closing it
            }
            break;
        default:
            SetMapData(!m_mapState.HasData());
            break;
        }
        ASSERT_GE(m_mapState.GetLockCount(), 0) << step;
        // Compared after every step, because a lock lost in one step and a surplus one in a later
        // step would cancel out by the end.
        ASSERT_EQ(m_mapState.GetLockCount(), expected()) << "step " << step << " action " << action;
    }
    // Neither dialog is cancelled here: one is destroyed and the other hidden, and both ways must
    // return a lock still held. The waypoint dialog was declared before its flag and owner, so it
    // is closed while these two still exist.
    vector.reset();
    waypoint.hide();
    EXPECT_EQ(m_mapState.GetLockCount(), 0);
}

TEST_F(LocalSiteVectorDialogTest, ClosingTheMapReturnsTheLockAtOnce)
{
    auto dialog = MakeDialog();
    dialog->Setup(m_owner, true);  // the manager starts with pickFromMap set
    dialog->show();
    EXPECT_EQ(m_mapState.GetLockCount(), 1);
    SetMapData(false);
    EXPECT_EQ(m_mapState.GetLockCount(), 0);
    EXPECT_FALSE(dialog->GetDlgItem(CLocalSiteVectorDialog::kMapBox)->isEnabled());
    SetMapData(true);
    // The lock comes back without a click, so the box stays checked while it is disabled and takes
    // effect again as soon as data returns.
    EXPECT_EQ(m_mapState.GetLockCount(), 1);
    // Opening and closing again and again leaves the count where it was.
    for (int i = 0; i < 3; ++i) {
        Click(*dialog, plat::ui::IDC_CANCEL);
        EXPECT_EQ(m_mapState.GetLockCount(), 0);
        // Cancel does not clear the manager's pick setting, so reopening takes the lock again. The
        // mode alternates between add, edit and add, since the rule is the same for both.
        dialog->Setup(m_owner, i % 2 == 0);
        dialog->show();
        EXPECT_EQ(m_mapState.GetLockCount(), 1);
    }
    // The loop leaves the dialog open with one lock, so this checks that the destructor returns
    // it.
    dialog.reset();
    EXPECT_EQ(m_mapState.GetLockCount(), 0);
}

}  // namespace
