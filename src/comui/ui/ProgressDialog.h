#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace plat::ui {
class WorkScope;
}

class QLabel;
class QProgressBar;
class QPushButton;

/// The shared library's progress dialog: a text line, a progress bar and
/// Cancel. Shown modeless over its parent while the caller works on the
/// user-interface thread; SetPercentComplete lets events through so that the
/// dialog repaints and its Cancel can be pressed.
///
/// From its making until End the caller's work runs under the rule of
/// plat::ui::WorkScope: only the dialog and what the work shows over it take
/// input; the program's messages, timers and the quit signal's request, and
/// a close of another window, wait for the work's end, so that no handler
/// finds the caller's data half changed. The same holds in every wait of the
/// work for a worker and in every question it asks.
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

    /// Handles the pending events under the work's rule.
    void ProcessPendingEvents();

    /// The work is done: takes in what is still pending, hides the dialog
    /// and ends its work: once no other work runs, every held event comes
    /// again in its order. Also on destruction.
    void End();

protected:
    void reject() override;  // Escape and the close button count as Cancel

private:
    int m_templateId;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelPressed = false;
    std::unique_ptr<plat::ui::WorkScope> m_work;
};
