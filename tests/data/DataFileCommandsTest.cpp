#include "comui/app/Registry.h"
#include "comui/ui/ExtendedFileDialog.h"
#include "core/files/FileLocations.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "core/settings/TimeManager.h"
#include "data/file/DataFileCommands.h"
#include "data/ui/DataFileDialogs.h"
#include "gui/FileDialogs.h"
#include "platform/registry/RegistryStore.h"
#include "platform/user/MessageBeep.h"
#include "resources/ResourceIds.h"
#include "support/OpenDataFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace velmor::test;

/// The file dialogs, answered by the test; they keep what they were shown.
class tAnsweredDialogs : public tDataFileDialogs
{
public:
    // The choice is filled in even when the answer is Cancel, so a command that looked at it
    // without checking the result would be caught.
    bool ChooseFilesToOpen(QObject* /*owner*/,
                           const QString& initialFolder,
                           const QStringList& recentPaths,
                           tOpenChoice& choice) override
    {
        m_initialFolder = initialFolder;
        m_recentPaths = recentPaths;
        choice = m_open;
        return m_ok;
    }
    bool ChooseSaveAsFile(QObject* /*owner*/,
                          const QString& initialFolder,
                          bool offerOption,
                          tSaveChoice& choice) override
    {
        m_initialFolder = initialFolder;
        m_offeredOption = offerOption;
        choice = m_save;
        return m_ok;
    }

    // False plays a dialog closed with Cancel.
    bool m_ok = true;
    tOpenChoice m_open;
    tSaveChoice m_save;
    QString m_initialFolder;
    QStringList m_recentPaths;
    bool m_offeredOption = false;
};

/// The map shows every feature type but one.
class tAllTypesBut : public tShownFeatureTypes
{
public:
    // The number is the index of a feature type in the dictionary, so 0 hides the first one.
    explicit tAllTypesBut(std::int32_t hidden)
        : m_hidden(hidden)
    {}
    bool IsTypeShown(std::int32_t featureType) const override { return featureType != m_hidden; }

private:
    std::int32_t m_hidden;
};

// Extends the open-file fixture with a registry, the settings hub, the answered dialogs and a beep
// recorder, each registered as the service the commands look up.
class DataFileCommands : public tOpenDataFile
{
protected:
    DataFileCommands()
    {
        static_cast<void>(m_hub.LoadAll());
        tFileLocations& locations = m_hub.GetFileLocations();
        // Keeps the program's files in the test's own folder. Saving the locations puts the folder
        // into the registry, where a later start looks for it.
        locations.SetDataDirectory(m_folder);
        static_cast<void>(locations.Save(m_registry));
        // What the hub said while it loaded is not the commands' concern.
        m_hubBoxes = m_boxes.Boxes().size();
    }

    /// The texts of the boxes the commands showed.
    std::vector<QString> Texts() const
    {
        // The boxes are recorded from the start of the fixture, so the first m_hubBoxes of them
        // are cut off. Tests can then compare the whole list with what their commands should have
        // shown.
        std::vector<QString> texts = BoxTexts();
        texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(m_hubBoxes));
        return texts;
    }

    tFileLocations& Locations() { return m_hub.GetFileLocations(); }

    /// A file opened read-write with a change not saved.
    void OpenChanged(const Bytes& bytes)
    {
        // An ASSERT in a helper ends the helper and not the test that called it; a test that
        // depends on the result has to check for itself.
        ASSERT_EQ(Open(bytes), tRVXDataFile::kDone);
        // Deleting the last entry is the standard edit of these tests: it marks the store as
        // modified and can be looked for after a recovery.
        File().DeleteEntry(File().GetEntryCount() - 1);
        ASSERT_TRUE(File().GetFeatureStore().IsModified());
    }

    /// Closes the open file as a crash leaves it: its working files
    /// copied to the folder `left` first.
    void LeaveWorkingFiles(const QString& left)
    {
        // The copies have to be made before DoClose, which removes the working files. QFile::copy
        // does not overwrite, so the folder must not hold files of these names yet.
        for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
            ASSERT_TRUE(QFile::copy(File().GetWorkingPath(name),
                                    QDir(left).filePath(QString::fromLatin1(name))));
        }
        File().DoClose();
    }

    /// Leaves the open file's working files in `left` as the data folder the
    /// next start looks in, with the text value of entry 11 in the store
    /// claiming a length of -1; `store` gets the damaged store's bytes.
    void LeaveDamagedStore(const QString& left, QByteArray& store)
    {
        ASSERT_NO_FATAL_FAILURE(LeaveWorkingFiles(left));
        const QString storePath = QDir(left).filePath(QStringLiteral("wdvel~db.dat"));
        store = ReadFile(storePath);
        const qsizetype text = store.indexOf("Old oa");
        // Serves two purposes: a text that is not found gives -1 and fails here, and there must be
        // room before it for the four bytes of its length.
        ASSERT_GT(text, 4);
        // Four bytes of 0xff are -1 as a signed 32-bit length. The size of the store stays the
        // same, so the damage shows just when this entry is read.
        store.replace(text - 4, 4, QByteArray(4, '\xff'));
        WriteFile(storePath, store);
        Locations().SetDataDirectory(left);
        ASSERT_TRUE(Locations().Save(m_registry));
    }

    // The order of these members matters: the registry refers to the store and the hub to the
    // registry, and each scope to the object declared before it. They are destroyed in reverse, so
    // a service is withdrawn before its object goes.
    plat::RegistryStore m_store{MakeTempDir() + QStringLiteral("/registry.txt")};
    CtRegistry m_registry{QStringLiteral("Wendelmoor"), QString(), m_store};
    tCommonSettings m_hub{m_registry};
    plat::ServiceScope<CtRegistry> m_registryScope{m_registry};
    plat::ServiceScope<tCommonSettings> m_hubScope{m_hub};
    tAnsweredDialogs m_dialogs;
    plat::ServiceScope<tDataFileDialogs> m_dialogsScope{m_dialogs};
    plat::BeepRecorder m_beeps;
    plat::ServiceScope<plat::BeepHandler> m_beepScope{m_beeps};
    tDataFileCommands m_commands{nullptr, m_manager};
    // Set at the end of the constructor, once the hub has loaded.
    std::size_t m_hubBoxes = 0;
};

// A true result means that the caller may go on, which also holds when there is no file to ask
// about.
TEST_F(DataFileCommands, WithNothingOpenTheQuestionIsNotAsked)
{
    EXPECT_TRUE(m_commands.QuerySaveChanges(true));
    EXPECT_TRUE(m_commands.QuerySaveChanges(false));
    EXPECT_TRUE(Texts().empty());

    // A read-only file closes without the question.
    ASSERT_EQ(Open(FullSurvey(), tRVXDataFile::kReadOnly), tRVXDataFile::kDone);
    // The deletion changes the store, but a read-only file cannot be saved, so the change is
    // dropped without a box.
    File().DeleteEntry(3);
    EXPECT_TRUE(m_commands.QuerySaveChanges(true));
    EXPECT_FALSE(File().IsOpen());
    EXPECT_TRUE(Texts().empty());
}

// Takes the question through each answer and checks four things: whether the caller may go on,
// whether the file is still open, whether the data file changed, and whether further boxes came
// up.
TEST_F(DataFileCommands, TheAnswerToTheSaveQuestionIsCarriedOut)
{
    struct Case
    {
        const char* name;
        int answer;
        int cancelSaveAfter;  // -1: the save is not cancelled
        bool goesOn;
        bool open;
        bool saved;
        std::vector<int> messages;  // after the question
    };
    // "No" and a completed "Yes" both go on and close the file, but the bytes change after "Yes"
    // alone. A save cancelled half-way counts as Cancel for the whole command: the file stays
    // open, its bytes stay as they were and no message follows.
    const Case cases[] = {
        {"Cancel", plat::IDCANCEL, -1, false, true, false, {}},
        {"No", plat::IDNO, -1, true, false, false, {}},
        {"Yes", plat::IDYES, -1, true, false, true, {}},
        {"Yes, then Cancel in the save", plat::IDYES, 1, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChanged(FullSurvey());
        const QByteArray before = ReadFile(m_path);
        // Answers are queued ahead, because the box is shown and answered inside the command.
        m_boxes.Answer(c.answer);
        m_progress.m_cancelAfter = c.cancelSaveAfter;
        // The count is carried over from the progress of earlier cases, so it has to start from 0
        // for the cancel to come at the intended step.
        m_progress.m_asked = 0;
        const std::size_t boxes = m_boxes.Boxes().size();
        EXPECT_EQ(m_commands.QuerySaveChanges(true), c.goesOn);
        m_progress.m_cancelAfter = -1;
        // Fatal, because the next line indexes the list at the first box of this case.
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1 + c.messages.size());
        EXPECT_TRUE(m_boxes.Boxes()[boxes].text.contains(QStringLiteral("survey.rvx")));
        EXPECT_EQ(File().IsOpen(), c.open);
        EXPECT_EQ(ReadFile(m_path) != before, c.saved);
        // The two cases that end in a cancel leave the file open, and the next round opens its
        // own.
        if (File().IsOpen()) {
            File().DoClose();
        }
    }
}

// A save that fails must count like a cancel: the caller may not go on, or the edit would be lost
// with the close.
TEST_F(DataFileCommands, AFailedSaveInThePromptKeepsTheFileOpenAndUnchanged)
{
    OpenChanged(FullSurvey());
    const QByteArray before = ReadFile(m_path);
    m_boxes.Answer(plat::IDYES);
    // The temporary file cannot be made: the data directory is gone.
    File().SetWorkingFolder(QDir(m_folder).filePath(QStringLiteral("gone")));
    EXPECT_FALSE(m_commands.QuerySaveChanges(true));
    // The real folder is put back straight after the command, so that just the save has met the
    // missing one.
    File().SetWorkingFolder(m_folder);
    EXPECT_TRUE(File().IsOpen());
    EXPECT_TRUE(File().GetFeatureStore().IsModified());
    EXPECT_EQ(ReadFile(m_path), before);
    EXPECT_EQ(Texts().back(), LoadResString(str::kMessageNotSaved));
}

// Follows the initial folder as well as the choice: the project directory at first, then the
// folder of the last file opened.
TEST_F(DataFileCommands, OpenTakesTheDialogsChoice)
{
    const QString path = Write(FullSurvey(), "chosen.rvx");
    const QString project = m_hub.GetProjectList().GetProjectDirectory();

    // No folder yet: the project's.
    m_dialogs.m_ok = false;
    EXPECT_FALSE(m_commands.OpenCommand());
    EXPECT_EQ(m_dialogs.m_initialFolder, project);

    m_dialogs.m_ok = true;
    m_dialogs.m_open.paths = {path};
    m_dialogs.m_open.readOnly = true;
    EXPECT_TRUE(m_commands.OpenCommand());
    EXPECT_EQ(File().GetPathName(), path);
    EXPECT_EQ(File().GetAccessMode(), tRVXDataFile::kReadOnly);
    EXPECT_EQ(Locations().GetLastDataFiles().GetFirstPath(), path);

    // The folder of the last file is where the dialog opens next.
    m_dialogs.m_ok = false;
    EXPECT_FALSE(m_commands.OpenCommand());
    EXPECT_EQ(m_dialogs.m_initialFolder, QFileInfo(path).absolutePath());
    // The cancelled dialog has not closed the file that was open.
    EXPECT_TRUE(File().IsOpen());
}

// The chosen file may not replace the old one until the question about its changes is settled.
// After Cancel the old file stays open with its edit and "other.rvx" is not opened.
TEST_F(DataFileCommands, CancelAtTheQuestionKeepsTheOldFileAndDropsTheChoice)
{
    OpenChanged(FullSurvey());
    const QString old = m_path;
    m_dialogs.m_open.paths = {Write(SurveyHeader().Get(), "other.rvx")};
    m_boxes.Answer(plat::IDCANCEL);
    EXPECT_FALSE(m_commands.OpenCommand());
    EXPECT_EQ(File().GetPathName(), old);
    EXPECT_TRUE(File().GetFeatureStore().IsModified());
}

TEST_F(DataFileCommands, SeveralFilesAreCombinedAndOpenedReadOnly)
{
    RvxBytes later;
    // One hour after the first survey, well inside the week within which files are combined
    // without a question.
    later.Record(255, FileHeader(kStart + 3600, kLatitude, kLongitude, 10.0));
    SurveyDictionary(later).Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F));
    m_dialogs.m_open.paths = {Write(FullSurvey(), "a.rvx"), Write(later.Get(), "b.rvx")};
    EXPECT_TRUE(m_commands.OpenCommand());
    // The files are merged into "~~comb~~.rvx" in the data directory, and that file is opened. It
    // is a temporary product, hence the read-only mode.
    EXPECT_EQ(File().GetPathName(), QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx")));
    EXPECT_EQ(File().GetAccessMode(), tRVXDataFile::kReadOnly);
    // The progress of the read names no file.
    const QString caption = FormatMessage(LoadResString(str::kCaptionReading),
                                          {LoadResString(str::kTextCombinedFiles)});
    EXPECT_NE(std::find(m_progress.m_captions.begin(), m_progress.m_captions.end(), caption),
              m_progress.m_captions.end());
    // The list of last files gets the two that were chosen and not the combined one, which is gone
    // after the close.
    EXPECT_EQ(Locations().GetLastDataFiles().GetCount(), 2);
    // Closing removes the combined file with the working files.
    EXPECT_TRUE(m_commands.CloseAll());
    EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx"))));
}

// The combined file is read as any file is: past the store's limit the open
// fails and says so, naming no file.
TEST_F(DataFileCommands, CombinedFilesPastTheStoresLimitAreNotOpened)
{
    RvxBytes later;
    later.Record(255, FileHeader(kStart + 3600, kLatitude, kLongitude, 10.0));
    SurveyDictionary(later).Record(29, Position(0.0F, 0.0F, 1.0F, 1.0F));
    const QStringList paths = {Write(FullSurvey(), "a.rvx"), Write(later.Get(), "b.rvx")};
    ASSERT_EQ(File().Open(paths.front(), nullptr, tRVXDataFile::kReadWrite, false),
              tRVXDataFile::kDone);
    // The limit is the number of entries in the first survey alone. That file would still fit, and
    // what the second one adds goes past it.
    const std::int32_t limit = File().GetEntryCount();
    File().DoClose();
    File().GetFeatureStore().LimitEntries(limit);
    // Counted before the command, so the check below can ask for exactly one new message.
    const std::size_t shown = Texts().size();

    EXPECT_FALSE(m_commands.CombineFiles(paths));
    EXPECT_EQ(Texts().size(), shown + 1);
    EXPECT_EQ(Texts().back(),
              FormatMessage(LoadResString(str::kMessageTooManyEntries),
                            {LoadResString(str::kTextCombinedFiles), QString::number(limit)}));
    EXPECT_FALSE(File().IsOpen());
    EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx"))));
}

TEST_F(DataFileCommands, CombiningAsksBeforeAWeekAndRefusesTooManyFiles)
{
    RvxBytes later;
    // Eight days after the first survey, one more than the week that is allowed without asking.
    later.Record(255, FileHeader(kStart + 8 * 24 * 3600, kLatitude, kLongitude, 10.0));
    SurveyDictionary(later);
    const QStringList paths = {Write(FullSurvey(), "a.rvx"), Write(later.Get(), "b.rvx")};
    EXPECT_EQ(m_commands.CompareFiles(paths), tDataFileCommands::kLongerThanAWeek);
    m_boxes.Answer(plat::IDNO);
    EXPECT_FALSE(m_commands.CombineFiles(paths));
    EXPECT_EQ(Texts(), (std::vector<QString>{FormatMessage(LoadResString(str::kQuestionLongSpan),
                                                           {LoadResString(str::kTextOneWeek)})}));
    EXPECT_FALSE(File().IsOpen());

    // Nothing but the number is wrong with this list: it repeats one good path 1001 times. The
    // refusal shows no box, as the count of texts stays at 1.
    QStringList many;
    for (int i = 0; i < 1001; ++i) {
        many << paths.front();
    }
    EXPECT_FALSE(m_commands.CombineFiles(many));
    EXPECT_EQ(Texts().size(), 1U);
    EXPECT_FALSE(QFile::exists(QDir(m_folder).filePath(QStringLiteral("~~comb~~.rvx"))));

    // A file that cannot be combined is named in the library's message.
    m_boxes.Answer(plat::IDYES);
    // The first path is good and the second holds a waypoint file, so the message has to name
    // "w.rvx" and not merely the first of the list.
    EXPECT_FALSE(m_commands.CombineFiles({paths.front(), Write(WaypointFile(), "w.rvx")}));
    EXPECT_TRUE(Texts().back().contains(QStringLiteral("w.rvx")));
}

TEST_F(DataFileCommands, PathsThatDoNotExistOnlyBeep)
{
    const QString none = QDir(m_folder).filePath(QStringLiteral("none.rvx"));
    // The two ways in answer differently for a missing file: OpenPath returns true,
    // OpenDroppedFiles false. Both beep once, which makes the count of 2, and neither shows a box.
    EXPECT_TRUE(m_commands.OpenPath(none));
    EXPECT_FALSE(m_commands.OpenDroppedFiles({none}));
    EXPECT_EQ(m_beeps.Count(), 2);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(File().IsOpen());

    const QString path = Write(FullSurvey(), "dropped.rvx");
    EXPECT_TRUE(m_commands.OpenDroppedFiles({path}));
    EXPECT_EQ(File().GetAccessMode(), tRVXDataFile::kReadWrite);
    // Opening the path that is already open succeeds and leaves the same file open.
    EXPECT_TRUE(m_commands.OpenPath(path));
    EXPECT_EQ(File().GetPathName(), path);
}

// Leaving out hidden types means deleting their features as part of the save, so the order counts:
// a save that fails may not leave them deleted in the open file.
TEST_F(DataFileCommands, SaveAsLeavesOutHiddenTypesAndKeepsThemWhenTheSaveFails)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    // Without a map the option is not offered.
    m_dialogs.m_save.path = QDir(m_folder).filePath(QStringLiteral("gone/x.rvx"));
    m_dialogs.m_save.option = true;
    EXPECT_FALSE(m_commands.SaveAsCommand());
    EXPECT_FALSE(m_dialogs.m_offeredOption);

    // The point type (0) is hidden on the map.
    tAllTypesBut shown(0);
    // Registering this service is what tells the command that there is a map; from here on the
    // option is offered.
    const plat::ServiceScope<tShownFeatureTypes> shownScope{shown};
    const std::string before = Dump();
    EXPECT_FALSE(m_commands.SaveAsCommand());
    EXPECT_TRUE(m_dialogs.m_offeredOption);
    // The save failed: the point is not deleted.
    EXPECT_EQ(Dump(), before);

    const QString target =
        QDir(MakeTempDir(QStringLiteral("as"))).filePath(QStringLiteral("as.rvx"));
    m_dialogs.m_save.path = target;
    EXPECT_TRUE(m_commands.SaveAsCommand());
    EXPECT_EQ(File().GetPathName(), target);
    EXPECT_EQ(Locations().GetLastDataFiles().GetFirstPath(), target);
    // After the save that succeeds, the open file is the new one and the feature of the hidden
    // type 0 is marked as deleted in it.
    EXPECT_NE(Dump().find("feature 11: kind=2 positions=0 deleted"), std::string::npos) << Dump();
}

// With undamaged working files the recovery must be complete: the dump is the same as before the
// crash, and one box names the data file.
TEST_F(DataFileCommands, ACrashedOpenIsRecoveredAtTheNextStart)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const std::string before = Dump();
    // A crash: the working files stay where they are.
    const QString left = MakeTempDir(QStringLiteral("left"));
    ASSERT_NO_FATAL_FAILURE(LeaveWorkingFiles(left));
    // CheckForRecovery looks in the data directory, so pointing it to the folder with the copies
    // makes this a start after the crash.
    Locations().SetDataDirectory(left);
    ASSERT_TRUE(Locations().Save(m_registry));

    m_commands.CheckForRecovery();
    EXPECT_TRUE(m_commands.IsRecovered());
    EXPECT_TRUE(File().IsOpen());
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Texts(), (std::vector<QString>{
                           FormatMessage(LoadResString(str::kMessageRecovered), {m_path})}));
}

// The end with no one to answer (the quit signal) asks nothing: a file with
// unsaved changes stays in its working files exactly as a crash at that
// moment leaves them, the data file keeps its bytes, and the next start
// recovers the changes; a file with nothing to save closes as it would.
TEST_F(DataFileCommands, AnUnattendedEndLeavesUnsavedChangesForTheNextStart)
{
    struct Case
    {
        const char* name;
        std::int32_t mode;
        bool change;
        bool left;  // for the next start's recovery
    };
    // Files are left for the next start just when there is a change that could have been saved.
    // The read-only file has a change too, but no save could keep it, so it closes like the
    // unchanged one.
    const Case cases[] = {
        {"changed", tRVXDataFile::kReadWrite, true, true},
        {"unchanged", tRVXDataFile::kReadWrite, false, false},
        {"changed, read-only", tRVXDataFile::kReadOnly, true, false},
    };
    const std::vector<const char*> names = {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"};
    // Reads the files anew at each call, so the same lambda gives the state before the end and the
    // state after the close.
    const auto workingFiles = [&] {
        std::vector<QByteArray> bytes;
        bytes.reserve(names.size());
        for (const char* name : names) {
            bytes.push_back(ReadFile(File().GetWorkingPath(name)));
        }
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(FullSurvey(), c.mode), tRVXDataFile::kDone);
        if (c.change) {
            File().DeleteEntry(File().GetEntryCount() - 1);
        }
        const QByteArray data = ReadFile(m_path);
        const std::string before = Dump();
        // What a crash here would leave.
        const std::vector<QByteArray> crash = workingFiles();
        // The recoveries of earlier rounds have already added boxes, so the checks count from
        // here.
        const std::size_t boxes = Texts().size();
        // There is no one to answer, so a box here would hold up the end of the program; the count
        // must not move.
        m_commands.EndUnattended();
        EXPECT_EQ(Texts().size(), boxes);
        // The end goes on to close the file; the working files outlive it.
        File().DoClose();
        EXPECT_EQ(ReadFile(m_path), data);
        if (!c.left) {
            for (const char* name : names) {
                EXPECT_FALSE(QFile::exists(File().GetWorkingPath(name))) << name;
            }
            continue;
        }
        // Compared byte for byte, and after DoClose. A close would otherwise remove these files,
        // so EndUnattended must have released them from the file beforehand.
        EXPECT_EQ(workingFiles(), crash);
        m_commands.CheckForRecovery();
        ASSERT_TRUE(File().IsOpen());
        EXPECT_EQ(File().GetPathName(), m_path);
        EXPECT_EQ(Dump(), before);
        EXPECT_TRUE(File().IsEntryDeleted(File().GetEntryCount() - 1));
        // The recovered edit still counts as unsaved, so the user will be asked about it at the
        // next close.
        EXPECT_TRUE(File().GetFeatureStore().IsModified());
        ASSERT_EQ(Texts().size(), boxes + 1);
        EXPECT_EQ(Texts().back(), FormatMessage(LoadResString(str::kMessageRecovered), {m_path}));
        File().DoClose();
    }
}

// Entry 11 is the damaged one, so entries 0 to 10 can be recovered, which makes 11 of them. The
// file opens with those, and the message tells the user that it is not whole.
TEST_F(DataFileCommands, ADamagedWorkingStoreIsRecoveredUpToTheDamageAndSaysSo)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const QString left = MakeTempDir(QStringLiteral("left"));
    QByteArray store;
    ASSERT_NO_FATAL_FAILURE(LeaveDamagedStore(left, store));

    m_commands.CheckForRecovery();
    EXPECT_TRUE(m_commands.IsRecovered());
    EXPECT_TRUE(File().IsOpen());
    EXPECT_FALSE(File().IsRecoveredWhole());
    EXPECT_EQ(File().GetFeatureStore().GetEntryCount(), 11);
    // The copy must hold the damaged store exactly as it was found, since the recovery goes on to
    // work on the store itself.
    EXPECT_EQ(ReadFile(QDir(left).filePath(QStringLiteral("wdvel~db.bak"))), store);
    EXPECT_EQ(Texts(), (std::vector<QString>{FormatMessage(
                           LoadResString(str::kMessagePartlyRecovered),
                           {m_path, QDir(left).filePath(QStringLiteral("wdvel~*.bak"))})}));
}

// Saving a partly recovered file would replace a whole data file with an incomplete one. These
// cases check that the original is either left alone or first kept under another name.
TEST_F(DataFileCommands, APartlyRecoveredFileNeverReplacesTheOriginalWithoutACopy)
{
    // The file had an edit when the program stopped, and its working store
    // is damaged: the recovery gets the entries up to the damage only.
    const auto recoverDamaged = [this](const Bytes& bytes) {
        OpenChanged(bytes);
        QByteArray store;
        ASSERT_NO_FATAL_FAILURE(LeaveDamagedStore(MakeTempDir(QStringLiteral("left")), store));
        m_commands.CheckForRecovery();
        ASSERT_TRUE(File().IsOpen());
        ASSERT_FALSE(File().IsRecoveredWhole());
        ASSERT_TRUE(File().GetFeatureStore().IsModified());
    };

    struct Case
    {
        const char* name;
        std::vector<int> answers;  // none: Enter, the question's default
        bool fileSave;             // File > Save instead of the close's question
        bool replaced;
    };
    // No answer queued means that the question gets its default button. The close asks before it
    // replaces the file, while File > Save is itself the request and goes ahead; both of them keep
    // a copy first.
    const Case cases[] = {
        {"Enter at the close's question", {}, false, false},
        {"Yes at the close's question", {plat::IDYES}, false, true},
        {"File > Save", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recoverDamaged(FullSurvey());
        if (HasFatalFailure()) {
            return;
        }
        const QByteArray original = ReadFile(m_path);
        const QString copy = m_path + QStringLiteral(".before-recovery");
        // A copy an earlier recovery kept is not written over.
        WriteFile(copy, "earlier copy");
        // The plain name is taken by the earlier copy, so the new one gets "-2" and the earlier
        // copy keeps its bytes.
        const QString next = copy + QStringLiteral("-2");
        for (const int answer : c.answers) {
            m_boxes.Answer(answer);
        }
        const std::size_t boxes = m_boxes.Boxes().size();
        if (c.fileSave) {
            EXPECT_TRUE(m_commands.SaveCommand());
        } else {
            EXPECT_TRUE(m_commands.QuerySaveChanges(true));
            ASSERT_GT(m_boxes.Boxes().size(), boxes);
            const auto& question = m_boxes.Boxes()[boxes];
            // The default is No, so pressing Enter without reading cannot replace the original.
            EXPECT_EQ(plat::DefaultMessageBoxButton(question.type), plat::IDNO);
            EXPECT_TRUE(
                question.text.endsWith(FormatMessage(LoadResString(str::kTextPartlyRecoveredSave),
                                                     {QStringLiteral("survey.rvx"), next})))
                << question.text.toStdString();
        }
        EXPECT_EQ(ReadFile(copy), "earlier copy");
        if (c.replaced) {
            // The copy holds the original's bytes and the data file no longer does: the copy was
            // made before the replacement.
            EXPECT_EQ(ReadFile(next), original);
            EXPECT_NE(ReadFile(m_path), original);
            EXPECT_EQ(Texts().back(),
                      FormatMessage(LoadResString(str::kMessageOriginalKept), {next}));
        } else {
            EXPECT_EQ(ReadFile(m_path), original);
            EXPECT_FALSE(QFile::exists(next));
        }
        // The next save over the file is an ordinary one.
        if (File().IsOpen()) {
            // Gives the next save something to write. One copy for each recovery is enough, so
            // this save may not add a "-3".
            File().DeleteEntry(1);
            ASSERT_EQ(File().Save(m_path, nullptr), tRVXDataFile::kDone);
            EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-3")));
            File().DoClose();
        }
    }
}

// A second recovery must not copy the working files again, as they may be half changed by the
// first and would overwrite the only good copies.
TEST_F(DataFileCommands, AnInterruptedRecoveryKeepsTheCopiesMadeBeforeIt)
{
    ASSERT_EQ(Open(FullSurvey()), tRVXDataFile::kDone);
    const QString left = MakeTempDir(QStringLiteral("left"));
    ASSERT_NO_FATAL_FAILURE(LeaveWorkingFiles(left));
    // The recovery that was cut off had copied the files and begun.
    const QByteArray store = ReadFile(QDir(left).filePath(QStringLiteral("wdvel~db.dat")));
    // Sets up that state by hand: the whole store in the .bak file, an empty "wdvel~ck.bak" beside
    // it and a working store cut to its first 200 bytes. The killed recovery further down also
    // leaves a "wdvel~ck.bak".
    WriteFile(QDir(left).filePath(QStringLiteral("wdvel~db.bak")), store);
    WriteFile(QDir(left).filePath(QStringLiteral("wdvel~ck.bak")), {});
    WriteFile(QDir(left).filePath(QStringLiteral("wdvel~db.dat")), store.left(200));
    Locations().SetDataDirectory(left);
    ASSERT_TRUE(Locations().Save(m_registry));

    m_commands.CheckForRecovery();
    // No file is opened from the cut store. The user is told where the copies are instead, and the
    // copy still has the full bytes.
    EXPECT_FALSE(File().IsOpen());
    EXPECT_EQ(ReadFile(QDir(left).filePath(QStringLiteral("wdvel~db.bak"))), store);
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts().front(),
              FormatMessage(LoadResString(str::kMessageKeptWorkingFiles),
                            {m_path, QDir(left).filePath(QStringLiteral("wdvel~*.bak"))}));
}

/// Runs the save-and-crash helper; its exit code, or -1 when it was killed.
int RunHelper(const QStringList& arguments)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The helper is a process of its own and finds the resources through this variable; the
    // offscreen platform lets it run without a display.
    environment.insert(QStringLiteral("VELMOR_RESOURCE_DIR"),
                       qEnvironmentVariable("VELMOR_SOURCE_DIR")
                           + QStringLiteral("/src/resources/data"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(VELMOR_SAVE_CRASH_HELPER), arguments);
    // Two minutes at most. A helper that hangs or does not start gives -2, which differs from the
    // -1 of a crash, so neither can pass for the kill that a test expects.
    if (!helper.waitForFinished(120000)) {
        helper.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        helper.waitForFinished();
        return -2;
    }
    return helper.exitStatus() == QProcess::CrashExit ? -1 : helper.exitCode();
}

/// A data file with enough positions that a save takes many steps.
Bytes LongSurvey()
{
    RvxBytes file = SurveyHeader();
    SurveyDictionary(file);
    for (int i = 0; i < 2000; ++i) {
        // The last number differs from record to record, so no two positions are the same.
        file.Record(29, Position(0.001F, 0.002F, 3.0F, static_cast<float>(i)));
    }
    // A text closes the survey, so the last entry, whose deletion is looked for after the
    // recovery, is not one of the positions.
    file.Record(250, Text("Last"));
    return file.Get();
}

TEST_F(DataFileCommands, ASaveKilledAnywhereLeavesTheOldFileAndItsEditsAreRecovered)
{
    // The save is killed while it writes, when the temporary file is complete and just before the
    // rename. Up to the last of these the target must have its old bytes, so the rename alone may
    // replace it.
    for (const char* point : {"mid-write", "temporary-complete", "before-rename"}) {
        SCOPED_TRACE(point);
        // A new data directory for each point, so that a round does not find the working files of
        // the one before.
        const QString data = MakeTempDir(QStringLiteral("data"));
        const QString target = Write(LongSurvey(), "killed.rvx");
        const QByteArray before = ReadFile(target);

        EXPECT_EQ(RunHelper({QStringLiteral("save"), QString::fromLatin1(point), data, target}),
                  -1);
        EXPECT_EQ(ReadFile(target), before);

        // The next start finds the edit: the last entry deleted.
        Locations().SetDataDirectory(data);
        ASSERT_TRUE(Locations().Save(m_registry));
        const std::size_t boxes = Texts().size();
        m_commands.CheckForRecovery();
        ASSERT_TRUE(File().IsOpen());
        EXPECT_EQ(File().GetPathName(), target);
        // The edit had not reached the data file, so it can come from the working files alone.
        EXPECT_TRUE(File().IsEntryDeleted(File().GetEntryCount() - 1));
        ASSERT_EQ(Texts().size(), boxes + 1);
        EXPECT_EQ(Texts().back(), FormatMessage(LoadResString(str::kMessageRecovered), {target}));
        File().DoClose();
    }
}

TEST_F(DataFileCommands, ARecoveryKilledKeepsCopiesOfWhatTheCrashLeft)
{
    const QString data = MakeTempDir(QStringLiteral("data"));
    const QString target = Write(LongSurvey(), "crashed.rvx");
    EXPECT_EQ(RunHelper({QStringLiteral("crash"), data, target}), -1);
    // Kept in the order db, dd, sv; the checks at the end use the indexes 0 to 2 for the same
    // names.
    std::vector<QByteArray> left;
    for (const char* name : {"wdvel~db.dat", "wdvel~dd.dat", "wdvel~sv.dat"}) {
        left.push_back(ReadFile(QDir(data).filePath(QString::fromLatin1(name))));
        EXPECT_FALSE(left.back().isEmpty()) << name;
    }

    // The recovery is killed too, after it has made its copies; the "wdvel~ck.bak" checked next
    // shows that it got that far.
    EXPECT_EQ(RunHelper({QStringLiteral("recover"), data}), -1);
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("wdvel~ck.bak"))));

    Locations().SetDataDirectory(data);
    ASSERT_TRUE(Locations().Save(m_registry));
    m_commands.CheckForRecovery();
    EXPECT_FALSE(File().IsOpen());
    ASSERT_EQ(Texts().size(), 1U);
    EXPECT_EQ(Texts().front(),
              FormatMessage(LoadResString(str::kMessageKeptWorkingFiles),
                            {target, QDir(data).filePath(QStringLiteral("wdvel~*.bak"))}));
    // The copies must match what the first crash left, and not whatever the killed recovery had
    // made of the files.
    EXPECT_EQ(ReadFile(QDir(data).filePath(QStringLiteral("wdvel~db.bak"))), left[0]);
    EXPECT_EQ(ReadFile(QDir(data).filePath(QStringLiteral("wdvel~dd.bak"))), left[1]);
    EXPECT_EQ(ReadFile(QDir(data).filePath(QStringLiteral("wdvel~sv.bak"))), left[2]);
}

TEST_F(DataFileCommands, ASaveOnAFullDiskFailsAndKeepsTheFile)
{
    const QString data = MakeTempDir(QStringLiteral("data"));
    const QString target = Write(LongSurvey(), "full.rvx");
    const QByteArray before = ReadFile(target);
    // Files may grow to half the file's size: the save cannot be written.
    EXPECT_EQ(
        RunHelper({QStringLiteral("limited"), data, target, QString::number(before.size() / 2)}),
        10 + tRVXDataFile::kFailed);
    EXPECT_EQ(ReadFile(target), before);
    // The unfinished temporary file must be removed as well, or it would go on filling the disk.
    EXPECT_FALSE(QFile::exists(QDir(data).filePath(QStringLiteral("~~987xyz.tmp"))));
}

/// Answers the file dialog that runs next: the name typed, then OK.
void AnswerNextDialog(const QString& name, bool& optionShown)
{
    // Has to be called before the dialog is opened: the timer fires in the dialog's own event
    // loop, while the caller is blocked in it. The flag is captured by reference and must live
    // until then.
    QTimer::singleShot(0, [name, &optionShown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            // A plain QFileDialog has no option box, so the cast gives null and the option counts
            // as not shown.
            const auto* extended = dynamic_cast<CExtendedFileDialog*>(dialog);
            const QCheckBox* option = extended != nullptr
                                          ? extended->GetCheckBox(tLarunFileSaveAsDialog::kOption)
                                          : nullptr;
            optionShown = option != nullptr && option->isVisible();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            // QFileDialog::accept is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

TEST_F(DataFileCommands, TheProgramsDialogsGiveTheChosenFile)
{
    // The program's own dialogs run in this test, and the time manager is registered for as long
    // as they do.
    CTimeManager time(nullptr);
    const plat::ServiceScope<CTimeManager> timeScope(time);
    tProgramDataFileDialogs dialogs;
    const QString path = Write(FullSurvey(), "chosen.rvx");
    const QString folder = QFileInfo(path).absolutePath();

    // Starts as true, so the false expected at the end must have been set by the timer's function.
    bool optionShown = true;
    tDataFileDialogs::tOpenChoice open;
    AnswerNextDialog(QStringLiteral("chosen.rvx"), optionShown);
    ASSERT_TRUE(dialogs.ChooseFilesToOpen(nullptr, folder, {}, open));
    // Just the bare name was typed; the full path comes from the folder the dialog was given.
    EXPECT_EQ(open.paths, QStringList{path});
    EXPECT_FALSE(open.readOnly);

    // Without a map the option box is not offered.
    tDataFileDialogs::tSaveChoice save;
    AnswerNextDialog(QStringLiteral("new.rvx"), optionShown);
    ASSERT_TRUE(dialogs.ChooseSaveAsFile(nullptr, folder, false, save));
    EXPECT_EQ(save.path, QDir(folder).filePath(QStringLiteral("new.rvx")));
    EXPECT_FALSE(save.option);
    EXPECT_FALSE(optionShown);
}

/// Types the name into the file dialog that runs next and presses Enter,
/// as a user does; the folder the dialog showed is kept.
void TypeIntoNextDialog(const QString& name, QString& shownFolder)
{
    // Works like AnswerNextDialog, through a timer that fires once the dialog is running, but
    // closes it with a real key press, so the line edit's own handling of Return is covered too.
    QTimer::singleShot(0, [name, &shownFolder] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            // Read before the key press, which closes the dialog.
            shownFolder = dialog->directory().absolutePath();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The name as typed (setText: the completer's popup would take
            // the keys of a name that begins like a file in the folder).
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
}

TEST_F(DataFileCommands, SaveAsOpensInTheFolderOfTheLastFileAndABareNameIsSavedThere)
{
    CTimeManager time(nullptr);
    const plat::ServiceScope<CTimeManager> timeScope(time);
    tProgramDataFileDialogs dialogs;
    // Takes the place of the fixture's answered dialogs in this test, so SaveAsCommand shows the
    // program's real one.
    const plat::ServiceScope<tDataFileDialogs> dialogsScope(dialogs);
    // Opened as from the command line: the last data file is the file.
    const QString path = Write(FullSurvey(), "f.rvx");
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(m_commands.OpenPath(path));
    ASSERT_TRUE(File().IsOpen());

    QString shownFolder;
    // The name has neither a folder nor an extension. The folder shown supplies the first and
    // ".rvx" is added, so "f-edited" becomes "f-edited.rvx" beside the file that was opened.
    TypeIntoNextDialog(QStringLiteral("f-edited"), shownFolder);
    EXPECT_TRUE(m_commands.SaveAsCommand());
    EXPECT_EQ(shownFolder, folder);
    const QString saved = QDir(folder).filePath(QStringLiteral("f-edited.rvx"));
    EXPECT_EQ(File().GetPathName(), saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
    // An ordinary save under a new name has nothing to ask or report, so no box may come up.
    EXPECT_EQ(Texts(), std::vector<QString>{});
}

}  // namespace
