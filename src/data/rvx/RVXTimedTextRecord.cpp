/*
 * Reads and writes a body made of an 8-byte fixed part and a text, leaving the text's own rules to
 * tRVXText. The value lies between the length word and the characters, so m_text holds the length
 * while the value is handled.
 */
#include "data/rvx/RVXTimedTextRecord.h"

#include "data/rvx/RVXFile.h"

#include <cmath>

namespace {

// Time offset, length word and value before the text.
constexpr std::int32_t kFixedPart = 8;

}  // namespace

bool tRVXTimedTextRecord::Set(double timeOffset, std::int16_t value, std::string_view text)
{
    // The text goes first as the only step that can fail, so a refusal leaves the other fields
    // untouched.
    if (!m_text.Set(text, kMaxTextLength)) {
        return false;
    }
    m_timeOffset = static_cast<float>(timeOffset);
    m_value = value;
    return true;
}

std::int32_t tRVXTimedTextRecord::GetBodySize() const
{
    return m_text.GetByteSize() + kFixedPart;
}

std::int32_t tRVXTimedTextRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    // A body too short for its fixed part would be read from the records
    // that follow.
    if (length < kFixedPart) {
        return rvx::kStatusFileDisorder;
    }
    // For a body of 14 bytes the room is 6, so a length word of 7 fails before any character is
    // read.
    if (!file.ReadValue(m_timeOffset) || !m_text.ReadLength(file) || !file.ReadValue(m_value)
        || !m_text.ReadCounted(file, length - kFixedPart)) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXTimedTextRecord::WriteBody(tRVXFile& file)
{
    if (!m_text.PrepareWrite(kMaxTextLength) || !file.WriteValue(m_timeOffset)
        || !m_text.WriteLength(file) || !file.WriteValue(m_value) || !m_text.WriteText(file)) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

bool tRVXTimedTextRecord::IsValid() const
{
    return std::isfinite(m_timeOffset) && m_text.MatchesStoredLength();
}
