#pragma once

#include <QtGlobal>

#include <cstdint>

class QObject;

namespace plat {

/// A window known by number, so that a thread that does not own it can
/// name it safely: the number of a closed window is never reused and
/// resolves to nothing. 0 names no window.
enum class HWND : std::uintptr_t
{
};

inline constexpr HWND kNoWindow{};

/// Gives the window a new number. User-interface thread.
[[nodiscard]] HWND RegisterWindow(QObject* window);
/// The number no longer resolves; once this returns, no post through it
/// reaches the window. Called before the window goes. User-interface thread.
void UnregisterWindow(HWND window);
/// The window of a number, or null. User-interface thread.
[[nodiscard]] QObject* WindowFromHandle(HWND window);

/// Posts a message to the window of the number; callable from any thread.
/// The number is resolved under the registry's lock and the message queued
/// before the lock is released, so a window that is closing either gets it
/// queued before it goes (and Qt drops it with the window) or is not found.
/// False, with the message dropped, for a closed or unknown window.
bool PostMessage(HWND window, unsigned message, quintptr wParam = 0, qintptr lParam = 0);

/// A window's number for the life of this object: registers in the
/// constructor, unregisters in the destructor.
class WindowRegistration
{
public:
    explicit WindowRegistration(QObject* window)
        : m_handle(RegisterWindow(window))
    {}
    ~WindowRegistration() { UnregisterWindow(m_handle); }
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;

    [[nodiscard]] HWND Handle() const { return m_handle; }

private:
    HWND m_handle;
};

}  // namespace plat
