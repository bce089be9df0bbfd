#include "data/rvx/RVXRecordWriter.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RawRVXRecord.h"

tRVXRecordWriter::tRVXRecordWriter(tRVXFile& file)
    : m_file(&file)
    , m_startPosition(file.GetPosition())
{
    if (m_startPosition != 0) {
        m_recordCount = 1;
    }
}

tRVXRecordWriter::tRVXRecordWriter(std::unique_ptr<tRVXFile> file)
    : tRVXRecordWriter(*file)
{
    m_ownedFile = std::move(file);
}

tRVXRecordWriter::~tRVXRecordWriter()
{
    if (m_ownedFile && m_ownedFile->IsOpen()) {
        static_cast<void>(m_ownedFile->Close());
    }
}

std::int32_t tRVXRecordWriter::WriteRecord(tRVXRecord* record, bool flag)
{
    if (!m_file->IsOpen()) {
        return rvx::kStatusWriterNotOpen;
    }
    if (record == nullptr) {
        return rvx::kStatusBadRecord;
    }
    const std::int32_t bodySize = record->GetBodySize();
    // A longer body would make the file unreadable from this record on.
    if (bodySize < 0 || bodySize > rvx::kMaxBodySize) {
        return rvx::kStatusBodyTooLong;
    }

    if (m_firstBodySize < 0) {
        m_firstBodySize = bodySize;
    }
    ++m_recordCount;
    std::uint16_t type = record->GetType();
    if (const auto* raw = dynamic_cast<const tRawRVXRecord*>(record)) {
        type = raw->GetKeptType();
    }
    auto header = static_cast<std::uint16_t>(type & 0x0fff);
    if (flag) {
        header = static_cast<std::uint16_t>(header | 0x8000);
    }
    if (!m_file->WriteValue(header)
        || !m_file->WriteValue(static_cast<std::uint16_t>(bodySize + 2))) {
        return rvx::kStatusBodyWrite;
    }
    if (const std::int32_t status = record->WriteBody(*m_file); status != 0) {
        return status;
    }
    const auto trailer = static_cast<std::uint16_t>(m_recordCount == 1 ? 0 : bodySize + 8);
    if (!m_file->WriteValue(trailer) || m_file->HasFailed()) {
        return rvx::kStatusBodyWrite;
    }
    return 0;
}

std::int32_t tRVXRecordWriter::RewriteFirstRecord(tRVXRecord* record)
{
    // Refused before the count is touched, so that a failed call does not
    // leave the next record with a first record's trailer word.
    if (!m_file->IsOpen()) {
        return rvx::kStatusWriterNotOpen;
    }
    if (record == nullptr) {
        return rvx::kStatusBadRecord;
    }
    // A record of another size would overwrite the records after the first
    // or leave bytes of the old one behind.
    if (m_firstBodySize >= 0 && record->GetBodySize() != m_firstBodySize) {
        return rvx::kStatusBadRecord;
    }
    const std::int64_t position = m_file->GetPosition();
    if (!m_file->Seek(m_startPosition)) {
        return rvx::kStatusBodyWrite;
    }
    // The zero trailer belongs to the first record of the file only: a
    // writer that appended after existing records rewrites its own first
    // record with a real trailer word, or the file would end there for
    // every reader.
    const std::int32_t saved = m_recordCount;
    const std::int32_t before = m_startPosition == 0 ? 0 : 1;
    m_recordCount = before;
    const std::int32_t status = WriteRecord(record, false);
    m_recordCount = m_recordCount == before ? saved : 1;
    if (!m_file->Seek(position)) {
        return rvx::kStatusBodyWrite;
    }
    return status;
}
