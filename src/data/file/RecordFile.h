#pragma once

#include "data/entries/EntryStore.h"
#include "data/entries/FileStatus.h"
#include "data/entries/StoreEntry.h"
#include "data/file/EntryCache.h"
#include "data/file/EntryIndex.h"
#include "data/file/EntryIndexRecord.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class tPagedDiskFile;
class tRVXFile;

/// The working file of entries: a header, then one entry after the other,
/// each a 5-byte frame (type code, flag byte) and the entry's stream form.
/// It appends, loads, rewrites in place, flags and recovers entries, with
/// an entry index in memory and a cache of recently used entries. The
/// derived store makes the entries from their codes and owns the header.
///
/// Sequential appends and loads do not move the file position: the file
/// remembers after which entry it stands and for which kind of access.
///
/// While the file is open this process holds it exclusively. It is read and
/// written through whole pages kept in memory (tPagedDiskFile): appends
/// leave in page-sized blocks, and loads of what was just written, or of the
/// few entries positions name, are served from memory. With
/// commit-each-change on (the store's commit-as-you-go), every public
/// operation that changes the file hands its bytes to the system before it
/// returns, so that a killed process loses nothing it reported done. Flush
/// also makes the system write them to the disk.
///
/// With commit-each-change on, a change whose write fails (a full disk, an
/// I/O error) is undone before its failure is answered: no index entry
/// without its bytes, the bytes an append left cut off, a rewritten frame,
/// entry or header written back as it was. The failure is not kept: once
/// the system takes writes again, so does the file (GetSystemError keeps
/// the reason). Without it (while a file is read into the store) bytes of
/// earlier changes may still wait in memory, and a failure stays
/// (HasFailed): nothing more is written.
///
/// User-interface thread only.
class tRecordFile : public tEntryStore
{
public:
    /// Flag bits of an entry. Only the first three make an entry flagged;
    /// the other bits of the byte belong to the callers and are kept.
    static constexpr std::uint8_t kDeleted = 0x01;
    static constexpr std::uint8_t kReplaced = 0x02;
    static constexpr std::uint8_t kNoOperation = 0x04;
    static constexpr std::uint8_t kFlaggedMask = kDeleted | kReplaced | kNoOperation;

    /// The size of the frame in front of every entry.
    static constexpr std::int64_t kFrameSize = 5;

    /// cacheSize is the number of entries the cache keeps; 0 or less turns
    /// it off.
    explicit tRecordFile(std::int32_t cacheSize);
    /// Closes the file, which deletes it.
    ~tRecordFile() override;

    tRecordFile(const tRecordFile&) = delete;
    tRecordFile& operator=(const tRecordFile&) = delete;

    /// Makes a new, empty working file at the path, replacing any file there.
    /// Fails with code 0 when the file cannot be made, or when another open of
    /// this program (in any process) holds the file at the path.
    virtual tFileStatus Create(const QString& path);

    /// Writes the buffered bytes and makes the system put them on the disk.
    virtual tFileStatus Flush();

    /// Closes and deletes the working file and empties index and cache.
    virtual tFileStatus Close();

    /// Closes the working file as Close does but leaves it in place, as a
    /// crash would, with every byte on the disk: Recover reads it back.
    tFileStatus Leave();

    /// Appends the entry at the end and answers its number; the entry learns
    /// its store and number, and the cache keeps a copy. A file that holds
    /// the most entries it can (GetEntryLimit) refuses the entry with a
    /// write failure, writes nothing and stays overfull (IsOverfull). On a
    /// write failure the number is -1 and the file holds what it held.
    virtual tFileStatus Append(tStoreEntry& entry, std::int32_t& number);

    virtual tFileStatus MarkDeleted(std::int32_t n);
    virtual tFileStatus Undelete(std::int32_t n);
    /// Any of the deleted, replaced and no-operation bits; false for a number
    /// outside the index.
    [[nodiscard]] bool IsFlagged(std::int32_t n) const override;
    [[nodiscard]] virtual bool IsReplaced(std::int32_t n) const;
    virtual tFileStatus SetReplaced(std::int32_t n);
    virtual tFileStatus ClearReplaced(std::int32_t n);
    /// The entry's whole flag byte; 0 for a number outside the index.
    [[nodiscard]] virtual std::uint8_t GetFlags(std::int32_t n) const;
    /// Sets or clears the bits of mask and rewrites the entry's frame.
    virtual tFileStatus SetFlags(std::int32_t n, std::uint8_t mask);
    virtual tFileStatus ClearFlags(std::int32_t n, std::uint8_t mask);

    /// Rewrites a stored entry's stream form in place. The new form must have
    /// the size of the old one; otherwise nothing is written and the answer
    /// is a write failure (an entry that changes its size is appended anew
    /// and the old one marked replaced).
    virtual tFileStatus UpdateEntry(tStoreEntry& entry);

    /// The entry n, from the cache or read from the file; null on failure.
    virtual tFileStatus LoadEntry(std::int32_t n, std::unique_ptr<tStoreEntry>& entry);

    /// The type code of entry n; -1 for a number outside the index.
    [[nodiscard]] virtual std::int32_t GetEntryCode(std::int32_t n) const;
    [[nodiscard]] virtual std::int32_t GetEntryCount() const;

    /// Reads the entries of a working file left behind back into the index
    /// and keeps the file open for appending. The entries up to the first
    /// one whose code makes no entry or whose stream form cannot be read are
    /// kept, and the file is cut there; the answer is the last read status.
    /// Entries past the most the file holds are cut off too: a write
    /// failure, and the file is overfull. A file without a working-file
    /// header is left as it is: read failure.
    virtual tFileStatus Recover(const QString& path);

    /// A new empty entry of the code, or null for a code the store does not
    /// know.
    [[nodiscard]] virtual std::unique_ptr<tStoreEntry> CreateEntry(std::int32_t code) const = 0;

    /// The index record of an entry at a file offset: its code, flags 0.
    [[nodiscard]] virtual tEntryIndexRecord MakeIndexItem(const tStoreEntry& entry,
                                                          std::int64_t offset) const;

    /// Writes the header at the file's position; false when that failed.
    [[nodiscard]] virtual bool WriteHeader() = 0;

    /// Reads the header at the file's position; true when it is the header
    /// of a working file, and only then adopts what it says.
    [[nodiscard]] virtual bool ReadHeader() = 0;

    /// Called by Recover for every entry it read back, after indexing it.
    virtual void OnEntryRecovered(const tStoreEntry& entry, std::int64_t offset, std::int32_t n);

    [[nodiscard]] bool IsOpen() const { return m_open; }
    [[nodiscard]] const QString& GetPath() const { return m_path; }

    [[nodiscard]] bool IsModified() const { return m_modified; }
    /// Stores the flag and, when it changes, rewrites the header in place.
    tFileStatus SetModified(bool modified);
    /// How many changes the file has taken since it was made: it grows
    /// with every entry added or rewritten and every flag changed, so that
    /// a caller can tell whether anything changed between two moments.
    [[nodiscard]] std::uint64_t GetChangeCount() const { return m_changes; }

    /// Turns the cache off for a pass over the whole file, and back on with
    /// the size given at construction.
    void SuspendCache();
    void ResumeCache();

    /// Whether an entry was refused because the file held the most entries
    /// it can: what was to follow it is not in the file. Cleared when the
    /// file is made, recovered or closed.
    [[nodiscard]] bool IsOverfull() const { return m_overfull; }
    /// The most entries the file holds: the entry index's capacity.
    [[nodiscard]] std::int32_t GetEntryLimit() const { return m_entryLimit; }
    /// Lowers the most entries the file holds (1 at least, the entry
    /// index's capacity at most), so that a test reaches a full file
    /// without writing hundreds of megabytes. It holds for later files too.
    void LimitEntries(std::int32_t most);

    /// Whether the working file has failed (a write the system refused, such
    /// as on a full disk) while commit-each-change was off: the failure is
    /// sticky, nothing more is written.
    [[nodiscard]] bool HasFailed() const;
    /// Whether an entry given to the file may be missing from it: the file
    /// failed (HasFailed) or was overfull (IsOverfull).
    [[nodiscard]] bool HasLostEntries() const;
    /// The system's error number of the working file's last failure (ENOSPC
    /// for a full disk), also of one that was undone; 0 when none is known.
    [[nodiscard]] int GetSystemError() const;

    /// How many changes the system refused to write since the store was
    /// made (each undone, or left failed while commit-each-change was off):
    /// a caller tells a failed write from a refused entry by it.
    [[nodiscard]] std::uint64_t GetFailureCount() const { return m_failures; }

    /// Seeks made on the working file since it was opened; 0 when closed.
    [[nodiscard]] std::int64_t GetSeekCount() const;

protected:
    /// The open working file, or null.
    [[nodiscard]] tRVXFile* GetFile() const;

    /// With commit-each-change on, every public operation that changes the
    /// file writes its bytes to the system before it returns. Turning it on
    /// writes what is buffered at once.
    tFileStatus SetCommitEachChange(bool on);

    /// Takes the modified flag from a header just read, without rewriting it.
    void AdoptModified(bool modified) { m_modified = modified; }

    /// Append with the entry's first flag bits, which its frame is written
    /// with; toDisk also makes the system write the change to the disk
    /// before it counts as done (with commit-each-change on).
    tFileStatus AppendFlagged(tStoreEntry& entry,
                              std::int32_t& number,
                              std::uint8_t flags,
                              bool toDisk);

private:
    enum class Access
    {
        Read,
        Write,
    };

    /// What a change puts back when its write fails.
    struct tBefore
    {
        std::int64_t length = 0;
        bool modified = false;
        std::uint64_t changes = 0;
        std::int64_t at = -1;  // where the bytes below were rewritten
        std::vector<std::uint8_t> bytes;
    };

    tFileStatus ChangeFlags(std::int32_t n, std::uint8_t set, std::uint8_t clear);
    tFileStatus Commit(tFileStatus status);
    /// Begins a change: with commit-each-change on, a failure that an undo
    /// could not clear is cleared now. Answers what the change may have to
    /// put back.
    tBefore BeginChange();
    /// Marks the file modified and rewrites the header when the flag
    /// changes; false when that write failed.
    [[nodiscard]] bool WriteModified(bool modified);
    /// Ends a change whose bytes were written (written) or not: commits it,
    /// and undoes it when anything failed.
    tFileStatus EndChange(const tBefore& before, bool written, bool toDisk = false);
    void Undo(const tBefore& before);
    [[nodiscard]] bool PositionAt(std::int32_t n, std::int64_t offset, Access access);
    void Remember(std::int32_t next, Access access);
    [[nodiscard]] bool WriteFrame(const tEntryIndexRecord& record);
    void ReadFrame(tEntryIndexRecord& record);
    bool HasEntry(std::int32_t n) const { return n >= 0 && n < m_index.Count(); }
    bool IsFull() const { return m_index.Count() >= m_entryLimit || m_index.IsFull(); }
    void DropFile();
    /// Close, deleting the file or leaving it.
    tFileStatus Release(bool remove);

    bool m_open = false;
    QString m_path;
    std::unique_ptr<tPagedDiskFile> m_file;
    tEntryIndex m_index;
    std::int32_t m_entryLimit = tEntryIndex::kCapacity;
    bool m_overfull = false;
    bool m_modified = false;
    std::uint64_t m_changes = 0;
    std::int32_t m_cacheSize = 0;
    tEntryCache m_cache;
    bool m_positioned = false;  // the file stands at the frame of m_next
    Access m_lastAccess = Access::Read;
    std::int32_t m_next = 0;
    bool m_commitEachChange = false;
    int m_systemError = 0;
    std::uint64_t m_failures = 0;
};
