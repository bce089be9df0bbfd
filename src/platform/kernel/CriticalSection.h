#pragma once

#include <mutex>

namespace plat {

/// A recursive lock whose holder may enter it again; only the outermost
/// Leave releases it. For locks that are taken and given up in different
/// calls (a display list's Lock and Unlock); everything else takes it
/// through a scope lock, as it also offers lock and unlock.
class CriticalSection
{
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace plat
