/*
 * One map, guarded by one mutex, links window numbers to their objects. Registering,
 * unregistering, resolving and posting all take that lock, so a post cannot overlap the removal of
 * its window.
 */
#include "platform/user/WindowHandle.h"

#include "platform/user/Messages.h"

#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

struct Registry
{
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, QObject*> windows;
    // Starts at 1 because 0 is kNoWindow, and only counts up, so that an old number cannot name a
    // newer window.
    std::uintptr_t next = 1;
};

Registry& TheRegistry()
{
    static Registry s_registry;
    return s_registry;
}

}  // namespace

HWND RegisterWindow(QObject* window)
{
    if (window == nullptr) {
        return kNoWindow;
    }
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const std::uintptr_t number = registry.next++;
    registry.windows.emplace(number, window);
    return HWND{number};
}

void UnregisterWindow(HWND window)
{
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    // Erasing an absent number does nothing, so kNoWindow from a null window is accepted too.
    registry.windows.erase(static_cast<std::uintptr_t>(window));
}

QObject* WindowFromHandle(HWND window)
{
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto it = registry.windows.find(static_cast<std::uintptr_t>(window));
    // The lock ends with this return and does not keep the window alive for the caller.
    return it == registry.windows.end() ? nullptr : it->second;
}

bool PostMessage(HWND window, unsigned message, quintptr wParam, qintptr lParam)
{
    Registry& registry = TheRegistry();
    const std::scoped_lock lock(registry.mutex);
    const auto it = registry.windows.find(static_cast<std::uintptr_t>(window));
    if (it == registry.windows.end()) {
        return false;
    }
    // Queued while the window cannot go: it unregisters under this lock
    // before it is destroyed.
    return PostMessage(it->second, message, wParam, lParam);
}

}  // namespace plat
