/*
 * Turns presses, drags and releases on the map window into selecting, zooming, panning and
 * deleting. BeginCapture starts a gesture and clears the moved flag; EndCapture ends only the
 * capture, so a release can still tell a drag from a click. Dragging does not paint: ShowTracker
 * invalidates the outline's edges, and the repaint draws them through DrawFeedback while the
 * gesture lasts. On release the zoom and pan tools work out a rectangle in window pixels and hand
 * it to the view, and the other tools pass an area to the artist manager.
 */
#include "mapview/MapTools.h"

#include "mapview/ArtistManagerBase.h"
#include "mapview/ArtistView.h"
#include "mapview/XorStrokes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

/// The client rectangle's width, height and integer centre.
struct tClient
{
    explicit tClient(const tArtistView& view)
    {
        const QSize size = view.GetWindow().GetClientSize();
        w = size.width();
        h = size.height();
        cx = w / 2;
        cy = h / 2;
    }
    int w = 0;
    int h = 0;
    int cx = 0;
    int cy = 0;
};

/// The middle of two pixel coordinates, rounded towards zero as the
/// zoom steps take it.
double IntegerCentre(int a, int b)
{
    const int middle = (a + b) / 2;
    return middle;
}

/// The device rectangle of a centre and half sizes.
tExtents DeviceRect(double cx, double cy, double hx, double hy)
{
    tExtents rect;
    rect.Set(cx - hx, cy - hy, cx + hx, cy + hy);
    return rect;
}

plat::RECT Normalised(const plat::RECT& rect)
{
    // A drag up or to the left puts right before left or bottom before top; this sorts them.
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
            std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
}

/// What the whole window shows now, in world coordinates about its own
/// centre (the model-to-world matrix is set to it).
tExtents CurrentWorld(tArtistView& view)
{
    // The extents are read first because their centre sets the model transform, and GetWorld must
    // come after that call to match it.
    const tExtents shown = view.GetViewExtents();
    view.SetModelTransform(shown.Centre());
    return tArtistView::TransformExtents(shown, view.GetViewport().GetWorld());
}

}  // namespace

QRect TrackerPixels(const plat::RECT& rect)
{
    // QRect takes a width and a height, so right and bottom are not covered: left 10 and right 30
    // give the 20 columns 10 to 29.
    const plat::RECT r = Normalised(rect);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// --- tMapTool

tMapTool::tMapTool(tArtistView& view)
    : m_view(view)
{}

tMapTool::~tMapTool()
{
    // A tool destroyed in the middle of a gesture must not leave the window holding the pointer
    // capture.
    if (m_captured) {
        EndCapture();
    }
}

bool tMapTool::OnSetCursor(std::uint32_t /*window*/,
                           std::uint32_t /*hitTest*/,
                           std::uint32_t /*message*/)
{
    m_view.GetWindow().SetToolCursor(GetCursor());
    return true;
}

void tMapTool::DrawFeedback(plat::DeviceContext& /*dc*/) {}

void tMapTool::OnButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}

void tMapTool::OnButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}

void tMapTool::OnDoubleClick(unsigned flags, int x, int y)
{
    // Unless a tool overrides it, the second press of a double click counts as an ordinary press.
    OnButtonDown(flags, x, y);
}

void tMapTool::OnMove(unsigned /*flags*/, int /*x*/, int /*y*/) {}

void tMapTool::OnDrag(unsigned flags, int x, int y)
{
    OnMove(flags, x, y);
}

void tMapTool::OnTimer(unsigned /*id*/) {}

bool tMapTool::OnKeyDown(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/)
{
    return false;
}

bool tMapTool::OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/)
{
    return false;
}

void tMapTool::Cancel()
{
    if (m_captured) {
        EndCapture();
    }
}

void tMapTool::BeginCapture()
{
    m_view.GetWindow().SetPointerCapture(true);
    (void)OnSetCursor(0, 0, 0);
    // Reset here and not in EndCapture, since the release handlers ask HasMoved after the capture
    // has ended.
    m_moved = false;
    m_captured = true;
}

void tMapTool::EndCapture()
{
    m_captured = false;
    m_view.GetWindow().SetPointerCapture(false);
}

bool tMapTool::IsTinyRect(const plat::RECT& rect) const
{
    // Both sides must exceed their thresholds. With thresholds of 4, a rectangle of 50 by 3 is
    // still tiny and one of 50 by 5 is not.
    return !(std::abs(rect.right - rect.left) > tArtistView::DragThresholdX()
             && std::abs(rect.bottom - rect.top) > tArtistView::DragThresholdY());
}

void tMapTool::DrawTracker(const plat::RECT& rect, plat::DeviceContext& dc) const
{
    // Before the pointer has left the thresholds there is no outline, so a plain click does not
    // flash one.
    if (m_moved) {
        XorDottedFrame(dc, TrackerPixels(rect), tXorColours::FromWindowColour());
    }
}

void tMapTool::ShowTracker(const plat::RECT& rect) const
{
    // Only the four edges are invalidated, not the area inside. The same call serves to remove an
    // old outline and to bring up a new one, depending on what the repaint then draws.
    for (const QRect& edge : FrameEdges(TrackerPixels(rect))) {
        if (!edge.isEmpty()) {
            m_view.GetWindow().InvalidateOverlay(edge);
        }
    }
}

// --- tSelectTool

tSelectTool::tSelectTool(tArtistView& view,
                         tArtistManagerBase& artistManager,
                         std::function<int()> captureDepth)
    : tMapTool(view)
    , m_artistManager(artistManager)
    , m_captureDepth(std::move(captureDepth))
{}

void tSelectTool::OnButtonDown(unsigned /*flags*/, int x, int y)
{
    // Selection happens on the press, and the capture lasts only for this call, so no drag
    // follows.
    BeginCapture();
    ActOnRect(View().PickExtents(x, y));
    EndCapture();
}

void tSelectTool::OnDoubleClick(unsigned /*flags*/, int /*x*/, int /*y*/)
{
    // While a feature is open or paused the double click does not open the selection. Without a
    // depth function the state counts as 0.
    if (m_captureDepth && m_captureDepth() != 0) {
        return;
    }
    BeginCapture();
    ActOnDoubleClick();
    EndCapture();
}

void tSelectTool::ActOnRect(const tExtents& rect)
{
    const bool anyVertex = !m_captureDepth || m_captureDepth() == 0;
    m_artistManager.SelectAt(rect, View(), anyVertex);
}

void tSelectTool::ActOnDoubleClick()
{
    (void)m_artistManager.OpenSelection();
}

// --- tDragRectTool

void tDragRectTool::DrawFeedback(plat::DeviceContext& dc)
{
    if (IsCaptured()) {
        DrawTracker(m_dragRect, dc);
    }
}

void tDragRectTool::OnButtonDown(unsigned /*flags*/, int x, int y)
{
    BeginCapture();
    // Left and top stay at the press as the anchor; OnDrag moves only right and bottom, so the
    // rectangle can be inside out.
    m_dragRect = {x, y, x, y};
}

void tDragRectTool::OnDoubleClick(unsigned flags, int x, int y)
{
    // The qualified call runs this class's press even where a derived tool overrides OnButtonDown.
    tDragRectTool::OnButtonDown(flags, x, y);
}

void tDragRectTool::OnDrag(unsigned /*flags*/, int x, int y)
{
    (void)View().LockUpdateCount();
    // The old rectangle and whether it was visible are kept, so that its edges can be invalidated
    // after the new one is set.
    const plat::RECT before = m_dragRect;
    const bool wasShown = HasMoved();
    m_dragRect.right = x;
    m_dragRect.bottom = y;
    // Once set, the flag stays for the whole gesture, so a frame dragged small again remains a
    // drag.
    if (!HasMoved() && !IsTinyRect(m_dragRect)) {
        SetMoved(true);
    }
    View().UnlockUpdateCount();
    if (wasShown) {
        ShowTracker(before);
    }
    if (HasMoved()) {
        ShowTracker(m_dragRect);
    }
}

void tDragRectTool::Cancel()
{
    // The base call ends the capture, after which DrawFeedback draws nothing, and the repaint of
    // these edges removes the outline.
    if (IsCaptured() && HasMoved()) {
        ShowTracker(m_dragRect);
    }
    tMapTool::Cancel();
}

void tDragRectTool::Release()
{
    // Ended before the edges are invalidated, so that their repaint finds no gesture and leaves
    // the frame out.
    EndCapture();
    if (HasMoved()) {
        ShowTracker(m_dragRect);
    }
}

plat::RECT tDragRectTool::NormalisedRect() const
{
    return Normalised(m_dragRect);
}

// --- tZoomInTool

void tZoomInTool::OnButtonUp(unsigned flags, int x, int y)
{
    // Takes in the release point, which may differ from that of the last drag message.
    OnDrag(flags, x, y);
    Release();
    const tClient c(View());
    tExtents target;
    if (!HasMoved()) {
        // The exchange clears the flag, so the next click zooms as a click. In a window 1000 wide
        // with the pointer at 700, the centre is 500 + 0.3 * 200 = 560 and the target runs from
        // 210 to 910; 700 lies at 0.7 of it, just as it does in the window.
        if (std::exchange(m_wheelStep, false)) {
            // The point under the pointer stays; the scale grows by 1 / 0.7.
            target = DeviceRect(c.cx + 0.3 * (x - c.cx), c.cy + 0.3 * (y - c.cy), 0.35 * c.w,
                                0.35 * c.h);
        } else {
            // Half sizes of a quarter make the target half the window each way, so the scale
            // doubles about the clicked point.
            target = DeviceRect(x, y, 0.25 * c.w, 0.25 * c.h);
        }
    } else {
        // A drag that ended tiny changes nothing, and an empty window would divide by zero below.
        if (IsTinyRect(GetDragRect()) || c.w <= 0 || c.h <= 0) {
            return;
        }
        // The frame, widened to the window's proportions, fills the window.
        const plat::RECT r = NormalisedRect();
        // The larger ratio keeps the whole frame visible: a frame of 200 by 200 in a window of
        // 1000 by 500 gives max(0.2, 0.4) = 0.4 and a target of 400 by 200.
        const double s = std::max(static_cast<double>(r.right - r.left) / c.w,
                                  static_cast<double>(r.bottom - r.top) / c.h);
        target = DeviceRect(IntegerCentre(r.left, r.right), IntegerCentre(r.top, r.bottom),
                            s * c.w * 0.5, s * c.h * 0.5);
    }
    View().OnViewChanged();
    View().ZoomToDeviceRect(target, 0.0);
}

// --- tZoomOutTool

void tZoomOutTool::OnButtonUp(unsigned flags, int x, int y)
{
    OnDrag(flags, x, y);
    Release();
    const tClient c(View());
    if (!HasMoved()) {
        tExtents target;
        // With the pointer at 700 in a window 1000 wide, the centre is 500 - 0.4296 * 200 = 414.08
        // and the target runs from -300.22 to 1128.38; 700 lies at about 0.7001 of it, against 0.7
        // in the window.
        if (std::exchange(m_wheelStep, false)) {
            // The scale shrinks by about 0.7; the point under the pointer
            // stays about where it is.
            target = DeviceRect(c.cx + 0.4296 * (c.cx - x), c.cy + 0.4296 * (c.cy - y),
                                0.7143 * c.w, 0.7143 * c.h);
        } else {
            // The half sizes are the whole window, so the target is twice as wide and high and the
            // scale halves.
            target = DeviceRect(x, y, c.w, c.h);
        }
        View().OnViewChanged();
        View().ZoomToDeviceRect(target, 0.0);
        return;
    }
    if (IsTinyRect(GetDragRect()) || c.w <= 0 || c.h <= 0) {
        return;
    }
    // What the whole window shows now fits into the frame.
    const plat::RECT r = NormalisedRect();
    // The smaller ratio keeps the box inside the frame: a frame of 200 by 200 in a window of 1000
    // by 500 gives min(0.2, 0.4) = 0.2 and a box of 200 by 100.
    const double s = std::min(static_cast<double>(r.right - r.left) / c.w,
                              static_cast<double>(r.bottom - r.top) / c.h);
    const tExtents box = DeviceRect(IntegerCentre(r.left, r.right), IntegerCentre(r.top, r.bottom),
                                    s * c.w * 0.5, s * c.h * 0.5);
    const tExtents view = tArtistView::TransformExtents(box, View().GetDeviceToView());
    View().OnViewChanged();
    const tExtents world = CurrentWorld(View());
    View().SetView(world, view, 0.0);
}

// --- tPanTool

void tPanTool::DrawFeedback(plat::DeviceContext& dc)
{
    if (IsCaptured()) {
        DrawTracker(m_frame, dc);
    }
}

void tPanTool::OnButtonDown(unsigned /*flags*/, int x, int y)
{
    BeginCapture();
    const QSize client = View().GetWindow().GetClientSize();
    // The outline is the whole window, which the drag then shifts without changing its size.
    m_frame = {0, 0, client.width(), client.height()};
    m_start = {x, y};
    m_last = {x, y};
}

void tPanTool::OnDoubleClick(unsigned flags, int x, int y)
{
    tPanTool::OnButtonDown(flags, x, y);
}

void tPanTool::OnDrag(unsigned /*flags*/, int x, int y)
{
    (void)View().LockUpdateCount();
    const plat::RECT before = m_frame;
    const bool wasShown = HasMoved();
    // Each step is measured from the last point, and the steps add up: from 100 over 110 to 130
    // the frame moves 10 and then 20, 30 in all.
    const int dx = x - m_last.x;
    const int dy = y - m_last.y;
    m_frame = {m_frame.left + dx, m_frame.top + dy, m_frame.right + dx, m_frame.bottom + dy};
    m_last = {x, y};
    // One direction is enough here, unlike in IsTinyRect, so a purely horizontal pan counts as a
    // drag.
    if (!HasMoved()
        && (std::abs(x - m_start.x) > tArtistView::DragThresholdX()
            || std::abs(y - m_start.y) > tArtistView::DragThresholdY())) {
        SetMoved(true);
    }
    View().UnlockUpdateCount();
    if (wasShown) {
        ShowTracker(before);
    }
    if (HasMoved()) {
        ShowTracker(m_frame);
    }
}

void tPanTool::OnButtonUp(unsigned flags, int x, int y)
{
    OnDrag(flags, x, y);
    EndCapture();
    if (HasMoved()) {
        ShowTracker(m_frame);
    } else {
        // A click brings the point to the centre of the window.
        const int dx = (m_frame.left + m_frame.right) / 2 - x;
        const int dy = (m_frame.top + m_frame.bottom) / 2 - y;
        // Pressed and released at x = 700 in a window 1000 wide, dx is 500 - 700 = -200; the frame
        // becomes -200 to 800 and the clicked point lands at 500.
        m_frame = {m_frame.left + dx, m_frame.top + dy, m_frame.right + dx, m_frame.bottom + dy};
    }
    View().OnViewChanged();
    const tExtents world = CurrentWorld(View());
    const tExtents view =
        View().DeviceRectToView(m_frame.left, m_frame.top, m_frame.right, m_frame.bottom);
    // What the window shows now is placed into the shifted frame. The frame still has the window's
    // size, so the map moves and keeps its scale.
    View().SetView(world, view, 0.0);
}

void tPanTool::Cancel()
{
    if (IsCaptured() && HasMoved()) {
        // Only the outline goes; the view itself changes on release, so there is nothing to put
        // back.
        ShowTracker(m_frame);
    }
    tMapTool::Cancel();
}

// --- tRectangleDeleteTool

tRectangleDeleteTool::tRectangleDeleteTool(tArtistView& view, tArtistManagerBase& artistManager)
    : tDragRectTool(view)
    , m_artistManager(artistManager)
{}

void tRectangleDeleteTool::OnButtonUp(unsigned flags, int x, int y)
{
    OnDrag(flags, x, y);
    EndCapture();
    tExtents area;
    if (HasMoved()) {
        // A drag that once left the thresholds counts, however small now.
        const plat::RECT& r = GetDragRect();
        area.SetCorners(View().DeviceToModel(r.right, r.bottom),
                        View().DeviceToModel(r.left, r.top));
        // The drag rectangle is used as dragged, so its corners can come in either order.
        area.Normalize(0);
    } else {
        // A click takes the same pick area about the point as the select tool.
        area = View().PickExtents(x, y);
    }
    // The frame stays on the window while the user is asked.
    View().SetPaintFeedback(this);
    ActOnRect(area);
    // Taken out before the edges are invalidated, as their repaint would otherwise draw the frame
    // again.
    View().SetPaintFeedback(nullptr);
    if (HasMoved()) {
        ShowTracker(GetDragRect());
    }
}

void tRectangleDeleteTool::ActOnRect(const tExtents& rect)
{
    m_artistManager.DeleteFeaturesInRect(rect, View());
}

void tRectangleDeleteTool::DrawPaintFeedback(plat::DeviceContext& dc)
{
    // Does not ask for the capture, which has already ended when the view calls this; after a
    // click DrawTracker draws nothing.
    DrawTracker(GetDragRect(), dc);
}
