/*
 * Converts between text and an optional 32-bit integer, with a bit mask of options deciding which
 * forms are read. SetTrimmedText takes off the sign, picks the base from the prefix and gathers
 * the digits in 64 bits. The value is stored as the last step, so a refused text leaves the old
 * one.
 */
#include "comui/fields/IntegerField.h"

QString CtIntegerField::FormatValue(std::optional<std::int32_t> value) const
{
    return value ? QString::number(*value) : GetUnsetText();
}

void CtIntegerField::SetOption(int option, bool on)
{
    if (option < 0 || option > 31) {
        return;
    }
    const unsigned bit = 1u << option;
    m_options = on ? (m_options | bit) : (m_options & ~bit);
}

bool CtIntegerField::HasOption(int option) const
{
    return option >= 0 && option <= 31 && (m_options & (1u << option)) != 0;
}

bool CtIntegerField::SetTrimmedText(const QString& trimmed)
{
    QStringView rest(trimmed);
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == u'-' || rest[0] == u'+')) {
        if (HasOption(kUnsigned) && rest[0] == u'-') {
            return false;
        }
        negative = rest[0] == u'-';
        rest = rest.mid(1);
    }
    int base = 10;
    if (!HasOption(kDecimalOnly)) {
        // "0x1F" is read as 31 and "010" as 8. The size tests keep a lone "0" decimal; "0x"
        // without digits falls to the octal branch, where the x is refused.
        if (rest.size() > 2 && rest[0] == u'0' && (rest[1] == u'x' || rest[1] == u'X')) {
            base = 16;
            rest = rest.mid(2);
        } else if (rest.size() > 1 && rest[0] == u'0') {
            base = 8;
            rest = rest.mid(1);
        }
    }
    if (rest.isEmpty()) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (const QChar c : rest) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f')       ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F')       ? c.unicode() - u'A' + 10
                                                           : 99;
        if (digit >= base) {
            return false;
        }
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the 64-bit product cannot overflow. 2147483648 itself must
        // pass here because it is valid with a minus sign; the range test below refuses it without
        // one.
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) {
        return false;
    }
    m_value = static_cast<std::int32_t>(value);
    return true;
}
