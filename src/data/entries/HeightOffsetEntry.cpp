/*
 * Builds the height offset from a record or from the working file's stream form, and writes it
 * back. Read and Write must name the fields in the same order, since nothing in the stream marks
 * them.
 */
#include "data/entries/HeightOffsetEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXHeightOffsetRecord.h"

#include <algorithm>
#include <cctype>

tHeightOffsetEntry::tHeightOffsetEntry() = default;

// Body bytes 8 and 9 are the code and byte 10 the letter. The cast to unsigned char is needed
// because toupper is undefined for negative values. m_convertedValue copies m_value, so m_value
// must stay declared before it.
tHeightOffsetEntry::tHeightOffsetEntry(const tRVXHeightOffsetRecord& record)
    : m_value(record.GetHeightValue())
    , m_code{static_cast<char>(record.GetBody()[8]), static_cast<char>(record.GetBody()[9]), '\0'}
    , m_kindLetter(
          static_cast<char>(std::toupper(static_cast<unsigned char>(record.GetBody()[10]))))
    , m_convertedValue(m_value)
{}

std::unique_ptr<tStoreEntry> tHeightOffsetEntry::Clone() const
{
    return std::make_unique<tHeightOffsetEntry>(*this);
}

std::string tHeightOffsetEntry::GetCode() const
{
    // Stops at the array's end when a code read from the stream has no zero, giving three
    // characters.
    return {m_code.begin(), std::find(m_code.begin(), m_code.end(), '\0')};
}

tFileStatus tHeightOffsetEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_value = in.Value<double>();
    in.Bytes(m_code.data(), m_code.size());
    m_kindLetter = static_cast<char>(in.Value<std::uint8_t>());
    m_convertedValue = in.Value<double>();
    return in.GetStatus();
}

tFileStatus tHeightOffsetEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_value);
    out.Bytes(m_code.data(), m_code.size());
    out.Value(static_cast<std::uint8_t>(m_kindLetter));
    out.Value(m_convertedValue);
    return out.GetStatus();
}
