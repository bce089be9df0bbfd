/*
 * Turns the notifications of the value controls into calls on the attribute page or on the owning
 * view. Edits and selections go through ValueChanged, which marks the owner modified, while loss
 * of focus goes through Refresh; both pick the owner by whichever pointer is set. Opening and
 * browsing are left to the page.
 */
#include "gui/AttributeValuePage.h"

#include "gui/AttributePageHost.h"
#include "gui/DialogTemplates.h"
#include "gui/EnterAttributesOwner.h"
#include "gui/FeatureViewOwner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>

CAttributeValuePage::CAttributeValuePage(QWidget* parent,
                                         tAttributePageHost& page,
                                         tFeatureViewOwner& owner)
    : CAttributeValuePage(parent, page, &owner, nullptr)
{}

CAttributeValuePage::CAttributeValuePage(QWidget* parent,
                                         tAttributePageHost& page,
                                         tEnterAttributesOwner& owner)
    : CAttributeValuePage(parent, page, nullptr, &owner)
{}

// Both public constructors end here with one owner pointer set and the other null. The page and
// the owner are only referred to, so they must outlive the callbacks registered below.
CAttributeValuePage::CAttributeValuePage(QWidget* parent,
                                         tAttributePageHost& page,
                                         tFeatureViewOwner* featureOwner,
                                         tEnterAttributesOwner* entryOwner)
    : COwnerCancelDialog(LoadDialogTemplate(kTemplateId), parent, nullptr)
    , m_page(page)
    , m_featureOwner(featureOwner)
    , m_entryOwner(entryOwner)
{
    // The base is built with a null owner because the window has to be asked of whichever view was
    // given.
    SetOwner(m_featureOwner != nullptr ? m_featureOwner->GetOwnerWindow()
             : m_entryOwner != nullptr ? m_entryOwner->GetOwnerWindow()
                                       : nullptr);
    using plat::ui::BN_CLICKED;
    OnNotify(kOpen, BN_CLICKED, [this] { m_page.OpenAttributeFile(); });
    OnNotify(kBrowse, BN_CLICKED, [this] { OnBrowse(); });
    OnNotify(kMenuValues, plat::ui::CBN_SELCHANGE, [this] { OnMenuValue(); });
    OnNotify(kCombo, plat::ui::CBN_EDITCHANGE, [this] { ValueChanged(); });
    OnNotify(kCombo, plat::ui::CBN_CLOSEUP, [this] { ValueChanged(); });
    OnNotify(kText, plat::ui::EN_CHANGE, [this] { ValueChanged(); });
    OnNotify(kList, plat::ui::LBN_SELCHANGE, [this] { ValueChanged(); });
    // Changes are reported as they happen, but the refresh waits until the focus leaves, so it
    // does not run at each keystroke.
    OnNotify(kText, plat::ui::EN_KILLFOCUS, [this] { Refresh(); });
    OnNotify(kCombo, plat::ui::CBN_KILLFOCUS, [this] { Refresh(); });
}

CAttributeValuePage::~CAttributeValuePage() = default;

bool CAttributeValuePage::OnInitDialog()
{
    if (!COwnerCancelDialog::OnInitDialog()) {
        return false;
    }
    // The space right of 115: the edit part of 114 and two edges.
    if (auto* const menu = GetItem<QComboBox>(kMenuValues)) {
        const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        // With a size hint of 60 and an edge of 1 the margin is 62, and the menu is fixed at 62 -
        // 2 = 60. Without the menu control the margin stays 0.
        m_valueRightMargin = menu->sizeHint().width() + 2 * edge;
        menu->setFixedWidth(m_valueRightMargin - 2 * edge);
    }
    if (auto* const grid = qobject_cast<QGridLayout*>(layout())) {
        // The first two columns take the growth; the menu's column keeps its width.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 0);
        // The controls keep their tops and heights: added height goes below them.
        for (const int id : {kList, kCombo, kText, kValue}) {
            if (QWidget* const control = GetDlgItem(id)) {
                // Only the vertical policy is replaced; the horizontal one is kept so that the
                // controls can still widen with their columns.
                control->setSizePolicy(control->sizePolicy().horizontalPolicy(),
                                       QSizePolicy::Fixed);
            }
        }
        // Grid rows count from zero, so rowCount() names the first row past the existing ones:
        // with four rows, 0 to 3, the spacer goes into row 4.
        const int below = grid->rowCount();
        grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), below,
                      0);
    }
    return true;
}

void CAttributeValuePage::ValueChanged()
{
    if (m_featureOwner != nullptr) {
        m_featureOwner->MarkAttributesChanged();
    } else if (m_entryOwner != nullptr) {
        m_entryOwner->SetModified();
    }
}

void CAttributeValuePage::Refresh()
{
    if (m_featureOwner != nullptr) {
        m_featureOwner->RefreshCurrentAttribute();
    } else if (m_entryOwner != nullptr) {
        m_entryOwner->RefreshIfModified();
    }
}

void CAttributeValuePage::OnMenuValue()
{
    // The editors read the value from 116; 115 is read by none.
    SetDlgItemText(kText, GetDlgItemText(kMenuValues));
    // Reported explicitly, so that marking the owner does not depend on the text set by code
    // raising EN_CHANGE.
    ValueChanged();
}

void CAttributeValuePage::OnBrowse()
{
    // A browse that gave no new value leaves the owner unmarked.
    if (m_page.BrowseAttributeFile()) {
        ValueChanged();
    }
}
