/*
 * Carries out the main frame's commands for tools, map, settings, utilities and the coordinate
 * system. The Bind methods register a handler that runs a command and, for most of them, a second
 * one that sets its enabled state and check mark. Work that belongs to other parts is reached
 * through the function objects in m_hooks, which may be empty, and windows through m_windows,
 * which may be null, so handlers test both when they run. Larger commands have a method of their
 * own, and every utility program is started through LaunchUtility.
 */
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "app/VelmorFrameWnd.h"
#include "app/WindowManager.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/files/Path.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/ProgramFolder.h"
#include "core/files/ShellOpenDocument.h"
#include "core/files/UtilityTable.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/FlagpinLog.h"
#include "data/file/DataFileCommands.h"
#include "data/file/RVXDataFile.h"
#include "data/ui/FlagpinAssistantDialog.h"
#include "gui/DisplayStyleDialog.h"
#include "gui/UnitsDialog.h"
#include "gui/VelmorView.h"
#include "mapview/MapState.h"
#include "platform/ui/CmdUI.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>

#include <algorithm>

namespace {

using tCmdUI = plat::ui::CmdUI;

constexpr int kGeographicLocalSite = 5061;
constexpr int kLocalSiteOfALocalSite = 5060;
/// Print while no Map window is open.
constexpr int kOpenMapToPrint = 2934;
constexpr int kCoordSysHelp = 104;
constexpr int kCoordSysTemplate = 7000;

const QString kSharedFilesValue = QStringLiteral("SharedFilesLocation");

// An unset condition counts as false, so a part that has not filled its hook looks as if it had no
// data. BindHook treats a missing condition the other way round, as no restriction.
bool Holds(const tFrameHooks::tCondition& condition)
{
    return condition && condition();
}

/// Where a utility's program is found and started.
enum class Executable
{
    Name,          ///< its name, on the search path
    SharedFolder,  ///< its subfolder of the suite's shared folder
};
enum class WorkingFolder
{
    None,
    ProgramFolder,
    StoreFolder,  ///< the coordinate-system store's own folder
};
enum class Parameters
{
    None,
    OpenFlag,       ///< "-O"
    StoreDatabase,  ///< the coordinate-system store's database
};

// How one utility is started. The program's name and subfolder are not here but in tUtilityTable,
// which is looked up by the same command id; a row whose command the table does not know stays
// disabled.
struct tUtilityRow
{
    unsigned command;
    Parameters parameters;
    Executable executable;
    WorkingFolder folder;
    // Whether the user is first asked about unsaved changes, in the data file and in the
    // waypoints.
    bool askToSave;
};

// clang-format off
constexpr tUtilityRow kUtilities[] = {
    {cmd::ID_BATCH_PROCESSING, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // batch processing
    {cmd::ID_DATA_TRANSFER, Parameters::None, Executable::SharedFolder, WorkingFolder::None, true},    // data transfer
    {cmd::ID_DIFFERENTIAL_CORRECTION, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // differential correction
    {cmd::ID_EXPORT, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // export
    {cmd::ID_GROUPING, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // grouping
    {cmd::ID_COMBINE_DATA_FILES, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // combining data files
    {cmd::ID_DATA_DICTIONARY_EDITOR, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // data dictionary editor
    {cmd::ID_PLANNING, Parameters::None, Executable::SharedFolder, WorkingFolder::None, true},    // planning
    {cmd::ID_DATA_FILE_EDITOR, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // data file editor
    {cmd::ID_CHECKING, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, false},  // checking
    {cmd::ID_CONFIGURATION_MANAGER, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, false},  // configuration manager
    {cmd::ID_CONNECTION_MANAGER, Parameters::OpenFlag, Executable::Name, WorkingFolder::ProgramFolder, false},  // connection manager
    {cmd::ID_COORDINATE_SYSTEM_DATABASE, Parameters::StoreDatabase, Executable::SharedFolder, WorkingFolder::StoreFolder, false},  // coordinate systems
    {cmd::ID_IMPORT, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, false},  // import
    {cmd::ID_RINEX_CONVERSION, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // RINEX conversion
    {cmd::ID_CHARACTER_SET_CONVERSION, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, true},   // character sets
    {cmd::ID_SYSTEM_REPORT, Parameters::None, Executable::Name, WorkingFolder::ProgramFolder, false},  // system report
};
// clang-format on

constexpr unsigned kSupportPages[] = {cmd::ID_WEB_HOME,      cmd::ID_WEB_SUPPORT,
                                      cmd::ID_WEB_QUESTIONS, cmd::ID_WEB_DOWNLOADS,
                                      cmd::ID_WEB_TRAINING,  cmd::ID_WEB_CONTACT};
constexpr unsigned kHelpCommands[] = {cmd::ID_HELP_FINDER, cmd::ID_HELP_USING, cmd::ID_HELP_INDEX,
                                      cmd::ID_HELP};

/// A folder text from the registry that can be used: absolute, without
/// control characters.
bool IsUsableFolder(const QString& folder)
{
    if (folder.isEmpty() || !CtPath::IsAbsolutePath(folder)) {
        return false;
    }
    return std::none_of(folder.begin(), folder.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

/// The program of a utility in its subfolder of the suite's shared folder;
/// its bare name when the machine names no usable shared folder.
QString GetSharedExecutable(const tUtilityTable::tUtility& utility)
{
    const CtRegistry machine(QStringLiteral("Share"), QString(), plat::RegistryRoot::LocalMachine);
    const QString shared = machine.GetString(QString(), kSharedFilesValue, QString());
    if (!IsUsableFolder(shared)) {
        return utility.executable;
    }
    // Shared folder, then subfolder, then program; a utility without a subfolder sits in the
    // shared folder itself.
    return CtPath::Join(utility.subfolder.isEmpty() ? shared
                                                    : CtPath::Join(shared, utility.subfolder),
                        utility.executable);
}

}  // namespace

// Asks the map state alone, whether or not a Map window is open. MapViewHasData is the stricter
// test: it needs the open window and asks the view through its hook.
bool CVelmorFrameWnd::MapHasData() const
{
    const tMapState* state = GetMapState();
    return state != nullptr && state->HasData();
}

bool CVelmorFrameWnd::MapViewHasData() const
{
    return IsKindOpen(CWindowManager::kMap) && Holds(m_hooks.mapView.hasMapData);
}

// The time line counterpart of MapViewHasData: a closed window or an unset hook gives false.
bool CVelmorFrameWnd::HasTimeRange() const
{
    return IsKindOpen(CWindowManager::kTimeLine) && Holds(m_hooks.timeLine.hasTimeRange);
}

// Without a window manager every kind counts as closed, so callers need no null test of their own
// before asking.
bool CVelmorFrameWnd::IsKindOpen(int kind) const
{
    return m_windows != nullptr && m_windows->IsOpen(kind);
}

int CVelmorFrameWnd::GetActiveKind() const
{
    return m_windows != nullptr ? m_windows->GetActiveKind() : CWindowManager::kNoKind;
}

// Binds a command to a hook that may be filled, replaced or cleared after the binding. Only the
// hook's address is kept, so the action must be a member that lives as long as the frame's
// handlers, never a temporary or a local copy. The command is enabled while the hook is set and
// the condition, if one is given, holds.
void CVelmorFrameWnd::BindHook(unsigned id,
                               const tFrameHooks::tAction& action,
                               std::function<bool()> condition)
{
    const tFrameHooks::tAction* const hook = &action;
    OnCommand(id, [hook] {
        // Tested here as well as in the update handler, because calling an empty std::function
        // throws.
        if (*hook) {
            (*hook)();
        }
    });
    OnUpdateCommand(id, [hook, condition = std::move(condition)](tCmdUI& ui) {
        ui.Enable(static_cast<bool>(*hook) && (!condition || condition()));
    });
}

void CVelmorFrameWnd::SelectToolMode(int mode)
{
    // The mode is set before the status bar is looked at, so tools work in a frame without a bar.
    m_toolMode.SetMode(mode);
    if (m_statusBar == nullptr) {
        return;
    }
    m_statusBar->SetReadoutMode(mode == tToolModeState::kMeasure);
    // Measuring shows its result in the status bar, so a hidden bar is brought up. Leaving the
    // measure tool switches the readout back but does not hide the bar again.
    if (mode == tToolModeState::kMeasure && !m_statusBar->isVisible()) {
        m_statusBar->show();
        ArrangeIcons();
    }
}

void CVelmorFrameWnd::BindToolCommands()
{
    struct Tool
    {
        unsigned id;
        int mode;
    };
    const auto mapOrTime = [this] {
        return MapHasData() || HasTimeRange();
    };
    // The tool commands with the mode each selects and the condition that enables it. An empty
    // condition means no restriction, which leaves the select tool available without data, so
    // there is a tool to return to.
    const std::vector<std::pair<Tool, std::function<bool()>>> tools = {
        {{cmd::ID_TOOL_SELECT, tToolModeState::kSelect}, {}},
        {{cmd::ID_TOOL_ZOOM_IN, tToolModeState::kZoomIn}, mapOrTime},
        {{cmd::ID_TOOL_ZOOM_OUT, tToolModeState::kZoomOut}, mapOrTime},
        {{cmd::ID_TOOL_PAN, tToolModeState::kPan}, mapOrTime},
        {{cmd::ID_TOOL_MEASURE, tToolModeState::kMeasure},
         [this] {
             return MapHasData();
         }},
        {{cmd::ID_TOOL_DELETE, tToolModeState::kDeleteInRectangle},
         [this, mapOrTime] {
             // Deleting changes the data file, so a map or time range to draw the rectangle in is
             // not enough.
             return IsEditable() && mapOrTime();
         }},
    };
    for (const auto& [tool, enabled] : tools) {
        // Mode and condition are captured by value, since the list of tools is gone when this
        // method returns.
        OnCommand(tool.id, [this, mode = tool.mode] { SelectToolMode(mode); });
        OnUpdateCommand(tool.id, [this, mode = tool.mode, enabled](tCmdUI& ui) {
            // The check mark follows the mode alone: the current tool stays marked even when its
            // command becomes disabled, for instance after the data is closed.
            ui.SetCheck(m_toolMode.GetMode() == mode);
            ui.Enable(!enabled || enabled());
        });
    }

    // The map follows the selected point, or stays where it is.
    OnCommand(cmd::ID_FOLLOW, [] {
        if (tMapState* state = GetMapState()) {
            state->ToggleFollowMode();
        }
    });
    OnUpdateCommand(cmd::ID_FOLLOW, [](tCmdUI& ui) {
        const tMapState* state = GetMapState();
        // Without a map state the command is disabled and unmarked.
        ui.Enable(state != nullptr);
        ui.SetCheck(state != nullptr && state->GetFollowMode() == tMapState::kFollow);
    });

    // Full extent and the previous view of the active map or time line.
    OnCommand(cmd::ID_FULL_EXTENT, [this] {
        // The active window decides which hook runs. With any other kind active nothing happens,
        // even if a Map is open behind it.
        const int active = GetActiveKind();
        if (active == CWindowManager::kMap && m_hooks.mapView.fullExtent) {
            m_hooks.mapView.fullExtent();
        } else if (active == CWindowManager::kTimeLine && m_hooks.timeLine.fullRange) {
            m_hooks.timeLine.fullRange();
        }
    });
    OnUpdateCommand(cmd::ID_FULL_EXTENT, [this](tCmdUI& ui) {
        const int active = GetActiveKind();
        // Having the hook is not enough: the active window must also have something to show, map
        // data or a time range. Only one kind is active at a time, so at most one half can be
        // true.
        ui.Enable((active == CWindowManager::kMap && m_hooks.mapView.fullExtent && MapViewHasData())
                  || (active == CWindowManager::kTimeLine && m_hooks.timeLine.fullRange
                      && HasTimeRange()));
    });
    OnCommand(cmd::ID_PREVIOUS_VIEW, [this] {
        const int active = GetActiveKind();
        if (active == CWindowManager::kMap && m_hooks.mapView.previousView) {
            m_hooks.mapView.previousView();
        } else if (active == CWindowManager::kTimeLine && m_hooks.timeLine.previousView) {
            m_hooks.timeLine.previousView();
        }
    });
    OnUpdateCommand(cmd::ID_PREVIOUS_VIEW, [this](tCmdUI& ui) {
        const int active = GetActiveKind();
        // Whether there is a view to go back to is known only to the window's own part, so each
        // half asks its hook; an unset one disables the command.
        ui.Enable((active == CWindowManager::kMap && m_hooks.mapView.previousView
                   && Holds(m_hooks.mapView.hasPreviousView))
                  || (active == CWindowManager::kTimeLine && m_hooks.timeLine.previousView
                      && Holds(m_hooks.timeLine.hasPreviousView)));
    });
    BindHook(cmd::ID_SCALE_DIALOG, m_hooks.mapView.scaleDialog,
             [this] { return MapViewHasData(); });
    BindHook(cmd::ID_TIME_LINE_SETTINGS, m_hooks.timeLine.settingsDialog,
             [this] { return HasTimeRange(); });
}

void CVelmorFrameWnd::BindMapCommands()
{
    // Print, always enabled: the active view takes it first (the Map view
    // prints itself); otherwise the Map view prints while the Map is open,
    // and without the Map the user is told what to open.
    // Print Preview only a view that prints takes.
    OnCommand(cmd::ID_FILE_PRINT, [this] {
        if (!IsKindOpen(CWindowManager::kMap)) {
            (void)CMessage::Information(LoadResString(kOpenMapToPrint), this).Show();
        } else if (m_hooks.mapView.print) {
            m_hooks.mapView.print();
        }
    });
    OnUpdateCommand(cmd::ID_FILE_PRINT, [](tCmdUI& ui) { ui.Enable(true); });
    BindHook(cmd::ID_PRINT_LAYOUT, m_hooks.mapView.printLayout, [this] {
        // Disabled while the layout is already shown. An unset inPrintLayout hook counts as not in
        // the layout, since Holds gives false for it and the result is negated.
        return IsKindOpen(CWindowManager::kMap) && !Holds(m_hooks.mapView.inPrintLayout)
               && MapViewHasData();
    });
    // No condition: available as soon as its hook is set, even with no background loaded, while
    // the layers command below needs one that is shown.
    BindHook(cmd::ID_BACKGROUNDS, m_hooks.backgrounds.backgroundsDialog);
    BindHook(cmd::ID_BACKGROUND_LAYERS, m_hooks.backgrounds.layersDialog,
             [this] { return Holds(m_hooks.backgrounds.isShown); });
    BindHook(cmd::ID_FEATURE_STYLES, m_hooks.featureStyles.featureStyles,
             [this] { return IsFileOpen(); });
    BindHook(cmd::ID_DEFAULT_POINT_STYLE, m_hooks.featureStyles.defaultPointStyle);
    BindHook(cmd::ID_WAYPOINT_STYLE, m_hooks.featureStyles.waypointStyle);
    BindHook(cmd::ID_PRECISION_CIRCLE_STYLE, m_hooks.featureStyles.precisionCircleStyle);

    BindHook(cmd::ID_WAYPOINT_OPEN, m_hooks.waypoints.openFile);
    BindHook(cmd::ID_WAYPOINT_NEW, m_hooks.waypoints.newFile);
    BindHook(cmd::ID_WAYPOINT_IMPORT, m_hooks.waypoints.importList);
    BindHook(cmd::ID_WAYPOINT_CLOSE, m_hooks.waypoints.closeFile,
             [this] { return Holds(m_hooks.waypoints.isFileOpen); });
    // Waypoint Properties: open it, or have the waypoint manager close its
    // windows.
    OnCommand(cmd::ID_WAYPOINT_PROPERTIES, [this] {
        // The command is a toggle. Closing goes through the waypoint hook and not through the
        // window manager, because that hook closes all the windows of the waypoints together.
        if (IsKindOpen(CWindowManager::kWaypointProperties)) {
            if (m_hooks.waypoints.closeWindows) {
                m_hooks.waypoints.closeWindows();
            }
        } else if (m_windows != nullptr) {
            (void)m_windows->Open(CWindowManager::kWaypointProperties);
        }
    });
    OnUpdateCommand(cmd::ID_WAYPOINT_PROPERTIES, [this](tCmdUI& ui) {
        const bool open = IsKindOpen(CWindowManager::kWaypointProperties);
        ui.SetCheck(open);
        // What is needed depends on the direction of the toggle: an open window needs the hook
        // that closes it, a closed one a factory that can make it. The null test must stay first,
        // as the factory is asked through m_windows.
        ui.Enable(m_windows != nullptr && Holds(m_hooks.waypoints.isFileOpen)
                  && (open ? static_cast<bool>(m_hooks.waypoints.closeWindows)
                           : m_windows->HasFactory(CWindowManager::kWaypointProperties)));
    });

    OnCommand(cmd::ID_LOCAL_SITE, [this] { OnLocalSite(); });
    OnUpdateCommand(cmd::ID_LOCAL_SITE, [this](tCmdUI& ui) {
        ui.Enable(m_windows != nullptr && !m_windows->IsOpen(CWindowManager::kLocalSite)
                  && m_windows->HasFactory(CWindowManager::kLocalSite));
    });

    // Enter Attributes: the select tool, then a new feature of capture.
    OnCommand(cmd::ID_ENTER_ATTRIBUTES, [this] {
        SelectToolMode(tToolModeState::kSelect);
        if (m_hooks.capture.newFeature) {
            m_hooks.capture.newFeature();
        }
    });
    OnUpdateCommand(cmd::ID_ENTER_ATTRIBUTES, [this](tCmdUI& ui) {
        // Disabled while an Enter Attributes window is open, so a second feature is not begun over
        // the first.
        ui.Enable(m_hooks.capture.newFeature && IsEditable()
                  && !IsKindOpen(CWindowManager::kEnterAttributes));
    });

    OnCommand(cmd::ID_COPY_WINDOW, [this] { OnCopyWindow(); });
    OnUpdateCommand(cmd::ID_COPY_WINDOW, [this](tCmdUI& ui) {
        // Chooses the test by the active window: the Map needs data to show, the three windows
        // about the file's contents need an open file. No active window, and every other kind,
        // falls to the default and cannot be copied.
        switch (GetActiveKind()) {
        case CWindowManager::kMap:
            ui.Enable(MapViewHasData());
            break;
        case CWindowManager::kTimeLine:
        case CWindowManager::kPositionProperties:
        case CWindowManager::kEditFeature:
            ui.Enable(IsFileOpen());
            break;
        default:
            ui.Enable(false);
            break;
        }
    });

    OnCommand(cmd::ID_UNDELETE_ALL_POSITIONS, [this] { OnUndeleteAllPositions(); });
    OnUpdateCommand(cmd::ID_UNDELETE_ALL_POSITIONS,
                    [this](tCmdUI& ui) { ui.Enable(IsEditable()); });
    OnCommand(cmd::ID_FLAGPIN_ASSISTANT, [this] { OnFlagpinAssistant(); });
}

void CVelmorFrameWnd::BindSettingsCommands()
{
    OnCommand(cmd::ID_UNITS, [this] {
        tCommonSettings& settings = GetCommonSettings();
        CUnitsDialog dialog(settings.GetUnitsSettings(), GetRegistry(),
                            settings.GetDisplayStyle().GetAngleFormat(), this);
        (void)dialog.DoModal();
    });
    OnCommand(cmd::ID_DISPLAY_STYLE, [this] {
        tCommonSettings& settings = GetCommonSettings();
        CtFormatSettings* symbols = GetDisplayFormats().GetInstalledSymbols();
        // The dialog takes the symbols by reference, so without installed ones it cannot be opened
        // and the command does nothing.
        if (symbols == nullptr) {
            return;
        }
        CDisplayStyleDialog dialog(settings.GetDisplayStyle(), GetRegistry(),
                                   settings.GetCoordSysSettings().IsGeographic(), *symbols, this);
        (void)dialog.DoModal();
    });
    OnCommand(cmd::ID_SAVE_SETTINGS, [] {
        tProgramSettings& program = GetCommonSettings().GetProgramSettings();
        // Only flips the setting in memory; the check mark reads it back at the next update.
        program.SetSaveSettings(!program.GetSaveSettings());
    });
    OnUpdateCommand(cmd::ID_SAVE_SETTINGS, [](tCmdUI& ui) {
        ui.SetCheck(GetCommonSettings().GetProgramSettings().GetSaveSettings());
    });
    OnCommand(cmd::ID_MINIMISE_ON_USE, [] {
        tProgramSettings& program = GetCommonSettings().GetProgramSettings();
        program.SetMinimiseOnUse(!program.GetMinimiseOnUse());
    });
    OnUpdateCommand(cmd::ID_MINIMISE_ON_USE, [](tCmdUI& ui) {
        ui.SetCheck(GetCommonSettings().GetProgramSettings().GetMinimiseOnUse());
    });
}

void CVelmorFrameWnd::BindUtilityCommands()
{
    for (const tUtilityRow& row : kUtilities) {
        OnCommand(row.command, [this, row] {
            // Looked up when the command runs and not when it is bound, so the answer is the
            // table's present one. The row is captured by value and supplies the rest of the
            // launch.
            const tUtilityTable::tUtility* utility = tUtilityTable::Get().FindUtility(row.command);
            if (utility == nullptr) {
                return;
            }
            QString executable = utility->executable;
            if (row.executable == Executable::SharedFolder) {
                executable = GetSharedExecutable(*utility);
            }
            // Two rows as examples. The connection manager gets the single parameter -O and, as
            // its row names the program folder, an empty folder here that LaunchUtility fills in.
            // The coordinate-system database gets the store's database as parameter and the
            // store's folder as working folder, with no question about saving.
            QStringList parameters;
            QString folder;
            if (row.parameters == Parameters::OpenFlag) {
                parameters << QStringLiteral("-O");
            }
            // The coordinate-system store is touched only for a row that uses it, so starting
            // another utility does not depend on it.
            if (row.parameters == Parameters::StoreDatabase
                || row.folder == WorkingFolder::StoreFolder) {
                const CtCoordSysStore& store = GetCoordSysStore();
                if (row.parameters == Parameters::StoreDatabase) {
                    parameters << store.GetDatabaseText();
                }
                if (row.folder == WorkingFolder::StoreFolder) {
                    folder = store.GetFolderText();
                }
            }
            (void)LaunchUtility(executable, parameters, row.folder == WorkingFolder::ProgramFolder,
                                row.askToSave, folder);
        });
        OnUpdateCommand(row.command, [command = row.command](tCmdUI& ui) {
            ui.Enable(tUtilityTable::Get().FindUtility(command) != nullptr);
        });
    }
    for (const unsigned page : kSupportPages) {
        OnCommand(page, [this, page] {
            const QString address = tUtilityTable::Get().GetSupportAddress(page);
            // Only a text that the table recognises as a web page goes to the shell. The update
            // handler applies the same test, so a page without such an address is disabled.
            if (tUtilityTable::IsWebPage(address)) {
                (void)ShellOpenDocument(this, address);
            }
        });
        OnUpdateCommand(page, [page](tCmdUI& ui) {
            ui.Enable(tUtilityTable::IsWebPage(tUtilityTable::Get().GetSupportAddress(page)));
        });
    }
    for (const unsigned help : kHelpCommands) {
        // All the help commands share one hook, which gets the command id to tell them apart.
        OnCommand(help, [this, help] {
            if (m_hooks.help) {
                m_hooks.help(help);
            }
        });
        OnUpdateCommand(help, [this](tCmdUI& ui) { ui.Enable(static_cast<bool>(m_hooks.help)); });
    }
}

// Starts a program once the user has agreed about unsaved work. False means that a question was
// refused or the start failed, and in both cases the frame stays as it was; true means that the
// program was started.
bool CVelmorFrameWnd::LaunchUtility(const QString& executable,
                                    const QStringList& parameters,
                                    bool useProgramFolder,
                                    bool askToSave,
                                    const QString& workingFolder)
{
    // The data file is asked about first, then the waypoints, and the first refusal ends the
    // launch. No document, or no waypoint hook, means there is nothing to ask about and the launch
    // goes on.
    if (askToSave) {
        CVelmorDoc* document = GetDocument();
        if (document != nullptr && !document->GetDataFileCommands().QuerySaveChanges(false)) {
            return false;
        }
        if (m_hooks.waypoints.querySaveBeforeUtility
            && !m_hooks.waypoints.querySaveBeforeUtility()) {
            return false;
        }
    }
    QString folder = workingFolder;
    // A folder given by the caller wins over the program folder. If neither applies, the folder
    // stays empty and is passed on as such.
    if (folder.isEmpty() && useProgramFolder) {
        folder = GetProgramFolder();
    }
    // Each parameter is one argument as it stands: no shell reads it.
    if (!ShellOpenDocument(this, executable, parameters, folder, ShellOpenKind::Program)) {
        return false;
    }
    // Only after a successful start, so a failed one does not leave the user with a minimised
    // frame.
    if (GetCommonSettings().GetProgramSettings().GetMinimiseOnUse()) {
        showMinimized();
    }
    return true;
}

void CVelmorFrameWnd::OnLocalSite()
{
    if (m_windows == nullptr) {
        return;
    }
    if (m_windows->IsOpen(CWindowManager::kLocalSite)) {
        (void)m_windows->Close(CWindowManager::kLocalSite);
        return;
    }
    // Three outcomes, tested in this order. A geographic system gets the first message, whatever
    // its name. A current system with an empty name opens the window. A system with a name, or no
    // current system at all, gets the second message.
    const tCoordSysSettings& coordSys = GetCommonSettings().GetCoordSysSettings();
    const CtCoordinateSystem* current = coordSys.GetCurrentSystem();
    if (coordSys.IsGeographic()) {
        (void)CMessage::Error(LoadResString(kGeographicLocalSite), this).Show();
    } else if (current != nullptr && current->GetName().isEmpty()) {
        (void)m_windows->Open(CWindowManager::kLocalSite);
    } else {
        (void)CMessage::Error(LoadResString(kLocalSiteOfALocalSite), this).Show();
    }
}

void CVelmorFrameWnd::OnUndeleteAllPositions()
{
    CVelmorDoc* document = GetDocument();
    // Tested again here, so the command changes nothing in a file that cannot be edited, however
    // it was called.
    if (document == nullptr || !IsEditable()) {
        return;
    }
    // Shown until the method returns, since the loop goes through every feature of the file.
    const plat::WaitCursor wait;
    tFeatureIterator features(document->GetFeatureManager());
    for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
        feature->UndeleteAllPositions();
    }
}

void CVelmorFrameWnd::OnFlagpinAssistant()
{
    CVelmorDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    CFlagpinAssistantDialog dialog(
        document->GetFeatureManager(), GetCommonSettings().GetProgramSettings(), GetRegistry(),
        GetDisplayFormats().CreateSpanField(),
        [this] {
            // Built each time the dialog asks, so it reflects the program's settings at that
            // moment. The captured frame is the parent for opening the log; the dialog is modal
            // and local, so the frame outlives it.
            tFlagpinLogPlace place = tFlagpinLogPlace::FromProgram();
            place.open = [this](const QString& path) {
                return ShellOpenDocument(this, path);
            };
            return place;
        },
        this);
    (void)dialog.DoModal();
}

void CVelmorFrameWnd::OnCopyWindow()
{
    if (m_windows == nullptr) {
        return;
    }
    CVelmorView* view = m_windows->GetView(GetActiveKind());
    if (view == nullptr) {
        return;
    }
    // The view's part that shows in the area of the child windows.
    QWidget* const area = m_area->viewport();
    // Both rectangles are taken in global coordinates to be comparable, and the common part is
    // then moved to the view's own. A view of 400 by 300 at (100, 50), in an area that starts at
    // (150, 0) and is larger, shares 350 by 300 at (150, 50); less the view's corner this is (50,
    // 0), so the 50 hidden columns at the left are left out.
    const QRect inView(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect inArea(area->mapToGlobal(QPoint(0, 0)), area->size());
    const QRect visible = inView.intersected(inArea).translated(-inView.topLeft());
    // The view is scrolled wholly out of the area; the clipboard keeps what it had.
    if (visible.isEmpty()) {
        return;
    }
    // The view is drawn into the picture rather than copied from the screen, so other windows
    // lying over it do not appear.
    QGuiApplication::clipboard()->setImage(view->grab(visible).toImage());
}

// Lets the user choose a coordinate system and units and puts them into the settings. Every
// question comes before the first change of a setting: local sites first, then the selection, then
// the shown backgrounds. A refusal at any of them leaves system and units as they were, so new
// steps that change settings belong after the last question.
void CVelmorFrameWnd::OnCoordinateSystem()
{
    // An unset hook means there is nothing to discard, and the command goes on.
    if (m_hooks.localSites.queryDiscard && !m_hooks.localSites.queryDiscard()) {
        return;
    }
    tCommonSettings& settings = GetCommonSettings();
    tCoordSysSettings& coordSys = settings.GetCoordSysSettings();
    std::unique_ptr<CtCoordinateSystem> chosen;
    CtCoordSysUnitChoice units;
    if (const tMapState* state = GetMapState(); state != nullptr) {
        // The wait cursor only while the store takes the centre: over the
        // dialog it would stay.
        const plat::WaitCursor wait;
        // The map state keeps the centre northing (latitude) first; the
        // store takes easting (longitude) first.
        GetCoordSysStore().SetMapCentre(state->GetCentre()[1], state->GetCentre()[0],
                                        coordSys.GetHolder());
    }
    if (!SelectCoordinateSystem(GetCoordSysStore(), coordSys.GetCurrentSystem(), chosen, 0,
                                kCoordSysHelp, kCoordSysTemplate, QString(), false, &units, this)) {
        return;
    }
    if (!chosen) {
        return;  // the current system stays
    }
    const CtCoordinateSystem* current = coordSys.GetCurrentSystem();
    // Asks only if a background is shown and the system really changes; having no current system
    // counts as a change. Choosing an equal system again goes through without the question, so
    // that units alone can be changed. An unset confirm hook counts as a refusal here, unlike the
    // local sites' hook above.
    if (Holds(m_hooks.backgrounds.isShown) && (current == nullptr || !chosen->Equals(*current))
        && !Holds(m_hooks.backgrounds.confirmCoordinateSystemChange)) {
        return;
    }
    tUnitsSettings& unitSettings = settings.GetUnitsSettings();
    // The units go in before the system, so that whoever hears the change of system already finds
    // the new units.
    unitSettings.SetCoordinateUnits(units.coordinateUnits);
    unitSettings.SetHeightUnits(units.heightUnits);
    // Set only when it differs, so an unchanged reference is not reported as a new one.
    if (units.altitudeReference != unitSettings.GetAltitudeReference()) {
        unitSettings.SetAltitudeReference(units.altitudeReference);
    }
    // The system is given away here, and the current pointer was read before the change, so
    // neither may be used below.
    coordSys.SetCoordinateSystem(std::move(chosen));
    // What cannot be written now stays pending in the store and is written,
    // or reported, by the settings save at exit.
    (void)unitSettings.Save(GetRegistry());
    (void)coordSys.Save();
    // The Map carries its region over to the new system itself, as it
    // hears the change.
    if (m_statusBar != nullptr) {
        // Last, so that the message is made with the new settings in place.
        m_statusBar->ShowIdleMessage();
    }
}
