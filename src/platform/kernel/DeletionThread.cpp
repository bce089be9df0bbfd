#include "platform/kernel/DeletionThread.h"

#include "platform/kernel/WorkerThread.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace plat {
namespace {

class tDeletionThread final : public tThread
{
public:
    /// False once the program is exiting or the thread could not start:
    /// the caller then deletes the disposal itself.
    bool Hand(std::unique_ptr<tDisposal>& disposal)
    {
        {
            const std::scoped_lock lock(m_mutex);
            if (m_closed) {
                return false;
            }
            if (!m_running) {
                if (!Start()) {
                    m_closed = true;
                    return false;
                }
                m_running = true;
            }
            m_waiting.push_back(std::move(disposal));
            ++m_handed;
        }
        m_changed.notify_all();
        return true;
    }

    void WaitForDeleted()
    {
        std::unique_lock lock(m_mutex);
        const unsigned long long handed = m_handed;
        m_changed.wait(lock, [&] { return m_deleted >= handed; });
    }

    /// At exit: deletes what waits, then ends the thread.
    void Close()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        Join();
    }

protected:
    void ThreadBody() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_closed; });
            if (m_waiting.empty()) {
                return;  // closed, nothing left
            }
            std::unique_ptr<tDisposal> next = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            next.reset();
            lock.lock();
            ++m_deleted;
            m_changed.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<tDisposal>> m_waiting;  // guarded by m_mutex
    unsigned long long m_handed = 0;                   // guarded by m_mutex
    unsigned long long m_deleted = 0;                  // guarded by m_mutex
    bool m_closed = false;                             // guarded by m_mutex
    bool m_running = false;                            // guarded by m_mutex
};

/// Made on first use and never deleted, so that a hand-over during the
/// program's exit finds it; its thread is ended by an exit handler, after
/// everything handed before has been deleted.
tDeletionThread& DeletionThread()
{
    static tDeletionThread* const thread = [] {
        auto* made =
            new tDeletionThread;  // NOLINT(cppcoreguidelines-owning-memory): lives until exit
        (void)std::atexit([] { DeletionThread().Close(); });
        return made;
    }();
    return *thread;
}

}  // namespace

void DeleteOnDeletionThread(std::unique_ptr<tDisposal> disposal)
{
    if (disposal && !DeletionThread().Hand(disposal)) {
        disposal.reset();
    }
}

void WaitForDeletions()
{
    DeletionThread().WaitForDeleted();
}

}  // namespace plat
