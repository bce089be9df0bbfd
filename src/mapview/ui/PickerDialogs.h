#pragma once

#include "gui/StylePickers.h"

class tSymbolSet;

/// The style pickers of the feature styles dialog: the line style picker
/// and the symbol picker over the document's symbols.
class tPickerDialogs final : public tStylePickers
{
public:
    /// The symbols outlive the pickers.
    explicit tPickerDialogs(const tSymbolSet& symbols);

    bool PickLineStyle(QWidget* parent,
                       const QString& caption,
                       const tColor& colour,
                       bool joinPositions,
                       int width,
                       LineChoice& choice) override;
    bool PickSymbol(QWidget* parent,
                    const QString& caption,
                    int symbolNumber,
                    int& chosen) override;

private:
    const tSymbolSet& m_symbols;
};
