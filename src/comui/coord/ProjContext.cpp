#include "comui/coord/ProjContext.h"

#include <proj.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Beyond this many cached objects the cache starts again empty. Equal
// systems share their objects, so this is about thirty different systems at
// once in one thread (each has two); an object may hold a megabyte.
constexpr std::size_t kMaxCached = 64;

}  // namespace

/// What the handles of one context share: the PROJ context, and the objects
/// dropped on other threads while the owning thread still runs.
struct CtProjContext::Core
{
    Core()
        : context(proj_context_create())
    {}
    ~Core()
    {
        // The owning thread has ended and no handle is left.
        for (PJ* object : dropped) {
            proj_destroy(object);
        }
        proj_context_destroy(context);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    PJ_CONTEXT* const context;
    const std::thread::id owner = std::this_thread::get_id();
    std::mutex mutex;  // guards the members below
    bool ownerRunning = true;
    std::vector<PJ*> dropped;
    std::size_t live = 0;
};

struct CtProjContext::Deleter
{
    std::shared_ptr<Core> core;

    void operator()(PJ* object) const
    {
        const std::lock_guard lock(core->mutex);
        --core->live;
        // Only the owning thread may touch the context while it runs; after
        // it has ended nobody else uses it, and the mutex keeps droppers on
        // several threads apart.
        if (std::this_thread::get_id() == core->owner || !core->ownerRunning) {
            proj_destroy(object);
        } else {
            core->dropped.push_back(object);
        }
    }
};

CtProjContext& CtProjContext::ForThisThread()
{
    thread_local CtProjContext context;
    return context;
}

CtProjContext::CtProjContext()
    : m_core(std::make_shared<Core>())
{
    // The program never downloads grids: only the installed PROJ data counts.
    proj_context_set_enable_network(m_core->context, 0);
    // PROJ logs failed conversions to stderr; the callers report them.
    proj_log_level(m_core->context, PJ_LOG_NONE);
}

CtProjContext::~CtProjContext()
{
    m_operations.clear();
    const std::lock_guard lock(m_core->mutex);
    for (PJ* object : m_core->dropped) {
        proj_destroy(object);
    }
    m_core->dropped.clear();
    m_core->ownerRunning = false;
}

PJ_CONTEXT* CtProjContext::Get() const
{
    return m_core->context;
}

ProjHandle CtProjContext::Adopt(PJ* object) const
{
    if (object == nullptr) {
        return {};
    }
    {
        const std::lock_guard lock(m_core->mutex);
        ++m_core->live;
    }
    return {object, Deleter{m_core}};
}

bool CtProjContext::Owns(const ProjHandle& handle) const
{
    const auto* deleter = std::get_deleter<Deleter>(handle);
    return deleter != nullptr && deleter->core == m_core;
}

std::size_t CtProjContext::GetLiveCount() const
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->live;
}

void CtProjContext::DestroyDropped()
{
    std::vector<PJ*> dropped;
    {
        const std::lock_guard lock(m_core->mutex);
        dropped.swap(m_core->dropped);
    }
    for (PJ* object : dropped) {
        proj_destroy(object);
    }
}

ProjHandle CtProjContext::Store(std::uint64_t key, ProjHandle operation)
{
    if (m_operations.size() >= kMaxCached) {
        m_operations.clear();
    }
    m_operations.emplace(key, operation);
    return operation;
}
