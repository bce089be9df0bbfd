#pragma once

#include "gui/OwnerCancelDialog.h"

class tAttributePageHost;
class tEnterAttributesOwner;
class tFeatureViewOwner;

/// The value page of an attribute page (template 28345), which carries the
/// attribute editors' controls: menu values 114, value edit 115, list 111,
/// combo box 113, text edit 116, caption 112, browse 108 and open 109. A
/// change tells the owner, the Edit Feature view or the Enter Attributes
/// view (exactly one is set), that the value changed; 113 and 116 losing the
/// focus ask it to refresh. A menu value chosen in 114 becomes the text of
/// 116, where the editors read it. Cancel goes to the owner's window. When
/// the page grows, 111, 113 and 116 grow with it and 115 keeps its right
/// margin.
class CAttributeValuePage : public COwnerCancelDialog
{
public:
    static constexpr int kTemplateId = 28345;
    static constexpr int kList = 111;
    static constexpr int kCaption = 112;
    static constexpr int kCombo = 113;
    static constexpr int kMenuValues = 114;
    static constexpr int kValue = 115;
    static constexpr int kText = 116;
    static constexpr int kBrowse = 108;
    static constexpr int kOpen = 109;

    /// A page of the Edit Feature view.
    CAttributeValuePage(QWidget* parent, tAttributePageHost& page, tFeatureViewOwner& owner);
    /// A page of the Enter Attributes view.
    CAttributeValuePage(QWidget* parent, tAttributePageHost& page, tEnterAttributesOwner& owner);
    ~CAttributeValuePage() override;

    /// The space kept free right of 115, taken when the page opened.
    [[nodiscard]] int GetValueRightMargin() const { return m_valueRightMargin; }

protected:
    bool OnInitDialog() override;

private:
    CAttributeValuePage(QWidget* parent,
                        tAttributePageHost& page,
                        tFeatureViewOwner* featureOwner,
                        tEnterAttributesOwner* entryOwner);
    void ValueChanged();
    void Refresh();
    void OnMenuValue();
    void OnBrowse();

    tAttributePageHost& m_page;
    tFeatureViewOwner* m_featureOwner;
    tEnterAttributesOwner* m_entryOwner;
    int m_valueRightMargin = 0;
};
