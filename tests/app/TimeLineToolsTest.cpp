/*
 * Starts the whole application on a generated survey, plays mouse gestures and dialog input into
 * its time line, and compares the window's start and scale with values worked out in the tests.
 * The fixture opens the time line and turns a client x into seconds since the file's start, so
 * that a test can note a time before a gesture and look for it afterwards. Gesture tests choose a
 * tool first, because the window reads it from the frame. Dialog tests hand WhenModal a callback
 * before they route the command, since the callback runs inside that command's modal loop.
 */
#include "AppTestSupport.h"
#include "app/VelmorDoc.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/settings/TimeManager.h"
#include "core/settings/ToolModeState.h"
#include "data/capture/DataCapture.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "platform/kernel/Services.h"
#include "platform/user/MessageBoxRecorder.h"
#include "resources/ResourceIds.h"
#include "support/MexicoSurvey.h"
#include "support/Waits.h"
#include "views/ui/timeline/TimeLineSettingsDialog.h"
#include "views/ui/timeline/TimeLineTools.h"
#include "views/ui/timeline/TimeLineView.h"
#include "views/ui/timeline/TimeLineWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

// The time line's left button in the program on the "mexico" survey: the
// frame's tool commands choose the tool, and presses, drags and releases on
// the window's canvas move its window onto time as the arithmetic of each
// tool says. The window does not follow the data (tracking off).

namespace {

/// Message boxes that treat the dialog below as real ones do: the box takes
/// the focus from the field and runs its own event loop, then gives the
/// focus back.
class tFocusTakingBoxes final : public plat::MessageBoxHandler
{
public:
    // Clearing the focus lets the field's focus-out handling run while the box counts as open. If
    // that handling refused the text a second time, Show would be entered again and m_texts would
    // hold two entries for one OK.
    int Show(QObject* /*owner*/,
             const QString& text,
             const QString& /*caption*/,
             unsigned /*type*/) override
    {
        m_texts.push_back(text);
        QWidget* const field = QApplication::focusWidget();
        if (field != nullptr) {
            field->clearFocus();
        }
        QCoreApplication::processEvents();
        if (field != nullptr) {
            field->setFocus(Qt::ActiveWindowFocusReason);
        }
        return plat::IDOK;
    }

    std::vector<QString> m_texts;

private:
    // Declared last, so it is made after m_texts and destroyed before it: the scope does not
    // outlive the list that Show appends to.
    plat::ServiceScope<plat::MessageBoxHandler> m_scope{*this};
};

class TimeLineTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The time line command toggles the window. If a layout kept by an earlier test reopened
        // the time line at start, the command below would close it.
        ForgetLayout();
        const QString fixtures =
            qEnvironmentVariable("VELMOR_SOURCE_DIR") + QStringLiteral("/tests/fixtures/app");
        const QString path = velmor::test::MakeTempDir() + QStringLiteral("/mexico.rvx");
        ASSERT_TRUE(velmor::test::WriteMexicoSurvey(path, velmor::test::ReadMexico(fixtures)));
        ASSERT_TRUE(StartOnFile(m_app, path, CtCoordinateSystem::Utm(13, true)));
        m_frame = m_app->GetMainFrame();
        ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
        m_view = m_app->GetWindowManager()->FindView<CTimeLineView>();
        ASSERT_NE(m_view, nullptr);
        m_window = m_view->GetTimeLineWindow();
        ASSERT_NE(m_window, nullptr);
        ASSERT_TRUE(m_window->HasTimeRange());
        // Set before any gesture, as a window moving by itself would spoil the comparison of its
        // start before and after.
        m_window->SetTrackingMode(2);
        WaitForDrawing();
    }
    /// Until the drawing thread finished a drawing of the bars.
    void WaitForDrawing() const
    {
        // Bounds the wait: after 60 seconds it returns without failing the test by itself.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_window->GetFinishedDrawings() == 0
               && std::chrono::steady_clock::now() < deadline) {
            // WaitForMoreEvents sleeps until an event comes. The timer supplies one after 20 ms,
            // so the count and the deadline are looked at again even when nothing else happens.
            QTimer wake;
            wake.start(20);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // A failed assertion in SetUp can end it before m_app is made, and gtest runs TearDown all
        // the same.
        if (m_app) {
            (void)m_app->ExitInstance();
            m_app.reset();
        }
    }

    /// Seconds from the file's start to the time under the client x.
    [[nodiscard]] double TimeAt(double x) const
    {
        // File times are unsigned counts of 100 ns, so 15,000,000 ticks make 1.5 s. They are made
        // signed before subtracting because the view may start before the file does, where an
        // unsigned difference would wrap to a huge number.
        const double start =
            static_cast<double>(static_cast<std::int64_t>(m_window->GetViewStart().GetFileTime())
                                - static_cast<std::int64_t>(m_window->GetFileStart().GetFileTime()))
            / 1e7;
        return start + x * SecondsPerPixel();
    }
    [[nodiscard]] double SecondsPerPixel() const
    {
        // The scale is in metres per second of time, so doubling it halves the seconds per pixel:
        // 0.0002 m per pixel at 0.0001 m/s is 2 s, at 0.0002 m/s it is 1 s.
        return m_window->GetMetresPerPixel() / m_window->GetScaleValue();
    }

    // Delivers the event synchronously, so its effect can be checked on return. `held` is the
    // button state after the event, which is why Release passes NoButton.
    void Send(QEvent::Type type, int x, Qt::MouseButtons held)
    {
        QWidget& canvas = m_window->GetCanvas();
        const QPointF local(x, 30);
        // Qt reports no causing button for a move; a drag is known by the held buttons alone.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, canvas.mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    }
    void Press(int x) { Send(QEvent::MouseButtonPress, x, Qt::LeftButton); }
    void Drag(int x) { Send(QEvent::MouseMove, x, Qt::LeftButton); }
    void Release(int x) { Send(QEvent::MouseButtonRelease, x, Qt::NoButton); }
    // Presses at the first x, moves through the others and releases at the last. {100} is a plain
    // click; {100, 160, 102} moves to 160 and 102 and releases at 102. The list must not be empty,
    // since the first element is read unchecked.
    void Gesture(std::initializer_list<int> xs)
    {
        const int* x = xs.begin();
        Press(*x);
        for (++x; x != xs.end(); ++x) {
            Drag(*x);
        }
        Release(*(xs.end() - 1));
    }
    void Mode(unsigned command) { ASSERT_TRUE(m_frame->RouteCommand(command)); }

    // A snapshot of what the tools can change; the start is in 100 ns ticks.
    struct View
    {
        std::uint64_t start;
        double scale;
    };
    [[nodiscard]] View Now() const
    {
        return {m_window->GetViewStart().GetFileTime(), m_window->GetScaleValue()};
    }
    // Compares exactly, without a tolerance: a gesture that does nothing must not even recompute
    // the scale.
    void ExpectUnchanged(const View& before) const
    {
        EXPECT_EQ(m_window->GetViewStart().GetFileTime(), before.start);
        EXPECT_EQ(m_window->GetScaleValue(), before.scale);
    }
    // Pending repaints are handled first, so the picture shows the state after the last event.
    // RGB32 has no alpha, so pictures compare by colour alone.
    [[nodiscard]] QImage Picture() const
    {
        QCoreApplication::processEvents();
        return m_window->GetCanvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Made with the fixture, before the application starts, so that boxes raised during the start
    // are recorded too.
    plat::MessageBoxRecorder m_boxes;
    std::unique_ptr<tTestApp> m_app;
    // This pointer and the two below own nothing. They are looked up in SetUp and must not be used
    // once m_app is reset or their window is closed.
    CVelmorFrameWnd* m_frame = nullptr;
    CTimeLineView* m_view = nullptr;
    CTimeLineWindow* m_window = nullptr;
};

}  // namespace

TEST_F(TimeLineTools, ZoomClicksAndDragsFollowTheirArithmetic)
{
    Mode(cmd::ID_TOOL_ZOOM_IN);
    EXPECT_EQ(m_window->GetToolCursor(), kTimeZoomInCursor);
    const int width = m_window->GetClientSize().width();
    // Rounded down: a width of 801 gives 400 where the true middle is 400.5. Times at the middle
    // are therefore checked to one pixel, while scale ratios are checked to 1e-9.
    const int middle = width / 2;

    // A click doubles the scale and brings the clicked time to the middle.
    View before = Now();
    // Noted before the gesture, because TimeAt reads the current view. With an 800 pixel window
    // starting at 1000 s and 2 s per pixel, x = 100 is 1200 s; after the click a pixel is 1 s and
    // the start must be 1200 - 400 = 800 s.
    double clicked = TimeAt(100);
    Gesture({100});
    EXPECT_NEAR(m_window->GetScaleValue() / before.scale, 2.0, 1e-9);
    EXPECT_NEAR(TimeAt(middle), clicked, SecondsPerPixel());

    // A drag of 3 pixels, and one wider and back under 4, zoom nothing.
    before = Now();
    // A press that moved is not taken as a click either: {100} doubles the scale, {100, 103}
    // leaves it alone. The next gesture shows that the width at the release decides, not the
    // widest point reached.
    Gesture({100, 103});
    ExpectUnchanged(before);
    Gesture({100, 160, 102});
    ExpectUnchanged(before);

    // A dragged stretch fills the window.
    before = Now();
    const double left = TimeAt(100);
    const double right = TimeAt(300);
    Gesture({100, 200, 300});
    // The 200 dragged pixels now span the whole width, so an 800 pixel window is magnified 4
    // times.
    EXPECT_NEAR(m_window->GetScaleValue() / before.scale, width / 200.0, 1e-9);
    EXPECT_NEAR(TimeAt(middle), (left + right) / 2, SecondsPerPixel());

    // Zoom out: a click halves the scale about the clicked time.
    Mode(cmd::ID_TOOL_ZOOM_OUT);
    EXPECT_EQ(m_window->GetToolCursor(), kTimeZoomOutCursor);
    before = Now();
    clicked = TimeAt(400);
    Gesture({400});
    EXPECT_NEAR(m_window->GetScaleValue() / before.scale, 0.5, 1e-9);
    EXPECT_NEAR(TimeAt(middle), clicked, SecondsPerPixel());
}

TEST_F(TimeLineTools, APanDragKeepsTheGrabbedTimeUnderThePointer)
{
    Mode(cmd::ID_TOOL_PAN);
    EXPECT_EQ(m_window->GetToolCursor(), kTimePanCursor);
    const View before = Now();
    const double grabbed = TimeAt(200);
    // The pointer goes 60 pixels to the right, so the view must start 60 pixels' worth of time
    // earlier: 120 s at 2 s per pixel.
    Gesture({200, 230, 260});
    EXPECT_EQ(m_window->GetScaleValue(), before.scale);
    EXPECT_NEAR(TimeAt(260), grabbed, SecondsPerPixel() / 2);

    // Two pixels are a click: the time there comes to the middle.
    const double there = TimeAt(302);
    Gesture({300, 302});
    const int middle = m_window->GetClientSize().width() / 2;
    EXPECT_NEAR(TimeAt(middle), there, SecondsPerPixel());
}

TEST_F(TimeLineTools, MeasureAndAModeChangeMidDragDoNothing)
{
    // The measure tool is the map's: its command needs a map view; the
    // frame's mode is what the time line follows.
    m_frame->GetToolMode().SetMode(tToolModeState::kMeasure);
    // Zero is the answer in modes that give the time line no tool cursor, here measure and at the
    // end select.
    EXPECT_EQ(m_window->GetToolCursor(), 0);
    View before = Now();
    Gesture({100, 200, 300});
    ExpectUnchanged(before);

    Mode(cmd::ID_TOOL_ZOOM_IN);
    before = Now();
    Press(100);
    Drag(200);
    Mode(cmd::ID_TOOL_PAN);
    // The mode change must end the drag at once; a grabber left behind would go on receiving the
    // mouse events.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // These events belong to no press made under the pan tool. Had a pan begun from them, the move
    // from 250 to 300 would shift the start.
    Drag(250);
    Release(300);
    ExpectUnchanged(before);

    Mode(cmd::ID_TOOL_SELECT);
    EXPECT_EQ(m_window->GetToolCursor(), 0);
}

TEST_F(TimeLineTools, TheFeedbackFrameIsPaintedOverThePictureAndGoesAgain)
{
    Mode(cmd::ID_TOOL_ZOOM_IN);
    const QImage plain = Picture();
    Press(100);
    Drag(102);
    // Under 4 pixels wide: not drawn.
    EXPECT_EQ(Picture(), plain);
    Drag(200);
    const QImage framed = Picture();
    EXPECT_NE(framed, plain);
    // The frame's left edge inverts every other pixel of its column.
    int inverted = 0;
    // The first and last rows are left out because the frame's top and bottom edges may lie there.
    // Between them, column 150 is inside the frame from 100 to 200 and must stay as it was.
    for (int y = 1; y < framed.height() - 1; ++y) {
        inverted += framed.pixel(100, y) != plain.pixel(100, y) ? 1 : 0;
        EXPECT_EQ(framed.pixel(150, y), plain.pixel(150, y));
    }
    // About half the rows should differ; a third leaves some slack. At a height of 90 that is
    // about 44 inverted pixels against a limit of 30.
    EXPECT_GT(inverted, framed.height() / 3);
    // Narrowed to one pixel before the release, so that no zoom follows and the picture can be
    // compared with the first one.
    Drag(101);
    Release(101);
    const QImage after = Picture();
    // Starts null and grows to the bounding box of the differing pixels, which the failure message
    // then prints.
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) != plain.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    EXPECT_TRUE(changed.isEmpty())
        << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
}

// The Time Window dialog through the frame's command: its list, refused
// durations, the keyword and a typed start in a zone 5:30 off the
// computer's.
TEST_F(TimeLineTools, TheTimeWindowDialogReadsItsDurationsAndStart)
{
    plat::Services::Get<CTimeManager>().SetTimeZone(
        CtTimeZone(QStringLiteral("India"), CtTimeSpan::FromParts(0, 5, 30, 0)));
    // The dialog's text has no seconds, so the fit is rounded up to a whole minute: 5430.2 s
    // becomes 91 minutes, 5460 s, shown as "1h31m".
    const double fitted = std::ceil(m_window->GetFitSpan() / 60.0) * 60.0;
    const auto combo = [](CTimeLineSettingsDialog& dialog) {
        return dialog.GetItem<QComboBox>(CTimeLineSettingsDialog::kDuration);
    };
    const auto ok = [](CTimeLineSettingsDialog& dialog) {
        dialog.GetItem<QPushButton>(plat::ui::IDC_OK)->click();
    };

    // OK on the proposed duration leaves the window fitting.
    QString proposed;
    // Only registered here; it runs while RouteCommand below shows the dialog, so `proposed` is
    // filled once that call returns.
    WhenModal<CTimeLineSettingsDialog>([&](CTimeLineSettingsDialog& dialog) {
        proposed = combo(dialog)->currentText();
        ok(dialog);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE_SETTINGS));
    // Only the minutes are padded to two digits: 7500 s reads "2h05m".
    EXPECT_EQ(proposed.toStdString(),
              QStringLiteral("%1h%2m")
                  .arg(static_cast<int>(fitted) / 3600)
                  .arg(static_cast<int>(fitted) / 60 % 60, 2, 10, QChar(u'0'))
                  .toStdString());
    EXPECT_FALSE(m_window->HasCustomSpan());
    EXPECT_NEAR(m_window->GetVisibleSeconds(), fitted, 1e-6 * fitted);

    // Tells that the callback ran; without it, a dialog that never opened would skip the checks
    // inside unnoticed.
    bool ran = false;
    WhenModal<CTimeLineSettingsDialog>([&](CTimeLineSettingsDialog& dialog) {
        ran = true;
        QStringList items;
        for (int i = 0; i < combo(dialog)->count(); ++i) {
            items << combo(dialog)->itemText(i);
        }
        EXPECT_EQ(items, LoadResString(5887).split(u'\n'));
        dialog.grab().save(velmor::test::OutputFolder()
                           + QStringLiteral("/time-window-dialog.png"));
        for (const QString& zero : {u"0h00m"_qs, u"0:00"_qs}) {
            const std::size_t before = m_boxes.Boxes().size();
            combo(dialog)->setEditText(zero);
            ok(dialog);
            ASSERT_EQ(m_boxes.Boxes().size(), before + 1) << zero.toStdString();
            EXPECT_TRUE(m_boxes.Boxes().back().text.contains(u"zero has been entered"_qs));
            EXPECT_TRUE(dialog.isVisible());
        }
        // Unreadable texts: the field's message, the focus kept on it.
        const struct
        {
            int control;
            QString text;
            QString message;
        } unreadable[] = {
            {CTimeLineSettingsDialog::kDuration, u"soon"_qs,
             FormatMessage(LoadResString(5884), {u"soon"_qs})},
            {CTimeLineSettingsDialog::kTimeOfDay, u"25:99"_qs, LoadResString(5880)},
            {CTimeLineSettingsDialog::kDate, u"no date"_qs, LoadResString(5882)},
        };
        // The last zero duration still stands in the field. Unless it is replaced, it could be
        // refused in place of the bad time or date.
        combo(dialog)->setEditText(u"1:00"_qs);
        for (const auto& c : unreadable) {
            // The three texts are kept and put back after each case, so that only one field is bad
            // at a time.
            const QString duration = combo(dialog)->currentText();
            auto* time = dialog.GetItem<QLineEdit>(CTimeLineSettingsDialog::kTimeOfDay);
            auto* date = dialog.GetItem<QLineEdit>(CTimeLineSettingsDialog::kDate);
            const QString timeText = time->text();
            const QString dateText = date->text();
            if (c.control == CTimeLineSettingsDialog::kDuration) {
                combo(dialog)->setEditText(c.text);
            } else {
                dialog.GetItem<QLineEdit>(c.control)->setText(c.text);
            }
            ok(dialog);
            EXPECT_EQ(m_boxes.Boxes().back().text, c.message);
            // An editable combo box gives the focus to the line edit inside it, so the parent of
            // the focused widget is accepted as well.
            QWidget* focus = dialog.focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(focus == dialog.GetDlgItem(c.control)
                        || focus->parentWidget() == dialog.GetDlgItem(c.control))
                << c.text.toStdString();
            combo(dialog)->setEditText(duration);
            time->setText(timeText);
            date->setText(dateText);
        }
        // Typed in capitals to show that the keyword is known whatever its case. It brings back
        // the fit, not a custom span.
        combo(dialog)->setEditText(LoadResString(5886).toUpper());
        ok(dialog);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE_SETTINGS));
    ASSERT_TRUE(ran);
    EXPECT_NEAR(m_window->GetVisibleSeconds(), fitted, 1e-6 * fitted);
    EXPECT_FALSE(m_window->HasCustomSpan());

    // A typed start lands at the left edge: the time is the program zone's.
    CtTime typedStart;
    WhenModal<CTimeLineSettingsDialog>([&](CTimeLineSettingsDialog& dialog) {
        auto* time = dialog.GetItem<QLineEdit>(CTimeLineSettingsDialog::kTimeOfDay);
        ASSERT_NE(time, nullptr);
        time->setText(u"10:00:00"_qs);
        combo(dialog)->setEditText(u"2:00"_qs);
        ok(dialog);
    });
    // Worked out before the command moves the view. The date has to be the zone's: 20:00 in the
    // window's own time is already 01:30 of the next day there. 10:00 in the zone is then 04:30 in
    // the window's time.
    const CtTime shownStart =
        CtTimeZone(QStringLiteral("India"), CtTimeSpan::FromParts(0, 5, 30, 0))
            .ToZone(m_window->GetViewStart());
    typedStart =
        CtTime::FromDateAndTimeOfDay(shownStart.GetDate(), CtTimeSpan::FromParts(0, 10, 0, 0))
        - CtTimeSpan::FromParts(0, 5, 30, 0);
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE_SETTINGS));
    EXPECT_EQ(m_window->GetViewStart().GetFileTime(), typedStart.GetFileTime());
    EXPECT_NEAR(m_window->GetVisibleSeconds(), 7200.0, 1e-6);
    EXPECT_TRUE(m_window->HasCustomSpan());

    // A span longer than the smallest scale shows is held to it.
    ran = false;
    WhenModal<CTimeLineSettingsDialog>([&](CTimeLineSettingsDialog& dialog) {
        ran = true;
        // 900,000 hours are 3.24e9 seconds. A longer span needs a smaller scale, so the window
        // stops at its minimum scale and shows less than was asked for.
        combo(dialog)->setEditText(u"900000h00m"_qs);
        ok(dialog);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE_SETTINGS));
    EXPECT_TRUE(ran);
    EXPECT_EQ(m_window->GetScaleValue(), CTimeLineWindow::kMinimumScale);
}

TEST_F(TimeLineTools, TheTimeWindowDialogRefusesOncePerOk)
{
    // Takes the place of the fixture's recorder for this test, so refusals arrive in
    // boxes.m_texts.
    tFocusTakingBoxes boxes;
    bool ran = false;
    WhenModal<CTimeLineSettingsDialog>([&](CTimeLineSettingsDialog& dialog) {
        ran = true;
        // Keyboard focus exists only in an active window. Without it, Show would find no focused
        // field and the case under test would not arise.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, velmor::test::kWindowWait));
        auto* combo = dialog.GetItem<QComboBox>(CTimeLineSettingsDialog::kDuration);
        auto* ok = dialog.GetItem<QPushButton>(plat::ui::IDC_OK);
        // Typed, then OK by Enter and by a click: one box each time.
        const auto type = [combo](const QString& text) {
            combo->setFocus(Qt::TabFocusReason);
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), text);
        };
        type(u"soon"_qs);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        // Lets a second box that was only queued appear before the boxes are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.m_texts,
                  (std::vector<QString>{FormatMessage(LoadResString(5884), {u"soon"_qs})}));
        for (const QString& zero : {u"0:00"_qs, u"0h00m"_qs}) {
            boxes.m_texts.clear();
            type(zero);
            // The click can both take the focus from the field and press OK, two occasions for
            // refusing the same text; one box must come of them.
            QTest::mouseClick(ok, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.m_texts.size(), 1U) << zero.toStdString();
            EXPECT_TRUE(boxes.m_texts[0].contains(u"zero has been entered"_qs));
        }
        EXPECT_TRUE(dialog.isVisible());
        // Emptied here so that the final check speaks only for the accepted "1:00".
        boxes.m_texts.clear();
        dialog.grab().save(velmor::test::OutputFolder()
                           + QStringLiteral("/time-window-refusal.png"));
        SaveScreen(QStringLiteral("screen-time-window"));
        type(u"1:00"_qs);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE_SETTINGS));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(boxes.m_texts.empty());
    EXPECT_NEAR(m_window->GetVisibleSeconds(), 3600.0, 1e-6);
}

TEST_F(TimeLineTools, AFileCapturedIntoShowsFromItsStart)
{
    // Ten minutes across the window, then capture begins on the open file.
    m_window->SetStartAndSpan(m_window->GetViewStart(), 600.0);
    // Read back, since the span reached may differ slightly from the 600 s asked for; the reopened
    // window is compared with this value.
    const double shown = m_window->GetVisibleSeconds();
    ASSERT_NEAR(shown, 600.0, 1.0);
    // The same command closes the open window. From here on m_view and m_window are stale, so the
    // view is looked up again after the reopening.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
    ASSERT_FALSE(m_app->GetWindowManager()->IsOpen(CWindowManager::kTimeLine));
    tRVXDataFile& file = m_app->GetFeatureManager()->GetDataFile();
    EXPECT_FALSE(file.IsCaptureFile());
    CDataCapture& capture = m_app->GetDocument()->GetDataCapture();
    ASSERT_TRUE(capture.IsActive());
    // Starting a feature is what turns the open file into a capture file. The feature itself is
    // not needed and is abandoned below.
    ASSERT_GE(capture.StartFeature(0), 0);
    EXPECT_TRUE(file.IsCaptureFile());
    ASSERT_TRUE(capture.AbandonFeature());

    // The Time Line opened on it shows it from its start, at its scale.
    ASSERT_TRUE(m_frame->RouteCommand(cmd::ID_TIME_LINE));
    auto* view = m_app->GetWindowManager()->FindView<CTimeLineView>();
    ASSERT_NE(view, nullptr);
    CTimeLineWindow* window = view->GetTimeLineWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->HasTimeRange());
    EXPECT_NEAR(window->GetVisibleSeconds(), shown, 1.0);
    // The file's start near the left edge, within a twentieth of the window.
    const double start = static_cast<double>(window->GetFileStart().GetFileTime());
    const double left = static_cast<double>(window->GetViewStart().GetFileTime());
    EXPECT_LE(left, start);
    // For a 600 s window the margin is 0.05 * 600 + 1 = 31 s, so the view may start at most 3.1e8
    // ticks before the file.
    EXPECT_GE(left, start - (0.05 * window->GetVisibleSeconds() + 1.0) * 1e7);
}
