#pragma once

#include <QPointer>

#include <cstddef>
#include <functional>

class QWidget;

namespace plat::ui {

namespace detail {
class WorkRule;
}

/// Work that runs on the user-interface thread while a window of its own
/// shows its progress (a progress dialog, a map service's progress), and
/// the one rule for every pump of events inside such work: the work's own
/// rounds, its waits for a worker (plat::WaitProcessingEvents) and the modal
/// loop of a question it asks. While any scope lives, a filter of the
/// application stands over all of them:
///
/// - The work's windows take input and closes: the window of every scope,
///   and every window shown while work runs that was not up when it began
///   (a question, a map service's progress, a list that drops down, and
///   what they show in turn). Qt's modality decides among them: a modal
///   question takes the input of all of them until it is answered.
/// - The windows below, the top-level windows up when the first scope
///   began, stay below until the last one ends, whatever comes to them
///   meanwhile (minimised and brought back, mapped again by the window
///   manager, activated, hidden and shown). They get no keys, clicks,
///   touches, wheel turns, shortcuts, context menus or drops. A close of
///   one (the window system's, or a close() called) presses every Cancel
///   and is asked again once the work is over; a deferred delete of one of
///   their objects waits as well.
/// - Held for anything outside the work's windows, and posted again in
///   their order when the last scope ends: the window messages posted with
///   plat::PostMessage (the program's commands, the quit signal's request,
///   the single-instance broadcast), and the ticks of QTimer objects, a
///   timer that fires again while held counting once. A message target
///   marked never held (a worker's question that the work waits for) is not
///   held.
/// - Not held, and run inside the work: queued calls (queued signals,
///   QMetaObject::invokeMethod, QTimer::singleShot with or without a delay,
///   whose timer is Qt's own object and not a QTimer), the widgets' own
///   timers (a cursor's blink), paints, layouts and the window system's
///   other events (pointer moves and hovers, resizes, focus). What must
///   wait for the work's end posts a message or runs from a QTimer.
/// - The Cancel of a scope stops the work under it as well: it presses the
///   Cancel of every scope opened after it.
/// - CancelAll (the program is asked to end) presses every Cancel and ends
///   every question shown inside the work, now and until the work is over.
///
/// Scopes nest; they may end in any order. User-interface thread only.
class WorkScope
{
public:
    /// `window` shows the work's progress; `cancel` presses its Cancel (and
    /// does nothing when the work cannot stop).
    WorkScope(QWidget* window, std::function<void()> cancel);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    /// The work is over before the scope goes: the same as its end.
    void End();
    [[nodiscard]] bool HasEnded() const { return m_ended; }

    /// The scope's own Cancel was pressed: presses the Cancel of every scope
    /// opened after this one, whose work runs under this one's.
    void CancelInner() const;

    /// One round of the pending events under the rule: what a progress
    /// window runs so that it repaints and its Cancel can be pressed.
    static void ProcessPendingEvents();

    /// The program is asked to end: presses the Cancel of every scope and
    /// ends every question shown inside the work, and each one shown later
    /// until the last scope ends.
    static void CancelAll();

    /// Whether any scope lives.
    [[nodiscard]] static bool IsActive();
    /// How many events wait for the work's end.
    [[nodiscard]] static std::size_t GetHeldCount();

private:
    friend class detail::WorkRule;

    QPointer<QWidget> m_window;
    std::function<void()> m_cancel;
    bool m_ended = false;
};

/// Ends a modal window (a dialog rejected, another window closed) once its
/// modal loop runs: the show comes before the loop, and a dialog ended
/// before it would leave the loop waiting. Nothing when it has gone or
/// is hidden by then.
void EndModalLater(QWidget* window);

}  // namespace plat::ui
