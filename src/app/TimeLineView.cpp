/*
 * Hosts a time line window inside a view and ties it to the document, the status bar, the tools
 * and the main frame's menus. The constructor binds the commands before any window exists, so
 * their handlers look up the window and the document when they run. OnCreate then builds the
 * window, its tool set and the frame hooks, and OnInitialUpdate starts it. The context menu gets
 * its states and texts from the bound update handlers and sends the chosen command through the
 * main frame. OnDestroyView stops everything but leaves the window itself to the destructor.
 */
#include "app/TimeLineView.h"

#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "app/VelmorFrameWnd.h"
#include "app/WindowManager.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "gui/ViewWindows.h"
#include "mapview/MapState.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/ui/TypeStyleEdit.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CmdUI.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineSettingsDialog.h"
#include "views/ui/timeline/TimeLineTools.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace {

// Ids of string resources. The symbol, line style and properties texts are appended directly to a
// name, so a space between the two has to come from one of the strings.
constexpr int kNoteText = 5769;
constexpr int kNoteStyleText = 57698;
constexpr int kSymbolText = 57691;
constexpr int kLineStyleText = 57692;
constexpr int kRunStyleText = 57693;
constexpr int kPropertiesText = 57696;
constexpr int kRunText = 6877;
constexpr int kDeleteFeatureQuestion = 5759;
constexpr int kDeleteNoteQuestion = 5760;

}  // namespace

CTimeLineView::CTimeLineView(CVelmorFrameWnd& mainFrame)
    : m_mainFrame(mainFrame)
{
    BindCommands();
}

// Serves both a view that went through OnDestroyView and one that did not. After OnDestroyView the
// window is still there, so SetToolSet(nullptr) and Stop run on it a second time and must tolerate
// that.
CTimeLineView::~CTimeLineView()
{
    m_hooks.reset();
    if (m_window != nullptr) {
        m_window->SetToolSet(nullptr);
        m_window->Stop();
    }
    // The tool set was built on a reference to the window, so it is detached first and goes before
    // the window does.
    m_tools.reset();
    // The pointer is null before the delete begins, so a handler called meanwhile sees no window.
    // Deleting here, not in the QWidget base, also keeps this view's members alive while the
    // window goes.
    delete std::exchange(m_window, nullptr);
}

// The factory keeps a reference to the main frame, which must therefore outlive the registration.
// The height is worked out once, here, with the style in use at that moment.
void CTimeLineView::Register(CWindowManager& windows, CVelmorFrameWnd& mainFrame)
{
    windows.RegisterView(
        CWindowManager::kTimeLine,
        [&mainFrame] { return std::make_unique<CTimeLineView>(mainFrame); }, GetRequiredHeight());
}

// Counts one title bar and one border: a title bar of 24 pixels, a border of 4 and a client height
// of 100 give 128. The style comes from the application object, so that has to exist first.
int CTimeLineView::GetRequiredHeight()
{
    // A child frame's title bar holds its top border; the bottom border
    // comes below the view.
    const QStyle* style = QApplication::style();
    const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return caption + border + CTimeLineWindow::GetRequiredClientHeight();
}

CVelmorDoc* CTimeLineView::GetDocument() const
{
    return GetDocumentAs<CVelmorDoc>();
}

bool CTimeLineView::HasTimeRange() const
{
    return m_window != nullptr && m_window->HasTimeRange();
}

bool CTimeLineView::OnCreate()
{
    CVelmorDoc* document = GetDocument();
    tTimeLineSettings* settings = GetTimeLineSettings();
    // This test comes before anything is built, so a false return leaves m_window null, and the
    // rest of the class accepts that.
    if (document == nullptr || settings == nullptr) {
        return false;
    }
    if (tViewWindows* windows = GetWindowManager()) {
        windows->PlaceWindow(GetKind(), nullptr);
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->setWindowTitle(LoadResString(kTitle));
    }
    // The members are filled by position, so their order here has to follow the declaration of
    // tTimeLineDocument.
    const tTimeLineDocument parts{document->GetFeatureManager(), document->GetDataCapture(),
                                  document->GetSymbology(), document->GetSelectionManager(),
                                  &plat::Services::Get<CTimeManager>()};
    m_window = new CTimeLineWindow(parts, *settings, GetMapState(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);
    // Focus given to the view goes on to the window, which fills it completely.
    setFocusProxy(m_window);
    // The status bar is looked up for each text, so a frame without one just drops it. Passing
    // this view as the hover window lets the bar go back to its idle text once the cursor has left
    // the view.
    m_window->SetCursorTextSink([this](const QString& text) {
        if (CMainStatusBar* bar = m_mainFrame.GetStatusBar()) {
            bar->ShowTimedText(this, text);
        }
    });
    m_window->SetContextMenuHandler([this](const QPoint& screen) { OnContextMenu(screen); });
    m_tools = std::make_unique<tTimeLineToolSet>(*m_window, m_mainFrame.GetToolMode(),
                                                 [this] { OpenSelection(); });
    m_window->SetToolSet(m_tools.get());
    // The hooks come last, when the window and its tools are ready for the frame's commands.
    InstallHooks();
    return true;
}

void CTimeLineView::OnInitialUpdate()
{
    CVelmorView::OnInitialUpdate();
    if (m_window != nullptr) {
        // The window has its place: the bars of an open file are made.
        m_window->Start();
    }
}

void CTimeLineView::OnDestroyView()
{
    if (m_destroyed) {
        return;
    }
    // Set before the teardown starts, so a call that arrives during it returns at once, as a later
    // one does.
    m_destroyed = true;
    // The frame's hooks go first, so that no menu command reaches the window while it is being
    // stopped. The tools follow once the window has let go of them, and the base class ends the
    // view last.
    m_hooks.reset();
    if (m_window != nullptr) {
        const plat::WaitCursor wait;
        m_window->SetToolSet(nullptr);
        m_window->Stop();
    }
    m_tools.reset();
    CVelmorView::OnDestroyView();
}

// The hooks capture this view, so m_hooks must be reset before the view goes; both teardown paths
// do that first. The window tests inside them cover a null pointer.
void CTimeLineView::InstallHooks()
{
    tFrameHooks::tTimeLine hooks;
    hooks.fullRange = [this] {
        if (m_window != nullptr) {
            m_window->ShowWholeRange();
        }
    };
    hooks.previousView = [this] {
        if (m_window != nullptr) {
            m_window->SwapPreviousWindow();
        }
    };
    hooks.hasPreviousView = [this] {
        return m_window != nullptr && m_window->CanSwapPreviousWindow();
    };
    hooks.hasTimeRange = [this] {
        return HasTimeRange();
    };
    hooks.settingsDialog = [this] {
        if (m_window == nullptr || !HasTimeRange()) {
            return;
        }
        CTimeLineSettingsDialog dialog(*m_window, plat::Services::Get<CTimeManager>().GetTimeZone(),
                                       this);
        static_cast<void>(dialog.DoModal());
    };
    m_hooks.emplace(m_mainFrame.GetHooks().timeLine, std::move(hooks));
}

QString CTimeLineView::SelectedTypeName() const
{
    const CVelmorDoc* document = GetDocument();
    return SelectedTypeMenuName(
        document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr);
}

// Builds the menu from the first entry of the resource, which must be a popup; otherwise the
// result is null and no menu appears. Separators and commands are taken over, while nested popups
// are left out.
std::unique_ptr<QMenu> CTimeLineView::MakeContextMenu()
{
    const std::vector<tMenuItem>* items = GetProgramMenuResources().FindMenu(kContextMenu);
    if (items == nullptr || items->empty() || items->front().kind != tMenuItem::Kind::Popup) {
        return nullptr;
    }
    const CVelmorDoc* document = GetDocument();
    // A selected feature counts only while the window has a time range. Without one the selection
    // commands are left out even if the document has a selection.
    const bool selected = HasTimeRange() && document != nullptr
                          && document->GetSelectionManager().GetSelectedFeature() != nullptr;

    auto menu = std::make_unique<QMenu>();
    for (const tMenuItem& item : items->front().items) {
        if (item.kind == tMenuItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        if (item.kind != tMenuItem::Kind::Command) {
            continue;
        }
        const unsigned id = item.id;
        const bool selectionItem = id == cmd::ID_DELETE_VERTEX || id == cmd::ID_DELETE_SELECTION
                                   || id == cmd::ID_SELECTION_STYLE
                                   || id == cmd::ID_SELECTION_PROPERTIES;
        if (selectionItem && !selected) {
            continue;  // without a selection: the zoom and centre commands only
        }
        if (id == cmd::ID_DELETE_VERTEX) {
            menu->addSeparator();
            continue;  // a bar has no positions to pick
        }
        if (id == cmd::ID_SELECTION_STYLE) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(item.text);
        // The id travels with the action, so OnContextMenu can tell the choice after the menu has
        // closed.
        action->setData(id);
        // The routed update runs handlers such as those of BindCommands, so the popup shows the
        // same states and texts they give elsewhere.
        plat::ui::CmdUI ui(id);
        RouteUpdate(ui);
        action->setEnabled(ui.IsEnabled());
        // An empty text means the handler had no wording for this kind of feature; the text from
        // the resource then stays.
        if (const std::optional<QString>& text = ui.GetText(); text && !text->isEmpty()) {
            action->setText(*text);
        }
        if (id == cmd::ID_SELECTION_PROPERTIES) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            menu->setDefaultAction(action);
        }
    }
    return menu;
}

void CTimeLineView::OnContextMenu(const QPoint& screen)
{
    if (tViewWindows* windows = GetWindowManager()) {
        (void)windows->Open(GetKind());
    }
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    if (!menu) {
        return;
    }
    // Setting a parent without flags would turn the popup into an ordinary child widget, so its
    // own window flags are passed along. The main frame becomes the parent, but the unique pointer
    // still deletes the menu.
    menu->setParent(&m_mainFrame, menu->windowFlags());
    const QAction* chosen = menu->exec(screen);
    // The action belongs to the menu, so its id is read before the menu is deleted. A menu closed
    // without a choice gives 0, which runs no command.
    const unsigned id = chosen != nullptr ? chosen->data().toUInt() : 0;
    // The menu is gone before the command runs, since a command may open a modal dialog.
    menu.reset();
    if (id != 0) {
        (void)m_mainFrame.RouteCommand(id);
    }
}

// Pairs commands with update handlers. The update handlers cope with a missing window or document
// by disabling the command, as they can be asked before OnCreate or after a failed one.
void CTimeLineView::BindCommands()
{
    const auto hasRange = [this](plat::ui::CmdUI& ui) {
        ui.Enable(HasTimeRange());
    };
    OnCommand(cmd::ID_ZOOM_IN_HERE, [this] {
        if (m_window != nullptr) {
            m_window->ZoomAbout(m_window->GetRightClickPoint().x(), 2.0);
        }
    });
    OnUpdateCommand(cmd::ID_ZOOM_IN_HERE, hasRange);
    OnCommand(cmd::ID_ZOOM_OUT_HERE, [this] {
        if (m_window != nullptr) {
            // The inverse of the factor 2.0 used for zooming in, about the same kind of point: the
            // x of the last right click.
            m_window->ZoomAbout(m_window->GetRightClickPoint().x(), 0.5);
        }
    });
    OnUpdateCommand(cmd::ID_ZOOM_OUT_HERE, hasRange);
    OnCommand(cmd::ID_CENTRE_HERE, [this] {
        if (m_window != nullptr) {
            // The shift is the middle minus the clicked x. In a client area 800 wide, a click at
            // 600 gives 400 - 600 = -200, and one at 100 gives 300.
            m_window->ScrollByPixels(m_window->GetClientSize().width() / 2
                                     - m_window->GetRightClickPoint().x());
        }
    });
    OnUpdateCommand(cmd::ID_CENTRE_HERE, hasRange);
    OnCommand(cmd::ID_DELETE_VERTEX, [] {});
    OnUpdateCommand(cmd::ID_DELETE_VERTEX, [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        ui.Enable(HasTimeRange() && document != nullptr
                  && document->GetSelectionManager().GetSelectedVertexIndex() != -1);
    });
    OnCommand(cmd::ID_DELETE_SELECTION, [this] { DeleteSelection(); });
    OnUpdateCommand(cmd::ID_DELETE_SELECTION, [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        // A file opened read-only keeps its features.
        ui.Enable(HasTimeRange() && document != nullptr
                  && document->GetSelectionManager().GetSelectedFeature() != nullptr
                  && document->GetFeatureManager().GetDataFile().GetAccessMode() != 0);
    });
    OnCommand(cmd::ID_SELECTION_STYLE, [this] { EditSelectionStyle(); });
    OnUpdateCommand(cmd::ID_SELECTION_STYLE, [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        const tFeature* feature =
            document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr;
        ui.Enable(HasTimeRange() && feature != nullptr);
        // With nothing selected the command is disabled and its text is left as it was.
        if (feature == nullptr) {
            return;
        }
        // Types with a name of their own put it in front: a selected point shows the type name
        // followed by the symbol text, a line or area the name followed by the line style text.
        // Notes and runs have a fixed text.
        switch (feature->GetKind()) {
        case tFeature::kNote:
            ui.SetText(LoadResString(kNoteStyleText));
            break;
        case tFeature::kPoint:
        case tFeature::kFlagpin:
            ui.SetText(SelectedTypeName() + LoadResString(kSymbolText));
            break;
        case tFeature::kLine:
        case tFeature::kArea:
            ui.SetText(SelectedTypeName() + LoadResString(kLineStyleText));
            break;
        case tFeature::kNotInFeature:
            ui.SetText(LoadResString(kRunStyleText));
            break;
        default:
            // MakeContextMenu takes the empty text as a sign to keep the one from the resource.
            ui.SetText(QString());
            break;
        }
    });
    OnCommand(cmd::ID_SELECTION_PROPERTIES, [this] { OpenSelection(); });
    OnUpdateCommand(cmd::ID_SELECTION_PROPERTIES, [this](plat::ui::CmdUI& ui) {
        const CVelmorDoc* document = GetDocument();
        const tFeature* feature =
            document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr;
        ui.Enable(HasTimeRange() && feature != nullptr);
        if (feature == nullptr) {
            return;
        }
        // Points, lines, areas and flagpins are recognised below as one range from kPoint to
        // kArea, so the numbering of the kinds matters: a new kind placed inside that range would
        // be named by its type too.
        const std::int32_t kind = feature->GetKind();
        QString text;
        if (kind == tFeature::kNote) {
            text = LoadResString(kNoteText);
        } else if (kind >= tFeature::kPoint && kind <= tFeature::kArea) {
            text = SelectedTypeName();
        } else if (kind == tFeature::kNotInFeature) {
            text = LoadResString(kRunText);
        } else {
            // Other kinds keep the text they have, where the style command sets an empty one; the
            // context menu shows the resource text in both cases.
            return;
        }
        ui.SetText(text + LoadResString(kPropertiesText));
    });
}

void CTimeLineView::DeleteSelection()
{
    CVelmorDoc* document = GetDocument();
    tFeature* feature =
        document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr;
    if (feature == nullptr) {
        return;
    }
    // Notes get a question of their own. Any answer but Yes leaves the feature alone.
    const int question =
        feature->GetKind() == tFeature::kNote ? kDeleteNoteQuestion : kDeleteFeatureQuestion;
    if (CMessage::Question(LoadResString(question), &m_mainFrame).Show() == plat::IDYES) {
        const plat::WaitCursor wait;
        feature->Delete();
    }
}

void CTimeLineView::EditSelectionStyle()
{
    CVelmorDoc* document = GetDocument();
    const tFeature* feature =
        document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr;
    if (feature == nullptr) {
        return;
    }
    // Notes are handled before the range test below and go through the main frame's command, so
    // the menu command and this one share a single path.
    if (feature->GetKind() == tFeature::kNote) {
        // A note takes the default point style.
        (void)m_mainFrame.RouteCommand(cmd::ID_DEFAULT_POINT_STYLE);
        return;
    }
    // The same range of kinds as in the properties text. The edit works on the feature's type,
    // which is why it needs the data dictionary and the symbology besides the feature.
    if (feature->GetKind() >= tFeature::kPoint && feature->GetKind() <= tFeature::kArea) {
        (void)EditFeatureTypeStyle(&m_mainFrame,
                                   document->GetFeatureManager().GetDataFile().GetDataDictionary(),
                                   document->GetSymbology(), *feature);
    }
}

// Shared by the tool set's callback and the properties command. The callback does not pass through
// the update handler, so the document and the selection are tested here again.
void CTimeLineView::OpenSelection()
{
    if (CVelmorDoc* document = GetDocument();
        document != nullptr && document->GetSelectionManager().GetSelectedFeature() != nullptr) {
        (void)document->GetArtistManager().OpenSelection();
    }
}
