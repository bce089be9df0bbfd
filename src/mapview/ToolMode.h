#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

class tArtistView;
class tMapTool;

namespace plat {
class DeviceContext;
}

/// Where the keyboard puts the pointer. Where the window system lets a
/// program move the pointer, the pointer itself; where it does not, the
/// position is kept here and a mark is painted at it while shown.
class tKeyCursor
{
public:
    explicit tKeyCursor(tArtistView& view);

    /// The position in client pixels; none when it cannot be read.
    [[nodiscard]] std::optional<QPoint> GetPos() const;
    /// Moves the pointer there, or keeps the position when it cannot be
    /// moved.
    void SetPos(const QPoint& client);
    /// The mark of a kept position is painted while shown.
    void SetMarkShown(bool shown);
    void DrawMark(plat::DeviceContext& dc) const;
    [[nodiscard]] bool IsKept() const { return m_kept; }

private:
    [[nodiscard]] QRect MarkRect() const;
    void ShowMarkChange(const QRect& before);

    tArtistView& m_view;
    QPoint m_pos{-1, -1};
    bool m_kept = false;
    bool m_markShown = false;
};

/// A mode of the map tools: a cursor and a tool for each of the left and
/// right buttons. Each gesture, from the press of a button until its tool
/// lets go (is no longer captured), goes to the tool of that button; the
/// other button is ignored meanwhile. Keys stand in for a mouse: Enter is
/// a double-click at the cursor, the arrows move the cursor 3 pixels and
/// Space held with them drags with the left button.
///
/// The artist view hands its input here; the handlers are virtual so that
/// tests can stand in. Flags are the MK_ flags of the pointer message,
/// points client pixels; keys come with their virtual key, repeat count and
/// key flags. A mode made without a view routes nothing.
/// User-interface thread.
class tToolMode
{
public:
    tToolMode() = default;
    /// The cursor is a cursor resource number (0 the system arrow); either
    /// tool may be null (that button does nothing). Not owned.
    tToolMode(tArtistView& view, int cursor, tMapTool* leftTool, tMapTool* rightTool);
    /// Does what Deactivate does.
    virtual ~tToolMode();
    tToolMode(const tToolMode&) = delete;
    tToolMode& operator=(const tToolMode&) = delete;

    virtual void Activate();
    /// Cancels a running gesture.
    virtual void Deactivate();
    [[nodiscard]] bool IsActive() const { return m_active; }
    /// 0 no gesture, 1 a left-button gesture, 2 a right-button one.
    [[nodiscard]] int GetDragState() const { return m_dragState; }
    [[nodiscard]] tMapTool* GetCurrentTool() const { return m_currentTool; }
    [[nodiscard]] int GetCursor() const { return m_cursor; }
    /// The keyboard's pointer (not owned); without one the window's pointer.
    void SetKeyCursor(tKeyCursor* cursor) { m_keyCursor = cursor; }

    virtual void OnLeftDown(unsigned flags, int x, int y);
    virtual void OnLeftUp(unsigned flags, int x, int y);
    virtual void OnLeftDoubleClick(unsigned flags, int x, int y);
    virtual void OnRightDown(unsigned flags, int x, int y);
    virtual void OnRightUp(unsigned flags, int x, int y);
    virtual void OnRightDoubleClick(unsigned flags, int x, int y);
    virtual void OnMouseMove(unsigned flags, int x, int y);
    /// Sets the cursor; true when it did.
    virtual bool OnSetCursor(std::uint32_t window, std::uint32_t hitTest, std::uint32_t message);
    /// Draws the running gesture's feedback over the picture, and the
    /// keyboard's mark.
    virtual void DrawFeedback(plat::DeviceContext& dc);
    virtual void OnTimer(unsigned id);
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);

private:
    /// A press or double-click of the button of that state.
    void Press(int state, tMapTool* tool, unsigned flags, int x, int y, bool doubleClick);
    void AfterEvent();
    /// The running gesture's tool gets the key first; true when nothing
    /// more is to be done with it (taken, or the mode is not active).
    [[nodiscard]] bool ToolTakesKey(bool down, unsigned key, unsigned repeat, unsigned flags);
    void StepCursor(int dx, int dy);
    [[nodiscard]] std::optional<QPoint> CursorPos() const;
    /// The cursor position when it lies in the client area.
    [[nodiscard]] std::optional<QPoint> CursorInClient() const;
    void SetModeCursor();

    tArtistView* m_view = nullptr;  // not owned
    int m_cursor = 0;
    tMapTool* m_leftTool = nullptr;   // not owned
    tMapTool* m_rightTool = nullptr;  // not owned
    bool m_active = false;
    int m_dragState = 0;
    tMapTool* m_currentTool = nullptr;
    bool m_spaceHeld = false;
    tKeyCursor* m_keyCursor = nullptr;  // not owned
};

/// A tool whose feedback must survive repaints: drawn over the picture at
/// every paint.
class tPaintFeedback
{
public:
    virtual ~tPaintFeedback() = default;
    virtual void DrawPaintFeedback(plat::DeviceContext& dc) = 0;
};

/// The Map window's entry for the middle button and the wheel, which act on
/// the Map window whichever artist view received them: kind 0 a wheel step
/// (with its delta), 1 middle press, 2 middle release, 3 middle drag. The
/// point is in the client coordinates of the receiving window.
class tMiddleInputTarget
{
public:
    virtual ~tMiddleInputTarget() = default;
    virtual void OnMiddleInput(unsigned flags, int delta, int x, int y, int kind) = 0;
};
