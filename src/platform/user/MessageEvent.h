#pragma once

#include <QEvent>
#include <QtGlobal>

#include <atomic>

namespace plat {

/// A request to close the window, as the user's close would.
inline constexpr unsigned WM_CLOSE = 0x0010;
/// A command: wParam's low word is the command or control id (IDCANCEL for
/// Cancel), its high word the notification; lParam the control or 0.
inline constexpr unsigned WM_COMMAND = 0x0111;
/// A tick of a window's timer; wParam is the timer's id.
inline constexpr unsigned WM_TIMER = 0x0113;
/// First message number that a program may use for its own messages.
inline constexpr unsigned WM_USER = 0x0400;

/// A window message: an id and two parameters, delivered by the event loop of
/// the thread the receiver lives in (PostMessage) or at once (SendMessage).
/// A receiver handles it in its event() override, or is a MessageTarget.
class MessageEvent : public QEvent
{
public:
    /// The Qt event type of every window message.
    static QEvent::Type Type();

    MessageEvent(unsigned message, quintptr wParam, qintptr lParam, bool posted = false)
        : QEvent(Type())
        , m_message(message)
        , m_wParam(wParam)
        , m_lParam(lParam)
        , m_posted(posted)
    {}
    ~MessageEvent() override { Receive(); }
    MessageEvent(const MessageEvent&) = delete;
    MessageEvent& operator=(const MessageEvent&) = delete;

    /// The poster is done with the event: called once it is filled, before
    /// it goes into the queue of another thread.
    void HandOver() { m_handedOver.store(true, std::memory_order_release); }

    /// True for a message that came through the queue (PostMessage), false
    /// for a direct send.
    [[nodiscard]] bool IsPosted() const { return Receive().m_posted; }

    [[nodiscard]] unsigned Message() const { return Receive().m_message; }
    [[nodiscard]] quintptr WParam() const { return Receive().m_wParam; }
    [[nodiscard]] qintptr LParam() const { return Receive().m_lParam; }

    /// The answer of a sent message; a posted message's answer is dropped.
    [[nodiscard]] qintptr Result() const { return Receive().m_result; }
    void SetResult(qintptr result)
    {
        (void)Receive();
        m_result = result;
    }

private:
    /// The queue between the threads orders the poster's writes before the
    /// receiver's reads, but through a lock that race checkers cannot see;
    /// this pair states the order to them. Costs one atomic load.
    const MessageEvent& Receive() const
    {
        (void)m_handedOver.load(std::memory_order_acquire);
        return *this;
    }

    unsigned m_message;
    quintptr m_wParam;
    qintptr m_lParam;
    bool m_posted;
    qintptr m_result = 0;
    std::atomic<bool> m_handedOver{false};
};

}  // namespace plat
