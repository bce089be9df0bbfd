#pragma once

#include <QString>

#include <memory>

namespace plat {

/// A lock shared by every process of this user under one name, as a named
/// mutex is: an exclusive flock on a file named after the lock in the
/// private runtime folder (plat::PrivateRuntimeFolder). The system frees it
/// when its holding process ends, however it ends. Within the process the
/// holder is a thread: every NamedLock of the same name in the process
/// shares one state, and the owning thread may take it again (each take
/// given back once); other threads wait.
///
/// Without a private runtime folder or a lock file the lock still
/// serialises the threads of this process, and Lock and TryLock answer
/// false with LastError set; the caller may go on unprotected between
/// processes.
class NamedLock
{
public:
    explicit NamedLock(const QString& name);
    /// Gives back what this object still holds.
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    /// Waits without a time-out until this thread owns the lock. False when
    /// the lock file could not be used (the threads of this process are
    /// still kept apart; Unlock it all the same).
    bool Lock();
    /// Takes the lock only when no other thread or process holds it. False
    /// when it is held elsewhere (LastError EWOULDBLOCK, nothing to give
    /// back) or the lock file could not be used (as for Lock).
    [[nodiscard]] bool TryLock();
    /// Gives back one take of the calling thread; false, changing nothing,
    /// when the calling thread does not own the lock.
    bool Unlock();

    /// The lock file's path; empty without a private runtime folder.
    [[nodiscard]] QString GetPath() const;
    /// The errno value of the last failure.
    [[nodiscard]] int LastError() const { return m_lastError; }

    struct tShared;

private:
    std::shared_ptr<tShared> m_shared;
    int m_taken = 0;  // takes of this object not yet given back
    int m_lastError = 0;
};

/// Holds a named lock for a scope.
class NamedLockScope
{
public:
    explicit NamedLockScope(NamedLock& lock)
        : m_lock(lock)
    {
        static_cast<void>(m_lock.Lock());  // held for the threads either way
    }
    ~NamedLockScope() { m_lock.Unlock(); }
    NamedLockScope(const NamedLockScope&) = delete;
    NamedLockScope& operator=(const NamedLockScope&) = delete;

private:
    NamedLock& m_lock;
};

}  // namespace plat
