#pragma once

#include "graphics/paint/Color.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <array>

class CColourSwatchButton;

/// Offers sixteen palette colours as swatch buttons laid over the frame
/// control 711 of the caller's template, two rows of eight. A swatch is
/// chosen when it is pressed: it takes the focus and OnColourChanged runs.
/// The caller reads the chosen swatch after DoModal and turns it into a
/// colour with GetPaletteColour. The base of the style pickers, which show
/// the change in a preview.
class CColourPickerDialog : public plat::ui::Dialog
{
public:
    static constexpr int kSwatchCount = 16;
    static constexpr int kFrameId = 711;
    static constexpr int kFirstSwatchId = 11000;

    /// Preselects the first swatch whose colour is `current`, swatch 0 when
    /// none is.
    CColourPickerDialog(QWidget* owner,
                        int templateId,
                        const QString& caption,
                        const tColor& current);
    ~CColourPickerDialog() override;

    /// The colour of a swatch; palette white for a number outside 0..15.
    [[nodiscard]] static tColor GetPaletteColour(int swatch);

    /// The chosen swatch, 0..15.
    [[nodiscard]] int GetSelectedIndex() const { return m_selected; }
    /// A swatch button (ids 11000 + index); null before the dialog opens.
    [[nodiscard]] CColourSwatchButton* GetSwatch(int index) const;

    /// A swatch was pressed: it becomes the chosen one. When that changes the
    /// choice, the focus moves to it and OnColourChanged runs.
    void SelectSwatch(int index);

protected:
    /// Caption, swatches over the frame, the focus on the chosen swatch.
    bool OnInitDialog() override;
    /// The chosen colour changed.
    virtual void OnColourChanged() = 0;

private:
    QString m_caption;
    int m_selected = 0;
    std::array<CColourSwatchButton*, kSwatchCount> m_swatches{};  // owned by the frame
};
