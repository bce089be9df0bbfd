#pragma once

#include <QString>

class QObject;

/// A message box in one of five flavours, shown through the platform's
/// message-box seam. The caption is always the application's name.
///
///     CMessage::Error(LoadResString(5797), owner).Show();
class CMessage
{
public:
    /// OK, stop icon.
    [[nodiscard]] static CMessage Error(const QString& text, QObject* owner = nullptr);
    /// OK, exclamation icon.
    [[nodiscard]] static CMessage Warning(const QString& text, QObject* owner = nullptr);
    /// Yes/No (Yes/No/Cancel with cancel), exclamation icon.
    [[nodiscard]] static CMessage WarningQuestion(const QString& text,
                                                  QObject* owner = nullptr,
                                                  bool withCancel = false);
    /// Yes/No (Yes/No/Cancel with cancel), question icon.
    [[nodiscard]] static CMessage Question(const QString& text,
                                           QObject* owner = nullptr,
                                           bool withCancel = false);
    /// OK, information icon.
    [[nodiscard]] static CMessage Information(const QString& text, QObject* owner = nullptr);

    /// Makes `button` (IDYES, IDNO, ...) the one Enter presses and an
    /// unattended run answers; a button the box does not have leaves the
    /// first one.
    CMessage& SetDefaultButton(int button);

    /// Shows the box and answers the button pressed (IDOK, IDYES, IDNO,
    /// IDCANCEL). Without an owner the box is task-modal: it blocks every
    /// window of the program.
    int Show() const;

    /// The message-box type Show passes: icon | buttons, plus the task-modal
    /// flag without an owner.
    [[nodiscard]] unsigned GetType() const;

    [[nodiscard]] const QString& GetCaption() const { return m_caption; }
    [[nodiscard]] const QString& GetText() const { return m_text; }
    [[nodiscard]] unsigned GetButtons() const { return m_buttons; }
    [[nodiscard]] unsigned GetIcon() const { return m_icon; }
    [[nodiscard]] QObject* GetOwner() const { return m_owner; }

private:
    CMessage(const QString& text, QObject* owner, unsigned buttons, unsigned icon);

    QString m_caption;
    QString m_text;
    unsigned m_buttons = 0;
    unsigned m_icon = 0;
    unsigned m_default = 0;      // MB_DEFBUTTON bits
    QObject* m_owner = nullptr;  // not owned
};
