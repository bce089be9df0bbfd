/*
 * Builds the details page from its dialog template and passes its two button clicks on to the
 * owner, which must outlive the page.
 */
#include "shell/ui/FeatureDetailsPage.h"

#include "shell/ui/DialogTemplates.h"
#include "shell/ui/FeatureViewOwner.h"

CFeatureDetailsPage::CFeatureDetailsPage(QWidget* parent, tFeatureViewOwner& owner)
    : COwnerCancelDialog(LoadDialogTemplate(kTemplateId), parent, owner.GetOwnerWindow())
    , m_owner(owner)
{
    OnNotify(kOffsetId, plat::ui::BN_CLICKED, [this] { m_owner.OpenOffsetDialog(); });
    OnNotify(kStatusId, plat::ui::BN_CLICKED, [this] { m_owner.EditFeatureFlags(); });
}
