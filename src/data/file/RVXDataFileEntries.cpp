// The working store's entries of an open data file: what is added, changed,
// flagged and loaded, and the room kept for the ends of open features.
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/PrecisionModeEntry.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Thread.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kMessageStoreFull = str::kMessageStoreFull;

}  // namespace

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

tFileStatus tRVXDataFile::AddEntry(tStoreEntry& entry, bool deleted, std::int32_t& index)
{
    plat::AssertUiThread();
    index = -1;
    if (Refuses(entry)) {
        return tFileStatus::WriteFailed();
    }
    tFileStatus status = m_store->AddEntry(entry, index, deleted);
    if (!status.IsError() && !m_reading) {
        Announce(kEventEntryAdded, index);
    }
    return status;
}

tFileStatus tRVXDataFile::UpdateEntry(tStoreEntry& entry)
{
    tFileStatus status = m_store->UpdateEntry(entry);
    if (!status.IsError() && !m_reading) {
        Announce(kEventEntryUpdated, entry.GetIndex());
    }
    return status;
}

tFileStatus tRVXDataFile::UpdateEntryKeepModified(tStoreEntry& entry)
{
    const bool modified = m_store->IsModified();
    tFileStatus status = UpdateEntry(entry);
    if (m_store->IsModified() != modified) {
        static_cast<void>(m_store->SetModified(modified));
    }
    return status;
}

tFileStatus tRVXDataFile::ReplaceEntry(tStoreEntry& entry)
{
    const std::int32_t previous = entry.GetIndex();
    const bool wasDeleted = IsEntryDeleted(previous);
    if (Refuses(entry)) {
        return tFileStatus::WriteFailed();
    }
    std::int32_t index = -1;
    tFileStatus status = m_store->AddEntry(entry, index, false);
    if (status.IsError()) {
        return status;
    }
    if (wasDeleted) {
        static_cast<void>(m_store->MarkDeleted(index));
    } else if (IsEntryIndex(previous)) {
        static_cast<void>(m_store->MarkDeleted(previous));
    }
    if (IsEntryIndex(previous)) {
        static_cast<void>(m_store->SetReplaced(previous));
    }
    return status;
}

void tRVXDataFile::DeleteEntry(std::int32_t index)
{
    plat::AssertUiThread();
    if (!IsEntryIndex(index)) {
        return;
    }
    static_cast<void>(m_store->MarkDeleted(index));
    if (!m_reading) {
        Announce(kEventEntryDeleted, index);
    }
}

void tRVXDataFile::UndeleteEntry(std::int32_t index)
{
    if (!IsEntryIndex(index)) {
        return;
    }
    static_cast<void>(m_store->Undelete(index));
    Announce(kEventEntryUndeleted, index);
}

void tRVXDataFile::SetEntryReplaced(std::int32_t index)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(m_store->SetReplaced(index));
    }
}

void tRVXDataFile::ClearEntryReplaced(std::int32_t index)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(m_store->ClearReplaced(index));
    }
}

void tRVXDataFile::SetEntryFlags(std::int32_t index, std::uint8_t mask)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(m_store->SetFlags(index, mask));
    }
}

void tRVXDataFile::ClearEntryFlags(std::int32_t index, std::uint8_t mask)
{
    if (IsEntryIndex(index)) {
        static_cast<void>(m_store->ClearFlags(index, mask));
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
    entry.reset();
    if (!IsEntryIndex(index)) {
        return tFileStatus::ReadFailed();
    }
    return m_store->LoadEntry(index, entry);
}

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
    const std::int32_t type = GetEntryType(index);
    if (type != tPrecisionEntry::kType && type != tPrecisionModeEntry::kType) {
        return nullptr;
    }
    return LoadTyped<tPrecisionEntry>(index);
}
