#include "platform/kernel/Mutex.h"

#include "platform/kernel/Event.h"

#include <chrono>

bool tMutex::Create()
{
    m_created = true;
    return true;
}

std::uint32_t tMutex::Wait(std::uint32_t timeoutMs)
{
    if (!m_created) {
        return plat::WAIT_FAILED;
    }
    bool taken = false;
    if (timeoutMs == plat::INFINITE) {
        m_mutex.lock();  // NOLINT: given back by Release, on this thread
        taken = true;
    } else if (timeoutMs == 0) {
        taken = m_mutex.try_lock();  // NOLINT: given back by Release, on this thread
    } else {
        taken = m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
    }
    if (!taken) {
        return plat::WAIT_TIMEOUT;
    }
    m_free.store(false);
    const std::scoped_lock lock(m_ownerMutex);
    m_owner = std::this_thread::get_id();
    return plat::WAIT_OBJECT_0;
}

bool tMutex::Release()
{
    {
        const std::scoped_lock lock(m_ownerMutex);
        if (m_free.load() || m_owner != std::this_thread::get_id()) {
            return false;
        }
        m_owner = {};
    }
    m_free.store(true);
    m_mutex.unlock();  // NOLINT: taken by Wait on this thread
    return true;
}

std::thread::id tMutex::GetOwner() const
{
    const std::scoped_lock lock(m_ownerMutex);
    return m_owner;
}
