/*
 * Keeps the time lines' window onto time and passes its changes on in batches. SetScale, SetStart
 * and the history calls store values at once but only raise bits in m_changes; listeners hear of
 * them when NotifyChanges sends the bits together. A caller therefore makes its changes first and
 * notifies last.
 */
#include "views/timeline/TimeLineSettings.h"

#include "platform/kernel/Services.h"

#include <utility>

tCommonSettings::tGroupMaker tTimeLineSettings::SettingsMaker()
{
    return []() -> std::unique_ptr<tCommonSettings::tOwnedGroup> {
        return std::make_unique<tTimeLineSettings>();
    };
}

void tTimeLineSettings::NotifyChanges()
{
    if (m_changes == 0) {
        return;
    }
    // Cleared before sending, so a flag raised while Notify runs waits for the next event.
    const std::uint16_t changes = std::exchange(m_changes, 0);
    Notify(changes);
}

void tTimeLineSettings::SetScale(double scale)
{
    m_scale = scale;
    m_changes |= kScaleChanged;
}

void tTimeLineSettings::SetStart(const CtTime& start)
{
    m_start = start;
    m_changes |= kStartChanged;
}

void tTimeLineSettings::SavePrevious()
{
    m_previousScale = m_scale;
    m_previousStart = m_start;
    m_previousMode = m_mode;
    m_hasPrevious = true;
    m_changes |= kPreviousChanged;
}

void tTimeLineSettings::SavePreviousWindow()
{
    SavePrevious();
    NotifyChanges();
}

void tTimeLineSettings::SwapPrevious()
{
    if (!m_hasPrevious) {
        return;
    }
    // The window swapped out becomes the previous one, so a second swap undoes the first.
    std::swap(m_scale, m_previousScale);
    std::swap(m_start, m_previousStart);
    std::swap(m_mode, m_previousMode);
    m_changes |= kScaleChanged | kStartChanged | kModeChanged | kPreviousChanged;
}

void tTimeLineSettings::ClearPrevious()
{
    m_hasPrevious = false;
    m_changes |= kPreviousChanged;
}

tTimeLineSettings* GetTimeLineSettings()
{
    return dynamic_cast<tTimeLineSettings*>(
        plat::Services::Get<tCommonSettings>().GetTimeLineSettings());
}
