/*
 * Turns the left button's gestures on the time line into selecting, zooming and scrolling.
 * tTimeLineToolSet picks the current tool from the tool mode and passes a gesture on only while
 * both the mode and a shown time range allow it. The tool that receives the press stays the active
 * one for the drags and the release that follow. A tool holds the pointer between Capture and
 * Release; the rectangle tools also keep a feedback frame that they invalidate as it changes, for
 * DrawFeedback to paint over the picture.
 */
#include "views/ui/timeline/TimeLineTools.h"

#include "core/settings/ToolModeState.h"
#include "views/timeline/TimeLineModel.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <utility>

// --- tTimeLineTool

tTimeLineTool::tTimeLineTool(CTimeLineWindow& window)
    : m_window(window)
{}

tTimeLineTool::~tTimeLineTool()
{
    if (m_capturing) {
        m_window.SetPointerCapture(false);
    }
}

void tTimeLineTool::OnSetCursor()
{
    m_window.SetToolCursor(GetCursor());
}

void tTimeLineTool::Cancel()
{
    // Does nothing without a capture, so the tool set can cancel the current tool at any time,
    // gesture or not.
    if (m_capturing) {
        Release();
    }
}

void tTimeLineTool::Capture()
{
    m_window.SetPointerCapture(true);
    OnSetCursor();
    m_capturing = true;
}

void tTimeLineTool::Release()
{
    m_capturing = false;
    m_window.SetPointerCapture(false);
}

// --- tTimeRectTool

bool tTimeRectTool::IsSmall(const QRect& rect)
{
    const QRect r = Normalised(rect);
    // One short side is enough: a frame 200 pixels wide and 3 high is small.
    return r.width() < kSmall || r.height() < kSmall;
}

QRect tTimeRectTool::Normalised(const QRect& corners)
{
    // Corners as (left, top) and (right, bottom) pixels; the right and
    // bottom edges are outside, as in a window rectangle.
    const int left = std::min(corners.left(), corners.right());
    const int right = std::max(corners.left(), corners.right());
    const int top = std::min(corners.top(), corners.bottom());
    const int bottom = std::max(corners.top(), corners.bottom());
    // The size is a plain difference, unlike the inclusive width that QRect gives for two corner
    // points: corners at x 10 and 60 make a width of 50, not 51.
    return {left, top, right - left, bottom - top};
}

void tTimeRectTool::SetRect(const QRect& rect)
{
    // The old place is invalidated as well as the new one, or a moving frame would leave its dots
    // behind.
    if (m_shown) {
        Invalidate(m_rect);
    }
    m_rect = rect;
    m_shown = true;
    Invalidate(m_rect);
}

void tTimeRectTool::HideRect()
{
    if (m_shown) {
        // The flag goes down before the repaint is asked for, so that paint no longer draws the
        // frame.
        m_shown = false;
        Invalidate(m_rect);
    }
}

void tTimeRectTool::Cancel()
{
    HideRect();
    tTimeLineTool::Cancel();
}

void tTimeRectTool::Invalidate(const QRect& corners) const
{
    const QRect r = Normalised(corners);
    // The same test as in DrawFeedback: a small frame was never painted, so there is nothing to
    // refresh.
    if (!IsSmall(corners)) {
        Window().InvalidateOverlay(r);
    }
}

void tTimeRectTool::DrawFeedback(QPainter& painter) const
{
    if (!m_shown || IsSmall(m_rect)) {
        return;
    }
    // A dotted focus frame, every other pixel inverted.
    const QRect r = Normalised(m_rect);
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The dots follow the parity of the client position, not of the frame, so the pattern stays in
    // place while the frame moves.
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) {
            painter.fillRect(x, y, 1, 1, Qt::white);
        }
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        dot(x, bottom);
    }
    // The rows above already hold the corners. Painting a corner a second time would invert it
    // back and lose the dot.
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        dot(right, y);
    }
    painter.restore();
}

// --- tTimeSelectTool

tTimeSelectTool::tTimeSelectTool(CTimeLineWindow& window, std::function<void()> openSelection)
    : tTimeLineTool(window)
    , m_openSelection(std::move(openSelection))
{}

void tTimeSelectTool::OnButtonDown(int x, int y)
{
    Capture();
    if (tTimeLineModel* model = Window().GetModel(); model != nullptr && Window().HasTimeRange()) {
        model->SelectAt(x, y);
    }
    // Selection is complete at the press, so the pointer is not kept for the release.
    Release();
}

void tTimeSelectTool::OnDoubleClick(int /*x*/, int /*y*/)
{
    Capture();
    if (m_openSelection) {
        m_openSelection();
    }
    Release();
}

// --- tTimeZoomTool

tTimeZoomTool::tTimeZoomTool(CTimeLineWindow& window, bool zoomIn)
    : tTimeRectTool(window)
    , m_zoomIn(zoomIn)
{}

void tTimeZoomTool::OnButtonDown(int x, int /*y*/)
{
    Capture();
    m_startX = x;
    m_moved = false;
    m_dragged = false;
    // Both corners start at the same point, so the frame is small and stays invisible until the
    // drag is 4 pixels wide.
    SetRect(QRect(QPoint(x, 1), QPoint(x, 1)));
}

void tTimeZoomTool::OnDrag(int x, int /*y*/)
{
    if (x != m_startX) {
        m_moved = true;
    }
    // The frame always reaches down to the last client row; only the horizontal movement of the
    // pointer matters.
    const int bottom = Window().GetClientSize().height() - 1;
    QRect corners = GetRect();
    corners.setRight(x);
    corners.setBottom(bottom);
    SetRect(corners);
    if (!IsSmall(corners)) {
        m_dragged = true;
    }
}

void tTimeZoomTool::OnButtonUp(int x, int y)
{
    // The release point counts as a last drag, in case no move was reported there.
    OnDrag(x, y);
    const QRect corners = GetRect();
    HideRect();
    Release();
    const double width = Window().GetClientSize().width();
    // m_moved stays set once the pointer has left the start column, so dragging out and back is
    // not taken for a click.
    if (!m_moved) {
        Window().ZoomAbout(x, m_zoomIn ? 2.0 : 0.5);
        return;
    }
    if (IsSmall(corners)) {
        return;  // dragged, and back to almost nothing
    }
    const QRect r = Normalised(corners);
    const int middle = r.left() + r.width() / 2;
    const double stretch = r.width();
    // In a window 800 pixels wide, a stretch of 200 gives a factor of 4 when zooming in and 0.25
    // when zooming out. The small test above keeps the divisor at 4 or more.
    Window().ZoomAbout(middle, m_zoomIn ? width / stretch : stretch / width);
}

// --- tTimePanTool

void tTimePanTool::OnButtonDown(int x, int y)
{
    Capture();
    const QSize client = Window().GetClientSize();
    m_start = QPoint(x, y);
    m_last = m_start;
    m_dragged = false;
    SetRect(QRect(QPoint(1, 1), QPoint(client.width() - 1, client.height() - 1)));
}

void tTimePanTool::OnDrag(int x, int y)
{
    // The frame moves by the step since the last event, and only sideways.
    SetRect(GetRect().translated(x - m_last.x(), 0));
    m_last = QPoint(x, y);
    // Once set, this holds until the next press: a drag that returns to its start scrolls by 0
    // instead of centring.
    if (std::abs(m_start.x() - x) > kClickSlack) {
        m_dragged = true;
    }
}

void tTimePanTool::OnButtonUp(int x, int y)
{
    OnDrag(x, y);
    HideRect();
    Release();
    if (m_dragged) {
        // The time grabbed at the press stays under the pointer.
        Window().ScrollByPixels(x - m_start.x());
    } else {
        // Same as dragging the clicked point to the middle: a click at 100 in a window 800 wide
        // scrolls by 300.
        Window().ScrollByPixels(Window().GetClientSize().width() / 2 - x);
    }
}

// --- tTimeLineToolSet

tTimeLineToolSet::tTimeLineToolSet(CTimeLineWindow& window,
                                   tToolModeState& mode,
                                   std::function<void()> openSelection)
    : m_window(window)
    , m_mode(mode)
    , m_select(window, std::move(openSelection))
    , m_zoomIn(window)
    , m_zoomOut(window)
    , m_pan(window)
    , m_idle(window)
    , m_current(&m_select)
{
    // Must come before SetMode, which ends by choosing the cursor from IsEnabled.
    m_rangeShown = window.HasTimeRange();
    SetMode(mode.GetMode());
    m_modeSubscription = mode.SubscribeScoped(this, &tTimeLineToolSet::OnModeEvent);
}

// The subscription is the last member and so is destroyed first, while the tools that a mode event
// would reach still exist.
tTimeLineToolSet::~tTimeLineToolSet() = default;

void tTimeLineToolSet::OnModeEvent(std::int32_t /*previous*/, std::int32_t mode)
{
    SetMode(mode);
}

void tTimeLineToolSet::SetMode(int mode)
{
    // The old tool is cancelled while it is still current, so its frame and its capture go with
    // it.
    m_current->Cancel();
    // A gesture under way ends with the mode: its release goes nowhere.
    m_active = nullptr;
    switch (mode) {
    case tToolModeState::kSelect:
        m_current = &m_select;
        m_modeEnabled = true;
        break;
    case tToolModeState::kZoomIn:
        m_current = &m_zoomIn;
        m_modeEnabled = true;
        break;
    case tToolModeState::kZoomOut:
        m_current = &m_zoomOut;
        m_modeEnabled = true;
        break;
    case tToolModeState::kPan:
        m_current = &m_pan;
        m_modeEnabled = true;
        break;
    // The select tool only fills the place here; with the mode disabled it gets no events and the
    // arrow is shown.
    case tToolModeState::kMeasure:
        m_current = &m_select;
        m_modeEnabled = false;
        break;
    case tToolModeState::kDeleteInRectangle:
        m_current = &m_idle;
        m_modeEnabled = true;
        break;
    // An unknown mode keeps the previous tool and its usability, though a gesture under way has
    // ended.
    default:
        break;
    }
    SetCursor();
}

void tTimeLineToolSet::SetEnabled(bool enabled)
{
    if (!enabled) {
        m_current->Cancel();
        m_active = nullptr;
    }
    m_rangeShown = enabled;
    SetCursor();
}

void tTimeLineToolSet::SetCursor()
{
    if (IsEnabled()) {
        m_current->OnSetCursor();
    } else {
        m_window.SetToolCursor(0);
    }
}

void tTimeLineToolSet::OnButtonDown(const QPoint& client)
{
    if (!IsEnabled()) {
        return;
    }
    m_active = m_current;
    m_active->OnButtonDown(client.x(), client.y());
}

void tTimeLineToolSet::OnDoubleClick(const QPoint& client)
{
    if (!IsEnabled()) {
        return;
    }
    m_active = m_current;
    m_active->OnDoubleClick(client.x(), client.y());
}

void tTimeLineToolSet::OnButtonUp(const QPoint& client)
{
    if (!IsEnabled() || m_active == nullptr) {
        return;
    }
    // Cleared before the call, so the tool handles the release with no gesture pending in the set.
    tTimeLineTool* tool = std::exchange(m_active, nullptr);
    tool->OnButtonUp(client.x(), client.y());
}

void tTimeLineToolSet::OnMove(const QPoint& client, bool buttonDown)
{
    // Without a press there is no active tool, so plain hovering reaches none.
    if (!IsEnabled() || m_active == nullptr) {
        return;
    }
    if (buttonDown) {
        m_active->OnDrag(client.x(), client.y());
    }
    m_active->OnMove(client.x(), client.y());
}

void tTimeLineToolSet::DrawFeedback(QPainter& painter) const
{
    m_current->DrawFeedback(painter);
}
