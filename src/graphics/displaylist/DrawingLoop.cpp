#include "graphics/displaylist/DisplayListBase.h"
#include "graphics/paint/PortView.h"

#include <mutex>
#include <utility>

// The drawing loop of a display list, on its drawing thread, and the
// dropping of waiting requests.

void tDisplayListBase::RunDrawingLoop()
{
    // The 53-bit precision of the floating-point unit is the default here;
    // a drawing thread owns no window, so there are no messages to
    // dispatch between items and no batch to flush.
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
        DrawRequest(std::move(request));
    }
}

void tDisplayListBase::DrawRequest(tDrawRequest request)
{
    tPortNotifierMap& notifiers = GetPortNotifiers();
    if (request.query && request.port != nullptr) {
        request.iterator = WalkRequest(*request.query);
    }
    notifiers.EndDraw(request.port, tPortNotifier::kMarkPending);
    if (!request.iterator) {
        // Nothing to draw, but the request was counted open: it is taken
        // and finished, so that the port's window hears the end.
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
    void* item = request.iterator->Current();
    while (!IsAbortRequested() && item != nullptr) {
        DrawRequestItem(request, item);
        // An item during whose drawing a writer raised the flag stays the
        // current one and is drawn again when the request resumes.
        if (!IsAbortRequested()) {
            item = NextRequestItem(request, item);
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

std::unique_ptr<tRangeIterator> tDisplayListBase::WalkRequest(const tIndexQuery& /*query*/)
{
    return nullptr;
}

void tDisplayListBase::DrawRequestItem(const tDrawRequest& /*request*/, void* /*item*/) {}

void* tDisplayListBase::NextRequestItem(const tDrawRequest& request, void* /*drawn*/)
{
    return request.iterator->Advance();
}

void tDisplayListBase::DropRequests(const tPortView* port)
{
    (void)m_workEvent.Reset();
    RaiseAbort();
    const std::scoped_lock lock(m_lock);
    std::deque<tDrawRequest> kept;
    for (tDrawRequest& request : m_queue) {
        if (port != nullptr && request.port != port) {
            kept.push_back(std::move(request));
        }
    }
    m_queue = std::move(kept);
    if (port != nullptr) {
        GetPortNotifiers().CancelPort(port);
    } else {
        GetPortNotifiers().CancelAll();
    }
    ClearAbort();
    (void)m_workEvent.Set();
}
