#pragma once

#include "platform/kernel/Services.h"

namespace plat {

/// What sounds the program's beeps: the window system's bell (installed by
/// the application) or a test's counter. A service (plat::Services).
class BeepHandler
{
public:
    virtual ~BeepHandler() = default;
    /// Sounds the beep of a message-box type (MB_OK, or an MB_ICON value).
    virtual void Beep(unsigned type) = 0;
};

/// The beep of a message-box type through the installed handler; without
/// one, nothing sounds. User-interface thread.
void MessageBeep(unsigned type);

/// Counts beeps instead of sounding them while it lives: for tests.
class BeepRecorder final : public BeepHandler
{
public:
    BeepRecorder() = default;
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    void Beep(unsigned type) override
    {
        ++m_count;
        m_lastType = type;
    }
    [[nodiscard]] int Count() const { return m_count; }
    [[nodiscard]] unsigned LastType() const { return m_lastType; }

private:
    int m_count = 0;
    unsigned m_lastType = 0;
    ServiceScope<BeepHandler> m_scope{*this};
};

}  // namespace plat
