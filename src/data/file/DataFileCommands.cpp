/*
 * Carries out the user's commands on the data file: opening, combining, saving, saving under
 * another name and recovering after an unfinished session. A command that replaces the open file
 * first goes through QuerySaveChanges, which saves, closes or stops it. Several chosen files are
 * compared, combined into one file in the data folder and opened from there read-only. The
 * manager's count of deleted features decides whether a save needs a question, and is cleared once
 * a save has succeeded or been declined. The progress window is shared with the library's callback
 * through a member that is set only while a library call runs.
 */
#include "data/file/DataFileCommands.h"

#include "core/files/FileLocations.h"
#include "core/files/SelectedFiles.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/Progress.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "core/text/TextHelpers.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/TypedFeature.h"
#include "data/file/DataFileLibrary.h"
#include "data/file/RVXDataFile.h"
#include "data/rvx/RVXDiskFile.h"
#include "data/rvx/RVXFileHeaderRecord.h"
#include "data/rvx/RVXHeaderRecordReader.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WaitCursor.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int kMessageSaveFailed = str::kMessageNotSaved;
constexpr int kQuestionSaveChanges = 5380;
constexpr int kTextDeletedFeatures = 5381;
constexpr int kTextOneFeature = 5382;
constexpr int kTextSeveralFeatures = 5383;
constexpr int kTextGoOn = str::kQuestionGoOn;
constexpr int kMessageKeptWorkingFiles = str::kMessageKeptWorkingFiles;
constexpr int kMessageRecovered = str::kMessageRecovered;
constexpr int kMessagePartlyRecovered = str::kMessagePartlyRecovered;
constexpr int kTextPartlyRecoveredSave = str::kTextPartlyRecoveredSave;
constexpr int kQuestionLongSpan = str::kQuestionLongSpan;
constexpr int kTextOneWeek = str::kTextOneWeek;

// 7 days of 86,400 seconds.
constexpr std::int64_t kSecondsPerWeek = 604800;

bool Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

}  // namespace

tDataFileCommands::tDataFileCommands(QObject* owner, CFeatureManager& manager)
    : m_owner(owner)
    , m_manager(manager)
    , m_dataFile(manager.GetDataFile())
{}

QString tDataFileCommands::GetDataDirectory() const
{
    return GetCommonSettings().GetFileLocations().GetDataDirectory();
}

QString tDataFileCommands::GetProjectDirectory() const
{
    return GetCommonSettings().GetProjectList().GetProjectDirectory();
}

void tDataFileCommands::SaveFileLocations()
{
    static_cast<void>(GetCommonSettings().GetFileLocations().Save(GetRegistry()));
}

// Meant to run before a file is opened. Nothing is said when there is nothing to recover or when
// Recover itself fails.
void tDataFileCommands::CheckForRecovery()
{
    // Has to come first, as the search for a recoverable file depends on the working folder.
    m_dataFile.SetWorkingFolder(GetDataDirectory());
    QString path;
    std::uint8_t stateFlag = 0;
    std::int32_t accessMode = 0;
    bool markerExists = false;
    if (!m_dataFile.FindRecoverable(path, stateFlag, accessMode, markerExists)) {
        return;
    }
    // With the marker present no recovery is tried: the working files are kept as copies and the
    // user is told where they are.
    if (markerExists) {
        static_cast<void>(m_dataFile.KeepWorkingFiles());
        const QString copies = QDir(GetDataDirectory()).filePath(QStringLiteral("wdvel~*.bak"));
        CMessage::Information(
            FormatMessage(LoadResString(kMessageKeptWorkingFiles), {path, copies}), m_owner)
            .Show();
        return;
    }
    if (m_dataFile.Recover(path, stateFlag, accessMode, m_owner)) {
        // Set for a partial recovery as well; only the message tells the two apart.
        m_recovered = true;
        if (m_dataFile.IsRecoveredWhole()) {
            CMessage::Information(FormatMessage(LoadResString(kMessageRecovered), {path}), m_owner)
                .Show();
        } else {
            const QString copies = QDir(GetDataDirectory()).filePath(QStringLiteral("wdvel~*.bak"));
            CMessage::Warning(FormatMessage(LoadResString(kMessagePartlyRecovered), {path, copies}),
                              m_owner)
                .Show();
        }
    }
}

// Returns the button pressed. The text opens with the number of deleted features, if there are
// any, and the mode decides which question follows.
int tDataFileCommands::AskSaveChanges(bool withCancel, int mode)
{
    QString text;
    const std::int32_t deleted = m_manager.GetDeletedCount();
    if (deleted >= 1) {
        text = FormatMessage(LoadResString(kTextDeletedFeatures), {QString::number(deleted)})
               + LoadResString(deleted == 1 ? kTextOneFeature : kTextSeveralFeatures);
    }
    // After a recovery that lost part of the file, saving over the data file
    // is not the obvious answer: the question says what is lost and where
    // the file as it was goes, and Enter answers No.
    const QString& unkept = m_dataFile.GetUnkeptOriginal();
    const bool partial = mode == kModeSave && !unkept.isEmpty();
    if (mode == kModeGoOn) {
        text += LoadResString(kTextGoOn);
    } else if (mode == kModeSave) {
        const QString path = m_dataFile.GetPathName();
        // The file name and path are filled into the joined text, so the sentence on deleted
        // features has to be complete, its own number included, by now.
        text = FormatMessage(text + LoadResString(kQuestionSaveChanges),
                             {QFileInfo(path).fileName(), path});
        if (partial) {
            text += FormatMessage(
                LoadResString(kTextPartlyRecoveredSave),
                {QFileInfo(path).fileName(), tRVXDataFile::BeforeRecoveryPath(unkept)});
        }
    }
    CMessage question = CMessage::Question(text, m_owner, withCancel);
    if (partial) {
        question.SetDefaultButton(plat::IDNO);
    }
    return question.Show();
}

// A file opened read-only never counts as having changes to save, even when its store was
// modified.
bool tDataFileCommands::HasChangesToSave() const
{
    return m_dataFile.GetFeatureStore().IsModified()
           && m_dataFile.GetAccessMode() != tRVXDataFile::kReadOnly;
}

// True means the caller may go on. With closeFile the file is closed by then; without it the file
// stays open, also after the answer No.
bool tDataFileCommands::QuerySaveChanges(bool closeFile)
{
    if (!m_dataFile.IsOpen()) {
        return true;
    }
    // Asked before the user is troubled with a question, because a refusal here ends the command
    // anyway.
    if (closeFile && !m_dataFile.QueryClose()) {
        return false;
    }
    if (!HasChangesToSave()) {
        if (closeFile) {
            m_dataFile.DoClose();
        }
        return true;
    }
    switch (AskSaveChanges(true, kModeSave)) {
    case plat::IDCANCEL:
        if (closeFile) {
            // Takes back the close that QueryClose began, so that the file stays in use.
            m_dataFile.CancelClose();
        }
        return false;
    case plat::IDYES: {
        const QString path = m_dataFile.GetPathName();
        const int saved =
            closeFile ? m_dataFile.SaveAndClose(path, m_owner) : m_dataFile.Save(path, m_owner);
        // Cancelled and failed both keep the caller from going on; they differ only in the
        // message.
        if (saved == tRVXDataFile::kCancelled) {
            // The user's own Cancel needs no message.
            return false;
        }
        if (saved != tRVXDataFile::kDone) {
            CMessage::Error(LoadResString(kMessageSaveFailed), m_owner).Show();
            return false;
        }
        break;
    }
    case plat::IDNO:
        if (closeFile) {
            m_dataFile.DoClose();
        }
        break;
    default:
        return false;
    }
    // Reached after a successful save and after No: in both cases the deletions have been dealt
    // with and must not be asked about again.
    m_manager.ClearDeletedCount();
    return true;
}

// Ends the session without a question: unsaved changes are neither written to the data file nor
// thrown away, but left for a recovery.
void tDataFileCommands::EndUnattended()
{
    if (!m_dataFile.IsOpen()) {
        return;
    }
    if (HasChangesToSave()) {
        m_dataFile.LeaveForRecovery();
    } else {
        m_dataFile.DoClose();
    }
}

bool tDataFileCommands::OpenCommand()
{
    tDataFileDialogs& dialogs = plat::Services::Get<tDataFileDialogs>();
    tFileLocations& locations = GetCommonSettings().GetFileLocations();
    locations.Load(GetRegistry());
    const QString lastFolder = locations.GetLastDataFolder();
    QString initialFolder;
    QStringList recentPaths;
    // The stored value may be a folder, a file or something that no longer exists; the last case
    // falls back to the project folder.
    if (lastFolder.isEmpty() || !QFileInfo::exists(lastFolder)) {
        initialFolder = GetProjectDirectory();
    } else if (QFileInfo(lastFolder).isDir()) {
        initialFolder = lastFolder;
    } else {
        // The last data file itself: it is offered again, in its folder.
        QStringList names;
        static_cast<void>(locations.GetLastDataFiles().GetNames(names));
        for (const QString& name : names) {
            recentPaths << QDir(lastFolder).filePath(name);
        }
        // The stored file itself is offered when the list of names is empty.
        if (recentPaths.isEmpty()) {
            recentPaths << lastFolder;
        }
        initialFolder = QFileInfo(lastFolder).absolutePath();
    }

    tDataFileDialogs::tOpenChoice choice;
    if (!dialogs.ChooseFilesToOpen(m_owner, initialFolder, recentPaths, choice)
        || choice.paths.isEmpty()) {
        return false;
    }
    // Asked only after the choice, so that leaving the dialog does not touch the open file.
    if (!QuerySaveChanges(true)) {
        return false;
    }
    if (choice.paths.size() > 1) {
        if (!CombineFiles(choice.paths)) {
            return false;
        }
        tSelectedFiles files;
        files.SetFiles(choice.paths);
        // Reached only when combining worked, so a failed attempt leaves the remembered files as
        // they were.
        locations.SetLastDataFileList(files);
        SaveFileLocations();
        return true;
    }
    const int opened = m_dataFile.Open(
        choice.paths.front(), m_owner,
        choice.readOnly ? tRVXDataFile::kReadOnly : tRVXDataFile::kReadWrite, false);
    // A single file is remembered even if it could not be opened; only the return value tells the
    // difference.
    locations.SetLastDataFiles(choice.paths.front());
    SaveFileLocations();
    return opened == tRVXDataFile::kDone;
}

// False means only that the user kept the current file. A missing path gives a beep and true, and
// the result of the opening is not passed on.
bool tDataFileCommands::OpenPath(const QString& path)
{
    if (!Exists(path)) {
        plat::MessageBeep(plat::MB_OK);
        return true;
    }
    if (!QuerySaveChanges(true)) {
        return false;
    }
    GetCommonSettings().GetFileLocations().SetLastDataFiles(path);
    static_cast<void>(m_dataFile.Open(path, m_owner, tRVXDataFile::kReadWrite, false));
    SaveFileLocations();
    return true;
}

bool tDataFileCommands::OpenDroppedFiles(const QStringList& paths)
{
    // One missing path turns down the whole drop. The test for an empty list is needed because
    // all_of is true for one, and front() below needs an element.
    if (paths.isEmpty() || !std::all_of(paths.begin(), paths.end(), Exists)) {
        plat::MessageBeep(plat::MB_OK);
        return false;
    }
    if (!QuerySaveChanges(true)) {
        return false;
    }
    if (paths.size() > 1) {
        if (!CombineFiles(paths)) {
            return false;
        }
    } else if (m_dataFile.Open(paths.front(), m_owner, tRVXDataFile::kReadWrite, false)
               != tRVXDataFile::kDone) {
        return false;
    }
    // One file is stored through the list as well. Unlike in OpenCommand, nothing is stored when
    // the opening fails.
    tSelectedFiles files;
    files.SetFiles(paths);
    GetCommonSettings().GetFileLocations().SetLastDataFileList(files);
    SaveFileLocations();
    return true;
}

bool tDataFileCommands::SaveCommand()
{
    // Without deleted features the save goes ahead unasked. The question has no Cancel button, and
    // any answer but Yes stops the save.
    if (m_manager.GetDeletedCount() >= 1 && AskSaveChanges(false, kModeSave) != plat::IDYES) {
        return false;
    }
    if (m_dataFile.Save(m_dataFile.GetPathName(), m_owner) != tRVXDataFile::kDone) {
        return false;
    }
    m_manager.ClearDeletedCount();
    return true;
}

// Deletes the features whose type is not shown and returns their entry indexes, so that a failed
// save can bring back exactly these.
std::vector<std::int32_t> tDataFileCommands::DeleteHiddenFeatures(const tShownFeatureTypes& shown)
{
    const plat::WaitCursor wait;
    std::vector<std::int32_t> deleted;
    tFeatureIterator features(m_manager);
    for (tFeature* feature = features.First(); feature != nullptr; feature = features.Next()) {
        auto* typed = dynamic_cast<tTypedFeature*>(feature);
        // Features already deleted are passed over; in the list they would be restored along with
        // the others, against the user's wish.
        if (typed == nullptr || typed->IsDeleted()) {
            continue;
        }
        const tDictionaryFeatureType* type = typed->GetDictionaryFeature();
        // A feature whose type the dictionary does not know cannot be hidden, so it is kept.
        if (type != nullptr && !shown.IsTypeShown(type->GetIndex())) {
            m_manager.DeleteFeature(*typed);
            deleted.push_back(typed->GetEntryIndex());
        }
    }
    return deleted;
}

void tDataFileCommands::UndeleteFeatures(const std::vector<std::int32_t>& features)
{
    for (const std::int32_t index : features) {
        tFeature* feature = m_manager.GetFeature(index);
        if (feature != nullptr) {
            m_manager.UndeleteFeature(*feature);
            // Gives back what GetFeature handed out. An index that yields no feature is skipped.
            m_manager.ReleaseFeature(feature);
        }
    }
}

bool tDataFileCommands::SaveAsCommand()
{
    if (!m_dataFile.IsOpen()) {
        return false;
    }
    tDataFileDialogs& dialogs = plat::Services::Get<tDataFileDialogs>();
    if (m_manager.GetDeletedCount() > 0 && AskSaveChanges(false, kModeGoOn) != plat::IDYES) {
        return false;
    }
    tFileLocations& locations = GetCommonSettings().GetFileLocations();
    locations.Load(GetRegistry());
    // The last data folder; a file named there instead (an open from the
    // command line keeps the file) gives its folder.
    const QString lastFolder = locations.GetLastDataFolder();
    // The project folder stands unless something better is found: the last folder, the folder of
    // the last file, or the parent of a path that is gone. If /data/jobs/a was removed but
    // /data/jobs exists, the dialog starts in /data/jobs.
    QString folder = GetProjectDirectory();
    if (QFileInfo(lastFolder).isDir()) {
        folder = lastFolder;
    } else if (QFileInfo(lastFolder).isFile()) {
        folder = QFileInfo(lastFolder).absolutePath();
    } else if (const QString parent = GetFolderOfPath(lastFolder); QFileInfo(parent).isDir()) {
        folder = parent;
    }
    // Find may give null, where no filter exists; the dialog is told so, and the option is then
    // ignored below.
    const auto* shown = plat::Services::Find<tShownFeatureTypes>();
    tDataFileDialogs::tSaveChoice choice;
    if (!dialogs.ChooseSaveAsFile(m_owner, folder, shown != nullptr, choice)
        || choice.path.isEmpty()) {
        return false;
    }
    std::vector<std::int32_t> hidden;
    if (choice.option && shown != nullptr) {
        hidden = DeleteHiddenFeatures(*shown);
    }
    // Remembered because a file opened read-only has to be switched to read-write for the save. A
    // failure puts the old mode back; after a success the file stays read-write.
    const std::int32_t accessMode = m_dataFile.GetAccessMode();
    m_dataFile.SetAccessMode(tRVXDataFile::kReadWrite);
    if (m_dataFile.Save(choice.path, m_owner) != tRVXDataFile::kDone) {
        m_dataFile.SetAccessMode(accessMode);
        // The features left out stay in the open file.
        UndeleteFeatures(hidden);
        return false;
    }
    locations.SetLastDataFiles(choice.path);
    SaveFileLocations();
    m_manager.ClearDeletedCount();
    return true;
}

// Called by the library during a long run; the context is the object that started it. Without a
// progress window the call only clears the cancel flag, so the run goes on.
void tDataFileCommands::OnLibraryProgress(std::int32_t* cancel,
                                          std::int16_t percent,
                                          const char* caption,
                                          void* context)
{
    *cancel = 0;
    auto* self = static_cast<tDataFileCommands*>(context);
    if (self->m_progress == nullptr) {
        return;
    }
    if (self->m_progress->IsCancelled()) {
        *cancel = 1;
        return;
    }
    const QString text = QString::fromUtf8(caption != nullptr ? caption : "");
    // The caption comes with each call, so the window is given it only when it changes.
    if (text != self->m_progress->GetCaption()) {
        self->m_progress->SetCaption(text);
    }
    self->m_progress->SetPosition(percent);
}

// Returns flags, not a verdict: whether the dictionaries differ and whether the files span more
// than a week. Fewer than two files have nothing to compare and give 0.
int tDataFileCommands::CompareFiles(const QStringList& paths)
{
    if (paths.size() < 2) {
        return 0;
    }
    // Owns the path array the library reads, so it has to live through the call.
    const datafiles::tPathList list(paths);
    int flags = 0;
    {
        CProgress progress(m_owner, 100.0);
        m_progress = &progress;
        char result[datafiles::kErrorTextSize] = {};
        const std::uint16_t bits =
            DoCompareDD(list.GetPaths(), list.GetCount(), result, &OnLibraryProgress, this);
        // Reset before the window goes out of scope, so that the callback cannot reach a destroyed
        // object.
        m_progress = nullptr;
        progress.End();
        if ((bits & datafiles::kDictionariesDiffer) != 0) {
            flags |= kDictionariesDiffer;
        }
    }
    // Starting from the opposite extremes lets the first header set both ends. If no header is
    // read, start stays above end and the test below stops there, before a subtraction that would
    // overflow.
    std::int64_t start = std::numeric_limits<std::int64_t>::max();
    std::int64_t end = std::numeric_limits<std::int64_t>::min();
    for (const QString& path : paths) {
        tRVXDiskFile file;
        if (!file.Open(path, plat::FileAccess::Read, plat::FileShare::DenyWrite)) {
            // A file that cannot be opened just does not count towards the span.
            continue;
        }
        tRVXHeaderRecordReader reader(file, false, true);
        static_cast<void>(reader.ReadAll());
        if (const auto* header =
                dynamic_cast<const tRVXFileHeaderRecord*>(reader.GetFileHeader())) {
            start = std::min<std::int64_t>(start, header->GetStartTime());
            end = std::max<std::int64_t>(end, header->GetEndTime());
        }
    }
    // Exactly 604,800 seconds is still a week; 604,801 sets the flag.
    if (start <= end && end - start > kSecondsPerWeek) {
        flags |= kLongerThanAWeek;
    }
    return flags;
}

// The callers close the open file first. That matters because the output has a fixed name, and the
// open file may be the result of an earlier combination.
bool tDataFileCommands::CombineFiles(const QStringList& paths)
{
    const plat::WaitCursor wait;
    if (paths.size() > datafiles::kMaxFiles) {
        return false;
    }
    const int flags = CompareFiles(paths);
    if ((flags & kLongerThanAWeek) != 0
        && CMessage::WarningQuestion(
               FormatMessage(LoadResString(kQuestionLongSpan), {LoadResString(kTextOneWeek)}),
               m_owner)
                   .Show()
               != plat::IDYES) {
        return false;
    }
    const QString output =
        QDir(GetDataDirectory()).filePath(QString::fromLatin1(tRVXDataFile::kCombinedFileName));
    // Equal dictionaries make a merge needless, so 1 asks for the first file's alone; 0 asks for
    // all of them to be merged.
    const std::uint8_t firstDictionary = (flags & kDictionariesDiffer) != 0 ? 0 : 1;
    const datafiles::tPathList list(paths);
    char error[datafiles::kErrorTextSize] = {};
    std::uint16_t result = 0;
    {
        CProgress progress(m_owner, 100.0);
        m_progress = &progress;
        // The temporary UTF-8 copy of the output path lives until the end of this statement, which
        // covers the whole call.
        result = DoMultiRVX(list.GetPaths(), list.GetCount(), output.toUtf8().constData(),
                            datafiles::MakeOptions(1, 2, firstDictionary, 1), error,
                            &OnLibraryProgress, this);
        m_progress = nullptr;
        progress.End();
    }
    if (result == datafiles::kCombined) {
        return m_dataFile.Open(output, m_owner, tRVXDataFile::kReadOnly, true)
               == tRVXDataFile::kDone;
    }
    // The user's own cancel gets no message, only the false answer.
    if (result != datafiles::kCancelled) {
        CMessage::Error(QString::fromUtf8(error), m_owner).Show();
    }
    return false;
}
