#pragma once

#include "platform/ui/Dialog.h"

#include <memory>

/// The base of the program's dialogs that check and reformat their fields as
/// soon as the user leaves one. Leaving an edit field or a combo box with an
/// edit field posts a check (message 1124) that runs after what is queued
/// now: the dialog's data are read with validation and, when they are good,
/// written back, which reformats them.
///
/// No check runs where leaving the field is not the user's choice: a press
/// on Cancel turns validation off (the dialog closes without complaining
/// about the field just left), as does switching to another program until
/// the program is active again; and while a check runs (its message box
/// takes the focus and posts another check). User-interface thread.
class CValidatingDialog : public plat::ui::Dialog
{
public:
    static constexpr unsigned kValidateMessage = 0x0400 + 100;  // WM_USER + 100

    explicit CValidatingDialog(plat::ui::DialogTemplate dialogTemplate, QWidget* parent = nullptr);
    ~CValidatingDialog() override;

    [[nodiscard]] bool IsValidationEnabled() const { return m_validationEnabled; }
    /// The control that last lost the focus and the one that last got it.
    [[nodiscard]] int GetLastKillFocusId() const { return m_killFocusId; }
    [[nodiscard]] int GetLastSetFocusId() const { return m_setFocusId; }

    /// The session ends: true, with the dialog ended by OK, when its data are
    /// good; false keeps the session (and the dialog) going.
    bool OnQueryEndSession();

protected:
    void OnControlNotify(int id, unsigned notification) override;
    /// Makes a control count as the one last left (OK takes the focused one).
    void SetLastKillFocusId(int id) { m_killFocusId = id; }

private:
    class tWatcher;

    /// What the watcher hears: application (de)activation and presses on
    /// Cancel.
    void OnWatchedEvent(QObject* watched, QEvent* event);
    void OnValidate();
    /// Posts the check of the field `id` just left.
    void PostCheck(int id);

    std::unique_ptr<tWatcher> m_watcher;

    int m_killFocusId = 0;
    int m_setFocusId = 0;
    bool m_validationEnabled = true;
    bool m_checking = false;
    /// Counts button clicks: a check posted before the last one is void.
    qintptr m_round = 0;
};
