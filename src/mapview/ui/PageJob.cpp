#include "mapview/ui/PageJob.h"

#include "platform/kernel/Thread.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> s_running{0};

/// How long the wait goes before it shows the progress again.
constexpr std::chrono::milliseconds kShowEvery{100};

}  // namespace

std::shared_ptr<tPageJob> tPageJob::Start(std::size_t total, tWork work)
{
    std::shared_ptr<tPageJob> job(new tPageJob(total));
    s_running.fetch_add(1);
    try {
        // Detached: the thread holds the job and its work, and ends by
        // itself; nobody joins it.
        std::thread([job, work = std::move(work)] {
            work(*job);
            job->m_finished.store(true, std::memory_order_release);
            s_running.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        s_running.fetch_sub(1);
        return nullptr;
    }
    return job;
}

int tPageJob::GetRunning()
{
    return s_running.load();
}

void tPageJob::BeginUntold(std::size_t units, std::chrono::nanoseconds expected)
{
    m_untoldUnits = units;
    m_untoldExpected = expected;
    m_untoldStart.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                        std::memory_order_release);
}

double tPageJob::GetFraction() const
{
    if (m_total == 0) {
        return 0.0;
    }
    double done = static_cast<double>(m_done.load(std::memory_order_relaxed));
    const std::int64_t start = m_untoldStart.load(std::memory_order_acquire);
    if (start != 0 && m_untoldExpected.count() > 0) {
        // Never the whole step by its time alone: it ends when it ends.
        constexpr double kMostOfIt = 0.95;
        const double taken =
            static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() - start)
            / static_cast<double>(m_untoldExpected.count());
        const std::size_t before = m_total - m_untoldUnits;
        done =
            std::max(done, static_cast<double>(before)
                               + static_cast<double>(m_untoldUnits) * std::min(kMostOfIt, taken));
    }
    return std::min(1.0, done / static_cast<double>(m_total));
}

bool tPageJob::Drop()
{
    int running = kRunning;
    return m_state.compare_exchange_strong(running, kDropped) || running == kDropped;
}

bool tPageJob::BeginCommit()
{
    int running = kRunning;
    return m_state.compare_exchange_strong(running, kCommitting);
}

bool tPageJob::Wait(const std::function<void(double)>& shown,
                    const std::function<bool()>& cancelled)
{
    plat::AssertUiThread();
    while (!HasFinished()) {
        // Once the thread commits its result, a Cancel waits for the end of
        // the commit (a write of bytes made already).
        const bool committing = m_state.load() == kCommitting;
        if (!committing && cancelled() && Drop()) {
            return false;
        }
        // event-pumps: the print's wait for its page's job, under the print's progress
        static_cast<void>(plat::WaitProcessingEvents(
            [this, &cancelled, committing] {
                return HasFinished() || (!committing && cancelled())
                       || (!committing && m_state.load() == kCommitting);
            },
            kShowEvery));
        shown(GetFraction());
    }
    return true;
}
