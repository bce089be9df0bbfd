#pragma once

#include <sys/resource.h>

#include <csignal>

namespace velmor::test {

/// While it lives, this process cannot make a file grow past a size: a
/// write past it fails with EFBIG, as a write to a full disk fails with
/// ENOSPC, and the signal such a write raises is ignored. Bytes below the
/// size stay writable.
class tFileSizeLimit
{
public:
    explicit tFileSizeLimit(rlim_t bytes)
    {
        // Past the limit the write fails with EFBIG instead of a signal.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~tFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    tFileSizeLimit(const tFileSizeLimit&) = delete;
    tFileSizeLimit& operator=(const tFileSizeLimit&) = delete;

    [[nodiscard]] bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

}  // namespace velmor::test
