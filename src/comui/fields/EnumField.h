#pragma once

#include "comui/fields/ValueField.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

/// A value field whose value is one of a list of items, each a code with a
/// name. The text is the selected item's name; parsing selects the item of
/// that name (case ignored, blanks at both ends removed).
class CtEnumField : public CtValueField
{
public:
    CtEnumField() = default;

    [[nodiscard]] QString GetText() const override;
    [[nodiscard]] bool IsUnset() const override { return !m_selected.has_value(); }
    void Clear() override { m_selected.reset(); }

    /// Adds an item at the end; a code given twice keeps the first item.
    void AddItem(int code, const QString& name);
    void RemoveAllItems();

    [[nodiscard]] int GetItemCount() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int GetItemCode(int index) const;
    [[nodiscard]] QString GetItemName(int index) const;

    /// The name of a code; empty for a code that is not an item.
    [[nodiscard]] QString GetName(int code) const;

    /// Selects the item of a code; a code that is not an item selects nothing
    /// (unset) and answers false.
    [[nodiscard]] bool SetValue(int code);
    /// The selected code; -1 when nothing is selected.
    [[nodiscard]] int GetValue() const { return m_selected.value_or(-1); }

private:
    [[nodiscard]] bool SetTrimmedText(const QString& trimmed) override;
    [[nodiscard]] const std::pair<int, QString>* Find(int code) const;

    std::vector<std::pair<int, QString>> m_items;
    std::optional<int> m_selected;
};
