/*
 * Acts as the user on the windows that accompany a map-service request: progress, HTML reply,
 * logging and credentials. A modal dialog blocks the test, so a ticker is started beforehand and
 * polls from inside the dialog's event loop: its callback returns true to be called again and
 * false to stop once it has acted. The last two tests run a CArcIMSServer against a loopback
 * server and route its progress reports into the progress window, where an answer of true cancels
 * the request. Both must end with the cancelled code, one through the Cancel button and one
 * through a signal.
 */
#include "backgrounds/webmap/ArcIMSServer.h"
#include "backgrounds/webmap/ui/MapServerProgressDlg.h"
#include "backgrounds/webmap/ui/MapServiceDialogsUi.h"
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"
#include "core/notify/MapServerClients.h"
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/QuitSignal.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"
#include "support/Ticker.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

using velmor::test::LoopbackHttpServer;
using namespace std::chrono_literals;
namespace ids = map_service_ui;

tHttpProgress Progress(int phase, int value, std::string text = {})
{
    tHttpProgress progress;
    progress.phase = phase;
    progress.value = value;
    progress.text = std::move(text);
    return progress;
}

/// Runs `act` on the dialog once it is shown modally.
void WhenShown(QWidget& dialog, std::function<void()> act)
{
    // The callback refers to the dialog, so the ticker becomes the dialog's child and is deleted
    // with it; nothing else holds the pointer.
    auto* ticker = new velmor::test::tTicker(10ms, [&dialog, act = std::move(act)] {
        // The dialog is shown after this function has returned, so early ticks just ask for
        // another one.
        if (!dialog.isVisible()) {
            return true;
        }
        act();
        return false;
    });
    ticker->setParent(&dialog);
}

/// Where the pictures of the dialogs go: the tests' output folder.
QString PictureFolder()
{
    QString folder = velmor::test::OutputFolder() + QStringLiteral("/map-service-dialogs");
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

TEST(MapServiceDialogs, ProgressTexts)
{
    // The same counter goes into each call, so the cases form a sequence: an answer can depend on
    // the reports before it, and reordering them can change the expected texts.
    std::int64_t last = 0;
    struct tCase
    {
        tHttpProgress progress;
        QString text;
    };
    // A count of exactly 1048576 bytes is still told in KB (1048576 / 1024 = 1024); 1024 bytes
    // more give 1049600 / 1048576 = 1.001, told as 1.00 MB. An empty expected text means there is
    // nothing new to show, as for the repeated count or for phase 6 with value 60.
    const std::vector<tCase> cases = {
        {Progress(1, 0), QStringLiteral("Request queued")},
        {Progress(4, 1048576), QStringLiteral("Received 1024 KB")},
        {Progress(4, 1048576), QString()},  // the same count changes nothing
        {Progress(4, 1049600), QStringLiteral("Received 1.00 MB")},
        {Progress(4, 5 * 1048576 + 512 * 1024), QStringLiteral("Received 5.50 MB")},
        {Progress(1, 0), QStringLiteral("Request queued")},
        {Progress(4, 1049600), QStringLiteral("Received 1.00 MB")},
        {Progress(6, 10, "maps.example"), QStringLiteral("Looking up the server: maps.example")},
        {Progress(6, 21), QStringLiteral("Connected to the server")},
        {Progress(6, 60), QString()},
        {Progress(5, 10), QStringLiteral("Reply complete")},
        {Progress(7, 0), QStringLiteral("Reading the reply")},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(CMapServerProgressDlg::StatusTextFor(c.progress, last), c.text)
            << c.progress.phase << " " << c.progress.value;
    }
}

TEST(MapServiceDialogs, ProgressDisablesItsParentAndCancels)
{
    QWidget parent;
    parent.show();
    // QPointer turns null when the dialog is deleted below, which the last callback call relies
    // on.
    QPointer<CMapServerProgressDlg> dialog = new CMapServerProgressDlg(&parent);
    ASSERT_TRUE(dialog->Create());
    EXPECT_FALSE(parent.isEnabled());
    // The dialog is a child of the disabled parent but a window of its own, so it stays enabled; a
    // disabled Cancel button would ignore click().
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_FALSE(MapServerProgressCallback(dialog, Progress(3, 0)));
    EXPECT_EQ(dialog->GetStatusText(), QStringLiteral("Receiving the reply"));
    // The click does not delete the window; the press is kept and handed to the request as the
    // answer to its next report.
    dialog->GetItem<QAbstractButton>(ids::kProgressCancel)->click();
    EXPECT_TRUE(MapServerProgressCallback(dialog, Progress(4, 2048)));
    delete dialog.data();
    EXPECT_TRUE(parent.isEnabled());
    // The pointer is null by now, and a report without a window answers false, so the request
    // would go on.
    EXPECT_FALSE(MapServerProgressCallback(dialog, Progress(4, 4096)));
}

TEST(MapServiceDialogs, HtmlReplyLoadsNothingFromOutside)
{
    // With a proxy set in the environment a request could go there instead of to the loopback
    // server, and the empty list checked further down would prove nothing.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    LoopbackHttpServer server;
    const QString folder = velmor::test::MakeTempDir(QStringLiteral("html"));
    const QString page = folder + QStringLiteral("/0.htm");
    const QString base = QString::fromStdString(server.Url(""));
    // The page refers to a script, a style sheet and a picture on the loopback server, to a local
    // file by absolute path, and to a link target. One arg() call fills in all four %1.
    velmor::test::WriteFile(page,
                            QStringLiteral("<HTML><HEAD><script src=\"%1/s.js\"></script>"
                                           "<link rel=\"stylesheet\" href=\"%1/c.css\"></HEAD>"
                                           "<BODY><p>Service unavailable</p><img src=\"%1/i.png\">"
                                           "<img src=\"/etc/passwd\"><a href=\"%1/next\">next</a>"
                                           "</BODY></HTML>")
                                .arg(base)
                                .toUtf8());
    CHtmlReplyDlg dialog(page, nullptr);
    ASSERT_TRUE(dialog.Create());
    ASSERT_NE(dialog.GetBrowser(), nullptr);
    EXPECT_TRUE(dialog.GetBrowser()->toPlainText().contains(QStringLiteral("Service unavailable")));
    EXPECT_FALSE(dialog.GetBrowser()->openLinks());
    // Not even a link followed on purpose leads away from the page.
    dialog.GetBrowser()->setSource(QUrl(base + QStringLiteral("/next")));
    QApplication::processEvents();
    EXPECT_TRUE(dialog.GetBrowser()->toPlainText().contains(QStringLiteral("Service unavailable")));
    // The count proves that the browser did ask for the page's resources, so the server's empty
    // list means they were withheld, not that nobody wanted them.
    EXPECT_GT(dialog.GetBrowser()->GetResourceAsks(), 0);
    dialog.grab().save(PictureFolder() + QStringLiteral("/9038-html-reply.png"));
    // Checked after the events have run and the page has been painted by grab(), so a load started
    // late would show up too.
    EXPECT_TRUE(server.Received().empty());

    // A page file gone before the dialog opens: an empty dialog.
    CHtmlReplyDlg empty(folder + QStringLiteral("/gone.htm"), nullptr);
    // Create() still succeeds without the page, but there is no browser then; GetBrowser() has to
    // be tested for null before use.
    ASSERT_TRUE(empty.Create());
    EXPECT_EQ(empty.GetBrowser(), nullptr);
}

TEST(MapServiceDialogs, LoggingAndCredentialsAnswers)
{
    for (const bool tick : {true, false}) {
        CImsLoggingDlg logging;
        // Has to be set up before DoModal(), which does not return until the ticker has pressed
        // OK.
        WhenShown(logging, [&] {
            logging.CheckDlgButton(ids::kLoggingOff, tick);
            logging.grab().save(PictureFolder() + QStringLiteral("/9100-logging.png"));
            logging.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
        });
        EXPECT_EQ(logging.DoModal(), tick ? 1 : 0);
    }

    tMapServiceDialogsUi dialogs;
    tCredentialsPrompt prompt;
    prompt.url = "http://maps.example/ims";
    prompt.proxy = true;
    for (const bool ok : {true, false}) {
        // AskCredentials() makes its dialog itself, so the dialog can be reached here only as the
        // active modal widget.
        const auto answer = [&] {
            auto* dialog = dynamic_cast<plat::ui::Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->GetDlgItemText(ids::kCredentialsQuestion)
                            .contains(QStringLiteral("proxy")));
            EXPECT_EQ(dialog->GetDlgItemText(ids::kCredentialsAddress),
                      QStringLiteral("http://maps.example/ims"));
            auto* password = dialog->GetItem<QLineEdit>(ids::kCredentialsPassword);
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            dialog->SetDlgItemText(ids::kCredentialsUser, QStringLiteral("mapuser"));
            password->setText(QStringLiteral("pw"));
            dialog->grab().save(PictureFolder() + QStringLiteral("/credentials.png"));
            // Both fields are filled in before Cancel too, so the second round shows that a
            // cancelled dialog drops what was typed and gives no value.
            dialog->GetItem<QAbstractButton>(ok ? plat::ui::IDC_OK : plat::ui::IDC_CANCEL)->click();
        };
        const velmor::test::tTicker ticker(10ms, [&] {
            if (QApplication::activeModalWidget() == nullptr) {
                return true;
            }
            answer();
            return false;
        });
        const auto credentials = dialogs.AskCredentials(prompt, nullptr);
        ASSERT_EQ(credentials.has_value(), ok);
        if (ok) {
            EXPECT_EQ(credentials->user, "mapuser");
            EXPECT_EQ(credentials->password, "pw");
        }
    }
}

TEST(MapServiceDialogs, SynchronousCallCancelledInTheProgressWindow)
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) {
        ::unsetenv(name);
    }
    LoopbackHttpServer server;
    // The request is held without an answer, so the call cannot end by a reply before Cancel is
    // pressed.
    server.Then(
        [](LoopbackHttpServer::Connection& c, const LoopbackHttpServer::Request&) { c.Hold(); });
    QWidget frame;
    frame.resize(400, 300);
    frame.show();
    tHttpLimits limits;
    limits.quiet = 20ms;
    CArcIMSServer client("WDV agent", &frame, limits);
    static_cast<void>(client.SetServerURL(server.Url("")));
    tMapServiceDialogsUi dialogs;
    const std::unique_ptr<tMapServiceProgress> progress =
        dialogs.OpenProgress(&frame, tMapServiceDialogs::kCaptionServiceList);
    EXPECT_FALSE(frame.isEnabled());
    // Report() returns true once Cancel has been pressed, and that answer is what stops the
    // request.
    client.SetProgressCallback(
        [&](const tHttpProgress& report) { return progress->Report(report); });
    // Once the server holds the request, the user presses Cancel.
    const velmor::test::tTicker clicker(10ms, [&] {
        // Waits for three things: the window exists, the request has reached the server, and a
        // report has put text in the window. A click before that would cancel a request that is
        // not yet under way.
        auto* dialog = frame.findChild<CMapServerProgressDlg*>();
        if (dialog == nullptr || server.Received().empty() || dialog->GetStatusText().isEmpty()) {
            return true;
        }
        dialog->grab().save(PictureFolder() + QStringLiteral("/9034-progress.png"));
        dialog->GetItem<QAbstractButton>(ids::kProgressCancel)->click();
        return false;
    });
    // Blocks until the request is over but handles events meanwhile, without which the clicker
    // would not run.
    const tResult result = client.GetServices();
    EXPECT_EQ(result.GetCode(), map_server_result::kCancelled);
    server.Release();
}

TEST(MapServiceDialogs, QuitSignalEndsAPasswordQuestionAndTheWaitAtOnce)
{
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) {
        ::unsetenv(name);
    }
    // The server wants a password; with one it would drip for ever.
    LoopbackHttpServer server;
    server.ThenRespond(LoopbackHttpServer::Response(401, "text/html", "<html></html>",
                                                    "WWW-Authenticate: Basic realm=\"maps\"\r\n"));
    QWidget frame;
    frame.resize(400, 300);
    frame.show();
    tHttpLimits limits;
    limits.quiet = 20ms;
    CArcIMSServer client("WDV agent", &frame, limits);
    static_cast<void>(client.SetServerURL(server.Url("")));
    tMapServiceDialogsUi dialogs;
    const plat::ServiceScope<tMapServiceDialogs> dialogsScope(dialogs);
    client.SetCredentialsQuestion(
        [&](const tCredentialsPrompt& prompt) { return dialogs.AskCredentials(prompt, &frame); });
    // The progress window holds the program's posted messages meanwhile.
    std::unique_ptr<tMapServiceProgress> progress =
        dialogs.OpenProgress(&frame, tMapServiceDialogs::kCaptionServiceList);
    client.SetProgressCallback(
        [&](const tHttpProgress& report) { return progress->Report(report); });

    constexpr unsigned kQuit = 0x0011;
    int quits = 0;
    // Counts the quit messages and ignores other numbers, so the tests below see just what the
    // signal sent.
    plat::MessageTarget receiver([&](unsigned message, quintptr, qintptr) {
        quits += message == kQuit ? 1 : 0;
        return qintptr{0};
    });
    const plat::QuitSignal quit(&receiver, kQuit, [] { CMapServiceClient::EndAllRequests(); });
    // Must hold before the signal is raised: without a handler SIGTERM would end the test process
    // itself.
    ASSERT_TRUE(quit.IsActive());
    // SIGTERM comes while the password question is open.
    const velmor::test::tTicker signaller(10ms, [] {
        // The progress window is open as well, so the exact dialog type is tested; the signal must
        // come during the question.
        if (dynamic_cast<CCredentialsDlg*>(QApplication::activeModalWidget()) == nullptr) {
            return true;
        }
        static_cast<void>(::raise(SIGTERM));
        return false;
    });
    // Ended by the quit (cancelled), not by a time-out of the request.
    const tResult result = client.GetServices();
    EXPECT_EQ(result.GetCode(), map_server_result::kCancelled);
    // EndAllRequests() has to close the question as well as the request, or the call above would
    // still be waiting in it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The signal has been raised by now, yet its message is held back while the progress window
    // exists.
    EXPECT_EQ(quits, 0);
    // The quit itself arrives once the request's window has gone.
    progress.reset();
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return quits > 0; },
                                           std::chrono::milliseconds(velmor::test::kWindowWait)));
    // A ticker still running would mean that no signal was raised and the request was cancelled
    // for some other reason.
    EXPECT_FALSE(signaller.IsActive()) << "the question was never asked";
}
