/*
 * Lets writers take the lock ahead of the drawing loop and feeds that loop with requests. A writer
 * raises the atomic abort flag before it goes for the lock; clearing the flag, under a mutex of
 * its own, wakes a loop parked in WaitForWriters. The work event wakes the drawing thread, while
 * requests join the queue under the main lock.
 */
#include "graphics/displaylist/DisplayListBase.h"

#include <chrono>
#include <utility>

tDisplayListBase::tDisplayListBase()
{
    (void)m_workEvent.Create(false, true);
    tMatrix world;
    world.Scale(0.001, 0.001, 1.0);
    m_indexTransform.SetWorld(world);
}

void tDisplayListBase::Lock()
{
    // Raised before the wait: the drawing loop sees the flag after its
    // current item and lets the lock go.
    m_abort.store(true);
    // Counted before the wait, so the depth includes writers still waiting; TryLock counts only
    // once it holds the lock.
    ++m_lockDepth;
    const auto begin = std::chrono::steady_clock::now();
    m_lock.Enter();
    const std::int64_t waited = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now() - begin)
                                    .count();
    std::int64_t longest = m_longestLockWait.load();
    // A failed exchange reloads the stored value, so a longer wait from another thread ends the
    // loop: 500 waited against 300 gives up once 800 is found.
    while (waited > longest && !m_longestLockWait.compare_exchange_weak(longest, waited)) {
    }
}

bool tDisplayListBase::TryLock()
{
    m_abort.store(true);
    if (!m_lock.try_lock()) {
        return false;
    }
    ++m_lockDepth;
    return true;
}

void tDisplayListBase::Unlock()
{
    ClearAbort();
    --m_lockDepth;
    m_lock.Leave();
}

void tDisplayListBase::Suspend(bool suspend)
{
    if (suspend) {
        (void)m_workEvent.Reset();
        RaiseAbort();
    } else {
        ClearAbort();
        (void)m_workEvent.Set();
    }
    const std::scoped_lock lock(m_lock);
}

void tDisplayListBase::BeginDrawingLoop()
{
    const std::scoped_lock lock(m_abortMutex);
    if (!m_stopAsked) {
        m_stop.store(false);
    }
}

void tDisplayListBase::StopDrawing()
{
    m_abort.store(true);
    {
        const std::scoped_lock lock(m_abortMutex);
        m_stopAsked = true;
        m_stop.store(true);
    }
    m_abortCleared.notify_all();
    (void)m_workEvent.Set();
}

void tDisplayListBase::ClearAbort()
{
    {
        // Without the mutex the store could fall between a waiter's test of the flag and its
        // sleep, and the wake-up would be lost.
        const std::scoped_lock lock(m_abortMutex);
        m_abort.store(false);
    }
    m_abortCleared.notify_all();
}

void tDisplayListBase::WaitForWriters()
{
    std::unique_lock lock(m_abortMutex);
    m_abortCleared.wait(lock, [this] { return !m_abort.load() || m_stop.load(); });
}

void tDisplayListBase::Enqueue(tDrawRequest request)
{
    (void)m_workEvent.Reset();
    m_abort.store(true);
    const std::scoped_lock lock(m_lock);
    const tPortView* port = request.port;
    m_queue.push_back(std::move(request));
    m_notifiers.BeginDraw(port, tPortNotifier::kPost);
    ClearAbort();
    (void)m_workEvent.Set();
}

std::vector<tPortView*> tDisplayListBase::GetQueuedPorts()
{
    const std::scoped_lock lock(m_lock);
    std::vector<tPortView*> ports;
    ports.reserve(m_queue.size());
    for (const tDrawRequest& request : m_queue) {
        ports.push_back(request.port);
    }
    return ports;
}
