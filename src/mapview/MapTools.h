#pragma once

#include "graphics/geometry/Extents.h"
#include "mapview/ToolMode.h"
#include "platform/gdi/Rect.h"

#include <QRect>

#include <cstdint>
#include <functional>

class tArtistManagerBase;
class tArtistView;

/// Cursor resources of the map tools.
inline constexpr int kZoomInCursor = 131;
inline constexpr int kZoomOutCursor = 132;
inline constexpr int kPanCursor = 133;
inline constexpr int kMeasureCursor = 164;
inline constexpr int kRectangleDeleteCursor = 173;

/// A map tool: a small state machine over the presses, moves, drags,
/// releases, double-clicks, timer and keys of a gesture, with its own
/// cursor and feedback. While it is captured its mode keeps sending it the
/// gesture's events. Points are client pixels. User-interface thread.
class tMapTool
{
public:
    explicit tMapTool(tArtistView& view);
    /// Ends the capture when captured.
    virtual ~tMapTool();
    tMapTool(const tMapTool&) = delete;
    tMapTool& operator=(const tMapTool&) = delete;

    /// The cursor resource number; 0 the system arrow.
    [[nodiscard]] virtual int GetCursor() const { return 0; }
    /// Sets the cursor GetCursor answers; true.
    virtual bool OnSetCursor(std::uint32_t window, std::uint32_t hitTest, std::uint32_t message);
    virtual void DrawFeedback(plat::DeviceContext& dc);
    virtual void OnButtonDown(unsigned flags, int x, int y);
    virtual void OnButtonUp(unsigned flags, int x, int y);
    /// The press's.
    virtual void OnDoubleClick(unsigned flags, int x, int y);
    virtual void OnMove(unsigned flags, int x, int y);
    /// The move's.
    virtual void OnDrag(unsigned flags, int x, int y);
    virtual void OnTimer(unsigned id);
    /// True when the tool consumed the key.
    virtual bool OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual bool OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    /// Ends the capture when captured.
    virtual void Cancel();

    /// The window holds the pointer for the tool and shows its cursor; the
    /// tool is captured, not yet moved.
    void BeginCapture();
    void EndCapture();
    [[nodiscard]] bool IsCaptured() const { return m_captured; }
    [[nodiscard]] bool HasMoved() const { return m_moved; }
    /// True unless the rectangle is wider and higher than the view's drag
    /// thresholds.
    [[nodiscard]] bool IsTinyRect(const plat::RECT& rect) const;

protected:
    [[nodiscard]] tArtistView& View() const { return m_view; }
    void SetMoved(bool moved) { m_moved = moved; }
    /// The dotted frame of the rectangle, when moved.
    void DrawTracker(const plat::RECT& rect, plat::DeviceContext& dc) const;
    /// The window shows the frame's pixels again at its next paint.
    void ShowTracker(const plat::RECT& rect) const;

private:
    tArtistView& m_view;
    bool m_moved = false;
    bool m_captured = false;
};

/// The pixels a tracker frame covers: the rectangle with its corners
/// ordered.
[[nodiscard]] QRect TrackerPixels(const plat::RECT& rect);

/// Mode 0, left button: selects what a click hits; a double-click opens it.
class tSelectTool : public tMapTool
{
public:
    /// `captureDepth` answers the data capture's state: 0 when no feature
    /// is open for capture and none paused.
    tSelectTool(tArtistView& view,
                tArtistManagerBase& artistManager,
                std::function<int()> captureDepth);

    void OnButtonDown(unsigned flags, int x, int y) override;
    void OnDoubleClick(unsigned flags, int x, int y) override;
    void ActOnRect(const tExtents& rect);
    void ActOnDoubleClick();

private:
    tArtistManagerBase& m_artistManager;
    std::function<int()> m_captureDepth;
};

/// A tool that drags a frame from the press point to the pointer.
class tDragRectTool : public tMapTool
{
public:
    using tMapTool::tMapTool;

    void DrawFeedback(plat::DeviceContext& dc) override;
    void OnButtonDown(unsigned flags, int x, int y) override;
    void OnDoubleClick(unsigned flags, int x, int y) override;
    void OnDrag(unsigned flags, int x, int y) override;
    void Cancel() override;
    [[nodiscard]] const plat::RECT& GetDragRect() const { return m_dragRect; }

protected:
    /// Ends the capture; the frame goes at the next paint.
    void Release();
    [[nodiscard]] plat::RECT NormalisedRect() const;

private:
    plat::RECT m_dragRect;
};

/// Zoom in: a click doubles the scale about the point, a frame fills the
/// window, a wheel step zooms by 1/0.7 about the pointer.
class tZoomInTool : public tDragRectTool
{
public:
    using tDragRectTool::tDragRectTool;
    [[nodiscard]] int GetCursor() const override { return kZoomInCursor; }
    void OnButtonUp(unsigned flags, int x, int y) override;
    /// The next release is a wheel step.
    void SetWheelStep() { m_wheelStep = true; }

private:
    bool m_wheelStep = false;
};

/// Zoom out: a click halves the scale about the point, a frame takes what
/// the window shows, a wheel step zooms by about 0.7 about the pointer.
class tZoomOutTool : public tDragRectTool
{
public:
    using tDragRectTool::tDragRectTool;
    [[nodiscard]] int GetCursor() const override { return kZoomOutCursor; }
    void OnButtonUp(unsigned flags, int x, int y) override;
    void SetWheelStep() { m_wheelStep = true; }

private:
    bool m_wheelStep = false;
};

/// Pan: the window's outline follows the pointer and the map lands where
/// it is released; a click centres the map on the point.
class tPanTool : public tMapTool
{
public:
    using tMapTool::tMapTool;
    [[nodiscard]] int GetCursor() const override { return kPanCursor; }
    void DrawFeedback(plat::DeviceContext& dc) override;
    void OnButtonDown(unsigned flags, int x, int y) override;
    void OnDoubleClick(unsigned flags, int x, int y) override;
    void OnDrag(unsigned flags, int x, int y) override;
    void OnButtonUp(unsigned flags, int x, int y) override;
    void Cancel() override;
    [[nodiscard]] const plat::RECT& GetFrame() const { return m_frame; }

private:
    plat::POINT m_start;
    plat::POINT m_last;
    plat::RECT m_frame;
};

/// Mode 5, both buttons: deletes the positions in a dragged frame (or at a
/// click) after the artist manager asked; the frame stays on the window
/// while it asks.
class tRectangleDeleteTool
    : public tDragRectTool
    , public tPaintFeedback
{
public:
    tRectangleDeleteTool(tArtistView& view, tArtistManagerBase& artistManager);
    [[nodiscard]] int GetCursor() const override { return kRectangleDeleteCursor; }
    void OnButtonUp(unsigned flags, int x, int y) override;
    void ActOnRect(const tExtents& rect);
    void DrawPaintFeedback(plat::DeviceContext& dc) override;

private:
    tArtistManagerBase& m_artistManager;
};
