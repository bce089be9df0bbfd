#pragma once

#include <QSizeF>

namespace plat {

/// The sheet of the program's printer as layouts read it, without widgets:
/// installed as a program service by the printer (plat::ui::Printer) or by
/// a test. User-interface thread.
class PrinterSheet
{
public:
    virtual ~PrinterSheet() = default;

    /// The whole sheet in metres, width and height in the printer's current
    /// orientation (landscape gives the larger width); (0, 0) when there is
    /// no printer.
    [[nodiscard]] virtual QSizeF GetSheetSize() const = 0;
};

}  // namespace plat
