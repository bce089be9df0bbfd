/*
 * Runs the line style picker and the symbol picker as modal dialogs and hands the user's choice
 * back through an output reference. Both methods return true only when the dialog ended with
 * IDC_OK. On the other answers they return false before touching the output, so the caller's
 * values stand.
 */
#include "mapview/ui/PickerDialogs.h"

#include "mapview/symbology/SymbolSet.h"
#include "mapview/ui/LineStylePickerDialog.h"
#include "mapview/ui/SymbolPickDialog.h"

tPickerDialogs::tPickerDialogs(const tSymbolSet& symbols)
    : m_symbols(symbols)
{}

bool tPickerDialogs::PickLineStyle(QWidget* parent,
                                   const QString& caption,
                                   const tColor& colour,
                                   bool joinPositions,
                                   int width,
                                   LineChoice& choice)
{
    CLineStylePickerDialog dialog(parent, caption, colour, joinPositions, width);
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return false;
    }
    // The dialog is a local object that outlives DoModal, so its selection can still be read here.
    choice.swatch = dialog.GetSelectedIndex();
    choice.checked = dialog.IsChecked();
    choice.width = dialog.GetSelection();
    return true;
}

bool tPickerDialogs::PickSymbol(QWidget* parent,
                                const QString& caption,
                                int symbolNumber,
                                int& chosen)
{
    CSymbolPickDialog dialog(parent, caption, m_symbols.GetSymbolBitmaps(), symbolNumber);
    if (dialog.DoModal() != plat::ui::IDC_OK) {
        return false;
    }
    chosen = dialog.GetSelectedIndex();
    return true;
}
