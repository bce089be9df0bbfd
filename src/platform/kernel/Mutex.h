#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

/// A mutex that knows its owner: only the thread that took it can give it
/// back. Nothing works before Create.
class tMutex
{
public:
    tMutex() = default;
    virtual ~tMutex() = default;
    tMutex(const tMutex&) = delete;
    tMutex& operator=(const tMutex&) = delete;

    /// Makes the mutex, free.
    [[nodiscard]] bool Create();
    /// Takes the mutex within the time-out: WAIT_OBJECT_0 (the caller owns
    /// it), WAIT_TIMEOUT, or WAIT_FAILED before Create. The wait runs no
    /// events: the user-interface thread takes it only with a time-out of 0.
    std::uint32_t Wait(std::uint32_t timeoutMs);
    /// Gives the mutex back; false, with the mutex still held, when the
    /// caller is not its owner.
    bool Release();

    [[nodiscard]] bool IsFree() const { return m_free.load(); }
    [[nodiscard]] std::thread::id GetOwner() const;

private:
    bool m_created = false;
    std::timed_mutex m_mutex;
    std::atomic<bool> m_free{true};
    mutable std::mutex m_ownerMutex;
    std::thread::id m_owner;  // guarded by m_ownerMutex
};
