#pragma once

#include "platform/kernel/HookScope.h"
#include "platform/kernel/PrinterSheet.h"

#include <QPrinter>

#include <functional>

class QWidget;

namespace plat::ui {

/// The program's one printer (high resolution): Print Setup changes it, and
/// the views print and preview on it. Without an installed printer it
/// prints to a PDF file, named in the print dialog. Made at start-up and
/// installed as a program service (as itself and as plat::PrinterSheet).
/// User-interface thread.
class Printer : public PrinterSheet
{
public:
    /// Runs a printer's setup dialog: true when the user accepted it.
    using SetupRunner = std::function<bool(QPrinter&, QWidget*)>;

    Printer();

    [[nodiscard]] QPrinter& Get() { return m_printer; }

    /// The whole sheet from the printer's page layout, in metres.
    [[nodiscard]] QSizeF GetSheetSize() const override;

    /// Print Setup: the printer's setup dialog over `parent`, or the runner
    /// of a SetupRunnerScope. True when the setup was accepted.
    bool RunSetup(QWidget* parent);
    /// Replaces the setup dialog while it lives (tests).
    class SetupRunnerScope : public HookScope<SetupRunner>
    {
    public:
        explicit SetupRunnerScope(SetupRunner runner);
    };

private:
    QPrinter m_printer;
};

}  // namespace plat::ui
