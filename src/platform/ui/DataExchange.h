#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace plat::ui {

class Dialog;

/// One exchange of values between a dialog's controls and its members:
/// filling the controls (IsSaving false) or reading them back with
/// validation (IsSaving true). The first helper that fails shows its message,
/// puts the focus back on its control (an edit gets its text selected) and
/// makes every later helper of the exchange do nothing, so the members after
/// it keep their values; the dialog stays open. Validators check only while
/// saving. Filling writes a text only when the control shows another one.
/// User-interface thread.
class DataExchange
{
public:
    DataExchange(Dialog& dialog, bool save)
        : m_dialog(dialog)
        , m_save(save)
    {}

    [[nodiscard]] bool IsSaving() const { return m_save; }
    [[nodiscard]] bool Failed() const { return m_failed; }
    [[nodiscard]] Dialog& GetDialog() const { return m_dialog; }

    // Exchange helpers.
    /// Text of an edit; maxChars > 0 limits the edit and checks the length.
    void Text(int id, QString& value, int maxChars = 0);
    void Text(int id, int& value);
    void Text(int id, double& value);
    /// Check box: 0 clear, 1 checked.
    void Check(int id, int& value);
    /// Radio group from its first button: the index of the checked button,
    /// -1 for none.
    void Radio(int firstId, int& value);
    /// Drop-down list: the selected index (-1 none), the selected item's text
    /// (filling selects the first item of that text), or the selected item's
    /// data (filling selects the first item with that data; none matches:
    /// nothing is selected; saving with nothing selected keeps the value).
    void ComboIndex(int id, int& index);
    void ComboString(int id, QString& text);
    void ComboItemData(int id, qintptr& data);
    /// List box: the selected row, -1 for none.
    void ListIndex(int id, int& index);
    /// Binds a member to the control of an id (once, while filling).
    template <class T>
    void Control(int id, T*& control)
    {
        if (!m_failed && control == nullptr) {
            control = qobject_cast<T*>(ControlOf(id));
        }
    }

    // Validators, checked only while saving; bounds included.
    void MinMax(int id, int value, int minimum, int maximum);
    void MinMax(int id, double value, double minimum, double maximum);

    // For helpers of their own.
    /// The control's text.
    [[nodiscard]] QString ReadText(int id) const;
    /// Sets the control's text when it differs from what it shows.
    void WriteText(int id, const QString& text);
    /// Limits the length of an edit's text.
    void LimitText(int id, int maxChars);
    /// Fails the exchange at a control whose message was already shown.
    void Fail(int id);
    /// Shows the message (the framework's box, exclamation icon), then fails.
    void Fail(int id, const QString& message);

private:
    [[nodiscard]] QObject* ControlOf(int id) const;

    Dialog& m_dialog;
    bool m_save;
    bool m_failed = false;
};

}  // namespace plat::ui
