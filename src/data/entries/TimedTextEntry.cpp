/*
 * Joins a text and a number with an absolute time, and streams the text behind its 16-bit length.
 */
#include "data/entries/TimedTextEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXTimedTextRecord.h"

#include <algorithm>

// The cast to 16 bits drops the sign, so a record value of -1 is kept as 65535.
tTimedTextEntry::tTimedTextEntry(const tRVXTimedTextRecord& record, const CtTime& baseTime)
    : m_value(static_cast<std::uint16_t>(record.GetValue()))
    , m_text(record.GetText())
    , m_time(baseTime + CtTimeSpan::FromSeconds(record.GetTimeOffset()))
{}

tFileStatus tTimedTextEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_value = in.Value<std::int32_t>();
    m_time = in.Time();
    const auto length = in.Value<std::uint16_t>();
    m_text.clear();
    // The bytes are asked for before the text is resized; if they are not there, the text stays
    // empty.
    if (in.Need(length)) {
        m_text.resize(length);
        in.Bytes(m_text.data(), m_text.size());
    }
    return in.GetStatus();
}

tFileStatus tTimedTextEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    // A text of 70000 bytes is written as its first 65535. Without the limit, the cast below would
    // store a length of 4464 in front of 70000 bytes.
    const std::size_t length = std::min<std::size_t>(m_text.size(), 0xffff);
    out.Value(m_value);
    out.Time(m_time);
    out.Value(static_cast<std::uint16_t>(length));
    out.Bytes(m_text.data(), length);
    return out.GetStatus();
}
