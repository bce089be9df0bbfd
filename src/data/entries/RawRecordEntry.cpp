/*
 * Keeps a record as its type word and raw body bytes. The stream form puts the body length ahead
 * of the body, so Read knows how much to take.
 */
#include "data/entries/RawRecordEntry.h"

#include "data/entries/EntryReader.h"
#include "data/entries/EntryWriter.h"
#include "data/rvx/RVXStatus.h"

#include <vector>

tRawRecordEntry::tRawRecordEntry()
    : m_record(rvx::kRawType)
{}

tRawRecordEntry::tRawRecordEntry(const tRawRVXRecord& record)
    : m_record(record)
{}

std::unique_ptr<tStoreEntry> tRawRecordEntry::Clone() const
{
    return std::make_unique<tRawRecordEntry>(*this);
}

tFileStatus tRawRecordEntry::Read(tRVXFile& file)
{
    tEntryReader in(file);
    const auto type = in.Value<std::uint16_t>();
    const auto length = in.Value<std::int32_t>();
    std::vector<std::uint8_t> body;
    // The length comes from the stream and is signed, so it must pass Need before it sizes the
    // buffer; a negative one would turn into a huge size_t.
    if (in.Need(length)) {
        body.resize(static_cast<std::size_t>(length));
        in.Bytes(body.data(), body.size());
    }
    // The record is replaced only after everything was read, so a failure leaves the earlier one
    // untouched.
    if (!in.IsOk()) {
        return in.GetStatus();
    }
    m_record = tRawRVXRecord(type);
    m_record.SetBody(body);
    return in.GetStatus();
}

tFileStatus tRawRecordEntry::Write(tRVXFile& file) const
{
    tEntryWriter out(file);
    out.Value(m_record.GetKeptType());
    out.Value(static_cast<std::int32_t>(m_record.GetBody().size()));
    out.Bytes(m_record.GetBody().data(), m_record.GetBody().size());
    return out.GetStatus();
}
