/*
 * Turns a GPS record's tick count into a time and streams that time, with the reader or writer
 * supplying the status that is returned.
 */
#include "data/entries/TimeEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXGpsTimeRecord.h"

tTimeEntry::tTimeEntry(const tRVXGpsTimeRecord& record)
    : m_time(CtTime::FromFileTime(static_cast<std::uint64_t>(record.GetTicks())))
{}

tFileStatus tTimeEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    m_time = in.Time();
    return in.GetStatus();
}

tFileStatus tTimeEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Time(m_time);
    return out.GetStatus();
}
