#include "AppTestSupport.h"
#include "app/FrameHooks.h"
#include "app/MainStatusBar.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/coord/LocalSiteParameters.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/ProgramFolder.h"
#include "core/files/ShellLauncher.h"
#include "core/files/UtilityTable.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "mapview/MapState.h"
#include "platform/kernel/HookScope.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

/// Starts programs and opens addresses only on paper: what was asked, and
/// the answer the test gives.
class tRecordingLauncher final : public tShellLauncher
{
public:
    // Holds the three values of a start as they were passed in, so a test can compare program,
    // arguments and folder separately, without a joined command line.
    struct Start
    {
        QString program;
        QStringList arguments;
        QString folder;
    };
    int OpenUrl(const QUrl& url) override
    {
        // Addresses are kept in the order they were opened. The result is kOpened whatever
        // `answer` holds; that field steers programs alone.
        opened << url.toString();
        return kOpened;
    }
    int StartProgram(const QString& program,
                     const QStringList& arguments,
                     const QString& folder) override
    {
        // The start is recorded before the answer is given, so a start the test lets fail still
        // appears in `starts`.
        starts.push_back({program, arguments, folder});
        return answer;
    }
    int answer = kOpened;
    std::vector<Start> starts;
    QStringList opened;
};

/// A folder on the search path with programs of the utilities' names.
class tUtilityPrograms
{
public:
    // The old PATH is kept for the destructor, and the new folder goes in front of it, so a
    // program added here is found before an installed one of the same name.
    tUtilityPrograms()
        : m_folder(velmor::test::MakeTempDir(QStringLiteral("bin")))
        , m_path(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(m_folder) + ':' + m_path);
    }
    ~tUtilityPrograms() { qputenv("PATH", m_path); }
    // A copy would put PATH back a second time when it is destroyed, perhaps while the original
    // still needs its folder there.
    tUtilityPrograms(const tUtilityPrograms&) = delete;
    tUtilityPrograms& operator=(const tUtilityPrograms&) = delete;

    /// A program that writes its working folder and then each argument, a
    /// line each, to `output`; answers its path.
    static QString Write(const QString& path, const QString& output)
    {
        // The script writes to a ".part" file and renames it when it is complete. A test that
        // waits for `output` to exist therefore finds the whole text, not a half-written one.
        // `"$@"` keeps an argument with spaces in one piece, so it comes out as one line.
        velmor::test::WriteFile(
            path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                      + QFile::encodeName(output) + ".part' && mv '" + QFile::encodeName(output)
                      + ".part' '" + QFile::encodeName(output) + "'\n");
        // A freshly written file need not be executable; without the owner's execute bit the
        // script could not be started.
        EXPECT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
        return path;
    }
    // Puts the program into the folder on the search path and answers the full path, which a test
    // can compare with what the launcher was asked to start. If the script is really run, it
    // writes to "out" in the same folder.
    QString Add(const QString& name)
    {
        return Write(m_folder + u'/' + name, m_folder + QStringLiteral("/out"));
    }
    [[nodiscard]] const QString& Folder() const { return m_folder; }

private:
    QString m_folder;
    QByteArray m_path;
};

// Runs the application for the length of one test. The frame and window manager pointers are
// borrowed from the application and are valid from InitInstance in SetUp until ExitInstance in
// TearDown.
class FrameEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // Set before InitInstance so that it is in place when the application starts. The listed
        // kinds all get a plain test view.
        m_app.m_registerKinds = [](CWindowManager& windows) {
            for (const int kind : {1, 2, 3, 4, 11}) {
                windows.RegisterView(kind, [] { return std::make_unique<tTestView>(); });
            }
        };
        // If the start fails, the test body is skipped but TearDown still runs, as googletest does
        // after a fatal failure in SetUp.
        ASSERT_TRUE(m_app.InitInstance({}));
        m_frame = m_app.GetMainFrame();
        m_windows = m_app.GetWindowManager();
    }
    void TearDown() override
    {
        // The settings are shared by all tests of the process, so the choice is taken back even
        // when a test stopped halfway after setting it.
        GetCommonSettings().GetProgramSettings().SetMinimiseOnUse(false);
        (void)m_app.ExitInstance();
    }

    /// Opens a copy of the survey for editing.
    void OpenEditable()
    {
        // Answers the open dialog with one fixed path and refuses to choose a name for saving, so
        // no real dialog waits for a user.
        class tOne final : public tDataFileDialogs
        {
        public:
            explicit tOne(QString path)
                : m_path(std::move(path))
            {}
            bool ChooseFilesToOpen(QObject*,
                                   const QString&,
                                   const QStringList&,
                                   tOpenChoice& choice) override
            {
                choice.paths = QStringList{m_path};
                return true;
            }
            bool ChooseSaveAsFile(QObject*, const QString&, bool, tSaveChoice&) override
            {
                return false;
            }

        private:
            QString m_path;
        } one(CopySurvey(QStringLiteral("edit.rvx")));
        // Declared after `one`, so the service is taken out before the object it points to is
        // destroyed.
        const plat::ServiceScope<tDataFileDialogs> scope(one);
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
        // Editing needs write access; a file opened for reading would make the later deletions
        // pointless. A failed ASSERT in this helper leaves the helper, and the calling test goes
        // on.
        ASSERT_EQ(m_app.GetFeatureManager()->GetDataFile().GetAccessMode(),
                  tRVXDataFile::kReadWrite);
    }

    /// Deletes a position: the file has unsaved changes.
    void ChangeFile()
    {
        // Needs a file opened for editing, so OpenEditable comes first. The search takes the first
        // feature with at least two positions, so that one remains after the deletion, and ends
        // with null if there is none.
        tFeatureIterator features(*m_app.GetFeatureManager());
        tFeature* feature = features.First();
        while (feature != nullptr && feature->GetPositionCount() < 2) {
            feature = features.Next();
        }
        ASSERT_NE(feature, nullptr);
        feature->DeletePosition(0, false);
        ASSERT_TRUE(m_app.GetFeatureManager()->GetDataFile().GetFeatureStore().IsModified());
    }

    // Declared before the application, so it is built first and destroyed last, and covers the
    // application's whole life.
    plat::MessageBoxRecorder m_boxes;
    tTestApp m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
};

/// Closes the selection dialog if it comes up, choosing `system` (or
/// cancelling without one), and notes that it came.
void AnswerCoordSysDialog(bool& shown, const std::optional<CtCoordinateSystem>& system)
{
    // Must be called before the command. The zero timer fires when an event loop next runs, which
    // is the modal dialog's own loop inside RouteCommand. `shown` is captured by reference and has
    // to live until then; `system` is copied.
    QTimer::singleShot(0, [&shown, system] {
        auto* dialog = dynamic_cast<CSelectCoordSysDialog*>(QApplication::activeModalWidget());
        // Without a selection dialog on top, nothing is touched and `shown` keeps its value, which
        // lets a test prove that the dialog did not come.
        if (dialog == nullptr) {
            return;
        }
        shown = true;
        if (system) {
            dialog->ShowKind(CSelectCoordSysDialog::kProjected, *system);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Reads the saved registry as raw bytes, so that two readings reveal any change to the file,
// including one to a value the test does not name.
QByteArray RegistryBytes()
{
    return velmor::test::ReadFile(qEnvironmentVariable("XDG_CONFIG_HOME")
                                  + QStringLiteral("/velmor/registry.txt"));
}

// Takes the command through three outcomes: stopped by the local site's question, stopped by the
// backgrounds question, and carried out. `calls` records which questions were put and in what
// order.
TEST_F(FrameEffectsTest, NoToTheBackgroundsQuestionLeavesSystemUnitsAndSettingsAsTheyWere)
{
    // Starts from a copy of the present hooks, so those not replaced below keep working.
    tFrameHooks hooks = m_frame->GetHooks();
    std::vector<QString> calls;
    bool discard = true;
    bool confirm = false;
    // The hooks capture the flags by reference. Assigning `discard` or `confirm` later changes the
    // next answer without installing the hooks again.
    hooks.localSites.queryDiscard = [&] {
        calls.emplace_back(QStringLiteral("discard?"));
        return discard;
    };
    hooks.backgrounds.isShown = [] {
        return true;
    };
    hooks.backgrounds.confirmCoordinateSystemChange = [&] {
        calls.emplace_back(QStringLiteral("change backgrounds?"));
        return confirm;
    };
    // Declared after the flags and `calls`, so the hooks that refer to them are removed before
    // they go.
    const plat::HookScope<tFrameHooks> scope(m_frame->GetHooks(), std::move(hooks));
    tCoordSysSettings& coordSys = GetCommonSettings().GetCoordSysSettings();
    coordSys.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    // Saved before the bytes are read below, so the comparison starts from a file that already
    // holds 4326.
    ASSERT_TRUE(coordSys.Save());
    const int units = GetCommonSettings().GetUnitsSettings().GetCoordinateUnits();
    const int heightUnits = GetCommonSettings().GetUnitsSettings().GetHeightUnits();
    // The accepted change is later expected to give unit 3. If that were the unit already, the
    // check would pass without any change.
    ASSERT_NE(units, 3);
    const QByteArray before = RegistryBytes();
    ASSERT_FALSE(before.isEmpty());
    const CtCoordinateSystem feet = CtCoordinateSystem::FromEpsg(2227);

    // A local site that may not go ends the command before the dialog.
    bool shown = false;
    discard = false;
    AnswerCoordSysDialog(shown, feet);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    // No dialog ran an event loop, so the timer is still waiting. It is spent here; left pending,
    // it would answer the dialog of the next step.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("discard?")});

    // No to the backgrounds question: nothing changes, not a byte.
    calls.clear();
    // The dialog is now accepted with 2227, and `confirm` is still false, so the refusal comes
    // after the choice. The system must stay 4326 although the dialog was closed with OK.
    discard = true;
    AnswerCoordSysDialog(shown, feet);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    EXPECT_TRUE(shown);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("discard?"),
                                           QStringLiteral("change backgrounds?")}));
    EXPECT_EQ(coordSys.GetCurrentSystem()->GetEpsgCode(), 4326);
    EXPECT_EQ(GetCommonSettings().GetUnitsSettings().GetCoordinateUnits(), units);
    EXPECT_EQ(RegistryBytes(), before);

    // Yes: the system and its units and the idle text; the Map carries its
    // region over itself.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    calls.clear();
    confirm = true;
    // Still true from the step before; without the reset the check below would pass even if no
    // dialog came.
    shown = false;
    AnswerCoordSysDialog(shown, feet);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    EXPECT_TRUE(shown);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("discard?"),
                                           QStringLiteral("change backgrounds?")}));
    EXPECT_EQ(coordSys.GetCurrentSystem()->GetEpsgCode(), 2227);
    EXPECT_EQ(GetCommonSettings().GetUnitsSettings().GetCoordinateUnits(), 3);
    EXPECT_EQ(m_frame->GetStatusBar()->GetMessageText(), coordSys.GetDescription());
    EXPECT_NE(RegistryBytes(), before);
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // The next tests start as before: saved as the command saves them (the
    // exit saves the system, not the units).
    coordSys.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
    GetCommonSettings().GetUnitsSettings().SetCoordinateUnits(units);
    GetCommonSettings().GetUnitsSettings().SetHeightUnits(heightUnits);
    EXPECT_TRUE(GetCommonSettings().GetUnitsSettings().Save(GetRegistry()));
    EXPECT_TRUE(coordSys.Save());
}

// Two questions stand before the start: the data file's message box and then the waypoints hook.
// The test stops at the first, passes both, and stops at the second.
TEST_F(FrameEffectsTest, TheDataFileEditorAsksToSaveFirstAndCancelStartsNothing)
{
    tUtilityPrograms programs;
    const QString editor = programs.Add(QStringLiteral("wvfileeditor"));
    tRecordingLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    OpenEditable();
    ChangeFile();
    std::vector<QString> calls;
    plat::HookScope<tFrameHooks::tCondition> saveWaypoints(
        m_frame->GetHooks().waypoints.querySaveBeforeUtility, [&calls] {
            calls.emplace_back(QStringLiteral("waypoints"));
            return true;
        });

    // The answer is given before the command, because the box is raised and answered while
    // RouteCommand runs.
    m_boxes.Answer(plat::IDCANCEL);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_DATA_FILE_EDITOR));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_TRUE(calls.empty()) << "the waypoints are not asked after a Cancel";

    m_boxes.Answer(plat::IDNO);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_DATA_FILE_EDITOR));
    // Exactly one start after two commands: the cancelled one added nothing.
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts.at(0).program, editor);
    EXPECT_EQ(launcher.starts.at(0).arguments, QStringList());
    EXPECT_EQ(launcher.starts.at(0).folder, GetProgramFolder());
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("waypoints")});
    EXPECT_TRUE(m_app.GetFeatureManager()->GetDataFile().GetFeatureStore().IsModified())
        << "No starts it without saving";
    EXPECT_TRUE(m_app.GetFeatureManager()->GetDataFile().IsOpen());

    // The waypoints may keep it from starting too.
    saveWaypoints.Set([] { return false; });
    m_boxes.Answer(plat::IDNO);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_DATA_FILE_EDITOR));
    // The list was not cleared, so the one entry is the start from the second command. Had the
    // third gone through, there would be two.
    EXPECT_EQ(launcher.starts.size(), 1u);
}

// Routes the same command three times: the launcher refuses, the program is missing, the start
// succeeds. The box count grows to 1, then 2, and stays at 2, while the frame is minimised after
// the third alone.
TEST_F(FrameEffectsTest, MinimiseOnUseMinimisesAfterAStartAndNotAfterAFailure)
{
    tUtilityPrograms programs;
    (void)programs.Add(QStringLiteral("wvconfig"));
    tRecordingLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    GetCommonSettings().GetProgramSettings().SetMinimiseOnUse(true);

    // The program exists here, so it is the launcher's answer that makes the start fail.
    launcher.answer = tShellLauncher::kAccessDenied;
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_CONFIGURATION_MANAGER));
    EXPECT_FALSE(m_frame->isMinimized());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);

    // A program that is not there is named in the message.
    QFile::remove(programs.Folder() + QStringLiteral("/wvconfig"));
    // The launcher still answers with a denial, but the expected text speaks of a missing file, so
    // the two failures are told apart.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_CONFIGURATION_MANAGER));
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes().at(1).text, QStringLiteral("The file wvconfig cannot be found."));
    EXPECT_FALSE(m_frame->isMinimized());

    (void)programs.Add(QStringLiteral("wvconfig"));
    launcher.answer = tShellLauncher::kOpened;
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_CONFIGURATION_MANAGER));
    EXPECT_TRUE(m_frame->isMinimized());
    EXPECT_EQ(m_boxes.Boxes().size(), 2u);
}

// Really runs a script, to prove that arguments reach the program unsplit and uninterpreted. The
// folder's name has a space for the same reason.
TEST_F(FrameEffectsTest, AUtilityGetsEachParameterAsOneArgumentInItsWorkingFolder)
{
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("work dir"));
    const QString output = folder + QStringLiteral("/arguments.txt");
    const QString program =
        tUtilityPrograms::Write(velmor::test::MakeTempDir() + QStringLiteral("/utility"), output);
    // A shell would split this at the spaces, strip the quotes and begin a second command at the
    // semicolon. It has to arrive as one literal argument.
    const QString database = QStringLiteral(R"(/data/coord sys "main";rm -rf x.db)");
    // The desktop's own launcher starts it, as in the program.
    tShellLauncher desktop;
    const plat::ServiceScope<tShellLauncher> scope(desktop);
    ASSERT_TRUE(
        m_frame->LaunchUtility(program, {QStringLiteral("-O"), database}, false, false, folder));
    // The program runs in its own process, so its output may come after LaunchUtility has
    // returned. The wait ends as soon as the file exists, or after 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&output] { return QFile::exists(output); }, 20000));
    // Three lines are expected: the working folder from `pwd`, then "-O", then the database text
    // with its quotes and semicolon intact.
    EXPECT_EQ(QString::fromUtf8(velmor::test::ReadFile(output)),
              folder + QStringLiteral("\n-O\n") + database + u'\n');
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// The same utility exists twice, on the search path and below the shared folder, so the path that
// was started shows which location was used.
TEST_F(FrameEffectsTest, TheCoordinateSystemUtilityRunsFromTheSharedFolderWithTheStoresTexts)
{
    tUtilityPrograms programs;
    const QString bare = programs.Add(QStringLiteral("wvcoordsys"));
    const QString shared = velmor::test::MakeTempDir(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/Coordinate Systems")));
    const QString inShared = tUtilityPrograms::Write(
        shared + QStringLiteral("/Coordinate Systems/wvcoordsys"), shared + QStringLiteral("/out"));
    tRecordingLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    // The shared location is read from the machine's part of the registry, so the test writes it
    // there and not among the user's values.
    CtRegistry machine(QStringLiteral("Share"), QString(), plat::RegistryRoot::LocalMachine);
    const CtCoordSysStore& store = GetCoordSysStore();
    // The store's own folder, made when it first writes a local site.
    ASSERT_TRUE(QDir().mkpath(store.GetFolderText()));

    struct Row
    {
        QString location;
        QString program;
    };
    // An absolute, existing folder leads to the program in its "Coordinate Systems" subfolder. An
    // empty value, a relative path and a path with control characters all fall back to the program
    // on the search path.
    const std::vector<Row> rows = {
        {shared, inShared},
        {QString(), bare},
        {QStringLiteral("relative/folder"), bare},
        {QStringLiteral("/opt/\x01\nshare"), bare},
    };
    for (const Row& row : rows) {
        // Emptied for each row, so that entry 0 belongs to the location being tried.
        launcher.starts.clear();
        ASSERT_TRUE(
            machine.SetString(QString(), QStringLiteral("SharedFilesLocation"), row.location));
        EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM_DATABASE));
        ASSERT_EQ(launcher.starts.size(), 1u) << row.location.toStdString();
        EXPECT_EQ(launcher.starts.at(0).program, row.program);
        EXPECT_EQ(launcher.starts.at(0).arguments, QStringList{store.GetDatabaseText()});
        EXPECT_EQ(launcher.starts.at(0).folder, store.GetFolderText());
    }
    // The value is in a shared store and would otherwise send later starts of the utility to this
    // test's temporary folder.
    ASSERT_TRUE(machine.DeleteValue(QString(), QStringLiteral("SharedFilesLocation")));
    // The connection manager gets "-O", one argument.
    (void)programs.Add(QStringLiteral("wvconnect"));
    launcher.starts.clear();
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_CONNECTION_MANAGER));
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts.at(0).arguments, QStringList{QStringLiteral("-O")});
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(FrameEffectsTest, SupportPagesOpenTheirAddresses)
{
    tRecordingLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_WEB_HOME));
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_WEB_CONTACT));
    EXPECT_EQ(launcher.opened,
              (QStringList{QStringLiteral("https://www.korvane.example/velmor/"),
                           QStringLiteral("https://www.korvane.example/contact/")}));
}

// Loads a table that mixes good and malformed lines, then checks which addresses count as web
// pages. No frame is needed, so it does not use the fixture.
TEST(UtilityTable, LinesOfAnotherFormAreLeftAndOnlyWebAddressesArePages)
{
    const QString path = velmor::test::MakeTempDir() + QStringLiteral("/Utilities.table");
    // The first two entries are well formed, and "-" as the last field stands for no subfolder.
    // The other UTILITY lines have an identifier that is no number, an empty program name, or one
    // field too few. The second SUPPORT line has no address, and the last line has an unknown
    // keyword.
    velmor::test::WriteFile(path, "# comment\n"
                                  "UTILITY\t32779\twvbatch\t-\n"
                                  "UTILITY\t32780\twvtransfer\tTransfer\n"
                                  "UTILITY\tabc\twvbad\t-\n"
                                  "UTILITY\t32781\t\t-\n"
                                  "UTILITY\t32782\twvexport\n"
                                  "SUPPORT\t32861\thttps://a.example/x\n"
                                  "SUPPORT\t32863\n"
                                  "\n"
                                  "OTHER\t32864\tx\n");
    tUtilityTable table;
    // Malformed lines are left out one by one; they do not make the load fail.
    ASSERT_TRUE(table.Load(path));
    ASSERT_NE(table.FindUtility(cmd::ID_BATCH_PROCESSING), nullptr);
    EXPECT_EQ(table.FindUtility(cmd::ID_BATCH_PROCESSING)->subfolder, QString());
    ASSERT_NE(table.FindUtility(cmd::ID_DATA_TRANSFER), nullptr);
    EXPECT_EQ(table.FindUtility(cmd::ID_DATA_TRANSFER)->subfolder, QStringLiteral("Transfer"));
    EXPECT_EQ(table.FindUtility(cmd::ID_DIFFERENTIAL_CORRECTION), nullptr);
    EXPECT_EQ(table.FindUtility(cmd::ID_EXPORT), nullptr);
    EXPECT_EQ(table.GetSupportAddress(cmd::ID_WEB_HOME), QStringLiteral("https://a.example/x"));
    EXPECT_EQ(table.GetSupportAddress(cmd::ID_WEB_SUPPORT), QString());
    // A load that fails also drops the earlier entries: the batch utility found above is gone
    // afterwards.
    EXPECT_FALSE(table.Load(path + QStringLiteral(".none")));
    EXPECT_EQ(table.FindUtility(cmd::ID_BATCH_PROCESSING), nullptr);

    struct Row
    {
        const char* address;
        bool page;
    };
    for (const Row& row : std::vector<Row>{{"https://www.korvane.example/velmor/", true},
                                           {"http://korvane.example", true},
                                           {"HTTPS://korvane.example/a", true},
                                           {"", false},
                                           {"www.korvane.example", false},
                                           {"file:///etc/passwd", false},
                                           {"javascript:alert(1)", false},
                                           {"ftp://korvane.example/", false},
                                           {"/usr/bin/xterm", false},
                                           {"https://", false},
                                           {"https://exa mple.com/", false}}) {
        EXPECT_EQ(tUtilityTable::IsWebPage(QString::fromLatin1(row.address)), row.page)
            << row.address;
    }
}

// Pushes the Map partly out of the window area, copies it by command, and compares the clipboard
// with a grab of the part that is still visible.
TEST_F(FrameEffectsTest, TheCopiedImageIsTheViewCutToTheAreaOfTheWindows)
{
    const plat::HookScope<tFrameHooks::tCondition> mapData(m_frame->GetHooks().mapView.hasMapData,
                                                           [] { return true; });
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    QWidget* view = m_windows->GetView(CWindowManager::kMap);
    ASSERT_NE(view, nullptr);
    // The Map half out of the area at the top left.
    QMdiSubWindow* child = m_frame->GetMdiArea().currentSubWindow();
    ASSERT_NE(child, nullptr);
    child->move(-60, -40);
    // Lets the move and its repainting take effect before the copy is made.
    QCoreApplication::processEvents();
    // An image left from earlier could otherwise be taken for the command's result.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COPY_WINDOW));
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The part of the view inside the area's viewport.
    QWidget* viewport = m_frame->GetMdiArea().viewport();
    // The view's rectangle is brought into the viewport's coordinates, cut there, and moved back
    // into the view's own. A 300 by 200 view at (-50, -10) in a larger viewport is cut to 250 by
    // 190 at (0, 0), and becomes the part at (50, 10) of the view.
    const QRect inViewport(view->mapTo(viewport, QPoint(0, 0)), view->size());
    const QRect shown = inViewport.intersected(viewport->rect()).translated(-inViewport.topLeft());
    // Makes sure the move really cut the view in both directions; an uncut view would not test the
    // clipping.
    ASSERT_LT(shown.width(), view->width());
    ASSERT_LT(shown.height(), view->height());
    EXPECT_EQ(copied.size(), shown.size());
    // QImage treats images of different pixel formats as unequal, so the grab is converted to the
    // format that came back from the clipboard.
    EXPECT_EQ(copied, view->grab(shown).toImage().convertToFormat(copied.format()));
}

TEST_F(FrameEffectsTest, TheLocalSiteOpensOnlyOverAProjectedSystemThatIsNotASite)
{
    tCoordSysSettings& coordSys = GetCommonSettings().GetCoordSysSettings();
    const CtCoordinateSystem projected = CtCoordinateSystem::FromEpsg(2227);
    // No shift, no rotation and a scale of 1: the site matches its projected system, since the
    // test needs only that it counts as a local site.
    LocalSiteParameters identity;
    identity.translationX = 0.0;
    identity.translationY = 0.0;
    identity.rotation = 0.0;
    identity.scale = 1.0;
    identity.originX = 0.0;
    identity.originY = 0.0;
    const CtCoordinateSystem site =
        CtCoordinateSystem::LocalSite(projected, identity, QStringLiteral("Site A"));
    ASSERT_TRUE(site.IsDefined());
    struct Row
    {
        CtCoordinateSystem system;
        bool opens;
        const char* message;
    };
    // The projected system comes last because it opens the window, and the command is off while
    // that window is open.
    const std::vector<Row> rows = {
        {CtCoordinateSystem::FromEpsg(4326), false,
         "A local site is made over a projected coordinate system. Choose a projected "
         "coordinate system first."},
        {site, false,
         "The current coordinate system is a local site already. Choose the projected "
         "coordinate system to calibrate before you make a local site."},
        {projected, true, ""},
    };
    for (const Row& row : rows) {
        coordSys.SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(row.system));
        // Boxes add up over the rows, so a refusal is measured as one more than before this row.
        const std::size_t boxes = m_boxes.Boxes().size();
        EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
        EXPECT_EQ(m_windows->IsOpen(CWindowManager::kLocalSite), row.opens) << row.message;
        if (!row.opens) {
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_boxes.Boxes().back().text, QLatin1String(row.message));
            EXPECT_EQ(m_boxes.Boxes().back().owner, m_frame);
        }
    }
    // Open, the command is off.
    EXPECT_FALSE(m_frame->RouteCommand(cmd::ID_LOCAL_SITE));
    coordSys.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
}

// Deletes one position from each feature that has more than one, then checks every position of
// every feature after the command.
TEST_F(FrameEffectsTest, UndeleteAllBringsBackEveryDeletedPosition)
{
    OpenEditable();
    CFeatureManager& manager = *m_app.GetFeatureManager();
    int deleted = 0;
    {
        // The block ends this iterator before the command changes the features; a fresh one is
        // made for the check.
        tFeatureIterator features(manager);
        for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
            if (feature->GetPositionCount() > 1) {
                feature->DeletePosition(0, false);
                ++deleted;
            }
        }
    }
    // Without a deletion the final check would pass even if the command did nothing.
    ASSERT_GT(deleted, 0);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_UNDELETE_ALL_POSITIONS));
    tFeatureIterator features(manager);
    for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
        for (std::int32_t i = 0; i < feature->GetPositionCount(); ++i) {
            EXPECT_FALSE(feature->GetPosition(i)->IsDeleted()) << feature->GetEntryIndex();
        }
    }
}

}  // namespace

// Checks that the proposed zone follows from the map centre, whether the current system is
// geographic or projected. The dialog is cancelled, so the suggestion has to be stored without an
// accepted choice.
TEST_F(FrameEffectsTest, TheSystemDialogProposesTheUtmZoneOfTheMapCentre)
{
    tCoordSysSettings& coordSys = GetCommonSettings().GetCoordSysSettings();
    tMapState* state = GetMapState();
    ASSERT_NE(state, nullptr);
    // Geographic centres are given in radians; this factor turns the degrees in the table into
    // them.
    constexpr double kDegree = std::numbers::pi / 180;
    const struct
    {
        CtCoordinateSystem system;
        tMapState::tCentre centre;  // northing (latitude) first
    } cases[] = {
        // 50.7 N, 7.09 E lies in zone 32 North.
        {CtCoordinateSystem::FromEpsg(4326), {50.7 * kDegree, 7.09 * kDegree, 0.0}},
        {CtCoordinateSystem::Utm(32, true), {5617425.0, 365750.0, 0.0}},
    };
    // Both cases name about the same place. Zones are 6 degrees wide from 180 W, so 7.09 E gives
    // (7.09 + 180) / 6 = 31.18, the 32nd zone, from 6 E to 12 E. In metres its easting, 365750, is
    // below 500000 because it lies west of the zone's middle at 9 E.
    for (const auto& c : cases) {
        // The system is set before the centre, because the centre's numbers have meaning only in
        // the current system: radians in the first case, metres in the second.
        coordSys.SetCoordinateSystem(std::make_unique<CtCoordinateSystem>(c.system));
        state->SetCentre(c.centre);
        bool shown = false;
        AnswerCoordSysDialog(shown, std::nullopt);
        EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(GetCoordSysStore().GetSuggestedSystem() == CtCoordinateSystem::Utm(32, true))
            << GetCoordSysStore().GetSuggestedSystem().GetZoneName().toStdString();
    }
    coordSys.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));
}
