#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <source_location>

namespace plat {

/// True on the user-interface thread: the thread the application object was
/// made on. Also true while there is no application object yet.
[[nodiscard]] bool IsUiThread();

/// States that the caller runs on the user-interface thread: models,
/// notifiers, settings groups, message boxes, progress and every call that
/// reaches a widget belong to it. Active in builds without NDEBUG (the Debug
/// and test builds): a call from another thread is reported as a thread
/// violation. Release builds check nothing here.
#ifdef NDEBUG
inline void AssertUiThread(std::source_location = std::source_location::current()) {}
#else
void AssertUiThread(std::source_location where = std::source_location::current());
#endif

/// Reports a call made on the wrong thread, in every build: the installed
/// ThreadViolationRecorder counts it (tests); without one the process ends
/// with the place on standard error, since going on would risk a deadlock or
/// a race.
void ReportThreadViolation(const char* what, std::source_location where);

/// Counts thread violations instead of ending the process while it is the
/// installed service (see Services): for tests that prove a refusal.
class ThreadViolationRecorder
{
public:
    [[nodiscard]] int Count() const { return m_count.load(); }
    void Add() { m_count.fetch_add(1); }

private:
    std::atomic<int> m_count{0};
};

/// The one wait of the user-interface thread for a worker: processes the
/// thread's events (posted messages, painting, input) until `done` answers
/// true or the timeout has passed. Answers whether `done` became true. The
/// condition is tested after each round of events; a worker that finishes
/// posts a message (or any event) so that the wait wakes up. Only the
/// user-interface thread waits like this, and a worker never waits for it.
/// The program waits so only inside work that a progress window shows
/// (plat::ui::WorkScope), whose rule decides what each event does.
// event-pumps: the wait itself, which runs only under the rule of work
[[nodiscard]] bool WaitProcessingEvents(const std::function<bool()>& done,
                                        std::chrono::milliseconds timeout);

}  // namespace plat
