/*
 * Draws the tool bar's icons in code instead of loading pictures. A table maps command numbers to
 * drawing functions that work in a square of 16 by 16 units, whatever the pixel size. A lookup
 * hands the function to a renderer, which runs it once at single and once at double size and puts
 * both pictures into one icon. The busy icons take the same path with a globe whose lit quarter
 * depends on the number. Within one picture the pen and brush stay as the last step left them, so
 * the order of the drawing steps matters, both for colours and for what covers what.
 */
#include "gui/ToolBarIcons.h"

#include "resources/ResourceIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

using tDraw = std::function<void(QPainter&)>;

// QColor values can be built before the application object exists, which would not hold for
// pixmaps at this level.
const QColor kInk(40, 40, 40);
const QColor kPaper(250, 250, 240);
const QColor kFolder(232, 190, 80);
const QColor kBlue(40, 90, 180);
const QColor kGreen(50, 140, 60);
const QColor kRed(190, 40, 40);
const QColor kGrey(150, 150, 150);

QPen Pen(const QColor& colour, qreal width = 1.0)
{
    // The width is in drawing units and grows with the painter's scale: a width of 1 gives two
    // pixels in the double-size picture.
    QPen pen(colour, width);
    // QPen bevels its corners by default; the miter join keeps the corners of small shapes square.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void Page(QPainter& p, const QRectF& rect)
{
    // Outlines sit on half units: a pen of width 1 centred on 1.5 covers exactly 1 to 2, one full
    // pixel, and stays sharp under antialiasing. The ink pen and the paper brush remain set for
    // the caller.
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(rect);
}

void Lines(QPainter& p, qreal left, qreal top, qreal right, int count)
{
    p.setPen(Pen(kGrey));
    // The lines are two units apart: a top of 4 and a count of 3 give y 4, 6 and 8. On whole units
    // each line is spread over two pixel rows at single size and looks softer than the frames.
    for (int i = 0; i < count; ++i) {
        p.drawLine(QPointF(left, top + i * 2), QPointF(right, top + i * 2));
    }
}

/// A small window with a title bar; the content is drawn by `inside`.
void WindowFrame(QPainter& p, const std::function<void(QPainter&)>& inside)
{
    Page(p, QRectF(1.5, 2.5, 13, 11));
    // The frame's inside runs from 2 to 14 across and from 3 to 13 down. The title bar takes the
    // rows 3 to 5, which leaves `inside` the area from (2, 5) to (14, 13).
    p.fillRect(QRectF(2, 3, 12, 2), kBlue);
    inside(p);
}

void Magnifier(QPainter& p, bool plus, bool minus)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(Pen(kInk, 2.5));
    // The handle starts about 4.95 units from the lens centre, just outside its radius of 4.5.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(Pen(kInk, 1.2));
    // The horizontal bar belongs to both signs, so `plus` alone already gives a full plus sign,
    // and `minus` matters only without it.
    if (plus || minus) {
        p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    }
    if (plus) {
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    }
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    // `from` and `to` must differ, because the direction below is divided by their distance.
    p.setPen(Pen(colour, 1.5));
    p.drawLine(from, to);
    // d is the unit vector along the arrow and n is d turned by a quarter. From (8, 8) to (8,
    // 2.5), d is (0, -1) and n is (1, 0): the tip lies at (8, 1) and the base corners at (10.5, 5)
    // and (5.5, 5).
    const QPointF d = (to - from) / std::hypot((to - from).x(), (to - from).y());
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    // The tip reaches 1.5 units beyond `to`, so an end point needs that much room to the edge of
    // the picture.
    head.moveTo(to + d * 1.5);
    head.lineTo(to - d * 2.5 + n * 2.5);
    head.lineTo(to - d * 2.5 - n * 2.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(head);
}

const std::map<unsigned, tDraw>& Drawings()
{
    // The table is built on the first call and kept, so references and iterators into it stay
    // valid between calls.
    static const std::map<unsigned, tDraw> s_drawings = {
        {cmd::ID_FILE_OPEN,  // open: a folder
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kFolder);
             QPainterPath folder;
             folder.moveTo(1.5, 3.5);
             folder.lineTo(6.5, 3.5);
             folder.lineTo(7.5, 5.5);
             folder.lineTo(13.5, 5.5);
             folder.lineTo(13.5, 13.5);
             folder.lineTo(1.5, 13.5);
             folder.closeSubpath();
             p.drawPath(folder);
             // The slanted front is drawn after the body and covers it from y 8.5 down; both end
             // on the same bottom edge.
             p.setBrush(QColor(250, 215, 120));
             p.drawPolygon(QPolygonF({{3.5, 8.5}, {15.5, 8.5}, {13.5, 13.5}, {1.5, 13.5}}));
         }},
        {cmd::ID_FILE_SAVE,  // save: a disk
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kBlue);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             // Both plates share an edge with the disk, at y 1.5 and y 14.5, so the outlines fall
             // on each other instead of doubling.
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {cmd::ID_EDIT_CUT,  // cut: scissors
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.2));
             // Each blade ends on the rim of the opposite ring: (6, 10) is 1.5 across and 2 up
             // from the centre (4.5, 12), a distance of 2.5, the ring's radius.
             p.drawLine(QPointF(4, 1), QPointF(10, 10));
             p.drawLine(QPointF(12, 1), QPointF(6, 10));
             p.setBrush(Qt::NoBrush);
             p.setPen(Pen(kRed, 1.3));
             p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
             p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
         }},
        {cmd::ID_EDIT_COPY,  // copy: two pages
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 8, 10));
             Lines(p, 3, 4, 8, 3);
             // The second page comes last, because its paper fill has to hide the corner and the
             // line ends of the first.
             Page(p, QRectF(6.5, 4.5, 8, 10));
             Lines(p, 8, 7, 13, 3);
         }},
        {cmd::ID_EDIT_PASTE,  // paste: a clipboard with a page
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(170, 120, 60));
             p.drawRect(QRectF(1.5, 2.5, 10, 12));
             p.setBrush(kGrey);
             p.drawRect(QRectF(4.5, 1.5, 4, 2));
             Page(p, QRectF(6.5, 6.5, 8, 8));
             Lines(p, 8, 9, 13, 3);
         }},
        {cmd::ID_FILE_PRINT,  // print: a printer
         [](QPainter& p) {
             Page(p, QRectF(4.5, 1.5, 7, 5));
             p.setPen(Pen(kInk));
             p.setBrush(QColor(190, 190, 190));
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             // Drawn after the body, this sheet covers its lower edge and seems to come out of the
             // printer.
             Page(p, QRectF(4.5, 10.5, 7, 4));
             p.fillRect(QRectF(12, 8, 1.5, 1.5), kGreen);
         }},
        {cmd::ID_FILE_PRINT_PREVIEW,  // print preview: a page under a magnifier
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 10, 13));
             Lines(p, 3, 4, 10, 3);
             // This lens is smaller than the one Magnifier draws and sits lower right, so that the
             // page and its lines stay visible.
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(210, 230, 250));
             p.drawEllipse(QPointF(9.5, 9.5), 3.5, 3.5);
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(12, 12), QPointF(14.5, 14.5));
         }},
        {cmd::ID_COPY_WINDOW,  // copy the window: a window and a page
         [](QPainter& p) {
             // WindowFrame passes its own painter on as q, so this fill lies over the frame's
             // inside and below the page drawn next.
             WindowFrame(p, [](QPainter& q) { q.fillRect(QRectF(2, 5, 12, 8), kPaper); });
             Page(p, QRectF(8.5, 7.5, 6, 7));
             Lines(p, 10, 10, 13, 2);
         }},
        {cmd::ID_REDRAW,  // redraw: a circling arrow
         [](QPainter& p) {
             p.setPen(Pen(kGreen, 2));
             p.setBrush(Qt::NoBrush);
             // The arc starts at the top and runs 270 degrees counter-clockwise to three o'clock,
             // leaving the top right quarter open. The arrow starts where the arc does and points
             // into that gap.
             p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
             Arrow(p, QPointF(8, 2.5), QPointF(10.5, 2.5), kGreen);
         }},
        {cmd::ID_APP_ABOUT,  // about: an i in a circle
         [](QPainter& p) {
             p.setPen(Pen(kBlue));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             // The stem and the dot are both two units wide, from 7 to 9, which centres them on
             // the circle's middle at 8.
             p.fillRect(QRectF(7, 7, 2, 5), Qt::white);
             p.fillRect(QRectF(7, 4, 2, 2), Qt::white);
         }},
        {cmd::ID_PROJECTS,  // projects: a folder with a flag
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kFolder);
             p.drawRect(QRectF(1.5, 5.5, 12, 8));
             p.setPen(Pen(kInk, 1.2));
             p.drawLine(QPointF(11, 1), QPointF(11, 9));
             // Without a pen the small flag keeps its exact shape; an outline would take up much
             // of its three units of height.
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawPolygon(QPolygonF({{11, 1}, {15.5, 2.5}, {11, 4}}));
         }},
        {cmd::ID_OPEN_PROJECT_FOLDER,  // the project folder opened: an open folder with an arrow
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kFolder);
             p.drawRect(QRectF(1.5, 6.5, 12, 7));
             Arrow(p, QPointF(4, 10), QPointF(12, 2.5), kGreen);
         }},
        {cmd::ID_MAP,  // map: a folded map
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(200, 230, 190));
             // The upper and lower edges bend at the same x, 5.5 and 10.5, and stay 11 units apart
             // there, which makes the sheet look folded without drawn creases.
             p.drawPolygon(QPolygonF({{1.5, 3.5},
                                      {5.5, 1.5},
                                      {10.5, 3.5},
                                      {14.5, 1.5},
                                      {14.5, 12.5},
                                      {10.5, 14.5},
                                      {5.5, 12.5},
                                      {1.5, 14.5}}));
             p.setPen(Pen(kBlue, 1.2));
             p.drawLine(QPointF(3, 11), QPointF(8, 6));
             p.drawLine(QPointF(8, 6), QPointF(13, 8));
         }},
        {cmd::ID_TIME_LINE,  // time line: bars along a line
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.drawLine(QPointF(1, 13.5), QPointF(15, 13.5));
             p.fillRect(QRectF(2, 3, 6, 3), kBlue);
             // This bar has a row of its own because its stretch, 6 to 13, overlaps both the blue
             // one (2 to 8) and the red one (10 to 14).
             p.fillRect(QRectF(6, 7, 7, 3), kGreen);
             p.fillRect(QRectF(10, 3, 4, 3), kRed);
         }},
        {cmd::ID_POSITION_PROPERTIES,  // position properties: a point with a list
         [](QPainter& p) {
             WindowFrame(p, [](QPainter& q) {
                 Lines(q, 7, 7, 13, 3);
                 // Lines leaves its grey pen set, which would otherwise outline the dot.
                 q.setPen(Qt::NoPen);
                 q.setBrush(kRed);
                 q.drawEllipse(QPointF(4.5, 9), 1.8, 1.8);
             });
         }},
        {cmd::ID_EDIT_FEATURE,  // edit feature: a pencil on a page
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 10, 13));
             Lines(p, 3, 4, 9, 4);
             p.setPen(Pen(kInk));
             p.setBrush(kFolder);
             p.drawPolygon(QPolygonF({{13, 3}, {15, 5}, {8, 12}, {6, 13}, {7, 10}}));
         }},
        {cmd::ID_FIND_NOTE,  // find note: a page and a magnifier
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 9, 11));
             Lines(p, 3, 4, 8, 3);
             p.setPen(Pen(kInk, 1.3));
             p.setBrush(QColor(210, 230, 250));
             p.drawEllipse(QPointF(10, 10), 3, 3);
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(12.2, 12.2), QPointF(15, 15));
         }},
        {cmd::ID_FIND_FEATURE,  // find feature: a point, a line and a magnifier
         [](QPainter& p) {
             p.setPen(Pen(kGreen, 1.5));
             p.drawLine(QPointF(1, 4), QPointF(8, 2));
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawEllipse(QPointF(3, 9), 2, 2);
             p.setPen(Pen(kInk, 1.3));
             p.setBrush(QColor(210, 230, 250));
             p.drawEllipse(QPointF(10, 9), 3, 3);
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(12.2, 11.2), QPointF(15, 14));
         }},
        {cmd::ID_DELETE_FEATURES,  // delete features: a point and a cross
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(5, 5), 3, 3);
             p.setPen(Pen(kRed, 2));
             p.drawLine(QPointF(7, 7), QPointF(14, 14));
             p.drawLine(QPointF(14, 7), QPointF(7, 14));
         }},
        {cmd::ID_WAYPOINT_PROPERTIES,  // waypoint properties: a flag on a pole
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.2));
             p.drawLine(QPointF(4, 1), QPointF(4, 15));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({{4.5, 1.5}, {13.5, 4}, {4.5, 7.5}}));
             Lines(p, 7, 10, 14, 3);
         }},
        {cmd::ID_LOCAL_SITE,  // local site: a grid with an origin
         [](QPainter& p) {
             p.setPen(Pen(kGrey));
             // The loop gives grid lines at 2.5, 6.5, 10.5 and 14.5, so the upright arrow runs
             // along the first vertical line.
             for (int i = 2; i <= 14; i += 4) {
                 p.drawLine(QPointF(i + 0.5, 1), QPointF(i + 0.5, 15));
                 p.drawLine(QPointF(1, i + 0.5), QPointF(15, i + 0.5));
             }
             Arrow(p, QPointF(2.5, 13.5), QPointF(2.5, 3.5), kRed);
             Arrow(p, QPointF(2.5, 13.5), QPointF(12.5, 13.5), kBlue);
         }},
        {cmd::ID_ENTER_ATTRIBUTES,  // enter attributes: a form with a plus
         [](QPainter& p) {
             Page(p, QRectF(1.5, 1.5, 10, 13));
             Lines(p, 3, 4, 9, 4);
             p.setPen(Pen(kGreen, 2));
             p.drawLine(QPointF(12, 9), QPointF(12, 15));
             p.drawLine(QPointF(9, 12), QPointF(15, 12));
         }},
        {cmd::ID_TOOL_SELECT,  // select: an arrow pointer
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(Qt::white);
             p.drawPolygon(QPolygonF({{4.5, 1.5},
                                      {4.5, 13.5},
                                      {7.5, 10.5},
                                      {9.5, 14.5},
                                      {11, 13.8},
                                      {9.2, 9.8},
                                      {13, 9.8}}));
         }},
        {cmd::ID_TOOL_ZOOM_IN,
         [](QPainter& p) {
             Magnifier(p, true, true);
         }},
        {cmd::ID_TOOL_ZOOM_OUT,
         [](QPainter& p) {
             Magnifier(p, false, true);
         }},
        {cmd::ID_TOOL_PAN,  // pan: arrows in four directions
         [](QPainter& p) {
             // The end points lie 5.5 units from the centre and the tips 1.5 further, so the four
             // heads reach 1 and 15 and the cross stays symmetrical.
             Arrow(p, QPointF(8, 8), QPointF(8, 2.5), kInk);
             Arrow(p, QPointF(8, 8), QPointF(8, 13.5), kInk);
             Arrow(p, QPointF(8, 8), QPointF(2.5, 8), kInk);
             Arrow(p, QPointF(8, 8), QPointF(13.5, 8), kInk);
         }},
        {cmd::ID_TOOL_MEASURE,  // measure: a ruler
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(kFolder);
             p.drawRect(QRectF(0.5, 5.5, 15, 5));
             for (int i = 2; i < 15; i += 2) {
                 // The marks at 4, 8 and 12 are three units long, the others two.
                 p.drawLine(QPointF(i + 0.5, 5.5), QPointF(i + 0.5, i % 4 == 0 ? 8.5 : 7.5));
             }
         }},
        {cmd::ID_TOOL_DELETE,  // delete in a rectangle: a dashed rectangle and a cross
         [](QPainter& p) {
             QPen dashed = Pen(kInk);
             // Dash lengths count in pen widths; with a width of 1 that is two units drawn and two
             // left out.
             dashed.setDashPattern({2, 2});
             p.setPen(dashed);
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 1.5, 10, 10));
             p.setPen(Pen(kRed, 2));
             p.drawLine(QPointF(8, 8), QPointF(14.5, 14.5));
             p.drawLine(QPointF(14.5, 8), QPointF(8, 14.5));
         }},
        {cmd::ID_FULL_EXTENT,  // full extent: arrows to the corners
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(200, 230, 190));
             p.drawRect(QRectF(4.5, 4.5, 7, 7));
             // The shaft is about 2.8 units long and the head reaches back 2.5 of them, so little
             // more than the head shows at each corner.
             Arrow(p, QPointF(4, 4), QPointF(2, 2), kBlue);
             Arrow(p, QPointF(12, 4), QPointF(14, 2), kBlue);
             Arrow(p, QPointF(4, 12), QPointF(2, 14), kBlue);
             Arrow(p, QPointF(12, 12), QPointF(14, 14), kBlue);
         }},
        {cmd::ID_PREVIOUS_VIEW,  // previous view: an arrow back
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(200, 230, 190));
             p.drawRect(QRectF(5.5, 3.5, 9, 9));
             // The arrow is drawn over the frame and crosses its left edge at 5.5, so that it
             // seems to leave the view.
             Arrow(p, QPointF(12, 8), QPointF(3, 8), kBlue);
         }},
        {cmd::ID_FOLLOW,  // fixed scale: a padlock over a map
         [](QPainter& p) {
             p.setPen(Pen(kInk));
             p.setBrush(QColor(200, 230, 190));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(kFolder);
             p.drawRect(QRectF(4.5, 8.5, 7, 5));
             p.setBrush(Qt::NoBrush);
             // The arc is the upper half of an ellipse centred at y 8.5, so its ends meet the top
             // edge of the lock's body.
             p.drawArc(QRectF(5.5, 4.5, 5, 8), 0, 180 * 16);
         }},
    };
    return s_drawings;
}

QPixmap Render(const tDraw& draw, int scale)
{
    QPixmap pixmap(16 * scale, 16 * scale);
    // A new QPixmap has undefined content; without this fill the areas left free by the drawing
    // would show it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // After this a drawing function's unit is `scale` pixels: the point (8, 8) lands on pixel 16
    // in the double-size picture.
    painter.scale(scale, scale);
    draw(painter);
    // The painter would otherwise stay active on the pixmap until the function returns; ending it
    // here finishes the drawing before the pixmap is changed and handed over.
    painter.end();
    // The ratio makes a pixmap of 32 pixels count as 16 units in size, a sharper version of the
    // same icon rather than a larger one.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

/// A globe with one quarter lit, the quarter of the step (0 to 3), turning
/// clockwise from the top right.
void BusyGlobe(QPainter& p, int step)
{
    const QRectF globe(1.5, 1.5, 13, 13);
    p.setPen(Pen(kInk));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(globe);
    p.setPen(Qt::NoPen);
    // Step 0 fills from 0 to 90 degrees, the top right; step 1 starts at -90, the bottom right;
    // step 2 at -180, the bottom left; step 3 at -270, the top left.
    p.setBrush(kGreen);
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degrees.
    p.drawPie(globe.adjusted(1, 1, -1, -1), (90 - 90 * (step + 1)) * 16, 90 * 16);
    // The cross comes last so that its lines lie over the straight edges of the lit quarter.
    p.setPen(Pen(kInk));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

QIcon MakeIcon(const tDraw& draw)
{
    // The function is run once for each size, so it must draw the same picture on every call. With
    // both sizes in the icon, Qt need not enlarge the small one on a screen of double density.
    QIcon icon;
    QPixmap one = Render(draw, 1);
    one.setDevicePixelRatio(1);
    icon.addPixmap(one);
    icon.addPixmap(Render(draw, 2));
    return icon;
}

}  // namespace

QIcon MakeCommandIcon(unsigned id)
{
    const auto found = Drawings().find(id);
    // An id without a drawing gives a null icon, which the caller can test with isNull().
    if (found == Drawings().end()) {
        return {};
    }
    return MakeIcon(found->second);
}

QIcon MakeBusyIcon(unsigned id)
{
    // The value, not the order of the ids, decides the lit quarter: 8200 is the largest key and
    // has step 0.
    static const std::map<unsigned, int> s_steps = {{8200, 0}, {187, 1}, {188, 2}, {189, 3}};
    const auto found = s_steps.find(id);
    if (found == s_steps.end()) {
        return {};
    }
    const int step = found->second;
    // The lambda carries the step along, since a tDraw takes nothing but the painter.
    return MakeIcon([step](QPainter& p) { BusyGlobe(p, step); });
}
