#include "data/rvx/RVXTimedTextRecord.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

#include <cmath>

namespace {

// Time offset, length word and value before the text.
constexpr std::int32_t kFixedPart = 8;

}  // namespace

bool tRVXTimedTextRecord::Set(double timeOffset, std::int16_t value, std::string_view text)
{
    if (text.size() > kMaxTextLength) {
        return false;
    }
    m_timeOffset = static_cast<float>(timeOffset);
    m_value = value;
    m_length = static_cast<std::uint16_t>(text.size());
    m_text.assign(text);
    return true;
}

std::string_view tRVXTimedTextRecord::GetText() const
{
    return std::string_view(m_text).substr(0, rvx::TextLength(m_text));
}

std::int32_t tRVXTimedTextRecord::GetBodySize() const
{
    return static_cast<std::int32_t>(rvx::TextLength(m_text)) + kFixedPart + 1;
}

std::int32_t tRVXTimedTextRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    // A body too short for its fixed part, or a length that claims more text
    // than the body holds, would be read from the records that follow.
    if (length < kFixedPart) {
        return rvx::kStatusFileDisorder;
    }
    std::uint16_t textLength = 0;
    if (!file.ReadValue(m_timeOffset) || !file.ReadValue(textLength) || !file.ReadValue(m_value)) {
        return rvx::kStatusFileDisorder;
    }
    m_length = textLength;
    if (textLength > length - kFixedPart) {
        m_text.clear();
        return rvx::kStatusFileDisorder;
    }
    m_text.assign(textLength, '\0');
    if (file.Read(m_text.data(), textLength) != textLength) {
        m_text.clear();
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXTimedTextRecord::WriteBody(tRVXFile& file)
{
    const std::size_t textLength = rvx::TextLength(m_text);
    if (textLength > kMaxTextLength) {
        return rvx::kStatusBodyWrite;
    }
    m_length = static_cast<std::uint16_t>(textLength);
    if (!file.WriteValue(m_timeOffset) || !file.WriteValue(m_length) || !file.WriteValue(m_value)
        || !file.Write(m_text.data(), textLength) || !file.WriteValue(std::uint8_t{0})) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

std::unique_ptr<tRVXRecord> tRVXTimedTextRecord::Clone() const
{
    return std::make_unique<tRVXTimedTextRecord>(*this);
}

bool tRVXTimedTextRecord::IsValid() const
{
    return std::isfinite(m_timeOffset) && m_length == rvx::TextLength(m_text);
}
