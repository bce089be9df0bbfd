#include "TimeLineFixture.h"
#include "data/features/Feature.h"
#include "data/features/FeatureIterator.h"
#include "graphics/displaylist/DisplayList.h"
#include "mapview/MapState.h"
#include "platform/gdi/ColorRef.h"
#include "platform/gdi/SysColors.h"
#include "support/TestEnv.h"
#include "support/Waits.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// Counts the paint events of the widget it filters.
class tPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

using namespace timelinetest;

constexpr int kWidth = 600;

class TimeLineWindowTest : public DocumentFixture
{
public:
    ~TimeLineWindowTest() override { window.reset(); }

protected:
    TimeLineWindowTest()
    {
        time.SetTimeZone(CtTimeZone(QStringLiteral("UTC"), CtTimeSpan::FromSeconds(0)));
    }

    void OpenWindow(int width = kWidth)
    {
        ASSERT_EQ(Open(TimeLineFile()), tRVXDataFile::kDone);
        window = std::make_unique<CTimeLineWindow>(Document(), settings, &mapState);
        window->resize(width, CTimeLineWindow::GetRequiredClientHeight());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), velmor::test::kWindowWait));
        window->Start();
        ASSERT_TRUE(window->HasTimeRange());
    }

    /// The window as shown once the drawing thread drew the pixel in the
    /// window-text colour; null after half a minute.
    QImage GrabWhenDrawn(const QPoint& pixel)
    {
        QElapsedTimer timer;
        timer.start();
        const QRgb text = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText));
        while (timer.elapsed() < velmor::test::kWindowWait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QImage image =
                window->GetCanvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (image.rect().contains(pixel) && image.pixel(pixel) == text) {
                return image;
            }
        }
        return {};
    }

    /// The client x of seconds after the file's start, as the view places it.
    double X(double seconds) const
    {
        const double start =
            static_cast<double>(static_cast<std::int64_t>(window->GetViewStart().GetFileTime())
                                - static_cast<std::int64_t>(velmor::test::kBaseTime.GetFileTime()))
            / 1e7;
        return (seconds - start) * window->GetScaleValue() / window->GetMetresPerPixel();
    }

    std::int32_t IndexOf(std::int32_t kind)
    {
        tFeatureIterator walk(features);
        for (tFeature* feature = walk.First(); feature != nullptr; feature = walk.Next()) {
            if (feature->GetKind() == kind) {
                return feature->GetEntryIndex();
            }
        }
        return -1;
    }

    tTimeLineSettings settings;
    tMapState mapState;
    std::unique_ptr<CTimeLineWindow> window;
};

TEST_F(TimeLineWindowTest, FitsTheFileAndDrawsBarsOverTheBaseLine)
{
    OpenWindow();
    const int height = window->GetCanvas().height();
    const int base = height - CTimeLineWindow::kBaseLine;
    // The Road's span from 4 to 6 seconds, 3 pixels above the base line.
    const QPoint middle(static_cast<int>(X(5.0)), base - 2);
    const QImage image = GrabWhenDrawn(middle);
    ASSERT_FALSE(image.isNull()) << "the bars were not drawn";
    image.save(velmor::test::OutputFolder() + QStringLiteral("/timeline-window.png"));

    const QRgb text = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText));
    const QRgb background = plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindow));
    // The span's ends within a pixel of the arithmetic.
    int left = middle.x();
    while (left > 0 && image.pixel(left - 1, middle.y()) == text) {
        --left;
    }
    int right = middle.x();
    while (right + 1 < image.width() && image.pixel(right + 1, middle.y()) == text) {
        ++right;
    }
    EXPECT_NEAR(left, X(4.0), 1.0);
    EXPECT_NEAR(right + 1, X(6.0), 1.0);
    // The span lies on the base line, 40 pixels above the bottom.
    EXPECT_EQ(image.pixel(middle.x(), base - 1), text);
    EXPECT_EQ(image.pixel(middle.x(), base + 1), background);

    // Fitted: the file (0 .. 200 s) fills 90 % of the width less the end
    // caption, starting 5 % before the file.
    CtTime start;
    double span = 0.0;
    ASSERT_TRUE(window->GetFitRange(start, span));
    EXPECT_NEAR(X(0.0), 0.05 * kWidth, 1.0);
    EXPECT_NEAR(X(at::kFileEnd), 0.95 * kWidth - window->GetScale().GetEndCaptionWidth(), 1.0);
    EXPECT_FALSE(window->GetScrollBar().IsEnabled()) << "the whole file is in view";
    // The strip's first label and the cursor's time.
    EXPECT_EQ(window->GetScale().LabelText(window->GetScale().GetFirstTick()),
              QStringLiteral("11:59"));
    window->SetStartAndSpan(velmor::test::kBaseTime, 60.0);
    window->ShowCursorTime(50);
    EXPECT_EQ(window->GetCursorText(), QStringLiteral("01-06-2030 12:00:05"));
}

TEST_F(TimeLineWindowTest, ARedrawPaintsTheWindowOnceItsBarsAreDrawn)
{
    // The picture shown does not change before the bars are drawn again:
    // the window is painted when they are, not before.
    OpenWindow();
    const int base = window->GetCanvas().height() - CTimeLineWindow::kBaseLine;
    const QPoint road(static_cast<int>(X(5.0)), base - 2);
    ASSERT_FALSE(GrabWhenDrawn(road).isNull()) << "the bars were not drawn";
    tPaintCounter counter;
    window->GetCanvas().installEventFilter(&counter);
    int before = 0;
    {
        // Held, the list lets no drawing present; the paints of those
        // presented already are let through first.
        const tListLock hold(window->GetModel()->GetDisplayList());
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        counter.paints = 0;
        before = window->GetFinishedDrawings();
        window->InvalidatePixels({});
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(counter.paints, 0) << "painted before the bars were drawn again";
    }
    QElapsedTimer timer;
    timer.start();
    while ((window->GetFinishedDrawings() == before || counter.paints == 0)
           && timer.elapsed() < velmor::test::kWindowWait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    window->GetCanvas().removeEventFilter(&counter);
    EXPECT_GT(window->GetFinishedDrawings(), before);
    EXPECT_GE(counter.paints, 1);
    const QImage image = window->GetCanvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(road), plat::ColorRefToQRgb(plat::GetSysColor(plat::kColorWindowText)));
}

TEST_F(TimeLineWindowTest, ArrowKeysScrollOnlyWhenThereIsMoreToSee)
{
    OpenWindow();
    const CtTime fitted = window->GetViewStart();
    QTest::keyClick(&window->GetCanvas(), Qt::Key_Right);
    EXPECT_EQ(window->GetViewStart(), fitted) << "the whole file is in view";

    window->SetStartAndSpan(velmor::test::kBaseTime, 60.0);
    ASSERT_TRUE(window->GetScrollBar().IsEnabled());
    QTest::keyClick(&window->GetCanvas(), Qt::Key_Right);
    EXPECT_EQ(window->GetViewStart(), velmor::test::kBaseTime + CtTimeSpan::FromSeconds(6.0));
    QTest::keyClick(&window->GetCanvas(), Qt::Key_Left);
    EXPECT_EQ(window->GetViewStart(), velmor::test::kBaseTime);
    QTest::keyClick(&window->GetCanvas(), Qt::Key_End);
    EXPECT_GT(window->GetViewStart(), velmor::test::kBaseTime + CtTimeSpan::FromSeconds(140.0));
    QTest::keyClick(&window->GetCanvas(), Qt::Key_Home);
    EXPECT_LT(window->GetViewStart(), velmor::test::kBaseTime);

    // A drag tracks the thumb; the release scrolls.
    const CtTime before = window->GetViewStart();
    window->OnHScroll(tTimeScrollBar::kThumbTrack, 9000);
    EXPECT_EQ(window->GetViewStart(), before);
    window->OnHScroll(tTimeScrollBar::kThumbPosition, 9000);
    EXPECT_GT(window->GetViewStart(), before);
    EXPECT_EQ(window->GetScrollBarWidget().value(), window->GetScrollBar().GetPosition());
}

TEST_F(TimeLineWindowTest, ANarrowWindowSkipsTheFitUntilItIsWideAgain)
{
    OpenWindow();
    const double scale = window->GetScaleValue();
    // Narrower than the end caption: no room to fit into.
    window->resize(10, window->height());
    QCoreApplication::processEvents();
    window->ShowWholeRange();
    EXPECT_TRUE(std::isfinite(window->GetScaleValue()));
    EXPECT_TRUE(std::isfinite(window->GetScrollBar().GetValue()));
    EXPECT_GT(window->GetScaleValue(), 0.0);
    window->resize(kWidth, window->height());
    QCoreApplication::processEvents();
    window->ShowWholeRange();
    EXPECT_DOUBLE_EQ(window->GetScaleValue(), scale);
}

// A window that gets its final size after the file was fitted fits it again,
// until the user changes the view: a later size keeps the user's view.
TEST_F(TimeLineWindowTest, TheOpeningFitFollowsTheWindowsFirstSizes)
{
    OpenWindow(120);
    for (const int width : {kWidth, kWidth + 200}) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_NEAR(X(0.0), 0.05 * width, 1.0);
        EXPECT_NEAR(X(at::kFileEnd), 0.95 * width - window->GetScale().GetEndCaptionWidth(), 1.0);
    }
    window->SetStartAndSpan(velmor::test::kBaseTime, 60.0);
    const CtTime start = window->GetViewStart();
    const double scale = window->GetScaleValue();
    window->resize(kWidth, window->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->GetViewStart(), start);
    EXPECT_DOUBLE_EQ(window->GetScaleValue(), scale);
}

TEST_F(TimeLineWindowTest, FollowingTheSelectionStopsWhenTheUserMovesItAway)
{
    OpenWindow();
    window->SetStartAndSpan(velmor::test::kBaseTime + CtTimeSpan::FromSeconds(100.0), 60.0);
    mapState.SetFollowMode(tMapState::kFollow);
    selection.SelectFeatureByIndex(IndexOf(tFeature::kArea), 0);
    // The Park's middle (10 s) comes to the middle of the view.
    EXPECT_EQ(window->GetViewStart(), velmor::test::kBaseTime - CtTimeSpan::FromSeconds(20.0));
    EXPECT_EQ(window->GetTrackingMode(), 0);
    window->ScrollByPixels(-kWidth);
    EXPECT_EQ(window->GetTrackingMode(), 2) << "the selection left the view";
    EXPECT_EQ(mapState.GetFollowMode(), 2);
}

}  // namespace
