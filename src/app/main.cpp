#include "platform/ui/QtMessageBox.h"
#include "shell/app/VelmorApp.h"

#include <QApplication>

#include <algorithm>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wendelmoor Velmor"));
    QApplication::setOrganizationName(QStringLiteral("Korvane"));
    // The main frame ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    plat::ui::InstallQtMessageBoxes();

    CVelmorApp velmor;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    int code = 0;
    if (velmor.InitInstance(arguments)) {
        code = QApplication::exec();
        code = std::max(code, velmor.ExitInstance());
    } else {
        code = velmor.ExitInstance();
    }
    return code;
}
