/*
 * Keeps a list of coded names and remembers the selection as a code, not as a position. AddItem
 * lets each code in once, so Find's linear search has at most one answer; names may repeat.
 */
#include "comui/fields/EnumField.h"

const std::pair<int, QString>* CtEnumField::Find(int code) const
{
    for (const auto& item : m_items) {
        // The pointer returned goes into the vector, so it must not be kept across AddItem or
        // RemoveAllItems.
        if (item.first == code) {
            return &item;
        }
    }
    return nullptr;
}

QString CtEnumField::GetText() const
{
    const auto* item = m_selected ? Find(*m_selected) : nullptr;
    return item != nullptr ? item->second : GetUnsetText();
}

bool CtEnumField::SetTrimmedText(const QString& trimmed)
{
    for (const auto& item : m_items) {
        // Stored names keep their blanks and are trimmed only for comparing. Of equal names, the
        // first added wins.
        if (item.second.trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) {
            m_selected = item.first;
            return true;
        }
    }
    return false;
}

void CtEnumField::AddItem(int code, const QString& name)
{
    if (Find(code) == nullptr) {
        m_items.emplace_back(code, name);
    }
}

void CtEnumField::RemoveAllItems()
{
    m_items.clear();
    // Otherwise an old code would become selected again once an item with that code is added.
    m_selected.reset();
}

int CtEnumField::GetItemCode(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].first
                                                : -1;
}

QString CtEnumField::GetItemName(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)].second
                                                : QString();
}

QString CtEnumField::GetName(int code) const
{
    const auto* item = Find(code);
    return item != nullptr ? item->second : QString();
}

bool CtEnumField::SetValue(int code)
{
    if (Find(code) == nullptr) {
        m_selected.reset();
        return false;
    }
    m_selected = code;
    return true;
}
