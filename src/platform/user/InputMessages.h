#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <optional>

class QEnterEvent;
class QKeyEvent;
class QMouseEvent;
class QPoint;
class QWheelEvent;

namespace plat {

// Pointer, wheel and key messages, with the numbers and flags the map tools
// and views were written against.
inline constexpr unsigned WM_SETCURSOR = 0x0020;
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;
inline constexpr unsigned WM_MBUTTONUP = 0x0208;
inline constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
inline constexpr unsigned WM_MOUSEWHEEL = 0x020A;

/// Button and modifier state of a pointer message (its wParam's low word).
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

/// The hit-test code of a set-cursor message over the client area.
inline constexpr unsigned HTCLIENT = 1;

/// One step of a mouse wheel.
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys.
inline constexpr unsigned VK_BACK = 0x08;
inline constexpr unsigned VK_TAB = 0x09;
inline constexpr unsigned VK_RETURN = 0x0D;
inline constexpr unsigned VK_SHIFT = 0x10;
inline constexpr unsigned VK_CONTROL = 0x11;
inline constexpr unsigned VK_MENU = 0x12;
inline constexpr unsigned VK_ESCAPE = 0x1B;
inline constexpr unsigned VK_SPACE = 0x20;
inline constexpr unsigned VK_PRIOR = 0x21;
inline constexpr unsigned VK_NEXT = 0x22;
inline constexpr unsigned VK_END = 0x23;
inline constexpr unsigned VK_HOME = 0x24;
inline constexpr unsigned VK_LEFT = 0x25;
inline constexpr unsigned VK_UP = 0x26;
inline constexpr unsigned VK_RIGHT = 0x27;
inline constexpr unsigned VK_DOWN = 0x28;
inline constexpr unsigned VK_INSERT = 0x2D;
inline constexpr unsigned VK_DELETE = 0x2E;
inline constexpr unsigned VK_ADD = 0x6B;
inline constexpr unsigned VK_SUBTRACT = 0x6D;
inline constexpr unsigned VK_F1 = 0x70;

/// A window message made from an input event.
struct InputMessage
{
    unsigned message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

/// The point of a pointer message's lParam: x in the low word, y in the
/// high word, each a signed 16-bit value.
[[nodiscard]] qintptr MakePointParam(int x, int y);
[[nodiscard]] int PointParamX(qintptr lParam);
[[nodiscard]] int PointParamY(qintptr lParam);
/// The wheel delta of a wheel message (its wParam's signed high word).
[[nodiscard]] int WheelDelta(quintptr wParam);

/// The virtual key of a Qt key; 0 for keys without one.
[[nodiscard]] unsigned VirtualKeyFromQt(int key);

/// Turns Qt's input events into the messages a window of the program
/// handles, once for every window: button messages with their MK_ flags
/// and client point, double-clicks, moves, wheel steps with the screen
/// point, key messages with virtual key, repeat count and key flags. One
/// per window, since it keeps the part of a wheel step not yet reached.
class InputTranslator
{
public:
    /// A press, release, double-click or move; none for the buttons beyond
    /// the three (back, forward).
    [[nodiscard]] std::optional<InputMessage> FromMouse(const QMouseEvent& event) const;
    /// A wheel message once the turns summed since the last one reach a
    /// step (a touchpad gives small ones); a larger turn stays one message
    /// with its whole delta. A turn the other way starts the sum anew.
    [[nodiscard]] std::optional<InputMessage> FromWheel(const QWheelEvent& event);
    /// A key press or release; none for keys without a virtual key.
    [[nodiscard]] static std::optional<InputMessage> FromKey(const QKeyEvent& event);
    /// The set-cursor message a window is asked on every move and on enter.
    [[nodiscard]] static InputMessage SetCursorMessage(unsigned mouseMessage);

    /// The MK_ flags of buttons and modifiers.
    [[nodiscard]] static unsigned MouseFlags(Qt::MouseButtons buttons,
                                             Qt::KeyboardModifiers modifiers);

private:
    int m_wheelSum = 0;
};

}  // namespace plat
