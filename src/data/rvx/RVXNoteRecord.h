#pragma once

#include "data/rvx/RVXText.h"
#include "data/rvx/VariableRVXRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Type 250: a free text. The body is the text and its NUL, nothing else;
/// the reader makes notes of most texts and other entries of some.
class tRVXNoteRecord final : public tVariableRVXRecord<tRVXNoteRecord, 250>
{
public:
    /// The longest text whose body (text + NUL) a reader accepts.
    static constexpr std::size_t kMaxTextLength = 255;

    tRVXNoteRecord() = default;

    /// A copy of the text. A text longer than kMaxTextLength could be written
    /// but never read back: it is refused with false and the record is left
    /// unchanged.
    [[nodiscard]] bool SetText(std::string_view text) { return m_text.Set(text, kMaxTextLength); }

    /// The text up to its first NUL.
    [[nodiscard]] std::string_view GetText() const { return m_text.GetText(); }

    [[nodiscard]] std::int32_t GetBodySize() const override { return m_text.GetByteSize(); }
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] bool IsValid() const override { return true; }

private:
    tRVXText m_text;  // as read: the stored NUL is read as part of it
};
