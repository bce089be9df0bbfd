#pragma once

#include "graphics/paint/PortView.h"

class tDisplayList;

/// A port view that turns an area to draw again into a queued request of
/// its display list: the whole port replaces every request waiting for it.
class tRedrawPortView : public tPortView
{
public:
    /// The list is not owned and outlives the view.
    tRedrawPortView(tDisplayList& list, tRefHandle<tPort> port);

    [[nodiscard]] tDisplayList& GetDisplayList() const { return m_list; }
    /// Queues the pixel rectangle's world extents for this view; the
    /// waiting requests are dropped first when it is the port's whole
    /// client rectangle.
    void RequestRedraw(const plat::RECT& pixels) override;

private:
    tDisplayList& m_list;
};
