/*
 * Condenses a satellite count and mode value into count, flag and mode, and merges such summaries
 * into one.
 */
#include "data/entries/PrecisionSummary.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

#include <algorithm>

// Count 8 with value 4 gives flag 1 and mode 2; count 5 with value 5 gives flag 0 and mode 0.
tPrecisionSummary::tPrecisionSummary(std::uint8_t count, std::uint8_t modeValue)
    : m_count(count)
    , m_flag(modeValue < count ? 1 : 0)
    , m_mode(modeValue == 3 ? 1 : (modeValue == 4 ? 2 : 0))
{}

void tPrecisionSummary::Merge(const tPrecisionSummary& other)
{
    if (other.m_mode == 0) {
        return;
    }
    // The count and flag held so far are replaced, not merged.
    if (m_mode == 0) {
        *this = other;
        return;
    }
    m_count = std::max(m_count, other.m_count);
    m_flag = (m_flag != 0 || other.m_flag != 0) ? 1 : 0;
    // Modes 1 and 2 make 3, and 3 then stays, since merging it with 1 or 2 differs again.
    if (m_mode != other.m_mode) {
        m_mode = 3;
    }
}

tFileStatus tPrecisionSummary::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_count = in.Value<std::uint8_t>();
    m_flag = in.Value<std::uint8_t>();
    m_mode = in.Value<std::int32_t>();
    return in.GetStatus();
}

tFileStatus tPrecisionSummary::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_count);
    out.Value(m_flag);
    out.Value(m_mode);
    return out.GetStatus();
}
