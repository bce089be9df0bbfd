/*
 * Keeps the view and mode a point symbol draws with, and runs a single symbol's drawing as a
 * complete pass once the tests for skipping it have failed.
 */
#include "graphics/paint/PointStyle.h"

#include "graphics/paint/PortView.h"

tStyle* tPointStyle::QueryType(std::uint16_t type)
{
    return type == kPointStyleBase ? this : tStyle::QueryType(type);
}

void tPointStyle::BeginDraw(tPortView* view, int drawMode)
{
    m_portView = view;
    m_drawMode = drawMode;
    // Mode 0 leaves the port's pen as it is; a null view is stored and touches no port.
    if (view != nullptr && drawMode != 0) {
        tPort* const port = view->PeekPort();
        if (port) {
            port->SetPenColor(drawMode == 2 ? tColor::FromSysColor(0) : port->GetBackgroundColor());
        }
    }
    SetPrepared();
}

void tPointStyle::DrawInRect(tPortView& view, int drawMode, const tPoint3& at, const tExtents& rect)
{
    // Both tests come before BeginDraw, so a skipped symbol changes neither the stored view nor
    // the pen.
    if (RepeatsLastDrawing(view, drawMode, at.x, at.y, at.z)
        || !Extents(*view.PeekViewport(), at.x, at.y, at.z, false).Intersects(rect)) {
        return;
    }
    BeginDraw(&view, drawMode);
    Draw(at.x, at.y, at.z);
    EndDraw();
}

tExtents tPointStyle::PointExtents(double x, double y)
{
    tExtents extents;
    extents.Set(x, y, x, y);
    return extents;
}
