#pragma once

#include "mapview/ui/StylePickerDialog.h"

/// The line style picker (template 720, help 46): the colour, whether the
/// positions are joined, and the width of a line style, with the line's
/// preview.
class CLineStylePickerDialog : public CStylePickerDialog
{
public:
    static constexpr int kTemplateId = 720;

    CLineStylePickerDialog(QWidget* parent,
                           const QString& caption,
                           const tColor& colour,
                           bool joinPositions,
                           int width);

protected:
    bool OnInitDialog() override;
};
