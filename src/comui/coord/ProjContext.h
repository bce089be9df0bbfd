#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

struct pj_ctx;
struct PJconsts;

/// A counted reference to one PROJ object. The object lives as long as a
/// handle to it does, whoever else drops theirs (the per-thread cache
/// included). It belongs to the context of the thread that made it and may
/// only be used on that thread (CtProjContext::Owns); a handle may be
/// dropped on any thread.
using ProjHandle = std::shared_ptr<PJconsts>;

/// The PROJ context of the calling thread and the PROJ objects made in it.
///
/// PROJ contexts and the objects made in them must not be used by two
/// threads at once, so every thread gets its own context (made on first use)
/// and its own cache of transformation objects, keyed by a number that names
/// what the object does. The cache hands out handles: when it is full it
/// lets go of its own references, and an object stays alive while a
/// converter still holds it.
///
/// An object dropped on another thread than its own is destroyed by its own
/// thread the next time that thread asks for an object here, or at once when
/// that thread has ended. The context itself goes with its thread's cache
/// and its last handle, whichever is later.
class CtProjContext
{
public:
    /// The context of the calling thread.
    [[nodiscard]] static CtProjContext& ForThisThread();

    CtProjContext(const CtProjContext&) = delete;
    CtProjContext& operator=(const CtProjContext&) = delete;
    ~CtProjContext();

    [[nodiscard]] pj_ctx* Get() const;

    /// The object cached under `key`, made by `make(context, argument)` on
    /// first use. A failed make (null) is remembered too, so it is not tried
    /// again and again.
    template <typename Make, typename Argument>
    [[nodiscard]] ProjHandle Operation(std::uint64_t key, Make make, const Argument& argument)
    {
        DestroyDropped();
        if (const auto found = m_operations.find(key); found != m_operations.end()) {
            return found->second;
        }
        return Store(key, Adopt(make(Get(), argument)));
    }

    /// A handle that destroys an object of this context when the last copy
    /// goes (null for null).
    [[nodiscard]] ProjHandle Adopt(PJconsts* object) const;

    /// The handle's object was made in this context, so this thread may use
    /// it.
    [[nodiscard]] bool Owns(const ProjHandle& handle) const;

    /// Objects of this context that are alive (cached or held), for tests.
    [[nodiscard]] std::size_t GetLiveCount() const;

private:
    struct Core;
    struct Deleter;

    CtProjContext();
    ProjHandle Store(std::uint64_t key, ProjHandle operation);
    /// Destroys the objects that other threads have dropped.
    void DestroyDropped();

    std::shared_ptr<Core> m_core;
    std::unordered_map<std::uint64_t, ProjHandle> m_operations;
};
