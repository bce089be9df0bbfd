/*
 * Records features and positions into the data file. StartFeature opens a feature, LogPosition and
 * SetOffset act on the innermost open one, and FinishFeature or AbandonFeature ends it; with none
 * open, positions go to the run outside features. m_depth counts the open features and is the
 * index used to fetch the current one from the feature manager. Events of the data file set
 * m_active and m_blocked, which decide whether a position may be logged. Listeners hear of starts,
 * ends and offset changes through Notify.
 */
#include "data/capture/DataCapture.h"

#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "data/capture/Vector.h"
#include "data/entries/CapturePosition.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/features/NotInFeature.h"
#include "data/features/OpenFeature.h"
#include "data/features/PendingFeatureList.h"
#include "data/file/FeatureStore.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Unset.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

/// The program's current time, in its zone.
CtTime Now()
{
    return plat::Services::Get<CTimeManager>().GetNow();
}

/// The offset kind of a feature type: 1 line, 2 area, else 0.
std::int32_t OffsetKind(const tDataDictionary& dictionary, std::int32_t featureType)
{
    const tDictionaryFeatureType* type = dictionary.GetFeatureTypeAt(featureType);
    // An index without a type in the dictionary counts as kind 0, like a type that is neither line
    // nor area.
    if (type == nullptr) {
        return 0;
    }
    switch (type->GetKind()) {
    case tDictionaryFeatureType::kLine:
        return 1;
    case tDictionaryFeatureType::kArea:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

CDataCapture::CDataCapture(CFeatureManager& featureManager)
    : m_featureManager(featureManager)
    , m_dataFile(featureManager.GetDataFile())
{
    CtTimeSpan warning;
    GetCommonSettings().GetProgramSettings().GetFlagpinWarningTime(warning);
    m_pending = std::make_unique<tPendingFeatureList>(featureManager, warning, this);
    m_dataFileSubscription = m_dataFile.SubscribeScoped(this, &CDataCapture::OnDataFileEvent);
}

CDataCapture::~CDataCapture()
{
    // The subscription ends first, because a closing event would reach OnFileClosing, which uses
    // m_pending.
    m_dataFileSubscription.Reset();
    m_pending.reset();
}

std::int32_t CDataCapture::GetDepth() const
{
    // A depth other than 1 or 2 is reported as 0, which the other methods take as no open feature.
    return m_depth == 1 || m_depth == 2 ? m_depth : 0;
}

std::int32_t CDataCapture::GetPositionCount() const
{
    if (GetDepth() > 0) {
        // The number the next position would get serves as the count for an open feature.
        if (tOpenFeature* open = m_featureManager.GetOpenFeatureAt(m_depth)) {
            return open->GetNextPositionNumber();
        }
        return 0;
    }
    tNotInFeature* run = m_featureManager.GetNotInFeature();
    return run != nullptr ? run->GetPositionCount() : 0;
}

void CDataCapture::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    switch (code) {
    case tRVXDataFile::kEventRead:
        // OnFileLoaded sets this again from whether the file is really open.
        m_active = 1;
        OnFileLoaded();
        break;
    case tRVXDataFile::kEventDropped:
        m_active = 0;
        break;
    case tRVXDataFile::kEventClosing:
        // A file that was never active, or was dropped before, has nothing to flush.
        if (m_active != 0) {
            OnFileClosing();
        }
        break;
    default:
        break;
    }
}

void CDataCapture::OnFileLoaded()
{
    m_active = m_dataFile.IsOpen() ? 1 : 0;
    // Any access mode other than read-write blocks logging and also the flush on closing.
    m_blocked = m_dataFile.GetAccessMode() == tRVXDataFile::kReadWrite ? 0 : 1;
    m_dataFile.SetHeaderMark(0);
}

void CDataCapture::OnFileClosing()
{
    if (m_blocked == 0) {
        m_pending->Flush(nullptr);
    }
}

std::int32_t CDataCapture::StartFeature(std::int32_t featureType)
{
    plat::AssertUiThread();
    const tDataDictionary& dictionary = m_dataFile.GetDataDictionary();
    tVector offset;
    // A new feature starts with an empty offset in the user's format and of the kind that fits its
    // type.
    offset.Reset(GetCommonSettings().GetUnitsSettings().GetOffsetFormat(),
                 OffsetKind(dictionary, featureType));
    const CtTime now = Now();
    auto start = std::make_unique<tFeatureStartEntry>(
        tFeatureStartEntry::MakeForFeatureType(dictionary, featureType));
    start->SetTime(now);
    start->SetOffsetRecord(offset.ToOffsetRecord());
    const tFeatureStore& store = m_dataFile.GetFeatureStore();
    // Taken before OpenFeature, because writing the start modifies the store and the answer would
    // then be lost.
    const bool clean = !store.IsModified();
    tOpenFeature* open = m_featureManager.OpenFeature(std::move(start), false);
    if (open == nullptr) {
        return -1;
    }
    // The slot is the depth before it is raised: the first feature uses slot 0, one opened inside
    // it slot 1. AbandonFeature lowers the depth first and so finds the same slot.
    const auto slot = static_cast<std::size_t>(m_depth);
    if (slot < m_startedClean.size()) {
        m_startedClean[slot] = clean;
        // Counted after the start was written, so an equal count later means that nothing has been
        // written since.
        m_cleanStart[slot] = store.GetChangeCount();
    }
    ++m_depth;
    m_dataFile.MarkCaptureFile();
    const std::int32_t entry = open->GetEntryIndex();
    Notify(kEventStarted, entry);
    return entry;
}

std::int32_t CDataCapture::FinishFeature(const tFeatureAttributes& attributes)
{
    plat::AssertUiThread();
    tOpenFeature* open = GetDepth() > 0 ? m_featureManager.GetOpenFeatureAt(m_depth) : nullptr;
    if (open == nullptr) {
        return -1;
    }
    const CtTime now = Now();
    // The caller's attributes stay as they are; a copy gets the finishing time and the source file
    // entry, and the feature takes ownership of it.
    auto record = std::make_unique<tFeatureAttributes>(attributes);
    record->SetTime(now);
    record->SetSourceFileEntry(m_dataFile.GetSourceFileEntry());
    // The record has to be on the feature before CloseFeature ends it.
    open->SetAttributeRecord(std::move(record));
    tFeature* finished = m_featureManager.CloseFeature();
    if (finished == nullptr) {
        // The end was not written: the feature stays open.
        return -1;
    }
    --m_depth;
    // The index is read before the release, after which the feature must not be used; listeners
    // get only the number.
    const std::int32_t entry = finished->GetEntryIndex();
    m_featureManager.ReleaseFeature(finished);
    Notify(kEventFinished, entry);
    return entry;
}

bool CDataCapture::AbandonFeature()
{
    plat::AssertUiThread();
    tOpenFeature* open = GetDepth() > 0 ? m_featureManager.GetOpenFeatureAt(m_depth) : nullptr;
    if (open == nullptr) {
        return false;
    }
    const std::int32_t entry = open->GetEntryIndex();
    // Lowered before the notification, so a listener that asks for the depth sees the state
    // without this feature, although the feature manager drops it only afterwards.
    --m_depth;
    Notify(kEventAbandoned, entry);
    // Only the start was written since the file was last unmodified: once
    // it is dropped the file holds nothing worth saving.
    tFeatureStore& store = m_dataFile.GetFeatureStore();
    const auto slot = static_cast<std::size_t>(m_depth);
    // Worked out before the drop, so that changes made by the drop itself do not count. If the
    // store was clean and stood at 7 changes after the start, it must still stand at 7; one logged
    // position would be enough to keep the file marked as modified.
    const bool untouched = slot < m_startedClean.size() && m_startedClean[slot]
                           && store.GetChangeCount() == m_cleanStart[slot];
    m_featureManager.AbandonFeature();
    if (untouched) {
        // A failed header write marks the store failed; its own check
        // reports that at the next save.
        static_cast<void>(store.SetModified(false));
    }
    return true;
}

bool CDataCapture::LogPosition(const tCapturePosition& position, bool replace)
{
    plat::AssertUiThread();
    // Needs an active, writable file and all three coordinates; a position whose manualFlag is 0
    // is refused as well.
    if (m_active == 0 || m_blocked != 0 || !IsSet(position.x) || !IsSet(position.y)
        || !IsSet(position.z) || position.manualFlag == 0) {
        return false;
    }
    tPositionEntry entry = tPositionEntry::MakeFromInput(
        position, m_dataFile.GetFeatureStore().GetHeightValue(), position.hasQuality != 0);
    entry.SetSourceFileEntry(m_dataFile.GetSourceFileEntry());
    if (replace && !m_dataFile.HasRoomFor(tPositionEntry::kType)) {
        // Refused before the positions it would replace go.
        m_dataFile.ReportStoreFull(nullptr);
        return false;
    }
    bool added = false;
    // Outside a feature the position is always appended; replace only chooses between the two
    // calls for an open feature.
    if (GetDepth() == 0) {
        tNotInFeature* run = m_featureManager.GetNotInFeature();
        added = run != nullptr && run->AppendPositionRecord(entry, false);
    } else if (tOpenFeature* open = m_featureManager.GetOpenFeatureAt(m_depth)) {
        added = replace ? open->ReplacePositions(entry) : open->AppendPositionRecord(entry, false);
    }
    if (!added) {
        return false;
    }
    // Reached only when the position was stored, so the beep tells the user of a success and a
    // refused position stays silent.
    m_dataFile.MarkCaptureFile();
    plat::MessageBeep(plat::MB_OK);
    return true;
}

bool CDataCapture::SetOffset(const tVector& vector)
{
    plat::AssertUiThread();
    tOpenFeature* open = GetDepth() > 0 ? m_featureManager.GetOpenFeatureAt(m_depth) : nullptr;
    if (open == nullptr) {
        return false;
    }
    // Replaces the offset given by StartFeature, or by an earlier call, in the feature's record.
    open->SetFeatureRecordValues(vector.ToOffsetRecord());
    Notify(kEventOffset, open->GetEntryIndex());
    return true;
}

std::unique_ptr<tVector> CDataCapture::GetOffset() const
{
    tOpenFeature* open = GetDepth() > 0 ? m_featureManager.GetOpenFeatureAt(m_depth) : nullptr;
    // Null means that there is no open feature or that it has no start record to read from.
    if (open == nullptr || open->GetStartRecord() == nullptr) {
        return nullptr;
    }
    const tFeatureStartEntry& start = *open->GetStartRecord();
    const tRVXOffsetRecord& record = start.GetOffsetRecord();
    const std::int32_t kind =
        OffsetKind(m_dataFile.GetDataDictionary(), start.GetFeatureTypeIndex());
    auto vector = std::make_unique<tVector>();
    vector->Reset(1, kind);
    const double bearing = record.GetBearing();
    // For a line or an area only the side counts: a bearing below pi, such as 1.57, is right, and
    // 4.71 is not. Other types keep the bearing itself, turned into degrees, so 1.57 becomes about
    // 90.
    if (kind != 0) {
        vector->SetRight(bearing < kPi ? 1 : 0);
    } else {
        vector->SetBearing(bearing * kDegreesPerRadian);
    }
    // The record holds angles in radians and the vector takes degrees; the distance is passed on
    // unconverted.
    vector->SetFirst(record.GetInclination() * kDegreesPerRadian);
    vector->SetSecond(record.GetSlopeDistance());
    return vector;
}
