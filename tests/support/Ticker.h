#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

#include <chrono>
#include <functional>
#include <utility>

namespace velmor::test {

/// A test's hands on a clock: calls `tick` every `interval` while it lives,
/// until `tick` answers false. A timer of a plain object, not a QTimer: work
/// under a progress window holds the ticks of the program's timers, and a
/// test acts inside such work as a user would.
class tTicker : public QObject
{
public:
    tTicker(std::chrono::milliseconds interval, std::function<bool()> tick)
        : m_tick(std::move(tick))
        , m_timer(startTimer(interval))
    {}

    /// One that the application owns and that deletes itself after its last
    /// tick: for hands that act after the caller has returned.
    static void Start(std::chrono::milliseconds interval, std::function<bool()> tick)
    {
        auto* const ticker = new tTicker(interval, std::move(tick));
        ticker->setParent(QCoreApplication::instance());
        ticker->m_deleteAtEnd = true;
    }

    [[nodiscard]] bool IsActive() const { return m_timer != 0; }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        if (m_timer == 0 || event->timerId() != m_timer) {
            return;
        }
        if (!m_tick()) {
            killTimer(m_timer);
            m_timer = 0;
            if (m_deleteAtEnd) {
                deleteLater();
            }
        }
    }

private:
    std::function<bool()> m_tick;
    int m_timer;
    bool m_deleteAtEnd = false;
};

}  // namespace velmor::test
