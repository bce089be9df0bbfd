/*
 * Turns a run of records into calls on the dictionary. An item is held in m_pending until the next
 * item, definition or end record shows whether a definition belongs to it; AddPending then hands
 * it over. Bad input ends the read with kStop and a status, while cancel ends it with
 * kStopWithError.
 */
#include "data/features/DictionaryReader.h"

#include "core/messages/Progress.h"
#include "data/features/DataDictionary.h"
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXStatus.h"

namespace {

constexpr std::uint16_t kFileHeaderType = 255;

}  // namespace

tDictionaryReader::tDictionaryReader(tRVXFile& file,
                                     tDataDictionary& dictionary,
                                     CProgress* progress,
                                     bool dictionaryOnly)
    : tRVXRecordReader(file)
    , m_dictionary(dictionary)
    , m_progress(progress)
    , m_dictionaryOnly(dictionaryOnly)
{}

tDictionaryReader::~tDictionaryReader() = default;

bool tDictionaryReader::CheckCancel()
{
    // Once set, m_cancelled stays set for the life of the reader.
    if (m_progress != nullptr && m_progress->IsCancelled()) {
        m_cancelled = true;
    }
    return m_cancelled;
}

int tDictionaryReader::BeginRead()
{
    return CheckCancel() ? kStopWithError : kGoOn;
}

int tDictionaryReader::EndRead()
{
    if (m_progress != nullptr && !m_dictionaryOnly && !m_midFile) {
        m_progress->End();
    }
    return kGoOn;
}

bool tDictionaryReader::SkipRecord(std::uint16_t type, bool flag)
{
    // The first record passes even when flagged, so that ProcessRecord can judge it.
    if (GetRecordCount() <= 1 && !m_midFile) {
        return false;
    }
    return flag
           || (!m_headerRead && type != tRVXDictHeaderRecord::kType && type != kFileHeaderType);
}

bool tDictionaryReader::AddPending(const tRVXAttributeDefRecord* definition)
{
    // A definition with no item waiting is ignored, such as the second of two in a row.
    if (!m_pending) {
        return true;
    }
    // Moving the item out empties m_pending on the failure path too, so no item is added twice.
    const std::unique_ptr<tRVXDictItemRecord> item = std::move(m_pending);
    if (item->GetCode().empty()) {
        SetStatus(kStatusEmptyCode);
        return false;
    }
    m_dictionary.AddItem(*item, definition);
    return true;
}

int tDictionaryReader::ProcessRecord(tRVXRecord& record, bool /*flag*/)
{
    if (CheckCancel()) {
        return kStopWithError;
    }
    const std::uint16_t type = record.GetType();
    if (GetRecordCount() == 1 && !m_dictionaryOnly && !m_midFile) {
        // The type is tested before the cast, because only a dictionary header has this version
        // field.
        const bool header = type == kFileHeaderType
                            || (type == tRVXDictHeaderRecord::kType
                                && static_cast<const tRVXDictHeaderRecord&>(record).GetVersion()
                                       <= tRVXDictHeaderRecord::kVersion);
        if (!header) {
            SetStatus(rvx::kStatusBadFirstRecord);
            return kStop;
        }
    }
    switch (type) {
    case tRVXDictHeaderRecord::kType:
        m_dictionary.SetHeader(static_cast<const tRVXDictHeaderRecord&>(record));
        m_headerRead = true;
        break;
    case tRVXDictItemRecord::kType:
        // A new item proves that the waiting one has no definition. For records 52, 52, 54, 53 the
        // first item is added with null, the second with its definition.
        if (!AddPending(nullptr)) {
            return kStop;
        }
        m_pending =
            std::make_unique<tRVXDictItemRecord>(static_cast<const tRVXDictItemRecord&>(record));
        break;
    case tRVXAttributeDefRecord::kType:
        if (!AddPending(&static_cast<const tRVXAttributeDefRecord&>(record))) {
            return kStop;
        }
        break;
    case 53:
        // The read stops either way, so the answer is dropped; an empty code still sets the
        // status.
        static_cast<void>(AddPending(nullptr));
        return kStop;
    case tRVXFeatureTypeExtraRecord::kType:
        // The feature type may still be waiting in m_pending, as when its extra directly follows
        // it; the dictionary then keeps the extra until the type arrives.
        m_dictionary.AddExtraRecord(static_cast<const tRVXFeatureTypeExtraRecord&>(record));
        break;
    default:
        break;
    }
    if (m_progress != nullptr) {
        m_progress->SetPosition(static_cast<double>(GetFile().GetPosition()));
    }
    return CheckCancel() ? kStopWithError : kGoOn;
}
