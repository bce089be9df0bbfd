/*
 * Sets up the shared style picker for lines: the constructor passes template 720 and the starting
 * values to the base, and initialisation hands over a preview painter for kPreviewId before the
 * base's own initialisation runs.
 */
#include "mapview/ui/LineStylePickerDialog.h"

#include "mapview/ui/StylePreviewPainter.h"

CLineStylePickerDialog::CLineStylePickerDialog(QWidget* parent,
                                               const QString& caption,
                                               const tColor& colour,
                                               bool joinPositions,
                                               int width)
    : CStylePickerDialog(parent, kTemplateId, caption, colour, joinPositions, width)
{}

bool CLineStylePickerDialog::OnInitDialog()
{
    std::unique_ptr<tStylePreviewPainter> painter =
        std::make_unique<tStylePreviewPainter>(this, kPreviewId);
    SetPainter(painter);
    return CStylePickerDialog::OnInitDialog();
}
