/*
 * Turns the records of an RVX survey file, one at a time, into entries of the data file's store
 * and into features, segments and notes of the feature manager. ProcessRecord passes a record to
 * Dispatch, which picks a handler by type. The handlers share running state: the base time from
 * the file header, the current time, half-filled groups, and the indexes of the latest precision,
 * six-value and source file entries. Codes mean nothing without the dictionary, so a feature start
 * that comes before its end has the rest read ahead. EndRead closes whatever is still open.
 */
#include "data/file/SurveyReader.h"

#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/text/ValueFormats.h"
#include "data/entries/ColonNoteEntry.h"
#include "data/entries/DoubleItemGroupEntry.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/HeaderEntry.h"
#include "data/entries/HeightOffsetEntry.h"
#include "data/entries/ItemGroupEntry.h"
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
#include "data/features/DictionaryReader.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/features/OpenFeature.h"
#include "data/features/PendingFeatureList.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXAttributeDefRecord.h"
#include "data/rvx/RVXAttributeNumberRecord.h"
#include "data/rvx/RVXAttributeTextRecord.h"
#include "data/rvx/RVXDatedValuesRecord.h"
#include "data/rvx/RVXDefaultsRecord.h"
#include "data/rvx/RVXDictEndRecord.h"
#include "data/rvx/RVXDictHeaderRecord.h"
#include "data/rvx/RVXDictItemRecord.h"
#include "data/rvx/RVXEightValueRecord.h"
#include "data/rvx/RVXFeatureCodeRecord.h"
#include "data/rvx/RVXFeatureEndRecord.h"
#include "data/rvx/RVXFeatureStartRecord.h"
#include "data/rvx/RVXFeatureTypeExtraRecord.h"
#include "data/rvx/RVXFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXFiveValueRecord.h"
#include "data/rvx/RVXGpsTimeRecord.h"
#include "data/rvx/RVXHeightOffsetRecord.h"
#include "data/rvx/RVXMeasurementHeaderRecord.h"
#include "data/rvx/RVXMeasurementItemRecord.h"
#include "data/rvx/RVXMeasurementSecondItemRecord.h"
#include "data/rvx/RVXNoteRecord.h"
#include "data/rvx/RVXOffsetRecord.h"
#include "data/rvx/RVXPositionRecord.h"
#include "data/rvx/RVXQualityRecord.h"
#include "data/rvx/RVXSatelliteGroupHeaderRecord.h"
#include "data/rvx/RVXSatelliteItemRecord.h"
#include "data/rvx/RVXSatelliteListRecord.h"
#include "data/rvx/RVXSatelliteModeListRecord.h"
#include "data/rvx/RVXSatelliteParameterSetRecord.h"
#include "data/rvx/RVXSatelliteTimeRecord.h"
#include "data/rvx/RVXSatelliteWeekRecord.h"
#include "data/rvx/RVXSegmentEndRecord.h"
#include "data/rvx/RVXSegmentStartRecord.h"
#include "data/rvx/RVXSixValueRecord.h"
#include "data/rvx/RVXStatus.h"
#include "data/rvx/RVXThreeValueRecord.h"
#include "data/rvx/RVXTimedTextRecord.h"
#include "data/rvx/RVXTimedThreeValueRecord.h"
#include "data/rvx/RawRVXRecord.h"
#include "platform/kernel/Unset.h"
#include "platform/user/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace {

constexpr int kQuestionSegmentOutOfPlace = str::kQuestionSegmentOutOfPlace;
constexpr int kQuestionSegmentNotEnded = 8047;
constexpr int kQuestionFeatureOutOfPlace = 5183;
constexpr int kQuestionUnknownCode = str::kQuestionUnknownCode;
constexpr int kCaptionDictionary = 5181;

// Value kinds of dictionary attributes.
constexpr std::int32_t kTextAttribute = 2;
constexpr std::int32_t kTimeAttribute = 4;
constexpr std::int32_t kDateAttribute = 5;

// OnNumberValue stores 0.0 for a number record of any other kind.
constexpr std::uint8_t kNumberValueKind = 8;

// The entry types of records the reader keeps whole (tRecordEntry).
constexpr std::int32_t kEightValueEntry = 5;
constexpr std::int32_t kFiveValueEntry = 6;
constexpr std::int32_t kSatelliteParameterSetEntry = 7;
constexpr std::int32_t kSatelliteTimeEntry = 13;
constexpr std::int32_t kSixValueEntry = 14;
constexpr std::int32_t kThreeValueEntry = 15;
constexpr std::int32_t kSatelliteWeekEntry = 16;
constexpr std::int32_t kDatedValuesEntry = 18;
constexpr std::int32_t kDefaultsEntry = 19;

// Both codes are compared without regard to case, so "zaaa" and "zaab" match as well.
const char* const kWaypointFeatureCode = "ZAAA";
const char* const kWaypointAttributeCode = "ZAAB";

/// A coordinate that is not a finite number is unset.
double Finite(double value)
{
    // NaN and both infinities fail this test.
    return std::isfinite(value) ? value : kUnset;
}

/// The file name of a path, in the 8-bit form the entries keep.
std::string FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName().toLatin1().toStdString();
}

// The sizes are passed along because a string_view need not end in a null character.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return QString::fromLatin1(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive)
           == 0;
}

}  // namespace

// The dictionary reader gets the same file as this reader, so reading ahead moves the shared
// position, which ReadDictionaryAhead has to put back. It fills the data file's own dictionary,
// the one that the code and value handlers look things up in. The progress pointer may be null;
// this reader tests it before each use.
CSurveyReader::CSurveyReader(tRVXFile& file,
                             CFeatureManager& manager,
                             CProgress* progress,
                             tFlagpinLogBase* log,
                             tDictionaryDone dictionaryDone,
                             tRVXDataFile& dataFile)
    : tRVXRecordReader(file)
    , m_manager(manager)
    , m_dataFile(dataFile)
    , m_dictionaryReader(
          std::make_unique<tDictionaryReader>(file, dataFile.GetDataDictionary(), progress, false))
    , m_dictionaryDone(std::move(dictionaryDone))
    , m_pending(std::make_unique<tPendingFeatureList>(manager, CtTimeSpan(), this))
    , m_log(log)
    , m_progress(progress)
{
    m_dictionaryReader->SetMidFile(true);
}

// Destroying the unique_ptr members needs their complete types, which the includes above provide
// here.
CSurveyReader::~CSurveyReader() = default;

// Stores the bare file name, "site.rvx" for "jobs/site.rvx", and makes the entry the current
// source file. Positions and closed features are stamped with its index from then on. Returns -1
// when the store refuses the entry, and the source file that was current before stays so.
std::int32_t CSurveyReader::AddSourceFileEntry(const QString& path)
{
    tSourceFileEntry entry;
    if (!entry.SetName(FileNameOf(path))) {
        // A name too long to keep: the entry names no file.
        static_cast<void>(entry.SetName({}));
    }
    std::int32_t index = -1;
    if (m_dataFile.AddEntry(entry, false, index).IsError()) {
        return -1;
    }
    m_sourceFileEntry = index;
    return index;
}

// Returns the index the store gave the entry, or -1 when it was refused. A refusal does not stop
// the read here; ProcessRecord looks at the state of the store before it handles the next record.
std::int32_t CSurveyReader::Add(tStoreEntry& entry, bool deleted)
{
    std::int32_t index = -1;
    if (m_dataFile.AddEntry(entry, deleted, index).IsError()) {
        return -1;
    }
    return index;
}

// Record times are offsets in seconds from the start time in the file header: with a base of
// 10:00:00, an offset of 90.5 gives 10:01:30.5.
CtTime CSurveyReader::At(float seconds) const
{
    return m_baseTime + CtTimeSpan::FromSeconds(static_cast<double>(seconds));
}

bool CSurveyReader::StoreFailed() const
{
    return m_dataFile.GetFeatureStore().HasLostEntries();
}

// Asks whether to go on after something unexpected. A yes is remembered in answeredYes, so the
// same group of questions is not put again; a no marks the read as stopped by the user and ends
// it. The store is checked first, so a remembered yes can't carry the read past lost entries.
int CSurveyReader::Ask(int message, bool& answeredYes)
{
    // What the store could not keep makes the file look out of order: the
    // read ends without a question, and the open reports the store's failure.
    if (StoreFailed()) {
        return kStopWithError;
    }
    if (answeredYes) {
        return kGoOn;
    }
    if (CMessage::WarningQuestion(LoadResString(message)).Show() == plat::IDYES) {
        answeredYes = true;
        return kGoOn;
    }
    m_stoppedByUser = true;
    return kStopWithError;
}

// The questions about misplaced features and segments share one answer: a yes to a segment that
// was not ended also covers a feature end out of place later on.
int CSurveyReader::AskShared(int message)
{
    return Ask(message, m_sharedYes);
}

// Unknown codes have an answer of their own, so a yes to a misplaced segment does not silence this
// question, nor the other way round.
int CSurveyReader::AskCode()
{
    return Ask(kQuestionUnknownCode, m_codeYes);
}

// Pairs with the ResumeCache call in EndRead; a read that begins here has to finish there, or the
// cache stays suspended.
int CSurveyReader::BeginRead()
{
    m_dataFile.GetFeatureStore().SuspendCache();
    return kGoOn;
}

// Ends everything that must not reach past one source file. It runs at the end of the read and
// also in the middle of it, when OnText meets the marker of the next file in a combined file, so
// it has to leave the reader ready for more records.
void CSurveyReader::EndSourceFile()
{
    m_pending->Flush(m_log);
    // Unwinds nested features one by one. The user is asked at most once however many are open: a
    // yes is remembered by AskShared, and a no sets m_stoppedByUser, which skips the question on
    // the next round.
    while (m_manager.GetOpenDepth() > 0) {
        if (!m_stoppedByUser && (m_progress == nullptr || !m_progress->IsCancelled())
            && !StoreFailed()) {
            // The answer changes nothing for the feature, which is abandoned either way; it only
            // settles whether the user is asked again.
            static_cast<void>(AskShared(kQuestionFeatureOutOfPlace));
        }
        m_manager.AbandonFeature();
    }
    // Groups still waiting for items are dropped without being stored. The two indexes go back to
    // -1 so that positions of a following file don't refer to entries of this one.
    m_pendingQuality.reset();
    m_measurementGroup.reset();
    m_satelliteGroup.reset();
    m_precisionEntry = -1;
    m_record43Entry = -1;
}

// The cache is resumed last, after EndSourceFile has flushed the pending features and abandoned
// the open ones.
int CSurveyReader::EndRead()
{
    EndSourceFile();
    if (m_progress != nullptr) {
        m_progress->End();
    }
    m_dataFile.GetFeatureStore().ResumeCache();
    return kGoOn;
}

bool CSurveyReader::SkipRecord(std::uint16_t /*type*/, bool /*flag*/)
{
    return false;
}

// Handles one record and decides whether the read goes on. In this reader kStop goes with a status
// that names the failure, while kStopWithError stands for a refusal or cancel by the user, or for
// a store that lost entries.
int CSurveyReader::ProcessRecord(tRVXRecord& record, bool flag)
{
    if (StoreFailed()) {
        // A write the system refused (a full disk), or a store that holds
        // all the entries it can: nothing read from here on could be kept.
        return kStopWithError;
    }
    // Only the first record is held to this. A file header further on is accepted and sets the
    // base time and reference point anew for the records after it.
    if (GetRecordCount() == 1 && record.GetType() != tRVXFileHeaderRecord::kType) {
        SetStatus(rvx::kStatusBadFirstRecord);
        return kStop;
    }
    if (const int answer = Dispatch(record, flag); answer != kGoOn) {
        return answer;
    }
    if (m_progress != nullptr) {
        // Progress is measured by position in the file, not by number of records. A cancel is
        // noticed after the record has been handled, so that record is still kept.
        m_progress->SetPosition(static_cast<double>(GetFile().GetPosition()));
        if (m_progress->IsCancelled()) {
            m_stoppedByUser = true;
            return kStopWithError;
        }
    }
    return kGoOn;
}

// The handlers cast the record to its class with static_cast and no check of their own, so a case
// must lead to the handler for exactly that class. The flag marks a deleted record and is handed
// to the store with the entry. Quality, offset, code, value and group item records are applied
// without regard to it.
int CSurveyReader::Dispatch(tRVXRecord& record, bool flag)
{
    switch (record.GetType()) {
    case tRVXFileHeaderRecord::kType:
        return OnFileHeader(record, flag);
    case tRVXGpsTimeRecord::kType:
        return OnGpsTime(record, flag);
    case tRVXQualityRecord::kType:
        return OnQuality(record);
    case tRVXThreeValueRecord::kType:
        return OnKeptRecord(kThreeValueEntry, record, flag);
    case tRVXPositionRecord::kType:
        return OnPosition(record, flag);
    case tRVXTimedThreeValueRecord::kType:
        return OnTimedThreeValues(record, flag);
    case tRVXSatelliteListRecord::kType:
        return OnSatelliteList(record, flag);
    case tRVXSixValueRecord::kType:
        return OnSixValues(record, flag);
    case tRVXSatelliteModeListRecord::kType:
        return OnSatelliteModeList(record, flag);
    case tRVXFeatureStartRecord::kType:
        return OnFeatureStart(record, flag);
    case tRVXFeatureEndRecord::kType:
        return OnFeatureEnd(flag);
    case tRVXFeatureCodeRecord::kType:
        return OnCode(record);
    case tRVXDictHeaderRecord::kType:
    case tRVXDictItemRecord::kType:
    case tRVXDictEndRecord::kType:
    // The five dictionary record types go to one handler, because the dictionary reader sorts them
    // out itself.
    case tRVXAttributeDefRecord::kType:
    case tRVXFeatureTypeExtraRecord::kType:
        return OnDictionary(record, flag);
    case tRVXOffsetRecord::kType:
        return OnOffset(record);
    case tRVXDefaultsRecord::kType:
        return OnKeptRecord(kDefaultsEntry, record, flag);
    case tRVXDatedValuesRecord::kType:
        return OnKeptRecord(kDatedValuesEntry, record, flag);
    case tRVXHeightOffsetRecord::kType:
        return OnHeightOffset(record, flag);
    case tRVXMeasurementHeaderRecord::kType:
        return OnMeasurementHeader(record, flag);
    case tRVXMeasurementItemRecord::kType:
        return OnMeasurementItem(record, false);
    case tRVXMeasurementSecondItemRecord::kType:
        return OnMeasurementItem(record, true);
    case tRVXSatelliteWeekRecord::kType:
        return OnKeptRecord(kSatelliteWeekEntry, record, flag);
    case tRVXSatelliteTimeRecord::kType:
        return OnKeptRecord(kSatelliteTimeEntry, record, flag);
    case tRVXEightValueRecord::kType:
        return OnKeptRecord(kEightValueEntry, record, flag);
    case tRVXFiveValueRecord::kType:
        return OnKeptRecord(kFiveValueEntry, record, flag);
    case tRVXSatelliteParameterSetRecord::kType:
        return OnKeptRecord(kSatelliteParameterSetEntry, record, flag);
    case tRVXSatelliteGroupHeaderRecord::kType:
        return OnSatelliteHeader(record, flag);
    case tRVXSatelliteGroupItemRecord::kType:
        return OnSatelliteItem(record);
    case tRVXSegmentStartRecord::kType:
        return OnSegmentStart(record, flag);
    case tRVXSegmentEndRecord::kType:
        return OnSegmentEnd(record, flag);
    case tRVXAttributeTextRecord::kType:
        return OnTextValue(record);
    case tRVXNoteRecord::kType:
        return OnText(record, flag);
    case tRVXAttributeNumberRecord::kType:
        return OnNumberValue(record);
    case tRVXTimedTextRecord::kType:
        return OnTimedText(record, flag);
    case rvx::kRawType:
        return OnRaw(record, flag);
    default:
        // A type without a case leaves no entry and does not end the read.
        return kGoOn;
    }
}

// For entries whose index nobody needs. It returns kGoOn even when the store refused the entry;
// handlers that refer back to an entry later call Add themselves.
int CSurveyReader::AddEntry(tStoreEntry& entry, bool flag)
{
    static_cast<void>(Add(entry, flag));
    return kGoOn;
}

int CSurveyReader::OnKeptRecord(std::int32_t entryType, tRVXRecord& record, bool flag)
{
    tRecordEntry entry(entryType, record);
    return AddEntry(entry, flag);
}

int CSurveyReader::OnGpsTime(tRVXRecord& record, bool flag)
{
    tTimeEntry entry(static_cast<const tRVXGpsTimeRecord&>(record));
    const int answer = AddEntry(entry, flag);
    // The time is taken over as it stands, even if it lies before the current one; AdvanceTimes,
    // by contrast, only moves forward.
    m_currentTime = entry.GetTime();
    return answer;
}

// Adds no entry of its own. The record is copied and held until the next position, which either
// takes it up or discards it. A second quality record before that position replaces the first.
int CSurveyReader::OnQuality(tRVXRecord& record)
{
    m_pendingQuality =
        std::make_unique<tRVXQualityRecord>(static_cast<const tRVXQualityRecord&>(record));
    return kGoOn;
}

int CSurveyReader::OnTimedThreeValues(tRVXRecord& record, bool flag)
{
    tTimedPoint3fEntry entry(static_cast<const tRVXTimedThreeValueRecord&>(record), m_baseTime);
    return AddEntry(entry, flag);
}

int CSurveyReader::OnSatelliteList(tRVXRecord& record, bool flag)
{
    tPrecisionEntry entry(static_cast<const tRVXSatelliteListRecord&>(record));
    return AddEntry(entry, flag);
}

int CSurveyReader::OnSixValues(tRVXRecord& record, bool flag)
{
    tRecordEntry entry(kSixValueEntry, record);
    // Positions that follow carry this index until another such record, or the end of the source
    // file, changes it. It is -1 if the store refused the entry, which reads the same as having
    // none.
    m_record43Entry = Add(entry, flag);
    return kGoOn;
}

int CSurveyReader::OnSatelliteModeList(tRVXRecord& record, bool flag)
{
    tPrecisionModeEntry entry(static_cast<const tRVXSatelliteModeListRecord&>(record));
    // Kept for the following positions in the same way as m_record43Entry.
    m_precisionEntry = Add(entry, flag);
    return kGoOn;
}

// Gives the values to the open feature; with none open the record is passed over without a
// question.
int CSurveyReader::OnOffset(tRVXRecord& record)
{
    if (tOpenFeature* open = m_manager.GetOpenFeature()) {
        open->SetFeatureRecordValues(static_cast<const tRVXOffsetRecord&>(record));
    }
    return kGoOn;
}

int CSurveyReader::OnHeightOffset(tRVXRecord& record, bool flag)
{
    tHeightOffsetEntry entry(static_cast<const tRVXHeightOffsetRecord&>(record));
    return AddEntry(entry, flag);
}

int CSurveyReader::OnTimedText(tRVXRecord& record, bool flag)
{
    tTimedTextEntry entry(static_cast<const tRVXTimedTextRecord&>(record), m_baseTime);
    return AddEntry(entry, flag);
}

int CSurveyReader::OnRaw(tRVXRecord& record, bool flag)
{
    tRawRecordEntry entry(static_cast<const tRawRVXRecord&>(record));
    return AddEntry(entry, flag);
}

// Sets the frame that later records are measured in: base time for their time offsets, reference
// point for the position offsets. Both have to be in place before the first timed record or
// position is handled.
int CSurveyReader::OnFileHeader(tRVXRecord& record, bool flag)
{
    const auto& header = static_cast<const tRVXFileHeaderRecord&>(record);
    tHeaderEntry entry(header);
    static_cast<void>(Add(entry, flag));
    const rvx::FileTime start = header.GetStartTicks();
    // Negative ticks mean no start time. Without the test, the cast to unsigned would turn -1 into
    // 18446744073709551615, a time far beyond any real one.
    m_baseTime = start < 0 ? CtTime() : CtTime::FromFileTime(static_cast<std::uint64_t>(start));
    m_referencePoint =
        tPoint3(Finite(header.GetReferenceLatitude()), Finite(header.GetReferenceLongitude()),
                Finite(header.GetReferenceHeight()));
    // Kept because the waypoint test needs the text once the dictionary is complete, long after
    // this record is gone.
    m_headerText = std::string(header.GetText());
    m_dataFile.SetHeaderMark(1);
    return kGoOn;
}

// Builds the position entry from the offsets in the record, the reference point and the height
// offset the store holds at this moment, so a height offset entry has to come before the positions
// it applies to. The entry is then linked to the latest precision, six-value and source file
// entries, handed to the manager, and used to resolve waiting Flagpins.
int CSurveyReader::OnPosition(tRVXRecord& record, bool flag)
{
    const auto& position = static_cast<const tRVXPositionRecord&>(record);
    const double heightOffset = m_dataFile.GetFeatureStore().GetHeightValue();
    // Quality belongs to a position only if both carry exactly the same time offset. A quality
    // record at 12.5 followed by a position at 13.0 gives a plain entry, and the quality is
    // dropped below all the same.
    const bool withQuality =
        m_pendingQuality && m_pendingQuality->GetTimeOffset() == position.GetTimeOffset();
    tPositionEntry entry =
        withQuality ? tPositionEntry(position, m_referencePoint, m_baseTime, heightOffset,
                                     *m_pendingQuality)
                    : tPositionEntry(position, m_referencePoint, m_baseTime, heightOffset);
    const tPoint3 point = entry.GetPoint();
    // An offset or reference value that is not finite carries over into the computed point, so
    // each coordinate is checked again here.
    entry.SetPoint(tPoint3(Finite(point.x), Finite(point.y), Finite(point.z)));
    entry.SetPrecisionEntry(m_precisionEntry);
    entry.SetRecord43Entry(m_record43Entry);
    entry.SetSourceFileEntry(m_sourceFileEntry);
    m_pendingQuality.reset();

    // Set before the pending list is asked, since that call goes by the time of this position.
    // OnFeatureEnd also hands it over with each new pending Flagpin.
    m_lastPositionTime = entry.GetTime();
    m_currentTime = m_lastPositionTime;
    // These are the raw offsets from the record, not coordinates: the reference point is not added
    // in.
    m_lastPositionOffsets = tPoint3(static_cast<double>(position.GetLatitudeOffset()),
                                    static_cast<double>(position.GetLongitudeOffset()),
                                    static_cast<double>(position.GetHeightOffset()));

    // A deleted position resolves no Flagpin: those waiting stay pending for
    // the next live position, or the end of the read.
    std::vector<tFeature*> resolvable;
    if (!flag) {
        static_cast<void>(m_pending->TakeResolvable(m_lastPositionTime, resolvable));
    }
    // The position goes in before the Flagpins are resolved, so that it is already among the
    // manager's positions when they are.
    m_manager.AddPositionRecord(entry, flag);
    if (!resolvable.empty()) {
        m_manager.ResolveFlagpins(resolvable, m_log);
    }
    return kGoOn;
}

// Ends a segment that has no end record of its own. Entry type 28 is the one OnSegmentEnd uses,
// here built without a record behind it.
void CSurveyReader::EndOpenSegment(bool flag)
{
    tRecordEntry end(28);
    m_manager.EndSegment(end, flag);
}

// Opens a feature after clearing the way for it: a segment still open is ended first, with the
// user's consent, and the dictionary is completed, since the codes that follow can only be looked
// up in a full one.
int CSurveyReader::OnFeatureStart(tRVXRecord& record, bool flag)
{
    const auto& start = static_cast<const tRVXFeatureStartRecord&>(record);
    if (m_manager.IsSegmentOpen()) {
        if (AskShared(kQuestionSegmentNotEnded) != kGoOn) {
            return kStopWithError;
        }
        // The added end takes the deleted flag of the feature start that forced it.
        EndOpenSegment(flag);
    }
    m_currentTime = At(start.GetTimeOffset());

    if (!m_dictionaryComplete) {
        const int answer = ReadDictionaryAhead();
        if (answer != kGoOn) {
            return answer;
        }
    }

    auto entry = std::make_unique<tFeatureStartEntry>(start, m_baseTime);
    if (m_manager.OpenFeature(std::move(entry), flag) == nullptr) {
        // After a yes the read goes on without this feature having been opened.
        return AskShared(kQuestionFeatureOutOfPlace);
    }
    return kGoOn;
}

// Reads the rest of the dictionary from further on in the file, then returns to the record after
// the feature start. The ordinary read meets the same dictionary records again later; OnDictionary
// passes over them because m_dictionaryComplete is set by then. On failure neither the file
// position nor the caption is put back, as the read ends there.
int CSurveyReader::ReadDictionaryAhead()
{
    tRVXFile& file = GetFile();
    const std::int64_t position = file.GetPosition();
    QString caption;
    if (m_progress != nullptr) {
        caption = m_progress->GetCaption();
        m_progress->SetCaption(LoadResString(kCaptionDictionary));
    }
    const std::int32_t status = m_dictionaryReader->ReadAll();
    if (status < 0) {
        if (m_dictionaryReader->IsCancelled()) {
            m_stoppedByUser = true;
            return kStopWithError;
        }
        SetStatus(status);
        return kStop;
    }
    // Has to come before the read goes on: otherwise the records between the feature start and the
    // dictionary would be lost.
    if (!file.Seek(position)) {
        SetStatus(rvx::kStatusBadRecord);
        return kStop;
    }
    const int answer = DictionaryComplete();
    if (m_progress != nullptr) {
        m_progress->SetCaption(caption);
        // Reading ahead may have moved the progress display, so it goes back to match the restored
        // file position.
        m_progress->SetPosition(static_cast<double>(position));
    }
    return answer;
}

// Reached from both ways of reading the dictionary, and only while m_dictionaryComplete is false,
// so the callback runs at most once. A waypoint dictionary is turned away with the status used for
// a bad first record, and then neither the flag is set nor the callback made.
int CSurveyReader::DictionaryComplete()
{
    if (IsWaypointDictionary()) {
        SetStatus(rvx::kStatusBadFirstRecord);
        return kStop;
    }
    m_dictionaryComplete = true;
    if (m_dictionaryDone) {
        m_dictionaryDone();
    }
    return kGoOn;
}

bool CSurveyReader::IsWaypointDictionary() const
{
    return IsWaypointDictionary(m_dataFile.GetDataDictionary(), m_headerText);
}

// Needs no reader, only a dictionary and the header text. It holds when the dictionary has a
// single feature type of kind 0 with the waypoint code, that type has a single text attribute with
// its own code, and the header text speaks of waypoints. The dictionary alone is not enough: the
// same dictionary under another header text gives false.
bool CSurveyReader::IsWaypointDictionary(const tDataDictionary& dictionary,
                                         std::string_view headerText)
{
    if (dictionary.GetFeatureTypeCount() != 1) {
        return false;
    }
    const tDictionaryFeatureType* type = dictionary.GetFirstFeatureType();
    if (type == nullptr || type->GetKind() != 0
        || !EqualsNoCase(type->GetCode(), kWaypointFeatureCode) || type->GetAttributeCount() != 1) {
        return false;
    }
    const tDictionaryAttribute* attribute = type->GetFirstAttribute();
    if (attribute == nullptr || attribute->GetValueKind() != kTextAttribute
        || !EqualsNoCase(attribute->GetCode(), kWaypointAttributeCode)) {
        return false;
    }
    const QString text =
        QString::fromLatin1(headerText.data(), static_cast<qsizetype>(headerText.size()));
    const QString waypoint = LoadResString(str::kTextWaypoint);
    // The search respects case, so "Waypoint" is found only if the resource string is spelled that
    // way. An empty resource string must be left out, because every text contains the empty string
    // and any header would then pass.
    return text.contains(QStringLiteral("waypoint"))
           || (!waypoint.isEmpty() && text.contains(waypoint));
}

// Feeds the dictionary reader one record at a time as the ordinary read meets them. Once the
// dictionary is complete, its records are ignored, which covers those already read ahead.
int CSurveyReader::OnDictionary(tRVXRecord& record, bool flag)
{
    if (m_dictionaryComplete) {
        return kGoOn;
    }
    const int answer = m_dictionaryReader->TakeRecord(record, flag);
    if (answer == kStopWithError) {
        // The dictionary reader uses this answer for a cancel as well as for a failure. Only a
        // cancel counts as stopped by the user; a failure becomes kStop with a status, and the
        // fallback applies when the dictionary reader has no negative one to offer.
        m_stoppedByUser = m_dictionaryReader->IsCancelled();
        if (!m_stoppedByUser) {
            SetStatus(m_dictionaryReader->GetStatus() < 0 ? m_dictionaryReader->GetStatus()
                                                          : rvx::kStatusNotOpenOrPastEnd);
            return kStop;
        }
        return kStopWithError;
    }
    if (answer == kStop) {
        // From the dictionary reader kStop can also mean that the dictionary ended as it should; a
        // negative status tells the failure apart.
        if (m_dictionaryReader->GetStatus() < 0) {
            SetStatus(m_dictionaryReader->GetStatus());
            return kStop;
        }
        return DictionaryComplete();
    }
    return kGoOn;
}

// Completes the open feature: ends a segment left open, settles the time and source file of the
// attributes, closes the feature, and then either releases it or lets it wait for a position.
int CSurveyReader::OnFeatureEnd(bool flag)
{
    tOpenFeature* open = m_manager.GetOpenFeature();
    if (open == nullptr) {
        return AskShared(kQuestionFeatureOutOfPlace);
    }
    if (m_manager.IsSegmentOpen()) {
        if (AskShared(kQuestionSegmentNotEnded) != kGoOn) {
            return kStopWithError;
        }
        EndOpenSegment(flag);
    }
    tFeatureAttributes* attributes = open->GetAttributeRecord();
    // No feature type code arrived between start and end, so there is nothing to keep the feature
    // by. It is abandoned even when the user chooses to go on; the answer only decides about the
    // rest of the file.
    if (attributes == nullptr) {
        const int answer = AskShared(kQuestionFeatureOutOfPlace);
        m_manager.AbandonFeature();
        return answer;
    }
    // The time may only move forward: attributes at 10:05 with a current time of 10:07 get 10:07,
    // but with 10:03 they keep 10:05.
    if (attributes->GetTime().IsUnset() || attributes->GetTime() < m_currentTime) {
        attributes->SetTime(m_currentTime);
    }
    attributes->SetSourceFileEntry(m_sourceFileEntry);

    tTypedFeature* closed = m_manager.CloseFeature();
    if (closed == nullptr) {
        return kGoOn;
    }
    tFeature* feature = closed;
    if (feature->GetKind() == tFeature::kFlagpin) {
        // A Flagpin is not released yet: it waits in the pending list until OnPosition finds it
        // resolvable or EndSourceFile flushes the list.
        static_cast<void>(m_pending->AddPending(feature, m_lastPositionTime));
    } else {
        m_manager.ReleaseFeature(feature);
    }
    return kGoOn;
}

// A segment can only start inside an open feature that is neither a point nor a Flagpin. Anywhere
// else the user is asked, and after a yes the record is passed over.
int CSurveyReader::OnSegmentStart(tRVXRecord& record, bool flag)
{
    tOpenFeature* open = m_manager.GetOpenFeature();
    if (open == nullptr || open->IsPointFeature() || open->IsFlagpinFeature()) {
        return AskShared(kQuestionSegmentOutOfPlace);
    }
    if (m_manager.IsSegmentOpen()) {
        if (AskShared(kQuestionSegmentNotEnded) != kGoOn) {
            return kStopWithError;
        }
        // The added end is live even if the new start is deleted, so the earlier segment does not
        // take over the flag of the record after it.
        EndOpenSegment(false);
    }
    tRecordEntry start(27, record);
    m_manager.StartSegment(start, flag);
    return kGoOn;
}

int CSurveyReader::OnSegmentEnd(tRVXRecord& record, bool flag)
{
    if (!m_manager.IsSegmentOpen()) {
        return AskShared(kQuestionSegmentOutOfPlace);
    }
    tRecordEntry end(28, record);
    m_manager.EndSegment(end, flag);
    return kGoOn;
}

// Raises the current time and the time of the open feature's attributes to the given one, each on
// its own and never backwards. An unset time changes nothing.
void CSurveyReader::AdvanceTimes(const CtTime& time)
{
    if (time.IsUnset()) {
        return;
    }
    if (m_currentTime < time) {
        m_currentTime = time;
    }
    if (tOpenFeature* open = m_manager.GetOpenFeature()) {
        if (tFeatureAttributes* attributes = open->GetAttributeRecord()) {
            if (attributes->GetTime().IsUnset() || attributes->GetTime() < time) {
                attributes->SetTime(time);
            }
        }
    }
}

// One record type carries two kinds of code. A feature type code gives the open feature its type
// and an empty attribute record; a menu value code sets the attribute that the value belongs to.
// Any other code, known or not, leads to the question.
int CSurveyReader::OnCode(tRVXRecord& record)
{
    const auto& code = static_cast<const tRVXFeatureCodeRecord&>(record);
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    tDictionaryCode found;
    if (!dictionary.FindCode(code.GetCode(), found)) {
        return AskCode();
    }
    tOpenFeature* open = m_manager.GetOpenFeature();
    int answer = kGoOn;
    if (const std::int32_t featureType = found.GetFeatureTypeIndex(); featureType >= 0) {
        // Only the first type code counts: a second one would replace the attribute record and
        // lose the values already set in it.
        if (open != nullptr && open->GetAttributeRecord() == nullptr) {
            open->SetFeatureType(code, featureType);
            open->SetAttributeRecord(std::make_unique<tFeatureAttributes>(dictionary, featureType));
        }
    } else if (const std::int32_t valueIndex = found.GetValueIndex(); valueIndex >= 0) {
        tFeatureAttributes* attributes = open != nullptr ? open->GetAttributeRecord() : nullptr;
        const tDictionaryValue* value = dictionary.GetValueAt(valueIndex);
        // A menu value that arrives before the type code, or with no feature open, has nowhere to
        // go and is dropped without a question.
        if (attributes != nullptr && value != nullptr && value->GetAttribute() != nullptr) {
            const std::int32_t attribute = value->GetAttribute()->GetIndex();
            attributes->SetValue(attribute, tAttributeValue::MakeMenuItem(valueIndex, attribute));
        }
    } else {
        answer = AskCode();
    }
    if (answer == kGoOn && open != nullptr) {
        AdvanceTimes(At(code.GetTimeOffset()));
    }
    return answer;
}

// Sets a text, time or date attribute of the open feature from the text in the record; the
// dictionary's value kind decides how that text is read.
int CSurveyReader::OnTextValue(tRVXRecord& record)
{
    const auto& text = static_cast<const tRVXAttributeTextRecord&>(record);
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    tOpenFeature* open = m_manager.GetOpenFeature();
    tFeatureAttributes* attributes = open != nullptr ? open->GetAttributeRecord() : nullptr;
    tDictionaryCode found;
    const tDictionaryAttribute* item = nullptr;
    if (attributes != nullptr && dictionary.FindCode(text.GetCode(), found)) {
        item = dictionary.GetAttributeAt(found.GetAttributeIndex());
    }
    // Besides an unknown code, this also catches a value that comes with no feature open or before
    // its type code.
    if (item == nullptr) {
        return AskCode();
    }
    const std::int32_t attribute = item->GetIndex();
    const QString value =
        QString::fromLatin1(text.GetText().data(), static_cast<qsizetype>(text.GetText().size()))
            .trimmed();
    switch (item->GetValueKind()) {
    case kTextAttribute: {
        const std::string bytes = value.toLatin1().toStdString();
        // The attribute's length from the dictionary goes along with the bytes, after blanks at
        // both ends are gone: "  oak " is handed over as "oak".
        attributes->SetValue(attribute,
                             tAttributeValue::MakeText(bytes, item->GetLength(), attribute));
        break;
    }
    case kTimeAttribute: {
        tAttributeTimeField field((item->GetDefinition().GetWord6() & 1) != 0);
        field.SetLenient(true);
        // Stays in place when the text can't be read as a time, so the attribute gets a value in
        // either case.
        CtTime time = CtTime::FromParts(1980, 1, 1);
        if (field.SetText(value)) {
            time = field.GetTime();
        }
        attributes->SetValue(attribute, tAttributeValue::MakeTime(time, attribute));
        break;
    }
    case kDateAttribute: {
        tAttributeDateField field(item->GetDefinition().GetWord8());
        field.SetLenient(true);
        // Text that can't be read as a date is stored as 1 January 1980.
        CtDate date = CtTime::FromParts(1980, 1, 1).GetDate();
        if (field.SetText(value)) {
            date = field.GetDate();
        }
        attributes->SetValue(attribute, tAttributeValue::MakeDate(date, attribute));
        break;
    }
    default:
        // Value kinds other than text, time and date can't be set from a text record and count as
        // an unknown code.
        return AskCode();
    }
    return kGoOn;
}

// The counterpart of OnTextValue for numbers, with the same conditions: an open feature that has
// its type, and a code the dictionary knows.
int CSurveyReader::OnNumberValue(tRVXRecord& record)
{
    const auto& number = static_cast<const tRVXAttributeNumberRecord&>(record);
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    tOpenFeature* open = m_manager.GetOpenFeature();
    tFeatureAttributes* attributes = open != nullptr ? open->GetAttributeRecord() : nullptr;
    tDictionaryCode found;
    const tDictionaryAttribute* item = nullptr;
    if (attributes != nullptr && dictionary.FindCode(number.GetCode(), found)) {
        item = dictionary.GetAttributeAt(found.GetAttributeIndex());
    }
    if (item == nullptr) {
        return AskCode();
    }
    const double value = number.GetValueKind() == kNumberValueKind ? number.GetValue() : 0.0;
    attributes->SetValue(item->GetIndex(), tAttributeValue::MakeNumber(value, item->GetIndex()));
    return kGoOn;
}

// Sorts a note record into one of three: the marker of a new source file in a combined file, a
// note that starts with a colon and is kept as a plain entry, or an ordinary note that becomes a
// feature. The marker also leaves a note, with the display text of the source file.
int CSurveyReader::OnText(tRVXRecord& record, bool flag)
{
    const std::string_view text = static_cast<const tRVXNoteRecord&>(record).GetText();
    std::string noteText;
    if (std::unique_ptr<tSourceFileEntry> source = tSourceFileEntry::FromMarker(text)) {
        // A combined file: what the file before left open ends here, as its
        // own read would end it, and its positions end their run.
        EndSourceFile();
        m_manager.StartNotInFeature();
        std::int32_t index = -1;
        // Comes after EndSourceFile, so features flushed or closed there still belong to the file
        // before. If the store refuses the entry, the previous index stays in use.
        if (!m_dataFile.AddEntry(*source, false, index).IsError()) {
            m_sourceFileEntry = index;
        }
        noteText = source->GetDisplayText().toLatin1().toStdString();
    } else if (!text.empty() && text.front() == ':') {
        tColonNoteEntry entry;
        // A text the entry does not accept is dropped. In both cases the handler returns without
        // making a note feature.
        if (entry.SetText(text)) {
            entry.SetTime(m_currentTime);
            static_cast<void>(Add(entry, flag));
        }
        return kGoOn;
    } else {
        noteText = std::string(text);
    }
    tNoteFeature* note = m_manager.AddNote(noteText, m_currentTime);
    if (note == nullptr) {
        return kGoOn;
    }
    if (flag) {
        // AddNote takes no flag, so a deleted note is created first and deleted afterwards.
        note->Delete();
    }
    tFeature* feature = note;
    m_manager.ReleaseFeature(feature);
    return kGoOn;
}

// Opens a group that is stored only when its last item has arrived; m_measurementCount holds how
// many are still to come. A header that arrives while a group is open is ignored, along with its
// time.
int CSurveyReader::OnMeasurementHeader(tRVXRecord& record, bool flag)
{
    if (m_measurementGroup) {
        return kGoOn;
    }
    const auto& header = static_cast<const tRVXMeasurementHeaderRecord&>(record);
    m_measurementGroup = std::make_unique<tDoubleItemGroupEntry>(header);
    m_measurementCount = static_cast<std::int32_t>(m_measurementGroup->GetItemCount());
    // No item would ever come to complete an empty group, so it is stored at once.
    if (m_measurementCount == 0) {
        static_cast<void>(Add(*m_measurementGroup, flag));
        m_measurementGroup.reset();
    }
    if (m_currentTime.IsSet()) {
        const double secondsOfWeek = header.GetTimeOfWeekMs() * 0.001;
        const double currentSecond = m_currentTime.GetGpsSecondsOfWeek();
        std::int64_t week = m_currentTime.GetGpsWeek();
        // The header gives only the time within the week; the week comes from the current time. A
        // smaller second means that the week has turned: with the current time at week 2200,
        // second 604799, a header at 500 ms gives 0.5 and so week 2201.
        if (secondsOfWeek < currentSecond) {
            ++week;
        }
        m_currentTime = CtTime::FromGps(week, secondsOfWeek);
    }
    return kGoOn;
}

// Counts an item as complete when its last part is in. With two items of which the first has a
// second part, the count stays 2 after the first record, drops to 1 with the second part and to 0
// with the next item, and the group is stored. Items with no open group are ignored.
int CSurveyReader::OnMeasurementItem(tRVXRecord& record, bool second)
{
    if (!m_measurementGroup) {
        return kGoOn;
    }
    if (second) {
        m_measurementGroup->AddSecondItem(
            static_cast<const tRVXMeasurementSecondItemRecord&>(record));
        --m_measurementCount;
    } else {
        const auto& item = static_cast<const tRVXMeasurementItemRecord&>(record);
        m_measurementGroup->AddFirstItem(item);
        if (!item.HasSecondPart()) {
            --m_measurementCount;
        }
    }
    if (m_measurementCount <= 0) {
        static_cast<void>(Add(*m_measurementGroup, false));
        m_measurementGroup.reset();
    }
    return kGoOn;
}

// Works like the measurement header except that a new header replaces a group still waiting for
// items, and the unfinished group is dropped without being stored.
int CSurveyReader::OnSatelliteHeader(tRVXRecord& record, bool flag)
{
    m_satelliteGroup = std::make_unique<tItemGroupEntry>(
        static_cast<const tRVXSatelliteGroupHeaderRecord&>(record));
    m_satelliteCount = static_cast<std::int32_t>(m_satelliteGroup->GetItemCount());
    if (m_satelliteCount == 0) {
        static_cast<void>(Add(*m_satelliteGroup, flag));
        m_satelliteGroup.reset();
    }
    return kGoOn;
}

int CSurveyReader::OnSatelliteItem(tRVXRecord& record)
{
    if (!m_satelliteGroup) {
        return kGoOn;
    }
    m_satelliteGroup->AddItem(static_cast<const tRVXSatelliteGroupItemRecord&>(record));
    // A group announced with three items is stored on the third; the reset then makes further
    // items pass unused until the next header.
    if (--m_satelliteCount <= 0) {
        static_cast<void>(Add(*m_satelliteGroup, false));
        m_satelliteGroup.reset();
    }
    return kGoOn;
}
