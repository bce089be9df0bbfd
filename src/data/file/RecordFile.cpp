/*
 * Keeps framed entries in a working file behind a header, with an index in memory for their codes,
 * offsets and flags. A change to an entry follows one pattern: BeginChange records the old state,
 * the bytes and the modified mark are written, and EndChange commits them or calls Undo; the index
 * follows once that has succeeded. Loads try the cache before the file. PositionAt and Remember
 * share a remembered file position that spares seeks between neighbouring entries. Create or
 * Recover has to open the file before entries can be added or loaded.
 */
#include "data/file/RecordFile.h"

#include "data/file/PagedDiskFile.h"
#include "data/rvx/RVXEndian.h"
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
    // Getting sole access shows that nobody has the file open. A failure of another kind, such as
    // a missing file, answers false and lets Create go on.
    plat::File probe;
    if (probe.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                   plat::FileDisposition::OpenExisting)) {
        static_cast<void>(probe.Close());
        return false;
    }
    return probe.IsShareViolation();
}

}  // namespace

// m_cache is built from m_cacheSize, so m_cacheSize must stay declared before it in the class.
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
    // Closing comes before m_path is replaced, because Release deletes the file m_path names. If
    // Create fails later, the former working file is already gone.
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
    // The failure and change counts are not reset: tRVXDataFile::Kept compares the failure count
    // with the last one it saw, and a drop to 0 would look like a new failure.
    m_index.Clear();
    m_overfull = false;
    m_systemError = 0;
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
    return AppendFlagged(entry, number, 0, false);
}

tFileStatus tRecordFile::AppendFlagged(tStoreEntry& entry,
                                       std::int32_t& number,
                                       std::uint8_t flags,
                                       bool toDisk)
{
    number = -1;
    if (!m_open) {
        return tFileStatus::WriteFailed();
    }
    if (IsFull()) {
        m_overfull = true;
        return tFileStatus::WriteFailed();
    }
    const tBefore before = BeginChange();
    const std::int32_t n = m_index.Count();
    entry.SetOwner(this, n);
    // After entry 4 is appended m_next is 5, and with 5 entries indexed n is 5 too: the file
    // already stands at its end and needs no seek.
    const bool there = m_positioned && m_lastAccess == Access::Write && m_next == n;
    m_positioned = false;
    tEntryIndexRecord record;
    bool written = there || m_file->Seek(before.length);
    if (written) {
        // The offset is taken before WriteFrame moves the position, as it names the frame: with a
        // frame at 100 the entry's bytes start at 105.
        record = MakeIndexItem(entry, m_file->GetPosition());
        record.flags = flags;
        written = WriteFrame(record) && !entry.Write(*m_file).IsError() && WriteModified(true);
    }
    // The entry is indexed only once its bytes are in the file.
    tFileStatus status = EndChange(before, written, toDisk);
    if (status.IsError()) {
        entry.SetOwner(nullptr, -1);
        return status;
    }
    static_cast<void>(m_index.Append(record));
    number = n;
    m_cache.Put(n, entry);
    Remember(n + 1, Access::Write);
    return status;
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

// The clear mask is applied last and wins over set: flags 0x03 with clear 0x01 give 0x02. The
// frame is rewritten, and a change counted, even when no bit differs. The index takes the new
// flags after the write has succeeded.
tFileStatus tRecordFile::ChangeFlags(std::int32_t n, std::uint8_t set, std::uint8_t clear)
{
    if (!m_open || !HasEntry(n)) {
        return tFileStatus::WriteFailed();
    }
    tBefore before = BeginChange();
    tEntryIndexRecord record = m_index.At(n);
    before.at = record.offset;
    before.bytes.resize(static_cast<std::size_t>(kFrameSize));
    // The old frame is rebuilt from the index instead of being read. Its layout has to match
    // WriteFrame: four bytes of code, low byte first, then the flag byte.
    rvx::StoreLE(before.bytes.data(), record.code);
    before.bytes[4] = record.flags;
    record.flags = static_cast<std::uint8_t>((record.flags | set) & ~clear);
    const bool written =
        PositionAt(n, record.offset, Access::Write) && WriteFrame(record) && WriteModified(true);
    // The file now stands inside the entry, at no frame.
    m_positioned = false;
    tFileStatus status = EndChange(before, written);
    if (!status.IsError()) {
        m_index.At(n).flags = record.flags;
    }
    return status;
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
    // The old form ends at the next entry's frame, or at the end of the file for the last entry.
    // With frames at 100 and 125 it runs from 105 to 125, so the new form must have 20 bytes; a
    // longer one would overwrite the next frame.
    const std::int64_t end = HasEntry(n + 1) ? m_index.At(n + 1).offset : m_file->GetLength();
    if (static_cast<std::int64_t>(bytes.size()) != end - start) {
        return tFileStatus::WriteFailed();
    }
    tBefore before = BeginChange();
    m_positioned = false;
    // The old form is what a failed rewrite puts back; without it nothing
    // is written.
    before.at = start;
    before.bytes.resize(bytes.size());
    if (!m_file->Seek(start) || m_file->Read(before.bytes.data(), bytes.size()) != bytes.size()) {
        return tFileStatus::WriteFailed();
    }
    const bool written =
        m_file->Seek(start) && m_file->Write(bytes.data(), bytes.size()) && WriteModified(true);
    tFileStatus status = EndChange(before, written);
    if (status.IsError()) {
        return status;
    }
    m_cache.Put(n, entry);
    Remember(n + 1, Access::Write);
    return status;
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
    // The code in the frame must agree with the index, which catches a read from a wrong place.
    // The frame's flags are not used; the index has the current ones.
    if (status.IsError() || frame.code != record.code) {
        m_positioned = false;
        return tFileStatus::ReadFailed();
    }
    // This holds if the entry's Read consumes exactly what its Write produced. A type that reads
    // less would make the next load start inside an entry.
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

// OnEntryRecovered runs while m_open is still false, so LoadEntry fails if called from there. An
// error can also come back with the file open and the entries before the cut usable; IsOpen tells
// the cases apart.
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
    // In a file of 200 bytes whose last frame starts at 180 and whose entry breaks off, cut
    // becomes 180. The file is shortened to that length and the next append starts there.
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
        // MakeIndexItem answers flags 0, so the stored ones are put in afterwards; otherwise
        // deleted entries would come back as live.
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
    // Zero or less becomes 1. Entries already past a lowered limit stay in the file; further ones
    // are refused.
    m_entryLimit = std::clamp(most, std::int32_t{1}, tEntryIndex::kCapacity);
}

tRecordFile::tBefore tRecordFile::BeginChange()
{
    tBefore before;
    before.length = m_file->GetLength();
    before.modified = m_modified;
    before.changes = m_changes;
    return before;
}

// Counts a change even when the flag already stands, but writes the header just when the flag
// flips, so a run of appends touches it once. m_modified is set first, and Undo sees from it that
// the header needs putting back.
bool tRecordFile::WriteModified(bool modified)
{
    if (modified) {
        ++m_changes;
    }
    if (modified == m_modified) {
        return true;
    }
    m_modified = modified;
    // AppendFlagged and UpdateEntry go on to remember this position as the start of the next
    // frame, so it must be restored.
    const std::int64_t back = m_file->GetPosition();
    const bool written = m_file->Seek(0) && WriteHeader() && m_file->Seek(back);
    if (!written) {
        m_positioned = false;
    }
    return written;
}

// Without commit-each-change a written change counts as done while its bytes may still be
// buffered, and toDisk has no effect.
tFileStatus tRecordFile::EndChange(const tBefore& before, bool written, bool toDisk)
{
    bool committed = written;
    if (written && m_commitEachChange) {
        committed = toDisk ? m_file->SyncData() : m_file->Flush();
    }
    if (committed) {
        return {};
    }
    // Refused by the system (not by an entry that could not be written):
    // counted, with the reason.
    if (m_file->HasFailed() || written) {
        m_systemError = m_file->GetFile().LastError();
        ++m_failures;
    }
    Undo(before);
    return tFileStatus::WriteFailed();
}

void tRecordFile::Undo(const tBefore& before)
{
    // Compared before m_modified is put back; the header is rewritten after that, so that it can
    // carry the old flag.
    const bool headerWritten = m_modified != before.modified;
    m_positioned = false;
    m_modified = before.modified;
    m_changes = before.changes;
    if (!m_commitEachChange) {
        // Bytes of earlier changes may still wait above the pages: they
        // cannot be told from this change's, and the failure stays.
        return;
    }
    // What an append left past the old end goes, from memory and the disk
    // (a disk that cannot be cut still reads as cut: later appends write
    // over it); what a rewrite changed is written back.
    static_cast<void>(m_file->DiscardFrom(before.length));
    bool restored = true;
    if (before.at >= 0) {
        restored =
            m_file->Seek(before.at) && m_file->Write(before.bytes.data(), before.bytes.size());
    }
    if (headerWritten) {
        restored = m_file->Seek(0) && WriteHeader() && restored;
    }
    if (!restored || !m_file->Flush()) {
        // What was put back waits in the pages and goes out with the next
        // commit; the file takes changes again once the system does.
        static_cast<void>(m_file->DiscardFrom(before.length));
    }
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
    return m_file && m_file->HasFailed() ? m_file->GetFile().LastError() : m_systemError;
}

tFileStatus tRecordFile::SetModified(bool modified)
{
    // There is no header to rewrite here, but setting the flag to true still counts as a change,
    // just as WriteModified counts it on the other path.
    if (!m_open || modified == m_modified) {
        m_changes += modified ? 1 : 0;
        m_modified = modified;
        return {};
    }
    const tBefore before = BeginChange();
    return EndChange(before, WriteModified(modified));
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
    // Set before the call to Commit, which flushes nothing while the flag is off.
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

// Asking uses up the remembered position, so a caller must call Remember again once it has
// succeeded. Reading entry 5 from the file right after entry 4 needs no seek; reading it after a
// write does.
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
    // Four bytes of code and one of flags must add up to kFrameSize, because UpdateEntry finds the
    // entry's bytes by that size.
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
    // A file that ends right after the code gives flags 0, an entry without marks.
    std::uint8_t flags = 0;
    if (m_file->GetPosition() < m_file->GetLength() && m_file->ReadValue(flags)) {
        record.flags = flags;
    }
}
