/*
 * Builds plot layouts and runs the page layout dialog on them, returning its answer unchanged. The
 * static_assert keeps the Preview answer the same number on both sides.
 */
#include "mapview/ui/PlotLayouts.h"

#include "core/formats/DisplayFormats.h"
#include "core/settings/AppServices.h"
#include "mapview/layout/PlotLayout.h"
#include "mapview/ui/PageLayoutDialog.h"

static_assert(tMapPrintLayouts::kPreview == CPageLayoutDialog::kPreview);

std::unique_ptr<tMapPrintLayout> tPlotLayouts::MakeLayout(tBufferedArtistView& view)
{
    return std::make_unique<tPlotLayout>(view, GetCommonSettings(), GetDisplayFormats());
}

int tPlotLayouts::RunDialog(QWidget* parent, tMapPrintLayout& layout, bool existed)
{
    // The dialog edits a tPlotLayout, so another kind of layout is answered with Cancel.
    auto* plot = dynamic_cast<tPlotLayout*>(&layout);
    if (plot == nullptr) {
        return plat::ui::IDC_CANCEL;
    }
    CPageLayoutDialog dialog(*plot, existed, parent);
    return dialog.DoModal();
}
