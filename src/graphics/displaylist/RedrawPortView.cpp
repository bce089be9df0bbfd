/*
 * Converts a pixel rectangle to world extents and queues it for this view.
 */
#include "graphics/displaylist/RedrawPortView.h"

#include "graphics/displaylist/DisplayList.h"

#include <utility>

tRedrawPortView::tRedrawPortView(tDisplayList& list, tRefHandle<tPort> port)
    : tPortView(std::move(port))
    , m_list(list)
{}

void tRedrawPortView::RequestRedraw(const plat::RECT& pixels)
{
    // Compared exactly below: a rectangle one pixel smaller replaces no waiting request.
    const plat::RECT client = PortClientRect();
    const tExtents world =
        PixelRectToWorldExtents(pixels.left, pixels.top, pixels.right, pixels.bottom);
    m_list.QueueDraw(this, world, true, pixels == client);
}
