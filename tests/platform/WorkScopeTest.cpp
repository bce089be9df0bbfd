#include "platform/kernel/Thread.h"
#include "platform/ui/WorkScope.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"
#include "support/ClosingWindow.h"
#include "support/Waits.h"
#include "support/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using plat::ui::WorkScope;
constexpr std::chrono::seconds kPatience{30};

/// A window with a line to type into and a button.
class tWindowWithLine : public QDialog
{
public:
    tWindowWithLine()
        : line(new QLineEdit(this))
        , button(new QPushButton(QStringLiteral("OK"), this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(line);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }

    QLineEdit* line;
    QPushButton* button;
};

using velmor::test::tClosingWindow;
using velmor::test::tWindowSystem;

// The work waits for a worker, and the worker's question (a password) comes
// up inside the wait: the user types into it and answers it, while the
// window below takes nothing and the program's messages wait for the work.
TEST(WorkScope, AQuestionAskedInsideAWaitTakesInputAndTheWindowsBelowDoNot)
{
    tWindowWithLine below;
    below.show();
    int messages = 0;
    plat::MessageTarget command([&](unsigned, quintptr, qintptr) {
        ++messages;
        return qintptr{0};
    });

    QDialog progress;
    bool cancelled = false;
    WorkScope work(&progress, [&] { cancelled = true; });
    progress.show();

    QString typed;
    int answer = -1;
    plat::MessageTarget worker([&](unsigned, quintptr, qintptr) {
        tWindowWithLine question;
        question.setModal(true);
        QMetaObject::invokeMethod(
            &question,
            [&] {
                QTest::keyClicks(below.line, QStringLiteral("below"));
                QTest::keyClicks(question.line, QStringLiteral("secret"));
                QTest::mouseClick(question.button, Qt::LeftButton);
            },
            Qt::QueuedConnection);
        answer = question.exec();
        typed = question.line->text();
        return qintptr{0};
    });
    worker.SetNeverHeld(true);
    ASSERT_TRUE(plat::PostMessage(&command, plat::WM_USER + 1));
    ASSERT_TRUE(plat::PostMessage(&worker, plat::WM_USER + 2));
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return answer != -1; }, kPatience));

    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(typed, QStringLiteral("secret"));
    EXPECT_TRUE(below.line->text().isEmpty());
    QTest::mouseClick(below.button, Qt::LeftButton);
    EXPECT_TRUE(below.isVisible()) << "no input below while the work runs";
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(cancelled);

    work.End();
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return messages == 1; }, kPatience));
    QTest::keyClicks(below.line, QStringLiteral("after"));
    EXPECT_EQ(below.line->text(), QStringLiteral("after"));
}

// A load waits for a map service, which shows a progress of its own: both
// Cancels can be pressed, and the load's stops the request under it too.
TEST(WorkScope, TheCancelOfEveryProgressWindowActsAndStopsTheWorkUnderIt)
{
    tWindowWithLine load;
    std::vector<std::string> log;
    WorkScope loading(&load, [&] { log.emplace_back("load cancelled"); });
    QObject::connect(load.button, &QPushButton::clicked, [&] {
        log.emplace_back("load's Cancel");
        loading.CancelInner();
    });
    load.show();
    {
        tWindowWithLine service;
        WorkScope request(&service, [&] { log.emplace_back("request cancelled"); });
        QObject::connect(service.button, &QPushButton::clicked,
                         [&] { log.emplace_back("request's Cancel"); });
        service.show();
        WorkScope::ProcessPendingEvents();

        QTest::mouseClick(service.button, Qt::LeftButton);
        QTest::mouseClick(load.button, Qt::LeftButton);
        EXPECT_EQ(log, (std::vector<std::string>{"request's Cancel", "load's Cancel",
                                                 "request cancelled"}));
        request.End();
        EXPECT_TRUE(WorkScope::IsActive()) << "the load goes on";
    }
    log.clear();
    WorkScope::CancelAll();
    EXPECT_EQ(log, (std::vector<std::string>{"load cancelled"}));
    loading.End();
    EXPECT_FALSE(WorkScope::IsActive());
}

// The window system closes the window below during the work: the work hears
// Cancel, and the close comes again after it, also when the work's end shows
// a page of its own first (it waits for the page and is not lost).
TEST(WorkScope, ACloseOfAWindowBelowCancelsTheWorkAndComesAgainAfterItsPage)
{
    std::vector<std::string> log;
    tClosingWindow below(log);
    below.show();
    QPointer<QWidget> child = new QWidget(&below);

    QDialog progress;
    WorkScope work(&progress, [&] { log.emplace_back("cancelled"); });
    progress.show();
    QCoreApplication::postEvent(&below, new QCloseEvent);
    // A handler that runs inside the work lets go of a widget below.
    QMetaObject::invokeMethod(
        &progress, [&] { child->deleteLater(); }, Qt::QueuedConnection);
    WorkScope::ProcessPendingEvents();
    WorkScope::ProcessPendingEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled"}));
    EXPECT_TRUE(below.isVisible());
    EXPECT_FALSE(child.isNull()) << "no deferred delete below during the work";
    EXPECT_EQ(WorkScope::GetHeldCount(), 2u);
    work.End();
    progress.hide();

    // The work's end shows a page (a print preview) before the loop comes
    // round again.
    QDialog page;
    QMetaObject::invokeMethod(
        &page,
        [&] {
            log.emplace_back(below.isVisible() ? "page up, window open" : "page up, window closed");
            page.accept();
        },
        Qt::QueuedConnection);
    static_cast<void>(page.exec());
    ASSERT_TRUE(plat::WaitProcessingEvents([&] { return log.size() == 3; }, kPatience));
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled", "page up, window open", "closed"}));
    EXPECT_FALSE(below.isVisible());
    EXPECT_TRUE(child.isNull());
}

// A window that was up when the work began stays below it, whatever comes
// to it meanwhile: minimised and brought back by the window system (which
// shows it again as it shows a new window), or hidden and shown again. It
// takes no input and its timers wait; the window system's close of it
// presses Cancel and comes again after the work.
TEST(WorkScope, AWindowUpBeforeTheWorkStaysBelowWhateverComesToIt)
{
    const struct
    {
        const char* name;
        bool byWindowSystem;
    } cases[] = {{"minimised and brought back", true}, {"hidden and shown again", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        tClosingWindow below(log);
        QLineEdit line(&below);
        QTimer tick(&below);
        QObject::connect(&tick, &QTimer::timeout, [&] { log.emplace_back("tick"); });
        below.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&below, velmor::test::kWindowWait));

        QDialog progress;
        WorkScope work(&progress, [&] { log.emplace_back("cancelled"); });
        progress.show();
        if (c.byWindowSystem) {
            ASSERT_TRUE(tWindowSystem::Minimise(below, true));
            WorkScope::ProcessPendingEvents();
            ASSERT_TRUE(below.isMinimized());
            ASSERT_TRUE(tWindowSystem::Minimise(below, false));
        } else {
            below.hide();
            below.show();
        }
        WorkScope::ProcessPendingEvents();
        ASSERT_FALSE(below.isMinimized());

        QTest::keyClicks(&line, QStringLiteral("typed"));
        EXPECT_TRUE(line.text().isEmpty()) << "no input below while the work runs";
        tick.setSingleShot(true);
        tick.start(0);
        ASSERT_TRUE(tWindowSystem::Close(below));
        ASSERT_TRUE(plat::WaitProcessingEvents([&] { return !log.empty(); }, kPatience));
        WorkScope::ProcessPendingEvents();
        ASSERT_EQ(log, (std::vector<std::string>{"cancelled"})) << "the close ran inside the work";
        EXPECT_TRUE(below.isVisible());

        work.End();
        ASSERT_TRUE(plat::WaitProcessingEvents([&] { return log.size() >= 3; }, kPatience));
        EXPECT_EQ(log, (std::vector<std::string>{"cancelled", "tick", "closed"}));
        EXPECT_FALSE(below.isVisible());
    }
}
}  // namespace
