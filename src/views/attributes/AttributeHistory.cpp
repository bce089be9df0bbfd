/*
 * Keeps the recent strings in a vector indexed by attribute number, where a slot stays null until
 * something is stored for it. Append grows the vector as needed, and GetCopy returns copies, so a
 * caller cannot change the stored strings.
 */
#include "views/attributes/AttributeHistory.h"

#include "core/text/TextHelpers.h"

tAttributeHistory::~tAttributeHistory() = default;

std::vector<QString> tAttributeHistory::GetCopy(std::int32_t number) const
{
    if (number < 0 || static_cast<std::size_t>(number) >= m_byNumber.size()
        || m_byNumber[static_cast<std::size_t>(number)] == nullptr) {
        return {};
    }
    return *m_byNumber[static_cast<std::size_t>(number)];
}

void tAttributeHistory::Append(std::int32_t number, const QString& text)
{
    if (number < 0) {
        return;
    }
    const auto at = static_cast<std::size_t>(number);
    if (at >= m_byNumber.size()) {
        // Number 5 on an empty store makes six slots, the first five of them null.
        m_byNumber.resize(at + 1);
    }
    std::unique_ptr<std::vector<QString>>& stored = m_byNumber[at];
    if (stored == nullptr) {
        stored = std::make_unique<std::vector<QString>>(std::vector<QString>{text});
        return;
    }
    tStringVectorValue strings(*stored);
    strings.Append(text);
    *stored = strings.GetStrings();
}
