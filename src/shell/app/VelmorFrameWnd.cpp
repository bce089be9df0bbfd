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
    Messages().On(GetBroadcastMessage(), [this](quintptr, qintptr) {
        OnBroadcast();
        return qintptr{1};
    });
    Messages().On(plat::WM_CLOSE, [this](quintptr, qintptr) {
        close();
        return qintptr{0};
    });
    OnUpdateFrameTitle();
    resize(1024, 720);
}

CVelmorFrameWnd::~CVelmorFrameWnd() = default;

void CVelmorFrameWnd::OnUpdateFrameTitle()
{
    setWindowTitle(LoadResString(5050));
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
