/*
 * Specialises the common style picker for circles: the constructor passes on its arguments with
 * the template number, and OnInitDialog supplies a painter that draws the preview in the
 * kPreviewId control.
 */
#include "mapview/ui/PrecisionStylePickerDialog.h"

#include "mapview/ui/CirclePreviewPainter.h"

CPrecisionStylePickerDialog::CPrecisionStylePickerDialog(QWidget* parent,
                                                         const QString& caption,
                                                         const tColor& colour,
                                                         bool visible,
                                                         int width)
    : CStylePickerDialog(parent, kTemplateId, caption, colour, visible, width)
{}

bool CPrecisionStylePickerDialog::OnInitDialog()
{
    std::unique_ptr<tStylePreviewPainter> painter =
        std::make_unique<tCirclePreviewPainter>(this, kPreviewId);
    // The painter is handed over before the base class initialises the dialog.
    SetPainter(painter);
    return CStylePickerDialog::OnInitDialog();
}
