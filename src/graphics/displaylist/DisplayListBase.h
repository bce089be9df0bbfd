#pragma once

#include "graphics/displaylist/DrawRequest.h"
#include "graphics/displaylist/PortNotifierMap.h"
#include "graphics/geometry/ViewTransform.h"
#include "platform/kernel/CriticalSection.h"
#include "platform/kernel/Event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/// What a drawing thread runs: a display list's drawing loop, which
/// returns after StopDrawing.
class tDrawingLoop
{
public:
    virtual void RunDrawingLoop() = 0;

protected:
    tDrawingLoop() = default;
    ~tDrawingLoop() = default;
    tDrawingLoop(const tDrawingLoop&) = default;
    tDrawingLoop& operator=(const tDrawingLoop&) = default;
};

/// What the display lists share: the lock with its abort flag, the queue of
/// draw requests, the drawing loop that works it off, the work event that
/// wakes the drawing thread, the port notifiers and the index transform. A
/// list supplies only the walk over a request's items (WalkRequest) and
/// the drawing of one item (DrawRequestItem).
///
/// The lock protocol: the user-interface thread changes a list only between
/// Lock and Unlock. Lock raises the abort flag before it waits for the lock,
/// so that a drawing thread in the middle of a request stops after its
/// current item, puts the rest of the request back into the queue and lets
/// the lock go: a writer waits for one item at most. Unlock clears the flag,
/// also when an outer Lock of the same thread still holds the lock, and
/// drawing goes on.
///
/// The drawing side, on the list's drawing thread: clear the stop flag;
/// then, until the stop flag is seen after a wake-up: wait for the work
/// event; under the lock take the oldest request and draw its items one by
/// one while the abort flag is clear; an interrupted request goes back to
/// the end of the queue with a query that starts at the item not yet drawn;
/// when the queue is empty and the stop flag clear, reset the work event.
class tDisplayListBase : public tDrawingLoop
{
public:
    /// An empty queue, lock depth 0, the work event manual-reset and not
    /// signalled, the stop flag set (no drawing loop yet), the abort flag
    /// clear; the index transform's world matrix scaled by 0.001, 0.001, 1.
    tDisplayListBase();
    virtual ~tDisplayListBase() = default;
    tDisplayListBase(const tDisplayListBase&) = delete;
    tDisplayListBase& operator=(const tDisplayListBase&) = delete;

    /// Raises the abort flag and the lock depth, then takes the lock.
    void Lock();
    /// The lock without waiting: raises the abort flag and, when the lock
    /// is free (or this thread holds it), takes it as Lock does. When a
    /// drawing thread holds it, answers false and leaves the flag raised:
    /// the drawing thread stops after its current item and waits for a
    /// writer's next Lock or TryLock, whose Unlock lets it go on. A writer
    /// whose try failed tries again soon.
    [[nodiscard]] bool TryLock();
    /// Clears the abort flag, lowers the lock depth, then gives up one level
    /// of the lock.
    void Unlock();
    /// true: resets the work event and raises the abort flag; false: clears
    /// the flag and sets the event. Either way takes and gives up the lock
    /// once, so that it returns only when the drawing thread is between two
    /// items (true) or two requests (false).
    void Suspend(bool suspend);
    /// Raises the abort and stop flags and sets the work event: the drawing
    /// loop returns at its next wake-up, after its current item.
    void StopDrawing();
    /// Queues a request: resets the work event, raises the abort flag, takes
    /// the lock, appends the request, counts it open for its port (posting
    /// "drawing started" for the port's first), clears the flag, sets the
    /// event and gives up the lock.
    void Enqueue(tDrawRequest request);

    [[nodiscard]] bool IsAbortRequested() const { return m_abort.load(); }
    [[nodiscard]] bool IsStopRequested() const { return m_stop.load(); }
    /// The ports of the waiting requests, oldest first; for inspection.
    [[nodiscard]] std::vector<tPortView*> GetQueuedPorts();
    /// Raised by Lock, lowered by Unlock; for inspection only.
    [[nodiscard]] std::int32_t GetLockDepth() const { return m_lockDepth.load(); }
    /// The longest time a Lock has waited for the lock so far: how long a
    /// writer (the user-interface thread) waited for the drawing thread.
    /// For inspection only.
    [[nodiscard]] std::chrono::nanoseconds GetLongestLockWait() const
    {
        return std::chrono::nanoseconds(m_longestLockWait.load());
    }

    /// The transform under which items are indexed. Under the lock.
    [[nodiscard]] tViewTransform& GetIndexTransform() { return m_indexTransform; }
    /// Under the lock.
    [[nodiscard]] tPortNotifierMap& GetPortNotifiers() { return m_notifiers; }

    /// The drawing loop, on the list's drawing thread: waits for requests
    /// and draws them item by item, giving way to writers between items,
    /// until StopDrawing.
    void RunDrawingLoop() final;

protected:
    /// The walk over the items the query selects, under the lock; null when
    /// the list has nothing to walk for it, and the request ends for its
    /// port undrawn. The base has nothing to walk.
    [[nodiscard]] virtual std::unique_ptr<tRangeIterator> WalkRequest(const tIndexQuery& query);
    /// Draws one item of the walk into the request's port, under the lock
    /// on the drawing thread. The base draws nothing.
    virtual void DrawRequestItem(const tDrawRequest& request, void* item);
    /// The item of the request's walk to draw after `drawn`, its current
    /// item, which was just drawn; null at the walk's end. The base moves
    /// the walk on by one.
    [[nodiscard]] virtual void* NextRequestItem(const tDrawRequest& request, void* drawn);
    /// Drops the port's waiting requests (all with null); a port whose
    /// drawing was open hears "cancelled". Takes the lock, with the work
    /// event reset and the abort flag raised around it.
    void DropRequests(const tPortView* port);

    /// The drawing loop starts: the stop flag is cleared, unless
    /// StopDrawing came first (the thread may start late), in which case
    /// the loop returns at its first wake-up. A list runs one drawing loop
    /// in its life.
    void BeginDrawingLoop();
    /// Before the drawing loop asks for the lock: waits until the abort
    /// flag is clear or the stop flag set. The lock is not fair: a loop
    /// that left it and asked again at once could win it back from a
    /// writer again and again, draw nothing (the flag is up) and starve it.
    void WaitForWriters();
    void RaiseAbort() { m_abort.store(true); }
    /// Clears the abort flag and wakes a loop waiting in WaitForWriters.
    void ClearAbort();
    /// The address of the abort flag, for items that stop in the middle of
    /// a long drawing.
    [[nodiscard]] const std::atomic<bool>* GetAbortFlag() const { return &m_abort; }

    /// Oldest first. Under the lock.
    std::deque<tDrawRequest> m_queue;
    /// Held by a writer between Lock and Unlock, and by the drawing loop for
    /// the whole of one request.
    plat::CriticalSection m_lock;
    /// Signalled while requests wait; manual reset.
    tEvent m_workEvent;

private:
    /// One request of the drawing loop, under the lock.
    void DrawRequest(tDrawRequest request);

    std::mutex m_abortMutex;  // orders ClearAbort and StopDrawing with WaitForWriters
    std::condition_variable m_abortCleared;
    std::atomic<std::int32_t> m_lockDepth{0};
    std::atomic<std::int64_t> m_longestLockWait{0};  // nanoseconds
    std::atomic<bool> m_stop{true};
    bool m_stopAsked = false;  // StopDrawing was called; guarded by m_abortMutex
    std::atomic<bool> m_abort{false};
    tPortNotifierMap m_notifiers;
    tViewTransform m_indexTransform;
};

/// Holds a display list's lock (Lock and Unlock) for its scope.
class tListLock
{
public:
    explicit tListLock(tDisplayListBase& list)
        : m_list(list)
    {
        m_list.Lock();
    }
    ~tListLock() { m_list.Unlock(); }
    tListLock(const tListLock&) = delete;
    tListLock& operator=(const tListLock&) = delete;

private:
    tDisplayListBase& m_list;
};
