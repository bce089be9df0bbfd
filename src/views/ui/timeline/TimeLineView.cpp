/*
 * Holds a time line window inside an MDI child frame and joins it to the main frame, the document
 * and the status bar. OnCreate builds the window, its tools and the hooks, and OnInitialUpdate
 * starts the bars. Closing takes these down again, beginning with the hooks, since they call in
 * from outside. Commands are bound in the constructor, before there is a window, so their handlers
 * test m_window, the time range or the selection first. The selection is not kept here but read
 * from the document when a menu, a command or a tool needs it.
 */
#include "views/ui/timeline/TimeLineView.h"

#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/messages/StatusBarText.h"
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/Feature.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/RVXDataFile.h"
#include "data/selection/SelectionManager.h"
#include "gui/ViewWindows.h"
#include "mapview/ArtistManagerBase.h"
#include "mapview/MapState.h"
#include "mapview/ui/MapDocument.h"
#include "mapview/ui/MapFrame.h"
#include "mapview/ui/TypeStyleEdit.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CmdUI.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineSettingsDialog.h"
#include "views/ui/timeline/TimeLineTools.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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

CTimeLineView::CTimeLineView(tMapFrame& mainFrame,
                             tTimeLineHooks& hooks,
                             tArtistManagerBase& artistManager)
    : m_mainFrame(mainFrame)
    , m_hookSlot(hooks)
    , m_artistManager(artistManager)
{
    BindCommands();
}

// Works after OnDestroyView or without it: what was taken down there is simply found empty here.
// The hooks go first because their functions capture this view. The window lets go of its plain
// pointer to the tools before m_tools frees them, and the tools, made over the window, go before
// it.
CTimeLineView::~CTimeLineView()
{
    m_hooks.reset();
    if (m_window != nullptr) {
        m_window->SetToolSet(nullptr);
        m_window->Stop();
    }
    m_tools.reset();
    // The window is also a Qt child; deleting it here takes it off the parent's list, so Qt does
    // not delete it a second time. std::exchange clears m_window first, so a call into the view
    // during the deletion finds null.
    delete std::exchange(m_window, nullptr);
}

void CTimeLineView::Register(tViewWindows& windows,
                             tMapFrame& mainFrame,
                             tTimeLineHooks& hooks,
                             std::function<tArtistManagerBase&()> artistManager)
{
    // The factory runs when a window opens, so artistManager() is asked then and not at
    // registration. mainFrame and hooks are captured by reference and must outlive the
    // registration. The height is measured once, here, and needs a QApplication for its style and
    // font.
    windows.RegisterView(
        kWindowKind.kind,
        [&mainFrame, &hooks, artistManager = std::move(artistManager)] {
            return std::make_unique<CTimeLineView>(mainFrame, hooks, artistManager());
        },
        GetRequiredHeight());
}

int CTimeLineView::GetRequiredHeight()
{
    // A child frame's title bar holds its top border; the bottom border
    // comes below the view.
    const QStyle* style = QApplication::style();
    const int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    // One border is added, not two: with a caption of 24 pixels, a border of 4 and a client height
    // of 150, the frame is 178 pixels tall.
    return caption + border + CTimeLineWindow::GetRequiredClientHeight();
}

tMapDocument* CTimeLineView::GetDocument() const
{
    return GetDocumentAs<tMapDocument>();
}

bool CTimeLineView::HasTimeRange() const
{
    return m_window != nullptr && m_window->HasTimeRange();
}

bool CTimeLineView::OnCreate()
{
    tMapDocument* document = GetDocument();
    tTimeLineSettings* settings = GetTimeLineSettings();
    // Fails before anything is made: m_window stays null and the main frame's hooks stay
    // untouched.
    if (document == nullptr || settings == nullptr) {
        return false;
    }
    if (tViewWindows* windows = GetWindowManager()) {
        windows->PlaceWindow(GetKind(), nullptr);
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->setWindowTitle(LoadResString(kTitle));
    }
    const tTimeLineDocument parts{document->GetFeatureManager(), document->GetDataCapture(),
                                  document->GetSymbology(), document->GetSelectionManager(),
                                  &plat::Services::Get<CTimeManager>()};
    m_window = new CTimeLineWindow(parts, *settings, GetMapState(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_window);
    // Focus given to the view passes to the window, whose own proxy is its canvas, where the keys
    // are handled.
    setFocusProxy(m_window);
    // The status bar is looked up for each text and not kept, so the sink copes with there being
    // none. An empty text arrives when the time zone changes.
    m_window->SetCursorTextSink([this](const QString& text) {
        if (tStatusBarText* bar = tStatusBarText::Find()) {
            bar->ShowTimedText(this, text);
        }
    });
    m_window->SetContextMenuHandler([this](const QPoint& screen) { OnContextMenu(screen); });
    m_tools = std::make_unique<tTimeLineToolSet>(*m_window, m_mainFrame.GetFrameToolMode(),
                                                 [this] { OpenSelection(); });
    m_window->SetToolSet(m_tools.get());
    // The hooks come last: from here on the main frame can call in, and the window and tools have
    // to be in place.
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
    // A second call returns here, so the base class's teardown runs once.
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    m_hooks.reset();
    if (m_window != nullptr) {
        const plat::WaitCursor wait;
        m_window->SetToolSet(nullptr);
        // Stop drops the model with its bars, but the window widget lives on until the destructor,
        // so m_window is still set after this.
        m_window->Stop();
    }
    m_tools.reset();
    CVelmorView::OnDestroyView();
}

void CTimeLineView::InstallHooks()
{
    // The set is filled in a local and handed to the main frame's slot in one step; m_hooks holds
    // it there until it is reset. The functions look at m_window when they are called, not when
    // they are installed.
    tTimeLineHooks hooks;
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
    m_hooks.emplace(m_hookSlot, std::move(hooks));
}

tFeature* CTimeLineView::SelectedFeature() const
{
    tMapDocument* document = GetDocument();
    return document != nullptr ? document->GetSelectionManager().GetSelectedFeature() : nullptr;
}

QString CTimeLineView::SelectedTypeName() const
{
    return SelectedTypeMenuName(SelectedFeature());
}

std::unique_ptr<QMenu> CTimeLineView::MakeContextMenu()
{
    // Worked out once as the menu is built and captured by value, so the items of one menu are
    // judged by the same selection.
    const bool selected = HasTimeRange() && SelectedFeature() != nullptr;
    return BuildContextMenu(kContextMenu, [selected](unsigned id) {
        tContextItem shown;
        const bool selectionItem = id == cmd::ID_DELETE_VERTEX || id == cmd::ID_DELETE_SELECTION
                                   || id == cmd::ID_SELECTION_STYLE
                                   || id == cmd::ID_SELECTION_PROPERTIES;
        if (selectionItem && !selected) {
            shown.shown = false;  // without a selection: the zoom and centre commands only
            return shown;
        }
        // A bar has no positions to pick: a separator stands for Delete Vertex.
        shown.separatorBefore = id == cmd::ID_DELETE_VERTEX || id == cmd::ID_SELECTION_STYLE;
        shown.shown = id != cmd::ID_DELETE_VERTEX;
        return shown;
    });
}

void CTimeLineView::OnContextMenu(const QPoint& screen)
{
    // The menu is passed as a function that makes it, and the chosen id goes through the main
    // frame's routing instead of straight to the handlers bound below.
    RunContextMenu(
        screen, m_mainFrame.GetOwnerWidget(), [this] { return MakeContextMenu(); },
        [this](unsigned id) { (void)m_mainFrame.RouteFrameCommand(id); });
}

void CTimeLineView::BindCommands()
{
    const auto hasRange = [this](plat::ui::CmdUI& ui) {
        ui.Enable(HasTimeRange());
    };
    OnCommand(cmd::ID_ZOOM_IN_HERE, [this] {
        if (m_window != nullptr) {
            // A factor of 2.0 doubles the scale and so halves the time in view, and the clicked
            // time moves to the middle; 0.5 below doubles the time in view.
            m_window->ZoomAbout(m_window->GetRightClickPoint().x(), 2.0);
        }
    });
    OnUpdateCommand(cmd::ID_ZOOM_IN_HERE, hasRange);
    OnCommand(cmd::ID_ZOOM_OUT_HERE, [this] {
        if (m_window != nullptr) {
            m_window->ZoomAbout(m_window->GetRightClickPoint().x(), 0.5);
        }
    });
    OnUpdateCommand(cmd::ID_ZOOM_OUT_HERE, hasRange);
    OnCommand(cmd::ID_CENTRE_HERE, [this] {
        if (m_window != nullptr) {
            // Brings the clicked time to the middle. In a window 800 pixels wide, a click at 600
            // gives 400 - 600 = -200, which moves the view's start 200 pixels later, so that time
            // lands at 400.
            m_window->ScrollByPixels(m_window->GetClientSize().width() / 2
                                     - m_window->GetRightClickPoint().x());
        }
    });
    OnUpdateCommand(cmd::ID_CENTRE_HERE, hasRange);
    OnCommand(cmd::ID_DELETE_VERTEX, [] {});
    OnUpdateCommand(cmd::ID_DELETE_VERTEX, [this](plat::ui::CmdUI& ui) {
        const tMapDocument* document = GetDocument();
        ui.Enable(HasTimeRange() && document != nullptr
                  && document->GetSelectionManager().GetSelectedVertexIndex() != -1);
    });
    OnCommand(cmd::ID_DELETE_SELECTION, [this] { DeleteSelection(); });
    OnUpdateCommand(cmd::ID_DELETE_SELECTION, [this](plat::ui::CmdUI& ui) {
        // A file opened read-only keeps its features (a selection implies
        // the document).
        ui.Enable(HasTimeRange() && SelectedFeature() != nullptr
                  && GetDocument()->GetFeatureManager().GetDataFile().GetAccessMode() != 0);
    });
    OnCommand(cmd::ID_SELECTION_STYLE, [this] { EditSelectionStyle(); });
    OnUpdateCommand(cmd::ID_SELECTION_STYLE, [this](plat::ui::CmdUI& ui) {
        const tFeature* feature = SelectedFeature();
        // Enable comes before the null test, so without a feature the item is still disabled and
        // keeps its text.
        ui.Enable(HasTimeRange() && feature != nullptr);
        if (feature == nullptr) {
            return;
        }
        // Points, lines and areas put the name of their type before the resource text; a note and
        // a run have a complete text of their own.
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
            ui.SetText(QString());
            break;
        }
    });
    OnCommand(cmd::ID_SELECTION_PROPERTIES, [this] { OpenSelection(); });
    OnUpdateCommand(cmd::ID_SELECTION_PROPERTIES, [this](plat::ui::CmdUI& ui) {
        const tFeature* feature = SelectedFeature();
        ui.Enable(HasTimeRange() && feature != nullptr);
        if (feature == nullptr) {
            return;
        }
        // The range test below takes in each kind numbered from kPoint to kArea, so a new kind
        // numbered between them would show its type name here.
        const std::int32_t kind = feature->GetKind();
        QString text;
        if (kind == tFeature::kNote) {
            text = LoadResString(kNoteText);
        } else if (kind >= tFeature::kPoint && kind <= tFeature::kArea) {
            text = SelectedTypeName();
        } else if (kind == tFeature::kNotInFeature) {
            text = LoadResString(kRunText);
        } else {
            // Another kind keeps the text the menu gave the item.
            return;
        }
        ui.SetText(text + LoadResString(kPropertiesText));
    });
}

void CTimeLineView::DeleteSelection()
{
    // Read again when the command runs, because the selection may have gone since the menu was
    // built.
    tFeature* feature = SelectedFeature();
    if (feature == nullptr) {
        return;
    }
    const int question =
        feature->GetKind() == tFeature::kNote ? kDeleteNoteQuestion : kDeleteFeatureQuestion;
    if (CMessage::Question(LoadResString(question), &m_mainFrame.GetOwnerWidget()).Show()
        == plat::IDYES) {
        const plat::WaitCursor wait;
        feature->Delete();
    }
}

void CTimeLineView::EditSelectionStyle()
{
    const tFeature* feature = SelectedFeature();
    if (feature == nullptr) {
        return;
    }
    // Needs no null test: SelectedFeature answers a feature only when there is a document.
    tMapDocument* document = GetDocument();
    if (feature->GetKind() == tFeature::kNote) {
        // A note takes the default point style.
        (void)m_mainFrame.RouteFrameCommand(cmd::ID_DEFAULT_POINT_STYLE);
        return;
    }
    if (feature->GetKind() >= tFeature::kPoint && feature->GetKind() <= tFeature::kArea) {
        (void)EditFeatureTypeStyle(&m_mainFrame.GetOwnerWidget(),
                                   document->GetFeatureManager().GetDataFile().GetDataDictionary(),
                                   document->GetSymbology(), *feature);
    }
}

void CTimeLineView::OpenSelection()
{
    // Serves both the Properties command and the tool set. The artist manager is given no feature
    // and finds the selection itself, so the test here keeps it from being asked without one.
    if (SelectedFeature() != nullptr) {
        (void)m_artistManager.OpenSelection();
    }
}
