/*
 * Shows sixteen palette colours as two rows of eight swatches and keeps one of them selected. The
 * constructor sizes the frame and finds the swatch of the current colour, OnInitDialog then builds
 * the buttons from the frame's size, and SelectSwatch moves the selection and reports it through
 * OnColourChanged.
 */
#include "gui/ColourPickerDialog.h"

#include "gui/ColourSwatchButton.h"
#include "gui/DialogTemplates.h"

#include <QFrame>

#include <algorithm>

namespace {

/// The palette index of each swatch.
constexpr std::array<int, CColourPickerDialog::kSwatchCount> kSwatchPalette = {
    0, 3, 15, 16, 13, 12, 11, 14, 1, 2, 9, 10, 7, 6, 5, 8};

}  // namespace

CColourPickerDialog::CColourPickerDialog(QWidget* owner,
                                         int templateId,
                                         const QString& caption,
                                         const tColor& current)
    : plat::ui::Dialog(LoadDialogTemplate(templateId), owner)
    , m_caption(caption)
{
    // The frame's size sets the swatches' size: two rows of eight 24-pixel
    // swatches and the frame's one-pixel edge.
    if (auto* const frame = qobject_cast<QFrame*>(GetDlgItem(kFrameId))) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setFixedSize(8 * 24 + 2, 2 * 24 + 2);
    }
    // The first equal swatch wins. Without a match m_selected keeps its initial value; palette
    // index 4, for one, has no swatch of its own.
    for (int i = 0; i < kSwatchCount; ++i) {
        if (GetPaletteColour(i) == current) {
            m_selected = i;
            break;
        }
    }
}

CColourPickerDialog::~CColourPickerDialog() = default;

tColor CColourPickerDialog::GetPaletteColour(int swatch)
{
    // An index out of range gets palette colour 1, the same as swatch 8, instead of reading past
    // the table.
    if (swatch < 0 || swatch >= kSwatchCount) {
        return tColor::FromPalette(1);
    }
    return tColor::FromPalette(kSwatchPalette[static_cast<std::size_t>(swatch)]);
}

CColourSwatchButton* CColourPickerDialog::GetSwatch(int index) const
{
    if (index < 0 || index >= kSwatchCount) {
        return nullptr;
    }
    return m_swatches[static_cast<std::size_t>(index)];
}

bool CColourPickerDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    setWindowTitle(m_caption);
    QWidget* const frame = GetDlgItem(kFrameId);
    if (frame == nullptr) {
        return true;
    }
    // The swatches lie on the frame, one pixel in from its edge; a frame too
    // small for them still gets swatches of one pixel.
    const int width = std::max(1, (frame->width() - 2) / 8);
    // The constructor's frame of 194 by 50 gives (194 - 2) / 8 = 24 and (50 - 2) / 2 = 24. Swatch
    // 11 then lies in column 3, row 1, at (73, 25).
    const int height = std::max(1, (frame->height() - 2) / 2);
    for (int i = 0; i < kSwatchCount; ++i) {
        const int column = i % 8;
        const int row = i / 8;
        auto* const swatch = new CColourSwatchButton(GetPaletteColour(i), i, *this, frame);
        swatch->setGeometry(1 + column * width, 1 + row * height, width, height);
        swatch->show();
        m_swatches[static_cast<std::size_t>(i)] = swatch;
    }
    GetSwatch(m_selected)->setFocus(Qt::OtherFocusReason);
    return true;
}

void CColourPickerDialog::SelectSwatch(int index)
{
    // Choosing the selected swatch again reports nothing. The buttons are created together, so
    // once the new index has one, the old selection has one too.
    if (index == m_selected || GetSwatch(index) == nullptr) {
        return;
    }
    CColourSwatchButton* const old = GetSwatch(m_selected);
    // Stored before the repaints and the report, so that both find the new selection.
    m_selected = index;
    old->update();
    GetSwatch(index)->setFocus(Qt::MouseFocusReason);
    GetSwatch(index)->update();
    OnColourChanged();
}
