// The application's hearing of a request to end: the quit signal (SIGTERM,
// Ctrl+C), the session manager's request, and what either does while the
// start is still under way.
#include "app/VelmorApp.h"
#include "app/VelmorFrameWnd.h"
#include "core/notify/MapServerClients.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageBox.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "platform/user/QuitSignal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QWidget>

namespace {

/// Ends the start's modal windows once the program is asked to end during
/// the start, as the window system's close ends them (a dialog rejected,
/// past its own rule for Cancel: a first start's zone list has none): the
/// ones up now and each shown later while the closer lives.
class tStartDialogCloser final : public QObject
{
public:
    tStartDialogCloser()
    {
        QCoreApplication::instance()->installEventFilter(this);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isModal()) {
                plat::ui::EndModalLater(window);
            }
        }
    }
    ~tStartDialogCloser() override { QCoreApplication::instance()->removeEventFilter(this); }

    tStartDialogCloser(const tStartDialogCloser&) = delete;
    tStartDialogCloser& operator=(const tStartDialogCloser&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* const widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal()) {
                plat::ui::EndModalLater(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void CVelmorApp::HearQuitRequests()
{
    if (m_quitSignal) {
        return;
    }
    m_quitTarget = std::make_unique<plat::MessageTarget>(
        [this](unsigned, quintptr, qintptr) { return qintptr{OnQuitRequest() ? 1 : 0}; });
    m_quitSignal = std::make_unique<plat::QuitSignal>(
        m_quitTarget.get(), CVelmorFrameWnd::WM_QUERYENDSESSION, [this] { OnQuitSignal(); });
    if (auto* const gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, m_quitTarget.get(),
                         [this](QSessionManager& manager) {
                             if (!OnQuitRequest()) {
                                 manager.cancel();
                             }
                         });
    }
}

void CVelmorApp::OnQuitSignal()
{
    // No one is there to answer the end's questions.
    m_quitSignalled = true;
    // Heard by the start at its next step, even while its read holds the
    // posted request.
    if (m_starting) {
        m_quitDuringStart = true;
    }
    // A map-service request ends at the signal, whatever it waits for, work
    // under a progress window (the start's read, a background's decoding, a
    // print) hears Cancel, and a question asked inside it ends: the held
    // request then arrives at once.
    CMapServiceClient::EndAllRequests();
    plat::ui::WorkScope::CancelAll();
}

bool CVelmorApp::OnQuitRequest()
{
    if (m_starting) {
        // The dialog up ends, and so does each the start would show next;
        // the start ends at its next step.
        m_quitDuringStart = true;
        if (!m_startDialogCloser) {
            m_startDialogCloser = std::make_unique<tStartDialogCloser>();
        }
        return true;
    }
    if (m_quitDuringStart || !m_mainFrame) {
        return true;  // the program is ending already
    }
    return QueryMainFrameEnd();
}

bool CVelmorApp::QueryMainFrameEnd()
{
    if (m_quitSignalled && !m_unattendedBoxes) {
        m_unattendedBoxes = std::make_unique<plat::UnattendedMessageBoxes>();
    }
    return plat::SendMessage(m_mainFrame.get(), CVelmorFrameWnd::WM_QUERYENDSESSION, 0,
                             m_quitSignalled ? CVelmorFrameWnd::kEndSessionCritical : 0)
           != 0;
}

bool CVelmorApp::StartGoesOn()
{
    if (!m_quitDuringStart) {
        return true;
    }
    // The request is heard here: a post of it still waiting asks nothing
    // more, and the questions of the end wait for the user.
    m_startDialogCloser.reset();
    if (m_quitTarget) {
        QCoreApplication::removePostedEvents(m_quitTarget.get());
    }
    // The frame on the screen ends as at any later time: it keeps what a
    // close keeps, and asks the questions of a close unless the signal came;
    // kept by an answer, the program runs on.
    if (m_mainFrame && m_mainFrame->isVisible() && !QueryMainFrameEnd()) {
        m_quitDuringStart = false;
        return true;
    }
    m_startFailed = false;
    return false;
}
