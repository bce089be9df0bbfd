#pragma once

#include "core/notify/Notifier.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CTimeLineWindow;
class QPainter;
class tToolModeState;

/// Cursor resources of the time-line tools (the map tools' pictures).
inline constexpr int kTimeZoomInCursor = 131;
inline constexpr int kTimeZoomOutCursor = 132;
inline constexpr int kTimePanCursor = 133;

/// A tool of the time line's left button: a small state machine over the
/// press, drags, moves and release of one gesture, with its cursor and its
/// feedback, which the window paints over its picture. Points are client
/// pixels. User-interface thread.
class tTimeLineTool
{
public:
    explicit tTimeLineTool(CTimeLineWindow& window);
    /// Releases the pointer when the tool holds it.
    virtual ~tTimeLineTool();
    tTimeLineTool(const tTimeLineTool&) = delete;
    tTimeLineTool& operator=(const tTimeLineTool&) = delete;

    /// The cursor resource; 0 the arrow.
    [[nodiscard]] virtual int GetCursor() const { return 0; }
    /// The window shows the tool's cursor.
    void OnSetCursor();
    /// Paints the tool's feedback over the window's picture.
    virtual void DrawFeedback(QPainter& /*painter*/) const {}
    virtual void OnButtonDown(int /*x*/, int /*y*/) {}
    virtual void OnButtonUp(int /*x*/, int /*y*/) {}
    virtual void OnDoubleClick(int /*x*/, int /*y*/) {}
    virtual void OnMove(int /*x*/, int /*y*/) {}
    virtual void OnDrag(int /*x*/, int /*y*/) {}
    /// Ends the gesture: the pointer released, the feedback gone.
    virtual void Cancel();

    [[nodiscard]] bool IsCapturing() const { return m_capturing; }

protected:
    /// The window holds the pointer for the tool and shows its cursor.
    void Capture();
    void Release();
    [[nodiscard]] CTimeLineWindow& Window() const { return m_window; }

private:
    CTimeLineWindow& m_window;
    bool m_capturing = false;
};

/// A tool with a rectangle of dotted exclusive-or feedback. A rectangle
/// less than 4 pixels wide or high is small and not drawn.
class tTimeRectTool : public tTimeLineTool
{
public:
    static constexpr int kSmall = 4;

    using tTimeLineTool::tTimeLineTool;

    void DrawFeedback(QPainter& painter) const override;
    void Cancel() override;
    [[nodiscard]] const QRect& GetRect() const { return m_rect; }
    [[nodiscard]] static bool IsSmall(const QRect& rect);

protected:
    /// Rectangles as two corners (left, top, right, bottom), not yet
    /// normalised.
    void SetRect(const QRect& rect);
    void HideRect();
    [[nodiscard]] static QRect Normalised(const QRect& corners);

private:
    void Invalidate(const QRect& corners) const;

    QRect m_rect;
    bool m_shown = false;
};

/// Mode 0: selects the bar under a click; a double-click opens the
/// selection.
class tTimeSelectTool : public tTimeLineTool
{
public:
    tTimeSelectTool(CTimeLineWindow& window, std::function<void()> openSelection);
    void OnButtonDown(int x, int y) override;
    void OnDoubleClick(int x, int y) override;

private:
    std::function<void()> m_openSelection;
};

/// Modes 1 and 2: a click zooms by the factor about the clicked time (it
/// comes to the middle); a dragged stretch is zoomed to fill the window
/// (zoom in) or into the dragged stretch (zoom out). A drag that ends small
/// zooms nothing.
class tTimeZoomTool : public tTimeRectTool
{
public:
    tTimeZoomTool(CTimeLineWindow& window, bool zoomIn);
    [[nodiscard]] int GetCursor() const override
    {
        return m_zoomIn ? kTimeZoomInCursor : kTimeZoomOutCursor;
    }
    void OnButtonDown(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnButtonUp(int x, int y) override;

private:
    bool m_zoomIn;
    int m_startX = 0;
    bool m_moved = false;
    bool m_dragged = false;
};

class tTimeZoomInTool : public tTimeZoomTool
{
public:
    explicit tTimeZoomInTool(CTimeLineWindow& window)
        : tTimeZoomTool(window, true)
    {}
};

class tTimeZoomOutTool : public tTimeZoomTool
{
public:
    explicit tTimeZoomOutTool(CTimeLineWindow& window)
        : tTimeZoomTool(window, false)
    {}
};

/// Mode 3: a drag moves time with the pointer, so that the grabbed time
/// stays under it; a click (a move of 2 pixels or less) brings the clicked
/// time to the middle.
class tTimePanTool : public tTimeRectTool
{
public:
    static constexpr int kClickSlack = 2;

    using tTimeRectTool::tTimeRectTool;
    [[nodiscard]] int GetCursor() const override { return kTimePanCursor; }
    void OnButtonDown(int x, int y) override;
    void OnDrag(int x, int y) override;
    void OnButtonUp(int x, int y) override;

private:
    QPoint m_start;
    QPoint m_last;
    bool m_dragged = false;
};

/// Mode 5: the arrow and nothing else.
class tTimeIdleTool : public tTimeLineTool
{
public:
    using tTimeLineTool::tTimeLineTool;
};

/// The tools of one time line window: follows the main frame's tool mode
/// and hands the window's left button and pointer moves to the tool of the
/// mode.
///
/// | mode | tool | usable |
/// |---|---|---|
/// | 0 select | tTimeSelectTool | yes |
/// | 1 zoom in | tTimeZoomInTool | yes |
/// | 2 zoom out | tTimeZoomOutTool | yes |
/// | 3 pan | tTimePanTool | yes |
/// | 4 measure | (the select tool) | no |
/// | 5 delete in a rectangle | tTimeIdleTool | yes |
///
/// The tools are used only while the window shows a time range as well. A
/// mode change ends a gesture under way: the next release goes nowhere.
class tTimeLineToolSet
{
public:
    /// The window and the mode outlive the set; openSelection opens the
    /// selected feature (a double-click of the select tool).
    tTimeLineToolSet(CTimeLineWindow& window,
                     tToolModeState& mode,
                     std::function<void()> openSelection);
    virtual ~tTimeLineToolSet();
    tTimeLineToolSet(const tTimeLineToolSet&) = delete;
    tTimeLineToolSet& operator=(const tTimeLineToolSet&) = delete;

    void OnButtonDown(const QPoint& client);
    void OnButtonUp(const QPoint& client);
    void OnDoubleClick(const QPoint& client);
    /// A move; `buttonDown` when the left or right button is held.
    void OnMove(const QPoint& client, bool buttonDown);
    /// The window shows a time range (true) or none.
    void SetEnabled(bool enabled);
    /// The window shows the current tool's cursor, or the arrow.
    void SetCursor();
    void DrawFeedback(QPainter& painter) const;

    void SetMode(int mode);
    [[nodiscard]] bool IsEnabled() const { return m_modeEnabled && m_rangeShown; }
    [[nodiscard]] const tTimeLineTool& GetCurrentTool() const { return *m_current; }

private:
    void OnModeEvent(std::int32_t previous, std::int32_t mode);

    CTimeLineWindow& m_window;
    tToolModeState& m_mode;
    bool m_modeEnabled = false;
    bool m_rangeShown = false;
    tTimeSelectTool m_select;
    tTimeZoomInTool m_zoomIn;
    tTimeZoomOutTool m_zoomOut;
    tTimePanTool m_pan;
    tTimeIdleTool m_idle;
    tTimeLineTool* m_current;
    tTimeLineTool* m_active = nullptr;
    tNotifier::tSubscription m_modeSubscription;
};
