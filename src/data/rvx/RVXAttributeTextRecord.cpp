/*
 * Moves an attribute's code, time offset and counted text between memory and a file. Set and
 * WriteBody both hold the text to kMaxTextLength; ReadBody takes the fields in the order WriteBody
 * puts them.
 */
#include "data/rvx/RVXAttributeTextRecord.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRanges.h"

#include <cmath>

namespace {

// Code, time offset and length word before the text.
constexpr std::int32_t kFixedPart = 10;

}  // namespace

bool tRVXAttributeTextRecord::Set(std::string_view code, double timeOffset, std::string_view text)
{
    // The text goes first because only it can be refused; code and time offset are then still
    // untouched.
    if (!m_text.Set(text, kMaxTextLength)) {
        return false;
    }
    rvx::StoreCode(m_code.data(), code);
    m_timeOffset = static_cast<float>(timeOffset);
    return true;
}

std::string tRVXAttributeTextRecord::GetCode() const
{
    return rvx::CodeText(m_code.data());
}

std::int32_t tRVXAttributeTextRecord::GetBodySize() const
{
    return m_text.GetByteSize() + kFixedPart;
}

std::int32_t tRVXAttributeTextRecord::ReadBody(tRVXFile& file, std::int32_t length)
{
    // A body too short for its fixed part would be read from the records
    // that follow.
    if (length < kFixedPart) {
        return rvx::kStatusFileDisorder;
    }
    // The text gets what the fixed part leaves: a 16-byte body leaves 6, five characters and their
    // NUL.
    if (file.Read(m_code.data(), m_code.size()) != m_code.size() || !file.ReadValue(m_timeOffset)
        || !m_text.ReadLength(file) || !m_text.ReadCounted(file, length - kFixedPart)) {
        return rvx::kStatusFileDisorder;
    }
    return ReadEndState(file);
}

std::int32_t tRVXAttributeTextRecord::WriteBody(tRVXFile& file)
{
    // PrepareWrite comes before the first write, so a text it refuses puts no body byte in the
    // file.
    if (!m_text.PrepareWrite(kMaxTextLength) || !file.Write(m_code.data(), m_code.size())
        || !file.WriteValue(m_timeOffset) || !m_text.WriteLength(file) || !m_text.WriteText(file)) {
        return rvx::kStatusBodyWrite;
    }
    return WriteEndState(file);
}

bool tRVXAttributeTextRecord::IsValid() const
{
    return GetCode().size() == rvx::kCodeSize && std::isfinite(m_timeOffset)
           && m_text.MatchesStoredLength();
}
