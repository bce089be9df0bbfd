/*
 * Holds a double in the base unit of its family, if it has one, and converts only when text is
 * written or read. FormatValue converts to the shown unit, settles the number of decimals, lets
 * numbertext write the digits and then appends the unit. ParseValue goes the other way: it splits
 * off a unit, reads the number and converts it back. Changing the shown unit therefore never
 * alters the stored value.
 */
#include "comui/fields/NumberField.h"

#include "comui/fields/NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Units in the last place that a value may move by between a text read in
// a unit and written again in it (two conversions, each rounded).
constexpr int kUnitUlps = 8;

}  // namespace

CtNumberField::CtNumberField(double value)
{
    SetValue(value);
}

CtNumberField::CtNumberField(CtUnits::Family family, double value)
    : m_family(family)
{
    SetValue(value);
}

void CtNumberField::SetValue(double value)
{
    // Infinities and NaN become the unset marker; this also catches a conversion in
    // SetValueInUnits that overflows.
    m_value = std::isfinite(value) ? value : kUnset;
}

void CtNumberField::SetDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, numbertext::kMaxDecimals);
}

bool CtNumberField::SetUnits(int code)
{
    if (!m_family || !CtUnits::IsValid(*m_family, code)) {
        return false;
    }
    m_unit = code;
    return true;
}

double CtNumberField::GetValueInUnits() const
{
    return m_family ? CtUnits::ToUnit(*m_family, m_unit, m_value) : m_value;
}

void CtNumberField::SetValueInUnits(double value)
{
    SetValue(m_family ? CtUnits::FromUnit(*m_family, m_unit, value) : value);
}

QString CtNumberField::GetShownUnitText() const
{
    if (!m_family || GetDisplayOptionA() == 0) {
        return {};
    }
    // A text that was set but is empty still wins over the abbreviation, which is how a field
    // shows no unit at all.
    return m_unitText ? *m_unitText : CtUnits::GetAbbreviation(*m_family, m_unit);
}

QString CtNumberField::FormatValue(double value) const
{
    if (!IsSet(value) || !std::isfinite(value)) {
        return GetUnsetText();
    }
    const double shown = m_family ? CtUnits::ToUnit(*m_family, m_unit, value) : value;
    int decimals = m_decimals;
    if (m_significant && shown != 0) {
        // The power of ten of the leading digit: with 2 decimals, 12.345 gives 1 and is written
        // with 1 decimal, 1234.5 gives 3 and gets none, and 0.05 gives -2, which would raise the
        // count and so changes nothing. Zero is left out because it has no logarithm.
        const double magnitude = std::floor(std::log10(std::fabs(shown)));
        const double lowered = std::max(0.0, decimals - magnitude);
        if (lowered < decimals) {
            decimals = static_cast<int>(lowered);
        }
    }
    // Unit conversions on the way in and out may each move the value by a
    // unit in the last place; the digits written stay clear of that.
    const int ulps = m_family ? kUnitUlps : 1;
    QString text = numbertext::FormatFixed(shown, decimals, m_option, GetDecimalSeparator(), ulps);
    if (GetDisplayOptionB() == 0) {
        numbertext::DropZeroFraction(text, GetDecimalSeparator());
    }
    const QString unit = GetShownUnitText();
    if (!unit.isEmpty()) {
        text += u' ';
        text += unit;
    }
    return text;
}

bool CtNumberField::SetTrimmedText(const QString& trimmed)
{
    double value = 0;
    if (!ParseValue(trimmed, value)) {
        return false;
    }
    m_value = value;
    return true;
}

bool CtNumberField::ParseValue(const QString& trimmed, double& value) const
{
    const QStringList& separators = GetAcceptedSeparators();
    QStringView number(trimmed);
    int unit = m_unit;
    if (m_family) {
        // A number, optionally followed by a unit (blanks between allowed).
        const QStringView rest =
            number.mid(number.startsWith(u'-') || number.startsWith(u'+') ? 1 : 0);
        const qsizetype length = numbertext::ScanNumber(rest, separators, true);
        const QStringView unitText = rest.mid(length).trimmed();
        if (length > 0 && !unitText.isEmpty()) {
            // The field's own unit text is tried first, since it need not be a name that FindUnit
            // knows; it stands for the shown unit.
            if (m_unitText && !m_unitText->isEmpty()
                && unitText.compare(*m_unitText, Qt::CaseInsensitive) == 0) {
                unit = m_unit;
            } else {
                const int found = CtUnits::FindUnit(*m_family, unitText);
                if (found < 0) {
                    return false;
                }
                unit = found;
            }
            // Cuts the unit off but keeps the sign: for "-12 m" the sizes are 5 - 4 + 2 = 3, which
            // leaves "-12".
            number = number.first(number.size() - rest.size() + length);
        }
    }
    double parsed = 0;
    if (!numbertext::ParseNumber(number, separators, true, parsed)) {
        return false;
    }
    if (m_family) {
        parsed = CtUnits::FromUnit(*m_family, unit, parsed);
        if (!std::isfinite(parsed)) {
            return false;
        }
    }
    value = parsed;
    // A number that IsSet reads as unset is refused, so SetTrimmedText can store the result
    // directly.
    return IsSet(value);
}
