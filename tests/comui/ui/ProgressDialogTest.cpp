#include "comui/ui/ProgressDialog.h"
#include "comui/ui/WidgetProgressHost.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "platform/user/QuitSignal.h"
#include "support/ClosingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

/// A press and a release at the centre of a button, posted so that they
/// arrive only when events are next processed.
void PostClick(QPushButton* button)
{
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                        Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, {}));
}

TEST(ProgressDialog, OnlyItsCancelTakesInputWhileTheWorkRuns)
{
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("other"), &other);
    int otherClicks = 0;
    QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();

    CProgressDialog dialog(10000, nullptr, QString(), QStringLiteral("Reading"));
    dialog.show();
    EXPECT_EQ(dialog.GetCaption(), QStringLiteral("Reading"));

    PostClick(otherButton);
    dialog.SetPercentComplete(40);
    EXPECT_EQ(dialog.GetPercentComplete(), 40);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(dialog.IsCancelPressed());

    PostClick(dialog.GetCancelButton());
    dialog.SetPercentComplete(140);
    EXPECT_EQ(dialog.GetPercentComplete(), 100);
    EXPECT_TRUE(dialog.IsCancelPressed());

    // Once the work is over, the other window takes input again.
    dialog.End();
    QTest::mouseClick(otherButton, Qt::LeftButton);
    EXPECT_EQ(otherClicks, 1);
}

TEST(ProgressDialog, MessagesTimersAndTheQuitSignalWaitForTheWork)
{
    std::vector<std::string> log;
    plat::MessageTarget target([&](unsigned message, quintptr, qintptr) {
        log.push_back("message " + std::to_string(message - plat::WM_USER));
        return qintptr{0};
    });
    plat::MessageTarget frame([&](unsigned message, quintptr, qintptr) {
        log.push_back(message == plat::WM_CLOSE ? "close" : "?");
        return qintptr{0};
    });
    const plat::QuitSignal quit(&frame, plat::WM_CLOSE);
    ASSERT_TRUE(quit.IsActive());
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { log.push_back("timer"); });

    CProgressDialog dialog(10000, nullptr, QString(), QStringLiteral("Reading"));
    dialog.show();
    {
        // The work, with the events it lets through.
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 1));
        timer.start(0);
        dialog.SetPercentComplete(20);
        ASSERT_EQ(::raise(SIGTERM), 0);
        dialog.SetPercentComplete(40);
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 2));
        dialog.SetPercentComplete(60);
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 3));
        dialog.SetPercentComplete(90);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(dialog.GetPercentComplete(), 90);  // the dialog itself went on
    }
    dialog.End();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(plat::ui::WorkScope::GetHeldCount(), 0u);
    ASSERT_TRUE(
        plat::WaitProcessingEvents([&] { return log.size() == 5; }, std::chrono::seconds(30)));
    // The messages and the quit signal in the order they came; the timer
    // ticked once, after the work.
    std::vector<std::string> messages = log;
    std::erase(messages, std::string("timer"));
    EXPECT_EQ(messages, (std::vector<std::string>{"message 1", "close", "message 2", "message 3"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("timer")), 1);
}

/// Ends the program's loops with `code` once `after` has passed: a failsafe
/// of a test whose program may miss what should end it. A timer of a plain
/// object, which work does not hold.
class tFailsafe final : public QObject
{
public:
    tFailsafe(std::chrono::milliseconds after, int code)
        : m_code(code)
    {
        startTimer(after);
    }

protected:
    void timerEvent(QTimerEvent*) override { QCoreApplication::exit(m_code); }

private:
    int m_code;
};

TEST(ProgressDialog, TheQuitSignalEndsTheQuestionsOfTheWorkAndTheProgram)
{
    // A load's progress is up, and within the load a page window waits for
    // the user (a map server's reply): SIGTERM comes then. The page ends, as
    // does the question the load asks after it, and once the load is over
    // the frame's handler of the quit message ends the program.
    constexpr unsigned kQuit = 0x0011;
    constexpr int kStuck = 99;
    int quits = 0;
    plat::MessageTarget frame([&](unsigned message, quintptr, qintptr) {
        if (message == kQuit) {
            ++quits;
            plat::EndEventLoops();
        }
        return qintptr{0};
    });
    const plat::QuitSignal quit(&frame, kQuit, [] { plat::ui::WorkScope::CancelAll(); });
    ASSERT_TRUE(quit.IsActive());
    CProgressDialog progress(10000, nullptr, QString(), QStringLiteral("Loading"));
    QDialog page;
    std::vector<std::string> steps;
    QTimer::singleShot(0, [&] {
        progress.show();
        progress.SetPercentComplete(10);
        QMetaObject::invokeMethod(
            &page, [] { static_cast<void>(::raise(SIGTERM)); }, Qt::QueuedConnection);
        steps.emplace_back(page.exec() == QDialog::Rejected ? "page ended" : "page accepted");
        QDialog question;
        steps.emplace_back(question.exec() == QDialog::Rejected ? "question ended"
                                                                : "question accepted");
        steps.emplace_back(progress.IsCancelPressed() ? "load cancelled" : "load went on");
        EXPECT_EQ(quits, 0) << "the request waits for the work";
        progress.End();
    });
    const tFailsafe failsafe(std::chrono::seconds(60), kStuck);
    const int code = plat::RunMainLoop();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"page ended", "question ended", "load cancelled"}));
}

// The quit signal presses Cancel of the work that lets it be pressed, as
// the program's main has it do; the request to quit still waits for the
// work, and a work whose Cancel is disabled goes on.
TEST(ProgressDialog, TheQuitSignalCancelsTheWorkThatCanStop)
{
    int quits = 0;
    plat::MessageTarget frame([&](unsigned message, quintptr, qintptr) {
        quits += message == plat::WM_CLOSE ? 1 : 0;
        return qintptr{0};
    });
    const plat::QuitSignal quit(&frame, plat::WM_CLOSE, [] { plat::ui::WorkScope::CancelAll(); });
    ASSERT_TRUE(quit.IsActive());
    CProgressDialog stoppable(10000, nullptr, QString(), QStringLiteral("Loading"));
    stoppable.show();
    CProgressDialog bound(10000, nullptr, QString(), QStringLiteral("Saving"));
    bound.show();
    bound.DisableCancel();
    stoppable.SetPercentComplete(10);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The work's own rounds of events take the signal in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int percent = 11;
         !stoppable.IsCancelPressed() && std::chrono::steady_clock::now() < deadline;
         percent = percent % 100 + 1) {
        stoppable.SetPercentComplete(percent);
    }
    EXPECT_TRUE(stoppable.IsCancelPressed());
    EXPECT_FALSE(bound.IsCancelPressed());
    EXPECT_EQ(quits, 0);
    stoppable.End();
    bound.End();
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return quits == 1; }, std::chrono::seconds(30)));
}

using velmor::test::tClosingWindow;

// A wait of the work for a worker (an internet map's image for a print)
// lets through no more than the dialog's own rounds: the program's
// messages and the window system's close of another window wait for the
// work; the close presses Cancel. Both arrive after the work, in order.
TEST(ProgressDialog, AWaitInsideTheWorkHoldsWhatTheDialogHolds)
{
    std::vector<std::string> log;
    plat::MessageTarget target([&](unsigned message, quintptr, qintptr) {
        log.push_back("message " + std::to_string(message - plat::WM_USER));
        return qintptr{0};
    });
    // The worker's answer, which the wait is for.
    bool answered = false;
    plat::MessageTarget answer([&](unsigned, quintptr, qintptr) {
        answered = true;
        return qintptr{0};
    });
    answer.SetNeverHeld(true);
    tClosingWindow window(log);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    CProgressDialog dialog(10000, nullptr, QString(), QStringLiteral("Printing"));
    dialog.show();
    dialog.SetPercentComplete(10);
    EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 1));
    // The window system asks the other window to close, during the wait
    // (its close button: the event the window gets).
    QCoreApplication::postEvent(&window, new QCloseEvent);
    EXPECT_TRUE(plat::PostMessage(&answer, plat::WM_USER + 2));
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return answered; }, std::chrono::seconds(30)));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(dialog.IsCancelPressed());

    dialog.End();
    ASSERT_TRUE(
        plat::WaitProcessingEvents([&] { return log.size() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(log, (std::vector<std::string>{"message 1", "closed"}));
    EXPECT_FALSE(window.isVisible());
}

TEST(ProgressDialog, AWorkersQuestionPassesTheHold)
{
    int questions = 0;
    plat::MessageTarget question([&](unsigned, quintptr, qintptr) {
        ++questions;
        return qintptr{0};
    });
    question.SetNeverHeld(true);
    int others = 0;
    plat::MessageTarget other([&](unsigned, quintptr, qintptr) {
        ++others;
        return qintptr{0};
    });
    CProgressDialog dialog(10000, nullptr, QString(), QStringLiteral("Reading"));
    dialog.show();
    EXPECT_TRUE(plat::PostMessage(&question, plat::WM_USER + 1));
    EXPECT_TRUE(plat::PostMessage(&other, plat::WM_USER + 1));
    dialog.SetPercentComplete(50);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(others, 0);
    dialog.End();
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return others == 1; }, std::chrono::seconds(30)));
}

TEST(ProgressDialog, DisabledCancelCannotBePressed)
{
    CProgressDialog dialog(10000, nullptr, QString(), QString());
    dialog.show();
    dialog.DisableCancel();
    QTest::mouseClick(dialog.GetCancelButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.IsCancelPressed());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(WidgetProgressHost, DisablesTheMainWindowAndKeepsTheDialogUsable)
{
    QWidget mainWindow;
    mainWindow.show();
    CtWidgetProgressHost host;
    host.SetMainWindow(&mainWindow);

    host.EnableMainWindow(false);
    auto window =
        host.CreateProgressDialog(10000, nullptr, QString(), QString(), CtProgressHost::kNoOptions);
    EXPECT_FALSE(mainWindow.isEnabled());

    auto* dialog = mainWindow.findChild<CProgressDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->GetCancelButton()->isEnabled());
    PostClick(dialog->GetCancelButton());
    window->SetPercentComplete(10);
    EXPECT_TRUE(window->IsCancelPressed());

    // A nested progress does not enable the main window when it ends first.
    host.EnableMainWindow(false);
    host.EnableMainWindow(true);
    EXPECT_FALSE(mainWindow.isEnabled());
    window->End();
    window.reset();
    host.EnableMainWindow(true);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(mainWindow.findChild<CProgressDialog*>(), nullptr);
}

}  // namespace

// A caption that wraps onto more lines once the window is up (the address
// a print waits for) grows the window, so that no line is cut.
TEST(ProgressDialog, ALongerCaptionGrowsTheWindow)
{
    CProgressDialog dialog(10000, nullptr, QStringLiteral("Velmor"), QStringLiteral("Printing"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int before = dialog.height();
    dialog.SetCaption(QStringLiteral("Waiting for the internet map from "
                                     "http://127.0.0.1:18391/service/a/rather/long/path/that/"
                                     "wraps/onto/several/lines/of/the/window?map=/m.map"));
    auto* const label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_GT(dialog.height(), before);
    // Laid out at the new size: the label has the height its lines take.
    QApplication::sendPostedEvents(&dialog, QEvent::LayoutRequest);
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}
