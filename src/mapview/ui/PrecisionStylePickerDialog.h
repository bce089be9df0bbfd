#pragma once

#include "mapview/ui/StylePickerDialog.h"

/// The precision circle picker (template 172, help 51): the circles' colour,
/// whether they are shown, and their line width, with a circle's preview.
class CPrecisionStylePickerDialog : public CStylePickerDialog
{
public:
    static constexpr int kTemplateId = 172;

    CPrecisionStylePickerDialog(QWidget* parent,
                                const QString& caption,
                                const tColor& colour,
                                bool visible,
                                int width);

protected:
    bool OnInitDialog() override;
};
