#include "shell/app/VelmorFrameWnd.h"

#include "platform/user/MessageEvent.h"
#include "shell/app/VelmorApp.h"
#include "shell/common/AppServices.h"
#include "shell/common/CommonSettings.h"
#include "shell/common/DisplayFileBackups.h"
#include "shell/common/FileLocations.h"
#include "shell/common/ResString.h"

#include <QApplication>
#include <QCloseEvent>

CVelmorFrameWnd::CVelmorFrameWnd()
{
    OnUpdateFrameTitle();
    resize(1024, 720);
}

CVelmorFrameWnd::~CVelmorFrameWnd() = default;

void CVelmorFrameWnd::OnUpdateFrameTitle()
{
    setWindowTitle(LoadResString(5050));
}

bool CVelmorFrameWnd::event(QEvent* event)
{
    if (event->type() == plat::MessageEvent::Type()) {
        auto* message = static_cast<plat::MessageEvent*>(event);
        if (message->Message() == GetBroadcastMessage()) {
            OnBroadcast();
            message->SetResult(1);
            return true;
        }
        if (message->Message() == plat::WM_CLOSE) {
            close();
            return true;
        }
    }
    return QMainWindow::event(event);
}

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

void CVelmorFrameWnd::closeEvent(QCloseEvent* event)
{
    // The application closes the frame before it deletes the settings.
    DisplayFileBackups::Write(GetCommonSettings().GetFileLocations().GetConfigurationDirectory());
    event->accept();
    QCoreApplication::quit();
}
