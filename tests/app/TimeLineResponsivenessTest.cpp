#include "AppTestSupport.h"
#include "DrawingGate.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/Layer.h"
#include "graphics/displaylist/RedrawPortView.h"
#include "graphics/items/PointItems.h"
#include "graphics/paint/MarkerStyle.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MillionPositionFile.h"
#include "views/timeline/TimeLineModel.h"
#include "views/timeline/TimeScrollBar.h"
#include "views/ui/timeline/TimeLineView.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// The Time Line stays responsive while a large data file draws: the program
// on a generated 200,000-position file (1,600 roads) and on a variant with
// a note after every position outside the roads (40,000 note symbols). A
// gate in the time line's display list holds its drawing thread in the
// middle of a drawing for as long as a test needs. The timer's lateness and
// the close's duration are the time line bench's figures.

namespace {

using velmor::test::DrawingGate;
using velmor::test::GateItem;

class TimeLineResponsiveness : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ForgetLayout();
        // The gate holds the drawing however large the file: a fifth of the
        // bench's million positions keeps the run short under the sanitizers.
        constexpr std::int64_t kPositions = velmor::test::kMillionPositions / 5;
        const QString path =
            GetParam() ? velmor::test::GenerateSurveyWithNotes(QStringLiteral("notes-fifth.rvx"),
                                                               kPositions)
                       : velmor::test::GenerateSurvey(QStringLiteral("responsive-fifth.rvx"), true,
                                                      kPositions, 1906545600, 0.26);
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(33, true)));
        m_windows = m_app->GetWindowManager();
        ASSERT_TRUE(m_app->GetMainFrame()->RouteCommand(cmd::ID_TIME_LINE));
        auto* view = m_windows->FindView<CTimeLineView>();
        ASSERT_NE(view, nullptr);
        m_window = view->GetTimeLineWindow();
        ASSERT_TRUE(m_window->HasTimeRange());
        QWidget* frame = m_windows->GetWindow(CWindowManager::kTimeLine);
        frame->resize(1000, frame->height());
        // An hour from the file's start: some hundred bars in view.
        m_window->SetStartAndSpan(m_window->GetFileStart(), 3600.0);
        AddGate();
        FreshRedraw();
    }
    void TearDown() override
    {
        m_gate.Open();
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// The gate in a layer of its own, at the left edge of the view.
    void AddGate()
    {
        tTimeLineModel& model = *m_window->GetModel();
        tDisplayList& list = model.GetDisplayList();
        tMarkerStyle style;
        style.SetSize(3.0);
        auto* layer = new tLayer(QStringLiteral("gate"));
        layer->SetVisibility(true, 0xFFFF);
        list.AddLayer(layer);
        auto* item = new GateItem(model.SecondsFromOrigin(m_window->GetViewStart()) + 1.0, 50.0,
                                  static_cast<tPointStyle*>(list.AddStyle(style)), list, m_gate);
        item->SetLayer(layer);
        list.AddItem(item, false);
    }
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            QTimer wake;
            wake.start(5);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    /// Waits until a drawing finished after `before`, and then until no
    /// drawing of the window is asked or open once everything posted has
    /// been delivered (a redraw the wait let through ends before this
    /// does): every end is posted, and the post wakes the wait.
    bool WaitForDrawn(int before)
    {
        if (!WaitUntil([&] { return m_window->GetFinishedDrawings() > before; })) {
            return false;
        }
        return WaitUntil([this] {
            QCoreApplication::sendPostedEvents();
            tTimeLineModel& model = *m_window->GetModel();
            tDisplayList& list = model.GetDisplayList();
            const tListLock lock(list);
            return list.GetPortNotifiers().GetOpenCount(&model.GetPortView()) == 0;
        });
    }
    void FreshRedraw()
    {
        const int before = m_window->GetFinishedDrawings();
        m_window->InvalidatePixels({});
        ASSERT_TRUE(WaitForDrawn(before));
    }
    void StartDrawing()
    {
        m_gate.Close();
        m_window->InvalidatePixels({});
        ASSERT_TRUE(WaitUntil([this] { return m_gate.Holding(); }));
    }
    [[nodiscard]] QImage Picture() const
    {
        return m_window->GetCanvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    CWindowManager* m_windows = nullptr;
    CTimeLineWindow* m_window = nullptr;
    DrawingGate m_gate;
};

TEST_P(TimeLineResponsiveness, TheUserInterfaceRunsWhileTheBarsDraw)
{
    // A user-interface thread that waited for the drawing would see no tick
    // while the drawing thread is held inside it. How late the ticks are is
    // the time line bench's to measure.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += m_gate.Holding() ? 1 : 0; });
    timer.start(10);
    StartDrawing();
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
    const int before = m_window->GetFinishedDrawings();
    m_gate.Open();
    EXPECT_TRUE(WaitForDrawn(before));
}

TEST_P(TimeLineResponsiveness, AScrollMidDrawingEndsInTheFreshRedrawsPixels)
{
    StartDrawing();
    const int before = m_window->GetFinishedDrawings();
    m_window->OnHScroll(tTimeScrollBar::kLineRight, 0);
    m_gate.Open();
    ASSERT_TRUE(WaitForDrawn(before));
    const QImage scrolled = Picture();
    FreshRedraw();
    const QImage fresh = Picture();
    EXPECT_EQ(scrolled, fresh);
    if (scrolled != fresh) {
        (void)scrolled.save(velmor::test::OutputFolder()
                            + QStringLiteral("/timeline-scrolled.png"));
        (void)fresh.save(velmor::test::OutputFolder() + QStringLiteral("/timeline-fresh.png"));
    }
}

TEST_P(TimeLineResponsiveness, ClosingMidDrawingStopsTheDrawing)
{
    StartDrawing();
    // The user closes the frame: the drawing held at the gate is abandoned
    // and the thread stopped (how long that takes is the bench's to
    // measure); nothing waits for the gate.
    const QPointer<QWidget> frame = m_windows->GetWindow(CWindowManager::kTimeLine);
    ASSERT_TRUE(frame->close());
    EXPECT_FALSE(m_gate.Holding());
    EXPECT_FALSE(m_windows->IsOpen(CWindowManager::kTimeLine));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_windows->FindView<CTimeLineView>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files,
                         TimeLineResponsiveness,
                         ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("WithNotes") : std::string("Roads");
                         });

}  // namespace
