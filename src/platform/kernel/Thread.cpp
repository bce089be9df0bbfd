#include "platform/kernel/Thread.h"

#include "platform/kernel/Services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

constexpr std::chrono::milliseconds kWakeInterval{10};

}  // namespace

bool IsUiThread()
{
    const QCoreApplication* const app = QCoreApplication::instance();
    return app == nullptr || app->thread() == QThread::currentThread();
}

#ifndef NDEBUG
void AssertUiThread(std::source_location where)
{
    if (!IsUiThread()) {
        ReportThreadViolation("user-interface call from a worker thread", where);
    }
}
#endif

void ReportThreadViolation(const char* what, std::source_location where)
{
    if (auto* recorder = Services::Find<ThreadViolationRecorder>()) {
        recorder->Add();
        return;
    }
    std::fprintf(stderr, "velmor: %s in %s (%s:%u)\n", what, where.function_name(),
                 where.file_name(), static_cast<unsigned>(where.line()));
    std::fflush(stderr);
    std::abort();
}

// event-pumps: the wait itself, which runs only under the rule of work
bool WaitProcessingEvents(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    AssertUiThread();
    const QDeadlineTimer deadline(timeout.count());
    // Wakes the wait now and then, so that a condition that turns true
    // without an event (an atomic flag of a worker) and the deadline are
    // seen; a posted message wakes it at once.
    // A timer of a plain object, not a QTimer: work holds the program's
    // QTimer ticks until its end.
    QObject wake;
    wake.startTimer(kWakeInterval);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // event-pumps: the wait's round, under the rule of the work that waits
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace plat
