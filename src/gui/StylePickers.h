#pragma once

#include "graphics/paint/Color.h"

#include <QString>

class QWidget;

/// The pickers the feature styles dialog opens for the selected entries:
/// the line style picker over a line style's colour, join flag and width,
/// and the symbol picker over a point style's symbol number. The map's style
/// dialogs provide them; tests record.
class tStylePickers
{
public:
    /// What the line style picker gives back on OK.
    struct LineChoice
    {
        /// The chosen swatch (CColourPickerDialog::GetPaletteColour turns it
        /// into the colour).
        int swatch = 0;
        bool checked = false;
        int width = 1;
    };

    virtual ~tStylePickers() = default;

    /// Runs the line style picker; false when it was cancelled.
    virtual bool PickLineStyle(QWidget* parent,
                               const QString& caption,
                               const tColor& colour,
                               bool joinPositions,
                               int width,
                               LineChoice& choice) = 0;
    /// Runs the symbol picker; false when it was cancelled.
    virtual bool PickSymbol(QWidget* parent,
                            const QString& caption,
                            int symbolNumber,
                            int& chosen) = 0;
};
