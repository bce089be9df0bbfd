#pragma once

#include "data/rvx/RVXText.h"
#include "data/rvx/VariableRVXRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Type 249: the value of an attribute of the current feature as a text, by
/// the attribute's code. Body: code (4 characters, no terminator), time
/// offset (float), text length (uint16), the text and its NUL. The text holds
/// a text value, or a date, a time or a number for the reader to parse.
///
/// The NUL on disk is left unread; the reader skips it. A text read from a
/// file may hold a NUL before its stored length: such a record is not valid,
/// and writing it stores the shorter length.
class tRVXAttributeTextRecord final : public tVariableRVXRecord<tRVXAttributeTextRecord, 249>
{
public:
    /// The longest text whose body (text + 11 bytes) a reader accepts.
    static constexpr std::size_t kMaxTextLength = 245;

    tRVXAttributeTextRecord() = default;

    /// Sets the first four characters of the code (zero-padded), the time
    /// offset as a float and a copy of the text. A text longer than
    /// kMaxTextLength could be written but never read back: it is refused
    /// with false and the record is left unchanged.
    [[nodiscard]] bool Set(std::string_view code, double timeOffset, std::string_view text);

    /// The code as a text of at most four characters.
    [[nodiscard]] std::string GetCode() const;
    [[nodiscard]] float GetTimeOffset() const { return m_timeOffset; }
    /// The text up to its first NUL.
    [[nodiscard]] std::string_view GetText() const { return m_text.GetText(); }
    /// The length as read from the file, or as last written or set.
    [[nodiscard]] std::uint16_t GetStoredLength() const { return m_text.GetStoredLength(); }

    [[nodiscard]] std::int32_t GetBodySize() const override;
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] bool IsValid() const override;

private:
    std::array<std::uint8_t, 4> m_code{};
    float m_timeOffset = 0.0f;
    tRVXText m_text;
};
