/*
 * Moves values between dialog edits and variables through value fields that write and parse the
 * text, and checks ranges afterwards. The DDX helpers choose a field and a message form and leave
 * the work to ExchangeText, which handles both directions. The DDV helpers act while saving and
 * report through FailRange. They share the state of the DataExchange: once it has failed, later
 * helpers return at once, so one bad entry brings up one message. Call a DDV helper after the DDX
 * helper that saves its value.
 */
#include "gui/DataExchangeHelpers.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "core/text/DefaultFields.h"
#include "platform/kernel/Services.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "platform/user/MessageBox.h"

#include <QCoreApplication>

#include <memory>

namespace {

using plat::ui::DataExchange;

/// Edits take at most this many characters.
constexpr int kMaxText = 127;

enum class MessageForm
{
    Insert,   // the message text with the typed text as %1
    Printf,   // the message text with the typed text as its one %s
    IdAlone,  // the message text as it stands
};

/// The field passed, or a default one owned here for the call.
template <class Field>
class FieldHold
{
public:
    // Runs `make` when no field was given. The result can still be null if `make` returns null,
    // which DDX_ScaleValue tests for. A given field stays the caller's and keeps whatever the
    // exchange puts into it.
    template <class Make>
    FieldHold(Field* given, Make make)
        : m_field(given)
    {
        if (m_field == nullptr) {
            m_owned = make();
            m_field = m_owned.get();
        }
    }
    [[nodiscard]] Field* operator->() const { return m_field; }
    [[nodiscard]] Field& operator*() const { return *m_field; }
    [[nodiscard]] Field* get() const { return m_field; }

private:
    Field* m_field;
    std::unique_ptr<Field> m_owned;
};

tDefaultFields& Defaults()
{
    return plat::Services::Get<tDefaultFields>();
}

void ShowParseFailure(DataExchange& dx, int messageId, MessageForm form, const QString& typed)
{
    const QString pattern = LoadResString(messageId);
    QString text;
    switch (form) {
    case MessageForm::Insert:
        text = FormatMessage(pattern, {typed});
        break;
    case MessageForm::Printf:
        text = FormatPrintfMessage(pattern, typed);
        break;
    case MessageForm::IdAlone:
        text = pattern;
        break;
    }
    (void)plat::MessageBox(&dx.GetDialog(), text, QCoreApplication::applicationName(),
                           plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

/// The common exchange of one value through a field: `put` gives the field
/// the variable, `take` gives the variable the field's value. Answers
/// whether the typed text differs from the old value's text.
template <class Put, class Take>
bool ExchangeText(DataExchange& dx,
                  int id,
                  CtValueField& field,
                  int messageId,
                  MessageForm form,
                  Put put,
                  Take take)
{
    // Stops before the field or the control is touched, so the first failure stays the reported
    // one.
    if (dx.Failed()) {
        return false;
    }
    // Needed in both directions: filling shows this value's text, and saving compares the typed
    // text with it.
    put();
    if (!dx.IsSaving()) {
        dx.LimitText(id, kMaxText);
        dx.WriteText(id, field.GetText());
        return false;
    }
    // Cut here as well, since the control's own limit is set on the filling pass.
    const QString typed = dx.ReadText(id).left(kMaxText);
    // Must be read before SetText hands the field the typed text, or the comparison below would
    // lose the old value.
    const QString oldText = field.GetText();
    // On failure `take` is not run, so the variable keeps its old value.
    if (!field.SetText(typed)) {
        ShowParseFailure(dx, messageId, form, typed);
        dx.Fail(id);
        return false;
    }
    take();
    // Compares texts, not values: if the field writes the old value as "5.0" and the user types
    // "5", the answer is true.
    return typed != oldText;
}

// Takes the bounds as finished text, so each validator can write them with its own field and
// units.
void FailRange(DataExchange& dx, int id, const QString& minimum, const QString& maximum)
{
    CMessage::Error(FormatMessage(LoadResString(6813), {minimum, maximum})).Show();
    dx.Fail(id);
}

bool OutOfRange(double value, double minimum, double maximum, bool unsetAllowed)
{
    // An unset value is decided by the flag alone and is not compared with the bounds. For bounds
    // 0 and 90, a value of 90 passes and 90.5 does not.
    if (!IsSet(value)) {
        return !unsetAllowed;
    }
    return value < minimum || value > maximum;
}

}  // namespace

// Goes through the pattern once and appends to a separate result, so percent signs in the inserted
// text are not read as placeholders. With the text "5", the pattern "100%% of %s, %s %d" becomes
// "100% of 5, %s %d": the second %s and the %d are copied as they stand.
QString FormatPrintfMessage(const QString& pattern, const QString& text)
{
    QString result;
    bool inserted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A percent sign at the very end has no next character and falls through to the plain
        // copy.
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++i;
                continue;
            }
            if (next == QLatin1Char('s') && !inserted) {
                result += text;
                inserted = true;
                ++i;
                continue;
            }
        }
        result += pattern[i];
    }
    return result;
}

bool DDX_FormattedDouble(DataExchange& dx,
                         int id,
                         double& value,
                         int messageId,
                         CtAngleField* given)
{
    // Tested here as well as in ExchangeText, so that no default field is made for an exchange
    // that has already failed.
    if (dx.Failed()) {
        return false;
    }
    FieldHold<CtAngleField> field(given, [] { return Defaults().CreateAngleField(); });
    return ExchangeText(
        dx, id, *field, messageId, MessageForm::Insert, [&] { field->SetValue(value); },
        [&] { value = field->GetValue(); });
}

void DDX_FormattedTime(DataExchange& dx,
                       int id,
                       CtTimeSpan& value,
                       int messageId,
                       CtTimeSpanField* given)
{
    if (dx.Failed()) {
        return;
    }
    FieldHold<CtTimeSpanField> field(given, [] { return Defaults().CreateSpanField(); });
    (void)ExchangeText(
        dx, id, *field, messageId, MessageForm::Insert, [&] { field->SetSpan(value); },
        [&] { value = field->GetSpan(); });
}

bool DDX_UnitValue(DataExchange& dx, int id, double& value, int messageId, int unitCode)
{
    if (dx.Failed()) {
        return false;
    }
    // A field is made for each call because the unit belongs to the call. The old and the typed
    // text are thus both in that unit.
    const std::unique_ptr<CtDistanceField> field = Defaults().CreateUnitField(unitCode);
    return ExchangeText(
        dx, id, *field, messageId, MessageForm::Printf, [&] { field->SetValue(value); },
        [&] { value = field->GetValue(); });
}

void DDX_Duration(DataExchange& dx, int id, CtTimeSpan& value, int messageId)
{
    if (dx.Failed()) {
        return;
    }
    const std::unique_ptr<CtDateTimeField> field = Defaults().CreateDurationField();
    // Set before the exchange, because the typed text is parsed inside ExchangeText.
    field->SetLenient(true);
    (void)ExchangeText(
        dx, id, *field, messageId, MessageForm::IdAlone, [&] { field->SetSpan(value); },
        [&] { value = field->GetSpan(); });
}

void DDX_Date(DataExchange& dx, int id, CtDate& value, int messageId)
{
    if (dx.Failed()) {
        return;
    }
    const std::unique_ptr<CtDateTimeField> field = Defaults().CreateDateField();
    // As for durations, the lenient setting has to be in place before the parse.
    field->SetLenient(true);
    (void)ExchangeText(
        dx, id, *field, messageId, MessageForm::IdAlone, [&] { field->SetDate(value); },
        [&] { value = field->GetDate(); });
}

bool DDX_ScaleValue(DataExchange& dx, int id, tScaleValue& value, int messageId, tScaleField* given)
{
    if (dx.Failed()) {
        return false;
    }
    FieldHold<tScaleField> field(given, [] { return Defaults().CreateScaleField(); });
    // With neither a given nor a default field the exchange is skipped: the control and the
    // variable stay as they are, and the exchange is not marked as failed.
    if (field.get() == nullptr) {
        return false;
    }
    return ExchangeText(
        dx, id, *field, messageId, MessageForm::IdAlone, [&] { field->SetValue(value); },
        [&] { value = field->GetValue(); });
}

void DDV_DoubleRange(DataExchange& dx,
                     int id,
                     double value,
                     double minimum,
                     double maximum,
                     CtAngleField* given,
                     bool unsetAllowed)
{
    // The tests come first, so a default field is made just when there are bounds to write into a
    // message.
    if (dx.Failed() || !dx.IsSaving() || !OutOfRange(value, minimum, maximum, unsetAllowed)) {
        return;
    }
    FieldHold<CtAngleField> field(given, [] { return Defaults().CreateAngleField(); });
    FailRange(dx, id, field->FormatValue(minimum), field->FormatValue(maximum));
}

void DDV_UnitValueRange(DataExchange& dx,
                        int id,
                        double value,
                        double minimum,
                        double maximum,
                        int unitCode,
                        CtDistanceField* given,
                        bool unsetAllowed)
{
    if (dx.Failed() || !dx.IsSaving() || !OutOfRange(value, minimum, maximum, unsetAllowed)) {
        return;
    }
    // A default field is created in the unit, while a given one may be in another, so the unit is
    // set on either. A given field stays in that unit after the call. The unit affects how the
    // bounds are written, not the comparison above.
    FieldHold<CtDistanceField> field(given,
                                     [unitCode] { return Defaults().CreateUnitField(unitCode); });
    (void)field->SetUnits(unitCode);
    FailRange(dx, id, field->FormatValue(minimum), field->FormatValue(maximum));
}

void DDV_TimeRange(DataExchange& dx,
                   int id,
                   const CtTimeSpan& value,
                   const CtTimeSpan& minimum,
                   const CtTimeSpan& maximum,
                   CtTimeSpanField* given,
                   bool unsetAllowed)
{
    if (dx.Failed() || !dx.IsSaving()) {
        return;
    }
    // The unset test comes first, so an unset span is never compared with the bounds. A span equal
    // to either bound passes.
    const bool bad = value.IsUnset() ? !unsetAllowed : (value < minimum || value > maximum);
    if (!bad) {
        return;
    }
    FieldHold<CtTimeSpanField> field(given, [] { return Defaults().CreateSpanField(); });
    FailRange(dx, id, field->FormatValue(minimum), field->FormatValue(maximum));
}
