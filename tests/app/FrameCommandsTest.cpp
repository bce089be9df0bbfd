#include "AppTestSupport.h"
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/Position.h"
#include "data/file/DataFileCommands.h"
#include "mapview/MapState.h"
#include "platform/kernel/HookScope.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

/// The files File Open is given, as the user chose them.
class tChosenFiles final : public tDataFileDialogs
{
public:
    // An empty path list answers false, which is how a dialog reports Cancel; the choice is copied
    // out in either case.
    bool ChooseFilesToOpen(QObject*,
                           const QString&,
                           const QStringList&,
                           tOpenChoice& chosen) override
    {
        // The whole choice is copied, so the read only mark a test sets travels to the command
        // together with the paths.
        chosen = choice;
        return !chosen.paths.isEmpty();
    }
    bool ChooseSaveAsFile(QObject*, const QString&, bool, tSaveChoice&) override { return false; }
    // Filled by the test before it routes File Open. The object is handed over by reference, so it
    // must outlive the scope that installs it.
    tOpenChoice choice;
};

/// Hooks that record each action by name and answer conditions from flags.
struct tRecordingHooks
{
    // In the order the calls came. The plain conditions leave no trace here; only actions and the
    // questions whose names end in a question mark do, so an empty list means that neither was
    // called.
    std::vector<QString> calls;
    bool mapData = false;
    bool mapPrevious = false;
    bool inPrintLayout = false;
    bool timeRange = false;
    bool timePrevious = false;
    bool waypointFile = false;
    // The answers to questions start as true and the state flags as false. A test that sets
    // nothing therefore gets no map data, time range, waypoint file or background, and a yes to
    // each question.
    bool waypointsSaved = true;
    bool backgroundShown = false;
    bool confirmChange = true;
    bool discardLocalSite = true;

    /// Hooks that record their calls and answer the flags.
    [[nodiscard]] tFrameHooks Make()
    {
        // The hooks keep a pointer to this object and references to its flags, so it must outlive
        // them and stay at its address. In return a flag set after this call still counts the next
        // time its condition is read.
        tFrameHooks hooks;
        // The closure holds a copy of the name pointer, not of the text, so only strings that last
        // as long as the hooks may be passed, such as the literals below.
        const auto record = [this](const char* name) {
            return [this, name] {
                calls.emplace_back(QString::fromLatin1(name));
            };
        };
        // The reference is bound to the member itself, not to a copy of its value. Passing a
        // temporary here would leave the hook reading a dead object.
        const auto flag = [](const bool& value) {
            return [&value] {
                return value;
            };
        };
        // The entries are matched by position, not by name. Two hooks of the same type that change
        // places still compile, and a command would then record the wrong name, so keep this order
        // in step with the declaration of the hooks.
        hooks.mapView = {record("print"),        record("print layout"), flag(inPrintLayout),
                         flag(mapData),          record("scale dialog"), record("map full extent"),
                         record("map previous"), flag(mapPrevious)};
        // Here the flag for the previous view comes before the one for the range, the reverse of
        // the order in which the two are declared in this struct.
        hooks.timeLine = {record("time line settings"), record("time full range"),
                          record("time previous"), flag(timePrevious), flag(timeRange)};
        hooks.waypoints = {record("open waypoints"),
                           record("new waypoints"),
                           record("import waypoints"),
                           record("close waypoints"),
                           record("close waypoint windows"),
                           flag(waypointFile),
                           [this] {
                               // Recorded before it is answered, so a test can tell that the
                               // question was asked even when the answer lets the command go on.
                               calls.emplace_back(QStringLiteral("save waypoints?"));
                               return waypointsSaved;
                           }};
        // Set by name, so the other members of this group keep their defaults.
        hooks.localSites.queryDiscard = [this] {
            calls.emplace_back(QStringLiteral("discard local site?"));
            return discardLocalSite;
        };
        hooks.backgrounds = {record("backgrounds"), record("background layers"),
                             flag(backgroundShown), [this] {
                                 calls.emplace_back(QStringLiteral("change backgrounds?"));
                                 return confirmChange;
                             }};
        hooks.featureStyles = {record("feature styles"), record("point style"),
                               record("waypoint style"), record("precision circle style")};
        hooks.capture.newFeature = record("new feature");
        // Takes the command number and writes it in decimal, so one hook serves the four help
        // commands and the record still tells them apart, as in "help 57666".
        hooks.help = [this](unsigned command) {
            calls.push_back(QStringLiteral("help %1").arg(command));
        };
        return hooks;
    }
};

/// A started program with views for the window kinds 1 to 8, 11 and 14.
class FrameCommandsTest : public ::testing::Test
{
protected:
    // Also called by tests that restart the program in their middle, so it has to set every
    // pointer anew and rely on nothing from the start before.
    void SetUp() override
    {
        ForgetLayout();
        m_app = std::make_unique<tTestApp>();
        // Handed over before the start and given the window manager as an argument, because the
        // fixture has no pointer to it until InitInstance has returned.
        m_app->m_registerKinds = [](CWindowManager& windows) {
            // The same test view serves all these kinds, so the tests tell windows apart by their
            // kind and not by what they show.
            for (const int kind : {1, 2, 3, 4, 5, 6, 7, 8, 11, 14}) {
                windows.RegisterView(kind, [] { return std::make_unique<tTestView>(); });
            }
        };
        ASSERT_TRUE(m_app->InitInstance({}));
        // Borrowed from the program and good only until the next TearDown. A test that restarts
        // the program must not keep copies of these two pointers across the restart.
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
    }
    void TearDown() override
    {
        // The order matters: the scope gives the frame its own hooks back and so needs the frame
        // alive. It must go before the program does.
        m_hookScope.reset();
        // The state can be absent, hence the test. Clearing the data flag before the exit keeps
        // the map data of one start from staying set while the program shuts down.
        if (tMapState* state = GetMapState()) {
            state->SetHasData(false);
        }
        (void)m_app->ExitInstance();
        m_app.reset();
    }

    /// Opens copies of the survey: one, or several combined.
    void Open(int count, bool readOnly)
    {
        // Declared before the scope below, so it is destroyed after it and the installed dialogs
        // never refer to a dead object.
        tChosenFiles files;
        for (int i = 0; i < count; ++i) {
            // One file is named survey0.rvx, which the title tests rely on; a count of 2 adds
            // survey1.rvx. Several paths in one choice are what makes the open a combined one.
            files.choice.paths << CopySurvey(QStringLiteral("survey%1.rvx").arg(i));
        }
        files.choice.readOnly = readOnly;
        const plat::ServiceScope<tDataFileDialogs> scope(files);
        // Goes through the real command, so the title, the tool mode and the enabled commands
        // follow as they do for a user.
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
        // Needed besides the check above: routing also answers true for an open that failed, as
        // the test of the failed open shows.
        ASSERT_TRUE(m_app->GetFeatureManager()->GetDataFile().IsOpen());
    }

    std::set<unsigned> EnabledCommands(const std::set<unsigned>& ids)
    {
        // Brings the actions up to date with the present conditions. Without it they could still
        // show the state of an earlier update, from before the test changed a flag or opened a
        // window.
        m_frame->GetActions().UpdateAll();
        std::set<unsigned> enabled;
        for (const unsigned id : ids) {
            QAction* action = m_frame->FindAction(id);
            // An id without an action fails the test by number but does not end the loop, so one
            // run names all the missing ones. Such an id is left out of the result.
            EXPECT_NE(action, nullptr) << id;
            if (action != nullptr && action->isEnabled()) {
                enabled.insert(id);
            }
        }
        return enabled;
    }
    std::set<unsigned> CheckedCommands(const std::set<unsigned>& ids)
    {
        // The same refresh as for the enabled commands, so either helper may be called alone and
        // in any order.
        m_frame->GetActions().UpdateAll();
        std::set<unsigned> checked;
        for (const unsigned id : ids) {
            QAction* action = m_frame->FindAction(id);
            // An id without an action counts as unchecked and is not reported here. The table test
            // passes the same ids to EnabledCommands first, which does report it.
            if (action != nullptr && action->isChecked()) {
                checked.insert(id);
            }
        }
        return checked;
    }

public:
    // The table's steps reach them.
    plat::MessageBoxRecorder m_boxes;
    // Made in SetUp and not in the constructor, so a test can end one program and start the next
    // on the same fixture. The message box recorder above lives through both and keeps its boxes.
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    // Declared before the scope that installs its hooks, so it is destroyed after it. Tests may
    // assign to it or change its flags, but the object must stay in place because the hooks point
    // into it.
    tRecordingHooks m_hooks;
    // The recording hooks in place of the frame's, while installed.
    std::optional<plat::HookScope<tFrameHooks>> m_hookScope;
};

/// Every command of the menus but the edit commands, which follow the focus.
const std::set<unsigned> kCommands = {106,
                                      107,
                                      109,
                                      110,
                                      115,
                                      217,
                                      cmd::ID_PROJECTS,
                                      cmd::ID_OPEN_PROJECT_FOLDER,
                                      cmd::ID_BATCH_PROCESSING,
                                      cmd::ID_DATA_TRANSFER,
                                      cmd::ID_DIFFERENTIAL_CORRECTION,
                                      cmd::ID_EXPORT,
                                      cmd::ID_GROUPING,
                                      cmd::ID_COMBINE_DATA_FILES,
                                      cmd::ID_DATA_DICTIONARY_EDITOR,
                                      cmd::ID_IMPORT,
                                      cmd::ID_FIND_FEATURE,
                                      cmd::ID_FIND_NOTE,
                                      cmd::ID_TOOL_SELECT,
                                      cmd::ID_MAP,
                                      cmd::ID_TIME_LINE,
                                      cmd::ID_TOOL_PAN,
                                      cmd::ID_FOLLOW,
                                      cmd::ID_TOOL_ZOOM_IN,
                                      cmd::ID_TOOL_ZOOM_OUT,
                                      cmd::ID_FULL_EXTENT,
                                      cmd::ID_PREVIOUS_VIEW,
                                      cmd::ID_FEATURE_STYLES,
                                      cmd::ID_DEFAULT_POINT_STYLE,
                                      cmd::ID_WAYPOINT_STYLE,
                                      cmd::ID_BACKGROUND_LAYERS,
                                      cmd::ID_SCALE_DIALOG,
                                      cmd::ID_TIME_LINE_SETTINGS,
                                      cmd::ID_REDRAW,
                                      cmd::ID_EDIT_FEATURE,
                                      cmd::ID_POSITION_PROPERTIES,
                                      cmd::ID_WAYPOINT_PROPERTIES,
                                      cmd::ID_TOOL_MEASURE,
                                      cmd::ID_UNITS,
                                      cmd::ID_COORDINATE_SYSTEM,
                                      cmd::ID_DISPLAY_STYLE,
                                      cmd::ID_FLAGPIN_ASSISTANT,
                                      cmd::ID_DATA_FILE_EDITOR,
                                      cmd::ID_COORDINATE_SYSTEM_DATABASE,
                                      cmd::ID_PLANNING,
                                      cmd::ID_RINEX_CONVERSION,
                                      cmd::ID_CHARACTER_SET_CONVERSION,
                                      cmd::ID_SYSTEM_REPORT,
                                      cmd::ID_PROJECT_BAR,
                                      cmd::ID_MAP_TOOLS_BAR,
                                      cmd::ID_STANDARD_BAR,
                                      cmd::ID_WINDOWS_BAR,
                                      cmd::ID_COPY_WINDOW,
                                      cmd::ID_SAVE_SETTINGS,
                                      cmd::ID_PRINT_LAYOUT,
                                      cmd::ID_NEXT_WINDOW,
                                      cmd::ID_PREVIOUS_WINDOW,
                                      cmd::ID_TIME_ZONE,
                                      cmd::ID_WEB_HOME,
                                      cmd::ID_WEB_SUPPORT,
                                      cmd::ID_WEB_QUESTIONS,
                                      cmd::ID_WEB_DOWNLOADS,
                                      cmd::ID_WEB_TRAINING,
                                      cmd::ID_WEB_CONTACT,
                                      cmd::ID_MINIMISE_ON_USE,
                                      cmd::ID_CHECKING,
                                      cmd::ID_PRECISION_CIRCLE_STYLE,
                                      cmd::ID_ENTER_ATTRIBUTES,
                                      cmd::ID_TOOL_DELETE,
                                      cmd::ID_UNDELETE_ALL_POSITIONS,
                                      cmd::ID_DELETE_FEATURES,
                                      cmd::ID_CONFIGURATION_MANAGER,
                                      cmd::ID_CONNECTION_MANAGER,
                                      cmd::ID_CLOSE_WINDOW,
                                      cmd::ID_FILE_OPEN,
                                      cmd::ID_FILE_CLOSE,
                                      cmd::ID_FILE_SAVE,
                                      cmd::ID_FILE_SAVE_AS,
                                      cmd::ID_FILE_PRINT_SETUP,
                                      cmd::ID_FILE_PRINT,
                                      cmd::ID_WINDOW_ARRANGE,
                                      cmd::ID_WINDOW_CASCADE,
                                      cmd::ID_WINDOW_TILE,
                                      cmd::ID_APP_ABOUT,
                                      cmd::ID_APP_EXIT,
                                      cmd::ID_HELP_INDEX,
                                      cmd::ID_HELP_FINDER,
                                      cmd::ID_HELP_USING,
                                      cmd::ID_HELP,
                                      cmd::ID_VIEW_STATUS_BAR};

/// Enabled in every state: the file, window, bar, settings, utility and
/// support commands, the select tool, the follow switch and the hooks that
/// need nothing.
const std::set<unsigned> kAlwaysEnabled = {106,
                                           107,
                                           109,
                                           115,
                                           217,
                                           cmd::ID_PROJECTS,
                                           cmd::ID_OPEN_PROJECT_FOLDER,
                                           cmd::ID_BATCH_PROCESSING,
                                           cmd::ID_DATA_TRANSFER,
                                           cmd::ID_DIFFERENTIAL_CORRECTION,
                                           cmd::ID_EXPORT,
                                           cmd::ID_GROUPING,
                                           cmd::ID_COMBINE_DATA_FILES,
                                           cmd::ID_DATA_DICTIONARY_EDITOR,
                                           cmd::ID_IMPORT,
                                           cmd::ID_TOOL_SELECT,
                                           cmd::ID_MAP,
                                           cmd::ID_TIME_LINE,
                                           cmd::ID_FOLLOW,
                                           cmd::ID_DEFAULT_POINT_STYLE,
                                           cmd::ID_WAYPOINT_STYLE,
                                           cmd::ID_REDRAW,
                                           cmd::ID_EDIT_FEATURE,
                                           cmd::ID_POSITION_PROPERTIES,
                                           cmd::ID_UNITS,
                                           cmd::ID_COORDINATE_SYSTEM,
                                           cmd::ID_DISPLAY_STYLE,
                                           cmd::ID_FLAGPIN_ASSISTANT,
                                           cmd::ID_DATA_FILE_EDITOR,
                                           cmd::ID_COORDINATE_SYSTEM_DATABASE,
                                           cmd::ID_PLANNING,
                                           cmd::ID_RINEX_CONVERSION,
                                           cmd::ID_CHARACTER_SET_CONVERSION,
                                           cmd::ID_SYSTEM_REPORT,
                                           cmd::ID_PROJECT_BAR,
                                           cmd::ID_MAP_TOOLS_BAR,
                                           cmd::ID_STANDARD_BAR,
                                           cmd::ID_WINDOWS_BAR,
                                           cmd::ID_SAVE_SETTINGS,
                                           cmd::ID_NEXT_WINDOW,
                                           cmd::ID_PREVIOUS_WINDOW,
                                           cmd::ID_TIME_ZONE,
                                           cmd::ID_WEB_HOME,
                                           cmd::ID_WEB_SUPPORT,
                                           cmd::ID_WEB_QUESTIONS,
                                           cmd::ID_WEB_DOWNLOADS,
                                           cmd::ID_WEB_TRAINING,
                                           cmd::ID_WEB_CONTACT,
                                           cmd::ID_MINIMISE_ON_USE,
                                           cmd::ID_CHECKING,
                                           cmd::ID_PRECISION_CIRCLE_STYLE,
                                           cmd::ID_CONFIGURATION_MANAGER,
                                           cmd::ID_CONNECTION_MANAGER,
                                           cmd::ID_CLOSE_WINDOW,
                                           cmd::ID_FILE_OPEN,
                                           cmd::ID_FILE_PRINT_SETUP,
                                           cmd::ID_FILE_PRINT,
                                           cmd::ID_WINDOW_ARRANGE,
                                           cmd::ID_WINDOW_CASCADE,
                                           cmd::ID_WINDOW_TILE,
                                           cmd::ID_APP_ABOUT,
                                           cmd::ID_APP_EXIT,
                                           cmd::ID_HELP_INDEX,
                                           cmd::ID_HELP_FINDER,
                                           cmd::ID_HELP_USING,
                                           cmd::ID_HELP,
                                           cmd::ID_VIEW_STATUS_BAR};

/// Checked in every state: the select tool, the bars shown, "Save settings".
const std::set<unsigned> kAlwaysChecked = {
    cmd::ID_TOOL_SELECT, cmd::ID_PROJECT_BAR,   cmd::ID_MAP_TOOLS_BAR,  cmd::ID_STANDARD_BAR,
    cmd::ID_WINDOWS_BAR, cmd::ID_SAVE_SETTINGS, cmd::ID_VIEW_STATUS_BAR};

// Compares whole sets over all the listed commands, so a command that is wrongly on fails the row
// just as one that is wrongly off. A new menu command has to be added to the list of commands and,
// by its rule, to the common set or to the rows.
TEST_F(FrameCommandsTest, EachStateEnablesAndChecksTheCommandsAsTheirRulesSay)
{
    // Stands for the arguments of Open: ReadOnly is one file with the read only mark, Combined is
    // two files and Editable is one file without the mark. None skips the open.
    enum class File
    {
        None,
        ReadOnly,
        Combined,
        Editable,
    };
    struct Row
    {
        const char* state;
        File file;
        // Runs after the hooks are installed and the file is open, so it may open windows and set
        // flags. An empty function means that the state needs nothing more.
        std::function<void(FrameCommandsTest&)> set;
        std::set<unsigned> enabled;  // besides kAlwaysEnabled
        std::set<unsigned> checked;  // besides kAlwaysChecked
    };
    // Returns a step that holds the kind by value. The steps return nothing because a fatal gtest
    // assertion can only stand in a function returning void.
    const auto openKind = [](int kind) {
        return [kind](FrameCommandsTest& test) {
            ASSERT_TRUE(test.m_windows->Open(kind));
        };
    };
    // Map data is told in two places. The map state's own flag serves the pan, zoom and measure
    // tools, as the test without the recording hooks shows; the flags set here answer the
    // conditions of the map view hooks. A map with data needs both to agree.
    const auto mapWithData = [](FrameCommandsTest& test) {
        ASSERT_TRUE(test.m_windows->Open(CWindowManager::kMap));
        GetMapState()->SetHasData(true);
        test.m_hooks.mapData = true;
        test.m_hooks.mapPrevious = true;
    };
    // Neighbouring rows differ in one condition, which shows what a command depends on. A read
    // only file allows Save As but not Save, a combined one allows neither, and an editable one
    // allows both as well as the commands that change data. Enter Attributes goes off once its own
    // window is open.
    const std::vector<Row> rows = {
        {"no file", File::None, {}, {}, {}},
        {"read only",
         File::ReadOnly,
         {},
         {cmd::ID_FILE_CLOSE, cmd::ID_FILE_SAVE_AS, cmd::ID_FIND_FEATURE, cmd::ID_FIND_NOTE,
          cmd::ID_FEATURE_STYLES},
         {}},
        {"combined",
         File::Combined,
         {},
         {cmd::ID_FILE_CLOSE, cmd::ID_FIND_FEATURE, cmd::ID_FIND_NOTE, cmd::ID_FEATURE_STYLES},
         {}},
        {"editable",
         File::Editable,
         {},
         {cmd::ID_FILE_CLOSE, cmd::ID_FILE_SAVE, cmd::ID_FILE_SAVE_AS, cmd::ID_FIND_FEATURE,
          cmd::ID_FIND_NOTE, cmd::ID_FEATURE_STYLES, cmd::ID_ENTER_ATTRIBUTES,
          cmd::ID_UNDELETE_ALL_POSITIONS, cmd::ID_DELETE_FEATURES},
         {}},
        {"editable, Enter Attributes open",
         File::Editable,
         openKind(CWindowManager::kEnterAttributes),
         {cmd::ID_FILE_CLOSE, cmd::ID_FILE_SAVE, cmd::ID_FILE_SAVE_AS, cmd::ID_FIND_FEATURE,
          cmd::ID_FIND_NOTE, cmd::ID_FEATURE_STYLES, cmd::ID_UNDELETE_ALL_POSITIONS,
          cmd::ID_DELETE_FEATURES},
         {}},
        {"Map without data", File::None, openKind(CWindowManager::kMap), {}, {cmd::ID_MAP}},
        {"Map with data",
         File::None,
         mapWithData,
         {cmd::ID_TOOL_PAN, cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT, cmd::ID_FULL_EXTENT,
          cmd::ID_PREVIOUS_VIEW, cmd::ID_SCALE_DIALOG, cmd::ID_TOOL_MEASURE, cmd::ID_COPY_WINDOW,
          cmd::ID_PRINT_LAYOUT},
         {cmd::ID_MAP}},
        {"Map with data in its print layout",
         File::None,
         [mapWithData](FrameCommandsTest& test) {
             // Builds on the state of the row before, so the two rows differ only in the flag set
             // next, and only the print layout command drops out.
             mapWithData(test);
             test.m_hooks.inPrintLayout = true;
         },
         {cmd::ID_TOOL_PAN, cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT, cmd::ID_FULL_EXTENT,
          cmd::ID_PREVIOUS_VIEW, cmd::ID_SCALE_DIALOG, cmd::ID_TOOL_MEASURE, cmd::ID_COPY_WINDOW},
         {cmd::ID_MAP}},
        {"editable, Map with data",
         File::Editable,
         mapWithData,
         {cmd::ID_FILE_CLOSE, cmd::ID_FILE_SAVE, cmd::ID_FILE_SAVE_AS, cmd::ID_FIND_FEATURE,
          cmd::ID_FIND_NOTE, cmd::ID_FEATURE_STYLES, cmd::ID_ENTER_ATTRIBUTES,
          cmd::ID_UNDELETE_ALL_POSITIONS, cmd::ID_DELETE_FEATURES, cmd::ID_TOOL_PAN,
          cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT, cmd::ID_FULL_EXTENT, cmd::ID_PREVIOUS_VIEW,
          cmd::ID_SCALE_DIALOG, cmd::ID_TOOL_MEASURE, cmd::ID_COPY_WINDOW, cmd::ID_PRINT_LAYOUT,
          cmd::ID_TOOL_DELETE},
         {cmd::ID_MAP}},
        {"time range",
         File::None,
         [](FrameCommandsTest& test) {
             // No file is open here, so the enabled view commands come from the range flags alone.
             // Copy Window is missing from this row but present in the next, which has a file and
             // no range: on the Time Line it goes with the file.
             ASSERT_TRUE(test.m_windows->Open(CWindowManager::kTimeLine));
             test.m_hooks.timeRange = true;
             test.m_hooks.timePrevious = true;
         },
         {cmd::ID_TOOL_PAN, cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT, cmd::ID_FULL_EXTENT,
          cmd::ID_PREVIOUS_VIEW, cmd::ID_TIME_LINE_SETTINGS},
         {cmd::ID_TIME_LINE}},
        {"read only, Time Line without a range",
         File::ReadOnly,
         openKind(CWindowManager::kTimeLine),
         {cmd::ID_FILE_CLOSE, cmd::ID_FILE_SAVE_AS, cmd::ID_FIND_FEATURE, cmd::ID_FIND_NOTE,
          cmd::ID_FEATURE_STYLES, cmd::ID_COPY_WINDOW},
         {cmd::ID_TIME_LINE}},
        {"waypoint file",
         File::None,
         [](FrameCommandsTest& test) { test.m_hooks.waypointFile = true; },
         {110, cmd::ID_WAYPOINT_PROPERTIES},
         {}},
        {"background shown",
         File::None,
         [](FrameCommandsTest& test) { test.m_hooks.backgroundShown = true; },
         {cmd::ID_BACKGROUND_LAYERS},
         {}},
    };
    // The 13 rows each get a program of their own, so no window, file or flag of one row can
    // colour the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        // Comes first because gtest has already called SetUp once. Each row ends the program
        // before it and starts its own, and gtest's final TearDown ends the last one, so starts
        // and ends balance at 14 each.
        TearDown();
        // Only after TearDown, which has removed the hooks that read these flags. This puts back
        // the defaults and empties the record.
        m_hooks = tRecordingHooks();
        SetUp();
        // Must follow SetUp, as the hooks belong to the frame just made, and must precede the open
        // and the row's step, so that both run against the recording hooks.
        m_hookScope.emplace(m_frame->GetHooks(), m_hooks.Make());
        if (row.file != File::None) {
            // A combined row gives a count of 2 and no read only mark; a read only row gives 1 and
            // true; an editable row gives 1 and false.
            Open(row.file == File::Combined ? 2 : 1, row.file == File::ReadOnly);
        }
        if (row.set) {
            row.set(*this);
        }
        // The expected set is the common one plus the row's own. For "no file" the row adds
        // nothing, so exactly the common set must be enabled.
        std::set<unsigned> enabled = kAlwaysEnabled;
        enabled.insert(row.enabled.begin(), row.enabled.end());
        std::set<unsigned> checked = kAlwaysChecked;
        checked.insert(row.checked.begin(), row.checked.end());
        EXPECT_EQ(EnabledCommands(kCommands), enabled);
        EXPECT_EQ(CheckedCommands(kCommands), checked);
        // The record has not been cleared since the hooks went in. Reading the states must
        // therefore run no action and ask no question, and neither may the open nor the row's
        // step.
        EXPECT_TRUE(m_hooks.calls.empty());
    }
}

// Runs with the hooks the program installs itself, since no recording scope is made here. It tells
// the commands that work from the start from those that wait for a window or a file to supply
// their condition.
TEST_F(FrameCommandsTest, WithoutTheirHooksTheCommandsOfLaterWindowsAreDisabled)
{
    // The Map with data, an editable file and the Time Line with a range:
    // what needs a hook stays off.
    Open(1, false);
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    // Sets only the map state's own flag. That is enough for the tools checked further down, but
    // not for the commands in the next set.
    GetMapState()->SetHasData(true);
    const std::set<unsigned> hooked = {110,
                                       cmd::ID_FULL_EXTENT,
                                       cmd::ID_PREVIOUS_VIEW,
                                       cmd::ID_BACKGROUND_LAYERS,
                                       cmd::ID_SCALE_DIALOG,
                                       cmd::ID_TIME_LINE_SETTINGS,
                                       cmd::ID_WAYPOINT_PROPERTIES,
                                       cmd::ID_PRINT_LAYOUT};
    // An empty set is expected although the Map is open with data and the file is editable, so
    // those two conditions alone must not enable any of these commands.
    EXPECT_EQ(EnabledCommands(hooked), std::set<unsigned>());
    // Print is always enabled; the program's own help is there from the
    // start.
    const std::set<unsigned> always = {cmd::ID_FILE_PRINT, cmd::ID_HELP_INDEX, cmd::ID_HELP_FINDER,
                                       cmd::ID_HELP_USING, cmd::ID_HELP};
    // Comparing the result with the set that was asked for demands that all of its commands are
    // enabled.
    EXPECT_EQ(EnabledCommands(always), always);
    // Backgrounds has its hook; Background Layers waits for a shown one.
    EXPECT_EQ(EnabledCommands({106}), std::set<unsigned>{106});
    // The style commands have theirs from the start.
    const std::set<unsigned> styles = {cmd::ID_FEATURE_STYLES, cmd::ID_DEFAULT_POINT_STYLE,
                                       cmd::ID_WAYPOINT_STYLE, cmd::ID_PRECISION_CIRCLE_STYLE};
    EXPECT_EQ(EnabledCommands(styles), styles);
    // So do the waypoint manager's Open, New and Import; Close waits for a
    // waypoint file.
    const std::set<unsigned> waypoints = {107, 109, 115};
    EXPECT_EQ(EnabledCommands(waypoints), waypoints);
    // Capture is there: Enter Attributes has its hook.
    EXPECT_EQ(EnabledCommands({cmd::ID_ENTER_ATTRIBUTES}),
              std::set<unsigned>{cmd::ID_ENTER_ATTRIBUTES});
    // The map's own data still serves the tools.
    EXPECT_EQ(EnabledCommands({cmd::ID_TOOL_PAN, cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT,
                               cmd::ID_TOOL_MEASURE, cmd::ID_TOOL_DELETE}),
              (std::set<unsigned>{cmd::ID_TOOL_PAN, cmd::ID_TOOL_ZOOM_IN, cmd::ID_TOOL_ZOOM_OUT,
                                  cmd::ID_TOOL_MEASURE, cmd::ID_TOOL_DELETE}));
    // A disabled command that arrives anyway is dropped.
    EXPECT_FALSE(m_frame->RouteCommand(cmd::ID_BACKGROUND_LAYERS));
}

// Routes commands one at a time and checks that each reaches exactly its own hook, and that the
// commands shared by the Map and the Time Line follow the active window.
TEST_F(FrameCommandsTest, CommandsReachTheirHooks)
{
    m_hookScope.emplace(m_frame->GetHooks(), m_hooks.Make());
    // Set after the hooks were made, which works because the conditions read the flags by
    // reference. Without these two flags the waypoint close and background layer commands would be
    // disabled and their routing dropped.
    m_hooks.waypointFile = true;
    m_hooks.backgroundShown = true;
    // An editable file, because the feature style and Enter Attributes commands in the first list
    // are disabled without one.
    Open(1, false);
    struct Row
    {
        unsigned id;
        const char* call;
    };
    // These need no particular window to be active and so run before any is opened. The help rows
    // also show that a command passes its own number on.
    const std::vector<Row> always = {
        {106, "backgrounds"},
        {cmd::ID_BACKGROUND_LAYERS, "background layers"},
        {cmd::ID_FEATURE_STYLES, "feature styles"},
        {cmd::ID_DEFAULT_POINT_STYLE, "point style"},
        {cmd::ID_WAYPOINT_STYLE, "waypoint style"},
        {cmd::ID_PRECISION_CIRCLE_STYLE, "precision circle style"},
        {107, "open waypoints"},
        {109, "new waypoints"},
        {115, "import waypoints"},
        {110, "close waypoints"},
        {cmd::ID_HELP_INDEX, "help 57666"},
        {cmd::ID_HELP_FINDER, "help 57667"},
        {cmd::ID_HELP_USING, "help 57668"},
        {cmd::ID_HELP, "help 57670"},
        {cmd::ID_ENTER_ATTRIBUTES, "new feature"},
    };
    const auto expectCalls = [this](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            // Cleared for each row, so the comparison below sees one command only. It compares the
            // whole list: a second call, or a question asked on the way, would fail the row as
            // well.
            m_hooks.calls.clear();
            EXPECT_TRUE(m_frame->RouteCommand(row.id)) << row.id;
            EXPECT_EQ(m_hooks.calls, std::vector<QString>{QLatin1String(row.call)}) << row.id;
        }
    };
    expectCalls(always);

    // The Map's commands go to the map view while it is active.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    GetMapState()->SetHasData(true);
    // Both flags are set before the list is run, because full extent and previous view are
    // disabled without them and a disabled command never reaches its hook.
    m_hooks.mapData = true;
    m_hooks.mapPrevious = true;
    expectCalls({{cmd::ID_FILE_PRINT, "print"},
                 {cmd::ID_PRINT_LAYOUT, "print layout"},
                 {cmd::ID_SCALE_DIALOG, "scale dialog"},
                 {cmd::ID_FULL_EXTENT, "map full extent"},
                 {cmd::ID_PREVIOUS_VIEW, "map previous"}});
    // The same commands go to the time line when it is the active one.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kTimeLine));
    // The map flags above are still set, so both windows could now serve full extent and previous
    // view. Only the active window decides, and the same command that recorded "map full extent"
    // now has to record "time full range".
    m_hooks.timeRange = true;
    m_hooks.timePrevious = true;
    expectCalls({{cmd::ID_FULL_EXTENT, "time full range"},
                 {cmd::ID_PREVIOUS_VIEW, "time previous"},
                 {cmd::ID_TIME_LINE_SETTINGS, "time line settings"}});

    // Waypoint Properties opens its kind, and the waypoint manager closes it.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_WAYPOINT_PROPERTIES));
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kWaypointProperties));
    // Drops whatever was recorded while the window opened, so the next comparison covers the
    // second use of the command alone.
    m_hooks.calls.clear();
    // The command works as a switch: with the window open it asks the waypoint hook to close it.
    // The recording hook closes nothing, so the check is on the call and not on the window.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_WAYPOINT_PROPERTIES));
    EXPECT_EQ(m_hooks.calls, std::vector<QString>{QStringLiteral("close waypoint windows")});
    // Covers the whole test, the file open included, since the recorder is never emptied.
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

// Print is enabled even where it cannot print, so the command has to explain itself instead of
// doing nothing.
TEST_F(FrameCommandsTest, PrintWithoutTheMapSaysToOpenItAndPrintsNothing)
{
    m_hookScope.emplace(m_frame->GetHooks(), m_hooks.Make());
    // The map has data, which leaves the missing window as the only thing that keeps it from
    // printing.
    m_hooks.mapData = true;
    Open(1, false);
    // Print stays enabled with no Map window; the user is told what to
    // open, and nothing is printed.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kTimeLine));
    // Fatal, because a disabled command is dropped by the routing and the checks below would then
    // say nothing about the message.
    ASSERT_EQ(EnabledCommands({cmd::ID_FILE_PRINT}), std::set<unsigned>{cmd::ID_FILE_PRINT});
    // The command counts as handled although it only shows a message; the answer does not tell
    // whether anything was printed.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    EXPECT_TRUE(m_hooks.calls.empty());
    // Fatal, because taking the front of an empty list below would be undefined.
    ASSERT_EQ(m_boxes.Boxes().size(), 1U);
    const plat::MessageBoxRecorder::Box& box = m_boxes.Boxes().front();
    EXPECT_EQ(box.text, QStringLiteral("Open the Map window to print it."));
    // The type packs the icon and the buttons into one number, so each part is masked out before
    // it is compared.
    EXPECT_EQ(box.type & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    EXPECT_EQ(box.type & plat::MB_TYPEMASK, plat::MB_OK);

    // With the Map open behind the Time Line the map prints, and nothing
    // more is said.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    // The Time Line is already open, so this only brings it to the front again and leaves the Map
    // open behind it. Print needs the Map open, not active.
    ASSERT_TRUE(m_windows->Open(CWindowManager::kTimeLine));
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_PRINT));
    // The record was not cleared after the first attempt, so a single entry also confirms that the
    // first attempt printed nothing.
    EXPECT_EQ(m_hooks.calls, std::vector<QString>{QStringLiteral("print")});
    // Still the one box of the first attempt.
    EXPECT_EQ(m_boxes.Boxes().size(), 1U);
}

TEST_F(FrameCommandsTest, TheToolsSetTheModeAndOnlyTheMeasureToolShowsAReadout)
{
    m_hookScope.emplace(m_frame->GetHooks(), m_hooks.Make());
    // Has to be editable: the delete tool is enabled only with an editable file and a map with
    // data, and the routing below expects it to be accepted.
    Open(1, false);
    ASSERT_TRUE(m_windows->Open(CWindowManager::kMap));
    GetMapState()->SetHasData(true);
    CMainStatusBar& bar = *m_frame->GetStatusBar();
    struct Row
    {
        unsigned id;
        int mode;
        bool readout;
    };
    // The order is part of the test. Delete and Select both follow Measure, so the readout has to
    // be switched off twice, once by another tool and once by the return to the select tool, and
    // it has to come on again in between.
    for (const Row& row : std::vector<Row>{{cmd::ID_TOOL_ZOOM_IN, 1, false},
                                           {cmd::ID_TOOL_ZOOM_OUT, 2, false},
                                           {cmd::ID_TOOL_PAN, 3, false},
                                           {cmd::ID_TOOL_MEASURE, 4, true},
                                           {cmd::ID_TOOL_DELETE, 5, false},
                                           {cmd::ID_TOOL_MEASURE, 4, true},
                                           {cmd::ID_TOOL_SELECT, 0, false}}) {
        EXPECT_TRUE(m_frame->RouteCommand(row.id)) << row.id;
        EXPECT_EQ(m_frame->GetToolMode().GetMode(), row.mode) << row.id;
        // Checked after each step and not only for Measure, so a readout left over from the tool
        // before is caught at once.
        EXPECT_EQ(bar.IsReadoutMode(), row.readout) << row.id;
    }

    // The measure tool shows a hidden status bar.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_VIEW_STATUS_BAR));
    // The bar is shown at the start, so one use of the command hides it. Fatal, since the check
    // after the next command would prove nothing if the bar had stayed visible.
    ASSERT_FALSE(bar.isVisible());
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_TOOL_MEASURE));
    // Qt calls a widget visible only if its parents are shown too, so this also needs the main
    // window to be on screen.
    EXPECT_TRUE(bar.isVisible());

    // An open selects the select tool again and leaves the readout.
    tChosenFiles files;
    files.choice.paths << CopySurvey(QStringLiteral("again.rvx"));
    // Stays installed to the end of the test. The measure tool is still active at this point, so
    // the open has a mode of 4 and a readout to undo.
    const plat::ServiceScope<tDataFileDialogs> scope(files);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
    EXPECT_EQ(m_frame->GetToolMode().GetMode(), 0);
    EXPECT_FALSE(bar.IsReadoutMode());

    // The follow switch of the map.
    const std::int32_t before = GetMapState()->GetFollowMode();
    // Works as a switch, so the expected value below is derived from the mode read just before
    // instead of assuming how the map starts.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_FOLLOW));
    EXPECT_EQ(GetMapState()->GetFollowMode(),
              before == tMapState::kFollow ? tMapState::kFree : tMapState::kFollow);
    // The set asked for has one command, so its size is 1 when the menu item is checked and 0 when
    // it is not. The item has to agree with the mode, whichever it is now.
    EXPECT_EQ(CheckedCommands({cmd::ID_FOLLOW}).size(),
              GetMapState()->GetFollowMode() == tMapState::kFollow ? 1u : 0u);
}

// The program closes the open file before it knows that the new one can be read, so a failed open
// leaves no file at all and the title must follow.
TEST_F(FrameCommandsTest, AFailedOpenThatClosedTheFileTakesItsNameOffTheTitle)
{
    Open(1, false);
    EXPECT_TRUE(m_frame->windowTitle().endsWith(QStringLiteral(" - survey0.rvx")))
        << m_frame->windowTitle().toStdString();
    // Takes what stands before the first separator: a title of the form "name - survey0.rvx" gives
    // "name". Read from the running frame, so the test does not depend on the program's wording.
    const QString bare = m_frame->windowTitle().section(QStringLiteral(" - "), 0, 0);

    // A file that is not an RVX data file: the error shows and the open
    // file is closed; the title says no file any more.
    const QString notData = velmor::test::MakeTempDir() + QStringLiteral("/notes.rvx");
    QFile text(notData);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The write returns -1 on an error. The text has to be there, so that the open fails over the
    // content and not over an empty file.
    ASSERT_GT(text.write("These are not the records of a data file.\n"), 0);
    // Writes the buffered text out before the program reads the file.
    text.close();
    tChosenFiles files;
    files.choice.paths << notData;
    const plat::ServiceScope<tDataFileDialogs> scope(files);
    // True even though the open fails, because the answer says only that the command was handled.
    // The checks that follow look at the outcome.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_OPEN));
    EXPECT_FALSE(m_app->GetFeatureManager()->GetDataFile().IsOpen());
    EXPECT_FALSE(m_boxes.Boxes().empty());
    EXPECT_EQ(m_frame->windowTitle(), bare);
}

// A file whose open a crash interrupted comes back at the next start: the
// title names it at once, and after a save.
TEST_F(FrameCommandsTest, ARecoveredFileIsNamedInTheTitle)
{
    Open(1, false);
    // The crash: the working files stay where the open left them.
    const tRVXDataFile& open = m_app->GetFeatureManager()->GetDataFile();
    std::vector<std::pair<QString, QByteArray>> left;
    for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
        const QString path = open.GetWorkingPath(name);
        left.emplace_back(path, velmor::test::ReadFile(path));
        // Shows that the open really left its data here. An empty copy would be written back later
        // and make the recovery fail for the wrong reason.
        ASSERT_FALSE(left.back().second.isEmpty()) << name;
    }
    // This is an orderly end, not a crash. Writing the saved bytes back after it gives the next
    // start the same files in the same places as an interrupted run would have left.
    TearDown();
    for (const auto& [path, bytes] : left) {
        velmor::test::WriteFile(path, bytes);
    }

    SetUp();
    // Checks the way as well as the result: the file must be open because it was recovered. No
    // dialog is installed in this part and nothing is chosen.
    ASSERT_TRUE(m_app->GetDocument()->GetDataFileCommands().IsRecovered());
    ASSERT_TRUE(m_app->GetFeatureManager()->GetDataFile().IsOpen());
    // Turned into a standard string so that gtest prints both titles readably when they differ.
    // The name expected is that of the file the user opened, not of one of the working files.
    const std::string title =
        (LoadResString(5050) + QStringLiteral(" - survey0.rvx")).toStdString();
    EXPECT_EQ(m_frame->windowTitle().toStdString(), title);
    // The save is run on the recovered file, and the title is compared with the same text again,
    // so the save must neither drop nor change the name.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FILE_SAVE));
    EXPECT_EQ(m_frame->windowTitle().toStdString(), title);
}

TEST_F(FrameCommandsTest, MapWithDataOpensWithoutAskingForAFile)
{
    m_hookScope.emplace(m_frame->GetHooks(), m_hooks.Make());
    // Only the hook flag is set, not the map state's own, and no file is open. The answer that the
    // map holds data therefore comes from the map view hook.
    m_hooks.mapData = true;
    // Counts over the whole test and is never reset, so each later check also covers the commands
    // before it.
    int asked = 0;
    class tCounting final : public tDataFileDialogs
    {
    public:
        explicit tCounting(int& asked)
            : m_asked(asked)
        {}
        // Counts the request and then answers as if the user had cancelled, so a command that asks
        // goes on without a file.
        bool ChooseFilesToOpen(QObject*, const QString&, const QStringList&, tOpenChoice&) override
        {
            ++m_asked;
            return false;
        }
        bool ChooseSaveAsFile(QObject*, const QString&, bool, tSaveChoice&) override
        {
            return false;
        }

    private:
        // Refers to the counter in the test, which is declared before this object and so outlives
        // it.
        int& m_asked;
    } counting(asked);
    const plat::ServiceScope<tDataFileDialogs> scope(counting);
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_MAP));
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kMap));
    EXPECT_EQ(asked, 0) << "the map view holds data";
    // Position Properties with no file but map data opens at once too.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_POSITION_PROPERTIES));
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kPositionProperties));
    // Still 0 after two commands, so neither of them asked.
    EXPECT_EQ(asked, 0);
    // Without map data the Time Line asks first; Cancel leaves it open.
    EXPECT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
    // The map flag is still set but does not serve the Time Line, which has no range and no file.
    // The count of 1 comes from this command alone.
    EXPECT_EQ(asked, 1);
    // The question comes with the opening of the window but does not decide it: the window stays
    // although no file was chosen.
    EXPECT_TRUE(m_windows->IsOpen(CWindowManager::kTimeLine));
}

}  // namespace

namespace {

// Each item of a menu has a letter of its own: Alt and the letter reach one
// command.
TEST(MainFrameMenus, EachItemOfTheMapMenuHasItsOwnMnemonic)
{
    // Declared before the program, so it is there for messages shown during the start and is
    // destroyed only after the program.
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QMenu* map = nullptr;
    for (QAction* top : app.GetMainFrame()->menuBar()->actions()) {
        // The text is a copy, so removing the marker leaves the menu itself unchanged. "&Map" and
        // "M&ap" both compare equal to "Map", so the test does not depend on the letter chosen for
        // the menu.
        if (top->text().remove(u'&') == QStringLiteral("Map")) {
            map = top->menu();
        }
    }
    // Fatal, because the pointer is used right after.
    ASSERT_NE(map, nullptr);
    // Maps each letter to the first item that claimed it, so that a clash can name both items.
    std::map<QChar, QString> letters;
    for (const QAction* item : map->actions()) {
        // The part after a tab is the shortcut shown beside the item and not its name, so it is
        // cut off before the search for the marker: "Zoom &In\tCtrl+I" becomes "Zoom &In".
        const QString text = item->text().section(u'\t', 0, 0);
        const qsizetype amp = text.indexOf(u'&');
        // Skips separators, items without a marker, where the search gives -1, and a marker in
        // last place. "Pan&" has 4 characters and the marker at 3, so the letter would be read at
        // 4, past the end.
        if (item->isSeparator() || amp < 0 || amp + 1 >= text.size()) {
            continue;
        }
        // Lower case, since Alt with a letter does not tell "P" from "p"; "&Pan" and "To&p" would
        // clash.
        const QChar letter = text[amp + 1].toLower();
        // The insertion fails when the letter is taken and leaves the earlier entry as it was, so
        // the lookup in the message still finds the item that came first.
        EXPECT_TRUE(letters.emplace(letter, text).second)
            << text.toStdString() << " and " << letters[letter].toStdString();
    }
    // Guards against a pass by default: if the items were skipped for want of markers, no clash
    // could ever be found.
    EXPECT_GE(letters.size(), 10U);
    (void)app.ExitInstance();
}

}  // namespace
