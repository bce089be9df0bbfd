/*
 * Holds the view that the Map window shares with others and tells subscribers by event code what
 * changed. SavePrevious fills one slot that SwapWithPrevious exchanges with the current view, so
 * the same slot serves going back and coming forward again.
 */
#include "mapview/MapState.h"

#include "platform/kernel/Services.h"
#include "platform/kernel/Thread.h"

#include <memory>
#include <utility>

tCommonSettings::tGroupMaker tMapState::SettingsMaker()
{
    return []() -> std::unique_ptr<tCommonSettings::tOwnedGroup> {
        return std::make_unique<tMapState>();
    };
}

void tMapState::BeginUpdate()
{
    plat::AssertUiThread();
    // Calls nest: two BeginUpdate calls followed by two EndUpdate calls send the event twice in
    // all, at 0 to 1 and at 1 to 0.
    if (++m_lockCount == 1) {
        Notify(kLockChanged);
    }
}

void tMapState::EndUpdate()
{
    plat::AssertUiThread();
    if (--m_lockCount == 0) {
        Notify(kLockChanged);
    }
}

void tMapState::SavePrevious()
{
    plat::AssertUiThread();
    // The centre starts as kUnset although the scale starts at 10000, so before the first
    // SetCentre there is no view to keep.
    const bool centreSet = IsSet(m_centre[0]) && IsSet(m_centre[1]) && IsSet(m_centre[2]);
    if (centreSet && IsSet(m_scale)) {
        m_previousScale = m_scale;
        m_previousGroundWidth = m_groundWidth;
        m_previousFollowMode = m_followMode;
        m_previousCentre = m_centre;
        m_hasPrevious = true;
    } else {
        m_hasPrevious = false;
    }
    Notify(kPreviousChanged);
}

void tMapState::SwapWithPrevious()
{
    plat::AssertUiThread();
    if (!m_hasPrevious) {
        return;
    }
    std::swap(m_scale, m_previousScale);
    std::swap(m_groundWidth, m_previousGroundWidth);
    std::swap(m_followMode, m_previousFollowMode);
    std::swap(m_centre, m_previousCentre);
    Notify(kViewChanged);
    Notify(kPreviousChanged);
}

void tMapState::ClearPrevious()
{
    plat::AssertUiThread();
    m_hasPrevious = false;
    Notify(kPreviousChanged);
}

void tMapState::ToggleFollowMode()
{
    plat::AssertUiThread();
    // Saved before the flip, so that SwapWithPrevious also brings the old follow mode back.
    SavePrevious();
    m_followMode = m_followMode == kFollow ? kFree : kFollow;
    Notify(kViewChanged);
}

tMapState* GetMapState()
{
    return dynamic_cast<tMapState*>(plat::Services::Get<tCommonSettings>().GetMapState());
}
