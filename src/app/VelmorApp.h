#pragma once

#include "app/FrameHooks.h"
#include "app/VelmorCommandLineInfo.h"
#include "comui/app/LibraryServices.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonServices.h"
#include "core/settings/CommonSettings.h"
#include "core/values/OptionalString.h"
#include "data/file/DataServices.h"
#include "platform/kernel/HookScope.h"
#include "platform/kernel/Services.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/Help.h"
#include "platform/ui/Printer.h"
#include "resources/ResourceIds.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CArtistManager;
class CFeatureManager;
class tInternetBackgrounds;
class tMapServiceDialogs;
class CVelmorDoc;
class CWindowManager;
class tShellCaptureWindows;
class tPickerDialogs;
class tStylePickers;
class tSymbolSetPreviews;
class tDataFileDialogs;
class tMapPrintLayouts;
class tProgramDataFileDialogs;
class tProgramHelp;

class CSplashWindow;
class CTimeManager;
class CVelmorFrameWnd;
class CtCoordSysStore;
class CtFormatSettings;
class CtRegistry;
class CtResourceModules;
class CtProgressHost;
class CtSingleInstance;
class CtWidgetProgressHost;
class QObject;
class QWidget;
class tDefaultFields;
class tDisplayFormats;
class tTiffMessageHandlers;
namespace plat {
class MessageTarget;
class QuitSignal;
class UnattendedMessageBoxes;
}  // namespace plat

/// The number of the registered message "Wendelmoor Velmor V2 Main Program
/// Broadcast Message", through which a second start tells the running
/// instance to come forward.
[[nodiscard]] unsigned GetBroadcastMessage();

/// The program's one application object: keeps the program to one instance,
/// loads the resource libraries, roots the settings in the registry, owns the
/// program-wide services and installs them (plat::Services), builds the main
/// frame and obeys the command line; at exit it closes the main frame, saves
/// everything and deletes the services in a fixed order, so that no window
/// outlives a service it reads.
///
/// Each start-up step is a function of its own, named by what it does and
/// called by InitInstance in order. The steps that stand on the platform are
/// virtual so that a test can make one of them fail. User-interface thread.
class CVelmorApp : public plat::ui::CommandTarget
{
public:
    /// The About, Exit and Print Setup commands.

    /// Makes the resource-library loader and the single-instance object.
    CVelmorApp();
    ~CVelmorApp() override;

    /// Hears the requests to end the program from outside for the rest of
    /// the object's life: the quit signals (SIGTERM when the session ends,
    /// SIGINT for Ctrl+C) and the session manager's. Called before
    /// InitInstance. During the start a request cancels the work under a
    /// progress dialog (the read of the data file named on the command
    /// line), ends the start's dialogs and ends the start: InitInstance
    /// answers false and ExitInstance 0. Later the main frame asks the
    /// questions of a close and keeps what a close keeps
    /// (WM_QUERYENDSESSION), and the program ends through its usual exit.
    /// After the quit signal no one is there to answer: nothing is asked,
    /// and the data file's unsaved changes stay in its working files for
    /// the next start's recovery, as after a crash.
    void HearQuitRequests();

    /// The program's run, as main() runs it: hears the requests to end
    /// from before the start on, starts with the arguments after the
    /// program name, runs the main loop and ends; answers the exit code.
    [[nodiscard]] int Run(const QStringList& arguments);

    /// Start-up with the arguments after the program name. True to run the
    /// event loop; false to end (the caller then calls ExitInstance).
    [[nodiscard]] bool InitInstance(const QStringList& arguments);

    /// The exit code of a start that failed (a start that handed over to a
    /// running instance ends with 0).
    static constexpr int kExitStartFailed = 1;

    /// Closes and deletes the main frame, then saves and deletes the
    /// services; answers the program's exit code: 0, or kExitStartFailed
    /// after an InitInstance that failed. Also right after a failed
    /// InitInstance.
    int ExitInstance();

    /// The program's message boxes that carry no flavour of their own (the
    /// framework's boxes): an icon is chosen when the type has none, the
    /// caption is the application's name, and the other top-level windows
    /// are disabled while the box is up. Answers the button pressed.
    int DoMessageBox(const QString& text, unsigned type);

    [[nodiscard]] const QString& GetVersionText() const { return m_versionText; }
    [[nodiscard]] const CVelmorCommandLineInfo& GetCommandLine() const { return m_commandLine; }
    [[nodiscard]] CVelmorFrameWnd* GetMainFrame() const { return m_mainFrame.get(); }
    /// The program's own help while the frame lives; null when the host
    /// installed a help viewer of its own.
    [[nodiscard]] tProgramHelp* GetHelp() const { return m_help.get(); }
    /// The window manager with the one document; null before the main frame
    /// and after exit.
    [[nodiscard]] CWindowManager* GetWindowManager() const { return m_windowManager.Get(); }
    [[nodiscard]] CVelmorDoc* GetDocument() const;
    /// The open data file's features; null before the main frame and after
    /// exit.
    [[nodiscard]] CFeatureManager* GetFeatureManager() const;
    [[nodiscard]] QWidget* GetMessageOwner() const;
    /// The start-up picture while start-up runs; null before and after.
    [[nodiscard]] CSplashWindow* GetSplashWindow() const { return m_splash.get(); }

protected:
    // Start-up steps that stand on the platform; each answers whether
    // start-up goes on.
    /// The window system's services the program uses (drag and drop, shell
    /// open, clipboard) are there.
    [[nodiscard]] virtual bool InitComponentServices();
    /// Loads the program's and the shared library's resource libraries.
    [[nodiscard]] virtual bool LoadResourceLibraries();
    /// Loads every settings group; a set result is the text for the user.
    [[nodiscard]] virtual tOptionalString LoadSettings();
    /// Opens the coordinate-system store; false with the text for the user.
    [[nodiscard]] virtual bool OpenCoordSysStore(QString& errorText);
    /// Makes the current coordinate system from the settings.
    [[nodiscard]] virtual bool CreateCurrentCoordinateSystem();
    /// Makes the main frame; null ends start-up.
    [[nodiscard]] virtual std::unique_ptr<CVelmorFrameWnd> CreateMainFrame();
    /// Runs the projects dialog over the main frame, as start-up does when
    /// the project list asks for it.
    virtual void RunProjectsDialog();
    /// The About command: the about box, modal, without an owner.
    virtual void OnAppAbout();
    /// Registers the views and dialogs of the window kinds with the window
    /// manager, before the layout is loaded.
    virtual void RegisterWindowKinds(CWindowManager& windows);

private:
    /// InitInstance's steps, in order, while m_starting is set.
    [[nodiscard]] bool Start(const QStringList& arguments);
    /// The quit signal, at once: what would keep the request waiting ends.
    void OnQuitSignal();
    /// A request to end: answers whether the program ends.
    [[nodiscard]] bool OnQuitRequest();
    /// The main frame's end of the session: its questions, or none after
    /// the quit signal. Answers whether the program ends.
    [[nodiscard]] bool QueryMainFrameEnd();
    /// Between the start's steps: false when the program is to end.
    [[nodiscard]] bool StartGoesOn();
    void MakeVersionText();
    void SetRegistryRoot();
    void CreateServices();
    void DeleteDisplayFormats();
    void ReportSettingsWarnings();
    void TestConfigurationFolder();
    void StartTimeZone();
    [[nodiscard]] bool CreateCoordSysStore();
    void RestoreDisplayFileBackups();
    [[nodiscard]] bool CreateMainWindow();
    /// The program's help, from before the first start's dialogs on.
    void InstallHelp();
    /// The frame's help commands; the help's windows belong to the frame.
    void CreateHelp();
    void CreateWindowManager();
    /// The frame's style commands over the document's symbology and symbols.
    void BindStyleCommands(CVelmorDoc& document);
    /// The Backgrounds and Background Layers commands over the document's
    /// background manager; the internet backgrounds for Redraw All.
    void BindBackgroundCommands(CArtistManager& artists, tFrameHooks::tBackgrounds& backgrounds);
    void ShowMainWindow();
    void OpenCommandLineFile();
    void OnFilePrintSetup();
    void ShowStopBox(int stringId);
    void DestroyMainFrame();
    void DestroySplashWindow();

    // The library's services, needed from the first step on (the program's
    // own texts) until the object goes.
    CtLibraryServices m_libraryServices;
    tCommonServices m_commonServices;
    // The document's feature manager makes its data file with it, and lines
    // and areas recorded at an offset from the path are built by it.
    tDataServices m_dataServices;
    // Owned services, each installed while it lives. ExitInstance deletes
    // them in a fixed order after the main frame; the destructor does the
    // same for whatever is left.
    plat::OwnedService<tMessageOwner> m_messageOwner;
    plat::OwnedService<CtRegistry> m_registry;
    plat::OwnedService<CTimeManager> m_timeManager;
    plat::OwnedService<CtCoordSysStore> m_coordSysStore;
    plat::OwnedService<tCommonSettings> m_settings;
    // The settings hub makes the map state with it.
    std::optional<tCommonSettings::tMakerScope> m_mapStateMaker;
    // And the time-line settings.
    std::optional<tCommonSettings::tMakerScope> m_timeLineMaker;
    // The display formats, also as the exchange helpers' default fields, and
    // the display symbols they install.
    plat::OwnedService<tDisplayFormats> m_displayFormats;
    std::optional<plat::ServiceScope<tDefaultFields>> m_defaultFieldsScope;
    std::unique_ptr<CtFormatSettings> m_displaySymbols;
    std::unique_ptr<CtResourceModules> m_resourceModules;
    std::unique_ptr<CtSingleInstance> m_singleInstance;
    plat::OwnedService<tTiffMessageHandlers> m_tiffHandlers;
    std::unique_ptr<CSplashWindow> m_splash;
    std::unique_ptr<CVelmorFrameWnd> m_mainFrame;
    // The window kinds and the one document with the managers of the data
    // file, made once the main frame owns their messages; deleted after the
    // frame and after the layout is saved.
    plat::OwnedService<CWindowManager> m_windowManager;
    // The program's file dialogs for the data-file commands of the menus.
    std::unique_ptr<tProgramDataFileDialogs> m_dataFileDialogs;
    std::unique_ptr<tShellCaptureWindows> m_captureWindows;
    // The style pickers and previews of the frame's style commands.
    std::unique_ptr<tPickerDialogs> m_stylePickers;
    // The Map window's style command finds them as a service.
    std::optional<plat::ServiceScope<tStylePickers>> m_stylePickersScope;
    std::unique_ptr<tSymbolSetPreviews> m_symbolPreviews;
    // What the frame's commands reach of the document and its managers,
    // while both the frame and the document live.
    std::optional<plat::HookScope<tFrameHooks::tFeatureStyles>> m_styleHooks;
    std::optional<plat::HookScope<tFrameHooks::tCapture>> m_captureHooks;
    std::optional<plat::HookScope<tFrameHooks::tBackgrounds>> m_backgroundHooks;
    std::optional<plat::HookScope<tFrameHooks::tWaypoints>> m_waypointHooks;
    std::unique_ptr<tInternetBackgrounds> m_internetBackgrounds;
    std::optional<plat::ServiceScope<tInternetBackgrounds>> m_internetBackgroundsScope;
    // The map services' progress, HTML reply, logging and password windows,
    // unless the program's host installed its own first.
    std::unique_ptr<tMapServiceDialogs> m_mapServiceDialogs;
    std::optional<plat::ServiceScope<tMapServiceDialogs>> m_mapServiceDialogsScope;
    std::optional<plat::HookScope<tFrameHooks::tLocalSites>> m_localSiteHooks;
    std::optional<plat::ServiceScope<tDataFileDialogs>> m_dataFileDialogsScope;
    // The program's printer: Print Setup, the views' printing and previews,
    // and the sheet the print layouts read.
    plat::OwnedService<plat::ui::Printer> m_printer;
    std::optional<plat::ServiceScope<plat::PrinterSheet>> m_printerSheetScope;
    // The print layouts of the Map view's Print Layout command, unless the
    // program's host installed its own first.
    std::unique_ptr<tMapPrintLayouts> m_printLayouts;
    std::optional<plat::ServiceScope<tMapPrintLayouts>> m_printLayoutsScope;
    // Installed while the frame lives: progress disables the frame.
    std::unique_ptr<CtWidgetProgressHost> m_progressHost;
    std::optional<plat::ServiceScope<CtProgressHost>> m_progressHostScope;
    // The program's help, unless the program's host installed its own
    // first: the start's dialogs and the frame use it; the frame's help
    // commands reach it while the frame lives.
    std::unique_ptr<tProgramHelp> m_help;
    std::optional<plat::ServiceScope<plat::ui::HelpViewer>> m_helpScope;
    std::optional<plat::HookScope<std::function<void(unsigned)>>> m_helpHook;

    QString m_versionText;
    CVelmorCommandLineInfo m_commandLine;
    bool m_startFailed = false;  // InitInstance ended early, not by handing over
    // The requests to end from outside, once heard; the signal posts to
    // the target, which goes after it.
    std::unique_ptr<plat::MessageTarget> m_quitTarget;
    std::unique_ptr<plat::QuitSignal> m_quitSignal;
    // While InitInstance runs; the start's dialogs end from the request on.
    bool m_starting = false;
    bool m_quitDuringStart = false;
    // The quit signal came: the end asks nothing (the session manager's
    // request alone has a user to answer).
    bool m_quitSignalled = false;
    // From the unattended end on, to the application's end: a box of the
    // end (a save that failed) waits for no one.
    std::unique_ptr<plat::UnattendedMessageBoxes> m_unattendedBoxes;
    std::unique_ptr<QObject> m_startDialogCloser;
};
