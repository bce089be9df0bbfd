/*
 * Builds a feature's start from a record and a base time, and streams it. Read and Write must keep
 * the same field sequence, in which the code record precedes the offset record, unlike the member
 * declarations.
 */
#include "data/entries/FeatureStartEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"

tFeatureStartEntry::tFeatureStartEntry(const tRVXFeatureStartRecord& record, const CtTime& baseTime)
    : m_start(record)
    , m_time(baseTime + CtTimeSpan::FromSeconds(record.GetTimeOffset()))
{}

void tFeatureStartEntry::SetCodeRecord(const tRVXFeatureCodeRecord& record,
                                       std::int32_t featureType)
{
    m_code = record;
    m_featureType = featureType;
}

tFileStatus tFeatureStartEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    in.Bytes(m_start.GetBody());
    in.Bytes(m_code.GetBody());
    in.Bytes(m_offset.GetBody());
    // A failed read leaves 0 here, not the default -1, so only the returned status tells failure
    // apart.
    m_featureType = in.Value<std::int32_t>();
    m_time = in.Time();
    return in.GetStatus();
}

tFileStatus tFeatureStartEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Bytes(m_start.GetBody());
    out.Bytes(m_code.GetBody());
    out.Bytes(m_offset.GetBody());
    out.Value(m_featureType);
    out.Time(m_time);
    return out.GetStatus();
}
