/*
 * Drives the time zone dialogs and the coordinate system panel through their controls, and checks
 * both what the controls show and what reaches the stores. A zone confirmed with OK is followed
 * along its path: from the list file or the new-zone dialog into the combo box, then through the
 * time manager to the profile entry and the registry values. The tests share the profile and the
 * list file on disk, so the fixture removes both before a test builds its manager and dialog.
 * Message boxes are answered by a recorder, and the modal new-zone dialog by a timer that has to
 * be queued before the click that opens it.
 */
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"
#include "core/settings/TimeManager.h"
#include "core/text/TimeZoneList.h"
#include "gui/CoordSysPanel.h"
#include "gui/TimeZoneDialog.h"
#include "platform/kernel/Profile.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "support/SettingsTestSupport.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using plat::ui::IDC_CANCEL;
using plat::ui::IDC_OK;

const QString kSection = QStringLiteral("Common\\Time Zone");
const QString kIni = QStringLiteral("korvsurv.ini");

// A negative span of less than an hour cannot come from the hours argument, since -0 is plain 0.
// Callers negate the result instead: -Hours(0, 30) is -0:30.
CtTimeSpan Hours(int hours, int minutes = 0)
{
    return CtTimeSpan::FromParts(0, hours, minutes, 0);
}

class TimeZoneDialogTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Removing a file that is not there only returns false, so the result is ignored here and
        // below.
        QFile::remove(plat::ProfilePath(kIni));
        QFile::remove(TimeZoneListPath());
        QDir().mkpath(plat::GetWindowsFolder());
    }
    // The list file goes first and the base class last, the reverse of the order in SetUp.
    void TearDown() override
    {
        QFile::remove(TimeZoneListPath());
        SettingsTest::TearDown();
    }

    // Sends a mouse event instead of calling the handler, so a disabled button does not react.
    // When the button opens a modal dialog, the call returns only after that dialog has closed.
    static void Click(plat::ui::Dialog& dialog, int id)
    {
        QTest::mouseClick(dialog.GetItem<QAbstractButton>(id), Qt::LeftButton);
    }
    static QComboBox* Zones(const plat::ui::Dialog& dialog)
    {
        return dialog.GetItem<QComboBox>(CTimeZoneDialog::IDC_ZONE);
    }
    // The default is an empty string, so a missing entry and an empty one read the same. Tests
    // compare with an empty string to show that nothing was stored.
    static QString IniEntry()
    {
        return plat::GetProfileString(kIni, QStringLiteral("PROJMAN"), QStringLiteral("timezone"),
                                      QString(), 64);
    }
    /// Types over the whole text of an edit, as a user who selects it first.
    static void TypeInto(plat::ui::Dialog& dialog, int id, const QString& text)
    {
        auto* const edit = dialog.GetItem<QLineEdit>(id);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // The delete is needed for empty input: keyClicks sends no keys for an empty text, so
        // without it the old content would stay in the edit.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    /// Fills in the new-zone dialog that the next modal loop shows, with
    /// the keyboard, and presses OK.
    static void TypeNewZoneWhenOpen(const QString& name, const QString& offset)
    {
        // A zero timer fires when an event loop next runs, which is the modal dialog's own loop.
        // It must therefore be queued before the click that opens the dialog. The texts are
        // captured by copy because this function has returned by then.
        QTimer::singleShot(0, [name, offset] {
            auto* const modal =
                dynamic_cast<CNewTimeZoneDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(modal, nullptr);
            TypeInto(*modal, CNewTimeZoneDialog::IDC_NAME, name);
            TypeInto(*modal, CNewTimeZoneDialog::IDC_ZONE_OFFSET, offset);
            QTest::mouseClick(modal->GetItem<QAbstractButton>(IDC_OK), Qt::LeftButton);
            // A refused entry leaves the dialog open, and the click that opened it would never
            // return. Closing it here turns a hang into a failed test.
            if (modal->isVisible()) {
                ADD_FAILURE() << "the new zone was refused";
                modal->close();
            }
        });
    }
};

TEST_F(TimeZoneDialogTest, FirstRunCannotBeCancelledAndOkSetsTheChosenZone)
{
    // The lines mix a padded name, a bare one and CRLF endings on purpose: if the dialog wrote the
    // list again in its own layout, the byte comparison at the end would show it.
    const QByteArray list("Central Europe      :  1.00\r\nNepal:5.75\r\n");
    velmor::test::WriteFile(TimeZoneListPath(), list);
    CTimeManager manager(&m_registry);
    // The second argument selects first-run mode; the other tests that open this dialog pass
    // false.
    CTimeZoneDialog dialog(nullptr, true, manager);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetTemplateId(), 131);
    EXPECT_EQ(dialog.GetHelpContext(), 107U);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Time Zone"));
    EXPECT_FALSE(dialog.GetDlgItem(IDC_CANCEL)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_OK)->isEnabled());
    // The program has no zone of a name yet: the first entry is selected.
    EXPECT_EQ(Zones(dialog)->count(), 2);
    EXPECT_EQ(Zones(dialog)->currentText(), QStringLiteral("Central Europe"));
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("1:00"));
    // The entries are just what the file holds and the program has no zone to add, so there is
    // nothing to save.
    EXPECT_FALSE(dialog.IsModified());

    // Escape and the close box are Cancel, which first-run mode ignores.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(manager.IsZoneKnown());
    EXPECT_EQ(IniEntry(), QString());

    // A selection made from code emits currentIndexChanged but not activated, so the offset has to
    // follow the index itself. The file's 5.75 hours are 5 hours and 0.75 * 60 = 45 minutes, shown
    // as 5:45.
    Zones(dialog)->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("5:45"));
    Click(dialog, IDC_OK);
    EXPECT_EQ(dialog.result(), IDC_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(manager.GetTimeZone().GetName(), QStringLiteral("Nepal"));
    EXPECT_EQ(manager.GetTimeZone().GetOffset(), Hours(5, 45));
    EXPECT_EQ(IniEntry(), QStringLiteral("Nepal : 5.75"));
    // The fallback of 0.0 differs from the expected value, so a missing registry value fails the
    // check.
    EXPECT_EQ(m_registry.GetDouble(kSection, QStringLiteral("Local time offset"), 0.0), 5.75);
    // The list did not change: the file stays byte for byte.
    EXPECT_EQ(velmor::test::ReadFile(TimeZoneListPath()), list);
}

TEST_F(TimeZoneDialogTest, TheProgramsZoneJoinsTheListAndDeleteEmptiesIt)
{
    velmor::test::WriteFile(TimeZoneListPath(), "Central Europe:1.00\n");
    CTimeManager manager(&m_registry);
    // This zone is not in the file, so the dialog has to add it. Its hour part is zero, which
    // shows that the minus sign survives in "-0:30".
    manager.SetTimeZone(CtTimeZone(QStringLiteral("West"), -Hours(0, 30)));
    CTimeZoneDialog dialog(nullptr, false, manager);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_CANCEL)->isEnabled());
    // Adding the program's zone makes the list differ from the file, so it counts as modified
    // before the user has done anything.
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(dialog.GetEntries(), (std::vector<tZoneListEntry>{
                                       {QStringLiteral("Central Europe"), QStringLiteral("1:00")},
                                       {QStringLiteral("West"), QStringLiteral("-0:30")}}));
    EXPECT_EQ(Zones(dialog)->currentText(), QStringLiteral("West"));
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("-0:30"));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CANCEL), QStringLiteral("Cancel"));

    // The answers are used in order, one for each box: the first delete is declined, the next two
    // are confirmed.
    plat::MessageBoxRecorder boxes({plat::IDNO, plat::IDYES, plat::IDYES});
    Click(dialog, CTimeZoneDialog::IDC_DELETE_ZONE);  // No: nothing goes
    EXPECT_EQ(Zones(dialog)->count(), 2);
    Click(dialog, CTimeZoneDialog::IDC_DELETE_ZONE);
    ASSERT_EQ(boxes.Boxes().size(), 2U);
    EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Delete the time zone \"West\"?"));
    EXPECT_EQ(boxes.Boxes()[1].type & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[1].owner, &dialog);
    EXPECT_EQ(Zones(dialog)->currentText(), QStringLiteral("Central Europe"));
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("1:00"));
    // Cancel is renamed once the user has changed the list, since that change can no longer be
    // cancelled. The zone added on opening did not rename it, although the list was already
    // modified.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CANCEL), QStringLiteral("Close"));
    Click(dialog, CTimeZoneDialog::IDC_DELETE_ZONE);
    EXPECT_EQ(Zones(dialog)->count(), 0);
    EXPECT_TRUE(dialog.GetEntries().empty());
    EXPECT_FALSE(dialog.GetDlgItem(IDC_OK)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CTimeZoneDialog::IDC_DELETE_ZONE)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QString());

    // A new zone makes the list whole again; Cancel keeps the program's
    // zone and writes the changed list.
    TypeNewZoneWhenOpen(QStringLiteral("Nepal"), QStringLiteral("5:45"));
    Click(dialog, CTimeZoneDialog::IDC_NEW_ZONE);
    EXPECT_EQ(Zones(dialog)->currentText(), QStringLiteral("Nepal"));
    EXPECT_TRUE(dialog.GetDlgItem(IDC_OK)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(CTimeZoneDialog::IDC_DELETE_ZONE)->isEnabled());
    Click(dialog, IDC_CANCEL);
    EXPECT_EQ(dialog.result(), IDC_CANCEL);
    // The file pads the name before the colon and gives decimal hours, so the 5:45 typed above is
    // written as 5.75.
    EXPECT_EQ(velmor::test::ReadFile(TimeZoneListPath()),
              QByteArray("Nepal               :  5.75\n"));
    // West was deleted from the list but stays the program's zone, because only OK hands a
    // selection to the manager.
    EXPECT_EQ(manager.GetTimeZone().GetName(), QStringLiteral("West"));
    EXPECT_EQ(boxes.Boxes().size(), 3U);
}

TEST_F(TimeZoneDialogTest, SelectingAZoneRepaintsItsOffset)
{
    velmor::test::WriteFile(TimeZoneListPath(), "UTC:0.00\nFar East:12.00\n");
    CTimeManager manager(&m_registry);
    CTimeZoneDialog dialog(nullptr, false, manager);
    ASSERT_TRUE(dialog.Create());
    QWidget* const offset = dialog.GetDlgItem(CTimeZoneDialog::IDC_OFFSET);
    // The window must be on the screen before the first picture is taken, so that both pictures
    // show a laid-out label and differ by its text.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, velmor::test::kWindowWait));
    const QImage first = offset->grab().toImage();
    Zones(dialog)->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("12:00"));
    const QImage second = offset->grab().toImage();
    EXPECT_NE(first, second);
    // The text is drawn: the label's pixels are not all one colour.
    const QRgb corner = second.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < second.height() && !drawn; ++y) {
        for (int x = 0; x < second.width() && !drawn; ++x) {
            drawn = second.pixel(x, y) != corner;
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(TimeZoneDialogTest, NewZoneOffsetsAndNames)
{
    struct Case
    {
        const char* name;
        const char* offset;
        const char* offsetText;  // null: refused
        const char* message;     // the box shown; null: none
        int focus;               // the control that has the focus after a refusal
    };
    const char* const quarterHours =
        "The offset must be a whole number of quarter hours, such as 5:45 or -3:30.";
    // Both limits are inclusive: 13:00 and -12:00 pass, while 13:30 and -12:15 are refused
    // although they are whole quarters. 5:40 is 340 minutes, which leaves 10 after 22 quarters, so
    // it gets the quarter-hour message, as do text that is no number and an empty field.
    const Case cases[] = {
        {"Nepal", "5:45", "5:45", nullptr, 0},
        {"Nepal", "5:45h", "5:45", nullptr, 0},
        {"Whole", "3h", "3:00", nullptr, 0},
        {"Plain", "3", "3:00", nullptr, 0},
        {"West", "-3:30", "-3:30", nullptr, 0},
        {"Edge", "13:00", "13:00", nullptr, 0},
        {"Edge", "-12:00", "-12:00", nullptr, 0},
        {"  Padded ", "1:00", "1:00", nullptr, 0},
        {"Odd", "5:40", nullptr, quarterHours, CNewTimeZoneDialog::IDC_ZONE_OFFSET},
        {"Far", "13:30", nullptr, "Please enter a value between -12:00h and 13:00h.",
         CNewTimeZoneDialog::IDC_ZONE_OFFSET},
        {"Far", "-12:15", nullptr, "Please enter a value between -12:00h and 13:00h.",
         CNewTimeZoneDialog::IDC_ZONE_OFFSET},
        {"Bad", "x", nullptr, quarterHours, CNewTimeZoneDialog::IDC_ZONE_OFFSET},
        {"Empty", "", nullptr, quarterHours, CNewTimeZoneDialog::IDC_ZONE_OFFSET},
        {"", "1:00", nullptr, "Enter a name for the time zone.", CNewTimeZoneDialog::IDC_NAME},
        {"   ", "1:00", nullptr, "Enter a name for the time zone.", CNewTimeZoneDialog::IDC_NAME},
        {"A:B", "1:00", nullptr, "A time zone name cannot contain a colon (:).",
         CNewTimeZoneDialog::IDC_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.offset);
        CNewTimeZoneDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, velmor::test::kWindowWait));
        // QApplication::focusWidget() reports a widget only in the active window, so the focus
        // check below depends on this call.
        dialog.activateWindow();
        EXPECT_EQ(dialog.GetTemplateId(), 132);
        EXPECT_EQ(dialog.GetHelpContext(), 108U);
        TypeInto(dialog, CNewTimeZoneDialog::IDC_NAME, QString::fromUtf8(c.name));
        TypeInto(dialog, CNewTimeZoneDialog::IDC_ZONE_OFFSET, QString::fromUtf8(c.offset));
        // A new recorder for each case starts the count of boxes at zero.
        plat::MessageBoxRecorder boxes;
        QTest::keyClick(&dialog, Qt::Key_Return);  // Enter presses OK
        if (c.offsetText != nullptr) {
            EXPECT_EQ(dialog.result(), IDC_OK);
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_EQ(dialog.GetName(), QString::fromUtf8(c.name).trimmed());
            EXPECT_EQ(dialog.GetOffsetText().toStdString(), c.offsetText);
            continue;
        }
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(boxes.Boxes().size(), 1U);
        EXPECT_EQ(boxes.Boxes()[0].text.toStdString(), c.message);
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(c.focus));
    }
}

TEST_F(TimeZoneDialogTest, QuarterHourRuleWithTheSecondsRoundUp)
{
    struct Case
    {
        std::int64_t seconds;
        bool accepted;
        std::int64_t accepted_seconds;
    };
    // A quarter hour is 900 seconds, and 23 of them make 20700. The rows set the tolerance at two
    // seconds either way: 20698 and 20702 both come back as 20700, while 20697 and 20703 are three
    // seconds off and refused. Negative offsets mirror this, -20698 becoming -20700.
    const Case cases[] = {
        {20700, true, 20700},    // 5:45
        {20400, false, 0},       // 5:40
        {20698, true, 20700},    // 5:44:58 rounds up
        {20697, false, 0},       // 5:44:57
        {20702, true, 20700},    // 5:45:02 is taken as 5:45
        {20703, false, 0},       // 5:45:03
        {-1800, true, -1800},    // -0:30
        {-20698, true, -20700},  // -5:44:58
        {0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CtTimeSpan accepted;
        EXPECT_EQ(
            CNewTimeZoneDialog::CheckOffset(CtTimeSpan::FromParts(0, 0, 0, c.seconds), accepted),
            c.accepted);
        if (c.accepted) {
            EXPECT_EQ(accepted, CtTimeSpan::FromParts(0, 0, 0, c.accepted_seconds));
        }
    }
    CtTimeSpan accepted;
    // A default-constructed span is refused, although the zero span built from parts in the table
    // is accepted: the two are not the same value.
    EXPECT_FALSE(CNewTimeZoneDialog::CheckOffset(CtTimeSpan(), accepted));
}

TEST_F(TimeZoneDialogTest, WithoutTheListFileANewZoneReachesBothStoresAndNoFileAppears)
{
    CTimeManager manager(&m_registry);
    manager.SetTimeZone(CtTimeZone(QStringLiteral("Current"), Hours(2)));
    CTimeZoneDialog dialog(nullptr, false, manager);
    ASSERT_TRUE(dialog.Create());
    // The list opens empty even though a zone is the program's.
    EXPECT_EQ(Zones(dialog)->count(), 0);
    EXPECT_FALSE(dialog.GetDlgItem(IDC_OK)->isEnabled());
    EXPECT_FALSE(dialog.GetDlgItem(CTimeZoneDialog::IDC_DELETE_ZONE)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QString());

    std::vector<std::uint8_t> events;
    struct Recorder
    {
        std::vector<std::uint8_t>* events;
        void On(std::uint8_t event) { events->push_back(event); }
    } recorder{&events};
    // Subscribed after the zone was set above, so only events caused by the dialog are recorded.
    // It is declared after the recorder and is therefore destroyed before it.
    auto subscription = manager.SubscribeScoped(&recorder, &Recorder::On);

    TypeNewZoneWhenOpen(QStringLiteral("Nepal"), QStringLiteral("5:45"));
    Click(dialog, CTimeZoneDialog::IDC_NEW_ZONE);
    EXPECT_EQ(Zones(dialog)->currentText(), QStringLiteral("Nepal"));
    EXPECT_EQ(dialog.GetDlgItemText(CTimeZoneDialog::IDC_OFFSET), QStringLiteral("5:45"));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_CANCEL), QStringLiteral("Close"));
    Click(dialog, IDC_OK);
    EXPECT_EQ(dialog.result(), IDC_OK);
    // Exactly one event is expected, even though the zone is written to two stores.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(IniEntry(), QStringLiteral("Nepal : 5.75"));
    EXPECT_EQ(m_registry.GetString(kSection, QStringLiteral("Local time name"), QString()),
              QStringLiteral("Nepal"));
    EXPECT_EQ(m_registry.GetDouble(kSection, QStringLiteral("Local time offset"), 0.0), 5.75);
    EXPECT_FALSE(QFileInfo::exists(TimeZoneListPath()));
}

TEST_F(TimeZoneDialogTest, AListFileThatCannotBeReadOrWrittenIsSwallowed)
{
    // A folder where the list file should be: it exists but does not read,
    // and the changed list cannot replace it.
    ASSERT_TRUE(QDir().mkpath(TimeZoneListPath()));
    CTimeManager manager(&m_registry);
    manager.SetTimeZone(CtTimeZone(QStringLiteral("Mine"), Hours(-3)));
    CTimeZoneDialog dialog(nullptr, false, manager);
    ASSERT_TRUE(dialog.Create());
    // Unlike a missing file, a path that exists but cannot be read still lets the program's zone
    // join the otherwise empty list.
    EXPECT_EQ(dialog.GetEntries(),
              (std::vector<tZoneListEntry>{{QStringLiteral("Mine"), QStringLiteral("-3:00")}}));
    EXPECT_TRUE(dialog.IsModified());
    // The list is modified, so OK has to try to write it. The failure must neither keep the dialog
    // open nor stop the zone from being stored.
    Click(dialog, IDC_OK);
    EXPECT_EQ(dialog.result(), IDC_OK);
    EXPECT_TRUE(QFileInfo(TimeZoneListPath()).isDir());
    EXPECT_EQ(IniEntry(), QStringLiteral("Mine : -3.00"));
    // QFile::remove does not delete a folder, so the fixture's clean-up would leave this one in
    // the way of later tests.
    ASSERT_TRUE(QDir(TimeZoneListPath()).removeRecursively());
}

TEST_F(TimeZoneDialogTest, CoordSysPanelDescribesASystem)
{
    plat::ui::DialogTemplate layout{1, QStringLiteral("Panel"), 0, {}};
    // The position in this array decides a label's role: the first four take the captions and the
    // last four the values in the same order. The name's caption is 2001 and its value 2005.
    std::array<int, 8> ids{};
    for (int i = 0; i < 8; ++i) {
        ids[static_cast<std::size_t>(i)] = 2001 + i;
        layout.controls.push_back(
            {2001 + i, plat::ui::ControlKind::Label, QString(), i % 4, i / 4});
    }
    plat::ui::Dialog dialog(layout);
    ASSERT_TRUE(dialog.Create());
    const auto texts = [&dialog] {
        QStringList all;
        for (int id = 2001; id <= 2008; ++id) {
            all << dialog.GetDlgItemText(id);
        }
        return all.join(QLatin1Char('|')).toStdString();
    };
    const CtCoordinateSystem wgs = CtCoordinateSystem::FromEpsg(4326);
    const CtCoordinateSystem utm = CtCoordinateSystem::Utm(33, true);
    {
        CCoordSysPanel panel(dialog, ids, &wgs);
        EXPECT_EQ(texts(), "Name:|System:|Zone:|Datum:|None|Latitude/Longitude|None|WGS 84");
        panel.SetCoordSys(&utm);
        EXPECT_EQ(texts(), "Name:|System:|Zone:|Datum:|None|UTM|Zone 33 North|WGS 84");
        LocalSiteParameters shift;
        shift.translationX = 100.0;
        shift.translationY = -50.0;
        // No rotation and a scale of 1 leave a pure shift, enough for a defined local site.
        shift.rotation = 0.0;
        shift.scale = 1.0;
        shift.originX = 0.0;
        shift.originY = 0.0;
        const CtCoordinateSystem site =
            CtCoordinateSystem::LocalSite(utm, shift, QStringLiteral("Quarry"));
        ASSERT_TRUE(site.IsDefined());
        panel.SetCoordSys(&site);
        // A local site shows its own name, but the system, zone and datum of the UTM system it is
        // based on.
        EXPECT_EQ(texts(), "Name:|System:|Zone:|Datum:|Quarry|UTM|Zone 33 North|WGS 84");
        panel.ClearValues();
        EXPECT_EQ(texts(), "Name:|System:|Zone:|Datum:||||");
        // The values are filled again first; they are already empty here, so a null system would
        // otherwise have nothing to clear.
        panel.SetCoordSys(&utm);
        panel.SetCoordSys(nullptr);
        EXPECT_EQ(texts(), "Name:|System:|Zone:|Datum:||||");
        panel.EnableAll(false);
        for (int id = 2001; id <= 2008; ++id) {
            EXPECT_FALSE(dialog.GetDlgItem(id)->isEnabled()) << id;
        }
        panel.EnableAll(true);
        EXPECT_TRUE(dialog.GetDlgItem(2008)->isEnabled());
    }
    // The controls stay the dialog's when the panel goes.
    EXPECT_EQ(dialog.GetDlgItemText(2001), QStringLiteral("Name:"));

    // A dialog without the value controls: clearing does nothing.
    plat::ui::Dialog bare(plat::ui::DialogTemplate{2, QString(), 0, {}});
    // There is nothing to compare: the test passes when the constructor and both calls return,
    // although the dialog has no control with these ids.
    CCoordSysPanel none(bare, ids, &utm);
    none.ClearValues();
    none.EnableAll(false);
}

}  // namespace
