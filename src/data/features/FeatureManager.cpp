/*
 * Owns the feature objects of one data file and carries out opening, closing, abandoning, deleting
 * and undeleting them. An owned feature sits in one of three places: the cache keyed by entry
 * index, the uncached map keyed by pointer, or the list of released features kept for reuse.
 * Reference counts decide when a feature moves between them or is destroyed. Incoming positions go
 * to an open feature or, failing that, to the current not-in-feature run, which stays uncached
 * while it grows. Changes to entries come before the completion, deletion and undeletion events
 * that announce them.
 */
#include "data/features/FeatureManager.h"

#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/DisplayStyle.h"
#include "core/settings/ProgramSettings.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/RecordEntry.h"
#include "data/features/EntryFile.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureEntryIterator.h"
#include "data/features/FeatureFactory.h"
#include "data/features/FlagpinFeature.h"
#include "data/features/NotInFeature.h"
#include "data/features/NoteFeature.h"
#include "data/features/OpenFeature.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <algorithm>

namespace {

constexpr int kMessageUndeleteBreaksEnclosing = 7740;

}  // namespace

// Without coordinate system settings the manager works in EPSG 4326, which is WGS 84, and
// subscribes to no changes.
CFeatureManager::CFeatureManager(const tProgramSettings& settings,
                                 tCoordSysSettings* coordinateSystem,
                                 const tDisplayStyle* displayStyle,
                                 Clock now)
    : m_dataFile(plat::Services::Get<tEntryFileMaker>().Make(*this, settings, std::move(now)))
    , m_settings(settings)
    , m_coordinateSystem(coordinateSystem)
    , m_displayStyle(displayStyle)
    , m_system(coordinateSystem ? coordinateSystem->GetHolder()
                                : CtCoordinateSystem::FromEpsg(4326))
{
    if (m_coordinateSystem) {
        m_coordinateSubscription =
            m_coordinateSystem->SubscribeScoped(this, &CFeatureManager::OnCoordinateSystemChanged);
    }
}

CFeatureManager::~CFeatureManager()
{
    // The subscription ends first, so that no coordinate system change can walk the containers
    // while they are being emptied.
    m_coordinateSubscription.Reset();
    CloseAll();
}

QString CFeatureManager::GetEmptyValueText() const
{
    return m_displayStyle ? m_displayStyle->GetNullString() : QString();
}

bool CFeatureManager::IsReading() const
{
    return m_dataFile->IsReading();
}

void CFeatureManager::Notify(std::int32_t code, tFeature* feature, std::int32_t value)
{
    tEventNotifier::Notify(code, feature, value);
}

// Takes ownership in the uncached map and adds no reference; a caller that wants to hold the
// feature calls AddRef itself.
tFeature* CFeatureManager::Keep(std::unique_ptr<tFeature> feature)
{
    if (!feature) {
        return nullptr;
    }
    tFeature* raw = feature.get();
    m_uncached.emplace(raw, std::move(feature));
    return raw;
}

// Moves a feature the manager already owns under its present entry index. It does nothing for a
// feature Detach can't find, so a new object has to go through Keep first.
void CFeatureManager::Cache(tFeature* feature)
{
    std::unique_ptr<tFeature> owned = Detach(feature);
    if (!owned) {
        return;
    }
    auto& slot = m_cache[feature->GetEntryIndex()];
    if (slot) {
        // A stale feature under the same key: it goes when its holders let go.
        Keep(std::move(slot));
    }
    slot = std::move(owned);
}

std::unique_ptr<tFeature> CFeatureManager::Detach(tFeature* feature)
{
    // The pointer is compared as well as the key, because a different object for the same entry
    // may be in the cache. The reference count is untouched, and the caller must store the
    // returned owner or the feature is destroyed.
    const auto cached = m_cache.find(feature->GetEntryIndex());
    if (cached != m_cache.end() && cached->second.get() == feature) {
        std::unique_ptr<tFeature> owned = std::move(cached->second);
        m_cache.erase(cached);
        return owned;
    }
    const auto kept = m_uncached.find(feature);
    if (kept != m_uncached.end()) {
        std::unique_ptr<tFeature> owned = std::move(kept->second);
        m_uncached.erase(kept);
        return owned;
    }
    return nullptr;
}

void CFeatureManager::TrimReleased()
{
    // The oldest released features go first. With a limit of 2 and three features in the list, one
    // is destroyed; a limit of zero or less keeps none.
    const auto limit = static_cast<std::size_t>(std::max(m_settings.GetFeatureCacheSize(), 0));
    while (m_released.size() > limit) {
        m_released.pop_front();
    }
}

tFeature* CFeatureManager::GetFeature(std::int32_t entryIndex, std::source_location /*caller*/)
{
    if (entryIndex == -1 || !m_dataFile->IsEntryIndex(entryIndex)) {
        return nullptr;
    }
    const auto cached = m_cache.find(entryIndex);
    if (cached != m_cache.end()) {
        cached->second->AddRef();
        return cached->second.get();
    }
    // A feature whose last holder let go may still be waiting here. Taking it back saves loading
    // its records again and keeps a single object for the entry.
    const auto released =
        std::find_if(m_released.begin(), m_released.end(), [entryIndex](const auto& feature) {
            return feature->GetEntryIndex() == entryIndex;
        });
    std::unique_ptr<tFeature> feature;
    if (released != m_released.end()) {
        feature = std::move(*released);
        m_released.erase(released);
    } else {
        feature = LoadFeature(*this, entryIndex);
        if (!feature) {
            return nullptr;
        }
    }
    tFeature* raw = Keep(std::move(feature));
    Cache(raw);
    raw->AddRef();
    return raw;
}

tFeature* CFeatureManager::AddRefFeature(tFeature* feature, std::source_location /*caller*/)
{
    if (feature) {
        feature->AddRef();
    }
    return feature;
}

// A cached feature without holders is parked in the released list for reuse, while an uncached one
// is destroyed at once. CloseFeature and AbandonFeature rely on this difference. The caller's
// pointer is nulled in either case.
void CFeatureManager::ReleaseFeature(tFeature*& feature, std::source_location /*caller*/)
{
    if (!feature) {
        return;
    }
    const auto cached = m_cache.find(feature->GetEntryIndex());
    if (cached != m_cache.end() && cached->second.get() == feature) {
        if (feature->Release() <= 0) {
            m_released.push_back(std::move(cached->second));
            m_cache.erase(cached);
            TrimReleased();
        }
    } else if (const auto kept = m_uncached.find(feature); kept != m_uncached.end()) {
        // Not in the cache: deleted once its last holder lets go, not before.
        if (feature->Release() <= 0) {
            m_uncached.erase(kept);
        }
    }
    feature = nullptr;
}

std::int32_t CFeatureManager::GetOpenDepth(std::int32_t entryIndex)
{
    return ComputeOpenDepth(*m_dataFile, entryIndex);
}

tOpenFeature* CFeatureManager::GetOpenFeature() const
{
    return m_depth > 0 ? m_open[static_cast<std::size_t>(m_depth - 1)] : nullptr;
}

tOpenFeature* CFeatureManager::GetOpenFeatureAt(std::int32_t depth) const
{
    return depth >= 1 && depth <= m_depth ? m_open[static_cast<std::size_t>(depth - 1)] : nullptr;
}

tOpenFeature* CFeatureManager::OpenFeature(std::unique_ptr<tFeatureStartEntry> start, bool deleted)
{
    plat::AssertUiThread();
    // Features nest two deep at most, so a third open is refused before anything is written.
    if (!start || m_depth >= 2) {
        return nullptr;
    }
    std::int32_t index = -1;
    if (m_dataFile->AddEntry(*start, false, index).IsError()) {
        return nullptr;
    }
    // The second mark makes entry walks pass over the start while it has no end, and the
    // open-start flag lets ReopenUnfinished find it again. CloseFeature clears both.
    m_dataFile->SetEntryFlags(index, tEntryFile::kSecondMark | tEntryFile::kOpenStart);
    if (deleted) {
        m_dataFile->DeleteEntry(index);
    }
    tOpenFeature* raw = PushOpen(std::move(start), index);
    if (!raw->IsFlagpinFeature() && !IsReading()) {
        Notify(kFeatureOpened, raw, -1);
    }
    return raw;
}

tOpenFeature* CFeatureManager::PushOpen(std::unique_ptr<tFeatureStartEntry> start,
                                        std::int32_t index)
{
    auto open = std::make_unique<tOpenFeature>(this, m_system);
    open->SetStartRecord(std::move(start));
    open->SetEntryIndex(index);
    auto* raw = static_cast<tOpenFeature*>(Keep(std::move(open)));
    Cache(raw);
    // This reference belongs to the open stack; CloseFeature or AbandonFeature gives it up. The
    // caller of OpenFeature gets the pointer without a reference of its own.
    raw->AddRef();
    m_open[static_cast<std::size_t>(m_depth++)] = raw;
    return raw;
}

void CFeatureManager::ReopenUnfinished()
{
    plat::AssertUiThread();
    tEntryFile& file = *m_dataFile;
    // Starts are met in entry order, so an enclosing feature is pushed before the one nested in
    // it. Nothing is added to the file and no opened event is sent.
    for (std::int32_t i = 0; i < file.GetEntryCount() && m_depth < 2; ++i) {
        if ((file.GetEntryFlags(i) & tEntryFile::kOpenStart) == 0) {
            continue;
        }
        if (std::unique_ptr<tFeatureStartEntry> start = file.LoadStartEntry(i)) {
            static_cast<void>(PushOpen(std::move(start), i));
        }
    }
}

tTypedFeature* CFeatureManager::CloseFeature()
{
    plat::AssertUiThread();
    if (m_depth == 0) {
        return nullptr;
    }
    // While its end is written the feature no longer counts as open: the
    // room the data file kept for its end is the end's to take.
    tOpenFeature* open = m_open[static_cast<std::size_t>(--m_depth)];
    tEntryFile& file = *m_dataFile;

    if (!open->GetAttributeRecord()) {
        open->SetAttributeRecord(std::make_unique<tFeatureAttributes>());
    }
    tFeatureAttributes& record = *open->GetAttributeRecord();
    // The depth has already dropped, so GetOpenFeature gives the enclosing feature here, not the
    // one being closed. The state written tells whether that enclosing feature is live.
    if (m_depth > 0) {
        record.SetNestedState(true);
        if (GetOpenFeature()->IsDeleted()) {
            record.SetNestedState(false);
        }
    }
    const std::int32_t start = open->GetStartEntry();
    const bool deleted = open->IsDeleted();
    // The end entry stores the index of its start. LoadFeature follows this link to put the
    // feature together again from the file.
    record.SetLinkedValue(start);
    std::int32_t end = -1;
    if (file.AddEntry(record, deleted, end).IsError()) {
        // Without its end the feature stays open, its start still marked so
        // that no save writes it cut short.
        ++m_depth;
        return nullptr;
    }
    m_open[static_cast<std::size_t>(m_depth)] = nullptr;
    m_segmentOpen = false;
    // From here on walks see the start as an ordinary entry. This waits until the end has been
    // written, since a visible start without an end would upset the depth count.
    file.ClearEntryFlags(start, tEntryFile::kSecondMark | tEntryFile::kOpenStart);
    std::unique_ptr<tFeatureAttributes> attributes = open->TakeAttributeRecord();

    tOpenFeatureLists lists = open->TakeLists();
    if (deleted && open->IsPointFeature() && !lists.positions.empty()) {
        // A deleted point's positions make a run of their own.
        const std::int32_t first = lists.positions.front()->GetEntryIndex();
        const std::int32_t last = lists.positions.back()->GetEntryIndex();
        auto run = std::make_unique<tNotInFeature>(this, m_system);
        run->AdoptPositions(std::move(lists.positions));
        run->SetFirstEntry(first);
        run->SetLastEntryOnly(last);
        // The run-end flag on the last position is what lets the run be found again:
        // FeatureIterator stops at it and FindRunHolding searches for it.
        file.SetEntryFlags(last, tEntryFile::kRunEnd);
        tFeature* raw = Keep(std::move(run));
        Cache(raw);
        raw->AddRef();
        Notify(kFeatureCompleted, raw, -1);
        // The reference was needed only for the length of the event. Unless a listener took one
        // too, the run now moves to the released list.
        ReleaseFeature(raw);
        // The run has taken these positions, so the finished point gets an empty list.
        lists.positions.clear();
    }

    std::unique_ptr<tTypedFeature> finished =
        CreateFeature(*this, open->TakeStartRecord(), std::move(attributes), std::move(lists));
    tTypedFeature* result = nullptr;
    if (finished) {
        result = finished.get();
        Keep(std::move(finished));
        Cache(result);
        // This reference is the caller's, who has to release the returned feature.
        result->AddRef();
        const bool flagpin = result->IsFlagpinFeature();
        // A top-level feature with positions of its own ends the current run, so positions before
        // and after it don't join into one.
        if (!flagpin && result->IsTopLevelWithPositions()) {
            StartNewNotInFeature(nullptr);
        }
        // During a read, flagpins are not announced here, because ResolveFlagpins announces them
        // once they have been resolved.
        if (!flagpin || !IsReading()) {
            Notify(kFeatureCompleted, result, -1);
        }
    }
    // The open feature leaves the cache: its start entry names no feature now.
    tFeature* openFeature = open;
    // Moving the open feature to the uncached map means its last release destroys it. Left in the
    // cache it would be parked for reuse, and GetFeature could hand it out for the start entry.
    Keep(Detach(openFeature));
    ReleaseFeature(openFeature);
    return result;
}

// Updates the nested ends strictly between the two indices to say whether their enclosing feature
// is live: first 4 and last 9 cover 5 to 8. Ends that are not nested keep their state.
void CFeatureManager::MarkNestedAfter(std::int32_t first, std::int32_t last, bool live)
{
    tEntryFile& file = *m_dataFile;
    const std::int32_t end = std::min(last, file.GetEntryCount());
    for (std::int32_t i = std::max(first + 1, 0); i < end; ++i) {
        if (file.GetEntryType(i) != tFeature::kEntryEnd || file.HasSecondMark(i)) {
            continue;
        }
        const auto cached = m_cache.find(i);
        auto* typed =
            cached != m_cache.end() ? dynamic_cast<tTypedFeature*>(cached->second.get()) : nullptr;
        // A cached feature is changed through its object, so that its record in memory and the
        // file don't drift apart. Other ends are loaded, changed and written back directly.
        if (typed && typed->GetAttributeRecord()) {
            if (typed->GetAttributeRecord()->IsNested()) {
                typed->SetNestedState(live);
            }
            continue;
        }
        if (auto set = file.LoadAttributeEntry(i); set && set->IsNested()) {
            set->SetNestedState(live);
            static_cast<void>(file.UpdateEntry(*set));
        }
    }
}

void CFeatureManager::AbandonFeature()
{
    plat::AssertUiThread();
    if (m_depth == 0) {
        return;
    }
    tOpenFeature* open = m_open[static_cast<std::size_t>(--m_depth)];
    m_open[static_cast<std::size_t>(m_depth)] = nullptr;
    m_segmentOpen = false;
    m_startPending = false;
    // Listeners are told while the feature still has its positions and its entries are unchanged,
    // though it is already off the open stack.
    Notify(kFeatureAbandoning, open, -1);
    tEntryFile& file = *m_dataFile;
    const std::int32_t start = open->GetStartEntry();
    file.DeleteEntry(start);
    // Only the open-start flag is cleared, so ReopenUnfinished won't pick the start up again.
    // CloseFeature clears the second mark as well; here it is left alone.
    file.ClearEntryFlags(start, tEntryFile::kOpenStart);

    const tPositionList& positions = open->GetPositions();
    // The positions of an abandoned point are deleted and marked as replaced. Those of other kinds
    // pass to the current run: an empty run that takes over positions 12 to 15 then starts at 12
    // and ends at 15.
    if (open->IsPointFeature()) {
        for (const auto& position : positions) {
            file.DeleteEntry(position->GetEntryIndex());
            file.SetEntryReplaced(position->GetEntryIndex());
        }
    } else if (!positions.empty() && m_run) {
        if (m_run->GetLastEntry() < 0) {
            m_run->SetFirstEntry(positions.front()->GetEntryIndex());
        }
        m_run->SetLastEntry(positions.back()->GetEntryIndex());
        m_run->ForgetDerivedData();
    }
    // Later nested ends no longer have a live feature around them, so the update covers everything
    // up to the end of the file.
    MarkNestedAfter(start, file.GetEntryCount(), false);
    tFeature* openFeature = open;
    Keep(Detach(openFeature));
    ReleaseFeature(openFeature);
}

tNoteFeature* CFeatureManager::AddNote(const std::string& text, const CtTime& time)
{
    plat::AssertUiThread();
    auto note = std::make_unique<tNoteEntry>();
    if (!note->SetText(text)) {
        return nullptr;
    }
    note->SetTime(time);
    std::int32_t index = -1;
    // The entry is added before the note feature is built, and a failure here leaves no feature
    // behind. On success the caller owns one reference.
    if (m_dataFile->AddEntry(*note, false, index).IsError()) {
        return nullptr;
    }
    auto* raw = static_cast<tNoteFeature*>(
        Keep(std::make_unique<tNoteFeature>(this, m_system, std::move(note))));
    Cache(raw);
    raw->AddRef();
    Notify(kFeatureCompleted, raw, -1);
    return raw;
}

void CFeatureManager::AddPositionRecord(tPositionEntry& record, bool deleted)
{
    plat::AssertUiThread();
    tOpenFeature* target = nullptr;
    // Open flagpins are passed over in the search for a receiver: with a flagpin open inside a
    // line, the line at depth 1 takes the position.
    for (std::int32_t d = m_depth; d >= 1; --d) {
        tOpenFeature* open = m_open[static_cast<std::size_t>(d - 1)];
        if (!open->IsFlagpinFeature()) {
            target = open;
            break;
        }
    }
    // A deleted line or area doesn't collect positions; they go to the run instead. A deleted
    // point does collect them, and CloseFeature later makes a separate run of them.
    if (target && (!target->IsDeleted() || target->IsPointFeature())) {
        if (!target->AppendPositionRecord(record, deleted)) {
            return;
        }
        // The segment marker was written before this position existed, so the two are tied
        // together only now, at the first position the open feature takes.
        if (m_startPending) {
            target->RecordSegmentStart(record.GetIndex(), m_startMarker);
            m_startPending = false;
        }
        return;
    }
    if (!m_run) {
        StartNewNotInFeature(nullptr);
    }
    if (!m_run->AppendPositionRecord(record, deleted)) {
        return;
    }
    if (!IsReading()) {
        // Outside a read the growing run keeps its end marked at once; a
        // read marks it when the run ends, sparing a write per position.
        m_dataFile->SetEntryFlags(record.GetIndex(), tEntryFile::kRunEnd);
    }
}

void CFeatureManager::StartSegment(tRecordEntry& record, bool deleted)
{
    plat::AssertUiThread();
    std::int32_t index = -1;
    if (m_dataFile->AddEntry(record, deleted, index).IsError()) {
        return;
    }
    // The marker's index is held until AddPositionRecord has a position to attach it to.
    m_startMarker = index;
    m_startPending = true;
    m_segmentOpen = true;
}

void CFeatureManager::EndSegment(tRecordEntry& record, bool deleted)
{
    plat::AssertUiThread();
    std::int32_t index = -1;
    if (m_dataFile->AddEntry(record, deleted, index).IsError()) {
        return;
    }
    m_segmentOpen = false;
    // If the start is still pending, no open feature has taken a position since it, and there is
    // no segment end to record.
    if (!m_startPending) {
        for (std::int32_t d = m_depth; d >= 1; --d) {
            tOpenFeature* open = m_open[static_cast<std::size_t>(d - 1)];
            if (open->IsFlagpinFeature()) {
                continue;
            }
            // The end is tied to the last position already in the feature. The condition matches
            // the one in AddPositionRecord, so features that didn't take the positions get no
            // segment end either.
            if ((!open->IsDeleted() || open->IsPointFeature()) && open->GetPositionCount() > 0) {
                open->RecordSegmentEnd(open->GetPositions().back()->GetEntryIndex(), index);
            }
            break;
        }
    }
    m_startPending = false;
}

void CFeatureManager::EndRun(tNotInFeature* run, bool announce)
{
    // The run must have a last entry, and the caller must already have cleared m_run, because the
    // reference given up below is the one m_run held.
    m_dataFile->SetEntryFlags(run->GetLastEntry(), tEntryFile::kRunEnd);
    // The index has to be set before caching, since it becomes the cache key.
    run->SetEntryIndex(run->GetLastEntry());
    Cache(run);
    if (announce) {
        Notify(kFeatureCompleted, run, -1);
    }
    tFeature* feature = run;
    ReleaseFeature(feature);
}

void CFeatureManager::StartNewNotInFeature(tNotInFeature* run)
{
    plat::AssertUiThread();
    if (m_run) {
        tNotInFeature* old = m_run;
        // Cleared before the old run is ended, so that a listener called during the event doesn't
        // find a finished run as the current one.
        m_run = nullptr;
        // A run that never got a position leaves no trace: no flag, no event, and the object is
        // destroyed with its last reference.
        if (old->GetLastEntry() < 0) {
            tFeature* feature = old;
            Keep(Detach(feature));
            ReleaseFeature(feature);
        } else {
            // The completed event goes out only during a read.
            EndRun(old, IsReading());
        }
    }
    if (run) {
        run->AddRef();
        // The current run grows: it stays out of the cache until it ends.
        Keep(Detach(run));
        m_run = run;
    } else {
        auto* made =
            static_cast<tNotInFeature*>(Keep(std::make_unique<tNotInFeature>(this, m_system)));
        made->AddRef();
        m_run = made;
    }
}

void CFeatureManager::StartNotInFeature()
{
    plat::AssertUiThread();
    StartNewNotInFeature(nullptr);
}

void CFeatureManager::FinishReading()
{
    plat::AssertUiThread();
    // Open features are abandoned first because AbandonFeature may hand their positions to the
    // current run, which must still be there to take them.
    while (m_depth > 0) {
        AbandonFeature();
    }
    if (m_run && m_run->GetLastEntry() >= 0) {
        tNotInFeature* old = m_run;
        m_run = nullptr;
        // Announced whatever IsReading says, unlike a run that StartNewNotInFeature ends.
        EndRun(old, true);
    }
    // Leaves an empty run ready, so positions added after the read start a run of their own.
    StartNewNotInFeature(nullptr);
}

void CFeatureManager::CloseAll()
{
    plat::AssertUiThread();
    // The plain pointers are dropped before the containers that own their targets. Features are
    // destroyed whatever their reference count and without events, so no holder may use a feature
    // pointer after this.
    m_open = {};
    m_depth = 0;
    m_run = nullptr;
    m_deletedCount = 0;
    m_startPending = false;
    m_segmentOpen = false;
    m_deleteInfo = {};
    m_released.clear();
    m_cache.clear();
    m_uncached.clear();
}

// Uses up one reference for each feature in the list and leaves the list empty, so the caller must
// not release them again. Features that are not flagpins are only released.
void CFeatureManager::ResolveFlagpins(std::vector<tFeature*>& flagpins, tFlagpinLogBase* log)
{
    plat::AssertUiThread();
    CtTimeSpan maximum;
    m_settings.GetFlagpinWarningTime(maximum);
    for (tFeature*& feature : flagpins) {
        if (auto* flagpin = dynamic_cast<tFlagpinFeature*>(feature)) {
            flagpin->Resolve(maximum, log);
            // Outside a read CloseFeature has already announced the flagpin, so a second completed
            // event is avoided.
            if (IsReading()) {
                Notify(kFeatureCompleted, flagpin, -1);
            }
        }
        ReleaseFeature(feature);
    }
    flagpins.clear();
}

void CFeatureManager::SetFeatureEntry(tFeature& feature, std::int32_t entryIndex)
{
    plat::AssertUiThread();
    const std::int32_t old = feature.GetEntryIndex();
    // Has to come before the index changes, because Detach looks in the cache under the feature's
    // present index.
    std::unique_ptr<tFeature> owned = Detach(&feature);
    if (!owned) {
        feature.SetEntryIndex(entryIndex);
        return;
    }
    // For a feature that already had an entry, this release and the AddRef below cancel out; one
    // that had none gains a reference. The local owner keeps the object alive in between.
    if (old >= 0) {
        feature.Release();
    }
    feature.SetEntryIndex(entryIndex);
    Keep(std::move(owned));
    Cache(&feature);
    feature.AddRef();
    if (IsReading()) {
        return;
    }
    // A first entry counts as completion, a later one as a move that carries the old index: going
    // from 12 to 20 sends 12.
    if (old < 0) {
        Notify(kFeatureCompleted, &feature, -1);
    } else {
        Notify(kFeatureMoved, &feature, old);
    }
}

std::int32_t CFeatureManager::LastOwnPosition(tTypedFeature& feature)
{
    // The first item of a backward walk is the last position. Positions of nested features are
    // skipped, and the result is -1 if the feature has none of its own.
    tFeatureEntryIterator walk(feature, tFeatureEntryIterator::kPositions, true);
    return walk.Next() == tFeatureEntryIterator::Item::Position ? walk.GetEntryIndex() : -1;
}

void CFeatureManager::DeleteFeature(tFeature& feature)
{
    plat::AssertUiThread();
    auto* typed = dynamic_cast<tTypedFeature*>(&feature);
    if (!typed) {
        return;
    }
    tEntryFile& file = *m_dataFile;
    m_deleteInfo = {};
    // A flagpin nested in a live feature leaves no run behind. Its positions are deleted along
    // with it, whereas the positions of other features stay and become part of a run.
    const bool nestedFlagpin =
        typed->IsFlagpinFeature() && typed->GetNestedState() == tFeatureAttributes::kNestedInLive;
    if (!nestedFlagpin) {
        // Found before the start and end are deleted, while the feature is still intact.
        m_deleteInfo.middle = LastOwnPosition(*typed);
    }
    const std::int32_t start = typed->GetStartEntry();
    const std::int32_t end = typed->GetEndEntry();
    file.DeleteEntry(start);
    if (nestedFlagpin) {
        typed->DeleteAllPositions(false);
    }
    file.DeleteEntry(end);
    typed->ForgetDerivedData();
    MarkNestedAfter(start, end, false);
    if (m_deleteInfo.middle >= 0) {
        // Flagging the last position as a run end makes it identify a run, which GetFeature can
        // then load.
        file.SetEntryFlags(m_deleteInfo.middle, tEntryFile::kRunEnd);
        tFeature* run = GetFeature(m_deleteInfo.middle);
        if (run) {
            run->ForgetDerivedData();
            // If no position follows in the file, this run becomes the current one again, and new
            // positions extend it instead of starting another.
            if (m_deleteInfo.middle == file.GetLastPositionEntry()) {
                StartNewNotInFeature(dynamic_cast<tNotInFeature*>(run));
            }
            ReleaseFeature(run);
        }
    }
    ++m_deletedCount;
    Notify(kFeatureDeleted, &feature, -1);
}

// Finds the run that took in a deleted feature's positions, or null. The result carries a
// reference that the caller has to release.
tNotInFeature* CFeatureManager::FindRunHolding(tTypedFeature& feature)
{
    tEntryFile& file = *m_dataFile;
    const std::int32_t last = LastOwnPosition(feature);
    // In the simple case the run ends at the feature's own last position, and no search is needed.
    if (last >= 0 && (file.GetEntryFlags(last) & tEntryFile::kRunEnd) != 0) {
        tFeature* run = GetFeature(last);
        if (auto* typedRun = dynamic_cast<tNotInFeature*>(run)) {
            return typedRun;
        }
        ReleaseFeature(run);
        return nullptr;
    }
    const std::int32_t end = feature.GetEndEntry();
    for (std::int32_t i = std::max(end + 1, 0); i < file.GetEntryCount(); ++i) {
        if (file.HasSecondMark(i)) {
            continue;
        }
        const std::int32_t type = file.GetEntryType(i);
        if (type == tFeature::kEntryPosition
            && (file.GetEntryFlags(i) & tEntryFile::kRunEnd) != 0) {
            tFeature* run = GetFeature(i);
            auto* typedRun = dynamic_cast<tNotInFeature*>(run);
            // The first run end after the feature decides. With the feature's end at 9, a run from
            // 3 to 14 reaches over it and is returned, while one from 10 to 14 began later and
            // gives null.
            if (typedRun && typedRun->GetFirstEntry() >= 0 && typedRun->GetFirstEntry() < end) {
                return typedRun;
            }
            ReleaseFeature(run);
            return nullptr;
        }
        if (type == tFeature::kEntryEnd) {
            tFeature* other = GetFeature(i);
            // A top-level feature with positions separates runs, so no run beyond it can hold this
            // feature's positions.
            const bool stop = other && other->IsTopLevelWithPositions();
            ReleaseFeature(other);
            if (stop) {
                return nullptr;
            }
        }
    }
    return nullptr;
}

void CFeatureManager::RebuildRunAt(std::int32_t positionEntry)
{
    // An index outside the store does nothing, so UndeleteFeature can pass the previous and next
    // entries without checking them.
    if (!m_dataFile->IsEntryIndex(positionEntry)) {
        return;
    }
    m_dataFile->SetEntryFlags(positionEntry, tEntryFile::kRunEnd);
    tFeature* run = GetFeature(positionEntry);
    if (run) {
        run->ForgetDerivedData();
    }
    ReleaseFeature(run);
}

void CFeatureManager::UndeleteFeature(tFeature& feature)
{
    plat::AssertUiThread();
    auto* typed = dynamic_cast<tTypedFeature*>(&feature);
    if (!typed) {
        return;
    }
    tEntryFile& file = *m_dataFile;
    const std::int32_t start = typed->GetStartEntry();
    const std::int32_t end = typed->GetEndEntry();

    // A deleted nested feature whose positions make a run of their own would
    // lose them to this feature: refused.
    for (std::int32_t i = std::max(start + 1, 0); i < end && i < file.GetEntryCount(); ++i) {
        if (file.GetEntryType(i) != tFeature::kEntryEnd || file.HasSecondMark(i)) {
            continue;
        }
        tFeature* nested = GetFeature(i);
        auto* nestedTyped = dynamic_cast<tTypedFeature*>(nested);
        bool breaks = false;
        if (nestedTyped && nestedTyped->IsDeleted()) {
            // A run-end flag on the nested feature's last own position shows that its positions
            // form a separate run. The check finishes before any entry is changed, so a refusal
            // leaves the file as it was.
            const std::int32_t last = LastOwnPosition(*nestedTyped);
            breaks = last >= 0 && (file.GetEntryFlags(last) & tEntryFile::kRunEnd) != 0;
        }
        ReleaseFeature(nested);
        if (breaks) {
            CMessage::Error(LoadResString(kMessageUndeleteBreaksEnclosing)).Show();
            return;
        }
    }

    m_deleteInfo = {};
    const bool nestedFlagpin =
        typed->IsFlagpinFeature() && typed->GetNestedState() == tFeatureAttributes::kNestedInLive;
    if (!nestedFlagpin) {
        tNotInFeature* run = FindRunHolding(*typed);
        if (run) {
            const tNotInFeature::tSplit split = run->FindSplit(start, end);
            const tPositionList& positions = run->GetPositions();
            // The run is taken apart only if it really has a position between start and end;
            // otherwise it is just released.
            const bool inside = std::any_of(positions.begin(), positions.end(), [&](const auto& p) {
                return p->GetEntryIndex() > start && p->GetEntryIndex() < end;
            });
            if (inside) {
                m_deleteInfo.middle = run->GetEntryIndex();
                if (split.beforeStart >= 0) {
                    m_deleteInfo.previous =
                        positions[static_cast<std::size_t>(split.beforeStart)]->GetEntryIndex();
                }
                // Positions after the feature's end have to go on as a run. With the feature from
                // 5 to 9 and run positions 3, 6 and 12, next becomes 12, provided the split has a
                // last part.
                if (split.last >= 0 && positions.back()->GetEntryIndex() > end) {
                    m_deleteInfo.next = positions.back()->GetEntryIndex();
                }
                file.ClearEntryFlags(run->GetLastEntry(), tEntryFile::kRunEnd);
                run->ForgetDerivedData();
                Notify(kFeatureDeleted, run, -1);
                // Compared by last entry, not by pointer: the growing run is kept out of the
                // cache, so GetFeature may have loaded a second object for the same run. It is
                // worked out before the release, after which the run may be gone.
                const bool current = m_run && m_run->GetLastEntry() == run->GetLastEntry();
                tFeature* runFeature = run;
                ReleaseFeature(runFeature);
                if (current) {
                    // The growing run was this one: it goes, and a new one starts.
                    tFeature* growing = m_run;
                    m_run = nullptr;
                    ReleaseFeature(growing);
                    StartNewNotInFeature(nullptr);
                }
                RebuildRunAt(m_deleteInfo.previous);
            } else {
                tFeature* runFeature = run;
                ReleaseFeature(runFeature);
            }
        }
    }
    file.UndeleteEntry(start);
    // Mirrors DeleteFeature, which deleted this flagpin's positions together with its start and
    // end.
    if (nestedFlagpin) {
        typed->UndeleteAllEntries();
    }
    file.UndeleteEntry(end);
    typed->ForgetDerivedData();
    MarkNestedAfter(start, end, true);
    // The part after the feature becomes a run again only once the start, the end and the nested
    // states are back in place.
    RebuildRunAt(m_deleteInfo.next);
    // Undeleting a feature that this manager never counted as deleted leaves the count at 0, not
    // -1.
    m_deletedCount = std::max(m_deletedCount - 1, 0);
    Notify(kFeatureUndeleted, &feature, -1);
}

void CFeatureManager::SetCoordinateSystem(const CtCoordinateSystem& system)
{
    plat::AssertUiThread();
    m_system = system;
    // Open features and the growing run are in these containers too, so the three loops reach
    // every feature the manager owns. Features made later take the stored system.
    for (auto& [index, feature] : m_cache) {
        feature->SetCoordinateSystem(system);
    }
    for (auto& feature : m_released) {
        feature->SetCoordinateSystem(system);
    }
    for (auto& [key, feature] : m_uncached) {
        feature->SetCoordinateSystem(system);
    }
}

void CFeatureManager::OnCoordinateSystemChanged(std::uint8_t /*change*/)
{
    // The subscription exists only when there are settings, so the pointer is set whenever this
    // runs.
    SetCoordinateSystem(m_coordinateSystem->GetHolder());
}
