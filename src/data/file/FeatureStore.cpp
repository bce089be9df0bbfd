/*
 * Adds to tRecordFile what is particular to this working file: the objects for its entry codes,
 * its 9-byte header, and a running summary of times, counts and first and last entry numbers.
 * AddEntry and OnEntryRecovered both pass their entries to AccountEntry, so recovery builds the
 * summary by the same rules as recording. AccountEntry counts each entry as if it were not
 * deleted, and its callers take deleted ones out again through CountDeleted. The summary
 * accumulates, so ResetSummary has to run before a file is created or recovered.
 */
#include "data/file/FeatureStore.h"

#include "core/messages/Progress.h"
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
#include "data/features/FeatureAttributes.h"
#include "data/rvx/RVXFile.h"
#include "platform/kernel/File.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr std::array<std::uint8_t, 6> kSignature = {0xDB, 'l', 'a', 'r', 'u', 'n'};

// The 9 header bytes: signature, version, modified byte. True when they are
// those of a working file; modified takes the modified byte then.
bool ParseHeader(const std::array<std::uint8_t, tFeatureStore::kHeaderSize>& bytes, bool& modified)
{
    if (std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) {
        return false;
    }
    // The low byte comes first, as WriteHeader stores it: bytes 2 and 1 would read as 258.
    const auto version = static_cast<std::uint16_t>(bytes[6] | (bytes[7] << 8));
    if (version != tFeatureStore::kVersion) {
        return false;
    }
    modified = bytes[8] != 0;
    return true;
}

}  // namespace

tFeatureStore::tFeatureStore(std::int32_t cacheSize, Clock now)
    : tRecordFile(cacheSize)
    , m_now(std::move(now))
{}

tFeatureStore::~tFeatureStore() = default;

// Makes an empty entry object for a stored code. The class has to match the code, since
// AccountEntry later casts by GetType alone. A code that is neither listed nor a record code
// answers null.
std::unique_ptr<tStoreEntry> tFeatureStore::CreateEntry(std::int32_t code) const
{
    switch (code) {
    case tHeaderEntry::kType:
        return std::make_unique<tHeaderEntry>();
    case tFeatureStartEntry::kType:
        return std::make_unique<tFeatureStartEntry>();
    case tHeightOffsetEntry::kType:
        return std::make_unique<tHeightOffsetEntry>();
    case tPrecisionEntry::kType:
        return std::make_unique<tPrecisionEntry>();
    case tPositionEntry::kType:
        return std::make_unique<tPositionEntry>();
    case tFeatureAttributes::kType:
        return std::make_unique<tFeatureAttributes>();
    case tNoteEntry::kType:
        return std::make_unique<tNoteEntry>();
    case tColonNoteEntry::kType:
        return std::make_unique<tColonNoteEntry>();
    case tDoubleItemGroupEntry::kType:
        return std::make_unique<tDoubleItemGroupEntry>();
    case tPrecisionModeEntry::kType:
        return std::make_unique<tPrecisionModeEntry>();
    case tTimeEntry::kType:
        return std::make_unique<tTimeEntry>();
    case tTimedPoint3fEntry::kType:
        return std::make_unique<tTimedPoint3fEntry>();
    case tTimedTextEntry::kType:
        return std::make_unique<tTimedTextEntry>();
    case tItemGroupEntry::kType:
        return std::make_unique<tItemGroupEntry>();
    case tSourceFileEntry::kType:
        return std::make_unique<tSourceFileEntry>();
    case tRawRecordEntry::kType:
        return std::make_unique<tRawRecordEntry>();
    default:
        return tRecordEntry::RecordTypeOf(code) != 0 ? std::make_unique<tRecordEntry>(code)
                                                     : nullptr;
    }
}

bool tFeatureStore::WriteHeader()
{
    tRVXFile* file = GetFile();
    std::array<std::uint8_t, kHeaderSize> bytes{};
    std::memcpy(bytes.data(), kSignature.data(), kSignature.size());
    bytes[6] = static_cast<std::uint8_t>(kVersion & 0xff);
    bytes[7] = static_cast<std::uint8_t>(kVersion >> 8);
    bytes[8] = IsModified() ? 1 : 0;
    return file != nullptr && file->Write(bytes.data(), bytes.size());
}

// The modified byte is adopted only from a header that passed the check, and
// without rewriting the header: it is already what the file says.
bool tFeatureStore::ReadHeader()
{
    tRVXFile* file = GetFile();
    std::array<std::uint8_t, kHeaderSize> bytes{};
    bool modified = false;
    if (file == nullptr || file->Read(bytes.data(), bytes.size()) != bytes.size()
        || !ParseHeader(bytes, modified)) {
        return false;
    }
    AdoptModified(modified);
    return true;
}

// False covers a file that cannot be opened, one shorter than the header, and one with another
// signature or version; the caller cannot tell them apart.
bool tFeatureStore::IsWorkingFile(const QString& path)
{
    plat::File file;
    if (!file.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite,
                   plat::FileDisposition::OpenExisting)) {
        return false;
    }
    std::array<std::uint8_t, kHeaderSize> bytes{};
    bool modified = false;
    return file.ReadExact(bytes.data(), bytes.size()) && ParseHeader(bytes, modified);
}

tFileStatus tFeatureStore::CreateStore(const QString& path)
{
    ResetSummary();
    // Each new store starts with commit-as-you-go off, so SetCommitAsYouGo has to be called after
    // this, not before.
    m_commitAsYouGo = false;
    static_cast<void>(SetCommitEachChange(false));
    return Create(path);
}

void tFeatureStore::ResetSummary()
{
    m_startTime.Clear();
    m_endTime.Clear();
    m_dataStartTime.Clear();
    m_dataEndTime.Clear();
    m_positionCount = 0;
    m_featureCount = 0;
    // -1 stands for none yet, and AccountEntry tests for it to catch the first entry; 0 would not
    // do, as it is a valid entry number.
    m_firstFeature = -1;
    m_lastFeature = -1;
    m_firstPosition = -1;
    m_lastPosition = -1;
    m_firstPositionPoint.SetZero();
    m_heightValue = 0.0;
    m_lastGroupTimeOfWeek = 0.0;
}

tFileStatus tFeatureStore::SetCommitAsYouGo(bool on)
{
    const bool switchedOn = on && !m_commitAsYouGo;
    m_commitAsYouGo = on;
    tFileStatus status = SetCommitEachChange(on);
    // Entries added before the switch have not been forced out one by one, so turning it on
    // flushes them once. Calling it again while it is on does not flush.
    if (switchedOn && !status.IsError()) {
        status = Flush();
    }
    return status;
}

tFileStatus tFeatureStore::AddEntry(tStoreEntry& entry, std::int32_t& number, bool deleted)
{
    const std::int32_t code = entry.GetType();
    // Every tenth position, every attribute set and every note reach the
    // disk before they count as kept.
    const bool tenthPosition = code == tPositionEntry::kType && (m_positionCount + 1) % 10 == 0;
    const bool toDisk =
        m_commitAsYouGo
        && (tenthPosition || code == tFeatureAttributes::kType || code == tNoteEntry::kType);
    // A deleted entry is written with its flag: it is never in the file
    // without it.
    tFileStatus status = AppendFlagged(entry, number, deleted ? kDeleted : 0, toDisk);
    // A failed append returns before the summary changes, so the summary covers only entries that
    // were written.
    if (status.IsError()) {
        return status;
    }
    // A deleted height offset leaves the current height value alone; OnEntryRecovered keeps the
    // same rule.
    if (!deleted && code == tHeightOffsetEntry::kType) {
        m_heightValue = static_cast<const tHeightOffsetEntry&>(entry).GetConvertedValue();
    }
    static_cast<void>(AccountEntry(entry, number));
    // Only the counts are taken back. The time range and the first and last entry numbers still
    // include the deleted entry.
    if (deleted) {
        CountDeleted(code, -1);
    }
    return status;
}

tFileStatus tFeatureStore::MarkDeleted(std::int32_t n)
{
    // The bit has to be read before the base call changes it. Marking the same position twice then
    // lowers the count once.
    const bool was = (GetFlags(n) & kDeleted) != 0;
    tFileStatus status = tRecordFile::MarkDeleted(n);
    if (!status.IsError() && !was) {
        CountDeleted(GetEntryCode(n), -1);
    }
    return status;
}

tFileStatus tFeatureStore::Undelete(std::int32_t n)
{
    const bool was = (GetFlags(n) & kDeleted) != 0;
    tFileStatus status = tRecordFile::Undelete(n);
    if (!status.IsError() && was) {
        // Restores just the count that MarkDeleted took; times, entry numbers and the height value
        // are not worked out again.
        CountDeleted(GetEntryCode(n), +1);
    }
    return status;
}

// Positions and attribute sets count only while they are not deleted; the
// count changes only when the deleted bit does.
void tFeatureStore::CountDeleted(std::int32_t code, int step)
{
    if (code == tPositionEntry::kType) {
        m_positionCount += step;
    } else if (code == tFeatureAttributes::kType) {
        m_featureCount += step;
    }
}

tFileStatus tFeatureStore::RecoverStore(const QString& path, CProgress* progress)
{
    // OnEntryRecovered reports through this pointer during the recovery. It is borrowed from the
    // caller and may be null, and it is cleared before returning so that no later call uses it.
    m_progress = progress;
    ResetSummary();
    tFileStatus status = Recover(path);
    if (m_progress != nullptr) {
        m_progress->End();
    }
    m_progress = nullptr;
    return status;
}

void tFeatureStore::OnEntryRecovered(const tStoreEntry& entry, std::int64_t offset, std::int32_t n)
{
    const std::int32_t code = AccountEntry(entry, n);
    // The entry was added with its deleted flag: count it as AddEntry did.
    const bool deleted = (GetFlags(n) & kDeleted) != 0;
    if (deleted) {
        CountDeleted(code, -1);
    } else if (code == tHeightOffsetEntry::kType) {
        m_heightValue = static_cast<const tHeightOffsetEntry&>(entry).GetConvertedValue();
    }
    if (m_progress != nullptr) {
        // The position is the entry's file offset, so the range of the progress display has to be
        // in bytes of the file.
        m_progress->SetPosition(static_cast<double>(offset));
    }
}

// Updates the summary for entry n and returns its type code. Entries must come in file order,
// because the first and last numbers, the data end time and the group week all depend on what came
// before.
std::int32_t tFeatureStore::AccountEntry(const tStoreEntry& entry, std::int32_t n)
{
    const std::int32_t code = entry.GetType();
    switch (code) {
    case tHeaderEntry::kType: {
        const auto& header = static_cast<const tHeaderEntry&>(entry).GetHeader();
        const CtTime start =
            CtTime::FromFileTime(static_cast<std::uint64_t>(header.GetStartTicks()));
        // A header starts the data range afresh, with start and end both at its start time,
        // whereas the overall range is only widened.
        m_dataStartTime = start;
        m_dataEndTime = start;
        WidenTimeRange(start);
        // With 0 as the last time of week, the first group after a header cannot pass for a week
        // rollover.
        m_lastGroupTimeOfWeek = 0.0;
        break;
    }
    case tFeatureStartEntry::kType:
        WidenTimeRange(static_cast<const tFeatureStartEntry&>(entry).GetTime());
        break;
    case tNoteEntry::kType:
        WidenTimeRange(static_cast<const tNoteEntry&>(entry).GetTime());
        // Notes and attribute sets share the first and last feature numbers, but only attribute
        // sets raise m_featureCount.
        m_lastFeature = n;
        if (m_firstFeature == -1) {
            m_firstFeature = n;
        }
        break;
    case tPositionEntry::kType: {
        const auto& position = static_cast<const tPositionEntry&>(entry);
        const CtTime time = position.GetTime();
        ++m_positionCount;
        if (m_firstPosition == -1) {
            // Only the first position can move the data start back: with a header at 10:00 and a
            // first position at 09:58 the start becomes 09:58, and later positions leave it.
            if (time.IsSet() && (m_dataStartTime.IsUnset() || time < m_dataStartTime)) {
                m_dataStartTime = time;
            }
            m_firstPositionPoint = position.GetPoint();
            m_firstPosition = n;
        }
        m_lastPosition = n;
        // The data end follows the most recent position, even when its time is earlier than the
        // one before; GetDataEndTime keeps the answer from falling before the start.
        if (time.IsSet()) {
            m_dataEndTime = time;
        }
        WidenTimeRange(time);
        break;
    }
    case tDoubleItemGroupEntry::kType:
        AccountGroup(static_cast<const tDoubleItemGroupEntry&>(entry));
        break;
    case tFeatureAttributes::kType: {
        const auto& set = static_cast<const tFeatureAttributes&>(entry);
        WidenTimeRange(set.GetTime());
        ++m_featureCount;
        m_lastFeature = n;
        if (m_firstFeature == -1) {
            m_firstFeature = n;
        }
        break;
    }
    default:
        break;
    }
    return code;
}

// A measurement group carries only a time of week: its week is that of the
// data end time, one more when the time of week went back since the last
// group (the week rolled over between them).
void tFeatureStore::AccountGroup(const tDoubleItemGroupEntry& group)
{
    constexpr double kWeeksPerSecond = 1.6534391534391535e-6;  // 1 / 604800
    // Without a data end time there is no week to place the group in, so it leaves the summary
    // untouched.
    if (m_dataEndTime.IsUnset()) {
        return;
    }
    const CtTime gpsEpoch = CtTime::FromFileTime(CtTime::kGpsEpochTicks);
    const double seconds = (m_dataEndTime - gpsEpoch).GetSeconds();
    // The cast drops the fraction: 1209700 seconds since the epoch are 2.0002 weeks, which gives
    // week 2.
    auto week = static_cast<std::int64_t>(seconds * kWeeksPerSecond);
    const double timeOfWeek = group.GetHeaderRecord().GetTimeOfWeekMs() * 0.001;
    // Suppose the data end and the last group are at 604790 s of week 2. A group at 5 s then
    // belongs to week 3. The data end moves there too, so a following group at 6 s stays in week 3
    // without another step.
    if (timeOfWeek < m_lastGroupTimeOfWeek) {
        ++week;
    }
    m_lastGroupTimeOfWeek = timeOfWeek;
    const CtTime time = CtTime::FromGps(week, timeOfWeek);
    if (time.IsSet()) {
        m_dataEndTime = time;
        WidenTimeRange(time);
    }
}

// Only positions answer their time here; notes and attribute sets give a default CtTime, although
// AccountEntry reads times from them.
CtTime tFeatureStore::GetEntryTime(const tStoreEntry& entry) const
{
    return entry.GetType() == tPositionEntry::kType
               ? static_cast<const tPositionEntry&>(entry).GetTime()
               : CtTime();
}

// An unset time says nothing of the range (it would order before every set
// time and so unset the start).
void tFeatureStore::WidenTimeRange(const CtTime& time)
{
    if (time.IsUnset()) {
        return;
    }
    if (m_startTime.IsUnset() || time < m_startTime) {
        m_startTime = time;
    }
    if (m_endTime.IsUnset() || time > m_endTime) {
        m_endTime = time;
    }
}

// While no time has been recorded this asks the clock, so two calls can give different answers.
CtTime tFeatureStore::GetStartTime() const
{
    return m_startTime.IsSet() ? m_startTime : m_now();
}

CtTime tFeatureStore::GetEndTime() const
{
    // The start is fetched once, so that the comparison and the fallback use the same value even
    // when it comes from the clock. The end is therefore never before that start.
    const CtTime start = GetStartTime();
    return m_endTime.IsSet() && m_endTime > start ? m_endTime : start;
}

CtTime tFeatureStore::GetDataStartTime() const
{
    return m_dataStartTime.IsSet() ? m_dataStartTime : m_now();
}

CtTime tFeatureStore::GetDataEndTime() const
{
    const CtTime start = GetDataStartTime();
    // With a data start of 10:00 and a data end that went back to 09:59, the answer is 10:00, so
    // the span is never negative.
    return m_dataEndTime.IsSet() && m_dataEndTime > start ? m_dataEndTime : start;
}
