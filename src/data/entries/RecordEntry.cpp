/*
 * Wraps one RVX record as a store entry. RecordTypeOf maps the entry code to a record type, the
 * constructors create or clone a record of that type, and Read and Write hand the stream work to
 * the record's own body functions. An entry owns its record alone, so copying and assigning clone
 * it instead of sharing it.
 */
#include "data/entries/RecordEntry.h"

#include "data/rvx/RVXRecordFactory.h"

#include <cassert>

std::uint16_t tRecordEntry::RecordTypeOf(std::int32_t code)
{
    switch (code) {
    case 1:
        return 255;
    case 5:
        return 76;
    case 6:
        return 77;
    case 7:
        return 78;
    case 11:
        return 3;
    case 13:
        return 74;
    case 14:
        return 43;
    case 15:
        return 27;
    case 16:
        return 73;
    case 18:
        return 67;
    case 19:
        return 65;
    case 27:
        return 86;
    case 28:
        return 87;
    default:
        return 0;
    }
}

tRecordEntry::tRecordEntry(std::int32_t code)
    : m_code(code)
    , m_record(CreateRVXRecord(RecordTypeOf(code)))
{
    // The code must be one that RecordTypeOf lists: 5 gives type 76 and passes, while 2 falls to
    // the default and gives 0.
    assert(RecordTypeOf(code) != 0);
}

tRecordEntry::tRecordEntry(std::int32_t code, const tRVXRecord& record)
    : m_code(code)
    , m_record(record.Clone())
{
    assert(RecordTypeOf(code) == record.GetType());
}

tRecordEntry::~tRecordEntry() = default;

tRecordEntry::tRecordEntry(const tRecordEntry& other)
    : tStoreEntry(other)
    , m_code(other.m_code)
    , m_record(other.m_record->Clone())
{}

tRecordEntry& tRecordEntry::operator=(const tRecordEntry& other)
{
    if (this != &other) {
        tStoreEntry::operator=(other);
        m_code = other.m_code;
        m_record = other.m_record->Clone();
    }
    return *this;
}

std::unique_ptr<tStoreEntry> tRecordEntry::Clone() const
{
    return std::make_unique<tRecordEntry>(*this);
}

tFileStatus tRecordEntry::Read(tRVXFile& file)
{
    // The body size comes from the record already held, so the stream is taken to hold a body of
    // that type. A result of 0 is success, and any other value becomes a read failure.
    return m_record->ReadBody(file, m_record->GetBodySize()) == 0 ? tFileStatus()
                                                                  : tFileStatus::ReadFailed();
}

// The records kept here have fixed-size bodies, whose write leaves the
// record as it is.
tFileStatus tRecordEntry::Write(tRVXFile& file) const
{
    return const_cast<tRVXRecord&>(*m_record).WriteBody(file) == 0 ? tFileStatus()
                                                                   : tFileStatus::WriteFailed();
}
