/*
 * Drives the Waypoint Properties dialog by typing into its fields and clicking its buttons, with
 * an owner that records what it is handed. Open() sets the dialog up for a new or an existing
 * waypoint and shows it; Save passes the entry to the owner, and closing makes the owner refresh.
 * Message boxes are answered by the recorder of the base fixture. Their number and order tell
 * which path the dialog took.
 */
#include "../localsites/LocalSiteFixture.h"
#include "core/geo/PositionEntryData.h"
#include "platform/user/MessageBoxRecorder.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/waypoints/WaypointDialogOwner.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace localsitetest;

/// Waypoint Properties by hand: what the dialog handed over and how often
/// it came back.
class tRecordingWaypointOwner final : public tWaypointDialogOwner
{
public:
    // With accept switched off it refuses and records nothing, which stands for a list that cannot
    // take the waypoint.
    bool AddWaypoint(const tPositionEntryData& record) override
    {
        if (!accept) {
            return false;
        }
        added.push_back(record);
        return true;
    }
    bool UpdateCurrentWaypoint(const QString& name, const CtPosition& position) override
    {
        updated.emplace_back(name, position);
        return true;
    }
    [[nodiscard]] QString MakeDefaultWaypointName() const override
    {
        // Counts accepted waypoints, so the name is WP1 at first and WP2 after one save. A refused
        // save does not use up a number.
        return QStringLiteral("WP%1").arg(added.size() + 1);
    }
    [[nodiscard]] bool IsPositionUnset(const CtPosition& position) const override
    {
        // Starting from kUnset makes a coordinate that is not filled in count as missing, whatever
        // the call returns. One missing value is enough to make the position unset.
        double x = kUnset;
        double y = kUnset;
        double z = kUnset;
        (void)position.GetLatLongHeight(x, y, z);
        return !IsSet(x) || !IsSet(y) || !IsSet(z);
    }
    bool RefreshAfterDialog() override
    {
        ++refreshed;
        return true;
    }

    bool accept = true;
    std::vector<tPositionEntryData> added;
    std::vector<std::pair<QString, CtPosition>> updated;
    int refreshed = 0;
};

class WaypointDialogTest : public LocalSiteFixture
{
protected:
    // Setup() comes first and is repeated on each opening, so one test can open the same dialog
    // several times. For an existing waypoint the test itself calls LoadWaypoint() afterwards.
    void Open(bool newMode)
    {
        m_dialog.Setup(m_owner, nullptr, newMode);
        if (newMode) {
            m_dialog.LoadName(m_owner.MakeDefaultWaypointName());
        }
        m_dialog.show();
    }
    // setText() replaces the whole content and emits textChanged but not textEdited. A failed
    // ASSERT leaves this helper, not the calling test.
    void Type(int id, const QString& text)
    {
        auto* edit = m_dialog.GetItem<QLineEdit>(id);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->setText(text);
    }
    // kEdits holds northing, easting and height in this order. An empty string clears the field.
    void TypePosition(const QString& northing, const QString& easting, const QString& height)
    {
        Type(CWaypointDialog::kEdits[0], northing);
        Type(CWaypointDialog::kEdits[1], easting);
        Type(CWaypointDialog::kEdits[2], height);
    }
    void Click(int id)
    {
        auto* button = m_dialog.GetItem<QAbstractButton>(id);
        ASSERT_NE(button, nullptr);
        // click() does nothing on a disabled button, so a test also fails if the button it needs
        // is not enabled.
        button->click();
    }
    /// A place without heights.
    [[nodiscard]] static CtPosition HalfPosition()
    {
        // 15 degrees east is the central meridian of zone 33, so the place itself is sound and
        // just the height is missing.
        CtPosition half(CtCoordinateSystem::Utm(33, true));
        EXPECT_TRUE(half.SetLatLongHeight(48.0 * kDegree, 15.0 * kDegree, kUnset));
        return half;
    }
    // Lets a test compare number, order and wording of the boxes in one step.
    [[nodiscard]] std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const auto& box : m_boxes.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Declared before the dialog, so it is destroyed after it; the dialog is given a reference to
    // it in Setup().
    tRecordingWaypointOwner m_owner;
    CWaypointDialog m_dialog{nullptr, [this] {
                                 return &m_mapState;
                             }};
};

// Follows one dialog through a missing coordinate, a half position, a refusal by the owner, a
// successful save and closing. The expected box count rises by one with each failure and then
// stays at three.
TEST_F(WaypointDialogTest, NewSavesWithThePendingUtcTimeAndStaysOpen)
{
    // The two times enclose Open(), as the exact moment at which the dialog takes its time cannot
    // be known.
    const CtTime before = CtTime::GetUtcNow();
    Open(true);
    const CtTime after = CtTime::GetUtcNow();
    EXPECT_EQ(m_dialog.windowTitle(), Text(5912));
    EXPECT_EQ(m_dialog.GetDlgItemText(plat::ui::IDC_CANCEL), Text(5918));
    EXPECT_FALSE(m_dialog.GetDlgItem(CWaypointDialog::kHiddenButton)->isVisible());
    // The default name is filled in by the program and does not count as a change by the user.
    EXPECT_FALSE(m_dialog.IsModified());
    const CtTime pending = m_dialog.GetPendingTime();
    EXPECT_TRUE(before <= pending && pending <= after);

    // A coordinate missing: the panel's own message.
    TypePosition(QStringLiteral("5317000"), QString(), QString());
    Click(CWaypointDialog::kSaveButton);
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    EXPECT_NE(m_boxes.Boxes()[0].text, Text(5916));
    // Half a position (a selected point without a height): 5916, nothing
    // handed over.
    m_dialog.OnSelectedPoint(HalfPosition());
    EXPECT_TRUE(m_dialog.IsModified());
    Click(CWaypointDialog::kSaveButton);
    ASSERT_EQ(m_boxes.Boxes().size(), 2U);
    EXPECT_EQ(m_boxes.Boxes()[1].text, Text(5916));
    EXPECT_TRUE(m_owner.added.empty());

    // Refused by the list: 5927, the entry stays.
    TypePosition(QStringLiteral("5317000"), QStringLiteral("500100"), QStringLiteral("250"));
    m_owner.accept = false;
    Click(CWaypointDialog::kSaveButton);
    ASSERT_EQ(m_boxes.Boxes().size(), 3U);
    EXPECT_EQ(m_boxes.Boxes()[2].text, Text(5927));
    EXPECT_NE(m_boxes.Boxes()[2].type & plat::MB_ICONSTOP, 0U);
    EXPECT_EQ(m_boxes.Boxes()[2].owner, &m_dialog);
    EXPECT_EQ(m_dialog.GetDlgItemText(CWaypointDialog::kEdits[1]).isEmpty(), false);

    // Nothing is typed again: the entry kept after the refusal is saved as it stands.
    m_owner.accept = true;
    Click(CWaypointDialog::kSaveButton);
    ASSERT_EQ(m_owner.added.size(), 1U);
    const tPositionEntryData& record = m_owner.added[0];
    EXPECT_EQ(record.name, QStringLiteral("WP1"));
    // The saved time is the one taken on opening, not the moment of the click.
    EXPECT_EQ(record.time, pending);
    // The stored point is converted back to the grid, with northing in x and easting in y, to
    // compare it with the typed numbers.
    const tPoint3 grid = Grid(CtCoordinateSystem::Utm(33, true), record.point);
    EXPECT_NEAR(grid.x, 5317000.0, 1e-3);
    EXPECT_NEAR(grid.y, 500100.0, 1e-3);
    // Still open, emptied, with the next default name selected.
    EXPECT_TRUE(m_dialog.isVisible());
    auto* name = m_dialog.GetItem<QLineEdit>(CWaypointDialog::kNameEdit);
    EXPECT_EQ(name->text(), QStringLiteral("WP2"));
    EXPECT_EQ(name->selectedText(), QStringLiteral("WP2"));
    EXPECT_TRUE(m_dialog.GetDlgItemText(CWaypointDialog::kEdits[0]).isEmpty());
    EXPECT_FALSE(m_dialog.IsModified());
    // A save that leaves the dialog open does not refresh the owner; that happens once, on
    // closing.
    EXPECT_EQ(m_owner.refreshed, 0);
    // The next waypoint's time starts now.
    EXPECT_TRUE(pending <= m_dialog.GetPendingTime());

    // Closing without changes asks nothing.
    Click(plat::ui::IDC_CANCEL);
    EXPECT_EQ(m_boxes.Boxes().size(), 3U);
    EXPECT_EQ(m_owner.refreshed, 1);
    EXPECT_FALSE(m_dialog.isVisible());
}

// An existing waypoint differs from a new one in two ways: loading it leaves the dialog
// unmodified, and a successful save goes to UpdateCurrentWaypoint() and closes the dialog without
// any question.
TEST_F(WaypointDialogTest, EditSavesAndCloses)
{
    Open(false);
    EXPECT_EQ(m_dialog.windowTitle(), Text(5913));
    EXPECT_EQ(m_dialog.GetDlgItemText(plat::ui::IDC_CANCEL), Text(5919));
    tPositionEntryData waypoint;
    waypoint.name = QStringLiteral("Gate");
    waypoint.point = Stored(48.0, 15.0, 250.0);
    m_dialog.LoadWaypoint(waypoint);
    EXPECT_FALSE(m_dialog.IsModified());
    EXPECT_FALSE(m_dialog.GetDlgItemText(CWaypointDialog::kEdits[0]).isEmpty());

    Type(CWaypointDialog::kNameEdit, QStringLiteral("Gate 2"));
    EXPECT_TRUE(m_dialog.IsModified());
    Click(CWaypointDialog::kSaveButton);
    ASSERT_EQ(m_owner.updated.size(), 1U);
    EXPECT_EQ(m_owner.updated[0].first, QStringLiteral("Gate 2"));
    EXPECT_EQ(m_owner.refreshed, 1);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_FALSE(m_dialog.IsSetUp());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// Checks the length limit of the name, then the three answers to the question about unsaved
// changes. The recorder keeps its boxes across the reopenings, so the counts run on.
TEST_F(WaypointDialogTest, NameTakesTwelveCharactersAndCancelAsksOnlyAfterAChange)
{
    Open(true);
    auto* name = m_dialog.GetItem<QLineEdit>(CWaypointDialog::kNameEdit);
    name->setFocus();
    name->clear();
    // Sixteen letters are typed and the last four are dropped.
    QTest::keyClicks(name, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(name->text(), QStringLiteral("ABCDEFGHIJKL"));

    // Changed: Cancel in the question keeps the dialog, No closes it.
    m_boxes.Answer(plat::IDCANCEL);
    Click(plat::ui::IDC_CANCEL);
    EXPECT_EQ(Texts(), (std::vector<QString>{Text(5917)}));
    EXPECT_TRUE(m_dialog.isVisible());
    m_boxes.Answer(plat::IDNO);
    Click(plat::ui::IDC_CANCEL);
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_TRUE(m_owner.added.empty());
    EXPECT_EQ(m_owner.refreshed, 1);

    // Opened and cancelled at once: nothing asked.
    Open(true);
    Click(plat::ui::IDC_CANCEL);
    // Still the two questions from before, answered with Cancel and No.
    EXPECT_EQ(m_boxes.Boxes().size(), 2U);
    // A changed coordinate asks; Yes saves a bad entry: its message, and
    // the dialog stays.
    Open(true);
    m_dialog.OnSelectedPoint(HalfPosition());
    m_boxes.Answer(plat::IDYES);
    Click(plat::ui::IDC_CANCEL);
    // Two more boxes: the question, then the message from the save that Yes started. As that save
    // fails, the dialog must stay open or the entry would be lost.
    EXPECT_EQ(m_boxes.Boxes().size(), 4U);
    EXPECT_EQ(m_boxes.Boxes()[2].text, Text(5917));
    EXPECT_EQ(m_boxes.Boxes()[3].text, Text(5916));
    EXPECT_TRUE(m_dialog.isVisible());
}

}  // namespace
