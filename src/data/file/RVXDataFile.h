#pragma once

#include "core/notify/IdRefNotifier.h"
#include "data/features/DataDictionary.h"
#include "data/features/EntryFile.h"
#include "data/features/FlagpinLog.h"
#include "data/file/FeatureStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class CFeatureManager;
class CProgress;
class tFeatureAttributes;
class tFeatureHost;
class tFeatureStartEntry;
class tPositionEntry;
class tPrecisionEntry;
class tProgramSettings;
class tRVXDiskFile;
class tStoreEntry;

namespace plat {
class File;
}

/// The document's open RVX data file: its data dictionary, its feature store
/// (the working file of entries) and the state of the open. Every change of
/// an entry goes through it and is announced to its subscribers as a code
/// and a value (entry index, or -1):
///
/// | code | when |
/// |---|---|
/// | 0 | a file was opened and is about to be read, or a recovery begins |
/// | 1 | an entry was appended (not while reading) |
/// | 2 | an entry was rewritten (not while reading) |
/// | 3 | an entry was marked deleted (not while reading) |
/// | 4 | an entry was marked not deleted |
/// | 5 | the whole file was read, or a recovery rebuilt the store |
/// | 6 | closing was requested |
/// | 7 | the file's content was dropped |
/// | 8 | the file state settled |
/// | 9 | closing was vetoed |
/// | 10 | closing begins |
/// | 11 | the data dictionary was written or read back |
/// | 12 | a save begins |
///
/// User-interface thread only.
class tRVXDataFile final
    : public tIdRefNotifier
    , public tEntryFile
{
public:
    enum Event : std::int32_t
    {
        kEventOpened = 0,
        kEventEntryAdded = 1,
        kEventEntryUpdated = 2,
        kEventEntryDeleted = 3,
        kEventEntryUndeleted = 4,
        kEventRead = 5,
        kEventCloseRequested = 6,
        kEventDropped = 7,
        kEventSettled = 8,
        kEventCloseVetoed = 9,
        kEventClosing = 10,
        kEventDictionary = 11,
        kEventSaving = 12,
    };

    // The entry flag bits kRunEnd, kOpenStart and kSecondMark come from
    // tEntryFile; the second mark is the store's own "replaced" bit.
    static_assert(kSecondMark == tRecordFile::kReplaced);
    static_assert((kRunEnd & tRecordFile::kFlaggedMask) == 0);
    static_assert((kOpenStart & tRecordFile::kFlaggedMask) == 0);

    /// Access modes.
    static constexpr std::int32_t kReadOnly = 0;
    static constexpr std::int32_t kReadWrite = 2;

    /// Answers of Open, Save and Close.
    static constexpr int kDone = 0;
    static constexpr int kFailed = 1;
    static constexpr int kCancelled = 2;

    /// The working files, in the working folder: the store, the dictionary
    /// as records, the state of the open, the marker of a recovery under way,
    /// and the combined file of a multiple open.
    static constexpr const char* kStoreFileName = "wdvel~db.dat";
    static constexpr const char* kDictionaryFileName = "wdvel~dd.dat";
    static constexpr const char* kStateFileName = "wdvel~sv.dat";
    static constexpr const char* kMarkerFileName = "wdvel~ck.bak";
    static constexpr const char* kCombinedFileName = "~~comb~~.rvx";
    /// The temporary file a save writes before it replaces the target.
    static constexpr const char* kSaveFileName = "~~987xyz.tmp";
    /// A dictionary file of this size or less holds nothing to recover.
    static constexpr std::int64_t kSmallestDictionaryFile = 973;

    /// The store's cache holds the settings' "Database cache size" entries;
    /// now gives the program's current time. The manager is not owned.
    tRVXDataFile(const tProgramSettings& settings, tFeatureHost* manager, tFeatureStore::Clock now);
    /// The data file of the feature manager that owns it: only this one can
    /// open, recover and close files.
    tRVXDataFile(const tProgramSettings& settings,
                 CFeatureManager* manager,
                 tFeatureStore::Clock now);
    ~tRVXDataFile() override;

    tRVXDataFile(const tRVXDataFile&) = delete;
    tRVXDataFile& operator=(const tRVXDataFile&) = delete;

    // tEntryFile: changes announce events 1 to 4 as the table says. Outside
    // a read an entry that does not fit (HasRoomFor) is refused with message
    // 5805, the store unchanged.
    tFileStatus AddEntry(tStoreEntry& entry, bool deleted, std::int32_t& index) override;
    tFileStatus UpdateEntry(tStoreEntry& entry) override;
    /// UpdateEntry, leaving the store's modified flag as it was.
    tFileStatus UpdateEntryKeepModified(tStoreEntry& entry);
    tFileStatus ReplaceEntry(tStoreEntry& entry) override;
    void DeleteEntry(std::int32_t index) override;
    void UndeleteEntry(std::int32_t index) override;
    void SetEntryReplaced(std::int32_t index) override;
    void ClearEntryReplaced(std::int32_t index) override;
    void SetEntryFlags(std::int32_t index, std::uint8_t mask) override;
    void ClearEntryFlags(std::int32_t index, std::uint8_t mask) override;
    [[nodiscard]] bool IsEntryFlagged(std::int32_t index) const override;
    [[nodiscard]] bool IsEntryDeleted(std::int32_t index) const override;
    [[nodiscard]] bool IsEntryReplaced(std::int32_t index) const override;
    [[nodiscard]] std::uint8_t GetEntryFlags(std::int32_t index) const override;
    [[nodiscard]] std::int32_t GetEntryType(std::int32_t index) const override;
    [[nodiscard]] std::int32_t GetEntryCount() const override;
    tFileStatus LoadEntry(std::int32_t index, std::unique_ptr<tStoreEntry>& entry) override;
    [[nodiscard]] std::unique_ptr<tFeatureStartEntry> LoadStartEntry(std::int32_t index) override;
    [[nodiscard]] std::unique_ptr<tFeatureAttributes> LoadAttributeEntry(
        std::int32_t index) override;
    [[nodiscard]] std::unique_ptr<tPositionEntry> LoadPositionEntry(std::int32_t index) override;
    [[nodiscard]] std::unique_ptr<tPrecisionEntry> LoadOffsetEntry(std::int32_t index) override;
    void SuspendEntryCache() override { m_store->SuspendCache(); }
    void ResumeEntryCache() override { m_store->ResumeCache(); }
    [[nodiscard]] std::int32_t GetLastPositionEntry() const override
    {
        return m_store->GetLastPositionEntry();
    }
    [[nodiscard]] tRVXDataFile& GetDataFile() override { return *this; }

    /// Whether an entry of the type fits in the store besides the room it
    /// keeps: every feature still open keeps room for its end, and a
    /// feature's start needs room for its own end as well, so that what is
    /// begun can always be finished and no feature is cut short.
    [[nodiscard]] bool HasRoomFor(std::int32_t entryType) const;
    /// Shows message 5805 to the owner: the store is full, with the most
    /// entries it holds.
    void ReportStoreFull(QObject* owner) const;
    /// Shows message 5806 when the store could not write a change outside a
    /// read: the working file, the system's reason and what was not kept
    /// (string `what`). A failure that follows one already shown, with no
    /// change kept and no new entry offered between, adds no message: one
    /// step of the user's may make several changes.
    void ReportChangeFailed(int what);

    [[nodiscard]] bool IsOpen() const { return m_open; }
    [[nodiscard]] std::int32_t GetAccessMode() const { return m_accessMode; }
    /// For a save to another file, which is always written read-write.
    void SetAccessMode(std::int32_t mode) { m_accessMode = mode; }
    [[nodiscard]] tFeatureStore& GetFeatureStore() { return *m_store; }
    [[nodiscard]] const tFeatureStore& GetFeatureStore() const { return *m_store; }
    [[nodiscard]] tDataDictionary& GetDataDictionary() override { return m_dictionary; }
    [[nodiscard]] const tDataDictionary& GetDataDictionary() const override { return m_dictionary; }
    [[nodiscard]] const QString& GetPathName() const { return m_path; }
    [[nodiscard]] bool IsRecovered() const { return m_recovered; }
    /// After Recover: false when the working store was damaged and only the
    /// entries before the damage were recovered.
    [[nodiscard]] bool IsRecoveredWhole() const { return m_recoveredWhole; }
    /// After a recovery that lost what followed the damage: the data file
    /// that no save has replaced yet, whose copy the first save over it
    /// keeps beside it (BeforeRecoveryPath). Empty otherwise.
    [[nodiscard]] const QString& GetUnkeptOriginal() const { return m_unkeptOriginal; }
    /// A free name beside the file for its copy as it was before a partial
    /// recovery: "<name>.before-recovery", else with "-2", "-3", ... after it.
    [[nodiscard]] static QString BeforeRecoveryPath(const QString& path);
    /// Opened by the program itself, not named by the user: the combined
    /// file of a multiple open. The title then names no file.
    [[nodiscard]] bool IsInternalOpen() const { return m_internal; }
    [[nodiscard]] std::uint8_t GetStateFlag() const { return m_stateFlag; }
    /// Whether data were captured into the open file (the state flag).
    [[nodiscard]] bool IsCaptureFile() const { return m_stateFlag != 0; }
    /// Capture began on the open file: the state flag is set and the state
    /// file written again, so that a recovered file says so too.
    void MarkCaptureFile();
    [[nodiscard]] std::uint8_t GetHeaderMark() const { return m_headerMark; }
    void SetHeaderMark(std::uint8_t mark) { m_headerMark = mark; }
    [[nodiscard]] std::int32_t GetSourceFileEntry() const { return m_sourceFileEntry; }
    [[nodiscard]] tFeatureHost* GetFeatureManager() const { return m_manager; }
    [[nodiscard]] const tProgramSettings& GetProgramSettings() const { return m_settings; }

    [[nodiscard]] bool IsReading() const override { return m_reading; }
    void SetReading(bool reading) { m_reading = reading; }

    /// The folder of the working files; "." until set.
    void SetWorkingFolder(const QString& folder) { m_workingFolder = folder; }
    [[nodiscard]] const QString& GetWorkingFolder() const { return m_workingFolder; }
    /// The path of a working file by its name.
    [[nodiscard]] QString GetWorkingPath(const char* name) const;

    /// Opens the data file at the path read-only and deny-write, makes the
    /// store in the working folder and reads the file into it with a
    /// progress dialog for the owner; the Flagpins are resolved and the
    /// working files written. Events 0, 11 when the dictionary is complete,
    /// 5 and 8; entry changes are not announced during the read. An internal
    /// open (a file made by the program) names no file in the progress and
    /// closes the file after the read. kDone; kFailed after a message to the
    /// owner; kCancelled, without a message, when the user pressed Cancel or
    /// answered No to a question, or a subscriber kept the file that was
    /// open. A failed or cancelled read leaves no file open.
    int Open(const QString& path, QObject* owner, std::int32_t accessMode, bool internal);

    /// Writes the whole content to the target through the temporary file
    /// kSaveFileName in the working folder, which then replaces the target
    /// (renamed over it, or copied beside it and renamed): until then the
    /// target keeps its old bytes, afterwards it is the whole new file. The
    /// target is opened again as the open file. Events 12, then 8 after a
    /// save. kDone; kFailed after a message to the owner; kCancelled, without
    /// a message, when the user pressed Cancel. A target that is the
    /// unkept original of a partial recovery is copied beside itself first
    /// (the save fails, the target untouched, when the copy cannot be made),
    /// and the owner is told where the copy lies once the save is done.
    int Save(const QString& target, QObject* owner);
    /// Event 10, then Save; a save closes the file as DoClose does and sends
    /// event 8; a failed one sends event 9 and the file stays open.
    int SaveAndClose(const QString& target, QObject* owner);
    /// The new file name of the opened file into its source-file entry.
    void RenameSourceFile(const QString& path);

    /// Asks QueryClose and closes on a yes: kDone, else kCancelled.
    int Close();
    /// Closes without asking: events 10, 7 and 8; the store and the working
    /// files are deleted, every feature goes.
    void DoClose();
    /// The program ends with no one to ask (the quit signal) while the open
    /// file has changes no save kept: the store's bytes reach the disk now,
    /// and the working files outlive the open, as a crash leaves them, for
    /// the next start's recovery (FindRecoverable). The file stays open
    /// until it closes or goes; the data file itself is not touched.
    void LeaveForRecovery();

    /// Opens the file again after a crash from the working files that
    /// FindRecoverable found: the dictionary file and the store are read
    /// back while the marker file says a recovery runs; the working files are
    /// copied to "wdvel~*.bak" before. Events 0, 11, 5, 8.
    /// False, after a message to the owner, when the file cannot be opened
    /// (a file of the untitled name is made first).
    [[nodiscard]] bool Recover(const QString& path,
                               std::uint8_t stateFlag,
                               std::int32_t accessMode,
                               QObject* owner);

    /// Where the Flagpin log of a read is written; the program's own place
    /// unless set.
    void SetFlagpinLogPlace(std::function<tFlagpinLogPlace()> place)
    {
        m_logPlace = std::move(place);
    }

    /// Event 6; true when no subscriber vetoed with CancelClose meanwhile.
    [[nodiscard]] bool QueryClose();
    /// Vetoes the close being asked: the first call of a request sends
    /// event 9, later ones nothing.
    void CancelClose();

    /// Writes the data dictionary as records to the dictionary file, then
    /// event 11; false when the file could not be written.
    [[nodiscard]] bool WriteDictionaryFile();
    /// Writes the state file: the state flag, the access mode (32-bit
    /// little-endian), the path in UTF-8, a zero byte and the header's mark
    /// bits, which a recovery takes back. A file that cannot be written is
    /// left out silently.
    void WriteStateFile();
    /// The state file's bytes (at most the longest a sound one can have);
    /// empty when it cannot be read.
    [[nodiscard]] QByteArray ReadStateFile() const;
    /// The header's mark bits kept in the state file; 0 when it keeps none.
    [[nodiscard]] std::uint8_t ReadStateHeaderMark() const;
    /// Whether the working folder holds what a recovery needs: a working
    /// store, a dictionary file larger than kSmallestDictionaryFile and a
    /// sound state file with an access mode other than 0. markerExists says
    /// whether a recovery was itself interrupted.
    [[nodiscard]] bool FindRecoverable(QString& path,
                                       std::uint8_t& stateFlag,
                                       std::int32_t& accessMode,
                                       bool& markerExists) const;
    /// After an interrupted recovery: deletes the marker and keeps the copies
    /// ("wdvel~*.bak") the recovery made before it began; a file without a
    /// copy is copied now.
    [[nodiscard]] bool KeepWorkingFiles();
    /// Deletes the combined file when there is one, the marker, the store,
    /// dictionary and state files; true when every deletion succeeded.
    [[nodiscard]] bool RemoveWorkingFiles();

    /// Shows the message of a failed read's status to the owner: 5792 for a
    /// damaged record, 5180 for a file that is no data file, 5791 else.
    static void ReportReadError(std::int32_t status, QObject* owner);
    /// Shows the message of a failed save's status to the owner: 5787 for a
    /// value too long for its record, 5792 for a source that stopped
    /// unexpectedly, 5791 else.
    static void ReportWriteError(std::int32_t status, QObject* owner);
    /// Shows message 5812 to the owner: the save to target could not write
    /// its new file in the working folder, for the system's reason error.
    void ReportSaveFailed(const QString& target, int error, QObject* owner) const;
    /// Shows message 5798 for a path that is a FIFO, device or socket, else
    /// 5797.
    static void ReportOpenError(const plat::File& file, const QString& path, QObject* owner);
    /// Shows the message of a working store that could not keep what a file
    /// being read holds: 5804 with the file and the store's limit when the
    /// store was full, else 5802 with the working folder and the system's
    /// reason.
    void ReportStoreFailure(QObject* owner) const;

private:
    template <class T>
    std::unique_ptr<T> LoadTyped(std::int32_t index);
    /// The status of a change of the store, after ReportChangeFailed(what)
    /// when the system refused its write.
    tFileStatus Kept(tFileStatus status, int what);
    /// Outside a read: whether the entry does not fit (HasRoomFor), after
    /// message 5805.
    [[nodiscard]] bool Refuses(const tStoreEntry& entry) const;
    /// Writes the content into the temporary file: the writer's status, or
    /// that of the failed sync or close.
    std::int32_t WriteTemporary(const QString& temporary, const QString& target, QObject* owner);
    /// Before a save over the unkept original: its copy beside it. False,
    /// after a message to the owner, when the copy could not be made; `kept`
    /// is the copy's path, or empty when none was needed.
    [[nodiscard]] bool KeepOriginal(const QString& target, QObject* owner, QString& kept);
    /// Opens the target again as the open file; false after message 5799.
    [[nodiscard]] bool Reopen(const QString& target, QObject* owner);
    /// The working file's copy: its name with the extension "bak".
    [[nodiscard]] QString BackupPath(const char* name) const;
    /// Copies the store, dictionary and state files to their "bak" names,
    /// in place of older copies; false when a copy could not be written.
    [[nodiscard]] bool BackUpWorkingFiles();
    /// What DoClose does after event 10.
    void DropContent();
    void Announce(std::int32_t code, std::int32_t index);

    tDataDictionary m_dictionary;
    std::unique_ptr<tFeatureStore> m_store;
    bool m_open = false;
    std::int32_t m_accessMode = kReadWrite;
    bool m_reading = false;
    std::uint8_t m_stateFlag = 0;
    bool m_recovered = false;
    bool m_recoveredWhole = true;
    QString m_unkeptOriginal;
    std::uint8_t m_headerMark = 0;
    QString m_path;
    QString m_workingFolder = QStringLiteral(".");
    std::unique_ptr<tRVXDiskFile> m_file;
    bool m_internal = false;
    std::int32_t m_sourceFileEntry = -1;
    const tProgramSettings& m_settings;
    bool m_closeVetoed = false;
    bool m_changeFailureShown = false;  // since the last change kept or entry offered
    std::uint64_t m_failuresSeen = 0;   // the store's failure count last looked at
    bool m_leaveForRecovery = false;    // the working files outlive the open
    tFeatureHost* m_manager;            // not owned
    CFeatureManager* m_featureManager;  // not owned; null for other hosts
    CProgress* m_progress = nullptr;    // the read under way; not owned
    std::function<tFlagpinLogPlace()> m_logPlace;
};
