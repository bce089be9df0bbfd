#include "platform/kernel/WorkerThread.h"

#include "platform/kernel/Thread.h"

#include <chrono>
#include <system_error>

tThread::~tThread()
{
    Join();
}

bool tThread::Start()
{
    if (m_started) {
        return false;
    }
    try {
        m_thread = std::thread([this] {
            ThreadBody();
            Delete();
            {
                const std::scoped_lock lock(m_endMutex);
                m_ended = true;
            }
            m_endChanged.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread could be made: the caller may try again.
        return false;
    }
    m_started = true;
    return true;
}

void tThread::Join()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool tThread::HasEnded() const
{
    if (!m_started) {
        return true;
    }
    const std::scoped_lock lock(m_endMutex);
    return m_ended;
}

std::uint32_t tThread::WaitForEnd(std::uint32_t timeoutMs) const
{
    if (plat::IsUiThread()) {
        return plat::WaitProcessingEvents([this] { return HasEnded(); },
                                          std::chrono::milliseconds(timeoutMs))
                   ? plat::WAIT_OBJECT_0
                   : plat::WAIT_TIMEOUT;
    }
    if (!m_started) {
        return plat::WAIT_OBJECT_0;
    }
    std::unique_lock lock(m_endMutex);
    const bool ended = timeoutMs == plat::INFINITE
                           ? (m_endChanged.wait(lock, [this] { return m_ended; }), true)
                           : m_endChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                   [this] { return m_ended; });
    return ended ? plat::WAIT_OBJECT_0 : plat::WAIT_TIMEOUT;
}

tWorkerThread::tWorkerThread(tEvent* stopEvent)
    : m_stopEvent(stopEvent)
    , m_borrowed(stopEvent != nullptr)
{
    if (m_stopEvent == nullptr) {
        m_ownEvent = std::make_unique<tEvent>();
        (void)m_ownEvent->Create(false, true);
        m_stopEvent = m_ownEvent.get();
    }
}

bool tWorkerThread::SignalStop()
{
    return m_stopEvent->Set();
}

void tWorkerThread::Delete()
{
    (void)m_stopEvent->Set();
    SetPriorityAboveNormal();
}

std::uint32_t WaitWithMessagePump(const tThread& thread, std::uint32_t timeoutMs)
{
    return thread.WaitForEnd(timeoutMs);
}

std::uint32_t WaitWithMessagePump(tEvent& event, std::uint32_t timeoutMs)
{
    if (!plat::IsUiThread()) {
        return event.Wait(timeoutMs);
    }
    return plat::WaitProcessingEvents([&event] { return event.Wait(0) == plat::WAIT_OBJECT_0; },
                                      std::chrono::milliseconds(timeoutMs))
               ? plat::WAIT_OBJECT_0
               : plat::WAIT_TIMEOUT;
}
