#include "app/VelmorApp.h"
#include "app/VelmorFrameWnd.h"
#include "comui/ui/ProgressDialog.h"
#include "core/files/ShellLauncher.h"
#include "core/notify/MapServerClients.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/Messages.h"
#include "platform/user/QuitSignal.h"

#include <QApplication>
#include <QSessionManager>

#include <algorithm>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendelmoor Velmor"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The main frame ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    // Drawing threads read the system colours from a table the palette fills.
    plat::WatchSysColors();
    plat::ui::QtMessageBoxes messageBoxes;
    const plat::ServiceScope<plat::MessageBoxHandler> messageBoxScope(messageBoxes);
    plat::ui::QtBeeps beeps;
    const plat::ServiceScope<plat::BeepHandler> beepScope(beeps);
    // Documents, folders and web addresses open in the desktop's programs.
    tShellLauncher desktop;
    const plat::ServiceScope<tShellLauncher> launcherScope(desktop);
    // The registry's stores of the two roots, for the whole run.
    plat::RegistryStores registryStores;
    const plat::ServiceScope<plat::RegistryStores> registryScope(registryStores);

    CVelmorApp velmor;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    int code = 0;
    if (velmor.InitInstance(arguments)) {
        // The session ending (the session manager's request, SIGTERM) or
        // Ctrl+C (SIGINT) asks the questions of a close and saves what a
        // close saves before the windows go; the program then ends through
        // its usual exit.
        CVelmorFrameWnd* const frame = velmor.GetMainFrame();
        // A map-service request ends at the signal, whatever it waits for,
        // and work under a progress dialog (a background's decoding) hears
        // Cancel: the held request to quit then arrives at once.
        const plat::QuitSignal quit(frame, CVelmorFrameWnd::WM_QUERYENDSESSION, [] {
            CMapServiceClient::EndAllRequests();
            CProgressDialog::CancelAll();
        });
        QObject::connect(
            &app, &QGuiApplication::commitDataRequest, frame, [frame](QSessionManager& manager) {
                if (plat::SendMessage(frame, CVelmorFrameWnd::WM_QUERYENDSESSION) == 0) {
                    manager.cancel();
                }
            });
        code = plat::RunMainLoop();
        code = std::max(code, velmor.ExitInstance());
    } else {
        code = velmor.ExitInstance();
    }
    return code;
}
