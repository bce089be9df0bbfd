#pragma once

#include "graphics/displaylist/DrawRequest.h"
#include "graphics/displaylist/PortNotifierMap.h"
#include "graphics/geometry/ViewTransform.h"
#include "platform/kernel/CriticalSection.h"
#include "platform/kernel/Event.h"

#include <atomic>
#include <cstdint>
#include <deque>

/// What the display lists share: the lock with its abort flag, the queue of
/// draw requests, the work event that wakes the drawing thread, the port
/// notifiers and the index transform.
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
class tDisplayListBase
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
    /// Raised by Lock, lowered by Unlock; for inspection only.
    [[nodiscard]] std::int32_t GetLockDepth() const { return m_lockDepth.load(); }

    /// The transform under which items are indexed. Under the lock.
    [[nodiscard]] tViewTransform& GetIndexTransform() { return m_indexTransform; }
    /// Under the lock.
    [[nodiscard]] tPortNotifierMap& GetPortNotifiers() { return m_notifiers; }

protected:
    /// The drawing loop starts: the stop flag is cleared.
    void BeginDrawingLoop() { m_stop.store(false); }

    /// Oldest first. Under the lock.
    std::deque<tDrawRequest> m_queue;
    /// Held by a writer between Lock and Unlock, and by the drawing loop for
    /// the whole of one request.
    plat::CriticalSection m_lock;
    /// Signalled while requests wait; manual reset.
    tEvent m_workEvent;

private:
    std::atomic<std::int32_t> m_lockDepth{0};
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_abort{false};
    tPortNotifierMap m_notifiers;
    tViewTransform m_indexTransform;
};
