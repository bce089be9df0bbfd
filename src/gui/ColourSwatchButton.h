#pragma once

#include "graphics/paint/Color.h"

#include <QAbstractButton>

class CColourPickerDialog;

/// One owner-drawn swatch of the colour picker: its colour in a framed area
/// 5 pixels in from the edges, a dotted outline while it has the focus and a
/// heavier frame while it is the picker's choice. Pressing it (mouse or space
/// key) chooses it.
class CColourSwatchButton final : public QAbstractButton
{
public:
    CColourSwatchButton(const tColor& colour,
                        int index,
                        CColourPickerDialog& picker,
                        QWidget* parent);

    [[nodiscard]] const tColor& GetColour() const { return m_colour; }
    [[nodiscard]] int GetIndex() const { return m_index; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tColor m_colour;
    int m_index;
    CColourPickerDialog& m_picker;
};
