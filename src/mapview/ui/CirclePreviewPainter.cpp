/*
 * Draws a sample circle for a preview control. The pen is set on the port first, because Circle
 * itself takes no colour or width, and GridPoint places the centre within the rectangle.
 */
#include "mapview/ui/CirclePreviewPainter.h"

#include "graphics/paint/Port.h"

tCirclePreviewPainter::tCirclePreviewPainter(QWidget* parent, int id)
    : tStylePreviewPainter(parent, id)
{}

void tCirclePreviewPainter::Draw(const tColor& colour,
                                 int width,
                                 bool /*flag*/,
                                 const plat::RECT& rect,
                                 tPort& port)
{
    (void)port.SetPenColor(colour);
    (void)port.SetPenWidth(width);
    const plat::POINT centre = GridPoint(rect, 21, 8);
    port.Circle(centre.x, centre.y, kRadius, false);
}
