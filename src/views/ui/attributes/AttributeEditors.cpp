/*
 * Moves attribute values between editor objects and the widgets of a value page that several
 * editors share. Show calls the class's own Fill, which writes the held value and the history into
 * the widgets; Validate reads the widgets back into the value and returns a message when it
 * refuses the text; Hide only takes the widgets away. Validate therefore has to run while this
 * editor is the shown one and before Hide, since the next editor's Fill overwrites the same
 * widgets. The numeric, date and time editors keep their value in a field object that parses and
 * formats it; the others hold a string or an index.
 */
#include "views/ui/attributes/AttributeEditors.h"

#include "comui/fields/DateTimeField.h"
#include "core/messages/FormatMessage.h"
#include "core/messages/ResString.h"
#include "core/text/TextHelpers.h"
#include "views/attributes/Latin1Text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <cmath>
#include <limits>

namespace {

// Strings of the editors.
constexpr int kToday = 5721;
constexpr int kNow = 5722;
// Formatted with two arguments, the lowest and the highest value, in that order.
constexpr int kNumberOutOfRange = 5723;
constexpr int kDateRefused = 5724;
constexpr int kTimeRefused = 5725;
constexpr int kNumberRefused = 7668;

/// Refuses, where it is typed or pasted, a character that a record's
/// single-byte text cannot hold.
class tLatin1Validator final : public QValidator
{
public:
    using QValidator::QValidator;

    // There is no Intermediate answer, because a text with a foreign character cannot become valid
    // by typing more. Invalid makes the line edit drop the change at once.
    State validate(QString& input, int&) const override
    {
        return IsLatin1(input) ? Acceptable : Invalid;
    }
};

// The one Latin-1 validator of an edit, made on first use.
QValidator* Latin1ValidatorOf(QLineEdit& edit)
{
    auto* validator = edit.findChild<tLatin1Validator*>(QString(), Qt::FindDirectChildrenOnly);
    if (validator == nullptr) {
        // The edit is the parent and so deletes the validator. Reusing it matters because Fill
        // runs on each Show, and a new validator each time would pile up as children until the
        // edit dies.
        validator = new tLatin1Validator(&edit);
    }
    return validator;
}

// The longest text a line edit takes when nothing limits it.
constexpr int kUnlimited = 32767;

// The value a number field of a number's decimals reads back from its own
// text: the bound as the decimals can show it.
double RoundedBound(const CtNumberField& like, double bound)
{
    // Works on a scratch field, so the caller's field keeps its value. The option must be the one
    // the compared field uses, or the two texts would not be formatted alike. With two decimals, a
    // minimum of 0.30000000000000004 shown as 0.30 reads back as 0.3; a typed 0.30 then passes,
    // where the raw bound would refuse it.
    CtNumberField field;
    field.SetDecimals(like.GetDecimals());
    field.SetOption(-1);
    field.SetValue(bound);
    // A field that cannot read its own text gives no rounded value, so the bound is used as it
    // came.
    if (!field.SetText(field.GetText())) {
        return bound;
    }
    return field.GetValue();
}

// Blanks around the word and letter case do not count, but the rest must match in full: for a
// keyword "today", " Today " matches and "today 1" does not.
bool IsKeyword(const QString& typed, int keyword)
{
    return typed.trimmed().compare(LoadResString(keyword), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- tAttributeEditor -------------------------------------------------------

tAttributeEditor::tAttributeEditor(QString name, QLabel* label)
    : m_name(std::move(name))
    , m_label(label)
{}

tAttributeEditor::~tAttributeEditor() = default;

// End of the IsKind chain: each class compares its own kind and passes others to its base, until
// this one answers null. As<T> casts the result with static_cast and no further check, so an
// override may answer only for kinds whose class it really derives from.
tAttributeEditor* tAttributeEditor::IsKind(int kind)
{
    return kind == kBase ? this : nullptr;
}

// --- tControlEditor ---------------------------------------------------------

tControlEditor::tControlEditor(QString name,
                               QLabel* label,
                               QWidget* control,
                               std::vector<QString> history,
                               bool editable)
    : tAttributeEditor(std::move(name), label)
    , m_control(control)
    , m_history(std::move(history))
    , m_editable(editable)
{}

tAttributeEditor* tControlEditor::IsKind(int kind)
{
    return kind == kControl ? this : tAttributeEditor::IsKind(kind);
}

void tControlEditor::Show()
{
    // Fill comes first, so the control does not appear with the text of the editor shown before.
    // It also runs when the editor is not editable: the control stays hidden, yet a later Validate
    // reads this editor's own value from it and not another's.
    Fill();
    if (m_control != nullptr) {
        m_control->setVisible(m_editable);
        m_control->setEnabled(m_editable);
    }
    if (GetLabel() != nullptr) {
        GetLabel()->setText(GetName());
    }
}

// Nothing is read from the control here. Text that was typed but not taken over by Validate is
// lost once another editor fills the same control.
void tControlEditor::Hide()
{
    if (m_control != nullptr) {
        m_control->hide();
    }
    if (GetLabel() != nullptr) {
        GetLabel()->clear();
    }
}

void tControlEditor::SetFocus()
{
    if (m_control != nullptr) {
        m_control->setFocus(Qt::OtherFocusReason);
    }
}

void tControlEditor::FillHistory(QComboBox& combo) const
{
    // Emptying an editable combo empties its edit, and the first item added
    // becomes its text: the text is kept aside and put back.
    const QSignalBlocker quiet(&combo);
    const QString text = combo.currentText();
    combo.clear();
    for (const QString& entry : tStringVectorValue(m_history).GetStrings()) {
        combo.addItem(entry);
    }
    combo.setCurrentIndex(-1);
    // Must come last: changing the current index also rewrites the text of an editable combo.
    combo.setEditText(text);
}

// --- tComboValueEditor ------------------------------------------------------

tComboValueEditor::tComboValueEditor(QString name,
                                     QLabel* label,
                                     QComboBox* combo,
                                     std::vector<QString> history,
                                     bool editable)
    : tControlEditor(std::move(name), label, combo, std::move(history), editable)
    , m_combo(combo)
{}

// The text as it stands in the edit, not trimmed and not checked; it need not be an entry of the
// list.
QString tComboValueEditor::GetTyped() const
{
    return m_combo->currentText();
}

void tComboValueEditor::FillCombo(int maxLength, const QString& text, bool latin1Only)
{
    // Called before the length limit and the new text are set, because it puts the combo's
    // previous text back, which setText below then replaces.
    FillHistory(*m_combo);
    const QSignalBlocker quiet(m_combo);
    if (QLineEdit* const edit = m_combo->lineEdit()) {
        edit->setMaxLength(maxLength);
        // The combo is shared, so the validator has to be removed as well as set: one left by a
        // file name editor would otherwise still filter what is typed for a number or a date.
        // Passing null only detaches it; it stays a child of the edit for the next use.
        edit->setValidator(latin1Only ? Latin1ValidatorOf(*edit) : nullptr);
        edit->setText(text);
    }
}

// --- numbers ----------------------------------------------------------------

tNumberFieldEditor::tNumberFieldEditor(QString name,
                                       QLabel* label,
                                       QComboBox* combo,
                                       std::vector<QString> history,
                                       bool editable,
                                       std::unique_ptr<CtNumberField> field,
                                       double minimum,
                                       double maximum)
    : tComboValueEditor(std::move(name), label, combo, std::move(history), editable)
    , m_field(std::move(field))
    , m_minimum(minimum)
    , m_maximum(maximum)
{}

tAttributeEditor* tNumberFieldEditor::IsKind(int kind)
{
    return kind == kNumberField ? this : tControlEditor::IsKind(kind);
}

namespace {

// Builds the finished field before the base constructor runs, since the base takes it ready-made.
// Decimals and option must match those of the scratch field in tNumericEditor::Validate, or a text
// accepted there could be refused by this field.
std::unique_ptr<CtNumberField> MakeNumberField(int decimals, double number)
{
    auto field = std::make_unique<CtNumberField>();
    field->SetDecimals(decimals);
    field->SetOption(-1);
    field->SetValue(number);
    return field;
}

}  // namespace

tNumericEditor::tNumericEditor(QString name,
                               QLabel* label,
                               QComboBox* combo,
                               std::vector<QString> history,
                               bool editable,
                               int decimals,
                               double number,
                               double minimum,
                               double maximum)
    : tNumberFieldEditor(std::move(name),
                         label,
                         combo,
                         std::move(history),
                         editable,
                         MakeNumberField(decimals, number),
                         minimum,
                         maximum)
{}

tAttributeEditor* tNumericEditor::IsKind(int kind)
{
    return kind == kNumeric ? this : tNumberFieldEditor::IsKind(kind);
}

void tNumericEditor::Fill()
{
    FillCombo(kUnlimited, m_field->GetText(), false);
}

// Reads the text into a scratch field first, so a text that is unreadable, unset or out of range
// leaves m_field and the held number as they were. Only a text that passes is then given to
// m_field.
tOptionalString tNumericEditor::Validate()
{
    const QString typed = GetTyped();
    CtNumberField parsed;
    parsed.SetDecimals(m_field->GetDecimals());
    parsed.SetOption(-1);
    const bool read = parsed.SetText(typed);
    // A bound that is no number leaves that side open.
    const double lowest = std::isnan(m_minimum) ? -std::numeric_limits<double>::infinity()
                                                : RoundedBound(parsed, m_minimum);
    const double highest = std::isnan(m_maximum) ? std::numeric_limits<double>::infinity()
                                                 : RoundedBound(parsed, m_maximum);
    const double value = parsed.GetValue();
    // Written so that a value that is no number is outside too.
    const bool inside = value >= lowest && value <= highest;
    // An empty side of the range does not excuse an unset value: even with both bounds open, a
    // field that reads as unset is refused. The message shows the bounds as given, formatted by
    // the scratch field, not the rounded ones compared above.
    if (!read || parsed.IsUnset() || !inside) {
        return tOptionalString(
            FormatMessage(LoadResString(kNumberOutOfRange),
                          {parsed.FormatValue(m_minimum), parsed.FormatValue(m_maximum)}));
    }
    // The editor's own field reads the text a second time and may still refuse it; that case has
    // its own message, because the range was not the reason.
    if (!m_field->SetText(typed)) {
        return tOptionalString(LoadResString(kNumberRefused));
    }
    return {};
}

// --- texts ------------------------------------------------------------------

tTextEditor::tTextEditor(QString name,
                         QLabel* label,
                         QComboBox* historyCombo,
                         QLineEdit* edit,
                         std::vector<QString> history,
                         bool editable,
                         QString text,
                         int maxLength)
    : tControlEditor(std::move(name), label, historyCombo, std::move(history), editable)
    , m_edit(edit)
    , m_text(std::move(text))
    , m_maxLength(std::max(maxLength, 0))
{}

tAttributeEditor* tTextEditor::IsKind(int kind)
{
    return kind == kText ? this : tControlEditor::IsKind(kind);
}

void tTextEditor::Show()
{
    // The base handles the label and the history combo and calls this class's Fill, which already
    // sets the edit's text; only the edit's visibility is left to do here.
    tControlEditor::Show();
    m_edit->setVisible(IsEditable());
    m_edit->setEnabled(IsEditable());
}

void tTextEditor::Hide()
{
    tControlEditor::Hide();
    m_edit->hide();
}

void tTextEditor::Fill()
{
    // The cast holds because the constructor passes a QComboBox as the main control; it must not
    // be null.
    auto& combo = static_cast<QComboBox&>(*GetControl());
    FillHistory(combo);
    const QSignalBlocker quietCombo(&combo);
    const QSignalBlocker quietEdit(m_edit);
    if (QLineEdit* const comboEdit = combo.lineEdit()) {
        // The combo gets only the history, the limit and the validator, not the value. It keeps
        // its earlier text, cut if longer than the new limit; the value goes into m_edit.
        comboEdit->setMaxLength(m_maxLength);
        comboEdit->setValidator(Latin1ValidatorOf(*comboEdit));
    }
    m_edit->setMaxLength(m_maxLength);
    m_edit->setValidator(Latin1ValidatorOf(*m_edit));
    m_edit->setText(m_text);
}

tOptionalString tTextEditor::Validate()
{
    // Cuts to the attribute's length: with a limit of 5, "abcdefg" is held as "abcde", while "abc"
    // stays whole. No text is refused, so leaving this row cannot fail.
    m_text = m_edit->text().left(m_maxLength);
    return {};
}

// Changes the held value only. If the editor is shown, Fill has to follow, or the next Validate
// reads the old text from the edit over the new value. The same goes for the SetValueText of the
// other editors.
bool tTextEditor::SetValueText(const QString& text)
{
    m_text = text.left(m_maxLength);
    return true;
}

// --- file names -------------------------------------------------------------

tFileNameEditor::tFileNameEditor(QString name,
                                 QLabel* label,
                                 QComboBox* combo,
                                 QPushButton* browse,
                                 QPushButton* open,
                                 std::vector<QString> history,
                                 bool editable,
                                 QString text,
                                 int attributeLength)
    : tComboValueEditor(std::move(name), label, combo, std::move(history), editable)
    , m_browse(browse)
    , m_open(open)
    , m_text(std::move(text))
    , m_maxLength(std::clamp(attributeLength, 0, kLongestName))
{}

tAttributeEditor* tFileNameEditor::IsKind(int kind)
{
    // Passes on to tControlEditor because the combo class between them has no kind of its own.
    return kind == kFileName ? this : tControlEditor::IsKind(kind);
}

void tFileNameEditor::Show()
{
    tControlEditor::Show();
    // Unlike the combo, both buttons appear whether or not the editor is editable.
    m_browse->show();
    m_open->show();
}

void tFileNameEditor::Hide()
{
    tControlEditor::Hide();
    // No other editor here touches these two buttons, so they would stay on the page beside the
    // next attribute if they were not hidden now.
    m_browse->hide();
    m_open->hide();
}

void tFileNameEditor::Fill()
{
    // The constructor has clamped the limit: an attribute length of 250 gives 100, 40 stays 40,
    // and a negative one gives 0, with which nothing can be typed.
    FillCombo(m_maxLength, m_text, true);
}

tOptionalString tFileNameEditor::Validate()
{
    m_text = GetTyped().left(m_maxLength);
    return {};
}

bool tFileNameEditor::SetValueText(const QString& text)
{
    m_text = text.left(m_maxLength);
    return true;
}

// --- menus ------------------------------------------------------------------

tMenuEditorBase::tMenuEditorBase(QString name,
                                 QLabel* label,
                                 QListWidget* list,
                                 std::vector<QString> items,
                                 QString nullText,
                                 int selected,
                                 bool editable)
    : tControlEditor(std::move(name), label, list, {}, editable)
    , m_items(std::move(items))
    , m_nullText(std::move(nullText))
    , m_selected(selected >= 0 && selected < static_cast<int>(m_items.size()) ? selected : -1)
{}

tAttributeEditor* tMenuEditorBase::IsKind(int kind)
{
    return kind == kMenuBase ? this : tControlEditor::IsKind(kind);
}

// The cast relies on the constructor, which takes a QListWidget as the main control; the pointer
// must not be null.
QListWidget& tMenuEditorBase::List() const
{
    return static_cast<QListWidget&>(*GetControl());
}

tMenuEditor::tMenuEditor(QString name,
                         QLabel* label,
                         QListWidget* list,
                         std::vector<QString> items,
                         QString nullText,
                         int selected,
                         bool editable)
    : tMenuEditorBase(std::move(name),
                      label,
                      list,
                      std::move(items),
                      std::move(nullText),
                      selected,
                      editable)
{}

tAttributeEditor* tMenuEditor::IsKind(int kind)
{
    return kind == kMenu ? this : tMenuEditorBase::IsKind(kind);
}

void tMenuEditor::Fill()
{
    QListWidget& list = List();
    const QSignalBlocker quiet(&list);
    list.clear();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Giving the list as parent adds the item to it and hands over ownership; clear() on the
        // next Fill deletes it.
        auto* const item = new QListWidgetItem(m_items[i], &list);
        // The item carries its index in m_items, which is what m_selected means. Selecting and
        // reading back go through this number and not the row, so they stay right even if the list
        // orders its rows differently.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    // Without a selection the list must show none. Both calls are needed, since the current row
    // and the selected items are separate states of the widget.
    list.setCurrentRow(-1);
    list.clearSelection();
    if (m_selected >= 0) {
        for (int row = 0; row < list.count(); ++row) {
            if (list.item(row)->data(Qt::UserRole).toInt() == m_selected) {
                list.setCurrentRow(row);
            }
        }
    }
}

// Takes the index stored by Fill, so the list must still hold this editor's items; another menu's
// items would give an index that does not belong to m_items. No selected item gives -1, the empty
// value.
tOptionalString tMenuEditor::Validate()
{
    const QList<QListWidgetItem*> chosen = List().selectedItems();
    m_selected = chosen.isEmpty() ? -1 : chosen.front()->data(Qt::UserRole).toInt();
    return {};
}

// Compares exactly, letter case included, and takes the first of equal names. An unknown text,
// also an empty one that is no item, returns false and leaves the selection as it was.
bool tMenuEditor::SetValueText(const QString& text)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == text) {
            m_selected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// Without items the text is empty, even if there is a null text. Otherwise m_selected is -1 or a
// valid index: the constructor turns an index outside the items into -1, so 3 with three items
// becomes -1 and shows the null text.
QString tMenuEditor::GetText() const
{
    if (m_items.empty()) {
        return {};
    }
    return m_selected < 0 ? m_nullText : m_items[static_cast<std::size_t>(m_selected)];
}

// --- dates ------------------------------------------------------------------

tDateEditorBase::tDateEditorBase(QString name,
                                 QLabel* label,
                                 QComboBox* combo,
                                 std::vector<QString> history,
                                 bool editable,
                                 std::unique_ptr<CtDateTimeField> field)
    : tComboValueEditor(std::move(name), label, combo, std::move(history), editable)
    , m_field(std::move(field))
{}

// Defined here and not in the header, where CtDateTimeField is only declared: destroying the
// unique_ptr needs the complete type.
tDateEditorBase::~tDateEditorBase() = default;

tAttributeEditor* tDateEditorBase::IsKind(int kind)
{
    return kind == kDateBase ? this : tControlEditor::IsKind(kind);
}

// An unset field gives a default CtDate and is not asked for its date.
CtDate tDateEditorBase::GetDate() const
{
    return m_field->IsUnset() ? CtDate() : m_field->GetDate();
}

tDateEditor::tDateEditor(QString name,
                         QLabel* label,
                         QComboBox* combo,
                         std::vector<QString> history,
                         bool editable,
                         std::unique_ptr<CtDateTimeField> field,
                         const CtDate& date,
                         tLocalClock clock)
    : tDateEditorBase(std::move(name), label, combo, std::move(history), editable, std::move(field))
    , m_clock(std::move(clock))
{
    // The field arrives from the caller and may already hold something, so an unset date has to
    // clear it explicitly.
    if (date.IsSet()) {
        m_field->SetDate(date);
    } else {
        m_field->Clear();
    }
}

tAttributeEditor* tDateEditor::IsKind(int kind)
{
    return kind == kDate ? this : tDateEditorBase::IsKind(kind);
}

bool tDateEditor::IsEmpty() const
{
    return m_field->IsUnset();
}

void tDateEditor::Fill()
{
    // FillHistory reads the member, so the keyword is added to it just for the call. With a
    // history of A and B, the list is made from A, B and the keyword, and the member is A and B
    // again afterwards. Without the last step GetHistory would return the keyword, and each Show
    // would add another.
    const std::vector<QString> own = GetHistory();
    History().push_back(LoadResString(kToday));
    FillCombo(kUnlimited, m_field->GetText(), false);
    History() = own;
}

tOptionalString tDateEditor::Validate()
{
    const QString typed = GetTyped();
    // The keyword is tested before the field sees the text, as it need not be a date the field can
    // read. The clock is asked at this moment, not when the editor was made.
    if (IsKeyword(typed, kToday)) {
        m_field->SetDate(m_clock().GetDate());
        return {};
    }
    if (!m_field->SetText(typed)) {
        return tOptionalString(LoadResString(kDateRefused));
    }
    return {};
}

bool tDateEditor::SetValueText(const QString& text)
{
    return m_field->SetText(text);
}

QString tDateEditor::GetText() const
{
    return m_field->GetText();
}

// --- times ------------------------------------------------------------------

tTimeEditorBase::tTimeEditorBase(QString name,
                                 QLabel* label,
                                 QComboBox* combo,
                                 std::vector<QString> history,
                                 bool editable,
                                 std::unique_ptr<tTimeField> field)
    : tComboValueEditor(std::move(name), label, combo, std::move(history), editable)
    , m_field(std::move(field))
{}

tTimeEditorBase::~tTimeEditorBase() = default;

tAttributeEditor* tTimeEditorBase::IsKind(int kind)
{
    return kind == kTimeBase ? this : tControlEditor::IsKind(kind);
}

// None and midnight are different answers: a set field at 00:00 gives a span of zero, an unset one
// gives nullopt.
std::optional<CtTimeSpan> tTimeEditorBase::GetTimeOfDay() const
{
    if (m_field->IsUnset()) {
        return std::nullopt;
    }
    return m_field->GetTimeOfDay();
}

tTimeEditor::tTimeEditor(QString name,
                         QLabel* label,
                         QComboBox* combo,
                         std::vector<QString> history,
                         bool editable,
                         std::unique_ptr<tTimeField> field,
                         const CtTime& time,
                         tLocalClock clock)
    : tTimeEditorBase(std::move(name), label, combo, std::move(history), editable, std::move(field))
    , m_clock(std::move(clock))
{
    // Returns before the time of day is read, since an unset time has none to round.
    if (time.IsUnset()) {
        m_field->Clear();
        return;
    }
    // Whole seconds, rounded.
    const std::int64_t ticks = time.GetTimeOfDay().GetTicks();
    // Adding half a second before the integer division rounds to the nearest second: 10:00:00.6 is
    // 36000.6 seconds, becomes 36001.1 and is cut to 36001, while 10:00:00.4 gives 36000.
    const std::int64_t seconds =
        (ticks + CtTimeSpan::kTicksPerSecond / 2) / CtTimeSpan::kTicksPerSecond;
    m_field->SetTimeOfDay(
        CtTime::FromDateAndTimeOfDay(tTimeField::GetHoldingDate(),
                                     CtTimeSpan::FromTicks(seconds * CtTimeSpan::kTicksPerSecond)));
}

tAttributeEditor* tTimeEditor::IsKind(int kind)
{
    return kind == kTime ? this : tTimeEditorBase::IsKind(kind);
}

bool tTimeEditor::IsEmpty() const
{
    return m_field->IsUnset();
}

void tTimeEditor::Fill()
{
    // Adds the keyword for this one call and restores the history, as tDateEditor::Fill does.
    const std::vector<QString> own = GetHistory();
    History().push_back(LoadResString(kNow));
    FillCombo(kUnlimited, m_field->GetText(), false);
    History() = own;
}

tOptionalString tTimeEditor::Validate()
{
    const QString typed = GetTyped();
    if (IsKeyword(typed, kNow)) {
        m_field->SetTimeOfDay(m_clock());
        return {};
    }
    // A text the time pattern reads keeps the holding day.
    if (m_field->IsUnset()) {
        // An unset field has no day to keep, so it is first set to midnight of the holding day and
        // the text is read on top of that.
        m_field->SetTimeOfDay(
            CtTime::FromDateAndTimeOfDay(tTimeField::GetHoldingDate(), CtTimeSpan::FromTicks(0)));
        if (!m_field->SetText(typed)) {
            // Takes the midnight back. Without this, a refused text would leave a field that was
            // empty holding 00:00, and IsEmpty would answer false.
            m_field->Clear();
            return tOptionalString(LoadResString(kTimeRefused));
        }
        return {};
    }
    if (!m_field->SetText(typed)) {
        return tOptionalString(LoadResString(kTimeRefused));
    }
    return {};
}

// The text goes straight to the field; the keyword for now is recognised only in Validate.
bool tTimeEditor::SetValueText(const QString& text)
{
    return m_field->SetText(text);
}

QString tTimeEditor::GetText() const
{
    return m_field->GetText();
}
