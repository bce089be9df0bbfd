/*
 * Translates Qt mouse, wheel and key events into message number, wParam and lParam, and unpacks
 * the packed words again. Mouse and wheel events share the flag and point packing, while keys go
 * through the virtual key lookup; an event that has no message yields an empty optional. Only the
 * wheel path keeps state, the running sum in m_wheelSum, so one window's wheel events must pass
 * through the same translator in order.
 */
#include "platform/user/InputMessages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace plat {

qintptr MakePointParam(int x, int y)
{
    // The 16-bit casts stop a negative x from spreading its sign bits over y: (-1, 2) packs to
    // 0x0002FFFF. Coordinates outside -32768 to 32767 wrap.
    const auto low = static_cast<std::uint16_t>(static_cast<std::int16_t>(x));
    const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(y));
    return static_cast<qintptr>((static_cast<std::uint32_t>(high) << 16U) | low);
}

int PointParamX(qintptr lParam)
{
    // The signed cast restores the sign, so a low word of 0xFFFF reads as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lParam & 0xFFFF));
}

int PointParamY(qintptr lParam)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((lParam >> 16) & 0xFFFF));
}

int WheelDelta(quintptr wParam)
{
    // A high word of 0xFF88 reads as -120, one step backwards.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((wParam >> 16U) & 0xFFFFU));
}

unsigned VirtualKeyFromQt(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<unsigned>(key);  // the same numbers
    }
    // The function keys are consecutive on both sides, so the offset carries over: F5 gives 0x70 +
    // 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    }
    // Return and Enter share one virtual key, so a receiver cannot tell them apart.
    static constexpr std::array<std::pair<int, unsigned>, 20> kKeys{{
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Plus, VK_ADD},
    }};
    for (const auto& [qt, vk] : kKeys) {
        if (qt == key) {
            return vk;
        }
    }
    // Minus is the last key looked for; 0 means no virtual key, and FromKey drops such an event.
    return key == Qt::Key_Minus ? VK_SUBTRACT : 0;
}

unsigned InputTranslator::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons.testFlag(Qt::LeftButton)) {
        flags |= MK_LBUTTON;
    }
    if (buttons.testFlag(Qt::RightButton)) {
        flags |= MK_RBUTTON;
    }
    if (buttons.testFlag(Qt::MiddleButton)) {
        flags |= MK_MBUTTON;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        flags |= MK_SHIFT;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        flags |= MK_CONTROL;
    }
    return flags;
}

std::optional<InputMessage> InputTranslator::FromMouse(const QMouseEvent& event) const
{
    // Base messages of the three buttons: down, up and double-click follow.
    unsigned base = 0;
    switch (event.button()) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        break;
    }
    unsigned message = 0;
    switch (event.type()) {
    case QEvent::MouseMove:
        message = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
        message = base;
        break;
    case QEvent::MouseButtonRelease:
        // Relies on the order of the WM_ numbers: left down 0x0201, up 0x0202, double-click
        // 0x0203. Without the zero test, the release of an unsupported button would become message
        // 1.
        message = base == 0 ? 0 : base + 1;
        break;
    case QEvent::MouseButtonDblClick:
        message = base == 0 ? 0 : base + 2;
        break;
    default:
        break;
    }
    if (message == 0) {
        return std::nullopt;
    }
    // The buttons held after the event, as the message's flags say.
    const QPoint point = event.position().toPoint();
    // On a release the flags no longer include the button that went up, since Qt's buttons()
    // leaves it out.
    return InputMessage{message, MouseFlags(event.buttons(), event.modifiers()),
                        MakePointParam(point.x(), point.y())};
}

std::optional<InputMessage> InputTranslator::FromWheel(const QWheelEvent& event)
{
    // Only vertical turns count; a purely horizontal one leaves the sum as it was.
    const int delta = event.angleDelta().y();
    if (delta == 0) {
        return std::nullopt;
    }
    // After a sum of 90, a turn of -30 leaves -30, not 60, so a reversal is not first used up by
    // the old direction.
    if ((m_wheelSum > 0 && delta < 0) || (m_wheelSum < 0 && delta > 0)) {
        m_wheelSum = 0;
    }
    m_wheelSum += delta;
    if (std::abs(m_wheelSum) < WHEEL_DELTA) {
        return std::nullopt;
    }
    // The whole sum is sent and nothing is carried over: three turns of 50 give one message of 150
    // on the third, and the next starts from 0.
    const int sum = std::exchange(m_wheelSum, 0);
    const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(sum));
    const quintptr wParam =
        (static_cast<quintptr>(high) << 16U) | MouseFlags(event.buttons(), event.modifiers());
    const QPoint screen = event.globalPosition().toPoint();
    return InputMessage{WM_MOUSEWHEEL, wParam, MakePointParam(screen.x(), screen.y())};
}

std::optional<InputMessage> InputTranslator::FromKey(const QKeyEvent& event)
{
    const unsigned key = VirtualKeyFromQt(event.key());
    if (key == 0 || (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease)) {
        return std::nullopt;
    }
    // lParam: the repeat count in the low word; bit 30 the key was down
    // before (an auto-repeat, and every release); bit 31 a release.
    const bool press = event.type() == QEvent::KeyPress;
    // The count is at least 1. A first press gives 0x00000001, an auto-repeated one 0x40000001 and
    // a release 0xC0000001.
    std::uint32_t lParam = std::max(1, event.count()) & 0xFFFF;
    if (!press || event.isAutoRepeat()) {
        lParam |= 1U << 30U;
    }
    if (!press) {
        lParam |= 1U << 31U;
    }
    return InputMessage{press ? WM_KEYDOWN : WM_KEYUP, key, static_cast<qintptr>(lParam)};
}

InputMessage InputTranslator::SetCursorMessage(unsigned mouseMessage)
{
    // The mouse message goes in the high word and the hit-test code in the low: a move, 0x0200,
    // gives 0x02000001.
    return InputMessage{
        WM_SETCURSOR, 0,
        static_cast<qintptr>((static_cast<std::uint32_t>(mouseMessage) << 16U) | HTCLIENT)};
}

}  // namespace plat
