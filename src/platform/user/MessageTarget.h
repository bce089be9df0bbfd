#pragma once

#include <QObject>

#include <functional>

namespace plat {

/// A receiver of window messages that hands each one to a function, on the
/// thread the target lives in. For objects that are not windows but receive
/// posted messages (a registered broadcast, a worker's wake-up message).
class MessageTarget : public QObject
{
public:
    /// Gets (message, wParam, lParam) and answers the result of a sent message.
    using Handler = std::function<qintptr(unsigned, quintptr, qintptr)>;

    explicit MessageTarget(Handler handler, QObject* parent = nullptr);

    bool event(QEvent* event) override;

    /// Marks the target as one whose posted messages a progress dialog's
    /// hold lets through: a question that a worker asks while the user
    /// waits for that worker (a password for a map service) cannot wait for
    /// the end of the work.
    void SetNeverHeld(bool neverHeld);
    [[nodiscard]] static bool IsNeverHeld(const QObject* receiver);

private:
    Handler m_handler;
};

}  // namespace plat
