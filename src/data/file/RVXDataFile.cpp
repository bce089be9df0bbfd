#include "data/file/RVXDataFile.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/ProgramSettings.h"
#include "core/values/CancelledStatus.h"
#include "data/entries/FeatureStartEntry.h"
#include "data/entries/PositionEntry.h"
#include "data/entries/PrecisionEntry.h"
#include "data/entries/PrecisionModeEntry.h"
#include "data/entries/SourceFileEntry.h"
#include "data/features/DictionaryReader.h"
#include "data/features/DictionaryWriter.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/SurveyReader.h"
#include "data/file/SurveyWriter.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXStatus.h"
#include "platform/kernel/AtomicFile.h"
#include "platform/kernel/ErrnoText.h"
#include "platform/kernel/File.h"
#include "platform/kernel/Thread.h"
#include "resources/ResourceIds.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <utility>

namespace {

constexpr int kMessageNotDataFile = 5180;
constexpr int kCaptionReading = str::kCaptionReading;
constexpr int kCaptionSaving = 5786;
constexpr int kMessageValueTooLong = str::kMessageValueTooLong;
constexpr int kMessageSaveFailed = str::kMessageSaveFailed;
constexpr int kMessageBackupFailed = str::kMessageWorkingFileFailed;
constexpr int kStringUntitled = 5789;
constexpr int kCaptionRecovering = 5790;
constexpr int kMessageReadFailed = 5791;
constexpr int kMessageDamaged = 5792;
constexpr int kMessageOpenFailed = str::kMessageOpenFailed;
constexpr int kMessageCreateFailed = 5800;
constexpr int kStringCombinedFiles = str::kTextCombinedFiles;
constexpr int kMessageStoreFailed = 5802;
constexpr int kMessageTooManyEntries = str::kMessageTooManyEntries;
constexpr int kMessageNotRegularFile = 5798;
constexpr int kMessageOriginalKept = str::kMessageOriginalKept;
constexpr int kMessageOriginalNotKept = str::kMessageOriginalNotKept;
constexpr int kMessageNotWritten = 5812;
constexpr int kMessageNotReplaced = 5813;

/// What the copy of a data file as it was before a partial recovery adds to
/// its name.
constexpr const char* kBeforeRecoverySuffix = ".before-recovery";
/// Free names are looked for this far.
constexpr int kMostBeforeRecoveryCopies = 1000;

// The state file: state byte, access mode, the path and its zero byte, then
// the header's mark bits (a file written before they were kept ends at the
// zero byte: mark 0). The longest that can be sound has a path of less than
// PATH_MAX bytes.
constexpr qint64 kStateHeaderSize = 5;
constexpr qint64 kLongestStateFile = kStateHeaderSize + PATH_MAX + 1;

/// Deletes a file; a file that is not there counts as deleted.
bool RemoveFile(const QString& path)
{
    return QFile::remove(path) || !QFile::exists(path);
}

/// Makes a new file at the path for writing, in place of any file there.
/// The new file is made exclusively, so a link put in its place is not
/// followed.
bool CreateAnew(plat::File& file, const QString& path)
{
    return RemoveFile(path)
           && file.Open(path, plat::FileAccess::Write, plat::FileShare::DenyAll,
                        plat::FileDisposition::CreateNew);
}

}  // namespace

tRVXDataFile::tRVXDataFile(const tProgramSettings& settings,
                           tFeatureHost* manager,
                           tFeatureStore::Clock now)
    : m_store(std::make_unique<tFeatureStore>(settings.GetDatabaseCacheSize(), std::move(now)))
    , m_settings(settings)
    , m_manager(manager)
    , m_featureManager(nullptr)
{}

tRVXDataFile::tRVXDataFile(const tProgramSettings& settings,
                           CFeatureManager* manager,
                           tFeatureStore::Clock now)
    : m_store(std::make_unique<tFeatureStore>(settings.GetDatabaseCacheSize(), std::move(now)))
    , m_settings(settings)
    , m_manager(manager)
    , m_featureManager(manager)
{}

tRVXDataFile::~tRVXDataFile()
{
    if (m_leaveForRecovery) {
        // Nothing more can be done about a failure: the bytes were flushed
        // when the file was left.
        static_cast<void>(m_store->Leave());
    }
}

void tRVXDataFile::Announce(std::int32_t code, std::int32_t index)
{
    Notify(code, index);
}

QString tRVXDataFile::GetWorkingPath(const char* name) const
{
    return QDir(m_workingFolder).filePath(QString::fromLatin1(name));
}

int tRVXDataFile::Open(const QString& path, QObject* owner, std::int32_t accessMode, bool internal)
{
    plat::AssertUiThread();
    if (m_featureManager == nullptr) {
        CMessage::Error(LoadResString(kMessageOpenFailed), owner).Show();
        return kFailed;
    }
    CFeatureManager& manager = *m_featureManager;
    if (m_open && Close() != kDone) {
        // A subscriber kept the open file: it stays as it is, and nothing is
        // opened.
        return kCancelled;
    }
    m_internal = internal;
    static_cast<void>(m_store->SetCommitAsYouGo(false));

    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        m_open = false;
        ReportOpenError(file->GetFile(), path, owner);
        return kFailed;
    }
    const tFileStatus created = m_store->CreateStore(GetWorkingPath(kStoreFileName));
    if (created.IsError()) {
        m_open = false;
        static_cast<void>(file->Close());
        CMessage::Error(created.GetText(), owner).Show();
        return kFailed;
    }
    m_file = std::move(file);

    CProgress progress(owner, static_cast<double>(m_file->GetLength()));
    const QString name =
        internal ? LoadResString(kStringCombinedFiles) : QFileInfo(path).fileName();
    progress.SetCaption(FormatMessage(LoadResString(kCaptionReading), {name}));

    m_stateFlag = 0;
    m_headerMark = 0;
    m_path = path;
    m_open = true;
    m_recovered = false;
    m_recoveredWhole = true;
    m_unkeptOriginal.clear();
    manager.StartNotInFeature();
    Announce(kEventOpened, -1);

    CtTimeSpan warningTime;
    m_settings.GetFlagpinWarningTime(warningTime);
    tFlagpinLog log(path, warningTime, internal,
                    m_logPlace ? m_logPlace() : tFlagpinLogPlace::FromProgram());
    CSurveyReader reader(
        *m_file, manager, &progress, &log, [this] { static_cast<void>(WriteDictionaryFile()); },
        *this);
    // The source-file entry is part of the read: it is not announced.
    m_reading = true;
    m_sourceFileEntry = reader.AddSourceFileEntry(path);
    m_progress = &progress;
    const std::int32_t status = reader.ReadAll();
    m_reading = false;
    m_progress = nullptr;
    progress.End();

    if (m_store->HasLostEntries()) {
        // Whatever the reader made of the entries the store could not keep,
        // the open fails with the reason; the data file is only read.
        ReportStoreFailure(owner);
        DoClose();
        return kFailed;
    }
    if (status < 0) {
        // The user's Cancel or No ends the open quietly; anything else is a
        // failure of the file. Either way nothing of it stays open, whatever
        // the subscribers would say.
        const bool byUser = reader.IsStoppedByUser();
        if (!byUser) {
            ReportReadError(status, owner);
        }
        DoClose();
        return byUser ? kCancelled : kFailed;
    }

    m_accessMode = kReadWrite;
    manager.FinishReading();
    m_accessMode = accessMode;
    // What is still buffered must reach the working file, or the store is
    // not whole.
    if (m_store->SetCommitAsYouGo(true).IsError() || m_store->HasLostEntries()) {
        ReportStoreFailure(owner);
        DoClose();
        return kFailed;
    }
    static_cast<void>(m_store->SetModified(false));
    Announce(kEventRead, -1);
    WriteStateFile();
    log.Finish();
    Announce(kEventSettled, -1);
    if (internal) {
        static_cast<void>(m_file->Close());
    }
    return kDone;
}

int tRVXDataFile::Close()
{
    if (!QueryClose()) {
        return kCancelled;
    }
    DoClose();
    return kDone;
}

void tRVXDataFile::DoClose()
{
    Announce(kEventClosing, -1);
    DropContent();
}

void tRVXDataFile::LeaveForRecovery()
{
    plat::AssertUiThread();
    if (!m_open) {
        return;
    }
    m_leaveForRecovery = true;
    // A failure leaves what reached the disk, as a crash would.
    static_cast<void>(m_store->Flush());
}

void tRVXDataFile::DropContent()
{
    m_open = false;
    m_accessMode = kReadWrite;
    Announce(kEventDropped, -1);
    if (m_file) {
        static_cast<void>(m_file->Close());
        m_file.reset();
    }
    const bool leave = std::exchange(m_leaveForRecovery, false);
    static_cast<void>(leave ? m_store->Leave() : m_store->Close());
    m_dictionary.Clear();
    if (m_featureManager != nullptr) {
        m_featureManager->CloseAll();
    }
    if (!leave) {
        static_cast<void>(RemoveWorkingFiles());
    }
    m_path.clear();
    m_unkeptOriginal.clear();
    m_internal = false;
    m_sourceFileEntry = -1;
    Announce(kEventSettled, -1);
}

QString tRVXDataFile::BeforeRecoveryPath(const QString& path)
{
    const QString base = path + QLatin1String(kBeforeRecoverySuffix);
    QString candidate = base;
    for (int n = 2; n <= kMostBeforeRecoveryCopies && QFileInfo(candidate).exists(); ++n) {
        candidate = base + QStringLiteral("-%1").arg(n);
    }
    return candidate;
}

bool tRVXDataFile::KeepOriginal(const QString& target, QObject* owner, QString& kept)
{
    kept.clear();
    if (m_unkeptOriginal.isEmpty()) {
        return true;
    }
    const QFileInfo original(m_unkeptOriginal);
    const QFileInfo replaced(target);
    if (!original.exists() || !replaced.exists()
        || original.canonicalFilePath() != replaced.canonicalFilePath()) {
        // This save replaces another file; the original stays as it is.
        return true;
    }
    const QString copy = BeforeRecoveryPath(m_unkeptOriginal);
    QString error;
    if (QFileInfo(copy).exists() || !plat::CopyFileAtomically(m_unkeptOriginal, copy, error)) {
        CMessage::Error(
            FormatMessage(LoadResString(kMessageOriginalNotKept), {m_unkeptOriginal, copy, error}),
            owner)
            .Show();
        return false;
    }
    m_unkeptOriginal.clear();
    kept = copy;
    return true;
}

int tRVXDataFile::Save(const QString& target, QObject* owner)
{
    plat::AssertUiThread();
    // What a partial recovery would replace is copied before anything else.
    QString kept;
    if (!KeepOriginal(target, owner, kept)) {
        return kFailed;
    }
    Announce(kEventSaving, -1);
    if (m_file) {
        static_cast<void>(m_file->Close());
        m_file.reset();
    }
    const QString temporary = GetWorkingPath(kSaveFileName);
    static_cast<void>(RemoveFile(temporary));
    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(temporary, plat::FileAccess::ReadWrite, plat::FileShare::DenyAll,
                    plat::FileDisposition::CreateNew)) {
        ReportSaveFailed(target, file->GetFile().LastError(), owner);
        // The target stays as it was; it is the open file again.
        static_cast<void>(Reopen(target, owner));
        return kFailed;
    }

    std::int32_t status = 0;
    {
        const tDataDictionary& dictionary = m_dictionary;
        const double total = static_cast<double>(m_store->GetEntryCount())
                             + dictionary.GetFeatureTypeCount() + dictionary.GetAttributeCount()
                             + dictionary.GetValueCount();
        CProgress progress(owner, total);
        progress.SetCaption(FormatMessage(LoadResString(kCaptionSaving), {target}));
        CSurveyWriter writer(*file, *this, m_store->GetEntryCount(), &progress);
        status = writer.Run();
        progress.End();
    }
    // The new file counts only once all of it is on the disk.
    const bool synced = file->SyncData();
    const bool closed = file->Close();
    if (status >= 0 && (!synced || !closed)) {
        status = rvx::kStatusBodyWrite;
    }
    // The system's reason when the new file was refused (a full disk).
    const int writeError = file->GetFile().LastError();
    file.reset();

    int answer = kDone;
    if (status < 0) {
        if (status == kCancelledStatus || status == tRecordPump::kStatusSourceStopped) {
            answer = kCancelled;
        } else if (writeError != 0) {
            ReportSaveFailed(target, writeError, owner);
            answer = kFailed;
        } else {
            ReportWriteError(status, owner);
            answer = kFailed;
        }
    } else if (QString error; plat::MoveFileAtomically(temporary, target, error)) {
        RenameSourceFile(target);
        static_cast<void>(m_store->SetModified(false));
        m_path = target;
        WriteStateFile();
        Announce(kEventSettled, -1);
    } else {
        // The target keeps its bytes, and the store its changes.
        CMessage::Error(FormatMessage(LoadResString(kMessageNotReplaced),
                                      {QDir::toNativeSeparators(target),
                                       plat::ErrnoText(plat::LastAtomicFileError())}),
                        owner)
            .Show();
        answer = kFailed;
    }
    static_cast<void>(RemoveFile(temporary));
    if (!Reopen(m_path, owner)) {
        return kFailed;
    }
    if (answer == kDone && !kept.isEmpty()) {
        CMessage::Information(FormatMessage(LoadResString(kMessageOriginalKept), {kept}), owner)
            .Show();
    }
    return answer;
}

bool tRVXDataFile::Reopen(const QString& target, QObject* owner)
{
    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(target, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        CMessage::Error(LoadResString(kMessageSaveFailed), owner).Show();
        return false;
    }
    m_file = std::move(file);
    return true;
}

int tRVXDataFile::SaveAndClose(const QString& target, QObject* owner)
{
    Announce(kEventClosing, -1);
    const int answer = Save(target, owner);
    if (answer == kDone) {
        DropContent();
    } else {
        Announce(kEventCloseVetoed, -1);
    }
    return answer;
}

void tRVXDataFile::RenameSourceFile(const QString& path)
{
    if (!IsEntryIndex(m_sourceFileEntry)) {
        return;
    }
    std::unique_ptr<tStoreEntry> entry;
    if (LoadEntry(m_sourceFileEntry, entry).IsError() || !entry) {
        return;
    }
    auto* source = dynamic_cast<tSourceFileEntry*>(entry.get());
    if (source != nullptr && source->SetName(QFileInfo(path).fileName().toLatin1().toStdString())) {
        static_cast<void>(UpdateEntry(*source));
    }
}

bool tRVXDataFile::Recover(const QString& path,
                           std::uint8_t stateFlag,
                           std::int32_t accessMode,
                           QObject* owner)
{
    plat::AssertUiThread();
    if (m_featureManager == nullptr) {
        return false;
    }
    if (path.compare(LoadResString(kStringUntitled), Qt::CaseInsensitive) == 0) {
        plat::File created;
        if (!created.Open(path, plat::FileAccess::ReadWrite, plat::FileShare::DenyNone,
                          plat::FileDisposition::CreateNew)) {
            CMessage::Error(LoadResString(kMessageCreateFailed), owner).Show();
            return false;
        }
        static_cast<void>(created.Close());
    }
    auto file = std::make_unique<tRVXDiskFile>();
    if (!file->Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
        m_open = false;
        ReportOpenError(file->GetFile(), path, owner);
        return false;
    }
    // The recovery rebuilds the store from its working file and may cut a
    // damaged end off it: the files as the crash left them are copied
    // first, and the recovery runs only when the copies are whole.
    if (!BackUpWorkingFiles()) {
        static_cast<void>(file->Close());
        CMessage::Error(LoadResString(kMessageBackupFailed), owner).Show();
        return false;
    }
    m_file = std::move(file);
    const QString marker = GetWorkingPath(kMarkerFileName);
    {
        plat::File made;
        static_cast<void>(made.Open(marker, plat::FileAccess::Write, plat::FileShare::DenyNone,
                                    plat::FileDisposition::CreateAlways));
        static_cast<void>(made.Close());
    }

    static_cast<void>(m_store->SetCommitAsYouGo(false));
    m_open = true;
    m_stateFlag = stateFlag;
    m_headerMark = ReadStateHeaderMark();
    m_accessMode = kReadWrite;
    m_recovered = true;
    m_featureManager->StartNotInFeature();
    Announce(kEventOpened, -1);

    {
        tRVXDiskFile dictionaryFile;
        if (dictionaryFile.Open(GetWorkingPath(kDictionaryFileName), plat::FileAccess::Read,
                                plat::FileShare::DenyWrite)) {
            tDictionaryReader reader(dictionaryFile, m_dictionary, nullptr, true);
            static_cast<void>(reader.ReadAll());
        }
    }
    Announce(kEventDictionary, -1);

    const QString store = GetWorkingPath(kStoreFileName);
    {
        CProgress progress(owner, static_cast<double>(QFileInfo(store).size()));
        progress.SetCaption(FormatMessage(LoadResString(kCaptionRecovering), {path}));
        progress.DisableCancel();
        m_reading = true;
        // A damaged entry ends what is recovered; the copies made above keep
        // the rest.
        m_recoveredWhole = !m_store->RecoverStore(store, &progress).IsError();
        m_reading = false;
    }
    // What was lost lives on only in the data file: no save replaces it
    // without keeping a copy.
    m_unkeptOriginal = m_recoveredWhole ? QString() : path;

    m_accessMode = accessMode;
    static_cast<void>(m_store->SetCommitAsYouGo(true));
    // A capture the program ended in was nothing the user kept: it goes as
    // its Cancel would have let it go.
    m_featureManager->ReopenUnfinished();
    m_featureManager->FinishReading();
    Announce(kEventRead, -1);
    m_path = path;
    Announce(kEventSettled, -1);
    static_cast<void>(RemoveFile(marker));
    return true;
}

bool tRVXDataFile::QueryClose()
{
    m_closeVetoed = false;
    Announce(kEventCloseRequested, -1);
    return !m_closeVetoed;
}

void tRVXDataFile::CancelClose()
{
    if (!m_closeVetoed) {
        m_closeVetoed = true;
        Announce(kEventCloseVetoed, -1);
    }
}

bool tRVXDataFile::WriteDictionaryFile()
{
    const QString path = GetWorkingPath(kDictionaryFileName);
    plat::File file;
    bool written = CreateAnew(file, path);
    if (written) {
        tRVXDiskFile sink(std::move(file));
        tDictionaryWriter writer(sink, m_dictionary);
        written = writer.Run() == 0;
        written = sink.Close() && written;
        if (!written) {
            // A partial dictionary must not pass for one a recovery can use.
            static_cast<void>(RemoveFile(path));
        }
    }
    Announce(kEventDictionary, -1);
    return written;
}

void tRVXDataFile::MarkCaptureFile()
{
    plat::AssertUiThread();
    if (!m_open || m_stateFlag != 0) {
        return;
    }
    m_stateFlag = 1;
    WriteStateFile();
}

void tRVXDataFile::WriteStateFile()
{
    const QString path = GetWorkingPath(kStateFileName);
    QByteArray bytes;
    bytes.append(static_cast<char>(m_stateFlag));
    const auto mode = static_cast<std::uint32_t>(m_accessMode);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(static_cast<char>((mode >> shift) & 0xffU));
    }
    bytes.append(m_path.toUtf8());
    bytes.append('\0');
    bytes.append(static_cast<char>(m_headerMark));
    plat::File file;
    if (!CreateAnew(file, path)) {
        return;
    }
    const bool written = file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!file.Close() || !written) {
        // A state file cut short would name a wrong path.
        static_cast<void>(RemoveFile(path));
    }
}

bool tRVXDataFile::FindRecoverable(QString& path,
                                   std::uint8_t& stateFlag,
                                   std::int32_t& accessMode,
                                   bool& markerExists) const
{
    markerExists = QFile::exists(GetWorkingPath(kMarkerFileName));
    const QString dictionary = GetWorkingPath(kDictionaryFileName);
    if (!tFeatureStore::IsWorkingFile(GetWorkingPath(kStoreFileName))
        || !QFile::exists(dictionary)) {
        return false;
    }
    if (QFileInfo(dictionary).size() <= kSmallestDictionaryFile) {
        return false;
    }
    const QByteArray bytes = ReadStateFile();
    const qsizetype end = bytes.indexOf('\0', kStateHeaderSize);
    // A path needs its zero byte and at least one character, and is shorter
    // than PATH_MAX.
    if (bytes.size() < kStateHeaderSize || end <= kStateHeaderSize
        || end - kStateHeaderSize >= PATH_MAX) {
        return false;
    }
    std::uint32_t mode = 0;
    for (int i = 0; i < 4; ++i) {
        mode |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[1 + i])) << (8 * i);
    }
    if (mode == 0) {
        return false;
    }
    stateFlag = static_cast<std::uint8_t>(bytes[0]);
    accessMode = static_cast<std::int32_t>(mode);
    path = QString::fromUtf8(bytes.constData() + kStateHeaderSize, end - kStateHeaderSize);
    return true;
}

QByteArray tRVXDataFile::ReadStateFile() const
{
    plat::File file;
    if (!file.Open(GetWorkingPath(kStateFileName), plat::FileAccess::Read,
                   plat::FileShare::DenyWrite)) {
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(kLongestStateFile), '\0');
    std::size_t done = 0;
    if (!file.Read(bytes.data(), static_cast<std::size_t>(bytes.size()), done)) {
        return {};
    }
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

std::uint8_t tRVXDataFile::ReadStateHeaderMark() const
{
    const QByteArray bytes = ReadStateFile();
    const qsizetype end = bytes.indexOf('\0', kStateHeaderSize);
    return end > kStateHeaderSize && end + 1 < bytes.size()
               ? static_cast<std::uint8_t>(bytes[end + 1])
               : 0;
}

bool tRVXDataFile::KeepWorkingFiles()
{
    // Copies made before the interrupted recovery began are what the crash
    // left; the working files may have been cut by that recovery since.
    static_cast<void>(RemoveFile(GetWorkingPath(kMarkerFileName)));
    for (const char* name : {kStoreFileName, kDictionaryFileName, kStateFileName}) {
        const QString copy = BackupPath(name);
        if (!QFile::exists(copy)) {
            static_cast<void>(QFile::copy(GetWorkingPath(name), copy));
        }
    }
    return true;
}

QString tRVXDataFile::BackupPath(const char* name) const
{
    QString copy = GetWorkingPath(name);
    copy.replace(copy.size() - 3, 3, QStringLiteral("bak"));
    return copy;
}

bool tRVXDataFile::BackUpWorkingFiles()
{
    for (const char* name : {kStoreFileName, kDictionaryFileName, kStateFileName}) {
        const QString copy = BackupPath(name);
        static_cast<void>(RemoveFile(copy));
        QString error;
        if (QFile::exists(GetWorkingPath(name))
            && !plat::CopyFileAtomically(GetWorkingPath(name), copy, error)) {
            return false;
        }
    }
    return true;
}

bool tRVXDataFile::RemoveWorkingFiles()
{
    bool removed = RemoveFile(GetWorkingPath(kCombinedFileName));
    for (const char* name :
         {kMarkerFileName, kStoreFileName, kDictionaryFileName, kStateFileName}) {
        removed = RemoveFile(GetWorkingPath(name)) && removed;
    }
    return removed;
}

void tRVXDataFile::ReportReadError(std::int32_t status, QObject* owner)
{
    int message = kMessageReadFailed;
    switch (status) {
    case rvx::kStatusBodyRead:
    case rvx::kStatusBadRecord:
    case rvx::MakeStatus(0x8116006bU):
    case rvx::kStatusListTooLong:
    case rvx::kStatusBodyTooLong:
        message = kMessageDamaged;
        break;
    case rvx::kStatusBadFirstRecord:
        message = kMessageNotDataFile;
        break;
    default:
        break;
    }
    CMessage::Error(LoadResString(message), owner).Show();
}

void tRVXDataFile::ReportOpenError(const plat::File& file, const QString& path, QObject* owner)
{
    // A FIFO or device is no data file, and "may not exist" would mislead.
    const QString text =
        file.IsNotRegularFile()
            ? FormatMessage(LoadResString(kMessageNotRegularFile), {QDir::toNativeSeparators(path)})
            : LoadResString(kMessageOpenFailed);
    CMessage::Error(text, owner).Show();
}

void tRVXDataFile::ReportStoreFailure(QObject* owner) const
{
    const int error = m_store->GetSystemError();
    const QStringList values = m_store->IsOverfull()
                                   ? QStringList{m_internal ? LoadResString(kStringCombinedFiles)
                                                            : QDir::toNativeSeparators(m_path),
                                                 QString::number(m_store->GetEntryLimit())}
                                   : QStringList{QDir::toNativeSeparators(m_workingFolder),
                                                 plat::ErrnoText(error != 0 ? error : EIO)};
    const int message = m_store->IsOverfull() ? kMessageTooManyEntries : kMessageStoreFailed;
    CMessage::Error(FormatMessage(LoadResString(message), values), owner).Show();
}

void tRVXDataFile::ReportSaveFailed(const QString& target, int error, QObject* owner) const
{
    CMessage::Error(
        FormatMessage(LoadResString(kMessageNotWritten),
                      {QDir::toNativeSeparators(target), QDir::toNativeSeparators(m_workingFolder),
                       plat::ErrnoText(error != 0 ? error : EIO)}),
        owner)
        .Show();
}

void tRVXDataFile::ReportWriteError(std::int32_t status, QObject* owner)
{
    int message = kMessageReadFailed;
    switch (static_cast<std::uint32_t>(status)) {
    case 0x81060004U:
    case 0x81060006U:
    case 0x8106000aU:
        message = kMessageDamaged;
        break;
    case 0x8116006eU:
        message = kMessageValueTooLong;
        break;
    default:
        break;
    }
    CMessage::Error(LoadResString(message), owner).Show();
}
