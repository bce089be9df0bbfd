#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace plat {

/// Time-outs in milliseconds; INFINITE waits without a bound.
inline constexpr std::uint32_t INFINITE = 0xFFFFFFFF;
/// Results of a wait.
inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;

}  // namespace plat

/// An event that threads wait on: signalled or not, reset by hand (manual
/// reset) or by the one waiter it releases (auto reset). It also records
/// which thread last set and last reset it, for inspection. Nothing works
/// before Create: Set and Reset answer false, Wait answers WAIT_FAILED.
///
/// Wait does not dispatch messages: a drawing thread has none of its own,
/// and its posts to windows go through the user-interface thread's queue.
/// The user-interface thread waits for workers through the platform's
/// bounded wait that processes events, never here without a time-out.
class tEvent
{
public:
    tEvent() = default;
    virtual ~tEvent() = default;
    tEvent(const tEvent&) = delete;
    tEvent& operator=(const tEvent&) = delete;

    /// Makes the event: auto reset when `autoReset`, signalled at first
    /// unless `initiallyReset`. Making it again starts it afresh.
    [[nodiscard]] bool Create(bool autoReset, bool initiallyReset);
    /// Signals the event: a manual-reset event releases every waiter and
    /// stays signalled, an auto-reset event releases one waiter.
    bool Set();
    /// Makes the event not signalled.
    bool Reset();
    /// Waits until the event is signalled or `timeoutMs` passed:
    /// WAIT_OBJECT_0 or WAIT_TIMEOUT. An auto-reset event is reset by the
    /// wait it ends.
    std::uint32_t Wait(std::uint32_t timeoutMs = plat::INFINITE);

    [[nodiscard]] bool IsCreated() const;
    [[nodiscard]] bool IsAutoReset() const;
    /// The bookkeeping flag: set by Reset, and by Set on an auto-reset event
    /// (whose signal a waiter takes), cleared by Set on a manual-reset one.
    [[nodiscard]] bool IsMarkedNotSignalled() const;
    [[nodiscard]] std::thread::id GetLastSetter() const;
    [[nodiscard]] std::thread::id GetLastResetter() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_created = false;
    bool m_autoReset = false;
    bool m_signalled = false;
    bool m_markedNotSignalled = false;
    std::thread::id m_lastSetter;
    std::thread::id m_lastResetter;
};
