#include "platform/kernel/Services.h"
#include "platform/ui/QtMessageBox.h"
#include "shell/app/VelmorApp.h"
#include "shell/app/VelmorFrameWnd.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

int s_signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(s_signalPipe[0], &byte, 1);
}

/// The session ending (SIGTERM) or Ctrl+C (SIGINT) closes the main window as
/// if the user had closed it, so the program ends through its usual exit and
/// saves what it saves then.
void CloseOnTerminate(CVelmorApp& velmor)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0) {
        return;
    }
    // Owned by the application object.
    auto* notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [&velmor] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(s_signalPipe[1], &byte, 1);
        if (CVelmorFrameWnd* frame = velmor.GetMainFrame()) {
            frame->close();
        } else {
            QCoreApplication::quit();
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendelmoor Velmor"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The main frame ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    plat::ui::QtMessageBoxes messageBoxes;
    const plat::ServiceScope<plat::MessageBoxHandler> messageBoxScope(messageBoxes);

    CVelmorApp velmor;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    int code = 0;
    if (velmor.InitInstance(arguments)) {
        CloseOnTerminate(velmor);
        code = QApplication::exec();
        code = std::max(code, velmor.ExitInstance());
    } else {
        code = velmor.ExitInstance();
    }
    return code;
}
