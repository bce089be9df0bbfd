/*
 * Sends lock calls through one process-wide function pointer, which LockControlScope swaps for its
 * lifetime, and limits the warning about missing lock support to one per process or scope change.
 */
#include "platform/kernel/FileLocks.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>

namespace plat {

namespace {

int SystemLockControl(int fd, int command, struct flock* lock)
{
    return fcntl(fd, command, lock);
}

/// The function behind LockControl; filled only by LockControlScope.
std::atomic<LockControlFunction>& LockControlSlot()
{
    static std::atomic<LockControlFunction> s_lockControl{&SystemLockControl};
    return s_lockControl;
}
std::atomic<bool> s_warned{false};

}  // namespace

int LockControl(int fd, int command, struct flock* lock)
{
    int result = 0;
    do {
        // The function is loaded anew for each retry. A replacement must set errno when it returns
        // nonzero, since a leftover EINTR would repeat the call.
        result = LockControlSlot().load()(fd, command, lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

LockControlScope::LockControlScope(LockControlFunction function)
    : m_previous(LockControlSlot().exchange(function != nullptr ? function : &SystemLockControl))
{
    s_warned = false;
}

// Nested scopes must end in reverse order, as each puts back the function it found.
LockControlScope::~LockControlScope()
{
    s_warned = false;
    LockControlSlot().store(m_previous);
}

bool IsLockingUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP;
}

bool WarnLockingUnsupported(const QString& path)
{
    // The exchange lets just one of several threads arriving together give the warning.
    if (s_warned.exchange(true)) {
        return false;
    }
    qWarning("The file system of \"%s\" keeps no file locks: files on it open without "
             "their share modes, and settings written there at once by two programs may mix.",
             qPrintable(path));
    return true;
}

}  // namespace plat
