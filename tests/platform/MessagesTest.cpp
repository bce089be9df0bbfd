/*
 * Checks posting, sending and registering of window messages between threads. A posted message
 * waits in the queue until the receiver's thread processes events, so the tests run a loop or call
 * processEvents before they count arrivals. A sent message runs the handler directly and returns
 * its answer, but only on the receiver's own thread; from a worker it is refused and recorded as a
 * violation.
 */
#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageEvent.h"
#include "platform/user/MessageTarget.h"
#include "platform/user/Messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using plat::MessageTarget;

struct Received
{
    unsigned message;
    quintptr wParam;
    qintptr lParam;
    QThread* thread;
};

TEST(Messages, PostedMessagesArriveInOrderOnTheReceiversThread)
{
    std::vector<Received> received;
    QEventLoop loop;
    MessageTarget target([&](unsigned message, quintptr w, qintptr l) {
        received.push_back({message, w, l, QThread::currentThread()});
        // Ends the loop below after the third message; without it exec() would not return.
        if (received.size() == 3) {
            loop.quit();
        }
        return qintptr{0};
    });
    std::thread worker([&] {
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 1, 10, -1));
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 2, 20, -2));
        EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER + 3, 30, -3));
    });
    // Joined before the loop starts, so all three messages are already waiting and their order
    // comes from the queue alone.
    worker.join();
    EXPECT_TRUE(received.empty());  // nothing arrives before the loop runs
    loop.exec();
    ASSERT_EQ(received.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].message, plat::WM_USER + 1 + i);
        EXPECT_EQ(received[i].wParam, 10u * (i + 1));
        EXPECT_EQ(received[i].lParam, -static_cast<qintptr>(i + 1));
        EXPECT_EQ(received[i].thread, QCoreApplication::instance()->thread());
    }
    EXPECT_FALSE(plat::PostMessage(nullptr, plat::WM_USER));
}

TEST(Messages, AMessageToAReceiverThatIsGoneIsDropped)
{
    int calls = 0;
    auto* target = new MessageTarget([&](unsigned, quintptr, qintptr) {
        ++calls;
        return qintptr{0};
    });
    ASSERT_TRUE(plat::PostMessage(target, plat::WM_USER));
    delete target;
    // Gives the queued message its chance to arrive; the handler must not run, as its target is
    // gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(Messages, SendRunsTheHandlerOnTheReceiversThreadAndAnswers)
{
    QThread* handlerThread = nullptr;
    MessageTarget target([&](unsigned message, quintptr w, qintptr l) {
        handlerThread = QThread::currentThread();
        return static_cast<qintptr>(message + w) * l;
    });
    // The handler's result comes back as the answer: (100 + 5) * 2 = 210.
    EXPECT_EQ(plat::SendMessage(&target, 100, 5, 2), 210);
    EXPECT_EQ(handlerThread, QThread::currentThread());

    EXPECT_EQ(plat::SendMessage(nullptr, 1), 0);
}

TEST(Messages, AWorkersSendIsRefusedInsteadOfBlocking)
{
    int calls = 0;
    MessageTarget target([&](unsigned, quintptr, qintptr) {
        ++calls;
        return qintptr{7};
    });
    plat::ThreadViolationRecorder violations;
    const plat::ServiceScope<plat::ThreadViolationRecorder> scope(violations);
    // The user-interface thread does not run its loop here: a send that
    // waited for it would never come back.
    qintptr answer = -1;
    // The answer starts at -1 and the handler would give 7, so the 0 below can only come from the
    // refusal.
    std::thread worker([&] { answer = plat::SendMessage(&target, plat::WM_USER, 1, 2); });
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(violations.Count(), 1);
    // Shows that the refused send was not quietly turned into a post.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    // Posting is the worker's way, and arrives.
    std::thread poster([&] { EXPECT_TRUE(plat::PostMessage(&target, plat::WM_USER)); });
    poster.join();
    // The handler runs on this thread, so the wait has to process events; merely sleeping would
    // never see the call counted.
    EXPECT_TRUE(plat::WaitProcessingEvents([&] { return calls == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(violations.Count(), 1);
}

TEST(Messages, RegisteredMessagesHaveOneNumberPerName)
{
    const unsigned port = plat::RegisterWindowMessage(QStringLiteral("VORNGDS_PORT"));
    const unsigned xorMessage = plat::RegisterWindowMessage(QStringLiteral("VORNGDS_XOR"));
    EXPECT_GE(port, plat::kFirstRegisteredMessage);
    EXPECT_LE(port, plat::kLastRegisteredMessage);
    EXPECT_NE(port, xorMessage);
    EXPECT_EQ(plat::RegisterWindowMessage(QStringLiteral("VORNGDS_PORT")), port);
    // Names are compared without regard to case, and an empty name gets 0, which lies outside the
    // registered range.
    EXPECT_EQ(plat::RegisterWindowMessage(QStringLiteral("vorngds_port")), port);
    EXPECT_EQ(plat::RegisterWindowMessage(QString()), 0u);

    // Many threads registering the same names agree.
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, and each thread fills only its own set, so
    // the sets need no lock.
    std::vector<std::set<unsigned>> seen(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 50; ++i) {
                seen[t].insert(plat::RegisterWindowMessage(QStringLiteral("name %1").arg(i)));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Fifty entries mean that the 50 names got 50 different numbers; the loop then shows that the
    // other threads were given the same ones.
    EXPECT_EQ(seen[0].size(), 50u);
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
    }
}

}  // namespace
