/*
 * Keeps a three-button choice in step with bits 0x02 and 0x04 of a flag byte; the caller sets the
 * choice and the read-only state before the dialog runs.
 */
#include "gui/ThreeWayChoiceDialog.h"

#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"

#include <QFontMetrics>

#include <algorithm>

CThreeWayChoiceDialog::CThreeWayChoiceDialog(QWidget* parent)
    : plat::ui::Dialog(LoadDialogTemplate(kTemplateId), parent)
{
    // Wide enough for its title beside the title bar's buttons: the choices
    // alone would leave a narrow window that cuts the title.
    const QFontMetrics metrics(font());
    // A title 120 pixels wide in the dialog's font reserves 180, and a font height of 16 adds 128,
    // so the minimum is 308 unless the layout needs more.
    const int title = metrics.horizontalAdvance(windowTitle()) * 3 / 2;
    const int buttons = 8 * metrics.height();
    setMinimumWidth(std::max(minimumSizeHint().width(), title + buttons));
}

int CThreeWayChoiceDialog::ChoiceFromFlags(std::uint8_t flags)
{
    // Bit 0x04 counts only together with 0x02: 0x04 alone gives 0, 0x06 gives 2.
    if ((flags & 0x02U) == 0) {
        return 0;
    }
    return (flags & 0x04U) != 0 ? 2 : 1;
}

std::uint8_t CThreeWayChoiceDialog::FlagsWithChoice(std::uint8_t flags, int choice)
{
    // Clearing both bits first lets choice 1 drop an old 0x04: 0x07 becomes 0x03.
    const auto kept = static_cast<std::uint8_t>(flags & ~0x06U);
    switch (choice) {
    case 1:
        return static_cast<std::uint8_t>(kept | 0x02U);
    case 2:
        return static_cast<std::uint8_t>(kept | 0x06U);
    default:
        return kept;
    }
}

bool CThreeWayChoiceDialog::OnInitDialog()
{
    if (!plat::ui::Dialog::OnInitDialog()) {
        return false;
    }
    if (m_readOnly) {
        for (int id = kFirstChoiceId; id < kFirstChoiceId + 3; ++id) {
            EnableDlgItem(id, false);
        }
        EnableDlgItem(plat::ui::IDC_OK, false);
    }
    return true;
}

void CThreeWayChoiceDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Radio(kFirstChoiceId, m_choice);
}
