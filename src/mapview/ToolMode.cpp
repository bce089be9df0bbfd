/*
 * Turns the mouse and key input of an artist view into calls on the one map tool whose gesture is
 * running. A press picks the tool of its button, later events go to that tool, and after each the
 * mode checks whether the tool is still captured; once it is not, the gesture is over. Keys are
 * translated into the same button handlers, at a position read from the key cursor or else from
 * the window's pointer. The drag state and the current tool are set and cleared together, so a
 * state other than 0 means there is a tool to call.
 */
#include "mapview/ToolMode.h"

#include "mapview/ArtistView.h"
#include "mapview/MapTools.h"
#include "mapview/XorStrokes.h"
#include "platform/user/InputMessages.h"

#include <algorithm>

namespace {

constexpr int kLeftGesture = 1;
constexpr int kRightGesture = 2;
/// Pixels the cursor moves for each arrow key.
constexpr int kKeyStep = 3;
/// The mark of a kept keyboard position reaches this far from its point.
constexpr int kMarkReach = 5;

}  // namespace

// --- tKeyCursor

tKeyCursor::tKeyCursor(tArtistView& view)
    : m_view(view)
{}

std::optional<QPoint> tKeyCursor::GetPos() const
{
    if (m_kept) {
        return m_pos;
    }
    return m_view.GetWindow().GetPointerPos();
}

void tKeyCursor::SetPos(const QPoint& client)
{
    // The old mark is measured before the position and the kept flag change, because MarkRect
    // computes from both. Taken later, the old mark's area would never be repainted.
    const QRect before = MarkRect();
    m_pos = client;
    // A move that succeeds also drops a position kept earlier, so the mark disappears and GetPos
    // reads the real pointer again.
    m_kept = !m_view.GetWindow().SetPointerPos(client);
    ShowMarkChange(before);
}

void tKeyCursor::SetMarkShown(bool shown)
{
    const QRect before = MarkRect();
    m_markShown = shown;
    ShowMarkChange(before);
}

QRect tKeyCursor::MarkRect() const
{
    if (!m_kept || !m_markShown) {
        return {};
    }
    // The reach on both sides plus the point itself: at (20, 30) the mark covers x 15 to 25 and y
    // 25 to 35, 11 pixels each way.
    return {m_pos.x() - kMarkReach, m_pos.y() - kMarkReach, 2 * kMarkReach + 1, 2 * kMarkReach + 1};
}

void tKeyCursor::ShowMarkChange(const QRect& before)
{
    const QRect after = MarkRect();
    if (before == after) {
        return;
    }
    // Both places are repainted, the old one to remove the mark and the new one to show it. An
    // empty rectangle stands for no mark on that side of the change.
    for (const QRect& rect : {before, after}) {
        if (!rect.isEmpty()) {
            m_view.GetWindow().InvalidateOverlay(rect);
        }
    }
}

void tKeyCursor::DrawMark(plat::DeviceContext& dc) const
{
    const QRect mark = MarkRect();
    if (mark.isEmpty()) {
        return;
    }
    // A cross with a hole at the point, so the pixel itself stays visible.
    const tXorColours colours = tXorColours::FromWindowColour();
    const int x = m_pos.x();
    const int y = m_pos.y();
    // Each arm is five pixels long and stops one pixel short of the point. The arms do not
    // overlap, as a pixel stroked twice would be back at its old colour.
    XorDottedLine(dc, {x - kMarkReach, y}, {x - 1, y}, true, colours);
    XorDottedLine(dc, {x + 1, y}, {x + kMarkReach, y}, true, colours);
    XorDottedLine(dc, {x, y - kMarkReach}, {x, y - 1}, true, colours);
    XorDottedLine(dc, {x, y + 1}, {x, y + kMarkReach}, true, colours);
}

// --- tToolMode

tToolMode::tToolMode(tArtistView& view, int cursor, tMapTool* leftTool, tMapTool* rightTool)
    : m_view(&view)
    , m_cursor(cursor)
    , m_leftTool(leftTool)
    , m_rightTool(rightTool)
{}

tToolMode::~tToolMode()
{
    // The call is qualified because a destructor does not reach the overrides of a derived class.
    // A gesture still running is cancelled here, so its tool must outlive the mode.
    tToolMode::Deactivate();
}

void tToolMode::Activate()
{
    m_active = m_view != nullptr;
}

void tToolMode::Deactivate()
{
    if (!m_active) {
        return;
    }
    if (m_currentTool != nullptr) {
        m_currentTool->Cancel();
        m_currentTool = nullptr;
        m_dragState = 0;
    }
    m_spaceHeld = false;
    m_active = false;
}

void tToolMode::SetModeCursor()
{
    if (m_view != nullptr) {
        m_view->GetWindow().SetToolCursor(m_cursor);
    }
}

void tToolMode::Press(int state, tMapTool* tool, unsigned flags, int x, int y, bool doubleClick)
{
    if (!m_active) {
        return;
    }
    // With no gesture running, the press starts one, provided the button has a tool. During a
    // gesture a further press of the same button goes to the tool already running, which lets a
    // tool stay captured over several clicks.
    if (m_dragState == 0) {
        if (tool == nullptr) {
            return;
        }
        m_dragState = state;
        m_currentTool = tool;
    } else if (m_dragState != state) {
        // The other button during a gesture is dropped.
        return;
    }
    if (doubleClick) {
        m_currentTool->OnDoubleClick(flags, x, y);
    } else {
        m_currentTool->OnButtonDown(flags, x, y);
    }
    AfterEvent();
}

void tToolMode::AfterEvent()
{
    // The tool is read again from the member, since the call just made may have deactivated the
    // mode and cleared it. The activity test below likewise keeps a mode that ended in the call
    // from setting its cursor.
    if (m_currentTool != nullptr && !m_currentTool->IsCaptured()) {
        m_currentTool = nullptr;
        m_dragState = 0;
    }
    if (m_active && m_dragState == 0) {
        SetModeCursor();
    }
}

void tToolMode::OnLeftDown(unsigned flags, int x, int y)
{
    Press(kLeftGesture, m_leftTool, flags, x, y, false);
}

void tToolMode::OnRightDown(unsigned flags, int x, int y)
{
    Press(kRightGesture, m_rightTool, flags, x, y, false);
}

void tToolMode::OnLeftDoubleClick(unsigned flags, int x, int y)
{
    Press(kLeftGesture, m_leftTool, flags, x, y, true);
}

void tToolMode::OnRightDoubleClick(unsigned flags, int x, int y)
{
    Press(kRightGesture, m_rightTool, flags, x, y, true);
}

void tToolMode::OnLeftUp(unsigned flags, int x, int y)
{
    if (m_active && m_dragState == kLeftGesture) {
        m_currentTool->OnButtonUp(flags, x, y);
        AfterEvent();
    }
}

void tToolMode::OnRightUp(unsigned flags, int x, int y)
{
    if (m_active && m_dragState == kRightGesture) {
        m_currentTool->OnButtonUp(flags, x, y);
        AfterEvent();
    }
}

void tToolMode::OnMouseMove(unsigned flags, int x, int y)
{
    if (!m_active || m_dragState == 0) {
        return;
    }
    // A tool can stay captured after its button is up. The flags then lack that button, and the
    // tool gets a plain move instead of a drag.
    const unsigned held = m_dragState == kLeftGesture ? plat::MK_LBUTTON : plat::MK_RBUTTON;
    if ((flags & held) != 0) {
        m_currentTool->OnDrag(flags, x, y);
    } else {
        m_currentTool->OnMove(flags, x, y);
    }
    AfterEvent();
}

bool tToolMode::OnSetCursor(std::uint32_t window, std::uint32_t hitTest, std::uint32_t message)
{
    if (m_currentTool != nullptr) {
        return m_currentTool->OnSetCursor(window, hitTest, message);
    }
    SetModeCursor();
    return m_view != nullptr;
}

void tToolMode::DrawFeedback(plat::DeviceContext& dc)
{
    if (m_active && m_currentTool != nullptr) {
        m_currentTool->DrawFeedback(dc);
    }
    if (m_active && m_keyCursor != nullptr) {
        m_keyCursor->DrawMark(dc);
    }
}

void tToolMode::OnTimer(unsigned id)
{
    if (m_active && m_currentTool != nullptr) {
        m_currentTool->OnTimer(id);
    }
}

std::optional<QPoint> tToolMode::CursorPos() const
{
    if (m_keyCursor != nullptr) {
        return m_keyCursor->GetPos();
    }
    return m_view != nullptr ? m_view->GetWindow().GetPointerPos() : std::nullopt;
}

std::optional<QPoint> tToolMode::CursorInClient() const
{
    // Returns nothing for a pointer outside the window, so that Enter and Space cannot press
    // there. In a client area 200 wide, x from 0 to 199 counts as inside.
    const std::optional<QPoint> pos = CursorPos();
    if (!pos || m_view == nullptr) {
        return std::nullopt;
    }
    const QSize client = m_view->GetWindow().GetClientSize();
    if (!QRect(QPoint(0, 0), client).contains(*pos)) {
        return std::nullopt;
    }
    return pos;
}

bool tToolMode::ToolTakesKey(bool down, unsigned key, unsigned repeat, unsigned flags)
{
    // An inactive mode reports the key as dealt with, so the key handlers need no activity test of
    // their own.
    if (!m_active) {
        return true;
    }
    if (m_currentTool != nullptr) {
        const bool consumed = down ? m_currentTool->OnKeyDown(key, repeat, flags)
                                   : m_currentTool->OnKeyUp(key, repeat, flags);
        // This runs before the answer is looked at, because a key can end the gesture whether or
        // not the tool consumed it.
        AfterEvent();
        if (consumed) {
            return true;
        }
    }
    // The tool may have ended the mode's activity (a mode change).
    return !m_active;
}

void tToolMode::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (ToolTakesKey(true, key, repeat, flags)) {
        return;
    }
    switch (key) {
    case plat::VK_RETURN:
        if (const std::optional<QPoint> at = CursorInClient()) {
            // With the release of the key-up: a double-click.
            OnLeftDown(0, at->x(), at->y());
            OnLeftUp(0, at->x(), at->y());
            OnLeftDoubleClick(0, at->x(), at->y());
        }
        break;
    case plat::VK_SPACE:
        if (m_spaceHeld) {
            // An auto-repeat of the held key: the drag goes on from where
            // it started.
            StepCursor(0, 0);
        } else if (const std::optional<QPoint> at = CursorInClient()) {
            // Set before the press, so that a tool which deactivates the mode during the press
            // gets the flag cleared again. StepCursor then sees it and sends a drag rather than a
            // move.
            m_spaceHeld = true;
            OnLeftDown(0, at->x(), at->y());
            StepCursor(0, 0);
        }
        break;
    case plat::VK_LEFT:
        StepCursor(-kKeyStep, 0);
        break;
    case plat::VK_UP:
        StepCursor(0, -kKeyStep);
        break;
    case plat::VK_RIGHT:
        StepCursor(kKeyStep, 0);
        break;
    case plat::VK_DOWN:
        StepCursor(0, kKeyStep);
        break;
    default:
        break;
    }
}

void tToolMode::StepCursor(int dx, int dy)
{
    // A step of (0, 0) leaves the pointer alone and only reports the present position to the
    // running tool.
    std::optional<QPoint> pos = CursorPos();
    if (!pos || m_view == nullptr) {
        return;
    }
    if (dx != 0 || dy != 0) {
        const QSize client = m_view->GetWindow().GetClientSize();
        // An empty client area would give std::clamp an upper bound below its lower one, which is
        // undefined.
        if (client.isEmpty()) {
            return;
        }
        // Clamped to the client area.
        const int x = std::clamp(pos->x() + dx, 0, client.width() - 1);
        const int y = std::clamp(pos->y() + dy, 0, client.height() - 1);
        pos = QPoint(x, y);
        if (m_keyCursor != nullptr) {
            m_keyCursor->SetPos(*pos);
        } else {
            (void)m_view->GetWindow().SetPointerPos(*pos);
        }
    }
    if (m_currentTool != nullptr) {
        if (m_spaceHeld) {
            m_currentTool->OnDrag(0, pos->x(), pos->y());
        } else {
            m_currentTool->OnMove(0, pos->x(), pos->y());
        }
        AfterEvent();
    }
}

void tToolMode::OnKeyUp(unsigned key, unsigned repeat, unsigned flags)
{
    if (ToolTakesKey(false, key, repeat, flags)) {
        return;
    }
    if (key != plat::VK_RETURN && key != plat::VK_SPACE) {
        return;
    }
    // The release does not ask for a position inside the client area, so a gesture can also end
    // with the pointer outside. OnLeftUp ignores it when no left gesture is running.
    if (const std::optional<QPoint> at = CursorPos()) {
        OnLeftUp(0, at->x(), at->y());
    }
    m_spaceHeld = false;
}
