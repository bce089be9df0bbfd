#pragma once

#include <utility>

namespace plat {

/// Fills a hook (a slot that one owner keeps and others fill: a function, a
/// group of functions, a pointer) for as long as the scope lives and puts
/// back what was there when it ends, as ServiceScope does for a service.
/// Scopes of one slot end in the reverse order of their making; the slot
/// must outlive its scopes. While the scope lives, Set replaces the hook's
/// value without losing the value to put back.
template <class T>
class HookScope
{
public:
    HookScope(T& slot, T value)
        : m_slot(slot)
        , m_previous(std::exchange(slot, std::move(value)))
    {}

    ~HookScope() { m_slot = std::move(m_previous); }

    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

    /// The hook's value while the scope lives.
    void Set(T value) { m_slot = std::move(value); }
    [[nodiscard]] T& Get() { return m_slot; }

private:
    T& m_slot;
    T m_previous;
};

}  // namespace plat
