/*
 * Asks the X server, over the connection Qt already holds, which lock indicators of the keyboard
 * are lit. QueryLockKeys needs an X11 connection and the keyboard extension before it can turn the
 * names into atoms and ask for each indicator in turn. An early return without a value means that
 * the state is unknown, not that the keys are off.
 */
#include "platform/ui/LockKeys.h"

#include <QGuiApplication>

#if defined(VELMOR_HAVE_XKB)
#include <xcb/xcb.h>
// The extension's header names a field "explicit", a word of C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_  // NOLINT
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace plat::ui {

#if defined(VELMOR_HAVE_XKB)

namespace {

// xcb hands out replies from malloc and leaves them to the caller, so they are released with free,
// not delete.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }  // NOLINT(*-no-malloc)
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // The argument 1 asks for an existing atom only: a name unknown to the server gives no atom
    // rather than a new one, and IsLit then answers unset.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

/// Whether the named indicator is lit; unset when the keyboard has none of
/// that name.
std::optional<bool> IsLit(xcb_connection_t* connection, xcb_atom_t name)
{
    if (name == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const Reply<xcb_xkb_get_named_indicator_reply_t> reply(xcb_xkb_get_named_indicator_reply(
        connection,
        xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD,
                                    XCB_XKB_LED_CLASS_DFLT_XI_CLASS, XCB_XKB_ID_DFLT_XI_ID, name),
        nullptr));
    if (!reply || reply->found == 0) {
        return std::nullopt;
    }
    return reply->on != 0;
}

}  // namespace

std::optional<LockKeys> QueryLockKeys()
{
    auto* application = qGuiApp;
    auto* x11 = application != nullptr
                    ? application->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    // The server refuses the extension's other requests until the client has announced the version
    // it speaks.
    const Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    if (!use || use->supported == 0) {
        return std::nullopt;
    }
    // The indicators' names, looked up once for the program's connection.
    static const std::array<xcb_atom_t, 3> names = {Atom(connection, "Caps Lock"),
                                                    Atom(connection, "Num Lock"),
                                                    Atom(connection, "Scroll Lock")};
    LockKeys keys;
    // An indicator the keyboard lacks counts as unlit, so a missing Scroll Lock does not hide the
    // state of the other two.
    keys.caps = IsLit(connection, names[0]).value_or(false);
    keys.num = IsLit(connection, names[1]).value_or(false);
    keys.scroll = IsLit(connection, names[2]).value_or(false);
    return keys;
}

#else

std::optional<LockKeys> QueryLockKeys()
{
    return std::nullopt;
}

#endif

}  // namespace plat::ui
