#include "app/ChildFrames.h"

#include "core/messages/ResString.h"
#include "gui/ToolBarIcons.h"
#include "gui/VelmorView.h"
#include "gui/WindowPlacements.h"
#include "platform/ui/Help.h"
#include "platform/user/Messages.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPalette>
#include <QStyle>

namespace {

constexpr Qt::WindowFlags kChildFlags = Qt::SubWindow | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

unsigned MergeTitleMessage()
{
    static const unsigned message =
        plat::RegisterWindowMessage(QStringLiteral("VelmorMergeFrameTitle"));
    return message;
}

/// The window title of a kind: its string up to the first newline.
QString TitleOf(int resourceId)
{
    return LoadResString(resourceId).section(u'\n', 0, 0);
}

}  // namespace

CMdiChildFrame::CMdiChildFrame(const tWindowKind& kind, Qt::WindowFlags removed)
{
    setWindowFlags(kChildFlags & ~removed);
    setWindowTitle(TitleOf(kind.titleId));
    // The window's page of the help is its title string's.
    plat::ui::SetHelpId(*this, static_cast<unsigned>(kind.titleId));
    const QIcon icon = MakeCommandIcon(kind.command);
    if (!icon.isNull()) {
        setWindowIcon(icon);
    }
    setAttribute(Qt::WA_DeleteOnClose);
    Messages().On(MergeTitleMessage(), [this](quintptr, qintptr) {
        m_mergePosted = false;
        MergeTitle();
        return 0;
    });
}

CMdiChildFrame::~CMdiChildFrame() = default;

bool CMdiChildFrame::event(QEvent* event)
{
    const bool handled = Window::event(event);
    // A maximised frame's title shows in the main window's title, but the
    // area resizes a maximised frame as a normal one (Qt lifts the state
    // for the length of the resize): a title the view sets meanwhile, as
    // the Map's caption with its ground width, would stay out of the main
    // window's title until the next change. Merged once the resize is over.
    if (event->type() == QEvent::WindowTitleChange && maximizedButtonsWidget() == nullptr
        && !m_mergePosted) {
        m_mergePosted = plat::PostMessage(this, MergeTitleMessage());
    }
    return handled;
}

void CMdiChildFrame::MergeTitle()
{
    if (!isMaximized() || maximizedButtonsWidget() == nullptr) {
        return;
    }
    // The title as it is, handed to the frame again: the base class merges
    // it into the main window's title.
    QEvent again(QEvent::WindowTitleChange);
    (void)Window::event(&again);
}

void CMdiChildFrame::SetView(tFrameView* view)
{
    setWidget(view != nullptr ? &view->GetFrameViewWidget() : nullptr);
}

void CMdiChildFrame::RefitToView()
{
    if (tFrameView* view = GetView()) {
        FitToView(*view);
    }
}

QSize CMdiChildFrame::GetOpeningSize() const
{
    return minimumSizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
}

tFrameView* CMdiChildFrame::GetView() const
{
    return dynamic_cast<tFrameView*>(widget());
}

void CMdiChildFrame::AppendCommandRoute(std::vector<CommandTarget*>& route)
{
    if (tFrameView* view = GetView()) {
        view->AppendViewCommandRoute(route);
    }
    route.push_back(this);
}

void CMdiChildFrame::Destroy()
{
    m_destroying = true;
    if (tFrameView* view = GetView()) {
        view->OnDestroyView();
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
    hide();
    delete this;
}

void CMdiChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_destroying && !QueryClose()) {
        event->ignore();
        return;
    }
    if (tFrameView* view = GetView()) {
        view->OnDestroyView();
    }
    QMdiSubWindow::closeEvent(event);
}

CChildFrameWnd::CChildFrameWnd(const tWindowKind& kind, Qt::WindowFlags removed)
    : CMdiChildFrame(kind, removed)
{}

CTimeLineChildFrameWnd::CTimeLineChildFrameWnd(const tWindowKind& kind)
    : CChildFrameWnd(kind, Qt::WindowMaximizeButtonHint)
{}

void CTimeLineChildFrameWnd::SetView(tFrameView* view)
{
    CChildFrameWnd::SetView(view);
    if (view != nullptr && view->GetRequiredFrameHeight() > 0) {
        // Only the width can change: no vertical sizing at the edges.
        setFixedHeight(view->GetRequiredFrameHeight());
    }
}

CToolFrameWnd::CToolFrameWnd(const tWindowKind& kind)
    : CToolFrameWnd(kind, {})
{}

CToolFrameWnd::CToolFrameWnd(const tWindowKind& kind, Qt::WindowFlags removed)
    : CMdiChildFrame(kind, Qt::WindowMaximizeButtonHint | removed)
{
    // The button face behind the view.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
}

void CToolFrameWnd::SetView(tFrameView* view)
{
    CMdiChildFrame::SetView(view);
    if (view != nullptr) {
        // The button face shows through the view.
        view->GetFrameViewWidget().setAutoFillBackground(false);
        FitToView(*view);
    }
}

void CToolFrameWnd::FitToView(tFrameView& /*view*/)
{
    // No sizing border: the size the view asks for.
    adjustSize();
    setFixedSize(sizeHint());
}

void CToolFrameWnd::changeEvent(QEvent* event)
{
    CMdiChildFrame::changeEvent(event);
    // Activation never maximises a tool window (a maximised neighbour would).
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        showNormal();
    }
}

CResizableToolFrameWnd::CResizableToolFrameWnd(const tWindowKind& kind)
    : CToolFrameWnd(kind, {})
{}

void CResizableToolFrameWnd::FitToView(tFrameView& view)
{
    QSize minimum = minimumSize();
    QSize maximum = maximumSize();
    view.GetFrameLimits(minimum, maximum);
    setMinimumSize(minimum);
    setMaximumSize(maximum);
    m_viewHint = view.GetFrameViewWidget().sizeHint();
}

bool CResizableToolFrameWnd::event(QEvent* event)
{
    const bool handled = CToolFrameWnd::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        FollowView();
    }
    return handled;
}

void CResizableToolFrameWnd::FollowView()
{
    tFrameView* view = GetView();
    if (view == nullptr || !isVisible() || isMinimized() || isMaximized()) {
        return;
    }
    const QSize before = m_viewHint;
    const QSize hint = view->GetFrameViewWidget().sizeHint();
    m_viewHint = hint;
    const QSize grown = before.isValid() ? (hint - before).expandedTo(QSize(0, 0)) : QSize(0, 0);
    if (grown.isNull()) {
        return;
    }
    resize((size() + grown).boundedTo(maximumSize()));
    KeepChildInside(*this);
}

QSize CResizableToolFrameWnd::GetOpeningSize() const
{
    return CToolFrameWnd::GetOpeningSize().expandedTo(sizeHint()).boundedTo(maximumSize());
}

bool CResizableToolFrameWnd::QueryClose()
{
    tFrameView* view = GetView();
    return view != nullptr && view->QueryCloseFrame();
}
