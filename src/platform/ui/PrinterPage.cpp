/*
 * Measures a paged device in its own pixels and binds a device context to a painter for the length
 * of a print job. The constructor for a printer measures it and hands over to the general one.
 */
#include "platform/ui/PrinterPage.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPrinter>

#include <cmath>

namespace plat::ui {

PageGeometry PageGeometryOf(const QPrinter& printer)
{
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    PageGeometry geometry;
    geometry.size = QSize(printer.width(), printer.height());
    geometry.dpiX = printer.logicalDpiX();
    geometry.dpiY = printer.logicalDpiY();
    // The sizes come as fractions and are rounded to the nearest pixel: a width of 4960.6 becomes
    // 4961, where a plain cast would give 4960.
    geometry.paper = QSize(static_cast<int>(std::lround(paper.width())),
                           static_cast<int>(std::lround(paper.height())));
    // Measured from the paper's corner, so a shared origin of the two rectangles cancels out: a
    // page at 118 on paper at 0 gives 118.
    geometry.offset = QPoint(static_cast<int>(std::lround(page.left() - paper.left())),
                             static_cast<int>(std::lround(page.top() - paper.top())));
    return geometry;
}

PageGeometry PageGeometryOf(const QPagedPaintDevice& device)
{
    const QPageLayout layout = device.pageLayout();
    const QRect paper = layout.fullRectPixels(device.logicalDpiX());
    const QRect page = layout.paintRectPixels(device.logicalDpiX());
    PageGeometry geometry;
    geometry.size = QSize(device.width(), device.height());
    geometry.dpiX = device.logicalDpiX();
    geometry.dpiY = device.logicalDpiY();
    geometry.paper = paper.size();
    geometry.offset = page.topLeft() - paper.topLeft();
    return geometry;
}

PrinterPage::PrinterPage(QPrinter& printer, QPainter& painter)
    : PrinterPage(printer, painter, PageGeometryOf(printer))
{}

PrinterPage::PrinterPage(QPaintDevice& device, QPainter& painter, const PageGeometry& geometry)
    : m_pages(dynamic_cast<QPagedPaintDevice*>(&device))
{
    m_dc.SetTechnology(kDtRasPrinter);
    m_dc.SetPainterTarget(&painter, geometry);
}

PrinterPage::~PrinterPage()
{
    // The painter is the caller's: nothing here ends or deletes it.
    m_dc.SetPainterTarget(nullptr, {});
}

bool PrinterPage::NewPage()
{
    return m_pages != nullptr && m_pages->newPage();
}

}  // namespace plat::ui
