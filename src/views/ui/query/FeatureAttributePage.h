#pragma once

#include "gui/FeatureViewOwner.h"
#include "views/ui/attributes/AttributePageDialog.h"

#include <memory>

class CAttributeValuePage;
class CFeatureDetailsPage;
class CPrecisionPage;
class CTabSheet;

/// The Edit Feature view as its attribute page reaches it: the page types it
/// shows (1 values, 2 details, 4 precision) and the tab the user chose.
class tFeatureAttributePageOwner : public tFeatureViewOwner
{
public:
    [[nodiscard]] virtual int GetShownPageType() const = 0;
    virtual void ShowPageType(int type) = 0;
    virtual void OnAttributeTabChanged(int tab) = 0;
};

/// The attribute page of the Edit Feature view (template 28343): the report
/// of attribute values with its editors, and a tab control 1001 over the
/// details page, the value page (which carries the editors' controls) and
/// the precision page, titled by the confidence level. Before the user
/// leaves the value tab the current editor must validate; the view is told
/// of every tab the user moves to. A double-click on a row away from the
/// value tab brings the values forward with the row's editor.
class CFeatureAttributePage : public CAttributePageDialog
{
public:
    static constexpr int kTemplateId = 28343;
    static constexpr int kTabs = 1001;
    static constexpr int kDetailsTab = 0;
    static constexpr int kValueTab = 1;
    static constexpr int kPrecisionTab = 2;

    CFeatureAttributePage(QWidget* parent,
                          tFeatureAttributePageOwner& owner,
                          tDisplayFormats& formats);
    ~CFeatureAttributePage() override;

    [[nodiscard]] CTabSheet& GetTabSheet() const { return *m_tabs; }
    [[nodiscard]] CFeatureDetailsPage* GetDetailsPage() const { return m_details; }
    [[nodiscard]] CAttributeValuePage* GetValuesPage() const { return m_values; }
    [[nodiscard]] CPrecisionPage* GetPrecisionPage() const { return m_precision; }
    /// The precision tab's title: the confidence level of the units settings.
    void SetPrecisionTitle(const QString& title);
    [[nodiscard]] bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) override;

protected:
    bool OnInitDialog() override;

private:
    tFeatureAttributePageOwner& m_owner;
    std::unique_ptr<CTabSheet> m_tabs;
    CFeatureDetailsPage* m_details = nullptr;  // children of the tab control
    CAttributeValuePage* m_values = nullptr;
    CPrecisionPage* m_precision = nullptr;
    bool m_readOnly = false;
};
