/*
 * Small field classes that adapt the general number, integer and date-time fields to fixed ways of
 * writing a value. Most of the work is in the base fields: the classes here set options or
 * patterns and adjust the text that comes back. The satellite list is written number by number
 * through the satellite number format.
 */
#include "core/text/ValueFormats.h"

#include <algorithm>
#include <cmath>

tIntValueFormat::tIntValueFormat(int width, double value)
    : CtNumberField(value)
    , m_width(width)
{
    SetDecimals(1);
    SetOption(0);
}

QString tIntValueFormat::FormatValue(double value) const
{
    // Infinities and NaN are shown like an unset value, before the base field sees them.
    if (!IsSet(value) || !std::isfinite(value)) {
        return QStringLiteral("?");
    }
    const QString text = CtNumberField::FormatValue(value);
    // The number is measured without its leading blank. With width 4, "123.4" has five characters
    // and becomes ">99"; the lower bound of 0 keeps widths below 2 from asking for a negative
    // count of nines.
    if (text.size() > m_width) {
        return u'>' + QString(std::max(0, m_width - 2), u'9');
    }
    return u' ' + text;
}

tSatelliteNumberFormat::tSatelliteNumberFormat(std::uint16_t number)
    : CtIntegerField(number)
{
    SetOption(kDecimalOnly);
    SetOption(kUnsigned);
}

QString tSatelliteNumberFormat::GetText() const
{
    const QString text = CtIntegerField::GetText();
    return text.size() == 1 ? u'0' + text : text;
}

QString tSatelliteListFormat::Format() const
{
    // Marking by number sorts the list and drops duplicates in one pass; slot 0 stays unused, and
    // numbers outside 1 to 31 are ignored.
    std::array<bool, 32> marked{};
    const int count = std::clamp<int>(m_list.count, 0, tSatelliteList::kCapacity);
    for (int i = 0; i < count; ++i) {
        const int number = m_list.numbers[static_cast<std::size_t>(i)];
        if (number >= 1 && number <= 31) {
            marked[static_cast<std::size_t>(number)] = true;
        }
    }
    QString text;
    int written = 0;
    for (int number = 1; number <= 31; ++number) {
        if (!marked[static_cast<std::size_t>(number)]) {
            continue;
        }
        if (written > 0) {
            // Written before a number and not after it, so the text never ends in a separator.
            // With interval 4 the separator stands before the fifth and the ninth number.
            text +=
                m_interval != 0 && written % m_interval == 0 ? m_separator : QStringLiteral(" ");
        }
        text += tSatelliteNumberFormat(static_cast<std::uint16_t>(number)).GetText();
        ++written;
    }
    return text;
}

tAttributeDateField::tAttributeDateField(int dateStyle, const CtTime& value)
    : CtDateTimeField(dateStyle == 1   ? QStringLiteral("MM/dd/yyyy")
                      : dateStyle == 2 ? QStringLiteral("yyyy/MM/dd")
                                       : QStringLiteral("dd/MM/yyyy"),
                      value)
{
    SetLenient(true);
}

tAttributeTimeField::tAttributeTimeField(bool twentyFourHour, const CtTime& value)
    : CtDateTimeField(twentyFourHour ? QStringLiteral("HH:mm:ss") : QStringLiteral("h:mm:ss tt"),
                      value)
{
    SetLenient(true);
}
