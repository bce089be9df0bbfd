// The working store's entries of an open data file: what is added, changed,
// flagged and loaded, and the room kept for the ends of open features.
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/NoteEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/PrecisionModeEntry.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/Thread.h"
#include "resources/ResourceIds.h"

#include <QDir>

#include <cerrno>
#include <utility>

namespace {

constexpr int kMessageStoreFull = str::kMessageStoreFull;
constexpr int kMessageChangeFailed = 5806;
constexpr int kStringNewPosition = 5807;
constexpr int kStringNewFeature = 5808;
constexpr int kStringNewAttributes = 5809;
constexpr int kStringNewNote = 5810;
constexpr int kStringChange = 5811;

// What is lost when the entry cannot be added, for message 5806.
int NewEntryText(const tStoreEntry& entry)
{
    switch (entry.GetType()) {
    case tPositionEntry::kType:
        return kStringNewPosition;
    case tFeatureStartEntry::kType:
        return kStringNewFeature;
    case tFeatureAttributes::kType:
        return kStringNewAttributes;
    case tNoteEntry::kType:
        return kStringNewNote;
    default:
        return kStringChange;
    }
}

}  // namespace

// Asks for the entry itself, one more for the end of each open feature, and one for the end of a
// feature this entry would start. With two features open a position needs 1 + 2 = 3 free entries
// and a feature start 4, so a store with 3 left takes the position and refuses the start.
bool tRVXDataFile::HasRoomFor(std::int32_t entryType) const
{
    const std::int32_t open = m_featureManager != nullptr ? m_featureManager->GetOpenDepth() : 0;
    const std::int32_t needed = 1 + open + (entryType == tFeatureStartEntry::kType ? 1 : 0);
    return m_store->GetEntryLimit() - m_store->GetEntryCount() >= needed;
}

void tRVXDataFile::ReportStoreFull(QObject* owner) const
{
    CMessage::Error(FormatMessage(LoadResString(kMessageStoreFull),
                                  {QString::number(m_store->GetEntryLimit())}),
                    owner)
        .Show();
}

bool tRVXDataFile::Refuses(const tStoreEntry& entry) const
{
    // A read fills the store with what the file holds: past the limit the
    // store refuses the entry and the open fails (ReportStoreFailure).
    if (m_reading || HasRoomFor(entry.GetType())) {
        return false;
    }
    ReportStoreFull(nullptr);
    return true;
}

void tRVXDataFile::ReportChangeFailed(int what)
{
    // The exchange sets the mark, so a run of failed changes shows one message until AddEntry,
    // ReplaceEntry or a change that succeeds in Kept clears it. While reading, the mark is left as
    // it was.
    if (m_reading || std::exchange(m_changeFailureShown, true)) {
        return;
    }
    // When the store knows no error number, EIO stands in so that the message can still name a
    // reason.
    const int error = m_store->GetSystemError();
    CMessage::Error(FormatMessage(LoadResString(kMessageChangeFailed),
                                  {QDir::toNativeSeparators(GetWorkingPath(kStoreFileName)),
                                   plat::ErrnoText(error != 0 ? error : EIO), LoadResString(what)}),
                    nullptr)
        .Show();
}

// Passes the status of a store call through unchanged and tells the user where needed. A failure
// count that went from 2 to 3 is reported; an error with the count still at 2 stays silent.
tFileStatus tRVXDataFile::Kept(tFileStatus status, int what)
{
    // Only a write the system refused is reported here: a refused entry
    // (no room, a rewrite of another size) says so itself or is expected.
    const std::uint64_t failures = m_store->GetFailureCount();
    if (failures != m_failuresSeen) {
        m_failuresSeen = failures;
        ReportChangeFailed(what);
    } else if (!status.IsError()) {
        m_changeFailureShown = false;
    }
    return status;
}

tFileStatus tRVXDataFile::AddEntry(tStoreEntry& entry, bool deleted, std::int32_t& index)
{
    plat::AssertUiThread();
    index = -1;
    if (Refuses(entry)) {
        return tFileStatus::WriteFailed();
    }
    // Cleared before the write, so this failure is reported even when an earlier one was already
    // shown.
    m_changeFailureShown = false;
    tFileStatus status = Kept(m_store->AddEntry(entry, index, deleted), NewEntryText(entry));
    if (!status.IsError() && !m_reading) {
        Announce(kEventEntryAdded, index);
    }
    return status;
}

// No room is asked for, because a rewrite takes no new entry. A form that has changed its size is
// refused here and needs ReplaceEntry.
tFileStatus tRVXDataFile::UpdateEntry(tStoreEntry& entry)
{
    tFileStatus status = Kept(m_store->UpdateEntry(entry), kStringChange);
    if (!status.IsError() && !m_reading) {
        Announce(kEventEntryUpdated, entry.GetIndex());
    }
    return status;
}

tFileStatus tRVXDataFile::UpdateEntryKeepModified(tStoreEntry& entry)
{
    const bool modified = m_store->IsModified();
    tFileStatus status = UpdateEntry(entry);
    // The rewrite marks the store modified; an earlier unmodified state is put back here. The
    // store's change count still grows.
    if (m_store->IsModified() != modified) {
        static_cast<void>(m_store->SetModified(modified));
    }
    return status;
}

// The new form is added first, so a failed add leaves the old entry's flags alone. With 12 entries
// and a live entry 7 without flags, the new form gets index 12 and entry 7 ends with 0x03, deleted
// and replaced. The answer is the add's status, even if a later flag change fails.
tFileStatus tRVXDataFile::ReplaceEntry(tStoreEntry& entry)
{
    // Read before the add, which gives the entry its new index.
    const std::int32_t previous = entry.GetIndex();
    const bool wasDeleted = IsEntryDeleted(previous);
    if (Refuses(entry)) {
        return tFileStatus::WriteFailed();
    }
    m_changeFailureShown = false;
    std::int32_t index = -1;
    tFileStatus status = Kept(m_store->AddEntry(entry, index, false), NewEntryText(entry));
    if (status.IsError()) {
        return status;
    }
    // A deleted entry stays deleted in its new form; the old one already has that bit.
    if (wasDeleted) {
        static_cast<void>(Kept(m_store->MarkDeleted(index), kStringChange));
    } else if (IsEntryIndex(previous)) {
        static_cast<void>(Kept(m_store->MarkDeleted(previous), kStringChange));
    }
    if (IsEntryIndex(previous)) {
        static_cast<void>(Kept(m_store->SetReplaced(previous), kStringChange));
    }
    return status;
}

// An index outside the store is ignored without a message. No event goes out when the flag could
// not be written, so listeners hear of deletions that took place.
void tRVXDataFile::DeleteEntry(std::int32_t index)
{
    plat::AssertUiThread();
    if (!IsEntryIndex(index)) {
        return;
    }
    if (Kept(m_store->MarkDeleted(index), kStringChange).IsError()) {
        return;
    }
    if (!m_reading) {
        Announce(kEventEntryDeleted, index);
    }
}

void tRVXDataFile::UndeleteEntry(std::int32_t index)
{
    if (!IsEntryIndex(index)) {
        return;
    }
    if (Kept(m_store->Undelete(index), kStringChange).IsError()) {
        return;
    }
    Announce(kEventEntryUndeleted, index);
}

// This setter and the three after it return nothing and announce nothing; a write the system
// refused reaches the user through Kept.
void tRVXDataFile::SetEntryReplaced(std::int32_t index)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(Kept(m_store->SetReplaced(index), kStringChange));
    }
}

void tRVXDataFile::ClearEntryReplaced(std::int32_t index)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(Kept(m_store->ClearReplaced(index), kStringChange));
    }
}

void tRVXDataFile::SetEntryFlags(std::int32_t index, std::uint8_t mask)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(Kept(m_store->SetFlags(index, mask), kStringChange));
    }
}

void tRVXDataFile::ClearEntryFlags(std::int32_t index, std::uint8_t mask)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(Kept(m_store->ClearFlags(index, mask), kStringChange));
    }
}

bool tRVXDataFile::IsEntryFlagged(std::int32_t index) const
{
    return m_store->IsFlagged(index);
}

bool tRVXDataFile::IsEntryDeleted(std::int32_t index) const
{
    return (m_store->GetFlags(index) & tRecordFile::kDeleted) != 0;
}

bool tRVXDataFile::IsEntryReplaced(std::int32_t index) const
{
    return m_store->IsReplaced(index);
}

std::uint8_t tRVXDataFile::GetEntryFlags(std::int32_t index) const
{
    return m_store->GetFlags(index);
}

std::int32_t tRVXDataFile::GetEntryType(std::int32_t index) const
{
    return m_store->GetEntryCode(index);
}

std::int32_t tRVXDataFile::GetEntryCount() const
{
    return m_store->GetEntryCount();
}

tFileStatus tRVXDataFile::LoadEntry(std::int32_t index, std::unique_ptr<tStoreEntry>& entry)
{
    // Emptied first, so that a failed load cannot leave the caller holding an earlier entry.
    entry.reset();
    if (!IsEntryIndex(index)) {
        return tFileStatus::ReadFailed();
    }
    return m_store->LoadEntry(index, entry);
}

// A bad index, a failed read and an entry of another type all give null. Ownership moves after the
// cast has succeeded, so an entry of the wrong type is still destroyed on return.
template <class T>
std::unique_ptr<T> tRVXDataFile::LoadTyped(std::int32_t index)
{
    std::unique_ptr<tStoreEntry> entry;
    if (LoadEntry(index, entry).IsError() || !entry) {
        return nullptr;
    }
    if (auto* typed = dynamic_cast<T*>(entry.get())) {
        static_cast<void>(entry.release());
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

std::unique_ptr<tFeatureStartEntry> tRVXDataFile::LoadStartEntry(std::int32_t index)
{
    return LoadTyped<tFeatureStartEntry>(index);
}

std::unique_ptr<tFeatureAttributes> tRVXDataFile::LoadAttributeEntry(std::int32_t index)
{
    return LoadTyped<tFeatureAttributes>(index);
}

std::unique_ptr<tPositionEntry> tRVXDataFile::LoadPositionEntry(std::int32_t index)
{
    return LoadTyped<tPositionEntry>(index);
}

std::unique_ptr<tPrecisionEntry> tRVXDataFile::LoadOffsetEntry(std::int32_t index)
{
    // The code is looked up without loading the entry, so other types, and the -1 of a bad index,
    // are turned away early.
    const std::int32_t type = GetEntryType(index);
    if (type != tPrecisionEntry::kType && type != tPrecisionModeEntry::kType) {
        return nullptr;
    }
    return LoadTyped<tPrecisionEntry>(index);
}
