#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

/// Asks for the name under which a local site is stored (template 1768):
/// edit 101 and the buttons 1796 (save) and 1797 (save and make current). An
/// empty name beeps; a name the coordinate-system store already has is
/// replaced only when the user agrees.
class CLocalSiteNameDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 1768;
    static constexpr int kNameId = 101;
    static constexpr int kSaveId = 1796;
    static constexpr int kSaveCurrentId = 1797;

    /// An empty name.
    explicit CLocalSiteNameDialog(QWidget* owner);

    /// DoModal answers 1796, 1797 or IDC_CANCEL.
    [[nodiscard]] const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

protected:
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    /// Either confirming button: the id it ends with.
    void OnConfirm(int buttonId);

    QString m_name;
};
