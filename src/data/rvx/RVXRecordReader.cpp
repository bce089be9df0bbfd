/*
 * Walks a record file one record at a time: header, object from the factory, body, trailer, then
 * ProcessRecord. ReadAll drives the loop and the virtual hooks steer it by their answers, while
 * m_recordCount tells the helpers whether they are on the first record, which has looser trailer
 * and deletion rules. Failures end up in m_status, with the offset of the failing record beside
 * it.
 */
#include "data/rvx/RVXRecordReader.h"

#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXRecord.h"
#include "data/rvx/RVXRecordFactory.h"

namespace {

// The most that CheckTrailer skips of a body left unread, plus one; the
// same bound limits the body and trailer that SkipBody passes over.
constexpr std::int64_t kSkipLimit = 356;

}  // namespace

tRVXRecordReader::tRVXRecordReader(tRVXFile& file)
    : m_file(&file)
{}

// The plain pointer is taken before the move empties file; this holds because m_file is declared
// before m_ownedFile.
tRVXRecordReader::tRVXRecordReader(std::unique_ptr<tRVXFile> file)
    : m_file(file.get())
    , m_ownedFile(std::move(file))
{}

tRVXRecordReader::~tRVXRecordReader()
{
    if (m_ownedFile && m_ownedFile->IsOpen()) {
        static_cast<void>(m_ownedFile->Close());
    }
}

int tRVXRecordReader::BeginRead()
{
    return kGoOn;
}

int tRVXRecordReader::EndRead()
{
    return kGoOn;
}

std::unique_ptr<tRVXRecord> tRVXRecordReader::CreateRecord(std::uint16_t type)
{
    return CreateRVXRecord(type);
}

std::int32_t tRVXRecordReader::ReadBody(tRVXRecord& record, std::int32_t length)
{
    if (length > rvx::kMaxBodySize) {
        return rvx::kStatusBodyTooLong;
    }
    // A length word of 0 or 1 gives a negative size, which no record can read.
    if (length < 0) {
        return rvx::kStatusBodyRead;
    }
    return record.ReadBody(*m_file, length);
}

// The count already includes the current record, so a flagged first record is still read.
bool tRVXRecordReader::SkipRecord(std::uint16_t /*type*/, bool flag)
{
    return flag && m_recordCount > 1;
}

bool tRVXRecordReader::ReadHeader(std::uint16_t& type, bool& flag, std::int32_t& bodySize)
{
    std::uint16_t header = 0;
    std::uint16_t length = 0;
    if (!m_file->ReadValue(header) || !m_file->ReadValue(length)) {
        return false;
    }
    // Bits 12 to 14 are dropped. Header 0x8051 with length word 22 gives type 81, flag true and a
    // body of 20 bytes.
    type = static_cast<std::uint16_t>(header & 0x0fff);
    flag = (header & 0x8000) != 0;
    bodySize = static_cast<std::int32_t>(length) - 2;
    return true;
}

bool tRVXRecordReader::CheckTrailer(std::int64_t start, std::int32_t bodySize)
{
    // For a record at 100 with a body of 20, the trailer is due at 124; if reading stopped at 120,
    // rest is 4 and is skipped. A negative rest means the body's reading ran past its end, and the
    // result is false.
    const std::int64_t rest = start + 4 + bodySize - m_file->GetPosition();
    if (rest > 0) {
        if (rest >= kSkipLimit || !m_file->SeekBy(rest)) {
            return false;
        }
    }
    std::uint16_t trailer = 0;
    const bool whole = m_file->ReadValue(trailer);
    m_trailerWord = trailer;
    return whole && rest >= 0
           && (static_cast<std::int32_t>(trailer) == bodySize + 8 || m_recordCount == 1);
}

int tRVXRecordReader::SkipBody(std::int32_t bodySize)
{
    // The 2 is the trailer word: a body of 353 bytes gives 355 and passes, one of 354 gives 356
    // and is refused.
    const std::int64_t skip = static_cast<std::int64_t>(bodySize) + 2;
    if (skip >= kSkipLimit || !m_file->SeekBy(skip)) {
        SetStatus(rvx::kStatusBadRecord);
        return kStop;
    }
    return kGoOn;
}

std::int32_t tRVXRecordReader::ReadAll()
{
    if (!m_file->IsOpen() || m_file->IsPastEnd()) {
        return rvx::kStatusNotOpenOrPastEnd;
    }
    m_status = 0;
    m_errorOffset = -1;
    // Set before BeginRead, so that an error there already has an offset to report.
    m_currentStart = m_file->GetPosition();
    int stop = BeginRead();

    while (stop == kGoOn && !m_file->IsPastEnd()) {
        const std::int64_t start = m_file->GetPosition();
        m_currentStart = start;
        std::uint16_t type = 0;
        bool flag = false;
        std::int32_t bodySize = 0;
        if (!ReadHeader(type, flag, bodySize)) {
            // A header that cannot be read after at least one record counts as the end of the
            // file.
            if (m_recordCount == 0) {
                SetStatus(rvx::kStatusBadRecord);
            }
            stop = kStop;
            break;
        }
        // Must precede SkipRecord and CheckTrailer, which both compare the count with 1.
        ++m_recordCount;

        if (SkipRecord(type, flag)) {
            stop = SkipBody(bodySize);
            continue;
        }

        std::unique_ptr<tRVXRecord> record = CreateRecord(type);
        if (!record) {
            SetStatus(rvx::kStatusBadRecord);
            stop = kStop;
            break;
        }
        if (m_recordCount == 1 && record->GetType() == rvx::kRawType) {
            SetStatus(rvx::kStatusBadFirstRecord);
            stop = kStop;
            break;
        }
        // The order matters: CheckTrailer measures from where the body's reading stopped.
        if (ReadBody(*record, bodySize) < 0 || !CheckTrailer(start, bodySize)
            || (m_checkValidity && !record->CheckValid())) {
            SetStatus(rvx::kStatusBadRecord);
            stop = kStop;
            break;
        }

        m_recordStart = start;
        stop = ProcessRecord(*record, flag);
        m_recordStart = -1;
    }

    // Runs after a failure too, but its answer counts only if nothing has stopped the loop.
    const int endAnswer = EndRead();
    if (stop == kGoOn) {
        stop = endAnswer;
    }
    if (stop == kStopWithError) {
        SetStatus(rvx::kStatusNotOpenOrPastEnd);
    }
    // A device failure stands for a file exception, which must not pass
    // for the normal end of the file.
    if (m_status == 0 && m_file->HasFailed()) {
        SetStatus(rvx::kStatusBadRecord);
    }
    return m_status;
}

void tRVXRecordReader::SetStatus(std::int32_t status)
{
    m_status = status;
    // Later failures may replace the status, but the first offset stays.
    if (status != 0 && m_errorOffset < 0) {
        m_errorOffset = m_currentStart;
    }
}
