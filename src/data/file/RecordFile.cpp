#include "data/file/RecordFile.h"

#include "data/file/PagedDiskFile.h"
#include "data/rvx/RVXMemoryFile.h"
#include "platform/kernel/File.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

// A store that another open of this program holds must not be touched:
// deleting the file would succeed under that process's feet.
bool IsHeldElsewhere(const QString& path)
{
    plat::File probe;
    if (probe.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::OpenExisting)) {
        static_cast<void>(probe.Close());
        return false;
    }
    return probe.IsShareViolation();
}

}  // namespace

tRecordFile::tRecordFile(std::int32_t cacheSize)
    : m_cacheSize(cacheSize > 0 ? cacheSize : 0)
    , m_cache(m_cacheSize)
{}

tRecordFile::~tRecordFile()
{
    // The derived store is gone by now: Close must not call into it, and it
    // does not (it only closes and deletes the file).
    static_cast<void>(tRecordFile::Close());
}

tFileStatus tRecordFile::Create(const QString& path)
{
    if (m_open) {
        static_cast<void>(Close());
    }
    m_cache.Clear();
    m_positioned = false;
    if (IsHeldElsewhere(path)) {
        return tFileStatus(tFileStatus::kOpenFailed);
    }
    QFile::remove(path);
    plat::File file;
    // A new file only: if something made the path again since the delete,
    // it is not ours to empty.
    if (!file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::CreateNew)) {
        return tFileStatus(tFileStatus::kOpenFailed);
    }
    m_file = std::make_unique<tPagedDiskFile>(std::move(file));
    m_path = path;
    m_index.Clear();
    m_overfull = false;
    if (!WriteHeader()) {
        DropFile();
        QFile::remove(path);
        return tFileStatus(tFileStatus::kOpenFailed);
    }
    m_open = true;
    m_modified = false;
    return Commit({});
}

tFileStatus tRecordFile::Flush()
{
    if (!m_open) {
        return {};
    }
    m_positioned = false;
    return m_file->SyncData() ? tFileStatus() : tFileStatus::WriteFailed();
}

tFileStatus tRecordFile::Close()
{
    return Release(true);
}

tFileStatus tRecordFile::Leave()
{
    return Release(false);
}

tFileStatus tRecordFile::Release(bool remove)
{
    tFileStatus status;
    if (m_open) {
        // A file left for a recovery reaches the disk, not only the system.
        if (!remove) {
            status = Flush();
        }
        if (!m_file->Close()) {
            status = tFileStatus::WriteFailed();
        }
        DropFile();
        if (remove) {
            QFile::remove(m_path);
        }
    }
    m_index.Clear();
    m_overfull = false;
    m_cache.Clear();
    m_open = false;
    m_modified = false;
    m_positioned = false;
    return status;
}

void tRecordFile::DropFile()
{
    m_file.reset();
    m_open = false;
}

tFileStatus tRecordFile::Append(tStoreEntry& entry, std::int32_t& number)
{
    number = -1;
    if (!m_open) {
        return tFileStatus::WriteFailed();
    }
    if (IsFull()) {
        m_overfull = true;
        return tFileStatus::WriteFailed();
    }
    const std::int32_t n = m_index.Count();
    entry.SetOwner(this, n);
    if (!(m_positioned && m_lastAccess == Access::Write && m_next == n)
        && !m_file->Seek(m_file->GetLength())) {
        return tFileStatus::WriteFailed();
    }
    const tEntryIndexRecord record = MakeIndexItem(entry, m_file->GetPosition());
    static_cast<void>(m_index.Append(record));
    number = n;
    if (!WriteFrame(record)) {
        m_positioned = false;
        return Commit(tFileStatus::WriteFailed());
    }
    tFileStatus status = SetModified(true);
    if (status.IsError()) {
        m_positioned = false;
        return status;
    }
    status = entry.Write(*m_file);
    m_cache.Put(n, entry);
    Remember(n + 1, Access::Write);
    return Commit(status);
}

tFileStatus tRecordFile::MarkDeleted(std::int32_t n)
{
    return ChangeFlags(n, kDeleted, 0);
}

tFileStatus tRecordFile::Undelete(std::int32_t n)
{
    return ChangeFlags(n, 0, kDeleted);
}

bool tRecordFile::IsFlagged(std::int32_t n) const
{
    return (GetFlags(n) & kFlaggedMask) != 0;
}

bool tRecordFile::IsReplaced(std::int32_t n) const
{
    return (GetFlags(n) & kReplaced) != 0;
}

tFileStatus tRecordFile::SetReplaced(std::int32_t n)
{
    return ChangeFlags(n, kReplaced, 0);
}

tFileStatus tRecordFile::ClearReplaced(std::int32_t n)
{
    return ChangeFlags(n, 0, kReplaced);
}

std::uint8_t tRecordFile::GetFlags(std::int32_t n) const
{
    return HasEntry(n) ? m_index.At(n).flags : 0;
}

tFileStatus tRecordFile::SetFlags(std::int32_t n, std::uint8_t mask)
{
    return ChangeFlags(n, mask, 0);
}

tFileStatus tRecordFile::ClearFlags(std::int32_t n, std::uint8_t mask)
{
    return ChangeFlags(n, 0, mask);
}

tFileStatus tRecordFile::ChangeFlags(std::int32_t n, std::uint8_t set, std::uint8_t clear)
{
    if (!m_open || !HasEntry(n)) {
        return tFileStatus::WriteFailed();
    }
    tEntryIndexRecord& record = m_index.At(n);
    record.flags = static_cast<std::uint8_t>((record.flags | set) & ~clear);
    const bool written = PositionAt(n, record.offset, Access::Write) && WriteFrame(record);
    // The file now stands inside the entry, at no frame.
    m_positioned = false;
    if (!written) {
        return Commit(tFileStatus::WriteFailed());
    }
    return Commit(SetModified(true));
}

tFileStatus tRecordFile::UpdateEntry(tStoreEntry& entry)
{
    const std::int32_t n = entry.GetIndex();
    if (!m_open || entry.GetStore() != this || !HasEntry(n)) {
        return tFileStatus::WriteFailed();
    }
    tRVXMemoryFile form;
    if (entry.Write(form).IsError()) {
        return tFileStatus::WriteFailed();
    }
    const std::vector<std::uint8_t>& bytes = form.GetBytes();
    const std::int64_t start = m_index.At(n).offset + kFrameSize;
    const std::int64_t end = HasEntry(n + 1) ? m_index.At(n + 1).offset : m_file->GetLength();
    if (static_cast<std::int64_t>(bytes.size()) != end - start) {
        return tFileStatus::WriteFailed();
    }
    if (!m_file->Seek(start)) {
        m_positioned = false;
        return tFileStatus::WriteFailed();
    }
    tFileStatus status = SetModified(true);
    if (status.IsError()) {
        m_positioned = false;
        return status;
    }
    if (!m_file->Write(bytes.data(), bytes.size())) {
        m_positioned = false;
        return Commit(tFileStatus::WriteFailed());
    }
    m_cache.Put(n, entry);
    Remember(n + 1, Access::Write);
    return Commit(status);
}

tFileStatus tRecordFile::LoadEntry(std::int32_t n, std::unique_ptr<tStoreEntry>& entry)
{
    entry.reset();
    if (!m_open || !HasEntry(n)) {
        return tFileStatus::ReadFailed();
    }
    if (auto cached = m_cache.Get(n)) {
        entry = std::move(cached);
        return {};
    }
    const tEntryIndexRecord& record = m_index.At(n);
    std::unique_ptr<tStoreEntry> loaded = CreateEntry(record.code);
    if (!loaded) {
        return tFileStatus::ReadFailed();
    }
    loaded->SetOwner(this, n);
    if (!PositionAt(n, record.offset, Access::Read)) {
        return tFileStatus::ReadFailed();
    }
    tEntryIndexRecord frame;
    ReadFrame(frame);
    tFileStatus status = loaded->Read(*m_file);
    if (status.IsError() || frame.code != record.code) {
        m_positioned = false;
        return tFileStatus::ReadFailed();
    }
    Remember(n + 1, Access::Read);
    m_cache.Put(n, *loaded);
    entry = std::move(loaded);
    return status;
}

std::int32_t tRecordFile::GetEntryCode(std::int32_t n) const
{
    return HasEntry(n) ? m_index.At(n).code : -1;
}

std::int32_t tRecordFile::GetEntryCount() const
{
    return m_index.Count();
}

tFileStatus tRecordFile::Recover(const QString& path)
{
    if (m_open) {
        return tFileStatus(tFileStatus::kOpenFailed);
    }
    m_cache.Clear();
    m_index.Clear();
    m_overfull = false;
    m_positioned = false;
    m_path = path;
    plat::File file;
    if (!file.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::OpenExisting)) {
        return tFileStatus(tFileStatus::kOpenFailed);
    }
    m_file = std::make_unique<tPagedDiskFile>(std::move(file));
    if (!ReadHeader()) {
        DropFile();
        return tFileStatus::ReadFailed();
    }
    const std::int64_t length = m_file->GetLength();
    tFileStatus status;
    std::int64_t cut = -1;
    while (m_file->GetPosition() < length) {
        const std::int64_t start = m_file->GetPosition();
        tEntryIndexRecord frame;
        ReadFrame(frame);
        if (IsFull()) {
            // What follows cannot be kept: the recovery is not whole.
            m_overfull = true;
            status = tFileStatus::WriteFailed();
            cut = start;
            break;
        }
        std::unique_ptr<tStoreEntry> entry = CreateEntry(frame.code);
        if (!entry) {
            cut = start;
            break;
        }
        const std::int32_t n = m_index.Count();
        entry->SetOwner(this, n);
        status = entry->Read(*m_file);
        if (status.IsError()) {
            cut = start;
            break;
        }
        tEntryIndexRecord record = MakeIndexItem(*entry, start);
        record.flags = frame.flags;
        static_cast<void>(m_index.Append(record));
        OnEntryRecovered(*entry, start, n);
    }
    if (cut > 0 && !m_file->SetLength(cut)) {
        status = tFileStatus::WriteFailed();
    }
    m_open = true;
    return status;
}

tEntryIndexRecord tRecordFile::MakeIndexItem(const tStoreEntry& entry, std::int64_t offset) const
{
    tEntryIndexRecord record;
    record.code = entry.GetType();
    record.offset = offset;
    record.flags = 0;
    return record;
}

void tRecordFile::OnEntryRecovered(const tStoreEntry&, std::int64_t, std::int32_t) {}

void tRecordFile::LimitEntries(std::int32_t most)
{
    m_entryLimit = std::clamp(most, std::int32_t{1}, tEntryIndex::kCapacity);
}

bool tRecordFile::HasFailed() const
{
    return m_file && m_file->HasFailed();
}

bool tRecordFile::HasLostEntries() const
{
    return m_overfull || HasFailed();
}

int tRecordFile::GetSystemError() const
{
    return m_file ? m_file->GetFile().LastError() : 0;
}

tFileStatus tRecordFile::SetModified(bool modified)
{
    if (modified) {
        ++m_changes;
    }
    if (modified == m_modified) {
        return {};
    }
    m_modified = modified;
    if (!m_open) {
        return {};
    }
    const std::int64_t back = m_file->GetPosition();
    const bool written = m_file->Seek(0) && WriteHeader() && m_file->Seek(back);
    if (!written) {
        m_positioned = false;
    }
    return Commit(written ? tFileStatus() : tFileStatus::WriteFailed());
}

void tRecordFile::SuspendCache()
{
    m_cache.SetCapacity(0);
}

void tRecordFile::ResumeCache()
{
    m_cache.SetCapacity(m_cacheSize);
}

std::int64_t tRecordFile::GetSeekCount() const
{
    return m_file ? m_file->GetSeekCount() : 0;
}

tRVXFile* tRecordFile::GetFile() const
{
    return m_file.get();
}

tFileStatus tRecordFile::SetCommitEachChange(bool on)
{
    m_commitEachChange = on;
    return on ? Commit({}) : tFileStatus();
}

// Hands what is buffered to the system when each change is to be committed;
// a failure there turns the answer into a write failure.
tFileStatus tRecordFile::Commit(tFileStatus status)
{
    if (m_commitEachChange && m_file && !m_file->Flush()) {
        return tFileStatus::WriteFailed();
    }
    return status;
}

bool tRecordFile::PositionAt(std::int32_t n, std::int64_t offset, Access access)
{
    const bool there = m_positioned && m_lastAccess == access && m_next == n;
    m_positioned = false;
    return there || m_file->Seek(offset);
}

void tRecordFile::Remember(std::int32_t next, Access access)
{
    m_positioned = true;
    m_lastAccess = access;
    m_next = next;
}

bool tRecordFile::WriteFrame(const tEntryIndexRecord& record)
{
    return m_file->WriteValue(record.code) && m_file->WriteValue(record.flags);
}

// A field is read only while the position lies before the end; a field not
// read whole is 0, which no store knows as a code.
void tRecordFile::ReadFrame(tEntryIndexRecord& record)
{
    record.code = 0;
    record.flags = 0;
    std::int32_t code = 0;
    if (m_file->GetPosition() < m_file->GetLength() && m_file->ReadValue(code)) {
        record.code = code;
    }
    std::uint8_t flags = 0;
    if (m_file->GetPosition() < m_file->GetLength() && m_file->ReadValue(flags)) {
        record.flags = flags;
    }
}
