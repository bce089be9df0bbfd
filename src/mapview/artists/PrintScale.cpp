#include "mapview/artists/PrintScale.h"

#include "graphics/paint/BitmapPort.h"
#include "platform/gdi/DeviceContext.h"

namespace {

/// Pixels per inch of the screen the sizes of the styles are given for.
constexpr double kScreenPixelsPerInch = 96.0;

}  // namespace

std::optional<QPointF> GetPortPrintScale(const tPort& port)
{
    // Print ports are the bitmap ports (type 20) over a printer or plotter.
    if (const_cast<tPort&>(port).QueryType(tBitmapPort::kType) == nullptr) {
        return std::nullopt;
    }
    const int technology = port.GetTechnology();
    if (technology != plat::kDtRasPrinter && technology != plat::kDtPlotter) {
        return std::nullopt;
    }
    const plat::DeviceContext* dc =
        port.GetAttribHDC() != nullptr ? port.GetAttribHDC() : port.GetHDC();
    if (dc == nullptr) {
        return std::nullopt;
    }
    return QPointF(dc->GetDeviceCaps(plat::kCapLogPixelsX) / kScreenPixelsPerInch,
                   dc->GetDeviceCaps(plat::kCapLogPixelsY) / kScreenPixelsPerInch);
}
