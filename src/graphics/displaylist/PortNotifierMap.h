#pragma once

#include "graphics/displaylist/PortNotifier.h"
#include "platform/user/WindowHandle.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class tPortView;

/// The port notifiers of one display list, keyed by port, and the begin and
/// end counters that all its ports share. The list and its drawing loop call
/// it under the list's lock, in this order: a request queued, BeginDraw
/// (port, 1); a request taken by the loop, EndDraw (port, 2); interrupted
/// and queued again, ClearPending (port, 1) then BeginDraw (port, 0);
/// finished, PostPending (port, 1); dropped, CancelPort or CancelAll.
///
/// Messages are posted, never sent, so that neither thread waits for the
/// other; a post to a window that has closed is dropped.
class tPortNotifierMap
{
public:
    tPortNotifierMap() = default;
    tPortNotifierMap(const tPortNotifierMap&) = delete;
    tPortNotifierMap& operator=(const tPortNotifierMap&) = delete;

    /// The number of the registered message "VORNGDS_PORT".
    [[nodiscard]] static unsigned GetPortMessage();

    /// With a window: registers the port with it (true), stores it for a
    /// port without one (true), or, for a port that has a window, answers
    /// whether it is the same one and changes nothing. Without a window:
    /// removes the port's notifier (true).
    bool SetPortWindow(const tPortView* key, plat::HWND window);
    /// The port's window, or none for a port that is not registered.
    [[nodiscard]] plat::HWND GetPortWindow(const tPortView* key) const;

    /// Counts a begin in the shared counter, then in the port's notifier.
    void BeginDraw(const tPortView* key, int mode);
    /// Counts an end in the shared counter, then in the port's notifier.
    void EndDraw(const tPortView* key, int mode);
    /// For a port with a window: `which` 0 clears the pending start, 1 the
    /// pending end.
    void ClearPending(const tPortView* key, int which);
    /// For a port with a window: `which` 0 posts the start and clears it;
    /// 1 posts the end when no request is open, and clears it either way.
    void PostPending(const tPortView* key, int which);
    /// Drops the port's open requests: counts, sequence and pending marks
    /// to 0; a port with a window and open requests gets "cancelled" with
    /// the port as lParam.
    void CancelPort(const tPortView* key);
    /// The same for every port, posting lParam 0; then both shared counters
    /// become 0.
    void CancelAll();

    /// Requests open for the port; 0 when it is not registered.
    [[nodiscard]] std::int32_t GetOpenCount(const tPortView* key) const;

private:
    tPortNotifier* Find(const tPortView* key) const;
    void Cancel(tPortNotifier& notifier, qintptr lParam);

    std::unordered_map<const tPortView*, std::unique_ptr<tPortNotifier>> m_notifiers;
    std::uint32_t m_beginCount = 0;
    std::uint32_t m_endCount = 0;
};
