#pragma once

#include <cstdint>
#include <unordered_map>

struct pj_ctx;
struct PJconsts;

/// The PROJ context of the calling thread and the PROJ objects made in it.
///
/// PROJ contexts and the objects made in them must not be used by two
/// threads at once, so every thread gets its own context (made on first use,
/// destroyed when the thread ends) and its own cache of transformation
/// objects, keyed by a number that names what the object does. Nothing here
/// is shared between threads; callers never keep the pointers beyond the
/// call that got them.
class CtProjContext
{
public:
    /// The context of the calling thread.
    [[nodiscard]] static CtProjContext& ForThisThread();

    CtProjContext(const CtProjContext&) = delete;
    CtProjContext& operator=(const CtProjContext&) = delete;
    ~CtProjContext();

    [[nodiscard]] pj_ctx* Get() const { return m_context; }

    /// The object cached under `key`, made by `make(context, argument)` on
    /// first use. A failed make (null) is remembered too, so it is not tried
    /// again and again.
    template <typename Make, typename Argument>
    [[nodiscard]] PJconsts* Operation(std::uint64_t key, Make make, const Argument& argument)
    {
        if (const auto found = m_operations.find(key); found != m_operations.end()) {
            return found->second;
        }
        return Store(key, make(m_context, argument));
    }

private:
    CtProjContext();
    PJconsts* Store(std::uint64_t key, PJconsts* operation);

    pj_ctx* m_context = nullptr;
    std::unordered_map<std::uint64_t, PJconsts*> m_operations;
};
