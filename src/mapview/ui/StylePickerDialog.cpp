/*
 * Adds a check box, a line width and a live preview to the colour picker. Values move between
 * controls and members in DoDataExchange; a change by the user reads them back through
 * OnControlChanged and repaints. The painter is handed over with SetPainter, and until then
 * RepaintPreview does nothing.
 */
#include "mapview/ui/StylePickerDialog.h"

#include "mapview/ui/StylePreviewPainter.h"
#include "platform/ui/DataExchange.h"

#include <QComboBox>

#include <algorithm>

// The width is kept as an index from 0: an entry of 9 is limited to 6 and stored as 5, an entry of
// 0 becomes 1 and is stored as 0.
CStylePickerDialog::CStylePickerDialog(QWidget* parent,
                                       int templateId,
                                       const QString& caption,
                                       const tColor& colour,
                                       bool checkValue,
                                       int entry)
    : CColourPickerDialog(parent, templateId, caption, colour)
    , m_checkValue(checkValue ? 1 : 0)
    , m_selectedEntry(std::clamp(entry, 1, kWidthCount) - 1)
{
    // The preview keeps its size: the drawing is placed on the control's
    // whole area.
    if (QWidget* const preview = GetDlgItem(kPreviewId)) {
        preview->setFixedSize(96, 30);
    }
    OnNotify(kCheckId, plat::ui::BN_CLICKED, [this] { OnControlChanged(); });
    OnNotify(kWidthId, plat::ui::CBN_SELCHANGE, [this] { OnControlChanged(); });
}

CStylePickerDialog::~CStylePickerDialog()
{
    // The painter goes before the colour picker's swatches.
    m_ready = false;
    m_painter.reset();
}

void CStylePickerDialog::SetPainter(std::unique_ptr<tStylePreviewPainter>& painter)
{
    m_painter = std::move(painter);
    painter = nullptr;
}

bool CStylePickerDialog::OnInitDialog()
{
    if (!CColourPickerDialog::OnInitDialog()) {
        return false;
    }
    m_widthCombo.Fill(kWidthCount);
    if (QComboBox* const combo = m_widthCombo.GetCombo()) {
        // m_ready is still false here, so a change notice raised by filling or selecting is
        // ignored.
        combo->setCurrentIndex(m_selectedEntry);
    }
    m_ready = true;
    return true;
}

void CStylePickerDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Check(kCheckId, m_checkValue);
    // The combo box is fetched and attached on the first exchange only; later ones go straight to
    // its index.
    if (!m_widthCombo.IsAttached()) {
        QComboBox* combo = nullptr;
        exchange.Control(kWidthId, combo);
        m_widthCombo.Attach(combo);
    }
    exchange.ComboIndex(kWidthId, m_selectedEntry);
}

void CStylePickerDialog::OnControlChanged()
{
    if (!m_ready) {
        return;
    }
    (void)UpdateData(true);
    // Nothing selected keeps the width.
    m_selectedEntry = std::clamp(m_selectedEntry, 0, kWidthCount - 1);
    RepaintPreview();
}

void CStylePickerDialog::RepaintPreview()
{
    if (!m_painter) {
        return;
    }
    // Passed without values: a painter in window mode fills it with the control's area before
    // drawing.
    plat::RECT rect;
    m_painter->Paint(GetPaletteColour(GetSelectedIndex()), GetSelection(), IsChecked(), rect);
}

void CStylePickerDialog::paintEvent(QPaintEvent* event)
{
    CColourPickerDialog::paintEvent(event);
    RepaintPreview();
}
