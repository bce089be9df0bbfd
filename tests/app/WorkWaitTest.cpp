#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "WaitHands.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/LargeBackgroundFiles.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/MapServiceDialogs.h"
#include "backgrounds/webmap/ui/MapServerProgressDlg.h"
#include "backgrounds/webmap/ui/MapServiceDialogsUi.h"
#include "backgrounds/webmap/ui/MapServiceReplyDialogs.h"
#include "backgrounds/webmap/ui/MapServiceTemplates.h"
#include "backgrounds/webmap/ui/WebWizard.h"
#include "comui/ProgressHost.h"
#include "comui/ProgressWindow.h"
#include "comui/ui/ProgressDialog.h"
#include "core/files/FileLocations.h"
#include "core/messages/ResString.h"
#include "core/notify/MapServerClients.h"
#include "core/settings/AppServices.h"
#include "core/settings/CommonSettings.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Services.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/QuitSignal.h"
#include "resources/ResourceIds.h"
#include "support/LoopbackHttpServer.h"
#include "support/MexicoSurvey.h"
#include "support/MillionPositionFile.h"
#include "support/WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// Every wait of the program that runs events, with each thing a user or the
// system can do while it runs, and what must follow. The waits: the
// background load's request for an internet map's service (a WMS's
// capabilities, an ArcIMS service's information) and the map's requests
// after it; the web-map wizard's request for the service; the Internet
// background dialog's; the load of file backgrounds; the start's read of
// the data file on the command line. (The print's and the preview's wait
// for an internet map: PrintWaitTest.)
//
// What must follow: the Cancel of each progress window on the screen (the
// work's own, the map service's) and Escape in it stop the wait within a
// round or two of it; a password question asked inside the wait takes the
// typed text and its answer, and the credentials reach the server, also in
// the map's requests after the load; the Map's Ctrl+F4 and other input to
// the windows below is dropped and the work goes on; the main window's
// close, once or again and again, also after the window was minimised and
// brought back, and SIGTERM stop the work and end the program after it,
// never in the middle of it: a close is never lost. While a modal dialog
// is up over the main window (the Backgrounds dialog, the wizard), the
// window system's close of the main window is ignored, as Qt ignores a
// close of every window behind a modal one, and the wait goes on. The
// rows run from the program's main loop, as a menu's command does; a row
// after which the program goes on shares its start with the next one.

namespace {

using velmor::test::AnswerPasswordQuestion;
using velmor::test::LoopbackHttpServer;
using velmor::test::ModalRunning;
using velmor::test::tWindowSystem;
using velmor::test::Visible;

/// The rounds a wait may run after a Cancel: the one that runs when it is
/// pressed, and the one that sees it.
constexpr int kRoundsAfterCancel = 2;

/// The texts of the file backgrounds' windows: the load's, and the
/// caches' with what its Cancel does.
constexpr int kLoadingText = 6716;
constexpr int kCachesText = 6730;
constexpr int kCachesCancelText = 6727;
/// The looks of a file background's work at Cancel before the act: past
/// the first slice of a record or of a cache's line, with as many to come
/// (a 400,000-point record is read in 7 slices, and written in 6).
constexpr int kLooksBeforeTheAct = 3;

/// What a user or the system does while the program waits.
enum class tAct
{
    kCancelWork,      // the Cancel of the work's progress window
    kEscapeWork,      // Escape in it
    kCancelRequest,   // the Cancel of the map service's progress window
    kEscapeRequest,   // Escape in it
    kPasswordOk,      // the password question: user name and password typed, OK
    kPasswordCancel,  // the password question's Cancel
    kCloseMap,        // Ctrl+F4 in the Map
    kCloseProgram,    // the main window's close button, as the window system sends it
    kCloseOften,      // the same, again at every round of the wait
    kMinimiseClose,   // the main window minimised, brought back, then closed
    kQuit,            // SIGTERM
};

/// What must follow.
enum class tThen
{
    kStops,    // the wait ends within kRoundsAfterCancel; the work gives up
    kGoesOn,   // the work goes on to its end
    kRefused,  // the request fails for want of a password, which is said
    kEnds,     // the wait stops as at Cancel; the program ends after the work
};

struct tRow
{
    const char* name;
    tAct act;
    tThen then;
    /// What follows instead while a modal dialog is up over the main window
    /// (the Backgrounds dialog, the wizard): a close of the main window is
    /// ignored, as Qt ignores the window system's close of a window behind
    /// a modal one.
    tThen behindModal;
};

[[nodiscard]] bool IsPassword(tAct act)
{
    return act == tAct::kPasswordOk || act == tAct::kPasswordCancel;
}

[[nodiscard]] bool OnTheWorkWindow(tAct act)
{
    return act == tAct::kCancelWork || act == tAct::kEscapeWork;
}

[[nodiscard]] bool OnTheRequestWindow(tAct act)
{
    return act == tAct::kCancelRequest || act == tAct::kEscapeRequest || IsPassword(act);
}

/// Each act, and what must follow it, in a wait that shows the windows the
/// act needs (a wait leaves out the rows of windows it does not show).
constexpr tRow kRows[] = {
    {"Cancel of the map service's progress", tAct::kCancelRequest, tThen::kStops, tThen::kStops},
    {"Escape in the map service's progress", tAct::kEscapeRequest, tThen::kStops, tThen::kStops},
    {"Cancel of the work's progress", tAct::kCancelWork, tThen::kStops, tThen::kStops},
    {"Escape in the work's progress", tAct::kEscapeWork, tThen::kStops, tThen::kStops},
    {"password typed, OK", tAct::kPasswordOk, tThen::kGoesOn, tThen::kGoesOn},
    {"password question cancelled", tAct::kPasswordCancel, tThen::kRefused, tThen::kRefused},
    {"Ctrl+F4 in the Map", tAct::kCloseMap, tThen::kGoesOn, tThen::kGoesOn},
    {"main window closed", tAct::kCloseProgram, tThen::kEnds, tThen::kGoesOn},
    {"main window closed again and again", tAct::kCloseOften, tThen::kEnds, tThen::kGoesOn},
    {"main window minimised, brought back, closed", tAct::kMinimiseClose, tThen::kEnds,
     tThen::kGoesOn},
    {"SIGTERM", tAct::kQuit, tThen::kEnds, tThen::kEnds},
};

/// A map server on the loopback, WMS or ArcIMS: its service requests (a
/// WMS's capabilities, an ArcIMS server's services or a service's
/// information) are answered, held until the test opens the gate, or asked
/// for a password (HTTP 401 with a Basic challenge) until a request brings
/// the right one; its maps are grey.
class tMapServer
{
public:
    enum class tMode
    {
        kAnswer,
        kHold,
        kAskPassword,
    };

    explicit tMapServer(bool arcIms)
        : m_arcIms(arcIms)
    {
        QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds"))
                   + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        m_capabilities = file.readAll().toStdString();
        QImage grey(64, 64, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && grey.save(&buffer, "JPEG"));
        m_image = jpeg.toStdString();
        for (int i = 0; i < 1000; ++i) {
            m_server.Then(
                [this](LoopbackHttpServer::Connection& connection,
                       const LoopbackHttpServer::Request& request) { Serve(connection, request); });
        }
    }
    ~tMapServer() { Open(); }
    tMapServer(const tMapServer&) = delete;
    tMapServer& operator=(const tMapServer&) = delete;

    [[nodiscard]] bool IsArcIms() const { return m_arcIms; }
    /// The service's address as the program's list and the wizard have it.
    [[nodiscard]] std::string Url() const { return m_server.Url(m_arcIms ? "" : "/wms"); }

    /// From the next request on.
    void SetMode(tMode mode) { m_mode.store(mode); }
    /// Ends every hold, and answers what comes later.
    void Open()
    {
        m_mode.store(tMode::kAnswer);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            ++m_opened;
        }
        m_changed.notify_all();
    }

    /// Service requests held so far.
    [[nodiscard]] int Held() const { return m_held.load(); }
    /// Requests that brought the typed user name and password.
    [[nodiscard]] int Authorized() const { return m_authorized.load(); }

private:
    void Serve(LoopbackHttpServer::Connection& connection,
               const LoopbackHttpServer::Request& request)
    {
        const tMode mode = m_mode.load();
        if (request.Header("Authorization") == velmor::test::TypedAuthorization()) {
            m_authorized.fetch_add(1);
        } else if (mode == tMode::kAskPassword) {
            connection.Send(LoopbackHttpServer::Response(
                401, "text/plain", "", "WWW-Authenticate: Basic realm=\"maps\"\r\n"));
            return;
        }
        const bool services = request.body.find("GETCLIENTSERVICES") != std::string::npos;
        const bool information = request.body.find("GET_SERVICE_INFO") != std::string::npos;
        const bool capabilities = request.target.find("REQUEST=capabilities") != std::string::npos;
        if ((services || information || capabilities) && mode == tMode::kHold) {
            std::unique_lock<std::mutex> guard(m_lock);
            const int opened = m_opened;
            m_held.fetch_add(1);
            m_changed.wait(guard, [&] { return m_opened != opened; });
        }
        if (capabilities) {
            connection.Send(
                LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml", m_capabilities));
        } else if (services) {
            connection.Send(XmlReply("<?xml version=\"1.0\"?><ARCXML><RESPONSE><SERVICES>"
                                     "<SERVICE NAME=\"World\" TYPE=\"ImageServer\"></SERVICE>"
                                     "</SERVICES></RESPONSE></ARCXML>"));
        } else if (information) {
            connection.Send(
                XmlReply("<?xml version=\"1.0\"?><ARCXML version=\"1.1\"><RESPONSE><SERVICEINFO>"
                         "<PROPERTIES><FEATURECOORDSYS id=\"4326\" /></PROPERTIES>"
                         "<LAYERINFO type=\"image\" name=\"Roads\" id=\"2\"><ENVELOPE minx=\"7\" "
                         "miny=\"50\" maxx=\"8\" maxy=\"51\" /></LAYERINFO>"
                         "</SERVICEINFO></RESPONSE></ARCXML>"));
        } else if (const std::size_t envelope = request.body.find("<ENVELOPE");
                   envelope != std::string::npos) {
            // An ArcIMS map: where it was asked for, at an address of its own.
            const std::string asked =
                request.body.substr(envelope, request.body.find("/>", envelope) + 2 - envelope);
            connection.Send(XmlReply("<?xml version=\"1.0\"?><ARCXML version=\"1.1\"><RESPONSE>"
                                     "<IMAGE>"
                                     + asked + "<OUTPUT url=\"" + m_server.Url("/output/map.jpg")
                                     + "\" /></IMAGE></RESPONSE></ARCXML>"));
        } else {
            connection.Send(LoopbackHttpServer::Response(200, "image/jpeg", m_image));
        }
    }

    [[nodiscard]] static std::string XmlReply(const std::string& body)
    {
        return LoopbackHttpServer::Response(200, "text/xml", body);
    }

    const bool m_arcIms;
    std::string m_capabilities;
    std::string m_image;
    std::atomic<tMode> m_mode{tMode::kAnswer};
    std::atomic<int> m_held{0};
    std::atomic<int> m_authorized{0};
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_opened = 0;
    LoopbackHttpServer m_server;
};

/// The program's map-service windows as it shows them, counted: each report
/// to a request's progress window is one round of the request's wait, and
/// each password question is one question.
class tCountedServiceDialogs final : public tMapServiceDialogs
{
public:
    [[nodiscard]] std::unique_ptr<tMapServiceProgress> OpenProgress(QWidget* parent,
                                                                    int captionId) override
    {
        return std::make_unique<tCounted>(m_shown.OpenProgress(parent, captionId), m_rounds);
    }
    void ShowHtmlReply(const std::string& pageFile, QWidget* parent) override
    {
        m_shown.ShowHtmlReply(pageFile, parent);
    }
    [[nodiscard]] int AskLoggingOff() override { return m_shown.AskLoggingOff(); }
    [[nodiscard]] std::optional<plat::inet::HttpCredentials> AskCredentials(
        const tCredentialsPrompt& prompt,
        QWidget* parent) override
    {
        ++m_questions;
        return m_shown.AskCredentials(prompt, parent);
    }
    void EndQuestions() override { m_shown.EndQuestions(); }

    [[nodiscard]] int Rounds() const { return m_rounds; }
    [[nodiscard]] int Questions() const { return m_questions; }

private:
    class tCounted final : public tMapServiceProgress
    {
    public:
        tCounted(std::unique_ptr<tMapServiceProgress> shown, int& rounds)
            : m_shown(std::move(shown))
            , m_rounds(rounds)
        {}
        bool Report(const tHttpProgress& progress) override
        {
            ++m_rounds;
            return m_shown->Report(progress);
        }

    private:
        std::unique_ptr<tMapServiceProgress> m_shown;
        int& m_rounds;
    };

    tMapServiceDialogsUi m_shown;
    int m_rounds = 0;
    int m_questions = 0;
};

/// The program's progress windows as its host makes them, counted: each
/// percentage shown runs the pending events once, one round of the work.
/// Installed over the host of a running program, and gone before it.
class tCountedProgressHost final : public CtProgressHost
{
public:
    tCountedProgressHost()
        : m_shown(plat::Services::Get<CtProgressHost>())
    {}

    [[nodiscard]] std::unique_ptr<CtProgressWindow> CreateProgressDialog(int templateId,
                                                                         QObject* owner,
                                                                         const QString& caption,
                                                                         const QString& text,
                                                                         unsigned options) override
    {
        return std::make_unique<tCounted>(
            m_shown.CreateProgressDialog(templateId, owner, caption, text, options), *this);
    }
    void EnableMainWindow(bool enable) override { m_shown.EnableMainWindow(enable); }

    [[nodiscard]] int Rounds() const { return m_rounds; }

    /// Called at each look of the work at a window's Cancel, before the
    /// answer, with the window's text: the test's gate.
    std::function<void(const QString&)> onLook;

private:
    class tCounted final : public CtProgressWindow
    {
    public:
        tCounted(std::unique_ptr<CtProgressWindow> shown, tCountedProgressHost& host)
            : m_shown(std::move(shown))
            , m_host(host)
        {}
        void SetPercentComplete(int percent) override
        {
            ++m_host.m_rounds;
            m_shown->SetPercentComplete(percent);
        }
        [[nodiscard]] bool IsCancelPressed() const override
        {
            if (m_host.onLook) {
                m_host.onLook(m_shown->GetCaption());
            }
            return m_shown->IsCancelPressed();
        }
        void SetCaption(const QString& text) override { m_shown->SetCaption(text); }
        [[nodiscard]] QString GetCaption() const override { return m_shown->GetCaption(); }
        void DisableCancel() override { m_shown->DisableCancel(); }
        void End() override { m_shown->End(); }

    private:
        std::unique_ptr<CtProgressWindow> m_shown;
        tCountedProgressHost& m_host;
    };

    CtProgressHost& m_shown;
    int m_rounds = 0;
    plat::ServiceScope<CtProgressHost> m_scope{*this};
};

/// The test's hands while the program runs: `step` at every event the
/// application delivers and at ticks of their own (a plain object's timer,
/// which work does not hold), never from within itself.
class tHands final : public QObject
{
public:
    explicit tHands(std::function<void()> step)
        : m_step(std::move(step))
    {
        QCoreApplication::instance()->installEventFilter(this);
        startTimer(5);
    }
    ~tHands() override { QCoreApplication::instance()->removeEventFilter(this); }
    tHands(const tHands&) = delete;
    tHands& operator=(const tHands&) = delete;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* /*event*/) override
    {
        Step();
        return false;
    }
    void timerEvent(QTimerEvent* /*event*/) override { Step(); }

private:
    void Step()
    {
        if (!m_inStep) {
            m_inStep = true;
            m_step();
            m_inStep = false;
        }
    }

    std::function<void()> m_step;
    bool m_inStep = false;
};

/// Ends the program's loops with kStuck once `after` has passed, and ends
/// every map-service request: the failsafe of a row whose program missed
/// what should end its wait.
class tFailsafe final : public QObject
{
public:
    static constexpr int kStuck = 99;

    tFailsafe() { startTimer(std::chrono::milliseconds(velmor::test::kWindowWait * 2)); }

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        ADD_FAILURE() << "the program is stuck";
        CMapServiceClient::EndAllRequests();
        QCoreApplication::exit(kStuck);
    }
};

/// One wait of the table.
struct tWait
{
    /// Once the program runs, before each row (if any).
    std::function<void()> prepare;
    /// Starts the wait, from the program's main loop; returns once the
    /// command is over.
    std::function<void(const tRow&)> command;
    /// Whether the wait has come for the act: the request held, the
    /// question asked, the work under way.
    std::function<bool(const tRow&)> waiting;
    /// The rounds of the wait so far.
    std::function<int()> rounds;
    /// What must follow, while the program still runs (if anything).
    std::function<void(const tRow&)> after;
    /// The wait's map server, if it has one.
    tMapServer* server = nullptr;
    /// The windows it shows.
    bool workWindow = false;
    bool requestWindow = false;
    /// A modal dialog is up over the main window while it waits.
    bool behindModal = false;
};

/// The program on a data file of one point, its Map open, and the map
/// service's windows counted.
class WorkWait : public tBackgroundsAppTest
{
protected:
    /// What the main loop answers when a row's command is over and the
    /// program goes on.
    static constexpr int kCommandDone = 7;

    void SetUp() override
    {
        ForgetEarlierRuns();
        m_folder = velmor::test::MakeTempDir(QStringLiteral("work-wait"));
        m_path = m_folder + QStringLiteral("/points.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(
            m_path, {{QStringLiteral("cities"), QStringLiteral("P"), {QPointF(7.2, 50.75)}}}));
    }

    /// The program, started anew when the last row ended it or left a
    /// background loaded, hearing SIGTERM as its main function has it do.
    void Running()
    {
        const bool ended =
            m_app
            && (m_app->GetMainFrame() == nullptr || m_app->GetMainFrame()->IsDestroyed()
                || m_app->GetMainFrame()->HasSessionEnded()
                || (Manager() != nullptr && Manager()->GetLoaded().GetCount() > 0));
        if (ended) {
            Stop();
        }
        if (!m_app) {
            Start();
            m_app->HearQuitRequests();
        }
    }

    /// The program's list holds only `entry`, ticked.
    static void List(std::unique_ptr<CBackgroundEntry> entry)
    {
        CBackgroundEntryList list(CBackgroundList::ProgramListName());
        entry->shown = true;
        entry->listName = list.GetName();
        static_cast<void>(entry->SetCoordinateSystem(CtCoordinateSystem::FromEpsg(4326)));
        list.Append(std::move(entry));
        ASSERT_TRUE(list.SaveToRegistry());
    }

    /// The server's map in the program's list: a WMS's "roads" and "points"
    /// or an ArcIMS service's "Roads", in WGS 84.
    static void ListMap(const tMapServer& server)
    {
        const QString url = QString::fromStdString(server.Url());
        auto entry = std::make_unique<CBackgroundEntry>(
            server.IsArcIms() ? url + QStringLiteral("/, World") : url, true, QString());
        entry->kind = background_kind::kInternet;
        entry->units = 1;
        if (server.IsArcIms()) {
            entry->SetServerType(CBackgroundEntry::kArcIms);
            entry->SetServiceName(QStringLiteral("World"));
            entry->SetServiceCoordSys(QStringLiteral("4326"));
            entry->SetServiceLayers(QStringLiteral("2"));
        } else {
            entry->SetServerType(CBackgroundEntry::kOpenGis);
            entry->SetServiceCoordSys(QStringLiteral("EPSG:4326"));
            entry->SetServiceLayers(QStringLiteral("roads,points"));
        }
        entry->SetServiceUrl(url);
        List(std::move(entry));
    }

    /// Options > Backgrounds, and `inside` on the dialog once it runs.
    void Backgrounds(const std::function<void(CInternetBackgroundDlg&)>& inside)
    {
        WhenModal<CInternetBackgroundDlg>(inside);
        EXPECT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
    }

    /// Whether the Map shows the server's grey map.
    [[nodiscard]] bool MapShown() const
    {
        const QImage picture = DrawnPicture();
        int grey = 0;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                const QRgb pixel = picture.pixel(x, y);
                grey += std::abs(qRed(pixel) - 128) < 12 && std::abs(qGreen(pixel) - 128) < 12
                                && std::abs(qBlue(pixel) - 128) < 12
                            ? 1
                            : 0;
            }
        }
        return grey > 100;
    }

    /// The act of the row, once its wait has come.
    void Act(const tRow& row, tMapServer* server)
    {
        const QWidget* const frame = m_app->GetMainFrame();
        switch (row.act) {
        case tAct::kCancelWork:
            QTest::mouseClick(Visible<CProgressDialog>()->GetCancelButton(), Qt::LeftButton);
            break;
        case tAct::kEscapeWork:
            QTest::keyClick(Visible<CProgressDialog>(), Qt::Key_Escape);
            break;
        case tAct::kCancelRequest:
            QTest::mouseClick(Visible<CMapServerProgressDlg>()->GetItem<QAbstractButton>(
                                  map_service_ui::kProgressCancel),
                              Qt::LeftButton);
            break;
        case tAct::kEscapeRequest:
            QTest::keyClick(Visible<CMapServerProgressDlg>(), Qt::Key_Escape);
            break;
        case tAct::kPasswordOk:
        case tAct::kPasswordCancel:
            AnswerPasswordQuestion(*ModalRunning<CCredentialsDlg>(), row.act == tAct::kPasswordOk);
            break;
        case tAct::kCloseMap:
            ASSERT_NE(m_view, nullptr) << "no Map is open";
            QTest::keyClick(&m_view->GetMapWindow(), Qt::Key_F4, Qt::ControlModifier);
            // Dropped: the work goes on.
            if (server != nullptr) {
                server->Open();
            }
            break;
        case tAct::kCloseProgram:
        case tAct::kCloseOften:
            EXPECT_TRUE(tWindowSystem::Close(*frame));
            break;
        case tAct::kMinimiseClose:
            EXPECT_TRUE(tWindowSystem::Minimise(*frame, true));
            break;
        case tAct::kQuit:
            EXPECT_EQ(::raise(SIGTERM), 0);
            break;
        }
    }

    /// Runs every row of kRows that the wait's windows allow.
    void RunRows(const tWait& wait)
    {
        for (const tRow& row : kRows) {
            if ((OnTheWorkWindow(row.act) && !wait.workWindow)
                || (OnTheRequestWindow(row.act) && !wait.requestWindow)) {
                continue;
            }
            SCOPED_TRACE(row.name);
            tRow shown = row;
            if (wait.behindModal) {
                shown.then = row.behindModal;
            }
            RunRow(shown, wait);
        }
        Stop();
    }

    /// A row while it runs.
    struct tRun
    {
        bool acted = false;
        int roundsAtAct = 0;
        int closedAt = 0;
        int closes = 0;  // the window system's closes of the main window
        bool broughtBack = false;
        bool openedAfterClose = false;
        bool endedWhileWorking = false;
        bool gaveUp = false;
    };

    /// The hands at one event of a row: the act once the wait has come,
    /// then, while the work runs, a close at each of its rounds when the
    /// row closes again and again.
    void Step(const tRow& row, const tWait& wait, tRun& run)
    {
        CVelmorFrameWnd* const frame = m_app->GetMainFrame();
        if (plat::ui::WorkScope::IsActive() && frame != nullptr && frame->IsDestroyed()) {
            run.endedWhileWorking = true;
        }
        if (!run.acted) {
            if (wait.waiting(row)) {
                run.acted = true;
                run.roundsAtAct = wait.rounds();
                run.closedAt = run.roundsAtAct;
                Act(row, wait.server);
            }
            return;
        }
        if (!plat::ui::WorkScope::IsActive()) {
            return;
        }
        WindowSystemStep(row, wait, run);
        // A wait that goes on long after the act is given up, so that the
        // rest of the table runs.
        if (!run.gaveUp && row.then != tThen::kGoesOn && wait.rounds() > run.roundsAtAct + 50) {
            run.gaveUp = true;
            ADD_FAILURE() << "the wait went on after the act";
            CMapServiceClient::EndAllRequests();
            if (wait.server != nullptr) {
                wait.server->Open();
            }
        }
    }

    /// The window system's acts after the first, each once the one before
    /// has reached the program: the main window brought back, then closed;
    /// a close again at each round of the wait. A close that the program
    /// ignores (behind a modal dialog) lets the held request go once it has
    /// come, so that the wait goes on to its end.
    void WindowSystemStep(const tRow& row, const tWait& wait, tRun& run)
    {
        const CVelmorFrameWnd* const frame = m_app->GetMainFrame();
        if (frame == nullptr || !tWindowSystem::HasDelivered()) {
            return;
        }
        switch (row.act) {
        case tAct::kCloseProgram:
            run.closes = 1;
            break;
        case tAct::kCloseOften:
            if (!run.openedAfterClose && wait.rounds() != run.closedAt) {
                run.closedAt = wait.rounds();
                ++run.closes;
                EXPECT_TRUE(tWindowSystem::Close(*frame));
                return;
            }
            break;
        case tAct::kMinimiseClose:
            // Seen by the window once its state has changed (the hands see
            // the window system's event before the window does).
            if (!run.broughtBack) {
                if (frame->isMinimized()) {
                    run.broughtBack = true;
                    EXPECT_TRUE(tWindowSystem::Minimise(*frame, false));
                }
                return;
            }
            if (run.closes == 0) {
                if (frame->isMinimized()) {
                    return;
                }
                // The work's Cancel counts from the close.
                run.roundsAtAct = wait.rounds();
                run.closes = 1;
                EXPECT_TRUE(tWindowSystem::Close(*frame));
                return;
            }
            break;
        default:
            return;
        }
        const int ignoredCloses = row.act == tAct::kCloseOften ? 3 : 1;
        if (wait.behindModal && wait.server != nullptr && !run.openedAfterClose
            && run.closes >= ignoredCloses) {
            run.openedAfterClose = true;
            wait.server->Open();
        }
    }

    /// What must follow every act once the work is over: the act came
    /// inside the wait; the program did not end in the middle of the work;
    /// no window of the work is left; a Cancel stopped the wait within
    /// kRoundsAfterCancel of its rounds; only a refused password is said.
    static void ExpectAfterTheWork(const tRow& row,
                                   const tRun& run,
                                   int rounds,
                                   const plat::MessageBoxRecorder& boxes)
    {
        ASSERT_TRUE(run.acted) << "the wait never came";
        EXPECT_FALSE(run.endedWhileWorking) << "the program ended in the middle of the work";
        EXPECT_FALSE(plat::ui::WorkScope::IsActive());
        EXPECT_EQ(Visible<CMapServerProgressDlg>(), nullptr);
        EXPECT_EQ(Visible<CProgressDialog>(), nullptr);
        EXPECT_EQ(Visible<CCredentialsDlg>(), nullptr);
        if (row.then == tThen::kStops || row.then == tThen::kEnds) {
            EXPECT_LE(rounds - run.roundsAtAct, kRoundsAfterCancel);
        }
        if (row.then == tThen::kRefused) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
                LoadResString(9109).section(QStringLiteral("%1"), 0, 0)))
                << boxes.Boxes()[0].text.toStdString();
        } else {
            for (const auto& box : boxes.Boxes()) {
                ADD_FAILURE() << box.text.toStdString();
            }
        }
    }

    /// One row: the command from the main loop, the act once the wait has
    /// come, then what must follow.
    void RunRow(const tRow& row, const tWait& wait)
    {
        ASSERT_NO_FATAL_FAILURE(Running());
        if (wait.prepare) {
            ASSERT_NO_FATAL_FAILURE(wait.prepare());
        }
        std::optional<tCountedProgressHost> progress;
        progress.emplace();
        m_progress = &*progress;
        if (wait.server != nullptr) {
            wait.server->SetMode(IsPassword(row.act) ? tMapServer::tMode::kAskPassword
                                                     : tMapServer::tMode::kHold);
        }
        const int questions = m_dialogs.Questions();
        const int authorized = wait.server != nullptr ? wait.server->Authorized() : 0;
        plat::MessageBoxRecorder boxes;
        const QPointer<CVelmorFrameWnd> frame = m_app->GetMainFrame();
        tRun run;
        int code = 0;
        {
            const tHands hands([&] { Step(row, wait, run); });
            m_stepNow = [&] {
                Step(row, wait, run);
            };
            const tFailsafe failsafe;
            const bool ends = row.then == tThen::kEnds;
            QTimer::singleShot(0, [&wait, &row, ends] {
                wait.command(row);
                if (!ends) {
                    QCoreApplication::exit(kCommandDone);
                }
            });
            code = plat::RunMainLoop();
            m_stepNow = nullptr;
        }
        const int rounds = wait.rounds();
        m_progress = nullptr;
        progress.reset();
        if (wait.server != nullptr) {
            wait.server->Open();
        }
        ExpectAfterTheWork(row, run, rounds, boxes);
        EXPECT_EQ(m_dialogs.Questions() - questions, IsPassword(row.act) ? 1 : 0);
        if (row.act == tAct::kPasswordOk) {
            EXPECT_GT(wait.server->Authorized(), authorized) << "the typed password never came";
        }
        ASSERT_FALSE(frame.isNull());
        if (row.then == tThen::kEnds) {
            // Ended, once the work was over.
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(row.act == tAct::kQuit ? frame->HasSessionEnded() : frame->IsDestroyed());
            return;
        }
        EXPECT_EQ(code, kCommandDone);
        ASSERT_FALSE(frame->IsDestroyed());
        ASSERT_FALSE(frame->HasSessionEnded());
        EXPECT_NE(m_app->GetWindowManager()->FindView<CMapView>(), nullptr);
        // The map's own requests ask for the password as well, and the
        // credentials typed answer them; a second question is refused.
        if (wait.server != nullptr && row.act == tAct::kPasswordOk) {
            wait.server->SetMode(tMapServer::tMode::kAskPassword);
        }
        const int authorizedBefore = wait.server != nullptr ? wait.server->Authorized() : 0;
        const tHands refuse([] {
            if (CCredentialsDlg* const question = ModalRunning<CCredentialsDlg>()) {
                AnswerPasswordQuestion(*question, false);
            }
        });
        if (wait.after) {
            wait.after(row);
        }
        if (wait.server != nullptr) {
            wait.server->Open();
        }
        EXPECT_EQ(m_dialogs.Questions() - questions, IsPassword(row.act) ? 1 : 0);
        if (row.act == tAct::kPasswordOk && Manager()->GetLoaded().GetCount() > 0) {
            EXPECT_GT(wait.server->Authorized(), authorizedBefore)
                << "the map asked without the password";
        }
    }

    /// A wait for a map service's answer: the request held (or the question
    /// asked), and its progress window shown.
    static std::function<bool(const tRow&)> RequestHeld(const tMapServer& server, bool workWindow)
    {
        auto held = std::make_shared<int>(server.Held());
        return [&server, held, workWindow](const tRow& row) {
            if (IsPassword(row.act)) {
                return ModalRunning<CCredentialsDlg>() != nullptr;
            }
            if (server.Held() <= *held || Visible<CMapServerProgressDlg>() == nullptr
                || (workWindow && Visible<CProgressDialog>() == nullptr)) {
                return false;
            }
            *held = server.Held();
            return true;
        };
    }

    tWait ServiceWait(tMapServer& server, bool workWindow)
    {
        tWait wait;
        wait.server = &server;
        wait.workWindow = workWindow;
        wait.requestWindow = true;
        wait.waiting = RequestHeld(server, workWindow);
        wait.rounds = [this] {
            return m_dialogs.Rounds();
        };
        return wait;
    }

    tWait WorkProgressWait()
    {
        tWait wait;
        wait.workWindow = true;
        // Once the work is under way, some rounds before its end.
        wait.waiting = [this](const tRow&) {
            const CProgressDialog* const progress = Visible<CProgressDialog>();
            return progress != nullptr && m_progress != nullptr && m_progress->Rounds() >= 2
                   && progress->GetPercentComplete() < 90;
        };
        wait.rounds = [this] {
            return m_progress != nullptr ? m_progress->Rounds() : 0;
        };
        return wait;
    }

    QString m_folder;
    tCountedServiceDialogs m_dialogs;
    plat::ServiceScope<tMapServiceDialogs> m_dialogsScope{m_dialogs};
    tCountedProgressHost* m_progress = nullptr;
    /// The running row's step, for a gate that brings its wait on a look
    /// of the work at Cancel rather than at an event.
    std::function<void()> m_stepNow;
};

// Options > Backgrounds > OK with an internet map ticked: "Loading
// Backgrounds" shows, and over it the request for the service's
// capabilities (WMS) or information (ArcIMS) in a window of its own; once
// loaded, the map asks for its images. The server holds the request, or
// asks for a password.
TEST_F(WorkWait, TheBackgroundLoadsRequestForTheService)
{
    for (const bool arcIms : {false, true}) {
        SCOPED_TRACE(arcIms ? "ArcIMS" : "WMS");
        tMapServer server(arcIms);
        tWait wait = ServiceWait(server, true);
        wait.prepare = [&server] {
            ListMap(server);
        };
        wait.command = [this](const tRow&) {
            Backgrounds([](CInternetBackgroundDlg& dialog) {
                dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
            });
        };
        wait.after = [this](const tRow& row) {
            ASSERT_NE(Manager(), nullptr);
            EXPECT_EQ(Manager()->GetLoaded().GetCount(), row.then == tThen::kGoesOn ? 1u : 0u);
            if (row.then == tThen::kGoesOn) {
                EXPECT_TRUE(MapShown());
            }
        };
        RunRows(wait);
    }
}

// Options > Backgrounds, Add internet map: the web-map wizard's Next on the
// address asks the service for its capabilities (WMS) or its services
// (ArcIMS) under a progress window over the wizard. The wizard stays on the
// address when the request stops and goes to the next page when it is
// answered; the user then closes the wizard and the dialog, after which a
// close asked meanwhile ends the program. SIGTERM ends them by itself.
TEST_F(WorkWait, TheWebMapWizardsRequest)
{
    namespace ids = web_wizard_ui;
    for (const bool arcIms : {false, true}) {
        SCOPED_TRACE(arcIms ? "ArcIMS" : "WMS");
        tMapServer server(arcIms);
        tWait wait = ServiceWait(server, false);
        wait.behindModal = true;
        int page = -1;
        wait.command = [this, &server, &page, arcIms](const tRow& row) {
            page = -1;
            const bool quit = row.act == tAct::kQuit;
            Backgrounds([&server, &page, arcIms, quit](CInternetBackgroundDlg& dialog) {
                WhenModal<CWebWizard>([&server, &page, arcIms, quit](CWebWizard& wizard) {
                    dynamic_cast<CIntroPage*>(wizard.page(ids::kIntroPage))
                        ->Combo()
                        ->setCurrentIndex(arcIms ? 0 : 1);
                    wizard.next();
                    dynamic_cast<CGetURLPage*>(wizard.page(ids::kUrlPage))
                        ->Combo()
                        ->setEditText(QString::fromStdString(server.Url()));
                    wizard.next();
                    page = wizard.currentId();
                    if (!quit) {
                        wizard.reject();
                    }
                });
                dialog.GetItem<QAbstractButton>(CInternetBackgroundDlg::kAddInternetMap)->click();
                if (!quit) {
                    dialog.GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
                }
            });
        };
        wait.after = [&page, arcIms](const tRow& row) {
            EXPECT_EQ(page, row.then != tThen::kGoesOn ? ids::kUrlPage
                            : arcIms                   ? ids::kServicePage
                                                       : ids::kCoordSysPage);
        };
        RunRows(wait);
    }
}

// Options > Backgrounds, a stored internet map selected, Edit: the dialog
// asks the service for its capabilities under a progress window over the
// dialog before the wizard opens; the wizard comes only when the request
// is answered.
TEST_F(WorkWait, TheInternetBackgroundDialogsRequest)
{
    tMapServer server(false);
    tWait wait = ServiceWait(server, false);
    wait.behindModal = true;
    wait.prepare = [&server] {
        ListMap(server);
    };
    bool wizard = false;
    wait.command = [this, &wizard](const tRow& row) {
        wizard = false;
        const bool quit = row.act == tAct::kQuit;
        Backgrounds([&wizard, quit](CInternetBackgroundDlg& dialog) {
            const tHands closeWizard([&wizard] {
                if (CWebWizard* const shown = ModalRunning<CWebWizard>()) {
                    wizard = true;
                    shown->reject();
                }
            });
            dialog.GetList()->SelectItem(0);
            dialog.GetItem<QAbstractButton>(CInternetBackgroundDlg::kEditInternetMap)->click();
            if (!quit) {
                dialog.GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
            }
        });
    };
    wait.after = [&wizard](const tRow& row) {
        EXPECT_EQ(wizard, row.then == tThen::kGoesOn);
    };
    RunRows(wait);
}

// Options > Backgrounds > OK with a file background ticked: "Loading
// Backgrounds" shows while a shapefile of one record of many points is read
// on the user-interface thread, then "Writing background caches" while its
// cache is written. Each act lands at a look of the work at Cancel well
// inside the record, or inside the writing of the cache, and the events it
// posts get the round a progress window runs between two looks: whatever
// the machine's pace, the work has more to do when it comes. Inside the
// record, a stop drops the background; in the caches' window it drops the
// cache (none is left, not even in part) and the background read shows.
TEST_F(WorkWait, TheLoadOfFileBackgrounds)
{
    const QString shapefile = velmor::test::WriteOneRecordShapefile(m_folder, 400'000);
    const struct
    {
        const char* name;
        int text;  // of the window the act lands in, and its second line
        int line2;
        bool inCache;
    } places[] = {{"inside the record", kLoadingText, 0, false},
                  {"in the caches' window", kCachesText, kCachesCancelText, true}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        tWait wait = WorkProgressWait();
        QString cache;
        bool there = false;
        wait.prepare = [&shapefile, &cache, &there] {
            there = false;
            auto listed = std::make_unique<CBackgroundEntry>(shapefile, true, QString());
            listed->kind = 6;
            listed->units = 1;
            // Read from the shapefile again, not from the last row's cache.
            cache = listed->GetFastBackdropName(
                GetCommonSettings().GetFileLocations().GetFbkDirectory());
            ASSERT_TRUE(!QFileInfo::exists(cache) || QFile::remove(cache));
            List(std::move(listed));
        };
        wait.command = [this, &place, &there](const tRow&) {
            int looks = 0;
            m_progress->onLook = [this, &place, &there, &looks](const QString& text) {
                const QString wanted = place.line2 == 0
                                           ? LoadResString(place.text)
                                           : LoadResString(place.text) + QLatin1Char('\n')
                                                 + LoadResString(place.line2);
                if (there || text != wanted || ++looks < kLooksBeforeTheAct) {
                    return;
                }
                there = true;
                m_stepNow();
                plat::ui::WorkScope::ProcessPendingEvents();
            };
            Backgrounds([](CInternetBackgroundDlg& dialog) {
                dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
            });
            m_progress->onLook = nullptr;
        };
        wait.waiting = [&there](const tRow&) {
            return there;
        };
        wait.after = [this, &place, &cache](const tRow& row) {
            ASSERT_NE(Manager(), nullptr);
            const bool goesOn = row.then == tThen::kGoesOn;
            EXPECT_EQ(Manager()->GetLoaded().GetCount(), goesOn || place.inCache ? 1u : 0u);
            EXPECT_EQ(QFileInfo::exists(cache), goesOn);
            EXPECT_TRUE(QDir(QFileInfo(cache).path())
                            .entryList({QFileInfo(cache).fileName() + QStringLiteral("*")},
                                       QDir::Files | QDir::Hidden)
                            .size()
                        == (goesOn ? 1 : 0));
        };
        RunRows(wait);
    }
}

// The start on a data file of many positions named on the command line: the
// frame shows, the Map in it as the last run left it, and the file is read
// under a progress window over them. Cancel and Escape drop the read and
// the program runs without the file; a close drops it and ends the program
// once the start is over; SIGTERM drops it and ends the start there; Ctrl+F4
// in the Map is dropped and the file is read whole.
TEST_F(WorkWait, TheStartsRead)
{
    // A run that leaves the Map open for the next start.
    ASSERT_NO_FATAL_FAILURE(Start());
    Stop();
    const QString path = m_folder + QStringLiteral("/long-day.rvx");
    ASSERT_TRUE(QFile::copy(velmor::test::GenerateSurvey(QStringLiteral("work-wait-start.rvx"),
                                                         true, 20000, 1906545600),
                            path));
    const tWait wait = WorkProgressWait();
    for (const tRow& row : kRows) {
        if (OnTheRequestWindow(row.act)) {
            continue;
        }
        SCOPED_TRACE(row.name);
        plat::MessageBoxRecorder boxes;
        tReadCount count;
        tSubscription subscription;
        std::optional<tCountedProgressHost> progress;
        tRun run;
        m_app = std::make_unique<tTestApp>();
        m_app->m_realKinds = true;
        m_app->HearQuitRequests();
        bool started = false;
        int code = 0;
        {
            const tHands hands([&] {
                CVelmorFrameWnd* const frame = m_app->GetMainFrame();
                if (!progress && frame != nullptr && frame->isVisible()) {
                    // The frame shows before the read.
                    progress.emplace();
                    m_progress = &*progress;
                    subscription = m_app->GetFeatureManager()->GetDataFile().SubscribeScoped(
                        &count, &tReadCount::OnEvent);
                }
                if (progress) {
                    // The Map the start opens again.
                    m_view = m_app->GetWindowManager()->FindView<CMapView>();
                    Step(row, wait, run);
                }
            });
            const tFailsafe failsafe;
            started = m_app->InitInstance({path});
            if (started) {
                if (row.then != tThen::kEnds) {
                    QTimer::singleShot(0, [] { QCoreApplication::exit(kCommandDone); });
                }
                code = plat::RunMainLoop();
            }
        }
        const int rounds = wait.rounds();
        m_progress = nullptr;
        progress.reset();
        ExpectAfterTheWork(row, run, rounds, boxes);
        CVelmorFrameWnd* const frame = m_app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(count.reads, row.then == tThen::kGoesOn ? 1 : 0);
        EXPECT_EQ(count.drops, row.then == tThen::kGoesOn ? 0 : 1);
        if (row.act == tAct::kQuit) {
            // The start ends there.
            EXPECT_FALSE(started);
            EXPECT_TRUE(frame->HasSessionEnded());
        } else if (row.then == tThen::kEnds) {
            // The program ends once the start is over.
            EXPECT_TRUE(started);
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(frame->IsDestroyed());
        } else {
            EXPECT_TRUE(started);
            EXPECT_EQ(code, kCommandDone);
            EXPECT_FALSE(frame->IsDestroyed());
            EXPECT_NE(m_app->GetWindowManager()->FindView<CMapView>(), nullptr);
            EXPECT_EQ(m_app->GetFeatureManager()->GetDataFile().IsOpen(),
                      row.then == tThen::kGoesOn);
        }
        subscription.Reset();
        Stop();
    }
}

}  // namespace
