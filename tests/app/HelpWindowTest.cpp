/*
 * Starts the program on a survey or a waypoint file and checks that each way of asking for help it
 * tries (a dialog's Help button, F1, a click in context help, a menu command) ends on the expected
 * page. The chain under test runs from a help id to a page name and on to the document in the help
 * window's browser. The fixture holds the running program and reads the shown page back from that
 * browser as a bare file name. Because the help window outlives a single request, tests hide it
 * between steps where an old page could be mistaken for a new one. Two tests leave that pattern:
 * one builds a second help object on a folder of its own, the other starts the program without the
 * fixture.
 */
#include "AppTestSupport.h"
#include "app/VelmorDoc.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/FileLocations.h"
#include "core/formats/DisplayFormats.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinLog.h"
#include "data/ui/FlagpinAssistantDialog.h"
#include "gui/DisplayStyleDialog.h"
#include "gui/FileDialogs.h"
#include "gui/HelpWindow.h"
#include "gui/ProjectsDialog.h"
#include "gui/TimeZoneDialog.h"
#include "gui/UnitsDialog.h"
#include "mapview/symbology/NamedPointFeature.h"
#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/GoToDialog.h"
#include "mapview/ui/LineStylePickerDialog.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PrecisionStylePickerDialog.h"
#include "mapview/ui/SymbolPickDialog.h"
#include "mapview/ui/SymbolStyleDialog.h"
#include "mapview/ui/VectorDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Help.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/TestEnv.h"
#include "views/ui/waypoints/WaypointDialog.h"
#include "views/ui/waypoints/WaypointManagerView.h"
#include "views/waypoints/WaypointList.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// The program started on the survey fixture with its real windows and its
/// own help.
class HelpWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // Fills m_app, which is empty until here. A fatal failure in this method skips the test
        // body, so tests can use m_frame and m_help without checking them again.
        ASSERT_TRUE(StartOnFile(m_app, CopySurvey(QStringLiteral("survey.rvx")),
                                CtCoordinateSystem::Utm(14, true)));
        m_frame = m_app->GetMainFrame();
        m_help = m_app->GetHelp();
        ASSERT_NE(m_help, nullptr);
    }
    void TearDown() override
    {
        // Google Test calls this even when SetUp failed fatally, so there may be no program to
        // end. ExitInstance has to come before the reset, which destroys the object it runs on.
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// The page the help window shows now (its file name); empty when the
    /// window is not shown.
    [[nodiscard]] QString ShownPage() const
    {
        // The window pointer is null as long as no page has been asked for, and a window that
        // exists may be hidden. Both give the empty string, so a page left over in a hidden window
        // does not count as shown.
        CHelpWindow* window = m_help->GetWindow();
        if (window == nullptr || !window->isVisible()) {
            return {};
        }
        return QFileInfo(window->GetBrowser().source().toLocalFile()).fileName();
    }
    /// Whether the help window shows the page of the help id, a page of its
    /// own (not the contents in its place).
    void ExpectPageOf(unsigned helpId) const
    {
        const QString page = tProgramHelp::PageName(helpId);
        // Checked apart from the shown page, so that a page absent from the installed help is
        // reported as such and not just as the contents turning up instead.
        EXPECT_TRUE(QFileInfo(tProgramHelp::DefaultFolder() + u'/' + page).isFile())
            << page.toStdString() << " is not installed";
        EXPECT_EQ(ShownPage(), page);
        EXPECT_FALSE(m_help->GetWindow()->GetBrowser().toPlainText().isEmpty());
    }

    // Declared ahead of m_app: members are built in order and destroyed in reverse, so the
    // recorder is there for the program's whole life.
    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    // Neither this pointer nor m_help owns anything. Both are fetched from m_app in SetUp and must
    // not be used once TearDown has reset it.
    CVelmorFrameWnd* m_frame = nullptr;
    tProgramHelp* m_help = nullptr;
};

/// A dialog's Help button: the one whose text is "Help".
QAbstractButton* FindHelpButton(const QWidget& dialog)
{
    // The search goes down through nested children, so a button inside a button box is found too.
    // isVisible is false until the dialog itself is on the screen, so the dialog has to be shown
    // first. text() returns a copy, so taking out the mnemonic mark turns "&Help" into "Help"
    // without changing the button.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text().remove(u'&') == QLatin1String("Help")) {
            return button;
        }
    }
    // Null is a normal answer here: the caller then falls back to F1.
    return nullptr;
}

// Every dialog with a help id: its Help button, or F1 where it has none,
// shows the page of that id.
TEST_F(HelpWindow, EachDialogsHelpShowsThePageOfItsHelpId)
{
    tCommonSettings& settings = GetCommonSettings();
    // The map has to be open before the table is used, as the "scale and centre" dialog is built
    // on its view.
    ASSERT_TRUE(m_app->GetWindowManager()->Open(CWindowManager::kMap));
    CMapView* map = m_app->GetWindowManager()->FindView<CMapView>();
    ASSERT_NE(map, nullptr);
    // These three are handed to dialogs by the lambdas below, which capture them by reference.
    // Standing outside the loop, they outlive each dialog made in it.
    tSymbolSet symbols;
    tNamedPointFeature pointStyle;
    tVector vector;
    struct Row
    {
        const char* name;
        unsigned helpId;
        // Makes the dialog with the given parent and hands its ownership to the loop, already on
        // its way to the screen.
        std::function<std::unique_ptr<QWidget>(QWidget*)> make;
    };
    // Shared by the rows whose dialogs derive from plat::ui::Dialog and are brought up through
    // Create; the other rows call show() themselves. The check is an EXPECT because the ASSERT
    // macros return without a value, which a lambda with a result cannot do.
    const auto plain = [](std::unique_ptr<plat::ui::Dialog> dialog) -> std::unique_ptr<QWidget> {
        EXPECT_TRUE(dialog->Create());
        return dialog;
    };
    const Row rows[] = {
        {"units", 95,
         [&](QWidget* frame) {
             return plain(std::make_unique<CUnitsDialog>(
                 settings.GetUnitsSettings(), GetRegistry(),
                 settings.GetDisplayStyle().GetAngleFormat(), frame));
         }},
        {"display style", 105,
         [&](QWidget* frame) {
             return plain(std::make_unique<CDisplayStyleDialog>(
                 settings.GetDisplayStyle(), GetRegistry(), false,
                 *GetDisplayFormats().GetInstalledSymbols(), frame));
         }},
        {"time zone", 107,
         [&](QWidget* frame) {
             return plain(std::make_unique<CTimeZoneDialog>(frame, false, GetTimeManager()));
         }},
        {"new time zone", 108,
         [&](QWidget* frame) {
             return plain(std::make_unique<CNewTimeZoneDialog>(frame));
         }},
        {"Flagpin assistant", 106,
         [&](QWidget* frame) {
             return plain(std::make_unique<CFlagpinAssistantDialog>(
                 m_app->GetDocument()->GetFeatureManager(), settings.GetProgramSettings(),
                 GetRegistry(), GetDisplayFormats().CreateSpanField(),
                 [] { return tFlagpinLogPlace::FromProgram(); }, frame));
         }},
        {"projects", 9,
         [&](QWidget* frame) {
             return plain(std::make_unique<CProjectsDialog>(settings, frame));
         }},
        {"scale and centre", 56,
         [&](QWidget* frame) {
             return plain(std::make_unique<CGoToDialog>(frame, *map));
         }},
        {"offset", 64,
         [&](QWidget* frame) {
             return plain(std::make_unique<CVectorDlg>(frame, vector, 0, 0.0, 0.0, 0.0,
                                                       QStringLiteral("Offset"), false));
         }},
        {"symbol", 45,
         [&](QWidget* frame) {
             return plain(
                 std::make_unique<CSymbolPickDialog>(frame, QStringLiteral("Symbol"), nullptr, 0));
         }},
        {"default point style", 48,
         [&](QWidget* frame) {
             // The last argument is the help id: this class serves two rows, and 48 here against
             // 49 in the next one is what must lead to different pages.
             return plain(std::make_unique<CSymbolStyleDialog>(
                 frame, pointStyle, symbols, QStringLiteral("Point"), QString(), 48));
         }},
        {"waypoint style", 49,
         [&](QWidget* frame) {
             return plain(std::make_unique<CSymbolStyleDialog>(
                 frame, pointStyle, symbols, QStringLiteral("Waypoint"), QString(), 49));
         }},
        {"line style", 46,
         [&](QWidget* frame) {
             return plain(std::make_unique<CLineStylePickerDialog>(frame, QStringLiteral("Line"),
                                                                   tColor(0, 0, 0), false, 1));
         }},
        {"precision circle style", 51,
         [&](QWidget* frame) {
             return plain(std::make_unique<CPrecisionStylePickerDialog>(
                 frame, QStringLiteral("Precision circle"), tColor(0, 0, 0), true, 1));
         }},
        {"coordinate system", 104,
         [&](QWidget* frame) -> std::unique_ptr<QWidget> {
             // The id 104 is passed in here as well, so it has to agree with the row's helpId.
             auto dialog = std::make_unique<CSelectCoordSysDialog>(
                 GetCoordSysStore(), settings.GetCoordSysSettings().GetCurrentSystem(), 104,
                 QString(), false, frame);
             dialog->show();
             return dialog;
         }},
        {"save as", 7,
         [](QWidget* frame) -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<tLarunFileSaveAsDialog>(frame);
             dialog->show();
             return dialog;
         }},
        {"open waypoint file", 16,
         [](QWidget* frame) -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<tLarunSelectWaypointFileDialog>(frame);
             dialog->show();
             return dialog;
         }},
        {"new waypoint file", 15,
         [](QWidget* frame) -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<tLarunNewWaypointFileDialog>(frame);
             dialog->show();
             return dialog;
         }},
        {"import ASCII waypoints", 18,
         [](QWidget* frame) -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<tLarunSelectASCIIWaypointFileDialog>(frame);
             dialog->show();
             return dialog;
         }},
        {"open data file (F1)", 5,
         [](QWidget* frame) -> std::unique_ptr<QWidget> {
             auto dialog = std::make_unique<tVelmorOpenFileDialog>(frame);
             dialog->show();
             return dialog;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With the window hidden, ShownPage is empty until this row's own request brings it back.
        // Before the first request there is no window to hide.
        if (m_help->GetWindow() != nullptr) {
            m_help->GetWindow()->hide();
        }
        // Owned by this pass of the loop, so each dialog is gone before the next is made.
        const std::unique_ptr<QWidget> dialog = row.make(m_frame);
        ASSERT_NE(dialog, nullptr);
        // Lets the pending show and focus events run, since the button search depends on
        // visibility and the F1 branch on the focus.
        QCoreApplication::processEvents();
        if (QAbstractButton* help = FindHelpButton(*dialog)) {
            help->click();
        } else {
            // F1 goes where a user's key press would land, the focused control, and to the dialog
            // itself when no control has the focus.
            QWidget* target =
                dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog.get();
            QTest::keyClick(target, Qt::Key_F1);
        }
        ExpectPageOf(row.helpId);
        dialog->hide();
    }
}

// Each window kind: F1 in its view shows the page of its resource, and so
// does a click in context help; the modes of the waypoint and control-pair
// windows have pages of their own.
TEST_F(HelpWindow, F1AndContextHelpInAWindowShowItsPage)
{
    CWindowManager& windows = *m_app->GetWindowManager();
    const struct
    {
        int kind;
        unsigned helpId;
    } kinds[] = {
        {CWindowManager::kMap, 10001},
        {CWindowManager::kTimeLine, 10002},
        {CWindowManager::kPositionProperties, 10004},
        {CWindowManager::kEditFeature, 10003},
        {CWindowManager::kFindNote, 10005},
        {CWindowManager::kFindFeature, 10006},
        {CWindowManager::kDeleteFeatures, 10018},
        {CWindowManager::kLocalSite, 10008},
    };
    for (const auto& [kind, helpId] : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(windows.Open(kind));
        CVelmorView* view = windows.GetView(kind);
        ASSERT_NE(view, nullptr);
        // Compares the id found from the view before any key is pressed, which tells a wrong id
        // apart from a right id that leads to the wrong page.
        EXPECT_EQ(plat::ui::FindHelpId(view), helpId);
        if (m_help->GetWindow() != nullptr) {
            m_help->GetWindow()->hide();
        }
        QTest::keyClick(view, Qt::Key_F1);
        ExpectPageOf(helpId);

        // What's This? from the menu, then a click in the window.
        m_help->GetWindow()->hide();
        // This command shows no page by itself. It switches context help on, and the click below
        // both picks the window and switches the mode off again.
        ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_HELP));
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_HELP));
        EXPECT_TRUE(m_help->IsContextHelpActive());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(m_help->IsContextHelpActive());
        ExpectPageOf(helpId);
    }
    // Escape ends context help without a page.
    m_help->GetWindow()->hide();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_HELP));
    // The key goes to the frame, not to a view. The window was hidden just before, so an empty
    // ShownPage afterwards proves that leaving the mode opened nothing.
    QTest::keyClick(m_frame, Qt::Key_Escape);
    EXPECT_FALSE(m_help->IsContextHelpActive());
    EXPECT_TRUE(ShownPage().isEmpty());
}

// The four help commands are enabled and each shows its page.
TEST_F(HelpWindow, TheHelpMenuCommandsShowTheirPages)
{
    // ID_HELP, the fourth command, is not in this table because it needs a click before a page
    // appears; it is tried after the loop.
    const struct
    {
        unsigned command;
        const char* page;
    } commands[] = {
        {cmd::ID_HELP_FINDER, "contents.html"},
        {cmd::ID_HELP_INDEX, "index.html"},
        {cmd::ID_HELP_USING, "using.html"},
    };
    for (const auto& [command, page] : commands) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(IsEnabled(*m_frame, command));
        ASSERT_TRUE(m_frame->RouteCommand(command));
        // No hiding is needed between these commands: the three page names differ, so a page left
        // from the command before would fail the comparison.
        EXPECT_EQ(ShownPage(), QString::fromLatin1(page));
    }
    // Context help: the page of the window clicked next.
    ASSERT_TRUE(m_app->GetWindowManager()->Open(CWindowManager::kMap));
    CVelmorView* map = m_app->GetWindowManager()->GetView(CWindowManager::kMap);
    ASSERT_TRUE(IsEnabled(*m_frame, cmd::ID_HELP));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_HELP));
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ShownPage(), QStringLiteral("10001.html"));
    // The contents link to the windows' pages.
    QTextBrowser& browser = m_help->GetWindow()->GetBrowser();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_HELP_FINDER));
    // Searches the HTML and not the plain text, because a link's target does not appear in the
    // plain text.
    EXPECT_TRUE(browser.toHtml().contains(QStringLiteral("10001.html")));
    // Saves a picture of the help window when the variable names a folder. The test's result does
    // not depend on it.
    if (const QString folder = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !folder.isEmpty()) {
        (void)m_help->GetWindow()->grab().save(folder + QStringLiteral("/help-window.png"));
    }
}

// A page that is missing or cannot be read: the contents, and the missing
// page's name in the log.
TEST_F(HelpWindow, AMissingPageShowsTheContentsAndLogsItsName)
{
    const QString folder = velmor::test::MakeTempDir();
    // The folder gets the contents and nothing else that can be read, so 64.html is absent while
    // 95.html exists but is a folder.
    ASSERT_TRUE(QFile::copy(tProgramHelp::DefaultFolder() + QStringLiteral("/contents.html"),
                            folder + QStringLiteral("/contents.html")));
    // A page that is a folder cannot be read as one.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("95.html")));
    // A help object of its own on the prepared folder; the program's m_help keeps the installed
    // pages.
    tProgramHelp help(folder, m_frame);
    QStringList logged;
    // Qt takes a plain function pointer as message handler, and a lambda that captures does not
    // convert to one. The static pointer lets the handler reach the local list without a capture.
    static QStringList* s_logged = nullptr;
    s_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { s_logged->append(text); });
    help.ShowHelp(64);
    help.ShowHelp(95);
    // The handler serves the whole process, so it is put back before the first check that could
    // leave the test early. It also goes before s_logged is cleared, as a message arriving in
    // between would otherwise go through a null pointer.
    qInstallMessageHandler(previous);
    s_logged = nullptr;
    ASSERT_NE(help.GetWindow(), nullptr);
    // Read after both requests, so it speaks for the second, 95. For 64 the evidence is its name
    // in the log.
    EXPECT_EQ(help.GetShownPage(), QStringLiteral("contents.html"));
    EXPECT_TRUE(help.GetWindow()->isVisible());
    EXPECT_FALSE(help.GetWindow()->GetBrowser().toPlainText().isEmpty());
    const QString log = logged.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("64.html"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("95.html"))) << log.toStdString();
}

// Help asked in a modal dialog opens over that dialog, so that it can be
// used beside it; once the dialog went, the next page has a window again.
TEST_F(HelpWindow, HelpInAModalDialogSitsOverIt)
{
    // Set near the end of the callback. A failed ASSERT in there leaves just the lambda, so the
    // flag shows the test that the steps before it were reached.
    bool shown = false;
    // Registered before the command is sent, because the command runs the modal dialog and does
    // not return until the callback has ended it.
    WhenModal<CUnitsDialog>([&](CUnitsDialog& dialog) {
        QAbstractButton* help = FindHelpButton(dialog);
        ASSERT_NE(help, nullptr);
        help->click();
        ASSERT_NE(m_help->GetWindow(), nullptr);
        // A modal dialog blocks input to the program's other windows but not to its own child
        // windows, so the parent decides whether the help can be used.
        EXPECT_EQ(m_help->GetWindow()->parentWidget(), &dialog);
        EXPECT_TRUE(m_help->GetWindow()->isVisible());
        shown = true;
        dialog.EndDialog(plat::ui::IDC_CANCEL);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_UNITS));
    EXPECT_TRUE(shown);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_HELP_INDEX));
    ASSERT_NE(m_help->GetWindow(), nullptr);
    // Qt deletes a child window together with its parent, so a help window still tied to the
    // closed dialog would be lost. The frame has to be the parent now.
    EXPECT_EQ(m_help->GetWindow()->parentWidget(), m_frame);
    EXPECT_EQ(ShownPage(), QStringLiteral("index.html"));
}

// A waypoint file opened as the desktop opens it (the file alone): the
// Waypoint Properties window, New Waypoint and Edit Waypoint each show their
// own page on F1.
TEST(HelpWindowWaypoints, EachWaypointWindowShowsItsPage)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    const QString folder = velmor::test::MakeTempDir();
    const QString path = folder + QStringLiteral("/points.wpt");
    {
        // The block closes the list and lets it go before the program opens the same file.
        tFileLocations locations;
        locations.SetDataDirectory(folder);
        CWaypointList list(locations);
        ASSERT_TRUE(list.New(path));
        CWaypoint first;
        first.name = QStringLiteral("First");
        first.point = {0.4, -1.7, 0.0};
        // One waypoint is enough: it gives the list the row 0 that is selected for editing below.
        ASSERT_TRUE(list.Add(first));
        ASSERT_TRUE(list.Close());
    }
    tTestApp app;
    app.m_realKinds = true;
    ASSERT_TRUE(app.InitInstance({path}));
    tProgramHelp* help = app.GetHelp();
    ASSERT_NE(help, nullptr);
    CWindowManager& windows = *app.GetWindowManager();
    // The cast gives null both when no such window is open and when it holds another type of view,
    // and the assertion below covers both.
    auto* view =
        dynamic_cast<CWaypointManagerView*>(windows.GetView(CWindowManager::kWaypointProperties));
    ASSERT_NE(view, nullptr) << "the waypoint file opened";
    // Asks the help object for its page name. Unlike the fixture's ShownPage, this does not look
    // at whether the window is visible.
    const auto f1 = [help](QWidget* window) {
        QTest::keyClick(window, Qt::Key_F1);
        return help->GetShownPage();
    };
    EXPECT_EQ(f1(view), QStringLiteral("10007.html"));
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kNew))->click();
    QWidget* added = windows.GetWindow(CWindowManager::kNewWaypoint);
    ASSERT_NE(added, nullptr);
    // New Waypoint must answer with its own page and not with 10007.html, which the view that
    // opened it has just shown.
    EXPECT_EQ(f1(added), QStringLiteral("2515.html"));
    // One waypoint window at a time.
    auto* dialog = dynamic_cast<CWaypointDialog*>(added);
    ASSERT_NE(dialog, nullptr);
    // Edit Waypoint can open only after New Waypoint has closed.
    ASSERT_TRUE(dialog->Close());
    // Selects the waypoint "First", so that the Edit button has something to work on.
    view->GetListBox().setCurrentRow(0);
    static_cast<QPushButton*>(view->GetControl(CWaypointManagerView::kEdit))->click();
    QWidget* edited = windows.GetWindow(CWindowManager::kEditWaypoint);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(f1(edited), QStringLiteral("2516.html"));
    (void)app.ExitInstance();
}

}  // namespace
