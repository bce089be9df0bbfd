#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class WaitFilterScope;
}

class QLabel;
class QProgressBar;
class QPushButton;

/// The shared library's progress dialog: a text line, a progress bar and
/// Cancel. Shown modeless over its parent while the caller works on the
/// user-interface thread; SetPercentComplete lets events through so that the
/// dialog repaints and its Cancel can be pressed, while user input to every
/// other window is dropped.
///
/// Nothing else of the program runs inside the caller's work: posted window
/// messages (among them the quit signal's and the single-instance
/// broadcast's, which arrive as posted messages) and the ticks of the
/// program's timers (QTimer objects) for other objects are held until End,
/// which puts them back in the queue in the order they came. So no handler
/// finds the caller's data half changed. A close of another window that the
/// window system asks for meanwhile (its close button, the session's end)
/// presses Cancel, waits the same way and is asked again after the work. Until End the
/// dialog also filters every wait of the work for a worker
/// (plat::WaitProcessingEvents) as it filters its own rounds.
class CProgressDialog : public QDialog
{
    Q_OBJECT

public:
    /// The template id names the layout; the program has one (10000).
    CProgressDialog(int templateId, QWidget* parent, const QString& caption, const QString& text);
    ~CProgressDialog() override;

    [[nodiscard]] int GetTemplateId() const { return m_templateId; }

    void SetPercentComplete(int percent);
    [[nodiscard]] int GetPercentComplete() const;

    [[nodiscard]] bool IsCancelPressed() const { return m_cancelPressed; }

    /// The text line.
    void SetCaption(const QString& text);
    [[nodiscard]] QString GetCaption() const;

    void DisableCancel();

    [[nodiscard]] QPushButton* GetCancelButton() const { return m_cancel; }

    /// Handles the pending events, dropping user input that is not meant for
    /// this dialog and holding the program's messages and timers.
    void ProcessPendingEvents();

    /// The work is done: takes in what is still pending, posts every held
    /// event again in its order and hides the dialog. Also on destruction.
    void End();

    /// How many events are held now.
    [[nodiscard]] std::size_t GetHeldCount() const { return m_held.size(); }

    /// Presses Cancel of every progress dialog that is up and lets it be
    /// pressed: the program is asked to end (the quit signal, which waits
    /// with the held messages), and no work that can stop keeps it waiting.
    /// User-interface thread.
    static void CancelAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape and the close button count as Cancel

private:
    struct tHeldEvent
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;  // none: a close of the window, asked again
    };

    [[nodiscard]] bool IsInside(const QObject* object) const;
    /// Keeps a copy of a message or timer event that must wait; false for
    /// events that are handled now.
    bool Hold(QObject* receiver, const QEvent* event);
    void ReleaseHeldEvents();

    int m_templateId;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelPressed = false;
    std::vector<tHeldEvent> m_held;                       // oldest first
    std::unique_ptr<plat::WaitFilterScope> m_waitFilter;  // until End
};
