/*
 * Passes the page's two button clicks to the view that holds it, which is kept by reference and
 * must therefore outlive the page.
 */
#include "gui/FeatureDetailsPage.h"

#include "gui/DialogTemplates.h"
#include "gui/FeatureViewOwner.h"

CFeatureDetailsPage::CFeatureDetailsPage(QWidget* parent, tFeatureViewOwner& owner)
    : COwnerCancelDialog(LoadDialogTemplate(kTemplateId), parent, owner.GetOwnerWindow())
    , m_owner(owner)
{
    OnNotify(kOffsetId, plat::ui::BN_CLICKED, [this] { m_owner.OpenOffsetDialog(); });
    OnNotify(kStatusId, plat::ui::BN_CLICKED, [this] { m_owner.EditFeatureFlags(); });
}
