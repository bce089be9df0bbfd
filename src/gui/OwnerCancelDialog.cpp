/*
 * Embeds a dialog in its parent and turns Cancel into an IDCANCEL command for a separate owner
 * object.
 */
#include "gui/OwnerCancelDialog.h"

#include "gui/DialogTemplates.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"

COwnerCancelDialog::COwnerCancelDialog(QWidget* parent, QObject* owner)
    : COwnerCancelDialog(LoadDialogTemplate(kTemplateId), parent, owner)
{}

COwnerCancelDialog::COwnerCancelDialog(plat::ui::DialogTemplate dialogTemplate,
                                       QWidget* parent,
                                       QObject* owner)
    : plat::ui::Dialog(std::move(dialogTemplate), parent)
    , m_owner(owner)
{
    // Embedded in its parent, not a window of its own.
    if (parent != nullptr) {
        // Without a parent the flags stay as they were, and the dialog remains a window.
        setWindowFlags(Qt::Widget);
    }
}

COwnerCancelDialog::~COwnerCancelDialog() = default;

void COwnerCancelDialog::OnCancel()
{
    // The guarded pointer turns null when the owner is destroyed. The base's OnCancel is not
    // called, so the dialog stays open.
    if (m_owner) {
        (void)plat::SendMessage(m_owner.data(), plat::WM_COMMAND, plat::IDCANCEL);
    }
}
