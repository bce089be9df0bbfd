#pragma once

#include "app/FrameHooks.h"
#include "core/messages/StatusBarText.h"
#include "core/notify/Notifier.h"
#include "core/settings/ToolModeState.h"
#include "mapview/ui/MapFrame.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CommandActions.h"
#include "platform/ui/Window.h"
#include "resources/ResourceIds.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CMainStatusBar;
class CVelmorDoc;
class CWindowManager;
class tProjectToolBar;
class CtRegistry;
class tRVXDataFile;
class QLabel;
class QMenu;
class QMimeData;
class QToolBar;
struct tMenuItem;

/// The program's main window: a frame of child windows (the window kinds)
/// with the menu bar, four toolbars and the status bar, the map tool mode,
/// the close of the program with its questions and saves, files dropped on
/// it, its title, the bar menu of a right click on a bar, a second start's
/// request to come forward and the results of the internet map services.
/// Commands go from the active view (and its document) through the active
/// child frame to this frame and then to the application. The Map view
/// reaches it as its tMapFrame.
class CVelmorFrameWnd
    : public plat::ui::Window<QMainWindow>
    , public tMapFrame
{
public:
    CVelmorFrameWnd();
    ~CVelmorFrameWnd() override;

    // Commands of the frame.
    static constexpr unsigned kProjectsCommand = cmd::ID_PROJECTS;
    static constexpr unsigned kOpenProjectFolderCommand = cmd::ID_OPEN_PROJECT_FOLDER;
    // The map tools.
    // Backgrounds and styles.
    // Settings.
    // Waypoint files.

    // Bars by id, with their toolbar resources.
    static constexpr unsigned kStandardBar = cmd::ID_STANDARD_BAR;
    static constexpr unsigned kProjectBar = cmd::ID_PROJECT_BAR;
    static constexpr unsigned kMapToolsBar = cmd::ID_MAP_TOOLS_BAR;
    static constexpr unsigned kWindowsBar = cmd::ID_WINDOWS_BAR;
    /// The idle message of the status bar.
    static constexpr unsigned kIdleMessage = 57345;

    /// The request to end the session (the session manager, SIGTERM):
    /// answers 1 when the program may end, having saved what a close saves
    /// before its windows go; 0 when a question was refused.
    static constexpr unsigned WM_QUERYENDSESSION = 0x0011;
    /// WM_QUERYENDSESSION's lParam when the program is made to end with no
    /// one to answer (the quit signal): nothing is asked, the data file's
    /// unsaved changes stay for the next start's recovery, and it answers 1.
    static constexpr qintptr kEndSessionCritical = 0x40000000;

    /// The window manager whose kinds live in this frame, and its document.
    void SetWindowManager(CWindowManager* windows) { m_windows = windows; }
    [[nodiscard]] QMdiArea& GetMdiArea() const { return *m_area; }

    /// Makes the status bar and the toolbars, in this order: the status bar,
    /// the standard toolbar, the project toolbar, the map tools and the
    /// windows toolbar; docks them. Once, after the frame is made.
    void CreateBars();
    /// Takes back the bars' state of the last close; a state that is damaged,
    /// from elsewhere, or names a bar the frame does not have is left and
    /// the bars keep their first docking. False then.
    [[nodiscard]] bool LoadBarState(const CtRegistry& registry);

    /// Sets the title: the program's name (string 5050), then " - " and the
    /// open data file's name ("(combined data files)", string 5946, for
    /// several combined), then string 7097 for a file open read-only.
    void OnUpdateFrameTitle();
    /// The title follows the data file from now on, whatever opens, recovers
    /// or closes it; it is set at once for what is open now.
    void FollowDataFile(tRVXDataFile& file);

    /// The status-bar text of a command: the idle text for the idle message,
    /// else the first line of the command's string.
    [[nodiscard]] QString GetMessageString(unsigned id) const;

    /// Files dropped anywhere over the frame: the frame comes forward and
    /// the files are opened (several combined) with the data file's save
    /// question first; a drop of anything else, or of a file that is not
    /// there, only beeps. The title follows.
    void OnDropFiles(const QMimeData& dropped);

    [[nodiscard]] tToolModeState& GetToolMode() { return m_toolMode; }
    /// Selects a map tool as its command does: the mode, and the status bar
    /// in readout mode for the measure tool only (shown when it was hidden).
    void SelectToolMode(int mode);

    /// What the commands reach in the windows and managers made elsewhere.
    [[nodiscard]] tFrameHooks& GetHooks() { return m_hooks; }

    // The frame as the Map view reaches it.
    [[nodiscard]] QWidget& GetOwnerWidget() override { return *this; }
    bool RouteFrameCommand(unsigned id) override { return RouteCommand(id); }
    void PostFrameCommand(unsigned id) override;
    [[nodiscard]] tToolModeState& GetFrameToolMode() override { return m_toolMode; }
    [[nodiscard]] tMapViewHooks& GetMapViewHooks() override { return m_hooks.mapView; }

    /// Starts a utility of the suite: with `askToSave`, the data file's and
    /// the waypoint file's save questions first (a refusal starts nothing);
    /// in `workingFolder`, else with `useProgramFolder` the program's folder;
    /// each parameter one argument as it stands. A start that fails is
    /// reported; one that worked minimises the frame when the program
    /// setting says so. True when it started.
    [[nodiscard]] bool LaunchUtility(const QString& executable,
                                     const QStringList& parameters,
                                     bool useProgramFolder,
                                     bool askToSave,
                                     const QString& workingFolder);
    [[nodiscard]] plat::ui::CommandActions& GetActions() { return m_actions; }
    /// The action of a command of the menus and toolbars; null when none.
    [[nodiscard]] QAction* FindAction(unsigned id) const;
    [[nodiscard]] QToolBar* FindToolBar(unsigned id) const;
    [[nodiscard]] QLabel* FindPane(unsigned id) const;
    /// The status bar and the project toolbar; null before CreateBars.
    [[nodiscard]] CMainStatusBar* GetStatusBar() const { return m_statusBar; }
    [[nodiscard]] tProjectToolBar* GetProjectBar() const { return m_projectBar; }

    /// The print preview's close procedure: false keeps the program.
    void SetPrintPreviewClose(std::function<bool()> query)
    {
        m_printPreviewClose = std::move(query);
    }
    /// Detaches the map view from the artists and deletes them with their
    /// drawing threads, as the close does before the windows go.
    void SetDetachView(std::function<void()> detach) { m_detachView = std::move(detach); }
    /// Called with the number of each step of the close (1 to 10) as it
    /// begins.
    void SetCloseStepRecorder(std::function<void(int)> record) { m_recordStep = std::move(record); }

    /// Whether the frame's close went through (its windows are gone).
    [[nodiscard]] bool IsDestroyed() const { return m_destroyed; }
    /// Whether the session ended through WM_QUERYENDSESSION.
    [[nodiscard]] bool HasSessionEnded() const { return m_sessionEnded; }

    /// Where commands go that the frame does not take: the application.
    void SetNextCommandTarget(plat::ui::CommandTarget* next) { m_next = next; }
    [[nodiscard]] plat::ui::CommandTarget* GetNextCommandTarget() const override { return m_next; }
    void AppendCommandRoute(std::vector<CommandTarget*>& route) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    /// The bar menu (menu 119), for a right click on a bar.
    QMenu* createPopupMenu() override;

private:
    void MakeActions();
    void BuildMenu(QMenu& menu, const std::vector<tMenuItem>& items);
    QToolBar* MakeToolBar(unsigned barId, int resourceId, int captionId);
    /// The buttons, separators and control slots of a toolbar resource.
    void FillToolBar(QToolBar& bar, unsigned barId, int resourceId);
    void BindCommands();
    /// The command of the kind's row opens the kind, or closes it when it
    /// is open; `openFirst`, when it holds, runs File Open before an open.
    void BindWindowKind(int kind, const std::function<bool()>& openFirst);
    [[nodiscard]] bool IsFileOpen() const;
    void OnDataFileEvent(std::int32_t code, std::int32_t value);
    [[nodiscard]] bool IsEditable() const;
    [[nodiscard]] bool IsCombined() const;
    [[nodiscard]] CVelmorDoc* GetDocument() const;
    void OnFileOpen();
    /// The close of the program: the questions, the saves, the windows.
    void OnClose();
    [[nodiscard]] bool QueryEndSession(bool unattended);
    void SaveBarState(CtRegistry& registry);
    void RecordStep(int step);
    void FillWindowList(QMenu& menu);
    void ArrangeIcons();
    /// Window > Cascade and Window > Tile over the shown child windows that
    /// are not minimised: each keeps a usable size inside the client area,
    /// and the main frame keeps its size.
    void CascadeWindows();
    void TileWindows();
    void OnBroadcast();
    void OnCoordinateSystem();
    void BindToolCommands();
    void BindMapCommands();
    void BindSettingsCommands();
    void BindUtilityCommands();
    /// A command whose action is a hook: disabled while the hook is empty
    /// or the condition (when given) does not hold.
    void BindHook(unsigned id,
                  const tFrameHooks::tAction& action,
                  std::function<bool()> condition = {});
    [[nodiscard]] bool MapHasData() const;
    [[nodiscard]] bool MapViewHasData() const;
    [[nodiscard]] bool HasTimeRange() const;
    [[nodiscard]] bool IsKindOpen(int kind) const;
    [[nodiscard]] int GetActiveKind() const;
    void OnLocalSite();
    void OnUndeleteAllPositions();
    void OnFlagpinAssistant();
    void OnCopyWindow();
    void OnTimeZone();
    void OnProjects();
    void OnOpenProjectFolder();

    plat::ui::CommandActions m_actions{*this};
    std::map<unsigned, QAction*> m_commandActions;
    CMainStatusBar* m_statusBar = nullptr;  // children of the frame
    tProjectToolBar* m_projectBar = nullptr;
    // The status bar as the views reach it, while the frame lives.
    std::optional<plat::ServiceScope<tStatusBarText>> m_statusBarScope;
    QMdiArea* m_area;  // a child of the frame
    QMenu* m_windowMenu = nullptr;
    std::vector<QAction*> m_windowList;
    tToolModeState m_toolMode;
    tFrameHooks m_hooks;
    CWindowManager* m_windows = nullptr;
    plat::ui::CommandTarget* m_next = nullptr;  // the application, which outlives the frame
    std::function<bool()> m_printPreviewClose;
    std::function<void()> m_detachView;
    std::function<void(int)> m_recordStep;
    tNotifier::tSubscription m_fileSubscription;
    bool m_destroyed = false;
    bool m_sessionEnded = false;
    bool m_endingUnattended = false;  // an end with no one to ask has begun
};
