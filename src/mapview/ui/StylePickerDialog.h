#pragma once

#include "gui/ColourPickerDialog.h"
#include "mapview/ui/LineWidthComboBox.h"

#include <cstdint>
#include <memory>

class tStylePreviewPainter;

/// A colour picker with a check box (722), a line width from 1 to 6 in the
/// owner-drawn list 724 and a live preview drawn into control 723 by a
/// preview painter. The caller reads the chosen swatch
/// (GetPaletteColour(GetSelectedIndex())), IsChecked and GetSelection after
/// OK. User-interface thread.
class CStylePickerDialog : public CColourPickerDialog
{
public:
    static constexpr int kCheckId = 722;
    static constexpr int kPreviewId = 723;
    static constexpr int kWidthId = 724;
    static constexpr int kWidthCount = 6;

    /// `entry` is one-based (the width); one outside 1..6 opens on the
    /// nearest width, so that OK never stores a width that is not offered.
    CStylePickerDialog(QWidget* parent,
                       int templateId,
                       const QString& caption,
                       const tColor& colour,
                       bool checkValue,
                       int entry);
    ~CStylePickerDialog() override;

    /// The width, 1 to 6.
    [[nodiscard]] virtual int GetSelection() const { return m_selectedEntry + 1; }
    [[nodiscard]] bool IsChecked() const { return m_checkValue == 1; }

    /// Takes the painter (the caller's pointer becomes null), deleting the
    /// one before.
    void SetPainter(std::unique_ptr<tStylePreviewPainter>& painter);
    [[nodiscard]] tStylePreviewPainter* GetPainter() const { return m_painter.get(); }
    [[nodiscard]] CLineWidthComboBox& GetWidthCombo() { return m_widthCombo; }

    /// Draws the preview of the chosen colour, width and check.
    void RepaintPreview();

protected:
    /// The colour picker's initialisation, then the six widths with the
    /// chosen one selected.
    bool OnInitDialog() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;
    void OnColourChanged() override { RepaintPreview(); }
    /// The dialog's own painting, then the preview.
    void paintEvent(QPaintEvent* event) override;

private:
    /// A click on the check box or another width: the members follow the
    /// controls and the preview is drawn again.
    void OnControlChanged();

    CLineWidthComboBox m_widthCombo;
    int m_checkValue = 0;
    int m_selectedEntry = 0;
    std::unique_ptr<tStylePreviewPainter> m_painter;
    bool m_ready = false;  // the controls hold the values: their changes count
};
