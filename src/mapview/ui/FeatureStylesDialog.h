#pragma once

#include "platform/ui/Dialog.h"

#include <memory>
#include <vector>

class CFeatureSymbolListBox;
class tNamedFeature;
class tNamedLinearFeature;
class tStyleList;
class tStylePickers;
class tSymbolPreviews;

/// Which feature types the map shows, and their symbols (template 28342):
/// the style of positions outside features and every feature type's style
/// in a check list, the show mode (0 by style, 1 all, 2 none) as a radio
/// group, and the pickers for the selected entries. It works on copies; Run
/// hands the edits back only when something changed.
class CFeatureStylesDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 28342;
    static constexpr int kFirstModeId = 701;
    static constexpr int kEditId = 704;
    static constexpr int kListId = 705;
    static constexpr int kLabelId = 710;

    CFeatureStylesDialog(QWidget* parent, tSymbolPreviews& previews, tStylePickers& pickers);
    ~CFeatureStylesDialog() override;

    /// Runs the dialog over copies of the not-in-feature style and the
    /// styles. False when it was cancelled or nothing changed; otherwise the
    /// not-in-feature style takes the edited visibility, width, colour and
    /// join flag, the show mode the chosen one, and the list the edited
    /// styles, and the answer is true.
    [[nodiscard]] bool Run(tStyleList& styles, int& showMode, tNamedLinearFeature& notInFeature);

    [[nodiscard]] CFeatureSymbolListBox* GetList() const { return m_list; }
    [[nodiscard]] int GetShowMode() const { return m_showMode; }
    /// The entries while the dialog runs: the not-in-feature copy first.
    [[nodiscard]] const std::vector<std::unique_ptr<tNamedFeature>>& GetEntries() const
    {
        return m_entries;
    }

    /// The checks become the entries' visibility (a changed one sets the
    /// show mode to 0); the label follows the selected entries' kinds.
    void OnListSelChange();
    /// The picker of the first selected entry's kind, applied to the selected
    /// entries of that kind.
    void OnEditSymbol();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    void UpdateLabel();
    /// Every entry's visibility from its check; true when one changed.
    bool TakeChecks();

    std::vector<std::unique_ptr<tNamedFeature>> m_entries;
    tSymbolPreviews& m_previews;
    tStylePickers& m_pickers;
    CFeatureSymbolListBox* m_list = nullptr;  // owned by the dialog
    int m_showMode = -1;
};
