#pragma once

#include "comui/fields/NumberField.h"
#include "comui/time/Date.h"
#include "comui/time/TimeSpan.h"
#include "core/formats/TimeField.h"
#include "core/values/OptionalString.h"
#include "views/attributes/AttributeValueList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CtDateTimeField;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

/// Edits the value of one attribute row of an attribute page through
/// controls of the value page, which several editors share: only the shown
/// one touches them, the others keep their values while hidden. What the
/// user typed reaches the value only through Validate, which never shows a
/// message itself: it answers the text of the failure.
class tAttributeEditor
{
public:
    /// The kinds an editor answers to in IsKind: its own and its bases'.
    enum Kind : int
    {
        kBase = 0,
        kControl = 1,
        kNumberField = 3,
        kText = 4,
        kMenuBase = 5,
        kTimeBase = 6,
        kDateBase = 7,
        kDate = 8,
        kTime = 9,
        kNumeric = 10,
        kMenu = 11,
        kFileName = 12,
    };

    tAttributeEditor(QString name, QLabel* label);
    virtual ~tAttributeEditor();
    tAttributeEditor(const tAttributeEditor&) = delete;
    tAttributeEditor& operator=(const tAttributeEditor&) = delete;

    /// This editor when the kind is its own or one of its bases'; else null.
    [[nodiscard]] virtual tAttributeEditor* IsKind(int kind);
    [[nodiscard]] virtual int GetKind() const = 0;
    /// Fills and shows the controls; the label shows the name.
    virtual void Show() = 0;
    /// Hides the controls and clears the label.
    virtual void Hide() = 0;
    virtual void SetFocus() = 0;
    [[nodiscard]] virtual bool IsEmpty() const = 0;
    /// Reads the control into the value and checks it: none on success, the
    /// failure's message otherwise.
    [[nodiscard]] virtual tOptionalString Validate() = 0;
    /// Puts history and value into the controls.
    virtual void Fill() = 0;
    /// Sets the value from a text; false when the text is no value.
    [[nodiscard]] virtual bool SetValueText(const QString& text) = 0;
    /// The value as the page's report shows it.
    [[nodiscard]] virtual QString GetText() const = 0;
    [[nodiscard]] virtual bool IsEditable() const = 0;

    [[nodiscard]] const QString& GetName() const { return m_name; }

    /// The kind as the class of that kind.
    template <class T>
    [[nodiscard]] T* As()
    {
        return static_cast<T*>(IsKind(T::kOwnKind));
    }

protected:
    QLabel* GetLabel() const { return m_label; }

private:
    QString m_name;
    QLabel* m_label;  // the value page's
};

/// An editor with a main control, a history of earlier entries (most recent
/// first) and an editable flag.
class tControlEditor : public tAttributeEditor
{
public:
    static constexpr int kOwnKind = kControl;

    tControlEditor(QString name,
                   QLabel* label,
                   QWidget* control,
                   std::vector<QString> history,
                   bool editable);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    void Show() override;
    void Hide() override;
    void SetFocus() override;
    [[nodiscard]] bool IsEditable() const override { return m_editable; }

    [[nodiscard]] const std::vector<QString>& GetHistory() const { return m_history; }

protected:
    [[nodiscard]] QWidget* GetControl() const { return m_control; }
    std::vector<QString>& History() { return m_history; }
    /// Empties the combo's list and puts the normalised history in it; the
    /// combo's edit text stays as it was.
    void FillHistory(QComboBox& combo) const;

private:
    QWidget* m_control;  // the value page's
    std::vector<QString> m_history;
    bool m_editable;
};

/// The number, date and time editors' shared part: the combo box that
/// carries the value text and the history.
class tComboValueEditor : public tControlEditor
{
public:
    tComboValueEditor(QString name,
                      QLabel* label,
                      QComboBox* combo,
                      std::vector<QString> history,
                      bool editable);

protected:
    [[nodiscard]] QComboBox& Combo() const { return *m_combo; }
    [[nodiscard]] QString GetTyped() const;
    /// History, a length limit and a text for the combo.
    void FillCombo(int maxLength, const QString& text, bool latin1Only);

private:
    QComboBox* m_combo;
};

/// An abstract number editor: a number field and its bounds.
class tNumberFieldEditor : public tComboValueEditor
{
public:
    static constexpr int kOwnKind = kNumberField;

    tNumberFieldEditor(QString name,
                       QLabel* label,
                       QComboBox* combo,
                       std::vector<QString> history,
                       bool editable,
                       std::unique_ptr<CtNumberField> field,
                       double minimum,
                       double maximum);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] double GetNumber() const { return m_field->GetValue(); }

protected:
    std::unique_ptr<CtNumberField> m_field;
    double m_minimum;
    double m_maximum;
};

/// A number attribute's editor (combo 113).
class tNumericEditor final : public tNumberFieldEditor
{
public:
    static constexpr int kOwnKind = kNumeric;

    /// A field of those decimals holding the number (unset: 1e308).
    tNumericEditor(QString name,
                   QLabel* label,
                   QComboBox* combo,
                   std::vector<QString> history,
                   bool editable,
                   int decimals,
                   double number,
                   double minimum,
                   double maximum);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    [[nodiscard]] bool IsEmpty() const override { return m_field->IsUnset(); }
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override { return m_field->SetText(text); }
    [[nodiscard]] QString GetText() const override { return m_field->GetText(); }
};

/// A text attribute's editor: history in combo 114, the value in edit 116,
/// both limited to the attribute's length in Latin-1 characters.
class tTextEditor final : public tControlEditor
{
public:
    static constexpr int kOwnKind = kText;

    tTextEditor(QString name,
                QLabel* label,
                QComboBox* historyCombo,
                QLineEdit* edit,
                std::vector<QString> history,
                bool editable,
                QString text,
                int maxLength);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    void Show() override;
    void Hide() override;
    [[nodiscard]] bool IsEmpty() const override { return m_text.isEmpty(); }
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override;
    [[nodiscard]] QString GetText() const override { return m_text; }

private:
    QLineEdit* m_edit;  // the value page's
    QString m_text;
    int m_maxLength;
};

/// A file-name attribute's editor: the name in combo 113, browse 108 and
/// open 109. It takes at most the smaller of 100 characters and the
/// attribute's length, so that a stored name is never cut.
class tFileNameEditor final : public tComboValueEditor
{
public:
    static constexpr int kOwnKind = kFileName;
    static constexpr int kLongestName = 100;

    tFileNameEditor(QString name,
                    QLabel* label,
                    QComboBox* combo,
                    QPushButton* browse,
                    QPushButton* open,
                    std::vector<QString> history,
                    bool editable,
                    QString text,
                    int attributeLength);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    void Show() override;
    void Hide() override;
    [[nodiscard]] bool IsEmpty() const override { return m_text.isEmpty(); }
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override;
    [[nodiscard]] QString GetText() const override { return m_text; }
    [[nodiscard]] int GetMaxLength() const { return m_maxLength; }

private:
    QPushButton* m_browse;
    QPushButton* m_open;
    QString m_text;
    int m_maxLength;
};

/// An abstract menu editor: the item names and the selected index.
class tMenuEditorBase : public tControlEditor
{
public:
    static constexpr int kOwnKind = kMenuBase;

    tMenuEditorBase(QString name,
                    QLabel* label,
                    QListWidget* list,
                    std::vector<QString> items,
                    QString nullText,
                    int selected,
                    bool editable);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetSelectedIndex() const { return m_selected; }

protected:
    [[nodiscard]] QListWidget& List() const;
    std::vector<QString> m_items;
    QString m_nullText;
    int m_selected;
};

/// A menu attribute's editor (list box 111); also shows a type-0 attribute,
/// never editable. It never refuses a selection.
class tMenuEditor final : public tMenuEditorBase
{
public:
    static constexpr int kOwnKind = kMenu;

    tMenuEditor(QString name,
                QLabel* label,
                QListWidget* list,
                std::vector<QString> items,
                QString nullText,
                int selected,
                bool editable);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    [[nodiscard]] bool IsEmpty() const override { return m_selected == -1; }
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override;
    [[nodiscard]] QString GetText() const override;
    [[nodiscard]] int GetItemCount() const { return static_cast<int>(m_items.size()); }
};

/// An abstract date editor: a date field.
class tDateEditorBase : public tComboValueEditor
{
public:
    static constexpr int kOwnKind = kDateBase;

    tDateEditorBase(QString name,
                    QLabel* label,
                    QComboBox* combo,
                    std::vector<QString> history,
                    bool editable,
                    std::unique_ptr<CtDateTimeField> field);
    ~tDateEditorBase() override;

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] CtDate GetDate() const;

protected:
    std::unique_ptr<CtDateTimeField> m_field;
};

/// A date attribute's editor (combo 113); the keyword for today (5721, any
/// letter case) takes the clock's date.
class tDateEditor final : public tDateEditorBase
{
public:
    static constexpr int kOwnKind = kDate;

    tDateEditor(QString name,
                QLabel* label,
                QComboBox* combo,
                std::vector<QString> history,
                bool editable,
                std::unique_ptr<CtDateTimeField> field,
                const CtDate& date,
                tLocalClock clock);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    [[nodiscard]] bool IsEmpty() const override;
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override;
    [[nodiscard]] QString GetText() const override;

private:
    tLocalClock m_clock;
};

/// An abstract time editor: a time-of-day field.
class tTimeEditorBase : public tComboValueEditor
{
public:
    static constexpr int kOwnKind = kTimeBase;

    tTimeEditorBase(QString name,
                    QLabel* label,
                    QComboBox* combo,
                    std::vector<QString> history,
                    bool editable,
                    std::unique_ptr<tTimeField> field);
    ~tTimeEditorBase() override;

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    /// The held time of day; none when unset.
    [[nodiscard]] std::optional<CtTimeSpan> GetTimeOfDay() const;

protected:
    std::unique_ptr<tTimeField> m_field;
};

/// A time attribute's editor (combo 113); the keyword for now (5722, any
/// letter case) takes the clock's time of day.
class tTimeEditor final : public tTimeEditorBase
{
public:
    static constexpr int kOwnKind = kTime;

    /// Holds the time's time of day, rounded to whole seconds.
    tTimeEditor(QString name,
                QLabel* label,
                QComboBox* combo,
                std::vector<QString> history,
                bool editable,
                std::unique_ptr<tTimeField> field,
                const CtTime& time,
                tLocalClock clock);

    [[nodiscard]] tAttributeEditor* IsKind(int kind) override;
    [[nodiscard]] int GetKind() const override { return kOwnKind; }
    [[nodiscard]] bool IsEmpty() const override;
    [[nodiscard]] tOptionalString Validate() override;
    void Fill() override;
    [[nodiscard]] bool SetValueText(const QString& text) override;
    [[nodiscard]] QString GetText() const override;

private:
    tLocalClock m_clock;
};
