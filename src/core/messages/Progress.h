#pragma once

#include <QString>

#include <chrono>
#include <memory>

class CtProgressHost;
class CtProgressWindow;
class QObject;

/// A progress dialog for a long operation on the user-interface thread. While
/// it is up the main window is disabled; the operation moves the position on
/// and polls IsCancelled. Ending it, by End or by destruction, closes the
/// dialog and enables the main window again.
class CProgress
{
public:
    /// Template of the progress dialog in the shared library.
    static constexpr int kTemplateId = 10000;

    /// Position 0 of the total; the owner is a window or null. A total of 0
    /// (one unit of work, counted from 0) shows 100 percent.
    CProgress(QObject* owner, double total);
    ~CProgress();

    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    /// The dialog's text line.
    void SetCaption(const QString& text);
    [[nodiscard]] QString GetCaption() const;

    /// Moves to a position (clamped to the total) and shows its percentage,
    /// truncated to an integer. With forward-only set, a position that is not
    /// beyond the current one is ignored. Cheap enough to call per record:
    /// the dialog repaints only when the percentage changes, and otherwise
    /// handles the pending events (Cancel) about every 50 ms.
    void SetPosition(double position);

    /// One unit on.
    void Step();

    void SetForwardOnly(bool forwardOnly) { m_forwardOnly = forwardOnly; }
    void DisableCancel();

    [[nodiscard]] bool IsCancelled() const;

    [[nodiscard]] double GetPosition() const { return m_position; }
    [[nodiscard]] double GetTotal() const { return m_total; }

    /// The percentage shown for the current position.
    [[nodiscard]] int GetPercent() const;

    /// Closes the dialog and enables the main window. Once only; later calls
    /// do nothing.
    void End();

private:
    // Doubles, not floats: a float stops counting single steps past 2^24,
    // and totals such as file sizes go far beyond that.
    double m_position = 0.0;
    double m_total = 0.0;
    CtProgressHost* m_host = nullptr;  // the host that disabled the main window
    std::unique_ptr<CtProgressWindow> m_dialog;
    int m_shown = -1;  // the percentage the dialog shows; -1 before the first
    std::chrono::steady_clock::time_point m_lastEvents;
    bool m_forwardOnly = false;
    bool m_ended = false;
};
