#pragma once

#include "graphics/geometry/Matrix.h"
#include "graphics/paint/Color.h"
#include "platform/gdi/Rect.h"

class tPort;
class tPortView;

/// The filled dots of the map styles (line vertices, single-point lines),
/// prepared once per drawing pass so that each dot costs a transform and a
/// few comparisons: nothing is allocated per dot, and the port makes its
/// pen and brush only when the colour changes.
class tMapDot
{
public:
    /// Prepares dots of `size` pixels in `colour` for the pass of the view's
    /// port in the draw state: 0 the colour; 1 and 3 the port's background
    /// colour; 2 the system highlight colour. States 2 and 3 draw 2 pixels
    /// larger (size 4 below size 2). On a port with a print scale the size
    /// is multiplied by its x scale, at least 1. False without a port.
    bool Prepare(tPortView& view, int state, int size, const tColor& colour);
    /// The dot at the world point: nothing when its pixel lies outside
    /// -32767 .. 32766 or outside the port's clip rectangle, and nothing
    /// when a dot of one or two pixels would copy its colour onto pixels
    /// that hold it already (as a run of positions on one pixel does): the
    /// pixels are the same either way.
    void Draw(double x, double y);

    [[nodiscard]] int GetSize() const { return m_size; }
    [[nodiscard]] const tColor& GetColour() const { return m_colour; }

private:
    /// Whether the dot's pixels hold its colour, drawn by copying.
    [[nodiscard]] bool AlreadyThere(const plat::POINT& pixel) const;

    tPort* m_port = nullptr;  // held by the view for the pass
    tMatrix m_full;
    plat::RECT m_clip;
    tColor m_colour;
    int m_size = 0;
};

/// One dot as the map styles draw it (see tMapDot).
void DrawDot(tPortView& view, int state, double x, double y, int size, const tColor& colour);
