#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

/// The shared library's progress dialog: a text line, a progress bar and
/// Cancel. Shown modeless over its parent while the caller works on the
/// user-interface thread; SetPercentComplete lets events through so that the
/// dialog repaints and its Cancel can be pressed, while user input to every
/// other window is dropped.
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
    /// this dialog.
    void ProcessPendingEvents();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape and the close button count as Cancel

private:
    [[nodiscard]] bool IsInside(const QObject* object) const;

    int m_templateId;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelPressed = false;
};
