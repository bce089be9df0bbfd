#pragma once

#include "platform/ui/Dialog.h"

#include <QStyledItemDelegate>

#include <cstdint>
#include <vector>

class CSelectionManager;
class QListWidget;
class tSymbolSet;
class tFeatureTypeStyleList;
struct tFeatureTypeStyle;

/// The rows of a feature-type list: each entry's preview (its symbol, or a
/// stretch of its line) and its name, in the window's colours or, selected
/// in an enabled list, the highlight's.
class CFeatureStyleListBox : public QStyledItemDelegate
{
public:
    CFeatureStyleListBox(const tSymbolSet& symbols, QObject* parent);

    /// The entries that row i draws; not owned.
    void SetItems(const std::vector<tFeatureTypeStyle>* items) { m_items = items; }

    void paint(QPainter* painter,
               const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

private:
    const tSymbolSet& m_symbols;
    const std::vector<tFeatureTypeStyle>* m_items = nullptr;
};

/// The choose-feature dialog (template 301): the open file's feature types
/// in list 111, and where the attribute entry starts (radio buttons 106
/// new, 107 from the selected feature, 108 from the type's last feature).
class CSelectFeatureTypeDialog : public plat::ui::Dialog
{
public:
    static constexpr int kTemplateId = 301;
    static constexpr int kOkId = 103;
    static constexpr int kFirstChoiceId = 106;
    static constexpr int kListId = 111;

    /// Over the style list's types; `featureType` is preselected (the first
    /// entry when no entry has it).
    CSelectFeatureTypeDialog(QWidget* parent,
                             CSelectionManager& selection,
                             tFeatureTypeStyleList& styles,
                             const tSymbolSet& symbols,
                             std::int32_t featureType);
    ~CSelectFeatureTypeDialog() override;

    /// After IDOK: the chosen type and the attribute source (0, 1 or 2).
    [[nodiscard]] std::int32_t GetFeatureType() const { return m_featureType; }
    [[nodiscard]] std::int32_t GetAttributeChoice() const { return m_result; }
    [[nodiscard]] QListWidget* GetList() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(plat::ui::DataExchange& exchange) override;

private:
    void OnSelectionChanged();
    /// Choice 1 only for a selected feature of the entry's type, choice 2
    /// only when the type has a finished feature; a disabled choice that was
    /// set returns to 0.
    void UpdateChoices();

    CSelectionManager& m_selection;
    tFeatureTypeStyleList& m_styles;
    std::vector<tFeatureTypeStyle> m_items;
    CFeatureStyleListBox* m_delegate = nullptr;
    int m_choice = 0;
    std::int32_t m_featureType;
    std::int32_t m_result = 0;
    int m_current = -1;
};
