/*
 * Drives the project properties dialog, the projects dialog and the relative folder edit through
 * their widgets, and checks texts, message boxes, focus and the stored project data. The dialogs
 * are shown without a modal loop, so a test can click, look at the result and click again. A
 * message box recorder supplies queued answers and keeps each box it caught, so answers must be
 * queued before the click that asks. Time comes from a clock moved by hand, and the project
 * folders lie under a temporary root made for each test.
 */
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "gui/EllipsisLabel.h"
#include "gui/ProjectPropertiesDialog.h"
#include "gui/ProjectsDialog.h"
#include "gui/RelativeFolderEdit.h"
#include "platform/kernel/Services.h"
#include "support/SettingsTestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using plat::ui::IDC_CANCEL;
using plat::ui::IDC_OK;

/// A monotonic clock the test moves.
struct tSteadyClock
{
    std::chrono::steady_clock::time_point now{};
    CProjectPropertiesDialog::tClock Get()
    {
        // The function reads the member through the captured pointer, so moving the clock later is
        // seen by a dialog that already holds it. The clock must therefore outlive the dialog and
        // stay in place; the tests declare it first.
        return [this] {
            return now;
        };
    }
};

class ProjectDialogsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_root = velmor::test::MakeTempDir(u"projects"_qs);
    }

    /// Shows a dialog as the user sees it, active, without running it modally.
    static void Show(plat::ui::Dialog& dialog)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it, so the caller
        // goes on with a dialog that may not be active.
        ASSERT_TRUE(dialog.Create());
        QApplication::setActiveWindow(&dialog);
        // Qt reports a focus widget only while a window of the application is active, so the focus
        // checks depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, velmor::test::kWindowWait));
    }

    /// Types into an edit and leaves it for another control.
    static void TypeAndLeave(plat::ui::Dialog& dialog, int id, const QString& text, int next)
    {
        // The edit must have the focus before the text is set; otherwise the last call would not
        // make it lose the focus, and the work done on leaving would not run.
        dialog.GotoDlgCtrl(id);
        dialog.SetDlgItemText(id, text);
        dialog.GotoDlgCtrl(next);
    }

    static void Click(plat::ui::Dialog& dialog, int id)
    {
        // A programmatic click leaves the focus where it is. That is how a test presses OK with
        // the name edit still focused, as Enter would.
        dialog.GetItem<QAbstractButton>(id)->click();
    }

    /// Writes a project whose folders exist and makes it current.
    ProjectRecord UseProject(tCommonSettings& hub, const QString& name)
    {
        const QString folder = m_root + u'/' + name;
        ProjectRecord record{name,
                             u"c"_qs,
                             folder,
                             folder + u"/Base"_qs,
                             folder + u"/Export"_qs,
                             folder + u"/Backup"_qs};
        // mkpath also makes missing parents and succeeds for a folder that is already there, so
        // the order of the four does not matter.
        for (const QString& f : {record.projectDirectory, record.baseDirectory,
                                 record.exportDirectory, record.backupDirectory}) {
            EXPECT_TRUE(QDir().mkpath(f));
        }
        // The list is written as a whole, so the stored projects are read first and the new one
        // appended. After "alpha", a call for "Beta" leaves both in the list.
        std::vector<ProjectRecord> all = hub.GetProjectList().ReadAllProjects();
        all.push_back(record);
        EXPECT_TRUE(hub.GetProjectList().WriteAllProjects(all));
        EXPECT_TRUE(hub.GetProjectList().SetCurrentProject(name));
        return record;
    }

    QString m_root;
};

// Follows one new project through three OKs: the first derives the folders, the second comes too
// early, the third is accepted and fills the record.
TEST_F(ProjectDialogsTest, ANewProjectTakesItsFoldersFromItsName)
{
    ProjectRecord record;
    tSteadyClock clock;
    CProjectPropertiesDialog dialog(
        nullptr, [](const QString& name) { return name == u"Taken"_qs; }, record, false, m_root);
    dialog.SetClock(clock.Get());
    Show(dialog);
    // A new project's comment is the time it was made.
    EXPECT_FALSE(dialog.GetDlgItemText(108).isEmpty());

    plat::MessageBoxRecorder boxes;
    // Enter in the name edit: OK only derives the folders and goes on.
    dialog.GotoDlgCtrl(107);
    dialog.SetDlgItemText(107, u"Survey"_qs);
    Click(dialog, IDC_OK);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.GetDlgItemText(109), m_root + u"/Survey"_qs);
    // The folder edits show their folders inside the project folder.
    dialog.GetItem<QPushButton>(113)->click();
    EXPECT_EQ(dialog.GetDlgItemText(110), u"Backup"_qs);
    EXPECT_EQ(dialog.GetDlgItemText(111), u"Export"_qs);
    // A second OK at once is too soon to have seen them.
    Click(dialog, IDC_OK);
    // The clock has not moved since the folders appeared, so the time passed is exactly zero.
    EXPECT_TRUE(dialog.isVisible());
    // One second later it goes through; the folders are made.
    clock.now += 1s;
    // Exactly one second has passed, so this also fixes the bound: one full second is enough.
    Click(dialog, IDC_OK);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text.toStdString();
    EXPECT_EQ(dialog.result(), IDC_OK);
    EXPECT_EQ(record.name, u"Survey"_qs);
    EXPECT_EQ(record.projectDirectory, m_root + u"/Survey"_qs);
    EXPECT_EQ(record.backupDirectory, m_root + u"/Survey/Backup"_qs);
    EXPECT_EQ(record.exportDirectory, m_root + u"/Survey/Export"_qs);
    EXPECT_EQ(record.baseDirectory, m_root + u"/Survey/Base"_qs);
    EXPECT_TRUE(QFileInfo(record.backupDirectory).isDir());
    // The write test leaves nothing behind.
    EXPECT_EQ(QDir(record.projectDirectory).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ProjectDialogsTest, TheOkChecksInTheirOrder)
{
    struct Case
    {
        const char* name;
        QString projectName;
        QString folder;
        // Empty means the backup edit is left alone.
        QString backup;
        bool folderExists;  // the question whether to use it is answered Yes
        // %R stands for the temporary root, which is known only at run time, and is replaced
        // before the comparison.
        const char* box;    // the last message
        // The control that must have the focus after the refused OK. In the last row, 108 is also
        // where the typing steps left it.
        int focus;
    };
    const Case cases[] = {
        {"empty name",
         QString(),
         m_root + u"/a"_qs,
         {},
         false,
         "Enter a name for the project.",
         107},
        {"asterisk",
         u"Sur*vey"_qs,
         m_root + u"/b"_qs,
         {},
         false,
         "A project name cannot contain any of these characters: ~ [ ] / \\ : * ? \" < > | + =",
         107},
        {"name taken",
         u"Taken"_qs,
         m_root + u"/c"_qs,
         {},
         false,
         "A project named \"Taken\" already exists.",
         107},
        {"folder cannot be made",
         u"P"_qs,
         u"/proc/velmor/P"_qs,
         {},
         false,
         "The folder /proc/velmor/P does not exist and could not be created.",
         109},
        // Not even root may make a file in /proc.
        {"folder not writable",
         u"P"_qs,
         u"/proc"_qs,
         {},
         true,
         "Velmor cannot write in the folder /proc. Choose a folder you may write in.",
         109},
        {"backup is a file", u"P"_qs, m_root + u"/d"_qs, m_root + u"/file"_qs, false,
         "The folder %R/file does not exist and could not be created.", 110},
        {"backup is the project folder", u"P"_qs, m_root + u"/e"_qs, m_root + u"/e"_qs, false,
         "The backup folder is the project folder itself. Keep it?", 110},
        {"existing folder not wanted",
         u"P"_qs,
         m_root,
         {},
         false,
         "The folder %R already exists.\nDo you want to go on?",
         108},
    };
    // A plain file takes this path, so no folder of the same name can be made there.
    velmor::test::WriteFile(m_root + u"/file"_qs, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectRecord record;
        tSteadyClock clock;
        CProjectPropertiesDialog dialog(
            nullptr, [](const QString& name) { return name == u"Taken"_qs; }, record, false,
            m_root);
        dialog.SetClock(clock.Get());
        Show(dialog);
        plat::MessageBoxRecorder boxes;
        // Answers are used in the order queued. For /proc, Yes accepts the existing folder and
        // lets the check reach the write test; in the last row the only answer is No, which stops
        // at that question.
        if (c.folderExists) {
            boxes.Answer(plat::IDYES);
        }
        boxes.Answer(plat::IDNO);
        // Leaving the empty name derives nothing; the folder is typed, then
        // the name without leaving it.
        dialog.GotoDlgCtrl(107);
        TypeAndLeave(dialog, 109, c.folder, 108);
        dialog.SetDlgItemText(107, c.projectName);
        if (!c.backup.isEmpty()) {
            dialog.SetDlgItemText(110, c.backup);
        }
        // More than the one second an OK has to wait, so the click reaches the checks instead of
        // being turned back as too early.
        clock.now += 2s;
        Click(dialog, IDC_OK);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(record.name.isEmpty());
        ASSERT_FALSE(boxes.Boxes().empty());
        // The last box is compared because a row may show a question first, as /proc does.
        EXPECT_EQ(boxes.Boxes().back().text, QString::fromUtf8(c.box).replace(u"%R"_qs, m_root));
        EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(c.focus));
    }
}

TEST_F(ProjectDialogsTest, FolderEditsFollowTheRootWhenRelative)
{
    CRelativeFolderEdit edit;
    edit.SetRootAndFolder(u"/p/Survey"_qs, u"/p/Survey/Backup"_qs);
    EXPECT_EQ(edit.text(), u"Backup"_qs);
    edit.SetRoot(u"/q/Other"_qs);
    // The edit keeps the relative text, not the full path: "Backup" under the new root gives
    // /q/Other/Backup.
    EXPECT_EQ(edit.GetFolder(), u"/q/Other/Backup"_qs);
    edit.setText(QString());
    // Empty text stands for the root itself.
    EXPECT_EQ(edit.GetFolder(), u"/q/Other"_qs);
    edit.SetFolder(u"/elsewhere/Backup"_qs);
    EXPECT_EQ(edit.text(), u"/elsewhere/Backup"_qs);
    edit.SetRoot(u"/r"_qs);
    // A folder outside the root is held as a full path, so a new root does not move it.
    EXPECT_EQ(edit.GetFolder(), u"/elsewhere/Backup"_qs);
    // An empty root shows the whole folder.
    edit.SetRootAndFolder(QString(), u"/p/x"_qs);
    EXPECT_EQ(edit.text(), u"/p/x"_qs);
}

// The blocks build on one hub: first no project, then alpha alone, then alpha and Beta with Beta
// current.
TEST_F(ProjectDialogsTest, ProjectsDialogEdgeCases)
{
    tCommonSettings hub(m_registry);
    ASSERT_FALSE(hub.LoadAll().IsSet());
    {
        // No current project: Cancel keeps the dialog open.
        CProjectsDialog dialog(hub);
        Show(dialog);
        Click(dialog, IDC_CANCEL);
        EXPECT_TRUE(dialog.isVisible());
        // With no projects, OK and Delete change nothing.
        Click(dialog, IDC_OK);
        Click(dialog, 104);
        EXPECT_TRUE(dialog.isVisible());
        // Cancel was refused, so the dialog is closed directly.
        dialog.EndDialog(IDC_CANCEL);
    }
    const ProjectRecord only = UseProject(hub, u"alpha"_qs);
    {
        plat::MessageBoxRecorder boxes;
        CProjectsDialog dialog(hub);
        Show(dialog);
        EXPECT_EQ(dialog.GetItem<QComboBox>(100)->currentText(), u"alpha"_qs);
        EXPECT_EQ(dialog.GetDlgItemText(102), only.projectDirectory);
        EXPECT_NE(dynamic_cast<CEllipsisLabel*>(dialog.GetDlgItem(110)), nullptr);
        // The only project cannot be deleted.
        Click(dialog, 104);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  u"The only project cannot be deleted. Make a new project first."_qs);
        EXPECT_EQ(boxes.Boxes().front().owner, &dialog);
        EXPECT_EQ(dialog.GetProjects().size(), 1u);
        // Now that there is a current project, the same Cancel closes the dialog.
        Click(dialog, IDC_CANCEL);
        EXPECT_EQ(dialog.result(), IDC_CANCEL);
    }
    const ProjectRecord beta = UseProject(hub, u"Beta"_qs);
    {
        // A project whose folder went is not chosen.
        ASSERT_TRUE(QDir(beta.exportDirectory).removeRecursively());
        plat::MessageBoxRecorder boxes;
        CProjectsDialog dialog(hub);
        Show(dialog);
        EXPECT_EQ(dialog.GetItem<QComboBox>(100)->currentText(), u"Beta"_qs);
        // Cleared before an OK that is refused; the setting is checked at the end, after the OK
        // that goes through.
        dialog.CheckDlgButton(106, false);
        Click(dialog, IDC_OK);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text,
                  u"A folder of the chosen project does not exist. Edit the project or choose "
                  "another one."_qs);
        EXPECT_TRUE(dialog.isVisible());
        // Deleting Beta after the question; alpha is chosen.
        boxes.Answer(plat::IDYES);
        Click(dialog, 104);
        EXPECT_EQ(boxes.Boxes().back().text,
                  u"Delete the project \"Beta\"? Its folders and files are kept."_qs);
        EXPECT_EQ(dialog.GetItem<QComboBox>(100)->count(), 1);
        EXPECT_TRUE(dialog.IsModified());
        Click(dialog, IDC_OK);
        EXPECT_EQ(dialog.result(), IDC_OK);
    }
    // Read from the hub after the dialog is gone, so this shows that the accepted OK stored the
    // choice, the startup setting and the shortened list.
    EXPECT_EQ(hub.GetProjectList().GetName(), u"alpha"_qs);
    EXPECT_FALSE(hub.GetProjectList().GetDisplayAtStartup());
    QStringList names;
    EXPECT_TRUE(hub.GetProjectList().GetProjectNames(names));
    EXPECT_EQ(names, QStringList{u"alpha"_qs});
}

}  // namespace
