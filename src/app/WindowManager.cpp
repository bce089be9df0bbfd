#include "app/WindowManager.h"

#include "app/ChildFrames.h"
#include "app/VelmorDoc.h"
#include "app/WindowKinds.h"
#include "core/notify/MapServerClients.h"
#include "gui/VelmorView.h"
#include "gui/WindowPlacements.h"
#include "mapview/BufferedArtistView.h"
#include "mapview/ui/ArtistViewWidget.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiArea>
#include <QWidget>

#include <algorithm>

namespace {

bool IsKind(int kind)
{
    return FindWindowKind(kind) != nullptr;
}

/// Whether the kind is kept as one modeless dialog of its own.
bool IsDialogKind(int kind)
{
    const tWindowKind* row = FindWindowKind(kind);
    return row != nullptr && row->frame == tKindFrame::Dialog;
}

}  // namespace

CWindowManager::CWindowManager(QWidget& mainFrame,
                               QMdiArea& area,
                               std::unique_ptr<CVelmorDoc> document)
    : m_mainFrame(&mainFrame)
    , m_area(&area)
    , m_document(std::move(document))
    , m_entries(GetWindowKinds().size() + 1)
    , m_layout(GetLayoutKinds())
{
    QObject::connect(&area, &QMdiArea::subWindowActivated, &area,
                     [this](QMdiSubWindow* window) { OnFrameActivated(window); });
    m_viewService.emplace(*this);
}

void CWindowManager::OnFrameActivated(QMdiSubWindow* window)
{
    if (window == m_activeFrame) {
        return;
    }
    // A frame that is going is no child frame any more: its view has gone.
    if (auto* previous = dynamic_cast<CMdiChildFrame*>(m_activeFrame.data())) {
        if (tFrameView* view = previous->GetView()) {
            view->OnActivateView(false);
        }
    }
    m_activeFrame = window;
    if (auto* frame = dynamic_cast<CMdiChildFrame*>(window)) {
        if (tFrameView* view = frame->GetView()) {
            view->OnActivateView(true);
        }
    }
}

CWindowManager::~CWindowManager()
{
    DeleteAll();
}

void CWindowManager::DeleteAll()
{
    // The views find no manager that is going.
    m_viewService.reset();
    DestroyWindows();
    for (tEntry& entry : m_entries) {
        entry.dialog.reset();
    }
    m_document.reset();
}

void CWindowManager::SetDocument(std::unique_ptr<CVelmorDoc> document)
{
    m_document = std::move(document);
}

void CWindowManager::DeleteDocument()
{
    m_document.reset();
}

void CWindowManager::RegisterView(int kind, tViewFactory factory, int requiredHeight)
{
    if (!IsKind(kind) || IsDialogKind(kind)) {
        return;
    }
    m_entries[kind].viewFactory = std::move(factory);
    m_entries[kind].requiredHeight = requiredHeight;
}

void CWindowManager::RegisterDialog(int kind, const tDialogFactory& factory)
{
    if (!IsKind(kind) || !IsDialogKind(kind) || !factory) {
        return;
    }
    tEntry& entry = m_entries[kind];
    entry.dialog = factory();
    entry.dialogCreated = false;
    if (entry.dialog) {
        // A tool window of the main frame: it stays above the frame while
        // the user picks points on the map, and the window manager places it.
        entry.dialog->setParent(m_mainFrame,
                                (entry.dialog->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
        // The frame deletes its children when it goes first; the entry then
        // holds nothing. A dialog replaced by another goes by the entry's
        // own hand and leaves the new one.
        const QDialog* const made = entry.dialog.get();
        QObject::connect(made, &QObject::destroyed, m_mainFrame, [this, kind, made] {
            if (m_entries[kind].dialog.get() == made) {
                static_cast<void>(m_entries[kind].dialog.release());
            }
        });
        // The dialog's own close takes its window away; the object stays.
        QObject::connect(entry.dialog.get(), &QDialog::finished, entry.dialog.get(), [this, kind] {
            RememberPlacement(kind);
            m_entries[kind].dialogCreated = false;
        });
    }
}

bool CWindowManager::HasFactory(int kind) const
{
    if (!IsKind(kind)) {
        return false;
    }
    const tEntry& entry = m_entries[kind];
    return IsDialogKind(kind) ? entry.dialog != nullptr : static_cast<bool>(entry.viewFactory);
}

bool CWindowManager::Open(int kind, int show)
{
    plat::AssertUiThread();
    if (!HasFactory(kind) || !m_area) {
        return false;
    }
    tEntry& entry = m_entries[kind];
    if (IsDialogKind(kind)) {
        if (entry.dialogCreated) {
            entry.dialog->setFocus();
        } else {
            entry.dialogCreated = true;
            PlaceWindow(kind, entry.dialog.get());
            if (show == 1) {
                entry.dialog->show();
            }
        }
    } else if (entry.frame) {
        Activate(*entry.frame);
    } else {
        std::unique_ptr<CVelmorView> view = entry.viewFactory();
        if (!view) {
            return false;
        }
        std::unique_ptr<CMdiChildFrame> made = MakeFrame(kind);
        CMdiChildFrame* frame = made.get();
        view->Attach(*this, kind, m_document.get());
        CVelmorView* const shown = view.get();
        frame->SetView(view.release());
        m_area->addSubWindow(made.release());
        entry.frame = frame;
        if (!shown->OnCreate()) {
            entry.frame = nullptr;
            frame->Destroy();
            return false;
        }
        shown->OnInitialUpdate();
        frame->show();
        FitPlacedFrame(*frame);
        Activate(*frame);
    }
    m_layout.SetWasOpen(kind, true);
    return true;
}

namespace {

/// Lets every layout change that waits in the queue reach the frame. A
/// change climbs one widget a turn (each layout asks its parent's next), so
/// as many turns as the frame's widgets lie deep carry it all the way up.
void SettleLayouts(const QWidget& frame)
{
    int deepest = 0;
    for (const QWidget* child : frame.findChildren<QWidget*>()) {
        int depth = 0;
        for (const QWidget* up = child; up != &frame && up != nullptr; up = up->parentWidget()) {
            ++depth;
        }
        deepest = std::max(deepest, depth);
    }
    // One turn more for a widget that answers a change with one of its own.
    for (int turn = 0; turn <= deepest + 1; ++turn) {
        // event-pumps: the layouts' own requests alone, no message or close
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

}  // namespace

void CWindowManager::FitPlacedFrame(CMdiChildFrame& frame)
{
    // The layouts settle first (a page shown for the selection, a tab that
    // keeps its tallest height): the sizes asked for are the form's own.
    SettleLayouts(frame);
    // Shown in the area, the frame knows its own title bar and borders.
    frame.RefitToView();
    if (frame.isMaximized() || frame.isMinimized()) {
        return;
    }
    const QSize least = frame.GetOpeningSize();
    if (frame.width() < least.width() || frame.height() < least.height()) {
        frame.resize(frame.size().expandedTo(least));
    }
    // A window with a form lies inside the client area, its form whole.
    if (dynamic_cast<CToolFrameWnd*>(&frame) != nullptr) {
        KeepChildInside(frame);
    }
}

void CWindowManager::Activate(CMdiChildFrame& frame)
{
    if (frame.isMinimized()) {
        frame.showNormal();
    }
    m_area->setActiveSubWindow(&frame);
    frame.setFocus();
}

bool CWindowManager::Close(int kind)
{
    plat::AssertUiThread();
    if (!IsKind(kind)) {
        return true;
    }
    tEntry& entry = m_entries[kind];
    if (IsDialogKind(kind)) {
        if (entry.dialog && entry.dialogCreated) {
            RememberPlacement(kind);
            entry.dialogCreated = false;
            entry.dialog->hide();
        }
        return true;
    }
    if (entry.frame) {
        CMdiChildFrame* frame = entry.frame;
        entry.frame = nullptr;
        frame->Destroy();
    }
    return true;
}

void CWindowManager::Toggle(int kind)
{
    if (IsOpen(kind)) {
        (void)Close(kind);
    } else {
        (void)Open(kind, 1);
    }
}

bool CWindowManager::IsOpen(int kind) const
{
    if (!IsKind(kind)) {
        return false;
    }
    const tEntry& entry = m_entries[kind];
    return IsDialogKind(kind) ? entry.dialog && entry.dialogCreated : !entry.frame.isNull();
}

QWidget* CWindowManager::GetWindow(int kind) const
{
    if (kind == 0) {
        return m_area ? m_mainFrame : nullptr;
    }
    if (!IsKind(kind)) {
        return nullptr;
    }
    const tEntry& entry = m_entries[kind];
    if (IsDialogKind(kind)) {
        return entry.dialog.get();
    }
    return entry.frame;
}

CVelmorView* CWindowManager::GetView(int kind) const
{
    if (!IsKind(kind) || !m_entries[kind].frame) {
        return nullptr;
    }
    return dynamic_cast<CVelmorView*>(m_entries[kind].frame->GetView());
}

CVelmorView* CWindowManager::GetActiveView() const
{
    const int kind = GetActiveKind();
    return kind == kNoKind ? nullptr : GetView(kind);
}

int CWindowManager::GetActiveKind() const
{
    int kind = kNoKind;
    if (m_area && KindOfWindow(m_area->currentSubWindow(), kind)) {
        return kind;
    }
    return kNoKind;
}

bool CWindowManager::KindOfWindow(const QWidget* window, int& kind) const
{
    if (window == nullptr) {
        return false;
    }
    for (int candidate = 1; candidate <= GetLastKind(); ++candidate) {
        if (m_entries[candidate].frame && m_entries[candidate].frame.data() == window) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

void CWindowManager::PlaceWindow(int kind, QWidget* window)
{
    if (window == nullptr) {
        window = GetWindow(kind);
    }
    if (window == nullptr || (kind != 0 && !IsKind(kind))) {
        return;
    }
    const tWindowPlacement& placement = m_layout.GetPlacement(kind);
    ApplyWindowPlacement(*window, kind, placement, IsDialogKind(kind));
    // A Map or Time Line that has no placement of its own yet: half the
    // client area each, the Map the upper half, the Time Line at the bottom.
    // A run that never opened them saved the default placement, and the
    // Time Line's height is always the one its view needs when read back:
    // its height tells nothing.
    const tWindowPlacement never;
    const bool stored = placement.left != never.left || placement.top != never.top
                        || placement.width != never.width
                        || (kind != kTimeLine && placement.height != never.height);
    if (!stored && (kind == kMap || kind == kTimeLine) && m_area && !window->isWindow()) {
        const QSize client = m_area->viewport()->size();
        const int half = client.height() / 2;
        window->setGeometry(0, kind == kMap ? 0 : half, client.width(),
                            kind == kMap ? half : client.height() - half);
        if (kind == kTimeLine) {
            // Its height is the one its view needs.
            window->move(0, std::max(half, client.height() - window->height()));
        }
    }
}

void CWindowManager::RememberPlacement(int kind)
{
    if (IsKind(kind)) {
        tEntry& entry = m_entries[kind];
        if (IsDialogKind(kind)) {
            if (entry.dialog) {
                m_layout.SetPlacement(kind, ReadWindowPlacement(*entry.dialog));
            }
        } else if (entry.frame) {
            m_layout.SetPlacement(kind, ReadWindowPlacement(*entry.frame));
            entry.frame = nullptr;
        }
        return;
    }
    if (kind != 0 || !m_area) {
        return;
    }
    m_layout.SetPlacement(0, ReadWindowPlacement(*m_mainFrame));
    // From the active child down the stacking order.
    std::vector<int> stacking;
    if (m_area) {
        QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::StackingOrder);
        std::reverse(windows.begin(), windows.end());
        if (QMdiSubWindow* active = m_area->currentSubWindow()) {
            windows.removeAll(active);
            windows.prepend(active);
        }
        for (const QMdiSubWindow* window : windows) {
            int windowKind = 0;
            stacking.push_back(KindOfWindow(window, windowKind) ? windowKind : 0);
        }
    }
    m_layout.RecordOpenWindows(stacking);
}

void CWindowManager::ReopenWindows()
{
    for (const int kind : m_layout.GetSequence()) {
        if (kind >= 1 && kind <= tWindowLayout::kLastReopenedKind) {
            (void)Open(kind, 1);
        }
    }
    const int active = m_layout.GetActiveKind();
    if (active != 0 && IsKind(active) && m_entries[active].frame && m_area) {
        m_area->setActiveSubWindow(m_entries[active].frame);
    }
}

void CWindowManager::ActivateNext(int from, bool forward)
{
    const std::optional<int> next = m_layout.NextShownKind(from, forward, [this](int kind) {
        const QWidget* window = IsOpen(kind) ? GetWindow(kind) : nullptr;
        return window != nullptr && window->isVisible();
    });
    if (next) {
        (void)Open(*next, 1);
    }
}

void CWindowManager::RedrawAll()
{
    if (tInternetBackgrounds* backgrounds = plat::Services::Find<tInternetBackgrounds>()) {
        backgrounds->RefreshInternetBackgrounds();
    }
    for (int kind = 1; kind <= GetLastKind(); ++kind) {
        QWidget* window = IsOpen(kind) ? GetWindow(kind) : nullptr;
        if (window != nullptr && !window->isMinimized()) {
            // The frame with its children, the background erased; the
            // pictures of the artist views are erased and drawn anew.
            window->update();
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (auto* artists = dynamic_cast<CArtistViewWidget*>(child)) {
                    if (auto* buffered = dynamic_cast<tBufferedArtistView*>(&artists->GetView())) {
                        buffered->MarkAllPending();
                    }
                    artists->GetView().InvalidateView();
                }
                child->update();
            }
        }
    }
}

void CWindowManager::DestroyWindows()
{
    // The layout's own count: this runs from the destructor too, where a
    // virtual call would not reach an override.
    for (int kind = 1; kind <= m_layout.GetLastKind(); ++kind) {
        tEntry& entry = m_entries[kind];
        if (entry.frame) {
            CMdiChildFrame* frame = entry.frame;
            frame->Destroy();
            entry.frame = nullptr;
        }
        if (entry.dialog && entry.dialogCreated) {
            CWindowManager::RememberPlacement(kind);
            entry.dialog->hide();
            entry.dialogCreated = false;
        }
    }
}

void CWindowManager::LoadLayout(const CtRegistry& registry)
{
    const tWindowPlacement current =
        m_area ? ReadWindowPlacement(*m_mainFrame) : tWindowPlacement();
    m_layout.Load(registry, current, m_entries[kTimeLine].requiredHeight);
}

bool CWindowManager::SaveLayout(CtRegistry& registry) const
{
    return m_layout.Save(registry);
}

std::unique_ptr<CMdiChildFrame> CWindowManager::MakeFrame(int kind) const
{
    // Every kind 1..14 has its row (the table is checked as it compiles).
    const tWindowKind* row = FindWindowKind(kind);
    switch (row->frame) {
    case tKindFrame::Child:
        return std::make_unique<CChildFrameWnd>(*row);
    case tKindFrame::FixedHeight:
        return std::make_unique<CTimeLineChildFrameWnd>(*row);
    case tKindFrame::ResizableTool:
        return std::make_unique<CResizableToolFrameWnd>(*row);
    case tKindFrame::Tool:
    case tKindFrame::Dialog:
        break;
    }
    return std::make_unique<CToolFrameWnd>(*row);
}
