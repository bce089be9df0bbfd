/*
 * Runs the main window: the constructor binds window messages and menu commands to the handlers
 * below. The handlers get the settings, the registry and the coordinate-system store from the
 * program-wide accessors, so those services must be registered before a command runs. The settings
 * must stay until closeEvent has written the backups. A WM_CLOSE message and a user closing the
 * window both end in closeEvent, which also ends the event loop.
 */
#include "shell/app/VelmorFrameWnd.h"

#include "comui/coord/CoordinateSystem.h"
#include "comui/ui/SelectCoordSys.h"
#include "platform/user/MessageEvent.h"
#include "shell/app/VelmorApp.h"
#include "shell/common/AppServices.h"
#include "shell/common/CommonSettings.h"
#include "shell/common/CoordSysSettings.h"
#include "shell/common/DisplayFileBackups.h"
#include "shell/common/FileLocations.h"
#include "shell/common/ProjectList.h"
#include "shell/common/ResString.h"
#include "shell/common/ShellOpenDocument.h"
#include "shell/common/TimeManager.h"
#include "shell/common/UnitsSettings.h"
#include "shell/ui/EditCommands.h"
#include "shell/ui/ProjectsDialog.h"
#include "shell/ui/TimeZoneDialog.h"

#include <QApplication>
#include <QCloseEvent>

CVelmorFrameWnd::CVelmorFrameWnd()
{
    Messages().On(GetBroadcastMessage(), [this](quintptr, qintptr) {
        OnBroadcast();
        return qintptr{1};
    });
    // close() runs closeEvent before it returns, so the backups are written before this message is
    // answered.
    Messages().On(plat::WM_CLOSE, [this](quintptr, qintptr) {
        close();
        return qintptr{0};
    });
    OnCommand(ID_COORDINATE_SYSTEM, [this] { OnCoordinateSystem(); });
    OnCommand(ID_TIME_ZONE, [this] { OnTimeZone(); });
    // Copy, cut, clear, paste and undo work in the focused edit field.
    tEditCommands::Bind(*this);
    OnCommand(kProjectsCommand, [this] { OnProjects(); });
    OnCommand(kOpenProjectFolderCommand, [this] { OnOpenProjectFolder(); });
    OnUpdateFrameTitle();
    resize(1024, 720);
}

CVelmorFrameWnd::~CVelmorFrameWnd() = default;

void CVelmorFrameWnd::OnUpdateFrameTitle()
{
    setWindowTitle(LoadResString(5050));
}

// A minimised frame is restored first, since raising it alone would leave it minimised. An open
// modal dialog goes to the front instead of the frame because it blocks the frame's input.
void CVelmorFrameWnd::OnBroadcast()
{
    if (isMinimized()) {
        showNormal();
    }
    QWidget* front = QApplication::activeModalWidget();
    if (front == nullptr) {
        front = this;
    }
    front->raise();
    front->activateWindow();
}

void CVelmorFrameWnd::OnCoordinateSystem()
{
    tCommonSettings& settings = GetCommonSettings();
    tCoordSysSettings& coordSys = settings.GetCoordSysSettings();
    std::unique_ptr<CtCoordinateSystem> chosen;
    CtCoordSysUnitChoice units;
    if (!SelectCoordinateSystem(GetCoordSysStore(), coordSys.GetCurrentSystem(), chosen, 0, 104,
                                7000, QString(), false, &units, this)) {
        return;
    }
    // Both early returns come before the first setter, so a cancelled dialog, or one that yields
    // no new system, leaves the units unchanged too.
    if (!chosen) {
        return;  // the current system stays
    }
    tUnitsSettings& unitSettings = settings.GetUnitsSettings();
    unitSettings.SetCoordinateUnits(units.coordinateUnits);
    unitSettings.SetHeightUnits(units.heightUnits);
    if (units.altitudeReference != unitSettings.GetAltitudeReference()) {
        unitSettings.SetAltitudeReference(units.altitudeReference);
    }
    coordSys.SetCoordinateSystem(std::move(chosen));
    // What cannot be written now stays pending in the store and is written,
    // or reported, by the settings save at exit.
    (void)unitSettings.Save(GetRegistry());
    (void)coordSys.Save();
}

void CVelmorFrameWnd::OnTimeZone()
{
    CTimeZoneDialog dialog(this, false, GetTimeManager());
    (void)dialog.DoModal();
}

void CVelmorFrameWnd::OnProjects()
{
    CProjectsDialog dialog(GetCommonSettings(), this);
    (void)dialog.DoModal();
}

void CVelmorFrameWnd::OnOpenProjectFolder()
{
    // The folder is opened as a document in itself; failures are shown.
    const QString folder = GetCommonSettings().GetProjectList().GetProjectDirectory();
    (void)ShellOpenDocument(this, folder, {}, folder);
}

void CVelmorFrameWnd::closeEvent(QCloseEvent* event)
{
    // The application closes the frame before it deletes the settings.
    DisplayFileBackups::Write(GetCommonSettings().GetFileLocations().GetConfigurationDirectory());
    event->accept();
    // Asks the event loop to end now instead of waiting for the user to close other top-level
    // windows.
    QCoreApplication::quit();
}
