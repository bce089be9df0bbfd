#pragma once

#include "platform/gdi/DeviceContext.h"

#include <QPainter>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;

namespace plat::ui {

/// The page geometry of a printer in device pixels: the printable area, the
/// resolution, the paper and the printable area's place on it.
[[nodiscard]] PageGeometry PageGeometryOf(const QPrinter& printer);
/// The same of another paged device (a PDF writer): its page layout at its
/// resolution.
[[nodiscard]] PageGeometry PageGeometryOf(const QPagedPaintDevice& device);

/// A printer's device context for one print job: a painter active on the
/// printer (a print preview hands one to paint) and a device context that
/// draws through it, technology raster printer. Pages follow with NewPage.
class PrinterPage
{
public:
    /// Over a painter already active on `printer`; the painter outlives the
    /// page.
    PrinterPage(QPrinter& printer, QPainter& painter);
    /// Over a painter already active on another device of that page
    /// geometry (a PDF writer, a page recorded to be played later).
    PrinterPage(QPaintDevice& device, QPainter& painter, const PageGeometry& geometry);
    ~PrinterPage();

    PrinterPage(const PrinterPage&) = delete;
    PrinterPage& operator=(const PrinterPage&) = delete;

    [[nodiscard]] DeviceContext& GetDC() { return m_dc; }
    /// Ends the page and starts the next; false when the printer refuses
    /// (a device without pages always does).
    [[nodiscard]] bool NewPage();

private:
    QPagedPaintDevice* m_pages;  // null: a device without pages
    DeviceContext m_dc;
};

}  // namespace plat::ui
