#include "AppTestSupport.h"
#include "app/MainStatusBar.h"
#include "app/VelmorDoc.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "data/features/FeatureManager.h"
#include "data/features/NoteFeature.h"
#include "data/selection/SelectionManager.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "views/timeline/TimeBars.h"
#include "views/timeline/TimeLineModel.h"
#include "views/timeline/TimeScale.h"
#include "views/ui/timeline/TimeLineView.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

// The program on the shapelib "mexico" sample with a note: the Time Line
// window opened by its command, its picture checked where the features'
// times put the bars, and the right-click, the frame's commands, the keys
// and the status bar driven as a user drives them. On an X server of its
// own (xvfb-run); the offscreen platform skips it.

namespace {

constexpr double kNoteSeconds = 100.5;

class TimeLineAcceptance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "runs under xvfb-run";
        }
        ForgetLayout();
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        const QString path = velmor::test::MakeTempDir() + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(path, velmor::test::ReadMexico(fixtures)));
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(13, true)));
        m_frame = m_app->GetMainFrame();
        m_windows = m_app->GetWindowManager();
        GetTimeManager().SetTimeZone(CtTimeZone(QStringLiteral("UTC"), CtTimeSpan::FromSeconds(0)));
        // A note among the features.
        tNoteFeature* note = Document().GetFeatureManager().AddNote(
            "Checkpoint", Base() + CtTimeSpan::FromSeconds(kNoteSeconds));
        ASSERT_NE(note, nullptr);
        m_note = note->GetEntryIndex();
        tFeature* held = note;
        Document().GetFeatureManager().ReleaseFeature(held);

        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
        m_view = m_windows->FindView<CTimeLineView>();
        ASSERT_NE(m_view, nullptr);
        m_window = m_view->GetTimeLineWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_window->HasTimeRange());
    }
    void TearDown() override
    {
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    static CtTime Base() { return CtTime::FromParts(2030, 6, 1, 12); }
    CVelmorDoc& Document() const { return *m_windows->GetDocument(); }
    static CTimeManager& GetTimeManager() { return plat::Services::Get<CTimeManager>(); }

    /// The client x of seconds after the file's start.
    [[nodiscard]] double X(double seconds) const
    {
        const double start =
            static_cast<double>(static_cast<std::int64_t>(m_window->GetViewStart().GetFileTime())
                                - static_cast<std::int64_t>(Base().GetFileTime()))
            / 1e7;
        return (seconds - start) * m_window->GetScaleValue() / m_window->GetMetresPerPixel();
    }
    /// The first line feature (a road) and its seconds.
    std::int32_t FirstRoad(double& first, double& last) const
    {
        tFeatureIterator walk(Document().GetFeatureManager());
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            const tTimeBar* bar = m_window->GetModel()->FindBar(feature->GetEntryIndex());
            if (feature->GetKind() == tFeature::kLine && bar != nullptr) {
                bool has = false;
                bar->ExtendRange(has, first, last);
                return feature->GetEntryIndex();
            }
        }
        return -1;
    }
    /// The window drawn again; its picture once the drawing thread said its
    /// drawing finished (wParam 1), null after a minute.
    QImage RedrawAndGrab(bool invalidate = true) const
    {
        const int before = m_window->GetFinishedDrawings();
        if (invalidate) {
            m_window->InvalidatePixels({});
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_window->GetFinishedDrawings() == before) {
            if (std::chrono::steady_clock::now() > deadline) {
                return {};
            }
            QTimer wake;
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
        return m_window->GetCanvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    CVelmorFrameWnd* m_frame = nullptr;
    CWindowManager* m_windows = nullptr;
    CTimeLineView* m_view = nullptr;
    CTimeLineWindow* m_window = nullptr;
    std::int32_t m_note = -1;
};

TEST_F(TimeLineAcceptance, ShowsTheFileAlongTimeAndAnswersTheUser)
{
    // The frame is as tall as the view needs.
    const QWidget* frame = m_windows->GetWindow(CWindowManager::kTimeLine);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->height(), CTimeLineView::GetRequiredHeight());
    EXPECT_EQ(m_window->GetCanvas().height(),
              tTimeLineModel::kBarAreaHeight
                  + tTimeScale::StripHeight(m_window->GetScale().GetFontHeight()))
        << "the bar area and the strip fill the frame above the scroll bar";
    EXPECT_NE(m_window->GetModel()->FindBar(m_note), nullptr) << "the note has its symbol";

    // A minute and a half about the first road fills a wide window: the
    // features lie a second apart, 11 pixels.
    auto* subWindow = const_cast<QWidget*>(frame);
    subWindow->resize(1000, subWindow->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->GetCanvas().width(), m_window->width());
    double first = 0.0;
    double last = 0.0;
    const std::int32_t road = FirstRoad(first, last);
    ASSERT_GE(road, 0);
    const double span = 90.0;
    // The pointer's time in the status bar.
    m_window->SetStartAndSpan(Base(), span);
    // (The pointer is moved on the X server: its move comes back as an
    // event, later on a busy machine.)
    QTest::mouseMove(&m_window->GetCanvas(), QPoint(0, 10));
    const QString pointerTime = QStringLiteral("01-06-2030 12:00:00");
    (void)plat::WaitProcessingEvents(
        [&] { return m_frame->GetStatusBar()->GetMessageText() == pointerTime; },
        std::chrono::seconds(10));
    EXPECT_EQ(m_frame->GetStatusBar()->GetMessageText(), pointerTime);
    m_window->SetStartAndSpan(Base() + CtTimeSpan::FromSeconds(first - 10.0), span);
    const int height = m_window->GetCanvas().height();
    const int base = height - CTimeLineWindow::kBaseLine;
    const QPoint middle(static_cast<int>(X((first + last) / 2.0)), base - 2);
    const QRgb text = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText));
    // A drawing of the range set above may finish just after the erase of
    // the redraw asked here and be counted as it: the one asked here then
    // still comes, and brings the bars.
    QImage image = RedrawAndGrab();
    for (int wait = 0; wait < 3 && !image.isNull() && image.pixel(middle.x(), base - 1) != text;
         ++wait) {
        image = RedrawAndGrab(false);
    }
    ASSERT_FALSE(image.isNull()) << "the bars were not drawn";
    (void)image.save(velmor::test::OutputFolder() + QStringLiteral("/timeline-mexico.png"));
    int left = middle.x();
    while (left > 0 && image.pixel(left - 1, middle.y()) == text) {
        --left;
    }
    int right = middle.x();
    while (right + 1 < image.width() && image.pixel(right + 1, middle.y()) == text) {
        ++right;
    }
    EXPECT_NEAR(left, X(first), 1.0);
    EXPECT_NEAR(right + 1, X(last), 1.0);
    EXPECT_EQ(image.pixel(middle.x(), base - 1), text) << "the span sits on the base line";
    EXPECT_EQ(m_window->GetScale().LabelText(m_window->GetScale().GetFirstTick()),
              QStringLiteral("12:00"));
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // A right click selects the road under it; the menu reads back.
    QTest::mousePress(&m_window->GetCanvas(), Qt::RightButton, {}, middle);
    EXPECT_EQ(Document().GetSelectionManager().GetSelectedFeatureIndex(), road);
    QTest::mouseRelease(&m_window->GetCanvas(), Qt::LeftButton, {}, middle);
    const std::unique_ptr<QMenu> menu = m_view->MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<unsigned, QString>> items;
    for (const QAction* action : menu->actions()) {
        items.emplace_back(action->isSeparator() ? 0U : action->data().toUInt(), action->text());
    }
    const std::vector<std::pair<unsigned, QString>> expected = {
        {cmd::ID_ZOOM_IN_HERE, QStringLiteral("Zoom &In Here")},
        {cmd::ID_ZOOM_OUT_HERE, QStringLiteral("Zoom &Out Here")},
        {cmd::ID_CENTRE_HERE, QStringLiteral("&Centre Here")},
        {0U, QString()},
        {cmd::ID_DELETE_SELECTION, QStringLiteral("&Delete")},
        {0U, QString()},
        {cmd::ID_SELECTION_STYLE, QStringLiteral("Road Line Style...")},
        {cmd::ID_SELECTION_PROPERTIES, QStringLiteral("Road Properties...")},
    };
    EXPECT_EQ(items, expected);
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->data().toUInt(), cmd::ID_SELECTION_PROPERTIES);

    // The frame's whole-range and previous-window commands.
    const CtTime zoomed = m_window->GetViewStart();
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_FULL_EXTENT));
    EXPECT_LT(m_window->GetViewStart(), Base()) << "the whole file, 5 % before its start";
    EXPECT_TRUE(IsEnabled(*m_frame, cmd::ID_PREVIOUS_VIEW));
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_PREVIOUS_VIEW));
    EXPECT_EQ(m_window->GetViewStart(), zoomed);

    // The arrow keys scroll by a tenth of the window.
    m_window->GetCanvas().setFocus();
    QTest::keyClick(&m_window->GetCanvas(), Qt::Key_Right);
    EXPECT_EQ(m_window->GetViewStart(), zoomed + CtTimeSpan::FromSeconds(0.1 * span));
    QTest::keyClick(&m_window->GetCanvas(), Qt::Key_Left);
    EXPECT_EQ(m_window->GetViewStart(), zoomed);
}

}  // namespace
