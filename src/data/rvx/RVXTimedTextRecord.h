#pragma once

#include "data/rvx/RVXText.h"
#include "data/rvx/VariableRVXRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// Type 253: a text with a 16-bit value and a time offset. Body: time offset
/// (float), text length (uint16), value (int16), the text and its NUL. The
/// NUL on disk is left unread; the reader skips it.
class tRVXTimedTextRecord final : public tVariableRVXRecord<tRVXTimedTextRecord, 253>
{
public:
    /// The longest text whose body (text + 9 bytes) a reader accepts.
    static constexpr std::size_t kMaxTextLength = 247;

    tRVXTimedTextRecord() = default;

    /// Sets the time offset as a float, the value and a copy of the text. A
    /// text longer than kMaxTextLength could be written but never read back:
    /// it is refused with false and the record is left unchanged.
    [[nodiscard]] bool Set(double timeOffset, std::int16_t value, std::string_view text);

    [[nodiscard]] float GetTimeOffset() const { return m_timeOffset; }
    [[nodiscard]] std::int16_t GetValue() const { return m_value; }
    /// The text up to its first NUL.
    [[nodiscard]] std::string_view GetText() const { return m_text.GetText(); }
    /// The length as read from the file, or as last written or set.
    [[nodiscard]] std::uint16_t GetStoredLength() const { return m_text.GetStoredLength(); }

    [[nodiscard]] std::int32_t GetBodySize() const override;
    [[nodiscard]] std::int32_t ReadBody(tRVXFile& file, std::int32_t length) override;
    [[nodiscard]] std::int32_t WriteBody(tRVXFile& file) override;
    [[nodiscard]] bool IsValid() const override;

private:
    float m_timeOffset = 0.0f;
    std::int16_t m_value = 0;
    tRVXText m_text;
};
