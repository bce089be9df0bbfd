#include "AppTestSupport.h"
#include "BackgroundsAppTest.h"
#include "PaintCount.h"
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
#include "mapview/ui/PageJob.h"
#include "mapview/ui/PageLayoutDialog.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageBoxRecorder.h"
#include "platform/user/Messages.h"
#include "resources/ResourceIds.h"
#include "support/LoopbackHttpServer.h"
#include "support/MexicoSurvey.h"
#include "support/Waits.h"
#include "support/WindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

// File > Print and File > Print Preview of a Map that shows an internet map
// whose server holds its answer: the page waits for the map under a
// progress window that names it. What the user, the window system or the
// session does meanwhile (Ctrl+F4 in the Map, Print Preview again, the
// main window's close button, the quit signal, the map unticked in the
// Backgrounds dialog) neither destroys nor changes what the print uses, nor
// starts a second print inside the first: input waits or is dropped, a
// close or the quit cancels the print and then goes on (AddressSanitizer
// fails a freed Map used; a join of the map's drawing thread under the
// print's lock never returns). A long print shows its progress and stops
// at Cancel, leaving no file.

namespace {

using velmor::test::LoopbackHttpServer;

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
        // The program's show of a preview (the main window, brought back by
        // the window system, holds the preview's page as well).
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()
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
    CloseMap,      // Ctrl+F4 in the Map
    PreviewAgain,  // File > Print Preview once more
    CloseProgram,  // the main window's close button
    BroughtBack,   // the main window minimised, brought back, then closed
    Quit,          // SIGTERM: the program's quit wiring
    UntickMap,     // Options > Backgrounds, the map unticked, OK
    Cancel,        // the progress window's Cancel
    Escape,        // Escape in the progress window
};

/// What ends the page's wait without the map: the print or the preview is
/// cancelled.
bool Cancels(tMeanwhileKind kind)
{
    return kind == tMeanwhileKind::CloseProgram || kind == tMeanwhileKind::BroughtBack
           || kind == tMeanwhileKind::Quit || kind == tMeanwhileKind::Cancel
           || kind == tMeanwhileKind::Escape;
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

    /// The stub's capabilities; its images at once, or held from the time
    /// `m_hold` is set until the server is released.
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
    int windowSystemActs = 0;
    const int loops = QThread::currentThread()->loopLevel();
    m_hold = true;
    tMeanwhile meanwhile(
        [this] { return m_held.load() > 0; },
        [&, kind] {
            // The page waits for the map: the print's progress names it.
            bool named = false;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<CProgressDialog*>(window);
                    progress != nullptr && progress->isVisible()) {
                    named = progress->GetCaption().contains(
                        QString::fromStdString(m_server.Url("/wms")));
                }
            }
            EXPECT_TRUE(named);
            acted = true;
            switch (kind) {
            case tMeanwhileKind::CloseMap:
                QTest::keyClick(&view->GetMapWindow(), Qt::Key_F4, Qt::ControlModifier);
                break;
            case tMeanwhileKind::PreviewAgain:
                frame->FindAction(cmd::ID_FILE_PRINT_PREVIEW)->trigger();
                break;
            case tMeanwhileKind::CloseProgram:
                // Its close button, as the window system sends it.
                EXPECT_TRUE(velmor::test::tWindowSystem::Close(*frame));
                break;
            case tMeanwhileKind::BroughtBack:
                EXPECT_TRUE(velmor::test::tWindowSystem::Minimise(*frame, true));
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
            case tMeanwhileKind::Cancel:
            case tMeanwhileKind::Escape:
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* progress = qobject_cast<CProgressDialog*>(window);
                        progress != nullptr && progress->isVisible()) {
                        if (kind == tMeanwhileKind::Escape) {
                            QTest::keyClick(progress, Qt::Key_Escape);
                        } else if (auto* button = progress->findChild<QPushButton*>()) {
                            button->click();
                        }
                    }
                }
                break;
            }
            // A close, the quit or a Cancel ends the wait by itself;
            // otherwise the map comes and the page is drawn whole.
            if (!Cancels(kind)) {
                m_server.Release();
            }
        },
        [&] {
            if ((frame->IsDestroyed() || frame->HasSessionEnded()) && view && view->IsPrinting()) {
                endedWhilePrinting = true;
            }
            if (kind == tMeanwhileKind::BroughtBack && acted && windowSystemActs < 2
                && velmor::test::tWindowSystem::HasDelivered()) {
                // Brought back once minimised, then closed.
                ++windowSystemActs;
                EXPECT_TRUE(windowSystemActs == 1
                                ? velmor::test::tWindowSystem::Minimise(*frame, false)
                                : velmor::test::tWindowSystem::Close(*frame));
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
                // The preview's own loop runs: its page is drawn. A close
                // asked meanwhile reaches the program while the preview is
                // still up, as it does while its user looks at the page.
                if (kind == tMeanwhileKind::CloseProgram) {
                    QCoreApplication::sendPostedEvents();
                }
                page->reject();
            }
        });
    Print(preview);
    ASSERT_TRUE(meanwhile.HasActed());
    // The print ended before anything asked meanwhile ran.
    EXPECT_FALSE(endedWhilePrinting);
    const bool cancels = Cancels(kind);
    // A page whose wait was cancelled is not previewed: it would show less
    // than its Print prints.
    EXPECT_EQ(meanwhile.previews, preview && !cancels ? 1 : 0);
    if (!printed && view) {
        cancelled = view->WasPrintCancelled();  // a print without a loop after it
    }
    EXPECT_EQ(cancelled, cancels);
    if (!preview) {
        // Whole, or not there at all.
        EXPECT_EQ(QFileInfo::exists(m_pdf), !cancels);
    }
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }

    // Then it goes on.
    switch (kind) {
    case tMeanwhileKind::CloseMap:
    case tMeanwhileKind::PreviewAgain:
        // Input to other windows was dropped while the page was drawn.
        QCoreApplication::processEvents();
        EXPECT_NE(m_app->GetWindowManager()->FindView<CMapView>(), nullptr);
        break;
    case tMeanwhileKind::CloseProgram:
    case tMeanwhileKind::BroughtBack:
        // The print or the preview cancelled, the program closes: the close
        // is not lost.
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
    case tMeanwhileKind::Cancel:
    case tMeanwhileKind::Escape:
        // Nothing more: the program goes on with its Map.
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->IsDestroyed());
        EXPECT_NE(m_app->GetWindowManager()->FindView<CMapView>(), nullptr);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(PrintAndPreview,
                         PrintWait,
                         ::testing::Combine(::testing::Values(tMeanwhileKind::CloseMap,
                                                              tMeanwhileKind::PreviewAgain,
                                                              tMeanwhileKind::CloseProgram,
                                                              tMeanwhileKind::BroughtBack,
                                                              tMeanwhileKind::Quit,
                                                              tMeanwhileKind::UntickMap,
                                                              tMeanwhileKind::Cancel,
                                                              tMeanwhileKind::Escape),
                                            ::testing::Bool()));

/// Print Layout, whose Preview waits for the map as File > Print Preview
/// does.
class LayoutPreviewWait : public PrintWait
{};

// The layout's Preview cancelled while its page waits for the map shows no
// preview; the layout's dialog comes back, as after a preview.
TEST_F(LayoutPreviewWait, CancelShowsNoPreviewAndTheDialogComesBack)
{
    StartWithMap();
    if (HasFatalFailure()) {
        return;
    }
    plat::MessageBoxRecorder boxes;
    bool previewAsked = false;
    bool cameBack = false;
    tMeanwhile meanwhile([this] { return m_held.load() > 0; },
                         [] { plat::ui::WorkScope::CancelAll(); }, [] {});
    // The layout's dialog: its Preview, then the dialog that comes back is
    // closed.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* const modal = QApplication::activeModalWidget();
        if (auto* page = qobject_cast<QDialog*>(modal);
            page != nullptr && page->findChild<QPrintPreviewWidget*>() != nullptr) {
            page->reject();  // a preview, which should not have come
            return;
        }
        auto* dialog = dynamic_cast<CPageLayoutDialog*>(modal);
        if (dialog == nullptr || !dialog->isVisible() || cameBack) {
            return;
        }
        if (!previewAsked) {
            previewAsked = true;
            m_hold = true;  // the preview's page waits for the map
            dialog->GetItem<QPushButton>(CPageLayoutDialog::kPreviewButton)->click();
        } else {
            cameBack = true;
            dialog->GetItem<QAbstractButton>(plat::ui::IDC_CANCEL)->click();
        }
    });
    driver.start(20);
    ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_PRINT_LAYOUT));
    EXPECT_TRUE(plat::WaitProcessingEvents(
        [&] { return cameBack && QApplication::activeModalWidget() == nullptr; },
        std::chrono::milliseconds(velmor::test::kWindowWait)));
    driver.stop();
    EXPECT_TRUE(previewAsked);
    EXPECT_TRUE(meanwhile.HasActed());
    EXPECT_TRUE(m_view->WasPrintCancelled());
    EXPECT_EQ(meanwhile.previews, 0);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

/// The shown progress window's percentage; -1 without one.
int ShownPercent()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<CProgressDialog*>(window);
            progress != nullptr && progress->isVisible()) {
            return progress->GetPercentComplete();
        }
    }
    return -1;
}

/// The bytes the calling thread has handed to the system to write so far.
std::int64_t ThreadWrittenBytes()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

/// The program on a file of many points and long lines, printing them.
class LongPrint : public tPrintTest
{
protected:
    void SetUp() override
    {
        ForgetEarlierRuns();
        const QString folder = velmor::test::MakeTempDir(QStringLiteral("long-print"));
        m_path = folder + QStringLiteral("/points.rvx");
        m_pdf = folder + QStringLiteral("/page.pdf");
        std::vector<velmor::test::tMexicoFeature> features;
        // A grid of 100 points a row.
        for (int i = 0; i < kPoints; ++i) {
            const int row = i / 100;
            const int column = i % 100;
            features.push_back({QStringLiteral("cities"),
                                QStringLiteral("P%1").arg(i),
                                {QPointF(7.0 + 0.001 * column, 50.5 + 0.001 * row)}});
        }
        // Lines of a report's worth of points each, zigzagging above it: a
        // print that counted its features, not their points, would report
        // nothing while it draws them.
        for (int line = 0; line < kLines; ++line) {
            std::vector<QPointF> points;
            points.reserve(kLinePoints);
            for (int i = 0; i < kLinePoints; ++i) {
                points.emplace_back(7.0 + 0.1 * i / kLinePoints,
                                    50.6 + 0.01 * line + (i % 2 == 0 ? 0.0 : 0.002));
            }
            features.push_back(
                {QStringLiteral("roads"), QStringLiteral("R%1").arg(line), std::move(points)});
        }
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(m_path, features));
    }
    void TearDown() override
    {
        // A page's job dropped at a Cancel ends by itself: none outlives
        // the test.
        EXPECT_TRUE(
            plat::WaitProcessingEvents([] { return tPageJob::GetRunning() == 0; },
                                       std::chrono::milliseconds(velmor::test::kWindowWait)));
        tPrintTest::TearDown();
    }

    /// The page's drawing is over and the print goes on.
    [[nodiscard]] bool DrawingIsOver() const
    {
        return m_view->IsPrinting() && m_view->GetPrintContext().printing == 0;
    }

    static constexpr int kPoints = 2 * static_cast<int>(tDrawProgress::kWorkPerStep);
    static constexpr int kLines = 4;
    static constexpr int kLinePoints = static_cast<int>(tDrawProgress::kWorkPerStep);
    /// The points drawn, in reports.
    static constexpr int kReports =
        (kPoints + kLines * kLinePoints) / static_cast<int>(tDrawProgress::kWorkPerStep);
};

// The print's progress shows how far the page is and takes Cancel (which
// the quit signal presses): the drawing stops at the report that finds it
// and no file is left; without Cancel the page prints whole, reporting as
// it is drawn and as its file is written.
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
                percent = std::max(percent, ShownPercent());
                return percent > 0;
            },
            [] { plat::ui::WorkScope::CancelAll(); }, [] {});
        Print(false);
        EXPECT_TRUE(cancel.HasActed());
    }
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_TRUE(m_view->WasPrintCancelled());
    EXPECT_GE(m_view->GetPrintReports().drawn, 1);
    EXPECT_EQ(m_view->GetPrintReports().drawnAfterCancel, 0) << "the drawing went on after Cancel";
    EXPECT_FALSE(QFileInfo::exists(m_pdf));

    Print(false);
    EXPECT_FALSE(m_view->WasPrintCancelled());
    EXPECT_GE(m_view->GetPrintReports().drawn, kReports);
    EXPECT_GT(m_view->GetPrintReports().written, 0);
    EXPECT_GT(QFileInfo(m_pdf).size(), 0);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

// Cancel just after the page's drawing ended, while its file is made,
// leaves no file either, nor changes one that was there; the page's job,
// dropped, ends by itself.
TEST_F(LongPrint, CancelWhileThePageIsWrittenLeavesTheFileAsItWas)
{
    Start();
    if (HasFatalFailure()) {
        return;
    }
    plat::MessageBoxRecorder boxes;
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over a file" : "a new file");
        const QByteArray before("an earlier file");
        if (existed) {
            QFile file(m_pdf);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(before), before.size());
        }
        {
            tMeanwhile cancel([this] { return DrawingIsOver(); },
                              [] { plat::ui::WorkScope::CancelAll(); }, [] {});
            Print(false);
            EXPECT_TRUE(cancel.HasActed());
        }
        EXPECT_TRUE(m_view->WasPrintCancelled());
        EXPECT_EQ(m_view->GetPrintReports().drawnAfterCancel, 0);
        EXPECT_TRUE(
            plat::WaitProcessingEvents([] { return tPageJob::GetRunning() == 0; },
                                       std::chrono::milliseconds(velmor::test::kWindowWait)));
        if (existed) {
            QFile file(m_pdf);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
        } else {
            EXPECT_FALSE(QFileInfo::exists(m_pdf));
        }
        // Nothing else left in the folder.
        EXPECT_EQ(QDir(QFileInfo(m_pdf).path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QStringLiteral("pdf")),
                  existed ? QStringList{QFileInfo(m_pdf).fileName()} : QStringList{});
    }
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

// Once the page is drawn, the user-interface thread only waits for its
// file, taking events: the file's bytes are made and written elsewhere, and
// the bar goes on from the drawing's share to the end.
TEST_F(LongPrint, ThePageIsMadeIntoItsFileOffTheUserInterfaceThread)
{
    Start();
    if (HasFatalFailure()) {
        return;
    }
    plat::MessageBoxRecorder boxes;
    const std::int64_t writtenBefore = ThreadWrittenBytes();
    ASSERT_GE(writtenBefore, 0) << "no write count of the thread";
    int atDrawingEnd = -1;
    {
        tMeanwhile watch([this] { return DrawingIsOver(); },
                         [&atDrawingEnd] { atDrawingEnd = ShownPercent(); }, [] {});
        Print(false);
        ASSERT_TRUE(watch.HasActed()) << "no event came after the drawing";
    }
    const std::int64_t writtenByUi = ThreadWrittenBytes() - writtenBefore;
    EXPECT_FALSE(m_view->WasPrintCancelled());
    const qint64 size = QFileInfo(m_pdf).size();
    ASSERT_GT(size, 0);
    EXPECT_LT(writtenByUi, size / 10) << "the user-interface thread wrote the page's file";
    // The drawing fills the bar up to its share, the file the rest.
    EXPECT_GE(atDrawingEnd, 0);
    EXPECT_LT(atDrawingEnd, 90);
    EXPECT_GT(m_view->GetPrintReports().written, 0);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << box.text.toStdString();
    }
}

// Print Preview shows the page as one picture made for it, not the page's
// drawing replayed at each paint. The preview's items are painted as its
// view paints them at a new size (the view's cache of them is of no use
// then).
TEST_F(LongPrint, ThePreviewShowsOnePictureOfThePage)
{
    Start();
    if (HasFatalFailure()) {
        return;
    }
    velmor::test::tPaintCount painted;
    int items = 0;
    WhenModal<QDialog>([&](QDialog& preview) {
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        auto* graphics = pages != nullptr ? pages->findChild<QGraphicsView*>() : nullptr;
        if (QGraphicsScene* scene = graphics != nullptr ? graphics->scene() : nullptr) {
            QPainter painter(&painted);
            for (QGraphicsItem* item : scene->items()) {
                QStyleOptionGraphicsItem option;
                option.exposedRect = item->boundingRect();
                item->paint(&painter, &option, nullptr);
                ++items;
            }
        }
        preview.reject();
    });
    Print(true);
    ASSERT_GT(items, 0) << "no preview";
    EXPECT_GE(painted.images, 1);
    // The sheet, its shadow and its margins, not the page's points.
    EXPECT_LT(painted.points, 100);
}

}  // namespace
