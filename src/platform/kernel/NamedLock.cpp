#include "platform/kernel/NamedLock.h"

#include "platform/kernel/RuntimeFolder.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace plat {

/// The state of one lock name in this process: the owning thread and its
/// count, and the lock file's descriptor, locked while the count is above 0.
struct NamedLock::tShared
{
    QString path;
    std::mutex mutex;
    std::condition_variable freed;
    std::thread::id owner;  // guarded by mutex
    int count = 0;          // guarded by mutex
    int fd = -1;            // opened once under mutex, then only read
    int openError = 0;      // guarded by mutex

    ~tShared()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    /// The file, opened once; -1 with openError set when it cannot be.
    int File()
    {
        if (fd < 0 && !path.isEmpty()) {
            fd = OpenPrivateLockFile(path, &openError);
        }
        return fd;
    }

    /// flock retried on EINTR; 0 or the errno value.
    static int Flock(int file, int operation)
    {
        while (::flock(file, operation) != 0) {
            if (errno != EINTR) {
                return errno;
            }
        }
        return 0;
    }
};

namespace {

std::shared_ptr<NamedLock::tShared> SharedFor(const QString& name)
{
    static std::mutex tableMutex;
    static std::map<QString, std::weak_ptr<NamedLock::tShared>> table;
    const std::lock_guard<std::mutex> hold(tableMutex);
    std::shared_ptr<NamedLock::tShared> shared = table[name].lock();
    if (!shared) {
        shared = std::make_shared<NamedLock::tShared>();
        const QString folder = PrivateRuntimeFolder();
        if (!folder.isEmpty()) {
            shared->path = folder + u'/' + LockFileBaseName(name) + QStringLiteral(".lock");
        }
        table[name] = shared;
    }
    return shared;
}

}  // namespace

NamedLock::NamedLock(const QString& name)
    : m_shared(SharedFor(name))
{}

NamedLock::~NamedLock()
{
    while (m_taken > 0 && Unlock()) {
    }
}

bool NamedLock::Lock()
{
    tShared& s = *m_shared;
    std::unique_lock<std::mutex> hold(s.mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (s.count > 0 && s.owner == self) {
        ++s.count;
        ++m_taken;
        return true;
    }
    s.freed.wait(hold, [&] { return s.count == 0; });
    s.owner = self;
    s.count = 1;
    ++m_taken;
    const int file = s.File();
    if (file < 0) {
        m_lastError = s.path.isEmpty() ? ENOENT : s.openError;
        return false;
    }
    // The lock is this thread's within the process now: other threads wait
    // on the condition (or are refused) while this one waits for other
    // processes, without the state's mutex.
    hold.unlock();
    const int error = tShared::Flock(file, LOCK_EX);
    if (error != 0) {
        m_lastError = error;
        return false;
    }
    return true;
}

bool NamedLock::TryLock()
{
    tShared& s = *m_shared;
    const std::lock_guard<std::mutex> hold(s.mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (s.count > 0) {
        if (s.owner != self) {
            m_lastError = EWOULDBLOCK;
            return false;
        }
        ++s.count;
        ++m_taken;
        return true;
    }
    const int file = s.File();
    if (file >= 0) {
        const int error = tShared::Flock(file, LOCK_EX | LOCK_NB);
        if (error == EWOULDBLOCK) {
            m_lastError = error;
            return false;
        }
        m_lastError = error;
    } else {
        m_lastError = s.path.isEmpty() ? ENOENT : s.openError;
    }
    s.owner = self;
    s.count = 1;
    ++m_taken;
    return m_lastError == 0;
}

bool NamedLock::Unlock()
{
    tShared& s = *m_shared;
    {
        const std::lock_guard<std::mutex> hold(s.mutex);
        if (s.count == 0 || s.owner != std::this_thread::get_id() || m_taken == 0) {
            return false;
        }
        --m_taken;
        if (--s.count > 0) {
            return true;
        }
        s.owner = {};
        if (s.fd >= 0) {
            static_cast<void>(tShared::Flock(s.fd, LOCK_UN));  // closing would free it too
        }
    }
    s.freed.notify_one();
    return true;
}

QString NamedLock::GetPath() const
{
    return m_shared->path;
}

}  // namespace plat
