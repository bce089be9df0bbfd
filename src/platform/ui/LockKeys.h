#pragma once

#include <optional>

namespace plat::ui {

/// The state of the keyboard's lock keys.
struct LockKeys
{
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

/// The lock keys as the window system tells them: on X11 the keyboard
/// extension's named indicators ("Caps Lock", "Num Lock", "Scroll Lock") of
/// the core keyboard. Unset where the window system does not tell them
/// (Wayland, offscreen) or the program was built without the extension.
/// User-interface thread.
[[nodiscard]] std::optional<LockKeys> QueryLockKeys();

}  // namespace plat::ui
