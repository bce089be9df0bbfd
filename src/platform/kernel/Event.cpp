/*
 * Lets threads wait for a flag that other threads set, using one mutex and one condition variable.
 * Set and Reset change the flag under the mutex and note the calling thread; Wait sleeps until the
 * flag is up and, for auto reset, takes it down again. The signal is a flag and not a count, so
 * two calls of Set before an auto-reset Wait release one waiter.
 */
#include "platform/kernel/Event.h"

#include <chrono>

bool tEvent::Create(bool autoReset, bool initiallyReset)
{
    const std::scoped_lock lock(m_mutex);
    m_created = true;
    m_autoReset = autoReset;
    m_signalled = !initiallyReset;
    m_markedNotSignalled = false;
    m_lastSetter = {};
    m_lastResetter = {};
    return true;
}

bool tEvent::Set()
{
    {
        const std::scoped_lock lock(m_mutex);
        if (!m_created) {
            return false;
        }
        m_signalled = true;
        m_lastSetter = std::this_thread::get_id();
        m_markedNotSignalled = m_autoReset;
    }
    if (m_autoReset) {
        m_changed.notify_one();
    } else {
        m_changed.notify_all();
    }
    return true;
}

bool tEvent::Reset()
{
    const std::scoped_lock lock(m_mutex);
    if (!m_created) {
        return false;
    }
    m_signalled = false;
    m_lastResetter = std::this_thread::get_id();
    m_markedNotSignalled = true;
    return true;
}

std::uint32_t tEvent::Wait(std::uint32_t timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (!m_created) {
        return plat::WAIT_FAILED;
    }
    // Tested before sleeping and after each wake-up, so an earlier Set is not missed and a
    // spurious wake-up does not end the wait.
    const auto signalled = [this] {
        return m_signalled;
    };
    if (timeoutMs == plat::INFINITE) {
        m_changed.wait(lock, signalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled)) {
        return plat::WAIT_TIMEOUT;
    }
    // The mutex is still held here, so no second waiter can take the same signal.
    if (m_autoReset) {
        m_signalled = false;
    }
    return plat::WAIT_OBJECT_0;
}

bool tEvent::IsCreated() const
{
    const std::scoped_lock lock(m_mutex);
    return m_created;
}

bool tEvent::IsAutoReset() const
{
    const std::scoped_lock lock(m_mutex);
    return m_autoReset;
}

bool tEvent::IsMarkedNotSignalled() const
{
    const std::scoped_lock lock(m_mutex);
    return m_markedNotSignalled;
}

std::thread::id tEvent::GetLastSetter() const
{
    const std::scoped_lock lock(m_mutex);
    return m_lastSetter;
}

std::thread::id tEvent::GetLastResetter() const
{
    const std::scoped_lock lock(m_mutex);
    return m_lastResetter;
}
