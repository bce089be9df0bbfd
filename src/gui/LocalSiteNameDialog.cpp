/*
 * Asks for a name and ends with the id of the button pressed once the name has passed the checks.
 * Both buttons run OnConfirm, which first reads the edit into m_name; each early return leaves the
 * dialog open.
 */
#include "gui/LocalSiteNameDialog.h"

#include "comui/coord/CoordSysStore.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "gui/DialogTemplates.h"
#include "platform/ui/DataExchange.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

CLocalSiteNameDialog::CLocalSiteNameDialog(QWidget* owner)
    : plat::ui::Dialog(LoadDialogTemplate(kTemplateId), owner)
{
    OnNotify(kSaveId, plat::ui::BN_CLICKED, [this] { OnConfirm(kSaveId); });
    OnNotify(kSaveCurrentId, plat::ui::BN_CLICKED, [this] { OnConfirm(kSaveCurrentId); });
}

void CLocalSiteNameDialog::DoDataExchange(plat::ui::DataExchange& exchange)
{
    exchange.Text(kNameId, m_name);
}

void CLocalSiteNameDialog::OnConfirm(int buttonId)
{
    if (!UpdateData(true)) {
        return;
    }
    if (m_name.isEmpty()) {
        plat::MessageBeep(plat::MB_OK);
        GotoDlgCtrl(kNameId);
        return;
    }
    // Nothing is stored or replaced here: agreeing only lets the dialog end, and its whole result
    // is the name and the button id. Any answer but Yes goes back to the edit.
    if (GetCoordSysStore().HasLocalSite(m_name)) {
        const QString text = LoadResString(7639) + u'\n' + LoadResString(str::kQuestionGoOn);
        if (CMessage::WarningQuestion(text, this).Show() != plat::IDYES) {
            GotoDlgCtrl(kNameId);
            return;
        }
    }
    EndDialog(buttonId);
}
