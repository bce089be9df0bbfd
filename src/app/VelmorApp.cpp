#include "app/VelmorApp.h"

#include "app/BackgroundCommands.h"
#include "app/CaptureWindows.h"
#include "app/LocalSiteKinds.h"
#include "app/VelmorDoc.h"
#include "app/VelmorFrameWnd.h"
#include "app/WaypointCommands.h"
#include "app/WindowManager.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/webmap/ui/MapServiceDialogsUi.h"
#include "comui/ModuleState.h"
#include "comui/ResourceModules.h"
#include "comui/app/Registry.h"
#include "comui/app/SingleInstance.h"
#include "comui/app/VersionInfo.h"
#include "comui/coord/CoordSysStore.h"
#include "comui/fields/FormatSettings.h"
#include "comui/files/Path.h"
#include "comui/time/Time.h"
#include "comui/ui/WidgetProgressHost.h"
#include "core/files/DisplayFileBackups.h"
#include "core/files/FileLocations.h"
#include "core/formats/DisplayFormats.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "core/settings/CoordSysSettings.h"
#include "core/settings/ProgramSettings.h"
#include "core/settings/ProjectList.h"
#include "core/settings/TimeManager.h"
#include "core/text/TimeZoneList.h"
#include "data/features/FeatureManager.h"
#include "data/file/DataFileCommands.h"
#include "data/file/RVXDataFile.h"
#include "data/ui/DataFileDialogs.h"
#include "gui/AboutBox.h"
#include "gui/HelpWindow.h"
#include "gui/ProjectsDialog.h"
#include "gui/SplashWindow.h"
#include "gui/TimeZoneDialog.h"
#include "mapview/MapState.h"
#include "mapview/artists/ArtistManager.h"
#include "mapview/capture/CaptureController.h"
#include "mapview/symbology/DisplayFileDefaults.h"
#include "mapview/ui/FeatureStylesCommand.h"
#include "mapview/ui/MapView.h"
#include "mapview/ui/PickerDialogs.h"
#include "mapview/ui/PlotLayouts.h"
#include "mapview/ui/StyleCommands.h"
#include "mapview/ui/SymbolSetPreviews.h"
#include "platform/kernel/TempFileName.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "platform/user/QuitSignal.h"
#include "readers/image/TiffMessageHandlers.h"
#include "resources/ResourceFolder.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/entry/EnterAttributesView.h"
#include "views/ui/query/QueryViews.h"
#include "views/ui/search/SearchViews.h"
#include "views/ui/timeline/TimeLineView.h"
#include "views/ui/waypoints/WaypointManager.h"
#include "views/ui/waypoints/WaypointManagerView.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

const QString kLockName = QStringLiteral("Wendelmoor Velmor V2 Main Program Lock");
const QString kBroadcastName =
    QStringLiteral("Wendelmoor Velmor V2 Main Program Broadcast Message");

/// The texts the program carries itself: the ones it must be able to show
/// when its resource libraries cannot be loaded.
constexpr const char* kOwnStrings =
    "100\tVelmor could not start the window system's services it needs.\n"
    "101\tThe resource libraries of Velmor could not be loaded. "
    "Install the program again to repair it.\n";

/// Puts the program's own string table in place as the program's resource
/// texts, until (and unless) its resource library replaces it.
void InstallOwnStrings()
{
    std::shared_ptr<const tStringTable> own =
        tStringTable::Parse(QString::fromLatin1(kOwnStrings), QStringLiteral("velmor"));
    CtModuleState::Application().SetResourceStrings(std::move(own));
}

/// The start-up check's question and zone list, over the message owner; the
/// program is ending once `ending` is set.
class tZoneStartupUi final : public CTimeManager::tStartupUi
{
public:
    tZoneStartupUi(CTimeManager& manager, QWidget* owner, const bool& ending)
        : m_manager(manager)
        , m_owner(owner)
        , m_ending(ending)
    {}

    bool AskYesNo(int stringId) override
    {
        return CMessage::Question(LoadResString(stringId), m_owner).Show() == plat::IDYES;
    }

    void RunZoneList(bool firstRun) override
    {
        CTimeZoneDialog dialog(m_owner, firstRun, m_manager);
        (void)dialog.DoModal();
    }

    bool IsEnding() const override { return m_ending; }

private:
    CTimeManager& m_manager;
    QWidget* m_owner;
    const bool& m_ending;
};

/// Whether a new file can be made in the folder: "~TX1.tmp" (or the next free
/// number) is made exclusively, never through a link or over a file that is
/// there, and deleted again; only what was made here is deleted.
bool CanCreateFileIn(const QString& folder)
{
    for (unsigned unique = 1; unique <= 0xFFFF; ++unique) {
        // A non-zero unique number only forms the name.
        const QString name = plat::GetTempFileName(folder, QStringLiteral("~TX"), unique);
        if (name.isEmpty()) {
            return false;
        }
        const QByteArray native = QFile::encodeName(name);
        const int fd =
            ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(native.constData());
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

}  // namespace

unsigned GetBroadcastMessage()
{
    static const unsigned s_message = plat::RegisterWindowMessage(kBroadcastName);
    return s_message;
}

CVelmorApp::CVelmorApp()
    : m_resourceModules(std::make_unique<CtResourceModules>())
    , m_singleInstance(std::make_unique<CtSingleInstance>(kLockName, GetBroadcastMessage()))
{
    InstallOwnStrings();
    m_messageOwner.Emplace();
    OnCommand(cmd::ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(cmd::ID_APP_EXIT, [this] {
        if (m_mainFrame) {
            (void)m_mainFrame->close();
        }
    });
    OnCommand(cmd::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

CVelmorApp::~CVelmorApp()
{
    // What ExitInstance did not delete goes in the same order: the frame
    // before the services it reads.
    DestroySplashWindow();
    DestroyMainFrame();
    if (m_windowManager) {
        m_windowManager->DeleteAll();
    }
    m_windowManager.Reset();
    m_timeManager.Reset();
    m_singleInstance.reset();
    m_resourceModules.reset();
    DeleteDisplayFormats();
    m_settings.Reset();
    m_coordSysStore.Reset();
    m_registry.Reset();
    m_tiffHandlers.Reset();
}

CVelmorDoc* CVelmorApp::GetDocument() const
{
    return m_windowManager ? m_windowManager->GetDocument() : nullptr;
}

CFeatureManager* CVelmorApp::GetFeatureManager() const
{
    CVelmorDoc* document = GetDocument();
    return document != nullptr ? &document->GetFeatureManager() : nullptr;
}

QWidget* CVelmorApp::GetMessageOwner() const
{
    return qobject_cast<QWidget*>(m_messageOwner->window.data());
}

int CVelmorApp::Run(const QStringList& arguments)
{
    // The session ending (the session manager's request, SIGTERM) or Ctrl+C
    // (SIGINT) ends the program through its usual exit from here on, the
    // start included.
    HearQuitRequests();
    if (!InitInstance(arguments)) {
        return ExitInstance();
    }
    const int code = plat::RunMainLoop();
    return std::max(code, ExitInstance());
}

bool CVelmorApp::InitInstance(const QStringList& arguments)
{
    m_starting = true;
    const bool started = Start(arguments);
    m_starting = false;
    m_startDialogCloser.reset();
    return started;
}

bool CVelmorApp::Start(const QStringList& arguments)
{
    // Another instance runs: it has been told to come forward, and this
    // start ends as a success.
    if (m_singleInstance->IsOtherInstanceRunning()) {
        return false;
    }
    // Every other early end is a failure, until start-up is through.
    m_startFailed = true;

    MakeVersionText();
    // The start-up picture owns the messages until the main frame shows.
    m_splash = std::make_unique<CSplashWindow>(m_versionText);
    m_messageOwner->window = m_splash.get();

    if (!InitComponentServices()) {
        ShowStopBox(100);
        return false;
    }
    if (!LoadResourceLibraries()) {
        ShowStopBox(101);
        return false;
    }
    SetRegistryRoot();
    CreateServices();
    if (const tOptionalString error = LoadSettings(); error.IsSet()) {
        (void)CMessage::Error(error.GetText(), GetMessageOwner()).Show();
        return false;
    }
    // Unset values show the stored empty-value text from the start.
    m_displayFormats->FollowDisplayStyle();
    ReportSettingsWarnings();
    TestConfigurationFolder();
    if (!StartGoesOn()) {
        return false;
    }
    // The start's dialogs (the time zone, the projects) have their help too.
    InstallHelp();
    StartTimeZone();
    if (!StartGoesOn()) {
        return false;
    }
    if (!CreateCoordSysStore()) {
        return false;
    }
    // A current coordinate system that cannot be made ends without a message.
    if (!CreateCurrentCoordinateSystem()) {
        return false;
    }
    m_tiffHandlers.Emplace();
    RestoreDisplayFileBackups();
    if (!CreateMainWindow()) {
        return false;
    }
    m_commandLine = CVelmorCommandLineInfo();
    m_commandLine.Parse(arguments);

    // A box raised while the frame shows has no owner rather than a
    // destroyed one.
    DestroySplashWindow();

    // The frame is shown and owns the messages from here on.
    ShowMainWindow();
    m_messageOwner->window = m_mainFrame.get();
    // From here on, the frame asks the questions of an end.
    if (!StartGoesOn()) {
        return false;
    }

    // A waypoint that was being typed when the program was last made to end
    // comes back first, as the data file's unsaved edits did.
    (void)GetDocument()->GetWaypointManager().OfferKeptWaypoint();
    if (!StartGoesOn()) {
        return false;
    }

    OpenCommandLineFile();
    if (!StartGoesOn()) {
        return false;
    }

    // The user chooses the project to work in before anything else.
    if (m_settings->GetProjectList().GetDisplayAtStartup()) {
        RunProjectsDialog();
    }
    if (!StartGoesOn()) {
        return false;
    }
    m_startFailed = false;
    return true;
}

int CVelmorApp::ExitInstance()
{
    // The frame goes first: its close handler still reads the settings, and
    // what it changes there is saved below. Its windows have remembered
    // their placements by then.
    DestroySplashWindow();
    DestroyMainFrame();

    // Neither the time manager nor the hub writes what it did not load, so a
    // start that ended early never writes defaults over the stored settings.
    if (m_timeManager) {
        m_timeManager->Save();
    }
    if (m_settings) {
        if (const tOptionalString error = m_settings->SaveAll(); error.IsSet()) {
            (void)CMessage::Error(error.GetText(), GetMessageOwner()).Show();
        }
        // The window layout only when the user keeps it.
        if (m_windowManager && m_settings->GetProgramSettings().GetSaveSettings()) {
            (void)m_windowManager->SaveLayout(*m_registry);
        }
    }

    // The document goes while the window manager it reaches is installed.
    if (m_windowManager) {
        m_windowManager->DeleteAll();
    }
    m_windowManager.Reset();
    m_captureWindows.reset();
    // Deleted in this order: display formats, settings hub, the time manager
    // (which writes through the registry helper), registry helper,
    // coordinate-system store, TIFF handlers (which put the library's handlers
    // back).
    DeleteDisplayFormats();
    m_settings.Reset();
    m_timeManager.Reset();
    m_registry.Reset();
    m_coordSysStore.Reset();
    m_tiffHandlers.Reset();
    m_printLayoutsScope.reset();
    m_printLayouts.reset();
    m_printerSheetScope.reset();
    m_printer.Reset();
    return m_startFailed ? kExitStartFailed : 0;
}

void CVelmorApp::DestroyMainFrame()
{
    m_progressHostScope.reset();
    m_progressHost.reset();
    m_helpHook.reset();
    m_helpScope.reset();
    m_help.reset();
    if (!m_mainFrame) {
        return;
    }
    m_singleInstance->SetReceiver(nullptr);
    // A frame still open is closed as the user would close it, while every
    // service is there; after the end of the session its windows only go,
    // remembering their placements.
    if (!m_mainFrame->IsDestroyed() && !m_mainFrame->HasSessionEnded()
        && m_mainFrame->isVisible()) {
        m_mainFrame->close();
    }
    if (m_windowManager) {
        m_windowManager->DestroyWindows();
    }
    m_dataFileDialogsScope.reset();
    m_dataFileDialogs.reset();
    m_stylePickersScope.reset();
    // The frame's commands no longer reach the document and its managers.
    m_styleHooks.reset();
    m_captureHooks.reset();
    m_backgroundHooks.reset();
    m_waypointHooks.reset();
    m_localSiteHooks.reset();
    m_messageOwner->window = nullptr;
    m_mainFrame.reset();
}

void CVelmorApp::DestroySplashWindow()
{
    if (m_splash && m_messageOwner->window == m_splash.get()) {
        m_messageOwner->window = nullptr;
    }
    m_splash.reset();
}

void CVelmorApp::OnAppAbout()
{
    CAboutBox about(nullptr);
    (void)about.DoModal();
}

int CVelmorApp::DoMessageBox(const QString& text, unsigned type)
{
    // OK, OK/Cancel, Yes/No and Yes/No/Cancel boxes without an icon get the
    // exclamation mark; Abort/Retry/Ignore and Retry/Cancel get none.
    if ((type & plat::MB_ICONMASK) == 0) {
        switch (type & plat::MB_TYPEMASK) {
        case plat::MB_OK:
        case plat::MB_OKCANCEL:
        case plat::MB_YESNO:
        case plat::MB_YESNOCANCEL:
            type |= plat::MB_ICONEXCLAMATION;
            break;
        default:
            break;
        }
    }
    const QString caption = QCoreApplication::applicationName().isEmpty()
                                ? QCoreApplication::applicationFilePath()
                                : QCoreApplication::applicationName();

    // The box is modal over the whole program: the other top-level windows
    // are disabled while it is up and enabled again afterwards.
    QWidget* const owner = GetMessageOwner();
    QList<QWidget*> disabled;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != owner && window->isVisible() && window->isEnabled()) {
                window->setEnabled(false);
                disabled << window;
            }
        }
    }
    const int button = plat::MessageBox(owner, text, caption, type);
    for (QWidget* window : disabled) {
        window->setEnabled(true);
    }
    return button;
}

bool CVelmorApp::InitComponentServices()
{
    // Drag and drop, the clipboard and shell open come with the window
    // system's connection, which the GUI application holds.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
           && !QGuiApplication::platformName().isEmpty();
}

bool CVelmorApp::LoadResourceLibraries()
{
    const bool loaded =
        m_resourceModules->Load(CtResourceModules::kProgram, QStringLiteral("WDVelRes.dll"),
                                &CtModuleState::Application())
        && m_resourceModules->Load(CtResourceModules::kSharedLibrary,
                                   QStringLiteral("WDComRes.dll"));
    if (!loaded) {
        // The box can only say that they failed; the file and the line go to
        // standard error.
        qWarning("Resource libraries: %s", qPrintable(m_resourceModules->GetLastError()));
    }
    return loaded;
}

tOptionalString CVelmorApp::LoadSettings()
{
    // The map state lives above the hub; the hub makes it with the others.
    m_mapStateMaker.emplace(tCommonSettings::tUpperGroupKind::kMapState,
                            tMapState::SettingsMaker());
    m_timeLineMaker.emplace(tCommonSettings::tUpperGroupKind::kTimeLine,
                            tTimeLineSettings::SettingsMaker());
    return m_settings->LoadAll();
}

bool CVelmorApp::OpenCoordSysStore(QString& errorText)
{
    return m_coordSysStore->Open(errorText);
}

bool CVelmorApp::CreateCurrentCoordinateSystem()
{
    return m_settings->GetCoordSysSettings().Create(*m_coordSysStore);
}

std::unique_ptr<CVelmorFrameWnd> CVelmorApp::CreateMainFrame()
{
    return std::make_unique<CVelmorFrameWnd>();
}

void CVelmorApp::RunProjectsDialog()
{
    CProjectsDialog dialog(*m_settings, m_mainFrame.get());
    (void)dialog.DoModal();
}

void CVelmorApp::MakeVersionText()
{
    CtVersionInfo version;
    (void)version.Read();
    m_versionText = version.GetFileVersion();
    if (version.IsDevelopmentBuild()) {
        m_versionText += QStringLiteral(" (Dev ") + version.GetBuildText() + u')';
    }
}

void CVelmorApp::SetRegistryRoot()
{
    m_registry.Emplace(QStringLiteral("Wendelmoor"), QString());
}

void CVelmorApp::CreateServices()
{
    m_timeManager.Emplace(m_registry.Get());
    m_settings.Emplace(*m_registry);
    tDisplayFormats& formats = m_displayFormats.Emplace(*m_settings);
    m_defaultFieldsScope.emplace(formats);
    m_displaySymbols = std::make_unique<CtFormatSettings>();
    formats.LoadLocalePatterns();
    formats.InstallSymbols(*m_displaySymbols);
    m_printerSheetScope.emplace(m_printer.Emplace());
    if (plat::Services::Find<tMapPrintLayouts>() == nullptr) {
        m_printLayouts = std::make_unique<tPlotLayouts>();
        m_printLayoutsScope.emplace(*m_printLayouts);
    }
}

void CVelmorApp::DeleteDisplayFormats()
{
    m_defaultFieldsScope.reset();
    m_displayFormats.Reset();
    m_displaySymbols.reset();
}

void CVelmorApp::ReportSettingsWarnings()
{
    // A damaged settings file was set aside and the settings started from
    // their defaults: the user hears of it once, and start-up goes on.
    if (const QStringList problems = m_registry->TakeWarnings(); !problems.isEmpty()) {
        (void)CMessage::Warning(problems.join(u'\n'), GetMessageOwner()).Show();
    }
}

void CVelmorApp::TestConfigurationFolder()
{
    const QString folder = m_settings->GetFileLocations().GetConfigurationDirectory();
    if (!CanCreateFileIn(folder)) {
        (void)DoMessageBox(LoadResString(221), plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
}

void CVelmorApp::StartTimeZone()
{
    // The suite's installer puts the zone list in place; without the suite,
    // the program's own list is placed at the first start.
    (void)InstallDefaultTimeZoneList();
    m_timeManager->Load();
    tZoneStartupUi ui(*m_timeManager, GetMessageOwner(), m_quitDuringStart);
    m_timeManager->StartupCheck(ui);
}

bool CVelmorApp::CreateCoordSysStore()
{
    m_coordSysStore.Emplace();
    QString storeError;
    if (!OpenCoordSysStore(storeError)) {
        (void)CMessage::Error(storeError, GetMessageOwner()).Show();
        return false;
    }
    return true;
}

void CVelmorApp::RestoreDisplayFileBackups()
{
    const QString folder = m_settings->GetFileLocations().GetConfigurationDirectory();
    DisplayFileBackups::Restore(folder);
    // What an install would have put there, on the first start.
    DisplayFileDefaults::Place(folder, ResourceFolder());
}

bool CVelmorApp::CreateMainWindow()
{
    m_mainFrame = CreateMainFrame();
    if (!m_mainFrame) {
        return false;
    }
    m_singleInstance->SetReceiver(m_mainFrame.get());
    // Commands the frame does not take go on to the application.
    m_mainFrame->SetNextCommandTarget(this);
    m_progressHost = std::make_unique<CtWidgetProgressHost>();
    m_progressHost->SetMainWindow(m_mainFrame.get());
    m_progressHostScope.emplace(*m_progressHost);
    CreateHelp();
    CreateWindowManager();
    // The bars, then the layout of the last run, before the frame shows;
    // files dropped on the frame are opened.
    m_mainFrame->CreateBars();
    m_windowManager->LoadLayout(*m_registry);
    m_mainFrame->setAcceptDrops(true);
    return true;
}

void CVelmorApp::InstallHelp()
{
    if (plat::Services::Find<plat::ui::HelpViewer>() == nullptr) {
        // Until the frame is made, its window sits over the dialog it serves.
        m_help = std::make_unique<tProgramHelp>(tProgramHelp::DefaultFolder());
        m_helpScope.emplace(*m_help);
    }
}

void CVelmorApp::CreateHelp()
{
    if (m_help) {
        m_help->SetOwner(m_mainFrame.get());
    }
    // The four help commands: the contents, the index, the page on using
    // help, and context help (the page of the window clicked next).
    m_helpHook.emplace(m_mainFrame->GetHooks().help, [](unsigned command) {
        plat::ui::HelpViewer* help = plat::Services::Find<plat::ui::HelpViewer>();
        if (help == nullptr) {
            return;
        }
        switch (command) {
        case cmd::ID_HELP_FINDER:
            help->ShowHelp(0);
            break;
        case cmd::ID_HELP_INDEX:
            help->ShowIndex();
            break;
        case cmd::ID_HELP_USING:
            help->ShowUsingHelp();
            break;
        case cmd::ID_HELP:
            help->StartContextHelp();
            break;
        default:
            break;
        }
    });
}

void CVelmorApp::CreateWindowManager()
{
    // The document recovers a data file whose open a crash interrupted: it
    // is made once the window manager is installed, which it reaches.
    CWindowManager& windows =
        m_windowManager.Emplace(*m_mainFrame, m_mainFrame->GetMdiArea(), nullptr);
    windows.SetDocument(std::make_unique<CVelmorDoc>(m_mainFrame.get()));
    m_mainFrame->SetWindowManager(&windows);
    // The title names a recovered file at once, and follows the file after.
    m_mainFrame->FollowDataFile(windows.GetDocument()->GetFeatureManager().GetDataFile());
    RegisterWindowKinds(windows);
    // Capture works with the windows; the frame's Enter Attributes command
    // starts its next feature once the attribute window can be made (a
    // feature opened without it could be neither finished nor abandoned).
    CVelmorDoc& document = *windows.GetDocument();
    m_captureWindows = std::make_unique<tShellCaptureWindows>(windows, document.GetSymbolSet());
    document.GetCaptureController().SetWindows(m_captureWindows.get());
    // The map's artists: their drawing threads stop at close step 8, and
    // the coordinate-system command asks them about the backgrounds.
    CArtistManager& artists = document.GetArtistManager();
    m_mainFrame->SetDetachView([&artists] { artists.DetachView(true); });
    tFrameHooks& hooks = m_mainFrame->GetHooks();
    tFrameHooks::tBackgrounds backgrounds = hooks.backgrounds;
    backgrounds.isShown = [&artists] {
        return artists.HasShownBackground();
    };
    backgrounds.confirmCoordinateSystemChange = [&artists] {
        return artists.ConfirmCoordinateSystemChange();
    };
    BindBackgroundCommands(artists, backgrounds);
    m_backgroundHooks.emplace(hooks.backgrounds, std::move(backgrounds));
    if (windows.HasFactory(CWindowManager::kEnterAttributes)) {
        m_captureHooks.emplace(hooks.capture, tFrameHooks::tCapture{[&document] {
                                   document.GetCaptureController().OnNewFeature();
                               }});
    }
    m_localSiteHooks.emplace(hooks.localSites, MakeLocalSiteHooks(windows));
    BindStyleCommands(document);
    m_waypointHooks.emplace(hooks.waypoints,
                            MakeWaypointHooks(document.GetWaypointManager(), m_mainFrame.get()));
    // The menus' Open and Save As choose files with the program's dialogs.
    m_dataFileDialogs = std::make_unique<tProgramDataFileDialogs>();
    m_dataFileDialogsScope.emplace(*m_dataFileDialogs);
}

void CVelmorApp::BindBackgroundCommands(CArtistManager& artists,
                                        tFrameHooks::tBackgrounds& backgrounds)
{
    QWidget* const frame = m_mainFrame.get();
    const auto manager = [&artists] {
        return dynamic_cast<CBackgroundManager*>(artists.GetBackgrounds());
    };
    backgrounds.backgroundsDialog = [frame, manager, &artists] {
        if (CBackgroundManager* backgroundManager = manager()) {
            RunBackgroundsCommand(frame, *backgroundManager, artists.GetView());
        }
    };
    backgrounds.layersDialog = [this, frame, manager] {
        CBackgroundManager* backgroundManager = manager();
        if (backgroundManager != nullptr && m_symbolPreviews && m_stylePickers) {
            RunBackgroundLayersDialog(frame, *backgroundManager, *m_symbolPreviews,
                                      *m_stylePickers);
        }
    };
    m_internetBackgrounds = std::make_unique<tDocumentInternetBackgrounds>(artists);
    m_internetBackgroundsScope.emplace(*m_internetBackgrounds);
    if (plat::Services::Find<tMapServiceDialogs>() == nullptr) {
        m_mapServiceDialogs = std::make_unique<tMapServiceDialogsUi>();
        m_mapServiceDialogsScope.emplace(*m_mapServiceDialogs);
    }
}

void CVelmorApp::BindStyleCommands(CVelmorDoc& document)
{
    m_stylePickers = std::make_unique<tPickerDialogs>(document.GetSymbolSet());
    m_stylePickersScope.emplace(*m_stylePickers);
    m_symbolPreviews = std::make_unique<tSymbolSetPreviews>(document.GetSymbolSet());
    tFrameHooks::tFeatureStyles styles;
    QWidget* const frame = m_mainFrame.get();
    styles.featureStyles = [this, frame, &document] {
        (void)RunFeatureStylesCommand(
            frame, document.GetSymbology(),
            &document.GetFeatureManager().GetDataFile().GetDataDictionary(), *m_symbolPreviews,
            *m_stylePickers);
    };
    styles.defaultPointStyle = [frame, &document] {
        (void)RunPointStyleCommand(frame, document.GetSymbology(), document.GetSymbolSet(), 0);
    };
    styles.waypointStyle = [frame, &document] {
        (void)RunPointStyleCommand(frame, document.GetSymbology(), document.GetSymbolSet(), 1);
    };
    styles.precisionCircleStyle = [frame, &document] {
        (void)RunPrecisionCircleCommand(frame, document.GetSymbology(),
                                        [&document] { document.RefreshSurveyDisplay(); });
    };
    m_styleHooks.emplace(m_mainFrame->GetHooks().featureStyles, std::move(styles));
}

void CVelmorApp::RegisterWindowKinds(CWindowManager& windows)
{
    // The Map window over the document's artist manager.
    CMapView::Register(windows, *m_mainFrame, [&windows]() -> tArtistManagerBase& {
        return windows.GetDocument()->GetArtistManager();
    });
    // The Time Line window over the same artist manager.
    CTimeLineView::Register(
        windows, *m_mainFrame, m_mainFrame->GetHooks().timeLine,
        [&windows]() -> tArtistManagerBase& { return windows.GetDocument()->GetArtistManager(); });
    // The search windows over the document's features and selection.
    RegisterSearchViews(windows, [&windows]() -> tMapDocument* { return windows.GetDocument(); });
    // Waypoint Properties over the document's waypoint manager.
    RegisterWaypointViews(windows, [&windows]() -> CWaypointManager* {
        return windows.GetDocument() != nullptr ? &windows.GetDocument()->GetWaypointManager()
                                                : nullptr;
    });
    // The Enter Attributes window over the document's capture.
    RegisterEnterAttributesView(windows, [&windows]() -> std::optional<tEnterAttributesParts> {
        CVelmorDoc* const document = windows.GetDocument();
        if (document == nullptr) {
            return std::nullopt;
        }
        return tEnterAttributesParts{
            &document->GetFeatureManager(),   &document->GetSelectionManager(),
            &document->GetDataCapture(),      &document->GetCaptureController(),
            &document->GetAttributeHistory(), GetMapState()};
    });
    // The Position Properties and Edit Feature windows.
    RegisterQueryViews(
        windows, [&windows]() -> tMapDocument* { return windows.GetDocument(); },
        [&windows]() -> tAttributeHistory* {
            CVelmorDoc* document = windows.GetDocument();
            return document != nullptr ? &document->GetAttributeHistory() : nullptr;
        });
    // Local Site, Add and Edit Vector, New and Edit Waypoint.
    RegisterPositionEntryKinds(windows);
}

void CVelmorApp::ShowMainWindow()
{
    // The placement of the last run shows the frame; then the bars and the
    // windows that were open come back.
    m_windowManager->PlaceWindow(0, m_mainFrame.get());
    m_mainFrame->show();
    (void)m_mainFrame->LoadBarState(*m_registry);
    m_mainFrame->update();
    m_windowManager->ReopenWindows();
}

void CVelmorApp::OnFilePrintSetup()
{
    // A cancelled setup leaves the printer as it was.
    static_cast<void>(m_printer->RunSetup(m_mainFrame.get()));
}

void CVelmorApp::OpenCommandLineFile()
{
    const QString& path = m_commandLine.GetFileName();
    tDataFileCommands& commands = GetDocument()->GetDataFileCommands();
    switch (m_commandLine.GetShellCommand()) {
    case CVelmorCommandLineInfo::FileOpen:
        // A data file that is not there only beeps.
        (void)commands.OpenPath(path);
        m_mainFrame->OnUpdateFrameTitle();
        break;
    case CVelmorCommandLineInfo::OpenWaypointFile:
        // A file that is not there is reported; nothing opens then.
        (void)GetDocument()->GetWaypointManager().OpenFromCommandLine(path);
        break;
    default:
        break;
    }
}

void CVelmorApp::ShowStopBox(int stringId)
{
    (void)plat::MessageBox(GetMessageOwner(), LoadResString(stringId),
                           QCoreApplication::applicationName(),
                           plat::MB_OK | plat::MB_ICONSTOP | plat::MB_TASKMODAL);
}
