#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "WaitHands.h"
#include "backgrounds/BackgroundEntry.h"
#include "backgrounds/BackgroundManager.h"
#include "backgrounds/InternetBackgrounds.h"
#include "backgrounds/MapClientTestSupport.h"
#include "backgrounds/ui/BackgroundFilesDialog.h"
#include "backgrounds/ui/InternetBackgroundDlg.h"
#include "backgrounds/webmap/MapServerProxy.h"
#include "comui/ui/ProgressDialog.h"
#include "core/notify/MapServerClients.h"
#include "graphics/paint/Port.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/Messages.h"
#include "resources/ResourceIds.h"
#include "support/LoopbackHttpServer.h"
#include "support/MexicoSurvey.h"
#include "support/Waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

// File > Print and File > Print Preview of a Map that shows an internet map
// whose server holds its answer, or asks for a password: the page waits for
// the map under a progress window that names it. What the user, the window
// system or the session does meanwhile (the print's Cancel or Escape,
// Ctrl+F4 in the Map, Print Preview again, the main window's close button
// once or again and again, the quit signal, the map unticked in the
// Backgrounds dialog, the password question answered) neither destroys nor
// changes what the print uses, nor starts a second print inside the first:
// input waits or is dropped, a Cancel, a close or the quit cancels the print
// (no page, no preview) and then goes on, the password typed reaches the
// server and the page prints whole (AddressSanitizer fails a freed Map
// used; a join of the map's drawing thread under the print's lock never
// returns). A long print shows its progress and stops at Cancel, leaving no
// file.

namespace {

using velmor::test::LoopbackHttpServer;
using velmor::test::ModalRunning;

/// Runs `act` once, from the first event after `ready` answers true (the
/// test's hands inside the print's wait), and `each` from every event,
/// among them ticks of its own.
class tMeanwhile : public QObject
{
public:
    tMeanwhile(std::function<bool()> ready, std::function<void()> act, std::function<void()> each)
        : m_ready(std::move(ready))
        , m_act(std::move(act))
        , m_each(std::move(each))
    {
        QCoreApplication::instance()->installEventFilter(this);
        // Ticks that a dialog's idle loop passes on: a check now and then.
        startTimer(10);
    }
    ~tMeanwhile() override { QCoreApplication::instance()->removeEventFilter(this); }
    tMeanwhile(const tMeanwhile&) = delete;
    tMeanwhile& operator=(const tMeanwhile&) = delete;

    [[nodiscard]] bool HasActed() const { return m_acted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->findChild<QPrintPreviewWidget*>() != nullptr) {
            ++previews;
        }
        if (!m_acted && m_ready()) {
            m_acted = true;
            m_act();
        }
        if (!m_inEach) {
            m_inEach = true;
            m_each();
            m_inEach = false;
        }
        return false;
    }

public:
    int previews = 0;

private:
    std::function<bool()> m_ready;
    std::function<void()> m_act;
    std::function<void()> m_each;
    bool m_acted = false;
    bool m_inEach = false;
};

/// What happens while the page waits for the map.
enum class tMeanwhileKind
{
    CloseMap,           // Ctrl+F4 in the Map
    PreviewAgain,       // File > Print Preview once more
    CloseProgram,       // the main window's close button
    CloseProgramOften,  // the same, again and again while the page waits
    Quit,               // SIGTERM: the program's quit wiring
    UntickMap,          // Options > Backgrounds, the map unticked, OK
    CancelPrint,        // the Cancel of the print's progress window
    EscapePrint,        // Escape in it
    PasswordOk,         // the map's server asks for a password: typed, OK
    PasswordCancel,     // the password question's Cancel
};

/// Whether the print stops at it.
bool Cancels(tMeanwhileKind kind)
{
    return kind == tMeanwhileKind::CloseProgram || kind == tMeanwhileKind::CloseProgramOften
           || kind == tMeanwhileKind::Quit || kind == tMeanwhileKind::CancelPrint
           || kind == tMeanwhileKind::EscapePrint;
}

/// The row's name in the test's.
const char* KindName(tMeanwhileKind kind)
{
    switch (kind) {
    case tMeanwhileKind::CloseMap:
        return "CloseMap";
    case tMeanwhileKind::PreviewAgain:
        return "PreviewAgain";
    case tMeanwhileKind::CloseProgram:
        return "CloseProgram";
    case tMeanwhileKind::CloseProgramOften:
        return "CloseProgramOften";
    case tMeanwhileKind::Quit:
        return "Quit";
    case tMeanwhileKind::UntickMap:
        return "UntickMap";
    case tMeanwhileKind::CancelPrint:
        return "CancelPrint";
    case tMeanwhileKind::EscapePrint:
        return "EscapePrint";
    case tMeanwhileKind::PasswordOk:
        return "PasswordOk";
    case tMeanwhileKind::PasswordCancel:
        return "PasswordCancel";
    }
    return "?";
}

/// The program on a data file of its own, printing to a PDF beside it.
class tPrintTest : public tBackgroundsAppTest
{
protected:
    /// File > Print to the PDF, or File > Print Preview.
    void Print(bool preview)
    {
        CVelmorFrameWnd* const frame = m_app->GetMainFrame();
        if (preview) {
            ASSERT_TRUE(frame->RouteCommand(cmd::ID_FILE_PRINT_PREVIEW));
            return;
        }
        const CMapView::PrinterChooserScope chooser([this](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            return true;
        });
        ASSERT_TRUE(frame->RouteCommand(cmd::ID_FILE_PRINT));
    }

    QString m_pdf;
};

class PrintWait
    : public tPrintTest
    , public ::testing::WithParamInterface<std::tuple<tMeanwhileKind, bool>>
{
protected:
    void SetUp() override
    {
        ForgetEarlierRuns();
        ServeHoldingWms();
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("print-wait"));
        m_path = folder + QStringLiteral("/points.rvx");
        m_pdf = folder + QStringLiteral("/page.pdf");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(
            m_path, {{QStringLiteral("cities"), QStringLiteral("P"), {QPointF(7.2, 50.75)}}}));
    }
    void TearDown() override
    {
        m_server.Release();
        tPrintTest::TearDown();
    }

    /// The stub's capabilities; its images at once, held from the time
    /// `m_hold` is set until the server is released, or, from the time
    /// `m_askPassword` is set, refused (HTTP 401 with a Basic challenge)
    /// unless the request brings what the user typed.
    void ServeHoldingWms()
    {
        QFile file(velmor::test::FixtureDir(QStringLiteral("backgrounds"))
                   + QStringLiteral("/wms/mapserver-8.0.0-wmtver-1.0.1-capabilities.xml"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string capabilities = file.readAll().toStdString();
        QImage grey(64, 64, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && grey.save(&buffer, "JPEG"));
        const std::string image = jpeg.toStdString();
        for (int i = 0; i < 200; ++i) {
            m_server.Then([this, capabilities, image](LoopbackHttpServer::Connection& connection,
                                                      const LoopbackHttpServer::Request& request) {
                if (request.target.find("REQUEST=capabilities") != std::string::npos) {
                    connection.Send(LoopbackHttpServer::Response(200, "application/vnd.ogc.wms_xml",
                                                                 capabilities));
                    return;
                }
                if (request.Header("Authorization") == velmor::test::TypedAuthorization()) {
                    m_authorized.fetch_add(1);
                } else if (m_askPassword.load()) {
                    connection.Send(LoopbackHttpServer::Response(
                        401, "text/plain", "", "WWW-Authenticate: Basic realm=\"maps\"\r\n"));
                    return;
                }
                if (m_hold.load()) {
                    m_held.fetch_add(1);
                    connection.Hold();
                }
                connection.Send(LoopbackHttpServer::Response(200, "image/jpeg", image));
            });
        }
    }

    /// The program shows the stub's map, drawn.
    void StartWithMap()
    {
        Start();
        StoreStubMap(m_server.Url("/wms"));
        WhenModal<CInternetBackgroundDlg>([](CInternetBackgroundDlg& dialog) {
            dialog.GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
        });
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_BACKGROUNDS));
        ASSERT_NE(Manager(), nullptr);
        ASSERT_EQ(Manager()->GetLoaded().GetCount(), 1u);
        ASSERT_FALSE(DrawnPicture().isNull());
        CVelmorFrameWnd* const frame = m_app->GetMainFrame();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame, velmor::test::kWindowWait));
        m_view->GetMapWindow().setFocus();
    }

    LoopbackHttpServer m_server;
    std::atomic<bool> m_hold{false};
    std::atomic<int> m_held{0};
    std::atomic<bool> m_askPassword{false};
    std::atomic<int> m_authorized{0};
};

TEST_P(PrintWait, WhatHappensMeanwhileWaitsForThePrintOrCancelsIt)
{
    const auto [kind, preview] = GetParam();
    StartWithMap();
    if (HasFatalFailure()) {
        return;
    }
    plat::MessageBoxRecorder boxes;
    CVelmorFrameWnd* const frame = m_app->GetMainFrame();
    const QPointer<CMapView> view = m_view;
    bool printingWhenAsked = false;
    bool backgroundsShown = false;
    bool endedWhilePrinting = false;
    bool acted = false;
    bool printed = false;
    bool cancelled = false;
    int closes = 0;
    const int loops = QThread::currentThread()->loopLevel();
    const bool password =
        kind == tMeanwhileKind::PasswordOk || kind == tMeanwhileKind::PasswordCancel;
    (password ? m_askPassword : m_hold) = true;
    tMeanwhile meanwhile(
        [this, password] {
            return password ? ModalRunning<CCredentialsDlg>() != nullptr : m_held.load() > 0;
        },
        [&, kind] {
            // The page waits for the map: the print's progress names it.
            CProgressDialog* const progress = velmor::test::Visible<CProgressDialog>();
            ASSERT_NE(progress, nullptr);
            EXPECT_TRUE(
                progress->GetCaption().contains(QString::fromStdString(m_server.Url("/wms"))));
            acted = true;
            switch (kind) {
            case tMeanwhileKind::CloseMap:
                QTest::keyClick(&view->GetMapWindow(), Qt::Key_F4, Qt::ControlModifier);
                break;
            case tMeanwhileKind::PreviewAgain:
                frame->FindAction(cmd::ID_FILE_PRINT_PREVIEW)->trigger();
                break;
            case tMeanwhileKind::CloseProgram:
            case tMeanwhileKind::CloseProgramOften:
                // Its close button: the event the window gets.
                QCoreApplication::postEvent(frame, new QCloseEvent);
                break;
            case tMeanwhileKind::Quit:
                // What the quit signal does (the program's quit wiring).
                CMapServiceClient::EndAllRequests();
                plat::ui::WorkScope::CancelAll();
                EXPECT_TRUE(plat::PostMessage(frame, CVelmorFrameWnd::WM_QUERYENDSESSION));
                break;
            case tMeanwhileKind::UntickMap:
                // A command that arrives as a message, as a menu's may.
                EXPECT_TRUE(plat::PostMessage(frame, plat::WM_COMMAND, cmd::ID_BACKGROUNDS));
                break;
            case tMeanwhileKind::CancelPrint:
                QTest::mouseClick(progress->GetCancelButton(), Qt::LeftButton);
                break;
            case tMeanwhileKind::EscapePrint:
                QTest::keyClick(progress, Qt::Key_Escape);
                break;
            case tMeanwhileKind::PasswordOk:
            case tMeanwhileKind::PasswordCancel:
                velmor::test::AnswerPasswordQuestion(*ModalRunning<CCredentialsDlg>(),
                                                     kind == tMeanwhileKind::PasswordOk);
                break;
            }
            // What cancels ends the wait by itself; otherwise the map comes
            // (or is refused for want of a password) and the page is drawn.
            if (!Cancels(kind)) {
                m_server.Release();
            }
        },
        [&] {
            if (kind == tMeanwhileKind::CloseProgramOften && acted && closes < 20 && view
                && view->IsPrinting()) {
                ++closes;
                QCoreApplication::postEvent(frame, new QCloseEvent);
            }
            if ((frame->IsDestroyed() || frame->HasSessionEnded()) && view && view->IsPrinting()) {
                endedWhilePrinting = true;
            }
            if (acted && !printed && view && !view->IsPrinting()) {
                printed = true;
                cancelled = view->WasPrintCancelled();
            }
            QWidget* const modal = QApplication::activeModalWidget();
            if (auto* dialog = dynamic_cast<CBackgroundFilesDlg*>(modal);
                dialog != nullptr && dialog->isVisible()
                && QThread::currentThread()->loopLevel() > loops + (preview ? 1 : 0)) {
                // Its own loop runs, inside the preview's when one is up (a
                // dialog closed before would leave it waiting).
                if (!backgroundsShown) {
                    backgroundsShown = true;
                    printingWhenAsked = view && view->IsPrinting();
                }
                // The map unticked by a click on its state image, then OK;
                // tried again at the next tick until the dialog has taken it.
                CCheckListCtrl& list = *dialog->GetList();
                const QRect row = list.count() > 0 ? list.visualItemRect(list.item(0)) : QRect();
                if (!row.isEmpty() && list.GetState(0) == CCheckListCtrl::kTicked) {
                    QTest::mouseClick(
                        list.viewport(), Qt::LeftButton, {},
                        QPoint(row.left() + CCheckListCtrl::kImageWidth / 2, row.center().y()));
                }
                if (!row.isEmpty() && list.GetState(0) == CCheckListCtrl::kUnticked) {
                    dialog->GetItem<QAbstractButton>(plat::ui::IDC_OK)->click();
                }
            } else if (auto* page = qobject_cast<QDialog*>(modal);
                       page != nullptr && page->findChild<QPrintPreviewWidget*>() != nullptr
                       && page->isVisible() && !(view && view->IsPrinting())
                       && QThread::currentThread()->loopLevel() > loops) {
                // The preview's own loop runs: its page is drawn.
                page->reject();
            }
        });
    Print(preview);
    ASSERT_TRUE(meanwhile.HasActed());
    // The print ended before anything asked meanwhile ran.
    EXPECT_FALSE(endedWhilePrinting);
    const bool cancels = Cancels(kind);
    // A cancelled preview shows nothing: it would not show what is printed.
    if (cancels) {
        EXPECT_EQ(meanwhile.previews, 0);
    } else {
        EXPECT_LE(meanwhile.previews, preview ? 1 : 0);
    }
    if (!printed && view) {
        cancelled = view->WasPrintCancelled();  // a print without a loop after it
    }
    EXPECT_EQ(cancelled, cancels);
    if (!preview) {
        // Whole, or not there at all.
        EXPECT_EQ(QFileInfo::exists(m_pdf), !cancels);
    }
    if (password) {
        // The typed password reached the server; a page without the map
        // when the question was cancelled.
        EXPECT_EQ(m_authorized.load() > 0, kind == tMeanwhileKind::PasswordOk);
    }
    // Nothing is said, but that a page without its map may say so.
    if (kind != tMeanwhileKind::PasswordCancel) {
        for (const auto& box : boxes.Boxes()) {
            ADD_FAILURE() << box.text.toStdString();
        }
    }

    // Then it goes on.
    switch (kind) {
    case tMeanwhileKind::CloseMap:
    case tMeanwhileKind::PreviewAgain:
    case tMeanwhileKind::CancelPrint:
    case tMeanwhileKind::EscapePrint:
    case tMeanwhileKind::PasswordOk:
    case tMeanwhileKind::PasswordCancel:
        // Input to other windows was dropped while the page was drawn.
        QCoreApplication::processEvents();
        EXPECT_NE(m_app->GetWindowManager()->FindView<CMapView>(), nullptr);
        EXPECT_FALSE(frame->IsDestroyed());
        break;
    case tMeanwhileKind::CloseProgram:
    case tMeanwhileKind::CloseProgramOften:
        // The print cancelled, the program closes: the close is not lost.
        EXPECT_TRUE(
            plat::WaitProcessingEvents([&] { return frame->IsDestroyed(); },
                                       std::chrono::milliseconds(velmor::test::kWindowWait)));
        break;
    case tMeanwhileKind::Quit:
        EXPECT_TRUE(
            plat::WaitProcessingEvents([&] { return frame->HasSessionEnded(); },
                                       std::chrono::milliseconds(velmor::test::kWindowWait)));
        break;
    case tMeanwhileKind::UntickMap:
        EXPECT_TRUE(plat::WaitProcessingEvents(
            [&] {
                return backgroundsShown
                       && (Manager()->GetLoaded().GetCount() == 0
                           || !static_cast<CBackgroundEntry&>(Manager()->GetLoaded().At(0)).inView);
            },
            std::chrono::milliseconds(velmor::test::kWindowWait)));
        EXPECT_FALSE(printingWhenAsked);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrintAndPreview,
    PrintWait,
    ::testing::Combine(::testing::Values(tMeanwhileKind::CloseMap,
                                         tMeanwhileKind::PreviewAgain,
                                         tMeanwhileKind::CloseProgram,
                                         tMeanwhileKind::CloseProgramOften,
                                         tMeanwhileKind::Quit,
                                         tMeanwhileKind::UntickMap,
                                         tMeanwhileKind::CancelPrint,
                                         tMeanwhileKind::EscapePrint,
                                         tMeanwhileKind::PasswordOk,
                                         tMeanwhileKind::PasswordCancel),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<tMeanwhileKind, bool>>& info) {
        return std::string(KindName(std::get<0>(info.param)))
               + (std::get<1>(info.param) ? "Preview" : "Print");
    });

/// The program on a file of many points, printing them.
class LongPrint : public tPrintTest
{
protected:
    void SetUp() override
    {
        ForgetEarlierRuns();
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("long-print"));
        m_path = folder + QStringLiteral("/points.rvx");
        m_pdf = folder + QStringLiteral("/page.pdf");
        std::vector<velmor::test::tMexicoFeature> points;
        points.reserve(kPoints);
        // A grid of 100 points a row.
        for (int i = 0; i < kPoints; ++i) {
            const int row = i / 100;
            const int column = i % 100;
            points.push_back({QStringLiteral("cities"),
                              QStringLiteral("P%1").arg(i),
                              {QPointF(7.0 + 0.001 * column, 50.5 + 0.001 * row)}});
        }
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, points));
    }

    /// Some progress reports' worth of points.
    static constexpr int kPoints = 4 * static_cast<int>(tDrawProgress::kItemsPerStep);
};

// The print's progress shows how far the page is and takes Cancel (which
// the quit signal presses): the page stops there and no file is left;
// without Cancel the page prints whole.
TEST_F(LongPrint, ShowsItsProgressAndCancelLeavesNoFile)
{
    Start();
    if (HasFatalFailure()) {
        return;
    }
    plat::MessageBoxRecorder boxes;
    int percent = 0;
    {
        tMeanwhile cancel(
            [&percent] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* progress = qobject_cast<CProgressDialog*>(window);
                        progress != nullptr && progress->isVisible()) {
                        percent = std::max(percent, progress->GetPercentComplete());
                    }
                }
                return percent > 0;
            },
            [] { plat::ui::WorkScope::CancelAll(); }, [] {});
        Print(false);
        EXPECT_TRUE(cancel.HasActed());
    }
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_TRUE(m_view->WasPrintCancelled());
    EXPECT_FALSE(QFileInfo::exists(m_pdf));

    Print(false);
    EXPECT_FALSE(m_view->WasPrintCancelled());
    EXPECT_GT(QFileInfo(m_pdf).size(), 0);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

}  // namespace
