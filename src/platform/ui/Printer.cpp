/*
 * Sets up the program's printer and measures its sheet. RunSetup goes to a replaceable runner if
 * one is set, else to Qt's print dialog.
 */
#include "platform/ui/Printer.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>

#include <utility>

namespace plat::ui {
namespace {

Printer::SetupRunner& Runner()
{
    // A static inside the function is made on first use, whatever the order of static
    // initialization.
    static Printer::SetupRunner runner;
    return runner;
}

}  // namespace

Printer::Printer()
    : m_printer(QPrinter::HighResolution)
{
    // Without a printer of the system the output is a PDF file; the print
    // dialog names it.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    }
}

QSizeF Printer::GetSheetSize() const
{
    const QRectF sheet = m_printer.pageLayout().fullRect(QPageLayout::Millimeter);
    if (!sheet.isValid()) {
        return {0.0, 0.0};
    }
    // Millimetres to metres: a sheet of 210 x 297 mm gives 0.21 x 0.297.
    return {sheet.width() * 0.001, sheet.height() * 0.001};
}

bool Printer::RunSetup(QWidget* parent)
{
    if (Runner()) {
        return Runner()(m_printer, parent);
    }
    QPrintDialog dialog(&m_printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

Printer::SetupRunnerScope::SetupRunnerScope(SetupRunner runner)
    : HookScope(Runner(), std::move(runner))
{}

}  // namespace plat::ui
