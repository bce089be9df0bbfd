#include "platform/ui/PrinterPage.h"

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
    geometry.paper = QSize(static_cast<int>(std::lround(paper.width())),
                           static_cast<int>(std::lround(paper.height())));
    geometry.offset = QPoint(static_cast<int>(std::lround(page.left() - paper.left())),
                             static_cast<int>(std::lround(page.top() - paper.top())));
    return geometry;
}

PrinterPage::PrinterPage(QPrinter& printer, QPainter& painter)
    : m_printer(printer)
{
    m_dc.SetTechnology(kDtRasPrinter);
    m_dc.SetPainterTarget(&painter, PageGeometryOf(printer));
}

PrinterPage::~PrinterPage()
{
    m_dc.SetPainterTarget(nullptr, {});
}

bool PrinterPage::NewPage()
{
    return m_printer.newPage();
}

}  // namespace plat::ui
