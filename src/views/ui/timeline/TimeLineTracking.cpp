/*
 * Keeps the visible stretch of time on the selected time (mode 0) or on the end of the data (mode
 * 1); mode 2 follows nothing. Positions are judged as fractions of the visible span, and a
 * correction goes through SetView with the scale unchanged. CheckTracking works the other way: it
 * gives up following when the target has left the view.
 */
#include "core/settings/TimeManager.h"
#include "data/capture/DataCapture.h"
#include "mapview/MapState.h"
#include "platform/kernel/Services.h"
#include "views/timeline/TimeLineSettings.h"
#include "views/ui/timeline/TimeLineTimes.h"
#include "views/ui/timeline/TimeLineWindow.h"

// The time line window's tracking: the view follows the data's end or the
// selection.

using timeline::After;

int CTimeLineWindow::GetTrackingMode() const
{
    // The map state's mode takes precedence; the window's own field counts only without one. Any
    // value but 0 and 1 reads as 2.
    const int mode = m_mapState != nullptr ? m_mapState->GetFollowMode() : m_trackingMode;
    return mode == 0 || mode == 1 ? mode : 2;
}

void CTimeLineWindow::SetTrackingMode(int mode)
{
    const int wanted = mode == 0 || mode == 1 ? mode : 2;
    // An unchanged mode sends no notification.
    if (wanted == GetTrackingMode()) {
        return;
    }
    m_trackingMode = wanted;
    if (m_mapState != nullptr) {
        m_mapState->SetFollowMode(wanted);
        m_mapState->Notify(tMapState::kViewChanged);
    }
}

void CTimeLineWindow::OnMapStateEvent(std::uint16_t event)
{
    if ((event & tMapState::kViewChanged) != 0) {
        ApplyTracking();
    }
}

void CTimeLineWindow::ApplyTracking()
{
    switch (GetTrackingMode()) {
    case 0:
        FollowSelection();
        break;
    case 1:
        FollowDataEnd();
        break;
    default:
        break;
    }
}

bool CTimeLineWindow::NeedsFollow(double a, double b, CtTime& start) const
{
    if (!m_hasTimeRange || m_client.width() <= 0) {
        return false;
    }
    const double visible = GetVisibleSeconds();
    const CtTime viewStart = m_settings.GetStart();
    // With a 0.5, b 0.95 and 1000 visible seconds, an end 960 seconds into the view lies past 950,
    // so the new start is 460 seconds later and the end sits in the middle. When nothing is
    // needed, start is left alone.
    if (m_fileEnd < After(viewStart, a * visible) || m_fileEnd > After(viewStart, b * visible)) {
        start = After(m_fileEnd, -a * visible);
        return true;
    }
    return false;
}

void CTimeLineWindow::FollowDataEnd()
{
    CtTime start;
    if (NeedsFollow(0.5, 0.95, start)) {
        SetView(start, m_settings.GetScale());
    }
}

bool CTimeLineWindow::SelectedTimeOutside(double low, double high) const
{
    const CtTime t = m_model ? m_model->GetSelectedTime() : CtTime();
    // No selected time counts as outside, so CheckTracking leaves mode 0 then; FollowSelection
    // tests for a set time itself.
    if (t.IsUnset()) {
        return true;
    }
    const double visible = GetVisibleSeconds();
    const CtTime viewStart = m_settings.GetStart();
    return t < After(viewStart, low * visible) || t > After(viewStart, high * visible);
}

void CTimeLineWindow::FollowSelection()
{
    if (!m_hasTimeRange || !m_model || m_client.width() <= 0) {
        return;
    }
    const CtTime t = m_model->GetSelectedTime();
    if (t.IsSet() && SelectedTimeOutside(0.05, 0.95)) {
        SetView(After(t, -0.5 * GetVisibleSeconds()), m_settings.GetScale());
    }
}

void CTimeLineWindow::CheckTracking()
{
    const int mode = GetTrackingMode();
    if (mode == 0) {
        if (SelectedTimeOutside(0.05, 0.95)) {
            SetTrackingMode(2);
        }
        return;
    }
    CtTime start;
    // These limits are wider than those of FollowDataEnd, so an end that is merely due for a
    // correction does not switch tracking off. The computed start is not used.
    if (mode == 1 && NeedsFollow(0.02, 0.98, start)) {
        SetTrackingMode(2);
    }
}

void CTimeLineWindow::OnDataAppended()
{
    if (!m_hasTimeRange || m_document.capture.GetDepth() == 0) {
        return;
    }
    // The capture stamps its records with the time manager's clock.
    m_fileEnd = plat::Services::Get<CTimeManager>().GetNow();
    m_scale->SetRangeEnd(m_fileEnd);
    if (isVisible()) {
        InvalidatePixels({});
    }
    UpdateScrollBar();
    // Comes after m_fileEnd is updated, because NeedsFollow measures against it.
    FollowDataEnd();
}
