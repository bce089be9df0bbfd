#pragma once

#include <QString>

struct flock;

namespace plat {

/// fcntl for the open-file-description record locks (F_OFD_SETLK,
/// F_OFD_SETLKW, F_OFD_GETLK) of the share modes and the settings store,
/// retried on EINTR. Goes through a replaceable function, so that a test can
/// stand in for a file system without lock support.
[[nodiscard]] int LockControl(int fd, int command, struct flock* lock);

using LockControlFunction = int (*)(int fd, int command, struct flock* lock);

/// Replaces the function behind LockControl while it lives (null: the
/// system's) and puts back the one it replaced when it ends; the warning
/// below may then come again. For tests.
class LockControlScope
{
public:
    explicit LockControlScope(LockControlFunction function);
    ~LockControlScope();

    LockControlScope(const LockControlScope&) = delete;
    LockControlScope& operator=(const LockControlScope&) = delete;

private:
    LockControlFunction m_previous;
};

/// True for the errors of a file system that keeps no locks (some network
/// and FUSE file systems): ENOLCK and EOPNOTSUPP.
[[nodiscard]] bool IsLockingUnsupported(int error);

/// Says once per process, on standard error, that files on such a file
/// system are opened without their locks being kept; `path` names the first
/// one met. Answers true when this call said it.
bool WarnLockingUnsupported(const QString& path);

}  // namespace plat
