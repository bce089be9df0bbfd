#pragma once

#include "graphics/paint/Color.h"
#include "platform/gdi/Rect.h"

#include <memory>

class QWidget;
class tPort;

namespace plat {
class DeviceContext;
}

/// Draws the preview of a line style: the line through eight points of a
/// 48 × 15 grid stretched over a rectangle, or a dot of the width at each of
/// them. In window mode it draws into a control of a dialog (through a window
/// port on the control, which then shows the picture); in device-context
/// mode into a given memory device context (through a bitmap port). Both
/// follow the device context's pixel rules as the map does. User-interface
/// thread.
class tStylePreviewPainter
{
public:
    /// The grid the drawing is placed on.
    static constexpr int kGridWidth = 48;
    static constexpr int kGridHeight = 15;

    /// Window mode over the control of `id` of the parent (a dialog); a
    /// parent without that control gives a painter that draws nothing.
    tStylePreviewPainter(QWidget* parent, int id);
    /// Device-context mode over a context that outlives the painter.
    explicit tStylePreviewPainter(plat::DeviceContext& dc);
    virtual ~tStylePreviewPainter();

    tStylePreviewPainter(const tStylePreviewPainter&) = delete;
    tStylePreviewPainter& operator=(const tStylePreviewPainter&) = delete;

    /// Clears the rectangle in the system window colour, shrinks it by
    /// width / 2 on every side and draws the preview. In window mode the
    /// rectangle is an output: the control's client rectangle.
    void Paint(const tColor& colour, int width, bool flag, plat::RECT& rect);

    /// Grid point (gx, gy) of the rectangle, the product before the
    /// division.
    [[nodiscard]] static plat::POINT GridPoint(const plat::RECT& rect, int gx, int gy);
    /// The control of window mode; null in device-context mode.
    [[nodiscard]] QWidget* GetControl() const;

protected:
    /// The line preview: with the flag a line of the width through the grid
    /// points, without it a dot of the width at each of them.
    virtual void Draw(const tColor& colour,
                      int width,
                      bool flag,
                      const plat::RECT& rect,
                      tPort& port);

private:
    class tWindowTarget;

    plat::DeviceContext* m_dc = nullptr;  // not owned; null in window mode
    bool m_windowMode = false;
    std::unique_ptr<tWindowTarget> m_window;  // window mode: the control and its surface
    std::unique_ptr<tPort> m_port;
};
