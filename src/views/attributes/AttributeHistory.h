#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// The strings recently entered for each attribute number, across features,
/// for as long as the document lives: at most twelve per number, the most
/// recent first, without surrounding blanks, empty strings or adjacent
/// repeats. Nothing of it is saved. User-interface thread.
class tAttributeHistory
{
public:
    tAttributeHistory() = default;
    ~tAttributeHistory();

    tAttributeHistory(const tAttributeHistory&) = delete;
    tAttributeHistory& operator=(const tAttributeHistory&) = delete;

    /// A copy of the strings stored for the number; empty when nothing is.
    [[nodiscard]] std::vector<QString> GetCopy(std::int32_t number) const;
    /// Puts the string first in the number's strings. A negative number
    /// records nothing.
    void Append(std::int32_t number, const QString& text);

private:
    // By attribute number; null: nothing stored for it.
    std::vector<std::unique_ptr<std::vector<QString>>> m_byNumber;
};
