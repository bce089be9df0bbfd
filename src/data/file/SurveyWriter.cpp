/*
 * Writes the entries of an open data file back as a stream of records, the reverse of what the
 * reader does. The pump base class asks NextRecord for one record at a time; that first drains
 * whatever an earlier entry left over (dictionary records, attribute values, group items, held
 * records) and then loads the entry at m_cursor and turns it into records. Header and height
 * offset entries set the base time, reference point and height offset that later entries are
 * written against, so entries must be taken in index order. Coordinate statistics gathered from
 * the positions follow at the end.
 */
#include "data/file/SurveyWriter.h"

#include "core/messages/Progress.h"
#include "core/text/ValueFormats.h"
#include "data/entries/ColonNoteEntry.h"
#include "data/entries/DoubleItemGroupEntry.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/HeaderEntry.h"
#include "data/entries/HeightOffsetEntry.h"
#include "data/entries/ItemGroupEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/PrecisionModeEntry.h"
#include "data/entries/RawRecordEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/entries/SourceFileEntry.h"
#include "data/entries/TimeEntry.h"
#include "data/entries/TimedPoint3fEntry.h"
#include "data/entries/TimedTextEntry.h"
#include "data/features/AttributeValue.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryWriter.h"
#include "data/features/FeatureAttributes.h"
#include "data/file/CoordinateStatistics.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMeasurementHeaderRecord.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"
#include "data/rvx/RawRVXRecord.h"
#include "platform/kernel/Unset.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

// Value kinds of attribute values.
constexpr std::int32_t kNumberValue = 8;
constexpr std::int32_t kTextValue = 9;
constexpr std::int32_t kTimeValue = 10;
constexpr std::int32_t kDateValue = 11;
constexpr std::int32_t kMenuValue = 12;

// An answer of NextRecord that stops the copy with the writer's own failure.
constexpr int kSourceFailed = 3;

// Characters outside Latin-1 do not survive this conversion.
std::string Latin1(const QString& text)
{
    return text.toLatin1().toStdString();
}

}  // namespace

// The sink is shared by the pump and the dictionary writer, so both append to the same output. The
// entry count is fixed here: entries added to the data file later are not written. The progress
// dialog may be null.
CSurveyWriter::CSurveyWriter(tRVXFile& sink,
                             tRVXDataFile& dataFile,
                             std::int32_t entryCount,
                             CProgress* progress)
    : tRecordPump(sink)
    , m_dataFile(dataFile)
    , m_dictionaryWriter(std::make_unique<tDictionaryWriter>(sink, dataFile.GetDataDictionary()))
    , m_entryCount(entryCount)
    , m_progress(progress)
{}

// Defined here, where tDictionaryWriter is a complete type, as deleting it through a unique_ptr
// needs.
CSurveyWriter::~CSurveyWriter() = default;

// Chooses which outcome to report. A failure met while building records (m_failure) comes first,
// because the pump's own status need not tell its cause. Next comes a negative status of the pump,
// and a failure to write the closing statistics shows only when the pump itself succeeded.
std::int32_t CSurveyWriter::Run()
{
    const std::int32_t status = tRecordPump::Run();
    if (m_failure < 0) {
        return m_failure;
    }
    if (status >= 0 && m_endStatus < 0) {
        return m_endStatus;
    }
    return status;
}

// Prepares the state that NextRecord relies on. FindCutShort must have run before the first entry
// is taken, since NextRecord indexes m_cutShort without a bounds check. The suspended store cache
// is resumed in EndCopy, so the two calls belong together.
void CSurveyWriter::BeginCopy()
{
    m_dataFile.GetFeatureStore().SuspendCache();
    m_statistics = tCoordinateStatistics();
    FindCutShort();
}

// Marks feature starts without an end and feature ends without a start; NextRecord then writes
// nothing for them. With the types start, start, end at indexes 0, 1 and 2, the end takes index 1
// off the stack, index 0 is left over and is marked.
void CSurveyWriter::FindCutShort()
{
    // The reader pairs each end record with the last start not yet ended,
    // as brackets pair: so does this walk over the entries' types.
    m_cutShort.assign(static_cast<std::size_t>(std::max(m_entryCount, 0)), false);
    std::vector<std::int32_t> open;
    for (std::int32_t i = 0; i < m_entryCount; ++i) {
        // A replaced entry is not written, so it must not take part in the pairing either;
        // otherwise it could use up the partner of an entry that is written.
        if (m_dataFile.IsEntryReplaced(i)) {
            continue;
        }
        const std::int32_t type = m_dataFile.GetEntryType(i);
        if (type == tFeatureStartEntry::kType) {
            open.push_back(i);
        } else if (type != tFeatureAttributes::kType) {
            // Entries of other types neither open nor close a feature.
            continue;
        } else if (open.empty()) {
            // An end with no open start has nothing to close.
            m_cutShort[static_cast<std::size_t>(i)] = true;
        } else {
            open.pop_back();
        }
    }
    // Whatever is still on the stack was never ended.
    for (const std::int32_t start : open) {
        m_cutShort[static_cast<std::size_t>(start)] = true;
    }
}

// Writes the three statistics records, stopping at the first that fails, and then closes the
// progress dialog and resumes the cache whatever the outcome. After a failure in m_failure the
// statistics are left out.
void CSurveyWriter::EndCopy()
{
    m_endStatus = 0;
    if (m_failure == 0) {
        for (std::size_t c = 0; c < 3 && m_endStatus >= 0; ++c) {
            m_endStatus = WriteRecord(m_statistics.MakeRecord(c).get(), false);
        }
    }
    if (m_progress != nullptr) {
        m_progress->End();
    }
    m_dataFile.GetFeatureStore().ResumeCache();
}

// Seconds from the base time of the last header written, the form in which records carry their
// times. With a base of 10:00:00, a time of 10:00:05 gives 5.0. If either time is unset the result
// is 0.0, which stands for the base time itself.
double CSurveyWriter::Offset(const CtTime& time) const
{
    if (time.IsUnset() || m_baseTime.IsUnset()) {
        return 0.0;
    }
    return (time - m_baseTime).GetSeconds();
}

// The inverse of Offset. It takes a float, as the reader's own At does, so that m_readerTime is
// worked out from the same narrowed value.
CtTime CSurveyWriter::At(float seconds) const
{
    return m_baseTime + CtTimeSpan::FromSeconds(static_cast<double>(seconds));
}

// Keeps m_readerTime in step with the records handed out; NoteRecords compares against it. It has
// to see a record when it is given to the pump, not when it is built, because held records go out
// later.
void CSurveyWriter::FollowTime(const tRVXRecord& record)
{
    // The reader sets its current time from these records; a note is
    // written with a time record only when the reader would not be at the
    // note's time anyway, so that saving again adds nothing.
    switch (record.GetType()) {
    case tRVXGpsTimeRecord::kType:
        m_readerTime = CtTime::FromFileTime(
            static_cast<std::uint64_t>(static_cast<const tRVXGpsTimeRecord&>(record).GetTicks()));
        break;
    case tRVXPositionRecord::kType:
        m_readerTime = At(static_cast<const tRVXPositionRecord&>(record).GetTimeOffset());
        break;
    case tRVXFeatureStartRecord::kType:
        m_readerTime = At(static_cast<const tRVXFeatureStartRecord&>(record).GetTimeOffset());
        break;
    case tRVXFeatureCodeRecord::kType: {
        const CtTime time = At(static_cast<const tRVXFeatureCodeRecord&>(record).GetTimeOffset());
        // A code record can move the time forward but not back. With the reader at 12 seconds, a
        // code at 10 leaves it at 12, whereas a position at 10 would set it to 10.
        if (m_readerTime.IsUnset() || m_readerTime < time) {
            m_readerTime = time;
        }
        break;
    }
    case tRVXMeasurementHeaderRecord::kType:
        // After a measurement header the time counts as unknown, so the next note with a set time
        // gets a time record of its own.
        m_readerTime = CtTime();
        break;
    default:
        break;
    }
}

// Hands out a record that an earlier entry left waiting, m_secondHeld before m_held despite the
// names. A feature start thus goes out as start, offset, code. Held records carry the flag of the
// entry they came from. Returns false, leaving both arguments alone, when nothing waits.
bool CSurveyWriter::GiveHeld(std::unique_ptr<tRVXRecord>& record, bool& flag)
{
    if (m_secondHeld) {
        record = std::move(m_secondHeld);
    } else if (m_held) {
        record = std::move(m_held);
    } else {
        return false;
    }
    flag = m_heldFlag;
    FollowTime(*record);
    return true;
}

// Gives the pump its next record. The order of the branches is the order of the output: the
// dictionary directly after the header, the remaining parts of the current entry next, and a new
// entry only once nothing is left over. The answer kSourceRecord may come with an empty record,
// when an entry yields nothing to write.
int CSurveyWriter::NextRecord(std::unique_ptr<tRVXRecord>& record, bool& flag)
{
    if (m_dictionaryPhase) {
        bool dictionaryFlag = false;
        if (m_dictionaryWriter->TakeRecord(record, dictionaryFlag) == kSourceRecord && record) {
            flag = dictionaryFlag;
            if (record->GetType() == 52 && m_progress != nullptr) {
                m_progress->Step();
                if (m_progress->IsCancelled()) {
                    return kSourceStop;
                }
            }
            return kSourceRecord;
        }
        // The dictionary writer has no more records, so this same call falls through to the
        // entries after the header.
        m_dictionaryPhase = false;
    }
    // This must come before the general GiveHeld below: the feature end waits in m_held while the
    // attribute values go out, and would otherwise be written ahead of them.
    if (m_attributes) {
        record = NextAttributeRecord();
        if (record) {
            flag = m_heldFlag;
            FollowTime(*record);
            return m_failure < 0 ? kSourceFailed : kSourceRecord;
        }
        // A null record means either that the values are used up or that one could not be written;
        // m_failure tells the two apart.
        if (m_failure < 0) {
            return kSourceFailed;
        }
        m_attributes.reset();
        // AttributeRecords has put the feature end in m_held, so there is a record to give here.
        static_cast<void>(GiveHeld(record, flag));
        return kSourceRecord;
    }
    if (m_measurementGroup) {
        record = NextMeasurementRecord();
        if (record) {
            flag = m_heldFlag;
            return kSourceRecord;
        }
        m_measurementGroup.reset();
        // A group holds nothing back, so the record usually stays empty here and the next call
        // moves on to the next entry.
        static_cast<void>(GiveHeld(record, flag));
        return kSourceRecord;
    }
    if (m_satelliteGroup) {
        record = NextSatelliteRecord();
        if (record) {
            flag = m_heldFlag;
            return kSourceRecord;
        }
        m_satelliteGroup.reset();
        static_cast<void>(GiveHeld(record, flag));
        return kSourceRecord;
    }
    if (GiveHeld(record, flag)) {
        return kSourceRecord;
    }
    if (m_cursor >= m_entryCount) {
        return kSourceExhausted;
    }

    // The cursor moves on before the entry is handled, so inside the functions called from here
    // the current entry is m_cursor - 1.
    const std::int32_t index = m_cursor++;
    int answer = kSourceRecord;
    if (!m_dataFile.IsEntryReplaced(index) && !m_cutShort[static_cast<std::size_t>(index)]) {
        std::unique_ptr<tStoreEntry> entry;
        if (m_dataFile.LoadEntry(index, entry).IsError() || !entry) {
            // A store that cannot give its entry back cannot be saved.
            m_failure = rvx::kStatusBodyRead;
            return kSourceFailed;
        }
        flag = m_dataFile.IsEntryFlagged(index);
        // Kept for the records this entry leaves for later calls, which are given out after the
        // entry itself is gone.
        m_heldFlag = flag;
        answer = EntryRecords(*entry, record, flag);
        if (record) {
            FollowTime(*record);
        }
    }
    // A step is counted for skipped entries too, so the steps follow the entry count. On Cancel
    // the stop answer takes the place of the entry's own answer; a failure already noted in
    // m_failure is still what Run reports.
    if (m_progress != nullptr) {
        m_progress->Step();
        if (m_progress->IsCancelled()) {
            return kSourceStop;
        }
    }
    return answer;
}

// Turns one entry into its first record and parks the rest in m_held, m_secondHeld, m_attributes
// or one of the groups. The type tested here is what makes the static_casts in the functions below
// valid. Record may be left empty.
int CSurveyWriter::EntryRecords(tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record, bool flag)
{
    switch (entry.GetType()) {
    case tHeaderEntry::kType:
        return HeaderRecords(entry, record);
    case tFeatureStartEntry::kType:
        return FeatureStartRecords(entry, record);
    case tHeightOffsetEntry::kType:
        return HeightOffsetRecords(entry, record, flag);
    case tPrecisionEntry::kType:
        return PrecisionRecords(entry, record);
    case tPrecisionModeEntry::kType:
        return PrecisionModeRecords(entry, record);
    case tPositionEntry::kType:
        return PositionRecords(entry, record);
    case tFeatureAttributes::kType:
        return AttributeRecords(entry, record);
    case tNoteEntry::kType:
    case tColonNoteEntry::kType:
        return NoteRecords(entry, record);
    case tDoubleItemGroupEntry::kType:
        return MeasurementRecords(entry, record);
    case tTimeEntry::kType:
        return TimeRecords(entry, record);
    case tTimedPoint3fEntry::kType:
        return TimedValuesRecords(entry, record);
    case tTimedTextEntry::kType:
        return TimedTextRecords(entry, record);
    case tItemGroupEntry::kType:
        return SatelliteRecords(entry, record);
    case tRawRecordEntry::kType:
        return RawRecords(entry, record);
    case tSourceFileEntry::kType:
        return SourceFileRecords(entry);
    default:
        return KeptRecords(entry, record);
    }
}

// Rebuilds the header from the entry, with the position count and times taken from the store as it
// is now, and starts a new frame of reference for the entries that follow.
int CSurveyWriter::HeaderRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    auto header =
        std::make_unique<tRVXFileHeaderRecord>(static_cast<const tHeaderEntry&>(entry).GetHeader());
    const tFeatureStore& store = m_dataFile.GetFeatureStore();
    header->SetPositionCount(static_cast<std::uint32_t>(store.GetPositionCount()));
    header->SetStartTime(static_cast<rvx::FileTime>(store.GetStartTime().GetFileTime()));
    header->SetEndTime(static_cast<rvx::FileTime>(store.GetEndTime().GetFileTime()));
    header->SetHeaderMarkBits(m_dataFile.GetHeaderMark());
    header->SetValue130(0);
    // Offsets count from the start as the header keeps it, in whole
    // seconds: the base time the reader will make of it.
    m_baseTime = CtTime::FromFileTime(static_cast<std::uint64_t>(header->GetStartTicks()));
    // PositionRecords subtracts this point, so it must be the one that the written header carries.
    m_referencePoint = tPoint3(header->GetReferenceLatitude(), header->GetReferenceLongitude(),
                               header->GetReferenceHeight());
    // Nothing after the new header has set a time yet.
    m_readerTime = CtTime();
    // The dictionary follows only if it has a header; NextRecord then drains it before taking the
    // next entry.
    m_dictionaryPhase = m_dataFile.GetDataDictionary().HasHeader();
    record = std::move(header);
    return kSourceRecord;
}

// One entry becomes up to three records: the start, its offset and, if the code is not empty, its
// code. The start and code share one time offset, worked out afresh because the base time may
// differ from that of the stored records.
int CSurveyWriter::FeatureStartRecords(const tStoreEntry& entry,
                                       std::unique_ptr<tRVXRecord>& record)
{
    const auto& start = static_cast<const tFeatureStartEntry&>(entry);
    const double offset = Offset(start.GetTime());
    auto startRecord = std::make_unique<tRVXFeatureStartRecord>(start.GetStartRecord());
    startRecord->SetTimeOffset(offset);
    m_secondHeld = std::make_unique<tRVXOffsetRecord>(start.GetOffsetRecord());
    if (!start.GetCodeRecord().GetCode().empty()) {
        auto code = std::make_unique<tRVXFeatureCodeRecord>(start.GetCodeRecord());
        code->SetTimeOffset(offset);
        m_held = std::move(code);
    }
    record = std::move(startRecord);
    return kSourceRecord;
}

int CSurveyWriter::HeightOffsetRecords(const tStoreEntry& entry,
                                       std::unique_ptr<tRVXRecord>& record,
                                       bool flag)
{
    const auto& height = static_cast<const tHeightOffsetEntry&>(entry);
    auto heightRecord = std::make_unique<tRVXHeightOffsetRecord>();
    heightRecord->SetHeightValue(height.GetValue());
    heightRecord->SetReferenceCode(height.GetCode());
    heightRecord->SetKindLetter(height.GetKindLetter());
    // A flagged height offset is read back as one that does not count.
    if (!flag) {
        // Stays in force for the positions that follow, until another unflagged height offset
        // replaces it.
        m_heightOffset = height.GetConvertedValue();
    }
    record = std::move(heightRecord);
    return kSourceRecord;
}

int CSurveyWriter::PrecisionRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& precision = static_cast<const tPrecisionEntry&>(entry);
    auto list = std::make_unique<tRVXSatelliteListRecord>();
    static_cast<void>(list->SetSatellites(precision.GetCount(), precision.GetSlots()));
    record = std::move(list);
    return kSourceRecord;
}

int CSurveyWriter::PrecisionModeRecords(const tStoreEntry& entry,
                                        std::unique_ptr<tRVXRecord>& record)
{
    const auto& precision = static_cast<const tPrecisionModeEntry&>(entry);
    auto list = std::make_unique<tRVXSatelliteModeListRecord>();
    static_cast<void>(
        list->SetSatellites(precision.GetMode(), precision.GetCount(), precision.GetSlots()));
    record = std::move(list);
    return kSourceRecord;
}

// Writes a position as differences from the reference point. The subtraction is done in double
// before narrowing to float, which keeps digits that a float of the full coordinate would lose. A
// point with an unset coordinate yields no record and does not enter the statistics.
int CSurveyWriter::PositionRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& position = static_cast<const tPositionEntry&>(entry);
    const tPoint3 point = position.GetPoint();
    if (!IsSet(point.x) || !IsSet(point.y) || !IsSet(point.z)) {
        return kSourceRecord;
    }
    const bool fixedHeight = (position.GetFlags() & tPositionEntry::kFlagFixedHeight) != 0;
    // The height offset is added unless the position is marked as having a fixed height. For a
    // height of 105.0, a reference height of 100.0 and an offset of 2.0 the record holds 7.0, or
    // 5.0 with a fixed height.
    const double height = point.z - m_referencePoint.z + (fixedHeight ? 0.0 : m_heightOffset);
    const double offset = Offset(position.GetTime());
    auto positionRecord = std::make_unique<tRVXPositionRecord>(
        static_cast<float>(point.x - m_referencePoint.x),
        static_cast<float>(point.y - m_referencePoint.y), static_cast<float>(height), offset,
        static_cast<std::uint16_t>(position.GetFlags()));
    m_statistics.Add(point);
    if (position.HasQuality()) {
        // Quality goes first because the reader keeps it waiting for the position it belongs to.
        record = std::make_unique<tRVXQualityRecord>(offset, position.GetQuality().values,
                                                     position.GetQuality().words);
        m_held = std::move(positionRecord);
    } else {
        record = std::move(positionRecord);
    }
    return kSourceRecord;
}

// Starts writing a feature's values and its end. The entry is cloned because NextRecord destroys
// its own copy on return, while the values are given out over several calls.
int CSurveyWriter::AttributeRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    std::unique_ptr<tFeatureAttributes> attributes(
        static_cast<tFeatureAttributes*>(entry.Clone().release()));
    m_held = std::make_unique<tRVXFeatureEndRecord>(attributes->GetEndRecord());
    m_attributeCursor = attributes->GetFirstAttributeNumber();
    m_attributes = std::move(attributes);
    record = NextAttributeRecord();
    if (record) {
        return m_failure < 0 ? kSourceFailed : kSourceRecord;
    }
    if (m_failure < 0) {
        return kSourceFailed;
    }
    // No value is to be written, so the feature end goes out at once instead of waiting in m_held.
    m_attributes.reset();
    record = std::move(m_held);
    return kSourceRecord;
}

// A note has no time of its own in its record. When its time is set and differs from m_readerTime,
// a time record goes first and the text is held for the next call. The note that belongs to a
// source file entry is written as the marker instead of its own text.
int CSurveyWriter::NoteRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& note = static_cast<const tNoteEntry&>(entry);
    auto text = std::make_unique<tRVXNoteRecord>();
    static_cast<void>(
        text->SetText(IsSourceNote(note) ? "***" + m_sourceName + "***" : note.GetText()));
    if (note.GetTime().IsSet() && note.GetTime() != m_readerTime) {
        record = std::make_unique<tRVXGpsTimeRecord>(
            static_cast<rvx::FileTime>(note.GetTime().GetFileTime()));
        m_held = std::move(text);
    } else {
        record = std::move(text);
    }
    return kSourceRecord;
}

// Gives the group header and leaves the items to NextMeasurementRecord. The clone outlives the
// loaded entry, which is gone when this call returns. A group without stored items is just its
// header.
int CSurveyWriter::MeasurementRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    std::unique_ptr<tDoubleItemGroupEntry> group(
        static_cast<tDoubleItemGroupEntry*>(entry.Clone().release()));
    record = std::make_unique<tRVXMeasurementHeaderRecord>(group->GetHeaderRecord());
    if (group->GetStoredCount() > 0) {
        m_measurementItem = 0;
        m_measurementSecond = false;
        m_measurementGroup = std::move(group);
    }
    return kSourceRecord;
}

int CSurveyWriter::TimeRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    record = std::make_unique<tRVXGpsTimeRecord>(
        static_cast<rvx::FileTime>(static_cast<const tTimeEntry&>(entry).GetTime().GetFileTime()));
    return kSourceRecord;
}

int CSurveyWriter::TimedValuesRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& values = static_cast<const tTimedPoint3fEntry&>(entry);
    if (values.IsUnset()) {
        return kSourceRecord;
    }
    auto valueRecord = std::make_unique<tRVXTimedThreeValueRecord>();
    for (std::size_t i = 0; i < 3; ++i) {
        valueRecord->SetValue(i, values.GetValue(i));
    }
    valueRecord->SetTimeOffset(Offset(values.GetTime()));
    valueRecord->SetWord(values.GetWord());
    record = std::move(valueRecord);
    return kSourceRecord;
}

int CSurveyWriter::TimedTextRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& text = static_cast<const tTimedTextEntry&>(entry);
    auto textRecord = std::make_unique<tRVXTimedTextRecord>();
    // A text that does not fit its record stops the save rather than being dropped.
    if (!textRecord->Set(Offset(text.GetTime()), static_cast<std::int16_t>(text.GetValue()),
                         text.GetText())) {
        m_failure = rvx::kStatusBodyTooLong;
        return kSourceFailed;
    }
    record = std::move(textRecord);
    return kSourceRecord;
}

// Works as MeasurementRecords does, with a single record per item.
int CSurveyWriter::SatelliteRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    std::unique_ptr<tItemGroupEntry> group(static_cast<tItemGroupEntry*>(entry.Clone().release()));
    record = std::make_unique<tRVXSatelliteGroupHeaderRecord>(group->GetHeaderRecord());
    if (group->GetStoredCount() > 0) {
        m_satelliteItem = 0;
        m_satelliteGroup = std::move(group);
    }
    return kSourceRecord;
}

int CSurveyWriter::RawRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    const auto& raw = static_cast<const tRawRecordEntry&>(entry);
    record = raw.GetRecord().Clone();
    return kSourceRecord;
}

// Writes no record itself. It remembers the name and index so that the note directly after it can
// be turned back into the marker.
int CSurveyWriter::SourceFileRecords(const tStoreEntry& entry)
{
    m_sourceEntry = m_cursor - 1;
    m_sourceName = static_cast<const tSourceFileEntry&>(entry).GetName();
    return kSourceRecord;
}

// Whether the note is the one that goes with the last source file entry. It must be an ordinary
// note, stand directly after that entry and still have the entry's display text: with the source
// at index 7, the note must be at 8, where m_cursor is already 9. A note with any other text is
// written as it stands.
bool CSurveyWriter::IsSourceNote(const tNoteEntry& note) const
{
    // The reader writes the entry of a "***name***" marker and at once a note
    // with its display text; the marker is written back in the note's place,
    // so that the next read ends the inputs' runs there again.
    if (note.GetType() != tNoteEntry::kType || m_sourceEntry < 0
        || m_cursor - 1 != m_sourceEntry + 1) {
        return false;
    }
    tSourceFileEntry source;
    if (!source.SetName(m_sourceName)) {
        return false;
    }
    return note.GetText() == source.GetDisplayText().toLatin1().toStdString();
}

// Entries that hold a whole record give back a copy of it; an entry of another kind leaves the
// record empty.
int CSurveyWriter::KeptRecords(const tStoreEntry& entry, std::unique_ptr<tRVXRecord>& record)
{
    if (const auto* kept = dynamic_cast<const tRecordEntry*>(&entry)) {
        record = kept->GetRecord().Clone();
    }
    return kSourceRecord;
}

// Gives the next attribute value that can be written, moving m_attributeCursor past empty values
// and numbers the dictionary does not know. A negative first number ends the loop at once. Null
// means the end or, with m_failure set, a value that did not fit.
std::unique_ptr<tRVXRecord> CSurveyWriter::NextAttributeRecord()
{
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    const double offset = Offset(m_attributes->GetTime());
    while (m_attributeCursor >= 0 && m_attributeCursor <= m_attributes->GetLastAttributeNumber()) {
        const std::int32_t number = m_attributeCursor++;
        const tAttributeValue value = m_attributes->GetValue(number);
        const tDictionaryAttribute* attribute = dictionary.GetAttributeAt(number);
        if (value.IsEmpty() || attribute == nullptr) {
            continue;
        }
        const std::string code = attribute->GetCode();
        std::string text;
        switch (value.GetKind()) {
        case kNumberValue:
            return std::make_unique<tRVXAttributeNumberRecord>(code, offset, attribute->GetFlags(),
                                                               value.GetNumber());
        // A menu value is written as the code of the chosen dictionary value, not as text. If the
        // dictionary no longer has that value, the loop goes on to the next attribute.
        case kMenuValue: {
            const tDictionaryValue* menu = dictionary.GetValueAt(value.GetMenuItem());
            if (menu == nullptr) {
                continue;
            }
            return std::make_unique<tRVXFeatureCodeRecord>(menu->GetCode(), offset);
        }
        case kTextValue:
            text = value.GetText();
            break;
        case kTimeValue:
            // Times and dates are written as text, in the form that the attribute's definition
            // selects.
            text = Latin1(tAttributeTimeField((attribute->GetDefinition().GetWord6() & 1) != 0,
                                              value.GetTime())
                              .GetText());
            break;
        case kDateValue:
            text = Latin1(
                tAttributeDateField(attribute->GetDefinition().GetWord8(), value.GetDate().ToTime())
                    .GetText());
            break;
        default:
            continue;
        }
        auto record = std::make_unique<tRVXAttributeTextRecord>();
        if (!record->Set(code, offset, text)) {
            // No record holds the text: saving without it would lose it.
            m_failure = rvx::kStatusBodyTooLong;
            return nullptr;
        }
        return record;
    }
    return nullptr;
}

// Gives the items in pairs, the first half and then the second half of each, with
// m_measurementSecond telling which is due. If item 1 of two has no second half, the calls give
// first 0, second 0, first 1 and then null. An item without a first half is passed over whole.
std::unique_ptr<tRVXRecord> CSurveyWriter::NextMeasurementRecord()
{
    while (m_measurementItem < m_measurementGroup->GetStoredCount()) {
        if (!m_measurementSecond) {
            auto first = std::make_unique<tRVXMeasurementItemRecord>();
            if (!m_measurementGroup->GetFirstItem(m_measurementItem, *first)) {
                ++m_measurementItem;
                continue;
            }
            m_measurementSecond = true;
            return first;
        }
        // Reset before the second half is fetched, so that the next round starts with the
        // following item even when this one has no second half.
        m_measurementSecond = false;
        auto second = std::make_unique<tRVXMeasurementSecondItemRecord>();
        const bool has = m_measurementGroup->GetSecondItem(m_measurementItem, *second);
        ++m_measurementItem;
        if (has) {
            return second;
        }
    }
    return nullptr;
}

// The index moves on whether or not the item could be fetched, so a gap is skipped and the loop
// still ends.
std::unique_ptr<tRVXRecord> CSurveyWriter::NextSatelliteRecord()
{
    while (m_satelliteItem < m_satelliteGroup->GetStoredCount()) {
        auto item = std::make_unique<tRVXSatelliteGroupItemRecord>();
        if (m_satelliteGroup->GetItem(m_satelliteItem++, *item)) {
            return item;
        }
    }
    return nullptr;
}
