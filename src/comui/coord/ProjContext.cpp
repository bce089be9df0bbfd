#include "comui/coord/ProjContext.h"

#include <proj.h>

namespace {

// Beyond this many cached objects the cache starts again empty. Equal
// systems share their objects, so this is about thirty different systems at
// once in one thread (each has two); an object may hold a megabyte.
constexpr std::size_t kMaxCached = 64;

}  // namespace

CtProjContext& CtProjContext::ForThisThread()
{
    thread_local CtProjContext context;
    return context;
}

CtProjContext::CtProjContext()
    : m_context(proj_context_create())
{
    // The program never downloads grids: only the installed PROJ data counts.
    proj_context_set_enable_network(m_context, 0);
    // PROJ logs failed conversions to stderr; the callers report them.
    proj_log_level(m_context, PJ_LOG_NONE);
}

CtProjContext::~CtProjContext()
{
    for (auto& [key, operation] : m_operations) {
        if (operation != nullptr) {
            proj_destroy(operation);
        }
    }
    m_operations.clear();
    proj_context_destroy(m_context);
}

PJ* CtProjContext::Store(std::uint64_t key, PJ* operation)
{
    if (m_operations.size() >= kMaxCached) {
        for (auto& [oldKey, old] : m_operations) {
            if (old != nullptr) {
                proj_destroy(old);
            }
        }
        m_operations.clear();
    }
    m_operations.emplace(key, operation);
    return operation;
}
