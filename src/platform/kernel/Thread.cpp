#include "platform/kernel/Thread.h"

#include "platform/kernel/Services.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace plat {

namespace {

constexpr std::chrono::milliseconds kWakeInterval{10};

/// The filters of the scopes that live, oldest first; guarded pointers, so
/// that a dialog deleted before its scope ends leaves no dangling filter.
std::vector<std::pair<const WaitFilterScope*, QPointer<QObject>>>& WaitFilters()
{
    static std::vector<std::pair<const WaitFilterScope*, QPointer<QObject>>> filters;
    return filters;
}

}  // namespace

WaitFilterScope::WaitFilterScope(QObject* filter)
{
    AssertUiThread();
    WaitFilters().emplace_back(this, filter);
}

WaitFilterScope::~WaitFilterScope()
{
    // Also when a scope started later still lives (two dialogs that end
    // out of turn).
    std::erase_if(WaitFilters(), [this](const auto& entry) { return entry.first == this; });
}

QObject* WaitFilterScope::Current()
{
    for (auto entry = WaitFilters().rbegin(); entry != WaitFilters().rend(); ++entry) {
        if (entry->second) {
            return entry->second.data();
        }
    }
    return nullptr;
}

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

bool WaitProcessingEvents(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    AssertUiThread();
    const QDeadlineTimer deadline(timeout.count());
    // Wakes the wait now and then, so that a condition that turns true
    // without an event (an atomic flag of a worker) and the deadline are
    // seen; a posted message wakes it at once.
    // A timer of a plain object, not a QTimer: a progress dialog holds the
    // program's QTimer ticks until its work ends.
    QObject wake;
    wake.startTimer(kWakeInterval);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The filter is taken for each round: a progress dialog that ends
        // inside the wait stops filtering at once.
        const QPointer<QObject> filter = WaitFilterScope::Current();
        if (filter) {
            QCoreApplication::instance()->installEventFilter(filter);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (filter) {
            QCoreApplication::instance()->removeEventFilter(filter);
        }
    }
    return true;
}

}  // namespace plat
