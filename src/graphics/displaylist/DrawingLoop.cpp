#include "graphics/displaylist/DisplayList.h"
#include "graphics/paint/PortView.h"

#include <mutex>

// The drawing loop of a display list, on its drawing thread.

void tDisplayList::RunDrawingLoop()
{
    // The 53-bit precision of the floating-point unit is the default here,
    // and a drawing thread owns no window whose messages it would dispatch
    // between items.
    BeginDrawingLoop();
    for (;;) {
        (void)m_workEvent.Wait();
        if (IsStopRequested()) {
            return;
        }
        WaitForWriters();
        if (IsStopRequested()) {
            return;
        }
        const std::scoped_lock lock(m_lock);
        if (m_queue.empty()) {
            if (!IsStopRequested()) {
                (void)m_workEvent.Reset();
                // A stop does not take the lock: one that comes between
                // the look above and this reset has its wake-up undone, and
                // the loop would sleep through it. Looking again after the
                // reset finds it.
                if (IsStopRequested()) {
                    (void)m_workEvent.Set();
                }
            }
            continue;
        }
        tDrawRequest request = std::move(m_queue.front());
        m_queue.pop_front();
        if (!request.query || request.port == nullptr) {
            // Nothing to draw, but the request was counted open: it is taken
            // and finished, so that the port's window hears the end.
            GetPortNotifiers().EndDraw(request.port, tPortNotifier::kMarkPending);
            GetPortNotifiers().PostPending(request.port, 1);
            continue;
        }
        DrawRequest(std::move(request));
    }
}

void tDisplayList::DrawRequest(tDrawRequest request)
{
    tPortNotifierMap& notifiers = GetPortNotifiers();
    request.iterator = m_index->IteratorForQuery(*request.query);
    notifiers.EndDraw(request.port, tPortNotifier::kMarkPending);
    if (!request.iterator) {
        notifiers.PostPending(request.port, 1);
        return;
    }
    const tRefHandle<tPort> port = request.port->GetPort();
    if (port) {
        port->BeginDraw();
    }
    for (std::int32_t i = 0; i < request.drawnCount; ++i) {
        (void)request.iterator->Advance();
    }
    // A request for one item selects it by its address alone: the item may
    // have been hidden, or its layer hidden in this port, since it was
    // queued. What the port no longer shows is passed over, not drawn.
    int slot = kNoSlot;
    const std::uint16_t bit = GetPortBit(request.port, slot);
    void* item = request.iterator->Current();
    while (!IsAbortRequested() && item != nullptr) {
        auto* drawn = static_cast<tItem*>(item);
        if ((drawn->GetPortMask() & bit) != 0) {
            drawn->Draw(*request.port, false, request.rect);
        }
        // An item during whose drawing a writer raised the flag stays the
        // current one and is drawn again when the request resumes.
        if (!IsAbortRequested()) {
            item = request.iterator->Advance();
            ++request.drawnCount;
        }
    }
    if (port) {
        port->EndDraw();
    }
    if (item == nullptr) {
        notifiers.PostPending(request.port, 1);
        return;
    }
    // Interrupted: the rest goes to the back of the queue, starting at the
    // item not yet drawn, and stays open for its port.
    std::unique_ptr<tIndexQuery> rest = request.iterator->GetQuery();
    if (!rest->Equals(*request.query)) {
        request.drawnCount = 0;
    }
    request.query = std::move(rest);
    request.iterator.reset();
    ++request.requeueCount;
    const tPortView* key = request.port;
    m_queue.push_back(std::move(request));
    notifiers.ClearPending(key, 1);
    notifiers.BeginDraw(key, tPortNotifier::kCountOnly);
}
