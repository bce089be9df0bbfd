#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QButtonGroup;

namespace plat::ui {

class DataExchange;

// Control ids of the standard buttons.
inline constexpr int IDC_OK = 1;
inline constexpr int IDC_CANCEL = 2;
inline constexpr int IDC_HELP = 9;

// Notifications of controls to their dialog.
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned CBN_SELCHANGE = 1;
inline constexpr unsigned CBN_SETFOCUS = 3;
inline constexpr unsigned CBN_KILLFOCUS = 4;
inline constexpr unsigned CBN_EDITCHANGE = 5;
inline constexpr unsigned CBN_CLOSEUP = 8;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;
inline constexpr unsigned EN_SETFOCUS = 0x100;
inline constexpr unsigned EN_KILLFOCUS = 0x200;
inline constexpr unsigned EN_CHANGE = 0x300;
// A report's selected row changed (the row is the report's selected one), a
// row was clicked, a row was double-clicked.
inline constexpr unsigned LVN_ITEMCHANGED = 0x1001;
inline constexpr unsigned NM_CLICK = 0x1002;
inline constexpr unsigned NM_DBLCLK = 0x1003;

/// The base of the program's dialogs: built from a template, its controls
/// found by numeric id, notifications of controls handled by (id,
/// notification), values moved between controls and members by
/// DoDataExchange. The window host underneath gives it its message table,
/// so a dialog may post messages to itself (PostToSelf) and handle them
/// later in its queue.
///
/// DoModal answers the id the dialog ended with: IDC_OK, IDC_CANCEL or what
/// EndDialog was given. The template's help context is the dialog's help id
/// (SetHelpId); a Help button (IDC_HELP, or the one SetHelpButton names)
/// without a handler of its own shows that page of the help. Enter presses the default button;
/// Escape and the close box are the command IDC_CANCEL. Buttons OK and Cancel without a handler of
/// their own run OnOK and OnCancel. User-interface thread.
class Dialog : public Window<QDialog>
{
public:
    using NotifyHandler = std::function<void()>;
    /// Makes the control of a template line instead of the plain one: a
    /// class of the dialog's own derived from QLabel for a label or from
    /// QLineEdit for an edit, which the dialog wires as it wires the plain
    /// one. Null: the plain control. Called while the dialog is built, so it
    /// must not reach the derived dialog.
    using ControlMaker = std::function<QWidget*(const DialogControl& line, QWidget* parent)>;

    explicit Dialog(DialogTemplate dialogTemplate,
                    QWidget* parent = nullptr,
                    const ControlMaker& maker = {});
    ~Dialog() override;

    /// Runs the dialog modally: OnInitDialog, then the user's work until
    /// EndDialog. Answers the id it ended with.
    int DoModal();
    /// Shows the dialog without blocking (modeless): OnInitDialog, then
    /// shown. False when OnInitDialog ended the dialog.
    [[nodiscard]] bool Create();
    /// Ends the dialog with an id (modal: DoModal answers it; modeless: the
    /// dialog is hidden).
    void EndDialog(int result);

    [[nodiscard]] int GetTemplateId() const { return m_template.id; }
    [[nodiscard]] unsigned GetHelpContext() const { return m_template.helpContext; }
    /// A button of another id than IDC_HELP that is the dialog's Help button.
    void SetHelpButton(int id) { m_helpButton = id; }

    /// The control of an id; null for an id the template does not have.
    [[nodiscard]] QWidget* GetDlgItem(int id) const;
    template <class T>
    [[nodiscard]] T* GetItem(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    /// The id of a control of this dialog; 0 for another widget.
    [[nodiscard]] int GetDlgCtrlId(const QWidget* control) const;

    /// The radio buttons of the group that holds the button of an id, in
    /// template order; empty when the id is not a radio button.
    [[nodiscard]] std::vector<int> GetRadioGroup(int id) const;

    [[nodiscard]] QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    /// Checks one radio button of its group (the others are cleared), or a
    /// check box; false clears.
    void CheckDlgButton(int id, bool checked);
    [[nodiscard]] bool IsDlgButtonChecked(int id) const;
    void EnableDlgItem(int id, bool enable);
    /// Gives a control the focus; edits get their text selected.
    void GotoDlgCtrl(int id);

    /// Sets the handler of a control's notification, replacing an earlier one.
    void OnNotify(int id, unsigned notification, NotifyHandler handler);

    /// Posts a message to this dialog's own handler table; it arrives after
    /// what is queued now.
    void PostToSelf(unsigned message, quintptr wParam = 0, qintptr lParam = 0);

    /// Moves the values: filling the controls (save false) or saving them
    /// into the members (save true), with validation. False when a helper
    /// failed; its control then has the focus and the message was shown.
    [[nodiscard]] bool UpdateData(bool save);

protected:
    /// Called before the dialog shows; fills the controls. False ends a
    /// dialog here (as does EndDialog).
    virtual bool OnInitDialog();
    /// Saves the data and ends with IDC_OK; a failed exchange keeps the
    /// dialog open.
    virtual void OnOK();
    virtual void OnCancel();
    /// The dialog's exchange of values between controls and members.
    virtual void DoDataExchange(DataExchange& exchange);
    /// Hears every notification of every control, before its own handler
    /// (a dialog that reacts to a kind of notification of any control).
    virtual void OnControlNotify(int id, unsigned notification);
    /// Whether a button's click is being handled now (its handler, OnOK or
    /// OnCancel runs further up the stack).
    [[nodiscard]] bool IsHandlingClick() const { return m_clickDepth > 0; }

    void accept() override;
    void reject() override;

private:
    void Build(const ControlMaker& maker);
    QWidget* MakeReport(int id);
    void Notify(int id, unsigned notification);
    bool eventFilter(QObject* watched, QEvent* event) override;

    DialogTemplate m_template;
    std::map<int, QWidget*> m_controls;          // owned by the dialog's widget tree
    std::map<int, QButtonGroup*> m_radioGroups;  // by the id of each member
    std::map<std::pair<int, unsigned>, NotifyHandler> m_handlers;
    int m_helpButton = 0;
    bool m_built = false;
    bool m_ended = false;
    int m_clickDepth = 0;
};

}  // namespace plat::ui
