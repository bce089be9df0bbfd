#pragma once

#include "platform/kernel/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

/// A thread of the program's own: Start runs ThreadBody on a new thread.
/// The object outlives the thread: its destructor, and Join, wait for the
/// thread to end, without a time-out. Derived classes call Join in their
/// own destructor, before their members go.
class tThread
{
public:
    tThread() = default;
    virtual ~tThread();
    tThread(const tThread&) = delete;
    tThread& operator=(const tThread&) = delete;

    /// Starts the thread once; false when it runs or ran already, or could
    /// not be started.
    [[nodiscard]] bool Start();
    /// Waits for the thread to end; at once when it never started.
    void Join();
    /// Whether ThreadBody has returned (or the thread never started).
    [[nodiscard]] bool HasEnded() const;
    /// Raising a thread's priority has no effect here.
    void SetPriorityAboveNormal() {}

protected:
    /// The thread's work.
    virtual void ThreadBody() = 0;
    /// Called on the thread when ThreadBody has returned; the object itself
    /// is not deleted (its owner does that after Join).
    virtual void Delete() {}

private:
    std::thread m_thread;
    mutable std::mutex m_endMutex;
    bool m_started = false;
    bool m_ended = false;  // guarded by m_endMutex
};

/// A thread with a stop event: its own (manual reset, not signalled) or
/// one the caller lends. The event is set by SignalStop and when the
/// thread ends.
class tWorkerThread : public tThread
{
public:
    /// `stopEvent` is borrowed; null makes an event of the thread's own.
    explicit tWorkerThread(tEvent* stopEvent = nullptr);

    /// Sets the stop event.
    bool SignalStop();
    [[nodiscard]] tEvent& GetStopEvent() { return *m_stopEvent; }
    [[nodiscard]] bool IsStopEventBorrowed() const { return m_borrowed; }

protected:
    void Delete() override;

private:
    std::unique_ptr<tEvent> m_ownEvent;
    tEvent* m_stopEvent;
    bool m_borrowed;
};
