/*
 * Runs a virtual body on a std::thread and signals an event when it finishes. The new thread calls
 * ThreadBody, then the Delete hook, which in tWorkerThread sets the stop event, and last marks
 * itself ended.
 */
#include "platform/kernel/WorkerThread.h"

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
            // Set after Delete, so a started tWorkerThread that reports its end has already tried
            // to set its stop event.
            const std::scoped_lock lock(m_endMutex);
            m_ended = true;
        });
    } catch (const std::system_error&) {
        // No thread could be made: the caller may try again.
        return false;
    }
    // Stays true after Join, so one object never runs a second thread.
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
