#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

/// The part of a print that needs no window: a recorded page played into a
/// PDF file, or into the picture of a preview, on a thread of its own while
/// the user-interface thread waits for it through its one wait that
/// processes events (the print's progress window stays usable). The thread
/// owns what it works on (shared with the job, nothing of a window or a
/// model) and never waits for the user-interface thread.
///
/// A job can be dropped at any time: the user-interface thread goes on at
/// once, and the thread stops at its next step, keeps nothing and ends by
/// itself (a PDF writer's last compression cannot be cut short, so this may
/// take seconds). The program's end does not wait for such a thread: see
/// GetRunning.
class tPageJob
{
public:
    /// What the thread does; it looks at IsDropped between its steps and
    /// counts its work with AddDone.
    using tWork = std::function<void(tPageJob&)>;

    /// Starts the work of `total` units on a new thread. Null when no
    /// thread could be started.
    [[nodiscard]] static std::shared_ptr<tPageJob> Start(std::size_t total, tWork work);

    /// How many jobs' threads still run, dropped ones among them. The
    /// program ends without its last clean-up while one runs (its thread may
    /// still use the drawing system's fonts): nothing of the job is on disk
    /// by then.
    [[nodiscard]] static int GetRunning();

    /// User-interface thread: waits for the job, `shown` told the part done
    /// (0 to 1) now and then, until it has finished (true) or `cancelled`
    /// answers true: then the job is dropped (false).
    [[nodiscard]] bool Wait(const std::function<void(double)>& shown,
                            const std::function<bool()>& cancelled);

    /// The job's result is no longer wanted: true, unless the thread has
    /// begun to commit it (BeginCommit), which it then finishes.
    bool Drop();
    [[nodiscard]] bool IsDropped() const
    {
        return m_state.load(std::memory_order_relaxed) == kDropped;
    }
    /// The thread's point of no return (a file written in its place): true
    /// when the job was not dropped before it; a Drop then no longer stops
    /// it, and Wait waits for its end (a write of the finished bytes).
    [[nodiscard]] bool BeginCommit();
    /// The work done so far, counted by the thread.
    [[nodiscard]] std::atomic<std::size_t>& GetDone() { return m_done; }
    /// The thread begins a step of `units` of work that tells nothing as it
    /// goes (a PDF writer's compression) and should take about `expected`:
    /// its progress is shown by the time it has taken, up to most of it,
    /// until the thread counts the work done past it.
    void BeginUntold(std::size_t units, std::chrono::nanoseconds expected);
    [[nodiscard]] bool HasFinished() const { return m_finished.load(std::memory_order_acquire); }

    tPageJob(const tPageJob&) = delete;
    tPageJob& operator=(const tPageJob&) = delete;
    ~tPageJob() = default;

private:
    explicit tPageJob(std::size_t total)
        : m_total(total)
    {}

    /// The part done, 0 to 1.
    [[nodiscard]] double GetFraction() const;

    enum : int
    {
        kRunning,
        kDropped,
        kCommitting,
    };

    std::atomic<int> m_state{kRunning};
    std::atomic<bool> m_finished{false};
    std::atomic<std::size_t> m_done{0};
    std::size_t m_total;
    // The step that tells nothing: its start (steady clock, ns; 0: none),
    // its units and its expected length. Set before the start is.
    std::atomic<std::int64_t> m_untoldStart{0};
    std::size_t m_untoldUnits = 0;
    std::chrono::nanoseconds m_untoldExpected{0};
};
