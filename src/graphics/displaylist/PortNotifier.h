#pragma once

#include "platform/user/WindowHandle.h"

#include <atomic>
#include <cstdint>

class tPortView;

/// What a display list tells the window of one of its ports: the count of
/// draw requests open for the port, and the "VORNGDS_PORT" posts at the
/// moments it begins and ends. Owned by the list's tPortNotifierMap.
///
/// Counting runs on the queueing and the drawing thread under the display
/// list's lock; the open count is atomic as well, so that it stays whole
/// for a reader on another thread.
class tPortNotifier
{
public:
    /// What a transition does: 0 counts only, 1 posts, 2 marks it pending.
    enum Mode : int
    {
        kCountOnly = 0,
        kPost = 1,
        kMarkPending = 2,
    };
    /// wParam of "VORNGDS_PORT".
    enum Event : int
    {
        kDrawingStarted = 0,
        kDrawingFinished = 1,
        kDrawingCancelled = 2,
    };

    tPortNotifier(const tPortView* key, plat::HWND window);

    /// One more open request; the first, on a port with a window, posts
    /// (mode 1) or marks a pending start (mode 2). The sequence is kept in
    /// any case.
    void OnBegin(std::uint32_t sequence, int mode);
    /// One request fewer; when none is left, the port has a window and the
    /// sequence is the one of the last begin, posts (mode 1) or marks a
    /// pending end (mode 2).
    void OnEnd(std::uint32_t sequence, int mode);
    /// Posts the event with the given lParam; false when it went nowhere.
    bool Post(int event, qintptr lParam) const;
    bool Post(int event) const;

    [[nodiscard]] const tPortView* GetKey() const { return m_key; }
    [[nodiscard]] plat::HWND GetWindow() const { return m_window; }
    void SetWindow(plat::HWND window) { m_window = window; }
    [[nodiscard]] std::int32_t GetOpenCount() const { return m_openCount.load(); }
    /// Sets the open count to 0 and answers the count before.
    std::int32_t ExchangeOpenCount() { return m_openCount.exchange(0); }
    [[nodiscard]] std::uint32_t GetSequence() const { return m_sequence; }
    void SetSequence(std::uint32_t sequence) { m_sequence = sequence; }

    bool pendingStart = false;
    bool pendingEnd = false;

private:
    const tPortView* m_key;
    plat::HWND m_window;
    std::uint32_t m_sequence = 0;
    std::atomic<std::int32_t> m_openCount{0};
};
