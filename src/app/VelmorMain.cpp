#include "app/VelmorMain.h"

#include "app/VelmorApp.h"
#include "core/files/ShellLauncher.h"
#include "mapview/ui/PageJob.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/registry/RegistryStore.h"
#include "platform/ui/QtMessageBox.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int RunVelmor(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendelmoor Velmor"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The main frame ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    int code = 0;
    {
        // Drawing threads read the system colours from a table the palette
        // fills.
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
        code = velmor.Run(arguments);
    }
    // A print dropped at its end may still be finishing its page on a
    // thread of its own (a PDF writer's last compression runs for seconds):
    // nothing of it is on disk, and the program ends without tearing down
    // the drawing system under it.
    if (tPageJob::GetRunning() != 0) {
        static_cast<void>(std::fflush(nullptr));
        std::_Exit(code);
    }
    return code;
}
