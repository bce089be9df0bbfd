#include "AppTestSupport.h"
#include "app/MainStatusBar.h"
#include "app/VelmorApp.h"
#include "app/VelmorDoc.h"
#include "app/VelmorFrameWnd.h"
#include "app/WindowManager.h"
#include "comui/app/Registry.h"
#include "comui/coord/CoordinateSystem.h"
#include "comui/ui/ProgressDialog.h"
#include "comui/ui/SelectCoordSys.h"
#include "core/files/FileLocations.h"
#include "core/files/ShellLauncher.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/notify/MapServerClients.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/ProjectList.h"
#include "core/settings/TimeManager.h"
#include "core/settings/UnitsSettings.h"
#include "core/text/TimeZoneList.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "data/ui/DataFileDialogs.h"
#include "gui/AboutBox.h"
#include "gui/HelpWindow.h"
#include "gui/ProjectPropertiesDialog.h"
#include "gui/ProjectsDialog.h"
#include "gui/SplashWindow.h"
#include "gui/TimeZoneDialog.h"
#include "gui/VelmorView.h"
#include "mapview/MapState.h"
#include "mapview/symbology/FeatureSymbology.h"
#include "platform/kernel/Profile.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Help.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageBeep.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"
#include "resources/MenuResource.h"
#include "resources/ResourceIds.h"
#include "support/MillionPositionFile.h"
#include "support/TestEnv.h"
#include "support/Waits.h"
#include "support/WarningCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kSettings = QStringLiteral("Velmor\\Main Program\\Settings");
const QString kTimeZone = QStringLiteral("Common\\Time Zone");

/// Every start in these tests is as after the first run; the tests of the
/// first run take the zone away and put it back.
class tPresetZone : public ::testing::Environment
{
public:
    void SetUp() override { PresetComputersZone(); }
};
[[maybe_unused]] const bool s_presetZone =
    (::testing::AddGlobalTestEnvironment(new tPresetZone), true);

/// A main frame that reads the settings when it closes and when it goes, as
/// the frames of the program do when they keep their layout.
class tReadingFrame : public CVelmorFrameWnd
{
public:
    explicit tReadingFrame(std::vector<QString>& seen)
        : m_seen(seen)
    {}

    ~tReadingFrame() override
    {
        m_seen.push_back(QStringLiteral("destroyed, cache %1")
                             .arg(GetCommonSettings().GetProgramSettings().GetDatabaseCacheSize()));
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_seen.push_back(QStringLiteral("closed, cache %1")
                             .arg(GetCommonSettings().GetProgramSettings().GetDatabaseCacheSize()));
        GetCommonSettings().GetProgramSettings().SetDatabaseCacheSize(640);
        CVelmorFrameWnd::closeEvent(event);
    }

private:
    std::vector<QString>& m_seen;
};

/// Records what the desktop was asked to open.
class tFakeLauncher final : public tShellLauncher
{
public:
    int OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        return kOpened;
    }
    QStringList opened;
};

TEST(VelmorApp, StartsShowsItsFrameAndExits)
{
    plat::MessageBoxRecorder boxes;
    // The test binary's own hub, which the application's covers for its run.
    const tCommonSettings* const before = plat::Services::Find<tCommonSettings>();
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_NE(&GetCommonSettings(), before);
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_TRUE(app.GetMainFrame()->isVisible());
        EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("Wendelmoor Velmor"));
        EXPECT_EQ(app.GetMessageOwner(), app.GetMainFrame());
        // The settings are rooted below the product family's key.
        EXPECT_EQ(GetRegistry().GetBasePath(), QStringLiteral("SOFTWARE\\Korvane\\Wendelmoor"));
        EXPECT_TRUE(GetCommonSettings().GetProgramSettings().GetSaveSettings());
        ASSERT_NE(GetMapState(), nullptr) << "the hub made the map state with its defaults";
        EXPECT_EQ(GetMapState()->GetScale(), 10000.0);
        // The map knows how to draw runs outside features, waypoints, the
        // default point and the precision circles from the start.
        ASSERT_NE(app.GetDocument(), nullptr);
        const CFeatureSymbology& symbology = app.GetDocument()->GetSymbology();
        EXPECT_NE(symbology.GetNotInFeatureEntry(), nullptr);
        EXPECT_NE(symbology.GetPrecisionCircleEntry(), nullptr);
        EXPECT_NE(symbology.GetWaypointEntry(), nullptr);
        EXPECT_NE(symbology.GetDefaultPointEntry(), nullptr);
        EXPECT_FALSE(app.GetVersionText().isEmpty());
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        // The application's hub is gone; the one before is back.
        EXPECT_EQ(plat::Services::Find<tCommonSettings>(), before);
        EXPECT_EQ(plat::Services::Find<CtRegistry>(), nullptr);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(VelmorApp, AFrameThatReadsTheSettingsAsItClosesGoesBeforeThem)
{
    plat::MessageBoxRecorder boxes;
    std::vector<QString> seen;
    {
        tTestApp app;
        app.m_makeFrame = [&seen] {
            return std::make_unique<tReadingFrame>(seen);
        };
        ASSERT_TRUE(app.InitInstance({}));
        // The frame is still open when the program ends (the session ended):
        // the application closes it while the settings are there, and saves
        // what its close handler changed.
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("closed, cache 500"),
                                              QStringLiteral("destroyed, cache 640")}));
    }
    EXPECT_EQ(seen.size(), 2u);
    CtRegistry registry = UserRegistry();
    EXPECT_EQ(registry.GetInt(kSettings, QStringLiteral("Database cache size"), 0), 640);
    ASSERT_TRUE(registry.DeleteValue(kSettings, QStringLiteral("Database cache size")));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(VelmorApp, StartsWithoutWritingBesideItsProgram)
{
    // An installed program's folder is not the user's to write: the
    // configuration folder of a first start lies in the user's folders, so
    // its write test passes without a warning, and nothing is written
    // beside the program. (Tests leave their pictures and printouts in an
    // output folder of their own, so the folder is still while this runs.)
    const QDir program(QCoreApplication::applicationDirPath());
    const auto entries = [&program] {
        return program.entryList(QDir::AllEntries | QDir::Hidden);
    };
    const QStringList before = entries();
    plat::MessageBoxRecorder boxes;
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(GetCommonSettings().GetFileLocations().GetConfigurationDirectory(),
                  velmor::test::TempRoot() + QStringLiteral("/home/.config/velmor"));
        (void)app.ExitInstance();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(entries(), before);
}

TEST(VelmorApp, ASettingsSaveThatFailsAtExitIsReportedOnce)
{
    const QString path = plat::RegistryStore::DefaultPath(plat::RegistryRoot::CurrentUser);
    plat::MessageBoxRecorder boxes;
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        // A folder where the settings file should be: it cannot be replaced.
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path));
        (void)app.ExitInstance();
    }
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes().front().text.contains(QFileInfo(path).absolutePath()));
    EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONSTOP);
    // What was not saved is written by the next save.
    plat::RegistryStore& store =
        plat::Services::Get<plat::RegistryStores>().ForRoot(plat::RegistryRoot::CurrentUser);
    EXPECT_TRUE(store.Flush());
    (void)store.TakeWarnings();
}

TEST(VelmorApp, EachStartUpFailureEndsWithItsMessage)
{
    struct Case
    {
        const char* name;
        tTestApp::Fail fail;
        const char* text;  // empty: no message
        unsigned type;
    };
    const Case cases[] = {
        // The program's own text: the resource libraries are not loaded yet.
        {"component services", tTestApp::Fail::ComponentServices,
         "Velmor could not start the window system's services it needs.", plat::MB_ICONSTOP},
        {"settings", tTestApp::Fail::Settings, "The units could not be read.", plat::MB_ICONSTOP},
        {"coordinate-system store", tTestApp::Fail::CoordSysStore,
         "The coordinate system database is missing.", plat::MB_ICONSTOP},
        {"current coordinate system", tTestApp::Fail::CurrentSystem, nullptr, 0},
        {"main frame", tTestApp::Fail::MainFrame, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::MessageBoxRecorder boxes;
        tTestApp app(c.fail);
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            const auto& box = boxes.Boxes().front();
            EXPECT_EQ(box.text, QString::fromUtf8(c.text));
            EXPECT_EQ(box.type & plat::MB_ICONMASK, c.type);
            EXPECT_EQ(box.caption, QCoreApplication::applicationName());
        }
        // Scripts see that the start failed.
        EXPECT_EQ(app.ExitInstance(), 1);
    }
}

TEST(VelmorApp, MissingOrBadResourceLibrariesShowTheProgramsOwnTextAndNameTheFile)
{
    const QString missing = velmor::test::MakeTempDir(QStringLiteral("nores"));
    const QString bad = velmor::test::MakeTempDir(QStringLiteral("badres"));
    velmor::test::WriteFile(bad + QStringLiteral("/WDVelRes.strings"),
                            "# the program's texts\n100\tfine\n101 no tab here\n");
    struct Case
    {
        const char* name;
        QString folder;
        QString said;  // on standard error
    };
    const Case cases[] = {
        {"missing", missing, missing + QStringLiteral("/WDVelRes.strings")},
        {"bad line", bad, bad + QStringLiteral("/WDVelRes.strings line 3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("VELMOR_RESOURCE_DIR", c.folder.toLocal8Bit());
        plat::MessageBoxRecorder boxes;
        velmor::test::WarningCatcher warnings;
        {
            tTestApp app;
            EXPECT_FALSE(app.InitInstance({}));
            EXPECT_EQ(app.ExitInstance(), 1);
        }
        qunsetenv("VELMOR_RESOURCE_DIR");
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes().front().text.contains(QStringLiteral("resource libraries")));
        EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONSTOP);
        EXPECT_TRUE(warnings.Text().contains(c.said)) << warnings.Text().toStdString();
    }
}

TEST(VelmorApp, TheWriteTestOfTheConfigurationFolderLeavesPlantedFilesAlone)
{
    // Another user's link where the write test's file would be, pointing at
    // a file of this user: the test must not write through it or remove it.
    const QString folder = velmor::test::TempRoot() + QStringLiteral("/home/.config/velmor");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = velmor::test::MakeTempDir(QStringLiteral("victim")) + u"/precious"_qs;
    velmor::test::WriteFile(victim, "keep me\n");
    const QString link = folder + QStringLiteral("/~TX1.tmp");
    ASSERT_TRUE(QFile::link(victim, link));
    plat::MessageBoxRecorder boxes;
    {
        tTestApp app;
        EXPECT_TRUE(app.InitInstance({}));
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_TRUE(boxes.Boxes().empty());  // the next name served for the test
    EXPECT_EQ(velmor::test::ReadFile(victim), "keep me\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/~TX2.tmp")));
    ASSERT_TRUE(QFile::remove(link));
}

TEST(VelmorApp, AnUnwritableConfigurationFolderWarnsAndGoesOn)
{
    CtRegistry registry = UserRegistry();
    registry.SetKeyPath(QStringLiteral("Common"));
    ASSERT_TRUE(registry.SetString(QStringLiteral("Velmor Files"),
                                   QStringLiteral("Configuration directory"),
                                   velmor::test::TempRoot() + QStringLiteral("/no/such/folder")));
    plat::MessageBoxRecorder boxes;
    {
        tTestApp app;
        EXPECT_TRUE(app.InitInstance({}));
        (void)app.ExitInstance();
    }
    ASSERT_TRUE(registry.DeleteValue(QStringLiteral("Velmor Files"),
                                     QStringLiteral("Configuration directory")));
    // Then the document finds no symbol file there, since none could be
    // placed, and says so.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes().front().text,
              QStringLiteral("The configuration folder is not writable. Settings and display "
                             "files may not be saved."));
    EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    EXPECT_TRUE(boxes.Boxes().back().text.contains(QStringLiteral("no/such/folder")));
}

TEST(VelmorApp, SettingsAreWrittenAtExitAndNeverReplacedByDefaults)
{
    CtRegistry registry = UserRegistry();
    ASSERT_TRUE(registry.SetInt(kSettings, QStringLiteral("Database cache size"), 777));
    for (const auto fail : {tTestApp::Fail::ComponentServices, tTestApp::Fail::CoordSysStore}) {
        // A start that ends early keeps what was stored.
        plat::MessageBoxRecorder boxes;
        tTestApp failed(fail);
        EXPECT_FALSE(failed.InitInstance({}));
        (void)failed.ExitInstance();
    }
    EXPECT_EQ(registry.GetInt(kSettings, QStringLiteral("Database cache size"), 0), 777);
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(GetCommonSettings().GetProgramSettings().GetDatabaseCacheSize(), 777);
        GetCommonSettings().GetProgramSettings().SetDatabaseCacheSize(900);
        (void)app.ExitInstance();
    }
    EXPECT_EQ(registry.GetInt(kSettings, QStringLiteral("Database cache size"), 0), 900);
    ASSERT_TRUE(registry.DeleteValue(kSettings, QStringLiteral("Database cache size")));
}

TEST(VelmorApp, TheCurrentCoordinateSystemIsLoadedAtStartAndSavedAtExit)
{
    const QString value = QStringLiteral("Current Coordinate System");
    CtRegistry registry = UserRegistry();
    registry.SetKeyPath(QStringLiteral("Common"));
    ASSERT_TRUE(
        registry.WriteCoordinateSystem(QString(), value, CtCoordinateSystem::Utm(33, true)));
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        tCoordSysSettings& settings = GetCommonSettings().GetCoordSysSettings();
        ASSERT_NE(settings.GetCurrentSystem(), nullptr);
        EXPECT_EQ(settings.GetCurrentSystem()->GetEpsgCode(), 32633);
        settings.SetCoordinateSystem(
            std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::Utm(32, true)));
        (void)app.ExitInstance();
    }
    CtCoordinateSystem stored;
    ASSERT_TRUE(registry.ReadCoordinateSystem(QString(), value, stored));
    EXPECT_EQ(stored.GetEpsgCode(), 32632);
    (void)registry.DeleteValue(QString(), value);
}

TEST(VelmorApp, ADamagedSettingsFileIsReportedAndStartUpGoesOn)
{
    const QString path = plat::RegistryStore::DefaultPath(plat::RegistryRoot::CurrentUser);
    const QFileInfo store(path);
    const auto damagedCopies = [&] {
        return store.dir().entryList({store.fileName() + QStringLiteral(".damaged-*")});
    };
    // Half a store: what a crash in the middle of an old-style write leaves;
    // and a store with a key 20,000 levels deep.
    QByteArray deep = "velmor-registry 1\nkey";
    for (int i = 0; i < 20000; ++i) {
        deep += " \"d\"";
    }
    deep += "\nend 1\n";
    for (const QByteArray& content : {QByteArray("garbage\n"), deep}) {
        QDir().mkpath(store.path());
        for (const QString& copy : damagedCopies()) {
            QFile::remove(store.dir().filePath(copy));
        }
        velmor::test::WriteFile(path, content);
        plat::MessageBoxRecorder boxes;
        {
            tTestApp app;
            EXPECT_TRUE(app.InitInstance({}));
            // The defaults hold.
            EXPECT_EQ(GetCommonSettings().GetProgramSettings().GetDatabaseCacheSize(), 500);
            EXPECT_EQ(app.ExitInstance(), 0);
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes().front().text.contains(path));
        EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
        // The damaged file was kept aside, and the store written anew at exit.
        ASSERT_EQ(damagedCopies().size(), 1);
        EXPECT_EQ(velmor::test::ReadFile(store.dir().filePath(damagedCopies().front())), content);
    }
    // The project list writes its start-up flag back while it loads, so the
    // first box already says where the damaged file was kept: the next starts
    // are quiet.
    for (const std::size_t expected : {0u, 0u}) {
        plat::MessageBoxRecorder again;
        {
            tTestApp app;
            EXPECT_TRUE(app.InitInstance({}));
            (void)app.ExitInstance();
        }
        ASSERT_EQ(again.Boxes().size(), expected);
        if (expected != 0) {
            EXPECT_TRUE(again.Boxes().front().text.contains(QStringLiteral(".damaged")));
        }
    }
}

TEST(VelmorApp, AFirstStartAsksForAProjectAndMakesOne)
{
    // An empty project list: no current project, the dialog shown at start.
    {
        CtRegistry registry = UserRegistry();
        registry.SetKeyPath(QStringLiteral("Common"));
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("Projects")));
        ASSERT_TRUE(registry.ClearKey());
    }
    // Nor a project folder that an earlier test of the binary made.
    ASSERT_TRUE(QDir(QDir::homePath() + QStringLiteral("/Survey")).removeRecursively());
    plat::MessageBoxRecorder boxes;
    // The user makes a project "Survey" in the dialogs, then chooses it. Each
    // look at the screen plans the next one first: a click may run a dialog.
    // A dialog is used once it is the active window, as for a user.
    bool made = false;
    bool chosen = false;
    QObject context;
    std::function<void()> look;
    look = [&] {
        if (chosen) {
            return;
        }
        QTimer::singleShot(10, &context, look);
        QWidget* const modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (!modal->isActiveWindow()) {
            QApplication::setActiveWindow(modal);
            return;
        }
        if (auto* const properties = dynamic_cast<CProjectPropertiesDialog*>(modal)) {
            static auto s_now = std::chrono::steady_clock::time_point{};
            properties->SetClock([] { return s_now; });
            properties->GotoDlgCtrl(107);
            properties->SetDlgItemText(107, QStringLiteral("Survey"));
            properties->GetItem<QPushButton>(plat::ui::IDC_OK)->click();  // derives the folders
            properties->GetItem<QPushButton>(113)->click();               // the default folders
            s_now += std::chrono::seconds(2);
            properties->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
        } else if (auto* const projects = dynamic_cast<CProjectsDialog*>(modal)) {
            if (!made) {
                made = true;
                projects->GetItem<QPushButton>(103)->click();  // runs the properties dialog
            } else if (!projects->GetProjects().empty()) {
                chosen = true;
                projects->GetItem<QPushButton>(plat::ui::IDC_OK)->click();
            }
        }
    };
    QTimer::singleShot(10, &context, look);
    tTestApp app;
    app.m_withProject = false;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_TRUE(chosen);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().front().text,
              QStringLiteral("The current project cannot be used: no current project has been "
                             "chosen. Choose a project in the projects dialog."));
    EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.Boxes().back().text.toStdString();
    const tProjectList& list = GetCommonSettings().GetProjectList();
    EXPECT_EQ(list.GetName(), QStringLiteral("Survey"));
    EXPECT_EQ(list.GetProjectDirectory(), QDir::homePath() + QStringLiteral("/Survey"));
    EXPECT_TRUE(QFileInfo(list.GetProjectDirectory()).isDir());
    // The data-file dialogs start in the project's folder.
    EXPECT_EQ(GetCommonSettings().GetFileLocations().GetLastDataFolder(),
              list.GetProjectDirectory());
    (void)app.ExitInstance();
    EXPECT_EQ(
        UserRegistry().GetString(QStringLiteral("Common\\Projects"), QStringLiteral("Current")),
        QStringLiteral("Project0000"));
}

TEST(VelmorApp, TheFrameRunsTheProjectsDialogAndOpensTheProjectFolder)
{
    tFakeLauncher launcher;
    const plat::ServiceScope<tShellLauncher> scope(launcher);
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd* const frame = app.GetMainFrame();
    EXPECT_TRUE(frame->RouteCommand(CVelmorFrameWnd::kOpenProjectFolderCommand));
    EXPECT_EQ(launcher.opened, QStringList{QUrl::fromLocalFile(velmor::test::TempRoot()
                                                               + QStringLiteral("/projects/Survey"))
                                               .toString()});
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (auto* const dialog =
                dynamic_cast<CProjectsDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->GetItem<QComboBox>(100)->currentText() == QStringLiteral("Survey");
            dialog->GetItem<QPushButton>(plat::ui::IDC_CANCEL)->click();
        }
    });
    EXPECT_TRUE(frame->RouteCommand(CVelmorFrameWnd::kProjectsCommand));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.Boxes().empty());
    (void)app.ExitInstance();
}

TEST(VelmorApp, AMissingWaypointFileOnTheCommandLineIsReported)
{
    const QString missing = velmor::test::TempRoot() + QStringLiteral("/gone.wpt");
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("-W"), missing}));
    EXPECT_EQ(app.GetCommandLine().GetShellCommand(), CVelmorCommandLineInfo::OpenWaypointFile);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes().front().text.contains(missing));
    EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, plat::MB_ICONSTOP);
    (void)app.ExitInstance();
}

TEST(VelmorApp, ADataFileOnTheCommandLineIsOpenedAndClosedAtExit)
{
    const QString folder = velmor::test::TempRoot() + QStringLiteral("/command-line");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/full-survey.rvx");
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELMOR_SOURCE_DIR")
                                + QStringLiteral("/tests/fixtures/data/survey/full-survey.rvx"),
                            path));
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({path}));
    const QString dataFolder = GetCommonSettings().GetFileLocations().GetDataDirectory();
    EXPECT_TRUE(QFile::exists(QDir(dataFolder).filePath(tRVXDataFile::kStateFileName)));
    ASSERT_NE(app.GetFeatureManager(), nullptr);
    const tRVXDataFile& file = app.GetFeatureManager()->GetDataFile();
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPathName(), path);
    EXPECT_GT(file.GetFeatureStore().GetFeatureCount(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetFeatureManager(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    // Closed at exit: no working files are left for a recovery.
    EXPECT_TRUE(QDir(dataFolder).entryList({QStringLiteral("wdvel~*")}).isEmpty());
}

TEST(VelmorApp, DoMessageBoxChoosesAnIcon)
{
    struct Case
    {
        const char* name;
        unsigned type;
        unsigned icon;
    };
    const Case cases[] = {
        {"OK", plat::MB_OK, plat::MB_ICONEXCLAMATION},
        {"Yes/No", plat::MB_YESNO, plat::MB_ICONEXCLAMATION},
        {"Yes/No/Cancel", plat::MB_YESNOCANCEL, plat::MB_ICONEXCLAMATION},
        {"OK/Cancel", plat::MB_OKCANCEL, plat::MB_ICONEXCLAMATION},
        {"Retry/Cancel", plat::MB_RETRYCANCEL, 0},
        {"Abort/Retry/Ignore", plat::MB_ABORTRETRYIGNORE, 0},
        {"own icon kept", plat::MB_OK | plat::MB_ICONINFORMATION, plat::MB_ICONINFORMATION},
    };
    tTestApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::MessageBoxRecorder boxes;
        (void)app.DoMessageBox(QStringLiteral("text"), c.type);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().type & plat::MB_ICONMASK, c.icon);
        EXPECT_EQ(boxes.Boxes().front().type & plat::MB_TYPEMASK, c.type & plat::MB_TYPEMASK);
    }
}

// Child side of the hand-over: a second start of the program.
TEST(VelmorApp, ChildIsASecondStart)
{
    if (!velmor::test::IsChildProcess()) {
        GTEST_SKIP() << "child of ASecondStartBringsTheFirstForward";
    }
    tTestApp second;
    EXPECT_FALSE(second.InitInstance({}));
    EXPECT_EQ(second.GetMainFrame(), nullptr);
    // Handing over is a success.
    EXPECT_EQ(second.ExitInstance(), 0);
}

TEST(VelmorApp, ASecondStartBringsTheFirstForward)
{
    tTestApp first;
    ASSERT_TRUE(first.InitInstance({}));
    CVelmorFrameWnd* frame = first.GetMainFrame();
    frame->showMinimized();
    ASSERT_TRUE(frame->isMinimized());

    EXPECT_EQ(velmor::test::RunChildTest(QStringLiteral("VelmorApp.ChildIsASecondStart")), 0);

    // The broadcast arrives through the event loop; the timer is only a
    // safety net so that a lost broadcast fails instead of hanging.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frame->isMinimized()) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(frame->isMinimized());
    (void)first.ExitInstance();
}

TEST(VelmorApp, AFirstStartWithoutAZoneRunsTheZoneListUntilAZoneIsChosen)
{
    CtRegistry registry = UserRegistry();
    (void)registry.DeleteValue(kTimeZone, QStringLiteral("Local time offset"));
    SetIniZone(QString());
    QFile::remove(TimeZoneListPath());
    plat::MessageBoxRecorder boxes;
    bool ran = false;
    WhenModal<CTimeZoneDialog>([&ran](CTimeZoneDialog& dialog) {
        ran = true;
        // Over the start-up picture, and no way out but a zone.
        EXPECT_NE(dynamic_cast<CSplashWindow*>(dialog.parentWidget()), nullptr);
        EXPECT_FALSE(dialog.GetDlgItem(plat::ui::IDC_CANCEL)->isEnabled());
        dialog.close();  // the close box is Cancel
        ASSERT_TRUE(dialog.isVisible());
        // The program's own list was put in place.
        auto* const zones = dialog.GetItem<QComboBox>(CTimeZoneDialog::IDC_ZONE);
        EXPECT_EQ(zones->itemText(0), QStringLiteral("UTC"));
        const int nepal = zones->findText(QStringLiteral("Nepal"));
        ASSERT_GE(nepal, 0);
        zones->setCurrentIndex(nepal);
        dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    });
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(ran);
        EXPECT_EQ(GetTimeManager().GetTimeZone().GetName(), QStringLiteral("Nepal"));
        EXPECT_EQ(GetTimeManager().GetTimeZone().GetOffset(), CtTimeSpan::FromParts(0, 5, 45, 0));
        (void)app.ExitInstance();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(velmor::test::ReadFile(TimeZoneListPath())
                    .startsWith("UTC                 :  0.00\nAzores              : -1.00\n"));
    EXPECT_EQ(plat::GetProfileString(kIni, QStringLiteral("PROJMAN"), QStringLiteral("timezone"),
                                     QString(), 64),
              QStringLiteral("Nepal : 5.75"));
    EXPECT_EQ(registry.GetDouble(kTimeZone, QStringLiteral("Local time offset"), 0.0), 5.75);
    PresetComputersZone();
}

// The zone list of a first start comes before the main frame; its Help button
// and F1 show its page all the same, over the dialog.
TEST(VelmorApp, TheFirstStartsZoneListHasItsHelp)
{
    (void)UserRegistry().DeleteValue(kTimeZone, QStringLiteral("Local time offset"));
    SetIniZone(QString());
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    QStringList pages;
    WhenModal<CTimeZoneDialog>([&](CTimeZoneDialog& dialog) {
        tProgramHelp* help = app.GetHelp();
        ASSERT_NE(help, nullptr);
        const unsigned helpId = plat::ui::FindHelpId(&dialog);
        EXPECT_NE(helpId, 0U);
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text().remove(u'&') == QLatin1String("Help")) {
                button->click();
            }
        }
        ASSERT_NE(help->GetWindow(), nullptr);
        EXPECT_TRUE(help->GetWindow()->isVisible());
        EXPECT_EQ(help->GetWindow()->parentWidget(), &dialog);
        pages << help->GetShownPage();
        help->GetWindow()->hide();
        QTest::keyClick(dialog.GetItem<QComboBox>(CTimeZoneDialog::IDC_ZONE), Qt::Key_F1);
        EXPECT_TRUE(help->GetWindow()->isVisible());
        pages << help->GetShownPage();
        pages << tProgramHelp::PageName(helpId);
        dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    });
    ASSERT_TRUE(app.InitInstance({}));
    (void)app.ExitInstance();
    PresetComputersZone();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0], pages[2]);
    EXPECT_EQ(pages[1], pages[2]);
}

/// The share of a window's pixels that the screen shows as the window paints
/// them, given up to the window wait to get there.
double ShareShownOnScreen(QWidget& window)
{
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    double best = 0.0;
    (void)QTest::qWaitFor(
        [&] {
            const QPoint corner = window.mapToGlobal(QPoint(0, 0));
            const QImage shown =
                window.screen()
                    ->grabWindow(0, corner.x(), corner.y(), window.width(), window.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            if (shown.size() == painted.size()) {
                qsizetype same = 0;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x) {
                        same += shown.pixel(x, y) == painted.pixel(x, y) ? 1 : 0;
                    }
                }
                best =
                    std::max(best, static_cast<double>(same)
                                       / static_cast<double>(painted.width() * painted.height()));
            }
            return best >= 0.99;
        },
        velmor::test::kWindowWait);
    return best;
}

/// Shows the projects dialog at start although a project is chosen.
class tProjectsAtStartApp : public tTestApp
{
protected:
    tOptionalString LoadSettings() override
    {
        tOptionalString loaded = tTestApp::LoadSettings();
        EXPECT_TRUE(GetCommonSettings().GetProjectList().SetDisplayAtStartup(true));
        return loaded;
    }
};

TEST(VelmorApp, TheFirstStartsDialogsAreDrawnOnTheScreen)
{
    // The zone list runs over the start-up picture before the program's event
    // loop has run, the projects dialog over the new frame; each is drawn on
    // the X server's screen as it paints itself.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "runs under xvfb-run";
    }
    (void)UserRegistry().DeleteValue(kTimeZone, QStringLiteral("Local time offset"));
    SetIniZone(QString());
    QFile::remove(TimeZoneListPath());
    plat::MessageBoxRecorder boxes;
    double zones = 0.0;
    double projects = 0.0;
    WhenModal<CTimeZoneDialog>([&](CTimeZoneDialog& zoneList) {
        zones = ShareShownOnScreen(zoneList);
        WhenModal<CProjectsDialog>([&projects](CProjectsDialog& dialog) {
            projects = ShareShownOnScreen(dialog);
            dialog.GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
        });
        zoneList.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    });
    {
        tProjectsAtStartApp app;
        ASSERT_TRUE(app.InitInstance({}));
        (void)app.ExitInstance();
    }
    PresetComputersZone();
    EXPECT_GE(zones, 0.99);
    EXPECT_GE(projects, 0.99);
}

/// Raises SIGTERM once, when the first window of type T shows during the
/// start: the start's read (its progress dialog) or one of its dialogs. A
/// dialog that the quit does not end fails the test and ends after the
/// window wait instead of waiting for a user.
template <class T>
class tQuitWhenShown final : public QObject
{
public:
    explicit tQuitWhenShown(CVelmorApp& app)
        : m_app(app)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~tQuitWhenShown() override { QCoreApplication::instance()->removeEventFilter(this); }

    tQuitWhenShown(const tQuitWhenShown&) = delete;
    tQuitWhenShown& operator=(const tQuitWhenShown&) = delete;

    int raised = 0;
    /// Runs at the show, before the signal.
    std::function<void()> atShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (raised == 0 && event->type() == QEvent::Show && dynamic_cast<T*>(watched) != nullptr) {
            ++raised;
            if (atShow) {
                atShow();
            }
            RaiseQuit(m_app);
            if (auto* const dialog = qobject_cast<QDialog*>(watched);
                dialog != nullptr && dialog->isModal()) {
                QTimer::singleShot(velmor::test::kWindowWait, dialog, [dialog] {
                    ADD_FAILURE() << "the quit left the start's dialog up";
                    dialog->done(QDialog::Rejected);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CVelmorApp& m_app;
};

/// Starts the application hearing the quit, with SIGTERM at the show of
/// the first window of type T (after `atShow`): the start ends there.
template <class T>
void StartAndQuitWhenShown(tTestApp& app,
                           const QStringList& arguments,
                           const std::function<void()>& atShow = {})
{
    app.HearQuitRequests();
    tQuitWhenShown<T> quit(app);
    quit.atShow = atShow;
    EXPECT_FALSE(app.InitInstance(arguments));
    EXPECT_EQ(quit.raised, 1);
}

/// The program's run as main() runs it (CVelmorApp::Run), with SIGTERM at
/// the show of the first window of type T (after `atShow`): the run ends
/// there. Answers its exit code.
template <class T>
int RunAndQuitWhenShown(tTestApp& app,
                        const QStringList& arguments,
                        const std::function<void()>& atShow = {})
{
    const tUnheardQuit unheard;
    tQuitWhenShown<T> quit(app);
    quit.atShow = atShow;
    const int code = app.Run(arguments);
    EXPECT_EQ(quit.raised, 1);
    return code;
}

/// Runs `act` once the program's main loop runs: the start is over, its
/// data file read, and no window of it is up. Looked at every 10 ms, for
/// at most kWindowWait.
void WhenRunning(const CVelmorApp& app,
                 std::function<void()> act,
                 QDeadlineTimer deadline = QDeadlineTimer(velmor::test::kWindowWait))
{
    // The timer owns its slot object and frees it once it ran.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
    QTimer::singleShot(10, [&app, act = std::move(act), deadline] {
        CFeatureManager* const features = app.GetFeatureManager();
        const bool running = QThread::currentThread()->loopLevel() == 1
                             && app.GetMainFrame() != nullptr && app.GetMainFrame()->isVisible()
                             && QApplication::activeModalWidget() == nullptr && features != nullptr
                             && features->GetDataFile().IsOpen()
                             && !features->GetDataFile().IsReading();
        if (!running && !deadline.hasExpired()) {
            WhenRunning(app, act, deadline);
            return;
        }
        ASSERT_TRUE(running);
        act();
    });
}

/// The working files of data files in the application's data folder.
QStringList WorkingFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("wdvel~*")}, QDir::Files | QDir::Hidden);
}

/// The working files in the folder, by name, with their bytes.
std::map<std::string, QByteArray> WorkingFileBytes(const QString& folder)
{
    std::map<std::string, QByteArray> files;
    for (const QString& name : WorkingFilesIn(folder)) {
        files[name.toStdString()] = velmor::test::ReadFile(QDir(folder).filePath(name));
    }
    return files;
}

// SIGTERM (the session ending) and Ctrl+C during the start end the program
// as at any later time: the start's read is cancelled, the frame keeps what
// an end keeps and asks nothing, no working file is left, the data file
// keeps its bytes and the exit code is 0. So through the start once the
// quit is heard, and through the program's run as main() runs it, which
// hears the quit from before its start on: the signal's default would end
// the process at once and leave the working files behind.
TEST(VelmorApp, TheQuitSignalDuringTheStartsReadCancelsItAndEndsTheProgram)
{
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "the program's run" : "the start");
        ForgetLayout();
        const QString path = velmor::test::MakeTempDir() + QStringLiteral("/long-day.rvx");
        ASSERT_TRUE(QFile::copy(
            velmor::test::GenerateSurvey(QStringLiteral("start-quit.rvx"), true, 20000, 1906545600),
            path));
        const QByteArray bytes = velmor::test::ReadFile(path);
        plat::MessageBoxRecorder boxes;
        tTestApp app;
        tReadCount count;
        tSubscription subscription;
        QString dataFolder;
        const auto atShow = [&] {
            dataFolder = GetCommonSettings().GetFileLocations().GetDataDirectory();
            subscription = app.GetFeatureManager()->GetDataFile().SubscribeScoped(
                &count, &tReadCount::OnEvent);
        };
        int code = 0;
        if (run) {
            code = RunAndQuitWhenShown<CProgressDialog>(app, {path}, atShow);
        } else {
            StartAndQuitWhenShown<CProgressDialog>(app, {path}, atShow);
            // Nothing of the file stayed open.
            ASSERT_NE(app.GetMainFrame(), nullptr);
            EXPECT_TRUE(app.GetMainFrame()->HasSessionEnded());
            ASSERT_NE(app.GetFeatureManager(), nullptr);
            EXPECT_FALSE(app.GetFeatureManager()->GetDataFile().IsOpen());
            subscription.Reset();
            code = app.ExitInstance();
        }
        EXPECT_EQ(code, 0);
        // The read stopped at the signal.
        EXPECT_EQ(count.reads, 0);
        EXPECT_EQ(count.drops, 1);
        EXPECT_TRUE(boxes.Boxes().empty());
        ASSERT_FALSE(dataFolder.isEmpty());
        EXPECT_EQ(WorkingFilesIn(dataFolder), QStringList());
        EXPECT_EQ(WorkingFilesIn(QFileInfo(path).absolutePath()), QStringList());
        EXPECT_EQ(velmor::test::ReadFile(path), bytes);
        // The end kept the bars as a close keeps them.
        EXPECT_TRUE(UserRegistry().ValueExists(kBarSection + QStringLiteral("\\Settings"),
                                               QStringLiteral("State")));
    }
}

TEST(VelmorApp, TheQuitSignalDuringTheStartsDialogsEndsTheProgram)
{
    // The question of a computer whose zone changed, in a box of the window
    // system: unanswered, it comes again at the next start.
    {
        const std::optional<int> bias = CTimeManager::GetSystemBias();
        ASSERT_TRUE(bias.has_value());
        CtRegistry registry = UserRegistry();
        ASSERT_TRUE(registry.SetDouble(kTimeZone, QStringLiteral("Local time offset"),
                                       (-*bias + 60) / 60.0));
        ASSERT_TRUE(
            registry.SetInt(kTimeZone, QStringLiteral("Last system time offset"), *bias + 1));
        SetIniZone(QString());
        plat::ui::QtMessageBoxes windowSystemBoxes;
        const plat::ServiceScope<plat::MessageBoxHandler> boxScope(windowSystemBoxes);
        tTestApp app;
        StartAndQuitWhenShown<QMessageBox>(app, {});
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(registry.GetInt(kTimeZone, QStringLiteral("Last system time offset"), 0),
                  *bias + 1);
        PresetComputersZone();
    }

    // The zone list of a first start, before the frame: the start ends with
    // no zone chosen, so that the next start asks again.
    {
        (void)UserRegistry().DeleteValue(kTimeZone, QStringLiteral("Local time offset"));
        SetIniZone(QString());
        plat::MessageBoxRecorder boxes;
        tTestApp app;
        StartAndQuitWhenShown<CTimeZoneDialog>(app, {});
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(plat::GetProfileString(kIni, QStringLiteral("PROJMAN"),
                                         QStringLiteral("timezone"), QString(), 64),
                  QString());
        PresetComputersZone();
    }
    // The projects dialog, over the frame and the data file the start read:
    // the end closes the file, which keeps its bytes and leaves no working
    // file.
    {
        const QString path = CopySurvey(QStringLiteral("start.rvx"));
        const QByteArray bytes = velmor::test::ReadFile(path);
        plat::MessageBoxRecorder boxes;
        tProjectsAtStartApp app;
        QString dataFolder;
        bool readAtShow = false;
        StartAndQuitWhenShown<CProjectsDialog>(app, {path}, [&] {
            dataFolder = GetCommonSettings().GetFileLocations().GetDataDirectory();
            readAtShow = app.GetFeatureManager()->GetDataFile().IsOpen()
                         && !WorkingFilesIn(dataFolder).isEmpty();
        });
        EXPECT_TRUE(readAtShow);
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_TRUE(app.GetMainFrame()->HasSessionEnded());
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(WorkingFilesIn(dataFolder), QStringList());
        EXPECT_EQ(velmor::test::ReadFile(path), bytes);
    }
}

/// Which of the data file's entries are marked deleted.
std::vector<bool> DeletedEntries(const tRVXDataFile& file)
{
    std::vector<bool> deleted;
    deleted.reserve(static_cast<std::size_t>(file.GetEntryCount()));
    for (std::int32_t i = 0; i < file.GetEntryCount(); ++i) {
        deleted.push_back(file.IsEntryDeleted(i));
    }
    return deleted;
}

// SIGTERM while edits are unsaved: no one is there to answer the question
// of a save. The program ends without a question, the data file keeps its
// bytes and its working files stay exactly as a crash at the signal leaves
// them; the next start recovers the edits and says so.
TEST(VelmorApp, TheQuitSignalLeavesUnsavedEditsForTheNextStartsRecovery)
{
    ForgetLayout();
    const QString path = CopySurvey(QStringLiteral("edited.rvx"));
    const QByteArray bytes = velmor::test::ReadFile(path);
    plat::MessageBoxRecorder boxes;
    QString dataFolder;
    std::map<std::string, QByteArray> crash;  // what a crash at the signal leaves
    std::vector<bool> edited;
    {
        const tUnheardQuit unheard;
        tTestApp app;
        WhenRunning(app, [&] {
            CFeatureManager& features = *app.GetFeatureManager();
            tFeatureIterator all(features);
            tFeature* feature = all.First();
            while (feature != nullptr && feature->GetPositionCount() < 2) {
                feature = all.Next();
            }
            ASSERT_NE(feature, nullptr);
            feature->DeletePosition(0, false);
            ASSERT_TRUE(features.GetDataFile().GetFeatureStore().IsModified());
            edited = DeletedEntries(features.GetDataFile());
            dataFolder = GetCommonSettings().GetFileLocations().GetDataDirectory();
            crash = WorkingFileBytes(dataFolder);
            RaiseQuit(app);
        });
        EXPECT_EQ(app.Run({path}), 0);
    }
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text.toStdString();
    EXPECT_EQ(velmor::test::ReadFile(path), bytes);
    ASSERT_FALSE(crash.empty());
    EXPECT_EQ(WorkingFileBytes(dataFolder), crash);

    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        tRVXDataFile& file = app.GetFeatureManager()->GetDataFile();
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetPathName().toStdString(), path.toStdString());
        EXPECT_EQ(DeletedEntries(file), edited);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text.toStdString(),
                  FormatMessage(LoadResString(str::kMessageRecovered), {path}).toStdString());
        // A user is there this time, and drops the edits.
        boxes.Answer(plat::IDNO);
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // Only the copies every recovery makes first are left.
    EXPECT_EQ(WorkingFilesIn(dataFolder).join(u' ').toStdString(),
              "wdvel~db.bak wdvel~dd.bak wdvel~sv.bak");
    EXPECT_EQ(velmor::test::ReadFile(path), bytes);
    for (const QString& name : WorkingFilesIn(dataFolder)) {
        EXPECT_TRUE(QFile::remove(QDir(dataFolder).filePath(name)));
    }
}

TEST(VelmorApp, AZoneThatIsNotTheComputersIsQuestionedAtStart)
{
    const std::optional<int> bias = CTimeManager::GetSystemBias();
    ASSERT_TRUE(bias.has_value());
    // A zone an hour east of the computer, and a computer that has moved
    // since the last start.
    CtRegistry registry = UserRegistry();
    ASSERT_TRUE(
        registry.SetString(kTimeZone, QStringLiteral("Local time name"), QStringLiteral("East")));
    ASSERT_TRUE(
        registry.SetDouble(kTimeZone, QStringLiteral("Local time offset"), (-*bias + 60) / 60.0));
    ASSERT_TRUE(registry.SetInt(kTimeZone, QStringLiteral("Last system time offset"), *bias + 1));
    SetIniZone(QString());
    const QString question =
        QStringLiteral("The computer's time zone has changed since the program last started "
                       "and no longer matches the program's time zone. Do you want to choose "
                       "the program's time zone now?");
    {
        // No: the zone stays, and the computer's offset is remembered.
        plat::MessageBoxRecorder boxes({plat::IDNO});
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, question);
        EXPECT_EQ(boxes.Boxes()[0].type & plat::MB_ICONMASK, plat::MB_ICONQUESTION);
        EXPECT_EQ(GetTimeManager().GetTimeZone().GetName(), QStringLiteral("East"));
        (void)app.ExitInstance();
    }
    EXPECT_EQ(registry.GetInt(kTimeZone, QStringLiteral("Last system time offset"), 0), *bias);
    {
        // The computer has not moved since: nothing is asked.
        plat::MessageBoxRecorder boxes;
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(boxes.Boxes().empty());
        (void)app.ExitInstance();
    }
    ASSERT_TRUE(registry.SetInt(kTimeZone, QStringLiteral("Last system time offset"), *bias + 1));
    {
        // Yes opens the zone list, which may be cancelled.
        plat::MessageBoxRecorder boxes({plat::IDYES});
        bool ran = false;
        WhenModal<CTimeZoneDialog>([&ran](CTimeZoneDialog& dialog) {
            ran = true;
            EXPECT_TRUE(dialog.GetDlgItem(plat::ui::IDC_CANCEL)->isEnabled());
            dialog.GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
        });
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(ran);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(GetTimeManager().GetTimeZone().GetName(), QStringLiteral("East"));
        (void)app.ExitInstance();
    }
    PresetComputersZone();
}

TEST(VelmorApp, TheZoneIsWrittenAgainAtExit)
{
    CtRegistry registry = UserRegistry();
    plat::MessageBoxRecorder boxes;
    // The test binary's own manager, which the application's covers for its run.
    const CTimeManager* const before = plat::Services::Find<CTimeManager>();
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_NE(&GetTimeManager(), before);
        // Another program of the suite removed the zone while this one ran.
        ASSERT_TRUE(registry.DeleteValue(kTimeZone, QStringLiteral("Local time name")));
        SetIniZone(QString());
        (void)app.ExitInstance();
        // The application's manager is gone; the one before is back.
        EXPECT_EQ(plat::Services::Find<CTimeManager>(), before);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(registry.GetString(kTimeZone, QStringLiteral("Local time name"), QString()),
              QStringLiteral("Computer"));
    EXPECT_TRUE(plat::GetProfileString(kIni, QStringLiteral("PROJMAN"), QStringLiteral("timezone"),
                                       QString(), 64)
                    .startsWith(QStringLiteral("Computer : ")));
}

TEST(VelmorApp, TheTimeZoneCommandRunsTheZoneListOverTheFrame)
{
    velmor::test::WriteFile(TimeZoneListPath(), "UTC:0.00\nFar East:12.00\n");
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd* const frame = app.GetMainFrame();
    bool ran = false;
    WhenModal<CTimeZoneDialog>([&ran, frame](CTimeZoneDialog& dialog) {
        ran = true;
        EXPECT_EQ(dialog.parentWidget(), frame);
        EXPECT_TRUE(dialog.GetDlgItem(plat::ui::IDC_CANCEL)->isEnabled());
        // The program's zone is not in the list: it was added and selected.
        EXPECT_EQ(dialog.GetItem<QComboBox>(CTimeZoneDialog::IDC_ZONE)->currentText(),
                  QStringLiteral("Computer"));
        dialog.GetItem<QComboBox>(CTimeZoneDialog::IDC_ZONE)->setCurrentIndex(1);
        dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_TIME_ZONE));
    EXPECT_TRUE(ran);
    EXPECT_EQ(GetTimeManager().GetTimeZone().GetName(), QStringLiteral("Far East"));
    (void)app.ExitInstance();
    EXPECT_TRUE(boxes.Boxes().empty());
    // The program's zone joined the list.
    EXPECT_TRUE(velmor::test::ReadFile(TimeZoneListPath())
                    .startsWith("UTC                 :  0.00\nFar East            : 12.00\n"
                                "Computer            :"));
    QFile::remove(TimeZoneListPath());
    PresetComputersZone();
}

TEST(VelmorApp, TheCoordinateSystemCommandTakesTheSystemAndItsUnitsAtOnce)
{
    CtRegistry registry = UserRegistry();
    const QString units = QStringLiteral("Common\\Units");
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd* const frame = app.GetMainFrame();
    tCoordSysSettings& coordSys = GetCommonSettings().GetCoordSysSettings();
    coordSys.SetCoordinateSystem(
        std::make_unique<CtCoordinateSystem>(CtCoordinateSystem::FromEpsg(4326)));

    // Cancel changes nothing.
    WhenModal<CSelectCoordSysDialog>([frame](CSelectCoordSysDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), frame);
        EXPECT_EQ(dialog.GetHelpContext(), 104);
        dialog.reject();
    });
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    EXPECT_EQ(coordSys.GetCurrentSystem()->GetEpsgCode(), 4326);

    // A system in US survey feet brings its units, stored at once.
    const CtCoordinateSystem feet = CtCoordinateSystem::FromEpsg(2227);
    ASSERT_EQ(feet.GetCoordinateUnits(), 3);
    WhenModal<CSelectCoordSysDialog>([&feet](CSelectCoordSysDialog& dialog) {
        dialog.ShowKind(CSelectCoordSysDialog::kProjected, feet);
        ASSERT_EQ(dialog.GetSelectedSystem().GetEpsgCode(), 2227);
        dialog.accept();
    });
    EXPECT_TRUE(frame->RouteCommand(cmd::ID_COORDINATE_SYSTEM));
    EXPECT_EQ(coordSys.GetCurrentSystem()->GetEpsgCode(), 2227);
    EXPECT_EQ(GetCommonSettings().GetUnitsSettings().GetCoordinateUnits(), 3);
    EXPECT_EQ(GetCommonSettings().GetUnitsSettings().GetHeightUnits(), 3);
    EXPECT_EQ(registry.GetInt(units, QStringLiteral("Coordinates"), -1), 3);
    EXPECT_EQ(registry.GetInt(units, QStringLiteral("Height"), -1), 3);
    registry.SetKeyPath(QStringLiteral("Common"));
    CtCoordinateSystem stored;
    ASSERT_TRUE(registry.ReadCoordinateSystem(QString(),
                                              QStringLiteral("Current Coordinate System"), stored));
    EXPECT_EQ(stored.GetEpsgCode(), 2227);
    (void)app.ExitInstance();
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_TRUE(registry.DeleteValue(QString(), QStringLiteral("Current Coordinate System")));
    registry.SetKeyPath(QString());
    ASSERT_TRUE(registry.DeleteValue(units, QStringLiteral("Coordinates")));
    ASSERT_TRUE(registry.DeleteValue(units, QStringLiteral("Height")));
}

}  // namespace

namespace {

/// An application that notes who owns the messages while the settings load.
class tWatchingApp final : public tTestApp
{
public:
    QObject* ownerAtSettings = nullptr;
    CSplashWindow* splashAtSettings = nullptr;
    bool splashShown = false;

protected:
    tOptionalString LoadSettings() override
    {
        ownerAtSettings = ::GetMessageOwner();
        splashAtSettings = GetSplashWindow();
        splashShown = splashAtSettings != nullptr && splashAtSettings->isVisible();
        return tTestApp::LoadSettings();
    }
};

/// A main frame that notes who owns the messages when it shows.
class tShowingFrame final : public CVelmorFrameWnd
{
public:
    explicit tShowingFrame(std::vector<QObject*>& owners)
        : m_owners(owners)
    {}

protected:
    void showEvent(QShowEvent* event) override
    {
        m_owners.push_back(::GetMessageOwner());
        CVelmorFrameWnd::showEvent(event);
    }

private:
    std::vector<QObject*>& m_owners;
};

TEST(VelmorApp, TheSplashOwnsTheStartUpMessagesUntilItGoes)
{
    plat::MessageBoxRecorder boxes;
    std::vector<QObject*> ownersAtShow;
    tWatchingApp app;
    app.m_makeFrame = [&ownersAtShow] {
        return std::make_unique<tShowingFrame>(ownersAtShow);
    };
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.splashAtSettings, nullptr);
    EXPECT_TRUE(app.splashShown);
    EXPECT_EQ(app.ownerAtSettings, app.splashAtSettings);
    // The splash is gone before the frame shows, and no box is owned by it then.
    EXPECT_EQ(app.GetSplashWindow(), nullptr);
    ASSERT_FALSE(ownersAtShow.empty());
    EXPECT_EQ(ownersAtShow.front(), nullptr);
    EXPECT_EQ(app.GetMessageOwner(), app.GetMainFrame());
    (void)app.ExitInstance();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(VelmorApp, TheAboutCommandRunsTheAboutBoxWithoutAnOwner)
{
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    bool ran = false;
    WhenModal<CAboutBox>([&ran](CAboutBox& about) {
        ran = true;
        EXPECT_EQ(about.parentWidget(), nullptr);
        EXPECT_TRUE(about.GetAcknowledgement().startsWith(QStringLiteral("TIFF images")));
        about.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
    });
    EXPECT_TRUE(app.GetMainFrame()->RouteCommand(cmd::ID_APP_ABOUT));
    EXPECT_TRUE(ran);
    (void)app.ExitInstance();
    EXPECT_TRUE(boxes.Boxes().empty());
}

/// Drops files on the frame as the desktop would.
void DropFiles(CVelmorFrameWnd& frame, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    frame.OnDropFiles(data);
}

QByteArray FileBytes(const QString& path)
{
    return velmor::test::ReadFile(path);
}

TEST(MainFrame, KindsWithoutAViewCannotBeOpenedAndTheirCommandsAreDisabled)
{
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    CWindowManager& windows = *app.GetWindowManager();
    EXPECT_FALSE(windows.Open(CWindowManager::kMap));
    EXPECT_FALSE(windows.IsOpen(CWindowManager::kMap));
    EXPECT_FALSE(IsEnabled(frame, cmd::ID_MAP));
    // A posted command that is disabled is dropped; once the kind has a view,
    // the same command opens it (and, with no file open, asks for one).
    tCancelledDialogs dialogs;
    {
        const plat::ServiceScope<tDataFileDialogs> scope(dialogs);
        ASSERT_TRUE(plat::PostMessage(&frame, plat::WM_COMMAND, cmd::ID_MAP));
        QCoreApplication::processEvents();
        EXPECT_FALSE(windows.IsOpen(CWindowManager::kMap));
        windows.RegisterView(CWindowManager::kMap, [] { return std::make_unique<tTestView>(); });
        EXPECT_TRUE(IsEnabled(frame, cmd::ID_MAP));
        ASSERT_TRUE(plat::PostMessage(&frame, plat::WM_COMMAND, cmd::ID_MAP));
        QCoreApplication::processEvents();
        EXPECT_TRUE(windows.IsOpen(CWindowManager::kMap));
        EXPECT_EQ(dialogs.asked, 1);
        // The file dialog was cancelled: the empty Map stays.
        EXPECT_EQ(windows.GetActiveKind(), CWindowManager::kMap);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    (void)app.ExitInstance();
}

TEST(MainFrame, TheCloseRunsItsStepsInOrderAndARefusalKeepsTheProgramAndTheSettings)
{
    enum class Refusal
    {
        PrintPreview,
        LocalSite,
        EditFeature,
        DataFile,
        Waypoints,
    };
    struct Case
    {
        const char* name;
        Refusal refusal;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"print preview", Refusal::PrintPreview, {1}},  {"local site", Refusal::LocalSite, {1, 2}},
        {"Edit Feature", Refusal::EditFeature, {1, 2}}, {"data file", Refusal::DataFile, {1, 2}},
        {"waypoints", Refusal::Waypoints, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetLayout();
        plat::MessageBoxRecorder boxes;
        tTestKinds kinds;
        tTestApp app;
        kinds.RegisterIn(app);
        const QString path = CopySurvey(QStringLiteral("survey.rvx"));
        ASSERT_TRUE(app.InitInstance({path}));
        CVelmorFrameWnd& frame = *app.GetMainFrame();
        CVelmorDoc& document = *app.GetDocument();
        ASSERT_TRUE(document.GetFeatureManager().GetDataFile().IsOpen());
        std::vector<int> steps;
        frame.SetCloseStepRecorder([&steps](int step) { steps.push_back(step); });
        bool waypointsAsked = false;
        switch (c.refusal) {
        case Refusal::PrintPreview:
            frame.SetPrintPreviewClose([] { return false; });
            break;
        case Refusal::LocalSite:
            document.SetLocalSiteQuestion([] { return false; });
            // The data file would be asked: it has changes.
            ASSERT_FALSE(document.GetFeatureManager()
                             .GetDataFile()
                             .GetFeatureStore()
                             .SetModified(true)
                             .IsError());
            break;
        case Refusal::EditFeature:
            kinds.keepEdits = true;
            ASSERT_TRUE(app.GetWindowManager()->Open(CWindowManager::kEditFeature));
            break;
        case Refusal::DataFile:
            ASSERT_FALSE(document.GetFeatureManager()
                             .GetDataFile()
                             .GetFeatureStore()
                             .SetModified(true)
                             .IsError());
            boxes.Answer(plat::IDCANCEL);
            break;
        case Refusal::Waypoints:
            break;
        }
        document.SetWaypointQuestion([&waypointsAsked, &c] {
            waypointsAsked = true;
            return c.refusal != Refusal::Waypoints;
        });
        ASSERT_TRUE(GetRegistry().Flush());
        const QByteArray before = FileBytes(GetRegistry().GetStorePath());
        ASSERT_FALSE(before.isEmpty());

        frame.close();
        if (c.refusal == Refusal::Waypoints) {
            EXPECT_TRUE(waypointsAsked);
        } else {
            EXPECT_FALSE(waypointsAsked);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(frame.isVisible());
        EXPECT_FALSE(frame.IsDestroyed());
        EXPECT_EQ(FileBytes(GetRegistry().GetStorePath()), before);
        if (c.refusal != Refusal::Waypoints) {
            EXPECT_TRUE(document.GetFeatureManager().GetDataFile().IsOpen());
        }
        EXPECT_EQ(boxes.Boxes().size(), c.refusal == Refusal::DataFile ? 1u : 0u);

        // Nothing refuses now: every step, in order.
        steps.clear();
        frame.SetPrintPreviewClose({});
        document.SetLocalSiteQuestion({});
        document.SetWaypointQuestion({});
        kinds.keepEdits = false;
        if (c.refusal == Refusal::DataFile || c.refusal == Refusal::LocalSite) {
            boxes.Answer(plat::IDNO);
        }
        frame.close();
        EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        EXPECT_TRUE(frame.IsDestroyed());
        EXPECT_FALSE(frame.isVisible());
        EXPECT_FALSE(app.GetWindowManager()->IsOpen(CWindowManager::kEditFeature));
        EXPECT_FALSE(document.GetFeatureManager().GetDataFile().IsOpen());
        (void)app.ExitInstance();
    }
}

TEST(MainFrame, ViewsHearWhenTheirWindowComesForwardOrGoesBack)
{
    ForgetLayout();
    tTestKinds kinds;
    tTestApp app;
    kinds.RegisterIn(app);
    ASSERT_TRUE(app.InitInstance({}));
    CWindowManager& windows = *app.GetWindowManager();
    ASSERT_TRUE(windows.Open(CWindowManager::kMap));
    ASSERT_TRUE(windows.Open(CWindowManager::kPositionProperties));
    ASSERT_TRUE(windows.Open(CWindowManager::kMap));
    ASSERT_TRUE(windows.Close(CWindowManager::kMap));
    const int map = CWindowManager::kMap;
    const int properties = CWindowManager::kPositionProperties;
    // The closing Map is not told: its view has gone with it.
    EXPECT_EQ(kinds.activations, (tActivationLog{{map, true},
                                                 {map, false},
                                                 {properties, true},
                                                 {properties, false},
                                                 {map, true},
                                                 {properties, true}}));
    (void)app.ExitInstance();
}

TEST(MainFrame, ADoubleClickedFeatureOpensOrActivatesTheEditFeatureWindow)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    tTestKinds kinds;
    tTestApp app;
    kinds.RegisterIn(app);
    ASSERT_TRUE(app.InitInstance({}));
    CWindowManager& windows = *app.GetWindowManager();
    tSelectionFollower& follower = app.GetDocument()->GetSelectionFollower();
    // Positions in no feature, a feature still captured, another event, no
    // feature at all: nothing opens.
    follower.OnOpenSelection(0, tSelectionFollower::kNotInFeature);
    follower.OnOpenSelection(0, tSelectionFollower::kOpenFeature);
    follower.OnOpenSelection(1, 2);
    follower.OnOpenSelection(0, std::nullopt);
    EXPECT_FALSE(windows.IsOpen(CWindowManager::kEditFeature));
    follower.OnOpenSelection(0, 2);
    ASSERT_TRUE(windows.IsOpen(CWindowManager::kEditFeature));
    EXPECT_EQ(kinds.selectionsShown, 1);
    const QWidget* const opened = windows.GetWindow(CWindowManager::kEditFeature);
    // Open already: activated, not made again.
    ASSERT_TRUE(windows.Open(CWindowManager::kMap));
    follower.OnOpenSelection(0, 3);
    EXPECT_EQ(windows.GetActiveKind(), CWindowManager::kEditFeature);
    EXPECT_EQ(windows.GetWindow(CWindowManager::kEditFeature), opened);
    EXPECT_EQ(kinds.selectionsShown, 1);
    (void)app.ExitInstance();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MainFrame, TheEndOfTheSessionAsksTheQuestionsAndKeepsTheLayout)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    tTestKinds kinds;
    tTestApp app;
    kinds.RegisterIn(app);
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    CWindowManager& windows = *app.GetWindowManager();
    ASSERT_TRUE(windows.Open(CWindowManager::kFindNote));
    app.GetDocument()->SetWaypointQuestion([] { return false; });
    EXPECT_EQ(plat::SendMessage(&frame, CVelmorFrameWnd::WM_QUERYENDSESSION), 0);
    EXPECT_FALSE(frame.HasSessionEnded());
    app.GetDocument()->SetWaypointQuestion({});
    EXPECT_EQ(plat::SendMessage(&frame, CVelmorFrameWnd::WM_QUERYENDSESSION), 1);
    EXPECT_TRUE(frame.HasSessionEnded());
    EXPECT_EQ(app.ExitInstance(), 0);
    const CtRegistry registry = UserRegistry();
    EXPECT_EQ(registry.GetString(kLayoutSection, QStringLiteral("Sequence")), QStringLiteral("5"));
    EXPECT_EQ(registry.GetInt(kLayoutSection, QStringLiteral("Active"), -1), 5);
    EXPECT_FALSE(
        registry.GetBinary(kBarSection + QStringLiteral("\\Settings"), QStringLiteral("State"))
            .isEmpty());
}

TEST(MainFrame, ARestartReopensTheWindowsAsTheyWere)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    tTestKinds kinds;
    QPoint findNoteAt;
    QPoint waypointAt;
    {
        tTestApp app;
        kinds.RegisterIn(app);
        ASSERT_TRUE(app.InitInstance({}));
        CVelmorFrameWnd& frame = *app.GetMainFrame();
        CWindowManager& windows = *app.GetWindowManager();
        for (int kind = 1; kind <= 6; ++kind) {
            ASSERT_TRUE(windows.Open(kind));
        }
        windows.GetWindow(CWindowManager::kFindNote)->move(40, 50);
        findNoteAt = windows.GetWindow(CWindowManager::kFindNote)->pos();
        ASSERT_TRUE(windows.Open(CWindowManager::kPositionProperties));
        ASSERT_TRUE(windows.Open(CWindowManager::kNewWaypoint));
        windows.GetWindow(CWindowManager::kNewWaypoint)->move(120, 130);
        waypointAt = windows.GetWindow(CWindowManager::kNewWaypoint)->pos();
        ASSERT_TRUE(frame.RouteCommand(CVelmorFrameWnd::kMapToolsBar));
        frame.showMaximized();
        frame.close();
        ASSERT_TRUE(frame.IsDestroyed());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    // A stored Time Line height and a dialog size are not taken back.
    {
        CtRegistry registry = UserRegistry();
        ASSERT_TRUE(registry.SetString(kLayoutSection, QStringLiteral("Time Line"),
                                       QStringLiteral("10 10 400 333 0 1")));
        QString waypoint = registry.GetString(kLayoutSection, QStringLiteral("New Waypoint"));
        const QStringList numbers = waypoint.split(u' ');
        ASSERT_EQ(numbers.size(), 6);
        ASSERT_TRUE(
            registry.SetString(kLayoutSection, QStringLiteral("New Waypoint"),
                               QStringLiteral("%1 %2 640 480 0 1").arg(numbers[0], numbers[1])));
        ASSERT_TRUE(registry.Flush());
    }
    {
        tTestApp app;
        kinds.RegisterIn(app);
        ASSERT_TRUE(app.InitInstance({}));
        CVelmorFrameWnd& frame = *app.GetMainFrame();
        CWindowManager& windows = *app.GetWindowManager();
        // Reopened from the active one down the stacking order.
        std::vector<int> order;
        for (const QMdiSubWindow* window :
             frame.GetMdiArea().subWindowList(QMdiArea::CreationOrder)) {
            int kind = 0;
            EXPECT_TRUE(windows.KindOfWindow(window, kind));
            order.push_back(kind);
        }
        EXPECT_EQ(order, (std::vector<int>{3, 6, 5, 4, 2, 1}));
        EXPECT_EQ(windows.GetActiveKind(), CWindowManager::kPositionProperties);
        EXPECT_TRUE(frame.isMaximized());
        EXPECT_FALSE(frame.FindToolBar(CVelmorFrameWnd::kMapToolsBar)->isVisible());
        EXPECT_TRUE(frame.FindToolBar(CVelmorFrameWnd::kStandardBar)->isVisible());
        EXPECT_EQ(windows.GetWindow(CWindowManager::kFindNote)->pos(), findNoteAt);
        EXPECT_EQ(windows.GetWindow(CWindowManager::kTimeLine)->height(), kTimeLineHeight);
        // The dialog kind was not open: it opens where it was, its own size.
        ASSERT_TRUE(windows.Open(CWindowManager::kNewWaypoint));
        EXPECT_EQ(windows.GetWindow(CWindowManager::kNewWaypoint)->size(), QSize(300, 180));
        EXPECT_EQ(windows.GetWindow(CWindowManager::kNewWaypoint)->pos(), waypointAt);

        // "Save settings" off: the layout of this run is not written.
        GetCommonSettings().GetProgramSettings().SetSaveSettings(false);
        const QString stored =
            UserRegistry().GetString(kLayoutSection, QStringLiteral("Find Note"));
        windows.GetWindow(CWindowManager::kFindNote)->move(70, 80);
        frame.close();
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_EQ(UserRegistry().GetString(kLayoutSection, QStringLiteral("Find Note")), stored);
        EXPECT_EQ(UserRegistry().GetString(kLayoutSection, QStringLiteral("Sequence")),
                  QStringLiteral("3 6 5 4 2 1"));
    }
    // Back on for the tests that follow.
    {
        tTestApp app;
        ASSERT_TRUE(app.InitInstance({}));
        GetCommonSettings().GetProgramSettings().SetSaveSettings(true);
        (void)app.ExitInstance();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MainFrame, DroppedFilesOpenAndNameTheFileInTheTitle)
{
    ForgetLayout();
    plat::MessageBoxRecorder boxes;
    plat::BeepRecorder beeps;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    const QString title = QStringLiteral("Wendelmoor Velmor");
    EXPECT_EQ(frame.windowTitle(), title);

    // A link opens the file it leads to, named by the file.
    const QString target = CopySurvey(QStringLiteral("target.rvx"));
    const QString link = velmor::test::MakeTempDir() + QStringLiteral("/link.rvx");
    ASSERT_TRUE(QFile::link(target, link));
    DropFiles(frame, {QUrl::fromLocalFile(link)});
    const tRVXDataFile& file = app.GetFeatureManager()->GetDataFile();
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPathName(), target);
    EXPECT_EQ(frame.windowTitle(), title + QStringLiteral(" - target.rvx"));

    // Three files are combined, opened read-only and named as combined.
    QList<QUrl> three;
    for (const char* name : {"a.rvx", "b.rvx", "c.rvx"}) {
        three << QUrl::fromLocalFile(CopySurvey(QString::fromLatin1(name)));
    }
    DropFiles(frame, three);
    EXPECT_TRUE(file.IsInternalOpen());
    EXPECT_EQ(frame.windowTitle(), title + QStringLiteral(" - (combined data files) (read only)"));
    EXPECT_FALSE(IsEnabled(frame, cmd::ID_FILE_SAVE));
    EXPECT_FALSE(IsEnabled(frame, cmd::ID_FILE_SAVE_AS));
    EXPECT_TRUE(IsEnabled(frame, cmd::ID_FILE_CLOSE));

    // A missing file only beeps.
    EXPECT_EQ(beeps.Count(), 0);
    DropFiles(frame, {QUrl::fromLocalFile(velmor::test::TempRoot() + QStringLiteral("/none.rvx"))});
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_TRUE(file.IsInternalOpen());
    EXPECT_TRUE(boxes.Boxes().empty());
    (void)app.ExitInstance();
}

// The title follows the data file whatever opens, saves or closes it, not
// only the frame's own commands.
TEST(MainFrame, TheTitleFollowsTheDataFilesOpenReadAndClose)
{
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    // In words, so that a failure shows them.
    const auto shown = [&frame] {
        return frame.windowTitle().toStdString();
    };
    const auto title = [](const char* file) {
        return std::string("Wendelmoor Velmor") + file;
    };
    tRVXDataFile& file = app.GetFeatureManager()->GetDataFile();
    const QString folder = QFileInfo(CopySurvey(QStringLiteral("first.rvx"))).absolutePath();
    ASSERT_TRUE(
        QFile::copy(folder + QStringLiteral("/first.rvx"), folder + QStringLiteral("/second.rvx")));

    ASSERT_EQ(
        file.Open(folder + QStringLiteral("/first.rvx"), &frame, tRVXDataFile::kReadOnly, false),
        tRVXDataFile::kDone);
    EXPECT_EQ(shown(), title(" - first.rvx (read only)"));
    ASSERT_EQ(
        file.Open(folder + QStringLiteral("/second.rvx"), &frame, tRVXDataFile::kReadWrite, false),
        tRVXDataFile::kDone);
    EXPECT_EQ(shown(), title(" - second.rvx"));
    ASSERT_EQ(file.Save(folder + QStringLiteral("/third.rvx"), &frame), tRVXDataFile::kDone);
    EXPECT_EQ(shown(), title(" - third.rvx"));
    ASSERT_EQ(file.Close(), tRVXDataFile::kDone);
    EXPECT_EQ(shown(), title(""));
    EXPECT_TRUE(boxes.Boxes().empty());
    (void)app.ExitInstance();
}

/// A map service client that counts its dispatches.
class tCountingClient final : public CMapServiceClient
{
public:
    void DispatchResults() override { ++dispatched; }
    int dispatched = 0;
};

TEST(MainFrame, MapServiceResultsReachOnlyALiveClient)
{
    plat::MessageBoxRecorder boxes;
    tTestApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    tCountingClient client;
    ASSERT_TRUE(client.PostResults(&frame));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.dispatched, 1);
    // The client goes before its message arrives: the message is dropped.
    qintptr staleId = 0;
    {
        tCountingClient gone;
        staleId = static_cast<qintptr>(gone.GetClientId());
        ASSERT_TRUE(gone.PostResults(&frame));
    }
    EXPECT_EQ(CMapServiceClient::FindClient(staleId), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(client.dispatched, 1);
    (void)app.ExitInstance();
}

/// The commands of the menu items, in menu order, against the resource.
void ExpectMenu(const plat::ui::CommandActions& actions,
                const QList<QAction*>& shown,
                const std::vector<tMenuItem>& items)
{
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const tMenuItem& item = items[i];
        QAction* action = shown[static_cast<qsizetype>(i)];
        SCOPED_TRACE(item.text.toStdString());
        switch (item.kind) {
        case tMenuItem::Kind::Separator:
            EXPECT_TRUE(action->isSeparator());
            break;
        case tMenuItem::Kind::Popup:
            ASSERT_NE(action->menu(), nullptr);
            EXPECT_EQ(action->text(), item.text);
            ExpectMenu(actions, action->menu()->actions(), item.items);
            break;
        case tMenuItem::Kind::Command:
            EXPECT_EQ(actions.GetId(action), item.id);
            EXPECT_EQ(action->text(), item.text.section(u'\t', 0, 0));
            break;
        }
    }
}

/// Every command of a menu and its pop-ups.
void CollectCommands(const std::vector<tMenuItem>& items, std::set<unsigned>& ids)
{
    for (const tMenuItem& item : items) {
        if (item.kind == tMenuItem::Kind::Command) {
            ids.insert(item.id);
        }
        CollectCommands(item.items, ids);
    }
}

TEST(MainFrame, Screenshot)
{
    ForgetLayout();
    // The program's own coordinate system, not one that an earlier test of
    // the binary left (the value is missing on a fresh start).
    {
        CtRegistry registry = UserRegistry();
        registry.SetKeyPath(QStringLiteral("Common"));
        static_cast<void>(
            registry.DeleteValue(QString(), QStringLiteral("Current Coordinate System")));
    }
    plat::MessageBoxRecorder boxes;
    tTestKinds kinds;
    tTestApp app;
    kinds.RegisterIn(app);
    ASSERT_TRUE(app.InitInstance({}));
    CVelmorFrameWnd& frame = *app.GetMainFrame();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Wendelmoor Velmor"));

    // The menu bar as the resource gives it.
    const std::vector<tMenuItem>* menu = GetProgramMenuResources().FindMenu(10000);
    ASSERT_NE(menu, nullptr);
    ExpectMenu(frame.GetActions(), frame.menuBar()->actions(), *menu);

    // With no file open: this frame's commands as their rules say (the
    // style commands of the library's defaults among them), the commands of
    // windows still to come disabled. The edit commands follow
    // the focus.
    const std::set<unsigned> enabled = {cmd::ID_FILE_OPEN,
                                        cmd::ID_FILE_PRINT,
                                        cmd::ID_FILE_PRINT_SETUP,
                                        cmd::ID_HELP_FINDER,
                                        cmd::ID_HELP_INDEX,
                                        cmd::ID_HELP_USING,
                                        cmd::ID_HELP,
                                        cmd::ID_APP_ABOUT,
                                        cmd::ID_APP_EXIT,
                                        cmd::ID_PROJECTS,
                                        cmd::ID_OPEN_PROJECT_FOLDER,
                                        cmd::ID_MAP,
                                        cmd::ID_TIME_LINE,
                                        cmd::ID_POSITION_PROPERTIES,
                                        cmd::ID_EDIT_FEATURE,
                                        cmd::ID_NEXT_WINDOW,
                                        cmd::ID_PREVIOUS_WINDOW,
                                        cmd::ID_REDRAW,
                                        cmd::ID_CLOSE_WINDOW,
                                        cmd::ID_VIEW_STATUS_BAR,
                                        cmd::ID_STANDARD_BAR,
                                        cmd::ID_PROJECT_BAR,
                                        cmd::ID_MAP_TOOLS_BAR,
                                        cmd::ID_WINDOWS_BAR,
                                        cmd::ID_WINDOW_ARRANGE,
                                        cmd::ID_WINDOW_CASCADE,
                                        cmd::ID_WINDOW_TILE,
                                        cmd::ID_COORDINATE_SYSTEM,
                                        cmd::ID_TIME_ZONE,
                                        cmd::ID_TOOL_SELECT,
                                        cmd::ID_FOLLOW,
                                        cmd::ID_UNITS,
                                        cmd::ID_DISPLAY_STYLE,
                                        cmd::ID_FLAGPIN_ASSISTANT,
                                        cmd::ID_SAVE_SETTINGS,
                                        cmd::ID_MINIMISE_ON_USE,
                                        cmd::ID_BATCH_PROCESSING,
                                        cmd::ID_DATA_TRANSFER,
                                        cmd::ID_DIFFERENTIAL_CORRECTION,
                                        cmd::ID_EXPORT,
                                        cmd::ID_GROUPING,
                                        cmd::ID_COMBINE_DATA_FILES,
                                        cmd::ID_DATA_DICTIONARY_EDITOR,
                                        cmd::ID_IMPORT,
                                        cmd::ID_DATA_FILE_EDITOR,
                                        cmd::ID_COORDINATE_SYSTEM_DATABASE,
                                        cmd::ID_PLANNING,
                                        cmd::ID_RINEX_CONVERSION,
                                        cmd::ID_CHARACTER_SET_CONVERSION,
                                        cmd::ID_SYSTEM_REPORT,
                                        cmd::ID_CHECKING,
                                        cmd::ID_CONFIGURATION_MANAGER,
                                        cmd::ID_CONNECTION_MANAGER,
                                        cmd::ID_WEB_HOME,
                                        cmd::ID_WEB_SUPPORT,
                                        cmd::ID_WEB_QUESTIONS,
                                        cmd::ID_WEB_DOWNLOADS,
                                        cmd::ID_WEB_TRAINING,
                                        cmd::ID_WEB_CONTACT,
                                        cmd::ID_DEFAULT_POINT_STYLE,
                                        cmd::ID_WAYPOINT_STYLE,
                                        cmd::ID_PRECISION_CIRCLE_STYLE,
                                        cmd::ID_WAYPOINT_OPEN,
                                        cmd::ID_WAYPOINT_NEW,
                                        cmd::ID_WAYPOINT_IMPORT,
                                        cmd::ID_BACKGROUNDS};
    const std::set<unsigned> editCommands = {cmd::ID_EDIT_COPY, cmd::ID_EDIT_CUT,
                                             cmd::ID_EDIT_PASTE, cmd::ID_EDIT_UNDO,
                                             cmd::ID_EDIT_CLEAR};
    std::set<unsigned> all;
    CollectCommands(*menu, all);
    for (const unsigned id : all) {
        if (editCommands.count(id) == 0) {
            EXPECT_EQ(IsEnabled(frame, id), enabled.count(id) != 0) << id;
        }
    }

    // The bars in their areas and order, their buttons with pictures.
    QToolBar* standard = frame.FindToolBar(CVelmorFrameWnd::kStandardBar);
    QToolBar* mapTools = frame.FindToolBar(CVelmorFrameWnd::kMapToolsBar);
    QToolBar* project = frame.FindToolBar(CVelmorFrameWnd::kProjectBar);
    QToolBar* windowsBar = frame.FindToolBar(CVelmorFrameWnd::kWindowsBar);
    ASSERT_TRUE(standard && mapTools && project && windowsBar);
    EXPECT_EQ(frame.toolBarArea(standard), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(mapTools), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(project), Qt::TopToolBarArea);
    EXPECT_EQ(frame.toolBarArea(windowsBar), Qt::LeftToolBarArea);
    EXPECT_LT(standard->x(), mapTools->x());
    EXPECT_LT(mapTools->x(), project->x());
    EXPECT_EQ(standard->windowTitle(), QStringLiteral("Standard"));
    for (const QToolBar* bar : {standard, mapTools, windowsBar}) {
        for (const QAction* action : bar->actions()) {
            if (!action->isSeparator()) {
                EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
            }
        }
    }
    // The status bar: the idle text (the current coordinate system), then
    // the busy and lock panes.
    ASSERT_NE(frame.FindPane(0), nullptr);
    EXPECT_EQ(frame.FindPane(0)->text(), QStringLiteral("Latitude/Longitude, WGS 84, EPSG:4326"));
    const QLabel* busy = frame.FindPane(CMainStatusBar::kBusyPane);
    const QLabel* scroll = frame.FindPane(CMainStatusBar::kScrollLockPane);
    ASSERT_TRUE(busy && scroll);
    EXPECT_LT(frame.FindPane(0)->x(), busy->x());
    EXPECT_LT(busy->x(), scroll->x());

    // Kinds 1 to 6 tiled in the frame's area.
    CWindowManager& windows = *app.GetWindowManager();
    for (int kind = 1; kind <= 6; ++kind) {
        ASSERT_TRUE(windows.Open(kind));
    }
    QMdiArea& area = frame.GetMdiArea();
    area.tileSubWindows();
    QCoreApplication::processEvents();
    const QRect inside = area.viewport()->rect();
    std::vector<QRect> rects;
    for (int kind = 1; kind <= 6; ++kind) {
        const QRect rect = windows.GetWindow(kind)->geometry();
        EXPECT_TRUE(inside.contains(rect)) << kind;
        for (const QRect& other : rects) {
            EXPECT_FALSE(rect.intersects(other)) << kind;
        }
        rects.push_back(rect);
    }
    EXPECT_FALSE(windows.GetWindow(CWindowManager::kTimeLine)->windowFlags()
                 & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(windows.GetWindow(CWindowManager::kMap)->windowFlags()
                & Qt::WindowMaximizeButtonHint);

    const QString shot =
        velmor::test::OutputFolder()
        + QStringLiteral("/main-window-%1.png").arg(QGuiApplication::platformName());
    EXPECT_TRUE(frame.grab().save(shot));
    EXPECT_TRUE(boxes.Boxes().empty());
    (void)app.ExitInstance();
}

}  // namespace
