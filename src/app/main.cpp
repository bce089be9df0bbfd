#include "app/VelmorApp.h"
#include "core/files/ShellLauncher.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/QuitSignal.h"

#include <QApplication>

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
    // The session ending (the session manager's request, SIGTERM) or Ctrl+C
    // (SIGINT) ends the program through its usual exit from here on, the
    // start included.
    velmor.HearQuitRequests();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    int code = 0;
    if (velmor.InitInstance(arguments)) {
        code = plat::RunMainLoop();
        code = std::max(code, velmor.ExitInstance());
    } else {
        code = velmor.ExitInstance();
    }
    return code;
}
