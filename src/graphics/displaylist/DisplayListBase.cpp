#include "graphics/displaylist/DisplayListBase.h"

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
    ++m_lockDepth;
    m_lock.Enter();
}

void tDisplayListBase::Unlock()
{
    m_abort.store(false);
    --m_lockDepth;
    m_lock.Leave();
}

void tDisplayListBase::Suspend(bool suspend)
{
    if (suspend) {
        (void)m_workEvent.Reset();
        m_abort.store(true);
    } else {
        m_abort.store(false);
        (void)m_workEvent.Set();
    }
    const std::scoped_lock lock(m_lock);
}

void tDisplayListBase::StopDrawing()
{
    m_abort.store(true);
    m_stop.store(true);
    (void)m_workEvent.Set();
}

void tDisplayListBase::Enqueue(tDrawRequest request)
{
    (void)m_workEvent.Reset();
    m_abort.store(true);
    const std::scoped_lock lock(m_lock);
    const tPortView* port = request.port;
    m_queue.push_back(std::move(request));
    m_notifiers.BeginDraw(port, tPortNotifier::kPost);
    m_abort.store(false);
    (void)m_workEvent.Set();
}
