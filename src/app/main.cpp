#include "platform/gdi/SysColors.h"
#include "platform/kernel/Services.h"
#include "platform/ui/QtMessageBox.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/QuitSignal.h"
#include "shell/app/VelmorApp.h"
#include "shell/app/VelmorFrameWnd.h"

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

    CVelmorApp velmor;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    int code = 0;
    if (velmor.InitInstance(arguments)) {
        // The session ending (SIGTERM) or Ctrl+C (SIGINT) closes the main
        // window as if the user had closed it, so the program ends through
        // its usual exit and saves what it saves then.
        const plat::QuitSignal quit(velmor.GetMainFrame(), plat::WM_CLOSE);
        code = QApplication::exec();
        code = std::max(code, velmor.ExitInstance());
    } else {
        code = velmor.ExitInstance();
    }
    return code;
}
