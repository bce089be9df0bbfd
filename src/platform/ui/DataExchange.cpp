/*
 * Moves values between a dialog's controls and the caller's variables, in the direction m_save
 * fixes for the whole exchange. The value helpers and validators return at once when m_failed is
 * set, so the order of calls decides which error the user sees. A range check works on a value
 * that a Text call has already stored, so it belongs right after that call, and a number it
 * refuses is already in the variable.
 */
#include "platform/ui/DataExchange.h"

#include "platform/ui/Dialog.h"
#include "platform/user/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>

#include <cmath>

namespace plat::ui {

namespace {

// The framework's own messages of its exchange helpers.
const char* const kEnterInteger = "Please enter an integer.";
const char* const kEnterNumber = "Please enter a number.";
const char* const kEnterBetween = "Please enter a value between %1 and %2.";
const char* const kEnterAtMost = "Please enter no more than %1 characters.";

}  // namespace

QObject* DataExchange::ControlOf(int id) const
{
    return m_dialog.GetDlgItem(id);
}

QString DataExchange::ReadText(int id) const
{
    return m_dialog.GetDlgItemText(id);
}

void DataExchange::WriteText(int id, const QString& text)
{
    // Setting even an equal text on an edit would clear its selection and undo history and move
    // the cursor to the end.
    if (m_dialog.GetDlgItemText(id) != text) {
        m_dialog.SetDlgItemText(id, text);
    }
}

void DataExchange::LimitText(int id, int maxChars)
{
    // Setting the limit again would move the cursor to the end.
    auto* const edit = qobject_cast<QLineEdit*>(ControlOf(id));
    if (edit != nullptr && edit->maxLength() != maxChars) {
        // A limit also cuts longer text: with 5, the value "abcdefg" shows as "abcde", and a later
        // save stores just that.
        edit->setMaxLength(maxChars);
    }
}

void DataExchange::Fail(int id)
{
    m_failed = true;
    m_dialog.GotoDlgCtrl(id);
}

void DataExchange::Fail(int id, const QString& message)
{
    (void)MessageBox(&m_dialog, message, QCoreApplication::applicationName(),
                     MB_OK | MB_ICONEXCLAMATION);
    // The focus moves after the message, so that the box does not take it away again.
    Fail(id);
}

void DataExchange::Text(int id, QString& value, int maxChars)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        if (maxChars > 0) {
            LimitText(id, maxChars);
        }
        WriteText(id, value);
        return;
    }
    const QString text = ReadText(id);
    // LimitText works on line edits alone, so this check is what holds for an editable combo box.
    // The size counts UTF-16 units: a character outside the basic plane counts as two.
    if (maxChars > 0 && text.size() > maxChars) {
        Fail(id, QString::fromLatin1(kEnterAtMost).arg(maxChars));
        return;
    }
    value = text;
}

void DataExchange::Text(int id, int& value)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        WriteText(id, QString::number(value));
        return;
    }
    bool ok = false;
    // Empty text, group separators ("1,000") and numbers beyond int (2147483648) fail just as
    // letters do, and value is left as it was.
    const int read = ReadText(id).trimmed().toInt(&ok);
    if (!ok) {
        Fail(id, QString::fromLatin1(kEnterInteger));
        return;
    }
    value = read;
}

void DataExchange::Text(int id, double& value)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        // With 15 significant digits 0.1 shows as 0.1, not 0.10000000000000001. A value that needs
        // 16 or 17 digits comes back rounded from a save.
        WriteText(id, QString::number(value, 'g', 15));
        return;
    }
    bool ok = false;
    // The C locale: the same text whatever the user's locale.
    const double read = QLocale::c().toDouble(ReadText(id).trimmed(), &ok);
    // Text such as "inf" or "nan" can parse as a number, so a value that is not finite is refused
    // separately.
    if (!ok || !std::isfinite(read)) {
        Fail(id, QString::fromLatin1(kEnterNumber));
        return;
    }
    value = read;
}

void DataExchange::Check(int id, int& value)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        m_dialog.CheckDlgButton(id, value != 0);
        return;
    }
    // Filling takes any nonzero value as checked, but saving gives back 1: a 5 returns as 1.
    value = m_dialog.IsDlgButtonChecked(id) ? 1 : 0;
}

void DataExchange::Radio(int firstId, int& value)
{
    if (m_failed) {
        return;
    }
    const std::vector<int> group = m_dialog.GetRadioGroup(firstId);
    if (!m_save) {
        // Every button is set, not just the chosen one, so -1 or an index past the end clears the
        // group. With value 1 and three buttons the calls pass false, true, false.
        for (int i = 0; i < static_cast<int>(group.size()); ++i) {
            m_dialog.CheckDlgButton(group[static_cast<std::size_t>(i)], i == value);
        }
        return;
    }
    value = -1;
    for (int i = 0; i < static_cast<int>(group.size()); ++i) {
        if (m_dialog.IsDlgButtonChecked(group[static_cast<std::size_t>(i)])) {
            value = i;
            break;
        }
    }
}

void DataExchange::ComboIndex(int id, int& index)
{
    auto* const combo = qobject_cast<QComboBox*>(ControlOf(id));
    // A missing id or a control of another kind leaves the variable alone and does not fail the
    // exchange.
    if (m_failed || combo == nullptr) {
        return;
    }
    if (!m_save) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        return;
    }
    index = combo->currentIndex();
}

void DataExchange::ComboString(int id, QString& text)
{
    auto* const combo = qobject_cast<QComboBox*>(ControlOf(id));
    if (m_failed || combo == nullptr) {
        return;
    }
    if (!m_save) {
        // This match compares the whole text but ignores case, so "red" selects "Red". Without a
        // match the index is -1 and the selection is cleared.
        combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
        return;
    }
    text = combo->currentText();
}

void DataExchange::ComboItemData(int id, qintptr& data)
{
    auto* const combo = qobject_cast<QComboBox*>(ControlOf(id));
    if (m_failed || combo == nullptr) {
        return;
    }
    if (!m_save) {
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i) {
            // An item without data reads as 0, so a search for 0 can stop at it.
            if (combo->itemData(i).toLongLong() == data) {
                found = i;
            }
        }
        combo->setCurrentIndex(found);
        return;
    }
    // With nothing selected the data would read as 0 and overwrite the caller's value.
    if (combo->currentIndex() >= 0) {
        data = static_cast<qintptr>(combo->currentData().toLongLong());
    }
}

void DataExchange::ListIndex(int id, int& index)
{
    auto* const list = qobject_cast<QListWidget*>(ControlOf(id));
    if (m_failed || list == nullptr) {
        return;
    }
    if (!m_save) {
        list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
        return;
    }
    index = list->currentRow();
}

void DataExchange::MinMax(int id, int value, int minimum, int maximum)
{
    if (m_failed || !m_save) {
        return;
    }
    if (value < minimum || value > maximum) {
        Fail(id, QString::fromLatin1(kEnterBetween).arg(minimum).arg(maximum));
    }
}

void DataExchange::MinMax(int id, double value, double minimum, double maximum)
{
    if (m_failed || !m_save) {
        return;
    }
    // Written as a negated in-range test so that NaN, which fails both comparisons, is refused
    // too.
    if (!(value >= minimum && value <= maximum)) {
        Fail(id, QString::fromLatin1(kEnterBetween)
                     .arg(QString::number(minimum, 'g', 15), QString::number(maximum, 'g', 15)));
    }
}

}  // namespace plat::ui
