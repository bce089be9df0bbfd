/*
 * Runs the main window: it builds the menus and bars from the program's resources, binds the
 * commands, and carries out the close of the program. Each command id has one QAction, made with
 * the menus and shared by the toolbars, so the bars have to be created after the constructor has
 * run. Most commands reach the data file through the window manager and its document, either of
 * which may be absent. The program ends by one of two ways, OnClose for the user's close and
 * QueryEndSession for a session's end, and both save the bar layout and the window placement.
 */
#include "app/VelmorFrameWnd.h"

#include "app/ChildFrames.h"
#include "app/MainStatusBar.h"
#include "app/ProjectToolBar.h"
#include "app/VelmorApp.h"
#include "app/VelmorDoc.h"
#include "app/WindowArrangement.h"
#include "app/WindowKinds.h"
#include "app/WindowManager.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/DisplayFileBackups.h"
#include "core/files/FileLocations.h"
#include "core/files/ShellOpenDocument.h"
#include "core/messages/ResString.h"
#include "core/notify/MapServerClients.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/ProjectList.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataFileCommands.h"
#include "data/file/RVXDataFile.h"
#include "gui/DroppedFiles.h"
#include "gui/EditCommands.h"
#include "gui/ProjectsDialog.h"
#include "gui/TimeZoneDialog.h"
#include "gui/ToolBarIcons.h"
#include "platform/ui/CmdUI.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"
#include "platform/user/QuitSignal.h"
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

const QString kToolbarsKey = QStringLiteral("Velmor\\Main Program\\Toolbars");
const QString kBarSection = QStringLiteral("Velmor\\Main Program\\Toolbars\\Settings");
const QString kBarStateValue = QStringLiteral("State");
// Holds the object names of the bars that existed when the state was saved; LoadBarState compares
// them with the bars at hand.
const QString kBarNamesValue = QStringLiteral("Bars");
/// The version of the bar state; a state of another version is not taken.
constexpr int kBarStateVersion = 1;

constexpr int kMainMenu = 10000;
constexpr int kBarMenu = 119;
constexpr int kTitle = 5050;
constexpr int kCombinedTitle = str::kTextCombinedTitle;
constexpr int kReadOnlyTitle = 7097;

// The decimal id serves as the object name, so id 42 becomes "42". Such a name holds no space,
// which lets SaveBarState join the names with spaces and LoadBarState split them again.
QString BarName(unsigned id)
{
    return QString::number(id);
}

}  // namespace

CVelmorFrameWnd::CVelmorFrameWnd()
    : m_area(new QMdiArea(this))
{
    m_area->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_area);
    setAcceptDrops(true);
    setWindowIcon(QIcon(QPixmap(QStringLiteral(":/velmor/bitmaps/10000.bmp"))));

    Messages().On(GetBroadcastMessage(), [this](quintptr, qintptr) {
        OnBroadcast();
        return qintptr{1};
    });
    // The message takes the same way as the window's own close button: close() leads to closeEvent
    // and from there to OnClose.
    Messages().On(plat::WM_CLOSE, [this](quintptr, qintptr) {
        close();
        return qintptr{0};
    });
    Messages().On(WM_QUERYENDSESSION, [this](quintptr, qintptr flags) {
        const bool unattended = (flags & kEndSessionCritical) != 0;
        // A request heard while the unattended end runs (a second signal,
        // in the loop of a box of the end) asks and stacks nothing: the end
        // under way goes on.
        if (unattended && m_endingUnattended) {
            return qintptr{1};
        }
        if (unattended) {
            // The flag has to be up before QueryEndSession is called, because a second request
            // would arrive while that call is still running. An attended request leaves it alone.
            m_endingUnattended = true;
        }
        const bool ends = QueryEndSession(unattended);
        if (ends) {
            m_sessionEnded = true;
            // Also from within a dialog's loop, while a progress dialog or
            // any other window is up.
            plat::EndEventLoops();
        }
        // CVelmorApp::QueryMainFrameEnd takes any nonzero reply as consent. A reply of 0 keeps the
        // program running and has the session manager's request cancelled.
        return qintptr{ends ? 1 : 0};
    });
    // A command posted to the frame is tested again and dropped when it is
    // disabled by then.
    Messages().On(plat::WM_COMMAND, [this](quintptr wParam, qintptr lParam) {
        // Only a message with lParam 0 counts as a command, which is how PostFrameCommand sends
        // it. The id is the low 16 bits of wParam, so 0x0001803B gives 0x803B.
        if (lParam == 0) {
            (void)RouteCommand(static_cast<unsigned>(wParam & 0xFFFF));
        }
        return qintptr{0};
    });
    // The finished requests of an internet map client: the id is looked up,
    // so a client that has gone meanwhile is not reached.
    Messages().On(CMapServiceClient::kResultsMessage, [](quintptr, qintptr lParam) {
        if (CMapServiceClient* client = CMapServiceClient::FindClient(lParam)) {
            client->DispatchResults();
        }
        return qintptr{0};
    });

    MakeActions();
    BindCommands();
    OnUpdateFrameTitle();
    resize(1024, 720);
}

CVelmorFrameWnd::~CVelmorFrameWnd() = default;

// The targets of the active child window go in ahead of the frame, and the frame ahead of m_next.
// With no active child, or one that is not a CMdiChildFrame, the route starts at the frame itself.
void CVelmorFrameWnd::AppendCommandRoute(std::vector<CommandTarget*>& route)
{
    if (auto* child = dynamic_cast<CMdiChildFrame*>(m_area->currentSubWindow())) {
        child->AppendCommandRoute(route);
    }
    route.push_back(this);
    if (m_next != nullptr) {
        m_next->AppendCommandRoute(route);
    }
}

void CVelmorFrameWnd::MakeActions()
{
    const tMenuResources& resources = GetProgramMenuResources();
    auto* bar = new QMenuBar(this);
    setMenuBar(bar);
    // Only popups are taken from the top level, and any other entry there is skipped. Without the
    // menu resource the bar stays empty and no actions are made, so the toolbars would have no
    // buttons either.
    if (const std::vector<tMenuItem>* items = resources.FindMenu(kMainMenu)) {
        for (const tMenuItem& item : *items) {
            if (item.kind == tMenuItem::Kind::Popup) {
                QMenu* menu = bar->addMenu(item.text);
                BuildMenu(*menu, item.items);
                // The mnemonic mark is stripped for the comparison, so "&Window" matches as well
                // as "Window".
                m_actions.WatchMenu(menu);
                // The Window menu ends with the open windows.
                if (QString(item.text).remove(u'&') == QLatin1String("Window")) {
                    m_windowMenu = menu;
                    // The list is rebuilt each time the menu is about to show, so windows opened,
                    // closed or renamed in between need no notice.
                    connect(menu, &QMenu::aboutToShow, this,
                            [this] { FillWindowList(*m_windowMenu); });
                }
            }
        }
    }
}

// Calls itself for nested popups. Every submenu is given to m_actions to watch, as MakeActions
// does for the top-level menus.
void CVelmorFrameWnd::BuildMenu(QMenu& menu, const std::vector<tMenuItem>& items)
{
    for (const tMenuItem& item : items) {
        switch (item.kind) {
        case tMenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case tMenuItem::Kind::Popup: {
            QMenu* sub = menu.addMenu(item.text);
            BuildMenu(*sub, item.items);
            m_actions.WatchMenu(sub);
            break;
        }
        case tMenuItem::Kind::Command: {
            // The reference points into the map, so the assignment below also stores the new
            // action there. An id that turns up again in another menu finds its action and reuses
            // it with the first caption and shortcut; two actions with the same shortcut would
            // make the key ambiguous to Qt.
            QAction*& action = m_commandActions[item.id];
            if (action == nullptr) {
                action = new QAction(this);
                // Caption and key are parted by a tab: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O".
                // Without a tab the second part is empty and no shortcut is set.
                const QString caption = item.text.section(u'\t', 0, 0);
                const QString keys = item.text.section(u'\t', 1);
                action->setText(caption);
                if (!keys.isEmpty()) {
                    action->setShortcut(QKeySequence(keys));
                }
                // The prompt in the status bar and the tool tip: the two
                // lines of the command's string.
                const QString prompt = LoadResString(static_cast<int>(item.id));
                action->setStatusTip(prompt.section(u'\n', 0, 0));
                const QString tip = prompt.section(u'\n', 1, 1);
                // A string with a single line has no tip of its own, and the caption without its
                // mnemonic mark stands in.
                action->setToolTip(tip.isEmpty() ? QString(caption).remove(u'&') : tip);
                action->setIcon(MakeCommandIcon(item.id));
                action->setIconVisibleInMenu(false);
                m_actions.Add(action, item.id);
            }
            menu.addAction(action);
            break;
        }
        }
    }
}

// Gives null for an id that no menu names. FillToolBar and createPopupMenu leave such an entry
// out.
QAction* CVelmorFrameWnd::FindAction(unsigned id) const
{
    const auto found = m_commandActions.find(id);
    return found == m_commandActions.end() ? nullptr : found->second;
}

QToolBar* CVelmorFrameWnd::FindToolBar(unsigned id) const
{
    // The search stays among the frame's direct children and the QToolBar class. The slot widgets
    // inside a bar are named by BarName too and must not be found here.
    return findChild<QToolBar*>(BarName(id), Qt::FindDirectChildrenOnly);
}

QLabel* CVelmorFrameWnd::FindPane(unsigned id) const
{
    return m_statusBar != nullptr ? m_statusBar->GetPane(id) : nullptr;
}

void CVelmorFrameWnd::CreateBars()
{
    // The status bar: the message pane, which stretches and shows the idle
    // text whenever no prompt covers it, the busy icon and the lock keys.
    // The lock panes show the keys where the window system tells them.
    auto* status = new CMainStatusBar(this);
    // The frame takes ownership of the status bar; the other pointers to it only refer to it.
    setStatusBar(status);
    m_statusBar = status;
    m_statusBarScope.emplace(*status);
    status->ShowIdleMessage();
    status->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(status, &QWidget::customContextMenuRequested, this, [this, status](const QPoint& at) {
        // The caller owns the menu that createPopupMenu returns, so it is held here and deleted
        // once exec is done. The menu may also be null, and then nothing pops up.
        std::unique_ptr<QMenu> menu(createPopupMenu());
        if (menu) {
            menu->exec(status->mapToGlobal(at));
        }
    });

    QToolBar* standard = MakeToolBar(kStandardBar, 154, 32827);
    auto* project = new tProjectToolBar(this);
    // The bar is filled before Create is called, so the slots for its own controls are in place by
    // then.
    FillToolBar(*project, kProjectBar, tProjectToolBar::kButtons);
    (void)project->Create();
    m_projectBar = project;
    QToolBar* mapTools = MakeToolBar(kMapToolsBar, 156, 32828);
    QToolBar* windows = MakeToolBar(kWindowsBar, 155, 32830);
    // The standard bar at the top, the map tools right of it, the project
    // bar right of those; the windows bar on the left side.
    addToolBar(Qt::TopToolBarArea, standard);
    addToolBar(Qt::TopToolBarArea, mapTools);
    addToolBar(Qt::TopToolBarArea, project);
    addToolBar(Qt::LeftToolBarArea, windows);
}

QToolBar* CVelmorFrameWnd::MakeToolBar(unsigned barId, int resourceId, int captionId)
{
    auto* bar = new QToolBar(LoadResString(captionId), this);
    FillToolBar(*bar, barId, resourceId);
    return bar;
}

void CVelmorFrameWnd::FillToolBar(QToolBar& toolBar, unsigned barId, int resourceId)
{
    // The two command bindings at the end capture this pointer by value and use it at any later
    // time. The bar therefore has to live as long as the bindings do, which it does as a child of
    // the frame.
    QToolBar* const bar = &toolBar;
    // Qt identifies a bar in saved layouts by its object name, and FindToolBar and LoadBarState
    // search by it as well. Changing the name makes layouts saved before unusable.
    bar->setObjectName(BarName(barId));
    bar->setIconSize(QSize(16, 16));
    bar->setContentsMargins(1, 2, 1, 2);
    if (const std::vector<tToolBarButton>* buttons =
            GetProgramMenuResources().FindToolBar(resourceId)) {
        for (const tToolBarButton& button : *buttons) {
            switch (button.kind) {
            case tToolBarButton::Kind::Separator:
                bar->addSeparator();
                break;
            case tToolBarButton::Kind::Slot: {
                // Room for the bar's own control of that id.
                auto* slot = new QWidget(bar);
                slot->setObjectName(BarName(button.id));
                slot->setFixedWidth(button.width);
                bar->addWidget(slot);
                break;
            }
            case tToolBarButton::Kind::Button:
                if (QAction* action = FindAction(button.id)) {
                    bar->addAction(action);
                }
                break;
            }
        }
    }
    // The bar's entry in the menus shows and hides it.
    OnCommand(barId, [bar] { bar->setVisible(!bar->isVisible()); });
    OnUpdateCommand(barId, [bar](plat::ui::CmdUI& ui) { ui.SetCheck(bar->isVisible()); });
}

// Qt calls this for the context menu of the bars, and the status bar's handler calls it too. The
// entries are the frame's shared actions, so deleting the menu leaves them alive.
QMenu* CVelmorFrameWnd::createPopupMenu()
{
    const std::vector<tMenuItem>* items = GetProgramMenuResources().FindMenu(kBarMenu);
    // The entries are those of the resource's first popup. If the resource is missing, empty or
    // starts with something else, null is returned and no menu appears.
    if (items == nullptr || items->empty() || items->front().kind != tMenuItem::Kind::Popup) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    for (const tMenuItem& item : items->front().items) {
        if (item.kind == tMenuItem::Kind::Separator) {
            menu->addSeparator();
        } else if (QAction* action = FindAction(item.id)) {
            menu->addAction(action);
        }
    }
    // This menu is not watched by m_actions as the main menus are, so the check marks and enabled
    // states are brought up to date before it is handed out.
    m_actions.UpdateAll();
    return menu;
}

void CVelmorFrameWnd::BindCommands()
{
    OnCommand(cmd::ID_COORDINATE_SYSTEM, [this] { OnCoordinateSystem(); });
    OnCommand(cmd::ID_TIME_ZONE, [this] { OnTimeZone(); });
    // Copy, cut, clear, paste and undo work in the focused edit field.
    tEditCommands::Bind(*this);
    OnCommand(kProjectsCommand, [this] { OnProjects(); });
    OnCommand(kOpenProjectFolderCommand, [this] { OnOpenProjectFolder(); });

    OnCommand(cmd::ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(cmd::ID_FILE_CLOSE, [this] {
        if (CVelmorDoc* document = GetDocument()) {
            (void)document->GetDataFileCommands().CloseAll();
        }
        // The title is refreshed whether or not the file was closed, since the result of CloseAll
        // is not looked at.
        OnUpdateFrameTitle();
    });
    OnUpdateCommand(cmd::ID_FILE_CLOSE, [this](plat::ui::CmdUI& ui) { ui.Enable(IsFileOpen()); });
    OnCommand(cmd::ID_FILE_SAVE, [this] {
        if (CVelmorDoc* document = GetDocument()) {
            (void)document->GetDataFileCommands().SaveCommand();
        }
    });
    OnUpdateCommand(cmd::ID_FILE_SAVE, [this](plat::ui::CmdUI& ui) {
        // IsFileOpen has to be tested first: it is what ensures that GetDocument is not null in
        // the rest of the condition.
        ui.Enable(IsFileOpen() && !IsCombined()
                  && GetDocument()->GetFeatureManager().GetDataFile().GetAccessMode()
                         != tRVXDataFile::kReadOnly);
    });
    OnCommand(cmd::ID_FILE_SAVE_AS, [this] {
        if (CVelmorDoc* document = GetDocument()) {
            (void)document->GetDataFileCommands().SaveAsCommand();
        }
        OnUpdateFrameTitle();
    });
    // Access mode is not tested here, unlike for Save: a file opened read-only can still be saved
    // under another name, but a combined one cannot.
    OnUpdateCommand(cmd::ID_FILE_SAVE_AS,
                    [this](plat::ui::CmdUI& ui) { ui.Enable(IsFileOpen() && !IsCombined()); });

    // The command of a window kind opens the kind, or closes it when it is
    // open. Without a registered view a kind cannot be opened and its
    // command is disabled. What differs for a kind is bound over this below
    // (the bindings replace the earlier ones): the file dialog first, the
    // conditions of the search windows, and the commands of Waypoint
    // Properties, Local Site and Enter Attributes.
    for (const tWindowKind& row : GetWindowKinds()) {
        // A row with command 0 has no menu command to bind.
        if (row.command != 0) {
            BindWindowKind(row.kind, {});
        }
    }
    const auto noFile = [this] {
        return !IsFileOpen();
    };
    BindWindowKind(CWindowManager::kTimeLine, noFile);
    BindWindowKind(CWindowManager::kPositionProperties,
                   [this] { return !IsFileOpen() && !MapViewHasData(); });
    BindWindowKind(CWindowManager::kEditFeature, noFile);
    // The Map opens on its own; with no file and no map data, the file
    // dialog follows.
    OnCommand(FindWindowKind(CWindowManager::kMap)->command, [this] {
        m_windows->Toggle(CWindowManager::kMap);
        // The test comes after the toggle, so a command that has just closed the Map does not
        // bring up the file dialog.
        if (!IsFileOpen() && m_windows->IsOpen(CWindowManager::kMap) && !MapViewHasData()) {
            OnFileOpen();
        }
    });
    const auto needsFile = [this](int kind, const std::function<bool()>& condition) {
        // This replaces only the update handler; the action that toggles the window stays the one
        // bound in the loop above. The condition is captured by copy because the caller's function
        // object is gone once the binding is done.
        OnUpdateCommand(
            FindWindowKind(kind)->command, [this, kind, condition](plat::ui::CmdUI& ui) {
                ui.SetCheck(m_windows != nullptr && m_windows->IsOpen(kind));
                ui.Enable(m_windows != nullptr && m_windows->HasFactory(kind) && condition());
            });
    };
    needsFile(CWindowManager::kFindNote, [this] { return IsFileOpen(); });
    needsFile(CWindowManager::kFindFeature, [this] { return IsFileOpen(); });
    // Deleting needs a file open for writing, so this command stays disabled with a read-only file
    // where the two searches are enabled.
    needsFile(CWindowManager::kDeleteFeatures, [this] { return IsEditable(); });

    OnCommand(cmd::ID_NEXT_WINDOW, [this] {
        if (m_windows != nullptr) {
            m_windows->ActivateNext(m_windows->GetActiveKind(), true);
        }
    });
    OnCommand(cmd::ID_PREVIOUS_WINDOW, [this] {
        if (m_windows != nullptr) {
            m_windows->ActivateNext(m_windows->GetActiveKind(), false);
        }
    });
    OnCommand(cmd::ID_REDRAW, [this] {
        if (m_windows != nullptr) {
            m_windows->RedrawAll();
        }
    });
    OnCommand(cmd::ID_CLOSE_WINDOW, [this] {
        // As WM_CLOSE to the active view's frame: the frame may refuse.
        if (QMdiSubWindow* active = m_area->currentSubWindow()) {
            active->close();
        }
    });
    OnCommand(cmd::ID_VIEW_STATUS_BAR, [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        ArrangeIcons();
    });
    OnUpdateCommand(cmd::ID_VIEW_STATUS_BAR,
                    [this](plat::ui::CmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
    OnCommand(cmd::ID_WINDOW_CASCADE, [this] { CascadeWindows(); });
    OnCommand(cmd::ID_WINDOW_TILE, [this] { TileWindows(); });
    OnCommand(cmd::ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });

    BindToolCommands();
    BindMapCommands();
    BindSettingsCommands();
    BindUtilityCommands();
}

// The kind must be in the window table, as the row found is used without a test. An empty
// openFirst means that the window opens without asking for a file.
void CVelmorFrameWnd::BindWindowKind(int kind, const std::function<bool()>& openFirst)
{
    const unsigned id = FindWindowKind(kind)->command;
    OnCommand(id, [this, kind, openFirst] {
        if (m_windows == nullptr) {
            return;
        }
        // With no file open, the file dialog comes first for some kinds.
        if (openFirst && !m_windows->IsOpen(kind) && openFirst()) {
            OnFileOpen();
        }
        // The toggle follows however the dialog ended: if the user cancels it, the window still
        // opens, with no file.
        m_windows->Toggle(kind);
    });
    OnUpdateCommand(id, [this, kind](plat::ui::CmdUI& ui) {
        ui.SetCheck(m_windows != nullptr && m_windows->IsOpen(kind));
        ui.Enable(m_windows != nullptr && m_windows->HasFactory(kind));
    });
}

// Returns at once; the command runs later from the event loop, through the WM_COMMAND handler of
// the constructor. The last argument has to be 0, as that handler ignores anything else.
void CVelmorFrameWnd::PostFrameCommand(unsigned id)
{
    (void)plat::PostMessage(this, plat::WM_COMMAND, id, 0);
}

CVelmorDoc* CVelmorFrameWnd::GetDocument() const
{
    return m_windows != nullptr ? m_windows->GetDocument() : nullptr;
}

// True also means that GetDocument is not null, which IsEditable, IsCombined and the title rely on
// when they use it without a test.
bool CVelmorFrameWnd::IsFileOpen() const
{
    const CVelmorDoc* document = GetDocument();
    return document != nullptr && document->GetFeatureManager().GetDataFile().IsOpen();
}

bool CVelmorFrameWnd::IsEditable() const
{
    return IsFileOpen()
           && GetDocument()->GetFeatureManager().GetDataFile().GetAccessMode()
                  == tRVXDataFile::kReadWrite;
}

bool CVelmorFrameWnd::IsCombined() const
{
    return IsFileOpen() && GetDocument()->GetFeatureManager().GetDataFile().IsInternalOpen();
}

void CVelmorFrameWnd::OnFileOpen()
{
    CVelmorDoc* document = GetDocument();
    const bool opened = document != nullptr && document->GetDataFileCommands().OpenCommand();
    // A failed open may have closed the file that was open: the title
    // follows the document either way.
    OnUpdateFrameTitle();
    // A new file starts with the select tool; a cancelled or failed open leaves the current tool
    // as it is.
    if (opened) {
        SelectToolMode(tToolModeState::kSelect);
    }
}

// Builds the whole title anew from the document's state. With a file "C:/data/site.dat" open, " -
// site.dat" follows the program's title, and the read-only text comes last if it applies; a
// combined file shows a fixed text in place of a name.
void CVelmorFrameWnd::OnUpdateFrameTitle()
{
    QString title = LoadResString(kTitle);
    if (IsFileOpen()) {
        const tRVXDataFile& file = GetDocument()->GetFeatureManager().GetDataFile();
        title += QStringLiteral(" - ");
        title += file.IsInternalOpen() ? LoadResString(kCombinedTitle)
                                       : QFileInfo(file.GetPathName()).fileName();
        if (file.GetAccessMode() == tRVXDataFile::kReadOnly) {
            title += LoadResString(kReadOnlyTitle);
        }
    }
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

void CVelmorFrameWnd::FollowDataFile(tRVXDataFile& file)
{
    // Assigning the new subscription ends the one to a file followed before. The title is set
    // right away, because a file that is already open sends no further event for it.
    m_fileSubscription = file.SubscribeScoped(this, &CVelmorFrameWnd::OnDataFileEvent);
    OnUpdateFrameTitle();
}

void CVelmorFrameWnd::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    // Read (an open, a recovery), dropped (a close) or settled (a save as).
    if (code == tRVXDataFile::kEventRead || code == tRVXDataFile::kEventDropped
        || code == tRVXDataFile::kEventSettled) {
        OnUpdateFrameTitle();
    }
}

QString CVelmorFrameWnd::GetMessageString(unsigned id) const
{
    if (id == kIdleMessage && m_statusBar != nullptr) {
        return m_statusBar->GetIdleText();
    }
    // Command strings hold a prompt and a tip on two lines, and only the prompt is wanted here.
    // The idle message also comes this way while there is no status bar.
    return LoadResString(static_cast<int>(id)).section(u'\n', 0, 0);
}

void CVelmorFrameWnd::FillWindowList(QMenu& menu)
{
    // Only the entries added by the previous call are removed, so the menu's fixed commands stay
    // where they are.
    for (QAction* action : m_windowList) {
        menu.removeAction(action);
        delete action;
    }
    m_windowList.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) {
        return;
    }
    // The separator is recorded like the window entries; otherwise each opening of the menu would
    // leave one more behind.
    m_windowList.push_back(menu.addSeparator());
    unsigned number = 0;
    for (QMdiSubWindow* window : windows) {
        ++number;
        QAction* action =
            menu.addAction(QStringLiteral("&%1 %2").arg(number).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == m_area->currentSubWindow());
        // Ids run on from ID_FIRST_CHILD in creation order: the first window gets that id itself,
        // the third gets it plus 2.
        action->setData(cmd::ID_FIRST_CHILD + number - 1);
        connect(action, &QAction::triggered, this,
                [this, window = QPointer<QMdiSubWindow>(window)] {
                    // The guarded pointer turns null if the window is destroyed after the list was
                    // built, and the entry then does nothing.
                    if (window) {
                        m_area->setActiveSubWindow(window);
                    }
                });
        m_windowList.push_back(action);
    }
}

void CVelmorFrameWnd::ArrangeIcons()
{
    // The minimised windows in a row along the bottom of the area.
    int left = 0;
    for (QMdiSubWindow* window : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isMinimized()) {
            // With an area 600 high and minimised windows of 160 by 30, the first goes to (0,
            // 570), the second to (160, 570) and so on. The row does not wrap.
            window->move(left, m_area->viewport()->height() - window->height());
            left += window->width();
        }
    }
}

namespace {

/// The child windows an arrangement moves, in `order`: shown and not
/// minimised, a maximised one shown normal first; and what each takes.
std::vector<QMdiSubWindow*> WindowsToArrange(const QMdiArea& area,
                                             QMdiArea::WindowOrder order,
                                             std::vector<tArrangedWindow>& limits)
{
    // The returned windows and `limits` run in parallel: entry i of one belongs to entry i of the
    // other. The entries are appended, so `limits` must come in empty.
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(order)) {
        if (!window->isVisible() || window->isMinimized()) {
            continue;
        }
        if (window->isMaximized()) {
            // This has to happen before the size is read below, or the maximised size would be
            // taken as the window's own.
            window->showNormal();
        }
        const QSize maximum = window->maximumSize();
        // The larger of the set minimum and the hint counts, but never more than the maximum. A
        // minimum of 0 by 0, a hint of 120 by 80 and a maximum of 100 by 400 give 100 by 80.
        const QSize minimum =
            window->minimumSize().expandedTo(window->minimumSizeHint()).boundedTo(maximum);
        limits.push_back({window->size(), minimum, maximum});
        windows.push_back(window);
    }
    return windows;
}

}  // namespace

void CVelmorFrameWnd::CascadeWindows()
{
    // From the bottom of the stack up: the active window stays on top, at
    // the end of the cascade.
    std::vector<tArrangedWindow> limits;
    const std::vector<QMdiSubWindow*> windows =
        WindowsToArrange(*m_area, QMdiArea::StackingOrder, limits);
    // The step below is measured on the first window, so an empty list has to end here.
    if (windows.empty()) {
        return;
    }
    // The step is the height of a title bar in the current style.
    const int step =
        windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    // The leading colons call the free function; without them the member of the same name would be
    // found.
    const std::vector<QRect> placed = ::CascadeWindows(limits, m_area->viewport()->rect(), step);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(placed[i]);
    }
}

// The windows are taken in creation order and not by stacking, so activating another window does
// not change the order in which they are laid out.
void CVelmorFrameWnd::TileWindows()
{
    std::vector<tArrangedWindow> limits;
    const std::vector<QMdiSubWindow*> windows =
        WindowsToArrange(*m_area, QMdiArea::CreationOrder, limits);
    const std::vector<QRect> placed = ::TileWindows(limits, m_area->viewport()->rect());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(placed[i]);
    }
}

void CVelmorFrameWnd::RecordStep(int step)
{
    if (m_recordStep) {
        m_recordStep(step);
    }
}

void CVelmorFrameWnd::closeEvent(QCloseEvent* event)
{
    // The frame goes only through its own close; the event never closes it.
    event->ignore();
    // After OnClose has finished, a close event that still arrives must not run the whole close a
    // second time.
    if (!m_destroyed) {
        OnClose();
    }
}

// The two steps that can refuse, the print preview and the document, come first, before anything
// is saved or destroyed. What follows cannot be called off, and its order matters: the layout and
// placement are read while the bars and windows still exist.
void CVelmorFrameWnd::OnClose()
{
    RecordStep(1);
    if (m_printPreviewClose && !m_printPreviewClose()) {
        return;
    }
    RecordStep(2);
    if (CVelmorDoc* document = GetDocument(); document != nullptr && !document->QueryClose()) {
        // A refused close can still have closed the data file, as the waypoints are asked after
        // it; the title then has to lose the file's name.
        OnUpdateFrameTitle();
        return;
    }
    OnUpdateFrameTitle();
    // Nothing waits for a map server any longer: the program ends now.
    CMapServiceClient::EndAllRequests();
    CtRegistry& registry = GetRegistry();
    SaveBarState(registry);
    RecordStep(6);
    if (m_windows != nullptr) {
        m_windows->RememberPlacement(0);
    }
    RecordStep(7);
    DisplayFileBackups::Write(GetCommonSettings().GetFileLocations().GetConfigurationDirectory());
    RecordStep(8);
    if (m_detachView) {
        // Runs while the child windows are still there, ahead of DestroyWindows.
        m_detachView();
    }
    RecordStep(9);
    if (m_windows != nullptr) {
        m_windows->DestroyWindows();
    }
    // From here on closeEvent does nothing and QueryEndSession agrees at once. The flag is set
    // before the window is hidden and the loops are ended.
    m_destroyed = true;
    hide();
    RecordStep(10);
    plat::EndEventLoops();
}

// Saves less than OnClose and destroys no windows: the caller ends the event loops after a yes.
// Only the attended form can be refused, and a refusal comes before anything is saved here.
bool CVelmorFrameWnd::QueryEndSession(bool unattended)
{
    // The frame has already gone through its close, which saved everything, so there is nothing
    // left to ask or store.
    if (m_destroyed) {
        return true;
    }
    if (CVelmorDoc* document = GetDocument(); document != nullptr) {
        if (unattended) {
            document->EndUnattended();
        } else if (!document->QueryClose()) {
            return false;
        }
    }
    SaveBarState(GetRegistry());
    if (m_windows != nullptr) {
        m_windows->RememberPlacement(0);
    }
    return true;
}

void CVelmorFrameWnd::SaveBarState(CtRegistry& registry)
{
    RecordStep(3);
    {
        const CtRegistry::KeyScope scope(registry, registry.GetKeyPath());
        (void)registry.OpenKey(kToolbarsKey, true);
        (void)registry.Flush();
    }
    RecordStep(4);
    (void)registry.SetBinary(kBarSection, kBarStateValue, saveState(kBarStateVersion));
    RecordStep(5);
    // The bars the state names: a state naming a bar that is not there is
    // not taken back.
    QStringList names;
    // Two bars named 101 and 102 are stored as "101 102". Only the frame's own bars are listed, by
    // the same kind of search that LoadBarState uses to check them.
    for (const QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        names << bar->objectName();
    }
    (void)registry.SetString(kBarSection, kBarNamesValue, names.join(u' '));
}

// Needs the bars to exist, so it belongs after CreateBars. False with no state stored, or with a
// named bar missing, means that the bars have not been touched.
bool CVelmorFrameWnd::LoadBarState(const CtRegistry& registry)
{
    const QByteArray state = registry.GetBinary(kBarSection, kBarStateValue);
    if (state.isEmpty()) {
        return false;
    }
    const QStringList names =
        registry.GetString(kBarSection, kBarNamesValue).split(u' ', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly) == nullptr) {
            return false;
        }
    }
    // Qt checks the version stored in the state against the one given here and returns false when
    // they differ.
    return restoreState(state, kBarStateVersion);
}

void CVelmorFrameWnd::dragEnterEvent(QDragEnterEvent* event)
{
    // Any dragged URLs are accepted at this point; whether they are usable files is decided at the
    // drop. Without the acceptance Qt would not deliver the drop at all.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CVelmorFrameWnd::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    OnDropFiles(*event->mimeData());
}

void CVelmorFrameWnd::OnDropFiles(const QMimeData& dropped)
{
    activateWindow();
    const std::optional<QStringList> paths = CollectDroppedFiles(dropped);
    // With no list of paths there is only a beep, and the open file and the title stay as they
    // are.
    if (!paths) {
        plat::MessageBeep(plat::MB_OK);
        return;
    }
    if (CVelmorDoc* document = GetDocument()) {
        (void)document->GetDataFileCommands().OpenDroppedFiles(*paths);
    }
    OnUpdateFrameTitle();
}

void CVelmorFrameWnd::OnBroadcast()
{
    if (isMinimized()) {
        showNormal();
    }
    // A modal dialog blocks the frame, so the dialog is brought forward when there is one; raising
    // the frame alone would show a window that takes no input.
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr) {
        front = this;
    }
    front->raise();
    front->activateWindow();
}

void CVelmorFrameWnd::OnTimeZone()
{
    CTimeZoneDialog dialog(this, false, GetTimeManager());
    (void)dialog.DoModal();
}

void CVelmorFrameWnd::OnProjects()
{
    CProjectsDialog dialog(GetCommonSettings(), this);
    (void)dialog.DoModal();
}

void CVelmorFrameWnd::OnOpenProjectFolder()
{
    // The folder is opened as a document in itself; failures are shown.
    const QString folder = GetCommonSettings().GetProjectList().GetProjectDirectory();
    (void)ShellOpenDocument(this, folder, {}, folder);
}
