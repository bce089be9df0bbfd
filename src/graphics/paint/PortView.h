#pragma once

#include "graphics/geometry/ClipPoint.h"
#include "graphics/geometry/Extents.h"
#include "graphics/geometry/RotatedRect.h"
#include "graphics/geometry/Viewport.h"
#include "graphics/paint/Port.h"
#include "graphics/paint/RefHandle.h"
#include "platform/gdi/Rect.h"

#include <QPointF>

#include <vector>

class tPortView;

/// What a window port view tells when an area of its port needs drawing
/// again: the view, the area in world coordinates and in pixels, and whether
/// the area is the port's whole client rectangle. The artist views fill it.
class tPortViewWindow
{
public:
    virtual ~tPortViewWindow() = default;
    virtual void Redraw(tPortView& view,
                        const tExtents& world,
                        const plat::RECT& pixels,
                        bool whole) = 0;
};

/// A port seen through a viewport of its own: lines in input coordinates are
/// clipped to the viewport's rectangle and drawn in device pixels, and pixel
/// rectangles turn into world areas for hit tests and redraw requests. The
/// port and the viewport are shared through counted handles. Used by one
/// drawing thread at a time, under the lock of the display list drawing it.
class tPortView
{
public:
    /// Makes the view's own viewport, then sets the port (which may be empty).
    explicit tPortView(tRefHandle<tPort> port);
    virtual ~tPortView() = default;
    tPortView(const tPortView&) = delete;
    tPortView& operator=(const tPortView&) = delete;

    /// The view now shares that viewport.
    virtual void SetViewport(tRefHandle<tViewport> viewport);
    /// Another handle to the viewport.
    [[nodiscard]] virtual tRefHandle<tViewport> GetViewport() const { return m_viewport; }
    /// Nothing here; a window view passes the area on to its window.
    virtual void RequestRedraw(const plat::RECT& pixels);
    /// The device matrix again from the port's resolution for a client area
    /// of that size.
    virtual void Resize(int width, int height);
    /// Lines run in input coordinates from the current point; the parts
    /// outside the viewport's rectangle are left out. LineTo answers whether
    /// the port drew a line.
    virtual void MoveTo(double x, double y, double z);
    virtual void MoveTo(double x, double y) { MoveTo(x, y, 0.0); }
    virtual bool LineTo(double x, double y, double z);
    virtual bool LineTo(double x, double y) { return LineTo(x, y, 0.0); }

    /// A move to the first point and lines to the others, each clipped as
    /// LineTo clips it; runs of lines wholly inside go to the port as one
    /// polyline while it draws in copy mode, with the same pixels. Whether
    /// any line drew; false for no points.
    bool PolylineTo(const std::vector<QPointF>& points);

    /// Takes the port and builds the device matrix from its resolution and
    /// client height (y upward, one view unit a metre). An empty handle
    /// leaves the device matrix as it was.
    void SetPort(tRefHandle<tPort> port);
    /// Another handle to the port; empty without one.
    [[nodiscard]] tRefHandle<tPort> GetPort() const { return m_port; }
    /// The port and the viewport the view holds, without taking a handle:
    /// for the per-item and per-point paths of a drawing, which run while
    /// the view keeps both (a handle's copy takes its lock twice). Null
    /// without one.
    [[nodiscard]] tPort* PeekPort() const { return m_port.Get(); }
    [[nodiscard]] tViewport* PeekViewport() const { return m_viewport.Get(); }
    /// A caller's value, kept untouched.
    void SetContext(void* context) { m_context = context; }
    [[nodiscard]] void* GetContext() const { return m_context; }

    /// The size of one device pixel in input units (the larger axis).
    [[nodiscard]] double GetPixelSize() const;
    /// The input-space rectangle under a pixel rectangle; turned when the
    /// input space is turned against the device.
    [[nodiscard]] tRotatedRect PixelRectToRotatedRect(int left,
                                                      int top,
                                                      int right,
                                                      int bottom) const;
    [[nodiscard]] tExtents PixelRectToWorldExtents(int left, int top, int right, int bottom) const;
    /// The input-space extents of a 4-pixel square centred on the pixel.
    [[nodiscard]] tExtents PixelBoxAround(int x, int y) const;
    /// The same for the port's client rectangle.
    [[nodiscard]] tExtents ClientWorldExtents() const;
    [[nodiscard]] tRotatedRect ClientWorldRect() const;

protected:
    /// The port's client rectangle; zero without a port.
    [[nodiscard]] plat::RECT PortClientRect() const;

private:
    [[nodiscard]] plat::POINT DevicePoint(const tClipPoint& point) const;

    tRefHandle<tPort> m_port;
    tRefHandle<tViewport> m_viewport;
    void* m_context = nullptr;  // not owned
    tClipPoint m_current;
};

/// A port view that passes redraw requests to its window.
class tWindowPortView : public tPortView
{
public:
    /// The window is not owned and outlives the view.
    tWindowPortView(tPortViewWindow* window, tRefHandle<tPort> port);

    [[nodiscard]] tPortViewWindow* GetWindow() const { return m_window; }
    /// The area in world extents to the window, whole when it is the port's
    /// client rectangle.
    void RequestRedraw(const plat::RECT& pixels) override;

private:
    tPortViewWindow* m_window;
};
