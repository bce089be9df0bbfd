/*
 * Picks the first type-51 and the first type-255 record out of a file and ends the read once the
 * wanted ones are held. SkipRecord drops flagged records and other types, while ProcessRecord
 * checks the first record, clones what it keeps and decides whether to go on.
 */
#include "data/rvx/RVXHeaderRecordReader.h"

#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXRecord.h"

namespace {

constexpr std::uint16_t kDictionaryHeader = 51;
constexpr std::uint16_t kFileHeader = 255;
constexpr unsigned kNoDictionaryKind = 10;

}  // namespace

tRVXHeaderRecordReader::tRVXHeaderRecordReader(tRVXFile& file, bool wants51, bool wants255)
    : tRVXRecordReader(file)
    , m_wants51(wants51)
    , m_wants255(wants255)
{}

tRVXHeaderRecordReader::~tRVXHeaderRecordReader() = default;

bool tRVXHeaderRecordReader::SkipRecord(std::uint16_t type, bool flag)
{
    // A count of 1 is not skipped, which leaves a wrong first type for ProcessRecord to report.
    return GetRecordCount() > 1 && (flag || (type != kDictionaryHeader && type != kFileHeader));
}

int tRVXHeaderRecordReader::ProcessRecord(tRVXRecord& record, bool /*flag*/)
{
    const std::uint16_t type = record.GetType();
    if (GetRecordCount() == 1 && type != kDictionaryHeader && type != kFileHeader) {
        SetStatus(rvx::kStatusBadFirstRecord);
        return kStop;
    }
    if (type == kDictionaryHeader && !m_kept51) {
        m_kept51 = record.Clone();
    } else if (type == kFileHeader && !m_kept255) {
        m_kept255 = record.Clone();
        const auto* header = dynamic_cast<const tRVXFileHeaderRecord*>(&record);
        if (m_wants51 && header != nullptr
            && (header->GetFileKind() == kNoDictionaryKind || header->GetNoDictionaryBit())) {
            m_noDictionary = true;
        }
    }
    // When only type 51 is wanted, a file header that rules out a dictionary ends the read with
    // m_kept51 still null.
    const bool goOn = (m_wants51 && !m_kept51 && !m_noDictionary) || (m_wants255 && !m_kept255);
    return goOn ? kGoOn : kStop;
}
