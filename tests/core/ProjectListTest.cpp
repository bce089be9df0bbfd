/*
 * Checks the list of projects kept in the registry and the file locations that follow the current
 * project. Records are written as numbered subkeys and read back, and "Current" holds the name of
 * the subkey in use. Load reads that project and keeps an error text if it cannot be used, while
 * choosing a project by name updates "Current", the data folder and the subscribers. The hub test
 * shows what the program does with a list that fails to load, and the last test covers the text
 * form in which file selections are stored.
 */
#include "core/files/FileLocations.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/ProjectList.h"
#include "support/SettingsTestSupport.h"

#include <QDir>

#include <cstdint>
#include <vector>

namespace {

const QString kProjects = QStringLiteral("Common\\Projects");

/// Records the events of the project list, with the name it then has.
struct tNames
{
    // The event carries just a number, so the name and folder are read from the list at the moment
    // of the call. That shows whether the list already describes the new project when subscribers
    // hear of it.
    void On(std::uint8_t event)
    {
        events.push_back(event);
        names << list->GetName();
        folders << list->GetProjectDirectory();
    }
    // Has to be set before subscribing, because On uses it without a check.
    const tProjectList* list = nullptr;
    std::vector<std::uint8_t> events;
    QStringList names;
    QStringList folders;
};

class ProjectListTest : public SettingsTest
{
protected:
    /// A project whose four folders exist below a fresh folder.
    ProjectRecord MakeProject(const QString& name)
    {
        // The fresh folder keeps projects apart, even when two tests use the same name.
        const QString root = velmor::test::MakeTempDir(u"project"_qs) + u'/' + name;
        ProjectRecord record{name,
                             u"Comment of "_qs + name,
                             root,
                             root + u"/Base"_qs,
                             root + u"/Export"_qs,
                             root + u"/Backup"_qs};
        for (const QString& folder : {record.projectDirectory, record.baseDirectory,
                                      record.exportDirectory, record.backupDirectory}) {
            // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is noted
            // here and the test goes on.
            EXPECT_TRUE(QDir().mkpath(folder));
        }
        return record;
    }

    // Reads one text value of a subkey below the projects key, straight from the registry and
    // without going through the list under test.
    QString Value(const QString& subkey, const QString& name)
    {
        return m_registry.GetString(kProjects + u'\\' + subkey, name);
    }
};

TEST_F(ProjectListTest, RecordsAreWrittenInTheOrderOfTheirUpperCasedNames)
{
    tProjectList list(m_registry);
    // An old project, a "Current" that points to it and an unrelated subkey are planted first, to
    // see which of them survive the writing.
    ASSERT_TRUE(m_registry.SetString(kProjects, u"Current"_qs, u"Project0003"_qs));
    ASSERT_TRUE(
        m_registry.SetString(kProjects + u"\\Project0003"_qs, u"ProjectName"_qs, u"old"_qs));
    ASSERT_TRUE(m_registry.SetString(kProjects + u"\\Other"_qs, u"Kept"_qs, u"yes"_qs));
    // Two projects of one name keep their order.
    std::vector<ProjectRecord> records{{u"Beta"_qs, u"2"_qs, u"/b"_qs, {}, {}, {}},
                                       {u"alpha"_qs, u"1"_qs, u"/a"_qs, {}, {}, {}},
                                       {u"beta"_qs, u"3"_qs, u"/c"_qs, {}, {}, {}}};
    // The order is taken from ALPHA, BETA, BETA, so alpha becomes Project0000. Comparing the names
    // as written would put Beta first, since capital letters sort before small ones. Beta and beta
    // tie and stay in the order given.
    ASSERT_TRUE(list.WriteAllProjects(records));
    EXPECT_EQ(Value(u"Project0000"_qs, u"ProjectName"_qs), u"alpha"_qs);
    EXPECT_EQ(Value(u"Project0001"_qs, u"ProjectName"_qs), u"Beta"_qs);
    EXPECT_EQ(Value(u"Project0002"_qs, u"ProjectName"_qs), u"beta"_qs);
    EXPECT_EQ(Value(u"Project0001"_qs, u"ProjectDirectory"_qs), u"/b"_qs);
    // Only project subkeys were cleared; the other values stay.
    EXPECT_FALSE(m_registry.ValueExists(kProjects + u"\\Project0003"_qs, u"ProjectName"_qs));
    EXPECT_EQ(Value(u"Other"_qs, u"Kept"_qs), u"yes"_qs);
    // Writing the list does not touch "Current", even though the subkey it names has just been
    // cleared.
    EXPECT_EQ(m_registry.GetString(kProjects, u"Current"_qs), u"Project0003"_qs);

    const std::vector<ProjectRecord> read = list.ReadAllProjects();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], (ProjectRecord{u"alpha"_qs, u"1"_qs, u"/a"_qs, {}, {}, {}}));
    QStringList names;
    EXPECT_TRUE(list.GetProjectNames(names));
    EXPECT_EQ(names, (QStringList{u"alpha"_qs, u"Beta"_qs, u"beta"_qs}));
}

TEST_F(ProjectListTest, SubkeysWithoutANameAreSkipped)
{
    tProjectList list(m_registry);
    ASSERT_TRUE(list.WriteAllProjects({{u"one"_qs, {}, {}, {}, {}, {}}}));
    // Project0001 has a comment but no name value at all, whereas Project0002 has a name value
    // that is empty.
    ASSERT_TRUE(
        m_registry.SetString(kProjects + u"\\Project0001"_qs, u"ProjectComment"_qs, u"no name"_qs));
    ASSERT_TRUE(
        m_registry.SetString(kProjects + u"\\Project0002"_qs, u"ProjectName"_qs, QString()));
    QStringList names;
    EXPECT_TRUE(list.GetProjectNames(names));
    // A missing name value is what makes a subkey be skipped. An empty one counts as a name, and
    // the gap at Project0001 does not stop the reading before Project0002.
    EXPECT_EQ(names, (QStringList{u"one"_qs, QString()}));
}

TEST_F(ProjectListTest, LoadErrors)
{
    // The folders are made once. Each case copies this record and spoils at most one path, so a
    // reported reason can come from that path alone.
    const ProjectRecord good = MakeProject(u"Survey"_qs);
    struct Case
    {
        const char* name;
        bool current;
        const char* missing;  // a folder of the project removed, or none
        const char* reason;   // the text inside 7540, or none
    };
    const Case cases[] = {
        {"no current project", false, nullptr, "no current project has been chosen."},
        {"usable", true, nullptr, nullptr},
        {"no project folder", true, "project", "its project folder does not exist."},
        {"no backup folder", true, "backup", "its backup folder does not exist."},
        {"no export folder", true, "export", "its export folder does not exist."},
        {"no base folder", true, "base", "its base folder does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectRecord record = good;
        // This path is not created by the test, so pointing a folder at it has the same effect as
        // deleting the folder.
        const QString gone = velmor::test::TempRoot() + u"/gone"_qs;
        if (c.missing != nullptr) {
            // The nested choice below yields the member itself and not a copy, so the assignment
            // at its end replaces that one folder in the record.
            const QString which = QString::fromLatin1(c.missing);
            (which == u"project"_qs  ? record.projectDirectory
             : which == u"backup"_qs ? record.backupDirectory
             : which == u"export"_qs ? record.exportDirectory
                                     : record.baseDirectory) = gone;
        }
        tProjectList list(m_registry);
        ASSERT_TRUE(list.WriteAllProjects({record}));
        if (c.current) {
            // The list holds a single record, so its subkey is Project0000.
            ASSERT_TRUE(m_registry.SetString(kProjects, u"Current"_qs, u"Project0000"_qs));
        } else {
            (void)m_registry.DeleteValue(kProjects, u"Current"_qs);
        }
        list.Load();
        // Load does not return its failure. The error is fetched afterwards, and an unset one
        // means the project is usable.
        const tOptionalString error = list.GetLoadError();
        if (c.reason == nullptr) {
            EXPECT_FALSE(error.IsSet());
            EXPECT_EQ(list.GetComment(), u"Comment of Survey"_qs);
            EXPECT_EQ(list.GetBackupDirectory(), good.backupDirectory);
        } else {
            ASSERT_TRUE(error.IsSet());
            // Each reason is wrapped in the same sentence, so the cases need to store just the
            // part that differs.
            EXPECT_EQ(error.GetText(), u"The current project cannot be used: "_qs
                                           + QString::fromLatin1(c.reason)
                                           + u" Choose a project in the projects dialog."_qs);
        }
    }
}

TEST_F(ProjectListTest, DisplayAtStartupIsOnOnlyForOneAndIsWrittenBack)
{
    struct Case
    {
        const char* name;
        int stored;  // -1: absent
        bool on;
    };
    // A missing value counts as on, while a stored number is on just for 1. So 2 turns the display
    // off, the same as 0.
    const Case cases[] = {{"absent", -1, true}, {"1", 1, true}, {"0", 0, false}, {"2", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored < 0) {
            (void)m_registry.DeleteValue(kProjects, u"DisplayAtStartup"_qs);
        } else {
            ASSERT_TRUE(m_registry.SetInt(kProjects, u"DisplayAtStartup"_qs, c.stored));
        }
        tProjectList list(m_registry);
        list.Load();
        EXPECT_EQ(list.GetDisplayAtStartup(), c.on);
        // Load stores the result as a clean 1 or 0: an absent value becomes 1 and a stored 2
        // becomes 0. The fallback of -1 would reveal a value that was not written.
        EXPECT_EQ(m_registry.GetInt(kProjects, u"DisplayAtStartup"_qs, -1), c.on ? 1 : 0);
    }
}

TEST_F(ProjectListTest, ChoosingAProjectWritesCurrentNotifiesAndMovesTheDataFolder)
{
    const ProjectRecord alpha = MakeProject(u"alpha"_qs);
    const ProjectRecord beta = MakeProject(u"Beta"_qs);
    tProjectList list(m_registry);
    // Beta is passed first but sorted second, after alpha, so it gets Project0001. That is why
    // "Current" must read Project0001 below.
    ASSERT_TRUE(list.WriteAllProjects({beta, alpha}));
    tFileLocations locations;
    locations.Load(m_registry);
    // Gives the list the locations object to update. Choosing a project then sets the last data
    // folder in it.
    list.SetFileLocations(&locations);
    int refills = 0;
    // Registered with a callback alone and without naming a list. It counts the changes separately
    // from the subscription below, which goes through the list object.
    const tProjectList::tChangedScope refill([&refills] { ++refills; });

    tNames seen;
    seen.list = &list;
    auto subscription = list.SubscribeScoped(&seen, &tNames::On);
    EXPECT_TRUE(list.SetCurrentProject(u"Beta"_qs));
    EXPECT_EQ(m_registry.GetString(kProjects, u"Current"_qs), u"Project0001"_qs);
    EXPECT_EQ(list.GetName(), u"Beta"_qs);
    EXPECT_EQ(list.GetExportDirectory(), beta.exportDirectory);
    EXPECT_EQ(locations.GetLastDataFolder(), beta.projectDirectory);
    // A second object loaded from the registry shows that the new data folder was saved as well as
    // changed in memory.
    tFileLocations reread;
    reread.Load(m_registry);
    EXPECT_EQ(reread.GetLastDataFolder(), beta.projectDirectory);

    // The same name notifies again; an unknown one keeps "Current" and
    // still reads it back and notifies.
    EXPECT_TRUE(list.SetCurrentProject(u"Beta"_qs));
    // Names are matched with their case, so "beta" is unknown although "Beta" exists. The call
    // still returns true and the current project stays as it was.
    EXPECT_TRUE(list.SetCurrentProject(u"beta"_qs));
    EXPECT_EQ(m_registry.GetString(kProjects, u"Current"_qs), u"Project0001"_qs);
    EXPECT_EQ(list.GetName(), u"Beta"_qs);
    EXPECT_EQ(seen.events, (std::vector<std::uint8_t>{1, 1, 1}));
    // Whoever hears of the name reads the folders of the same project.
    EXPECT_EQ(seen.folders,
              (QStringList{beta.projectDirectory, beta.projectDirectory, beta.projectDirectory}));
    // One refill for each of the three calls, including the one with the unknown name.
    EXPECT_EQ(refills, 3);
}

TEST_F(ProjectListTest, TheHubReportsAnUnusableListAndGoesOnWithAnEmptyOne)
{
    (void)m_registry.DeleteValue(kProjects, u"Current"_qs);
    // Stored as off on purpose. If the display is on after loading, the answer comes from the
    // empty list that replaced this one and not from the stored value.
    ASSERT_TRUE(m_registry.SetInt(kProjects, u"DisplayAtStartup"_qs, 0));
    // Has to exist before LoadAll, so that the message is recorded when loading reports it.
    plat::MessageBoxRecorder boxes;
    tCommonSettings hub(m_registry);
    // A list that cannot be used is no failure of loading as a whole: LoadAll returns no error,
    // and the user is told through one message box.
    ASSERT_FALSE(hub.LoadAll().IsSet());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes().front().text,
              u"The current project cannot be used: no current project has been chosen. "
              "Choose a project in the projects dialog."_qs);
    EXPECT_EQ(boxes.Boxes().front().type,
              plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
    EXPECT_EQ(boxes.Boxes().front().owner, nullptr);
    // An empty list in its place: no name, the dialog shown at start-up.
    EXPECT_EQ(hub.GetProjectList().GetName(), QString());
    EXPECT_TRUE(hub.GetProjectList().GetDisplayAtStartup());
    // With no project there is no folder to return, so the home folder takes its place.
    EXPECT_EQ(hub.GetProjectList().GetProjectDirectory(), QDir::homePath());
    // The file locations are loaded all the same.
    EXPECT_EQ(hub.GetFileLocations().GetLastDataFolder(), QDir::homePath());
}

TEST_F(ProjectListTest, FileListsAreKeptInTheirTextForm)
{
    const QString section = u"Common\\Velmor Files"_qs;
    // The text form is the folder with its slash, then each file name in quotes followed by a
    // space. Reading it gives the folder /w without the slash and two files.
    ASSERT_TRUE(m_registry.SetString(section, u"Last Waypoint Files"_qs,
                                     u"/w/\"one.wpt\" \"two.wpt\" "_qs));
    ASSERT_TRUE(m_registry.SetString(section, u"Last Other Files"_qs, QString()));
    tFileLocations locations;
    locations.Load(m_registry);
    EXPECT_EQ(locations.GetLastWaypointFolder(), u"/w"_qs);
    EXPECT_EQ(locations.GetLastWaypointFiles().GetCount(), 2);
    // An empty text and a missing one give the home folder.
    EXPECT_EQ(locations.GetLastOtherFiles().GetFolder(), QDir::homePath());
    EXPECT_EQ(locations.GetLastDictionaries().GetFolder(), QDir::homePath());

    tSelectedFiles chosen;
    // Both files lie in /d, so the folder is written once and the names follow it in quotes, with
    // a space after the last one too.
    chosen.SetFiles({u"/d/a.rvx"_qs, u"/d/b.rvx"_qs});
    locations.SetLastDataFileList(chosen);
    // Replaces the two loaded files with a plain folder, which is saved as /x with no slash or
    // names added.
    locations.SetLastWaypointFiles(u"/x"_qs);
    ASSERT_TRUE(locations.Save(m_registry));
    EXPECT_EQ(m_registry.GetString(section, u"Last Data Files"_qs), u"/d/\"a.rvx\" \"b.rvx\" "_qs);
    EXPECT_EQ(m_registry.GetString(section, u"Last Waypoint Files"_qs), u"/x"_qs);
    // This list was neither stored nor set, so Save writes the home folder it was given on
    // loading.
    EXPECT_EQ(m_registry.GetString(section, u"Last Background Files"_qs), QDir::homePath());
}

}  // namespace
