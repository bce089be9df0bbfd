/*
 * Converts between an angle held in radians and its text in degrees, degrees and minutes, or
 * degrees, minutes and seconds. FormatValue scales the angle to one integer of its smallest
 * written part and splits that by 60 as decimal digits. Parse goes the other way: it takes off a
 * hemisphere letter or a sign, reads up to three numbers and joins them with long double
 * arithmetic. Both use the same configurable symbols, and SetTrimmedText stores a result only when
 * Parse accepts the whole text.
 */
#include "comui/fields/AngleField.h"

#include "comui/fields/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
constexpr long double kDegreesPerRadianLong = 180.0L / std::numbers::pi_v<long double>;
constexpr long double kRadiansPerDegreeLong = std::numbers::pi_v<long double> / 180.0L;
constexpr int kMaxAngleDecimals = 12;

// Steps of the stored angle (neighbouring doubles of radians) that a digit
// written must exceed. The conversions between radians and the parts are made
// with more bits than a double has, so a text read and written again moves
// the value by at most one step (half a step rounding to a double, doubled
// where the value crosses a power of two): a digit worth more than that is
// written correctly rounded and comes back the same.
constexpr int kAngleSteps = 4;

// The spacing of doubles at the angle, in degrees.
long double DegreeStep(double radians)
{
    // Doubles lie further apart as they grow, so the step is measured at the angle itself: between
    // 1 and 2 radians it is about 2.2e-16 radians, or 1.3e-14 degrees.
    const double magnitude = std::fabs(radians);
    return static_cast<long double>(
               std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude)
           * kDegreesPerRadianLong;
}

// Appends a number's digits, with leading zeros up to a width.
void AppendDigits(QString& out, const std::string& digits, std::size_t width)
{
    for (std::size_t i = digits.size(); i < width; ++i) {
        out += u'0';
    }
    out += QLatin1String(digits.data(), static_cast<qsizetype>(digits.size()));
}

}  // namespace

CtAngleField::CtAngleField(double radians)
{
    SetValue(radians);
}

CtAngleField::CtAngleField(const Hemispheres& hemispheres, double radians)
    : m_hemispheres(hemispheres)
{
    SetValue(radians);
}

void CtAngleField::SetValue(double radians)
{
    // Infinity and NaN become unset here, so the stored value is either finite or unset.
    m_value = std::isfinite(radians) ? radians : kUnset;
}

double CtAngleField::GetDegrees() const
{
    return IsSet(m_value) ? m_value * kDegreesPerRadian : kUnset;
}

bool CtAngleField::SetAngleFormat(int format)
{
    // The range test relies on degrees-minutes-seconds being the lowest format number and decimal
    // degrees the highest. A refused format leaves the old one in place.
    if (format < kDegreesMinutesSeconds || format > kDecimalDegrees) {
        return false;
    }
    m_format = format;
    return true;
}

void CtAngleField::SetDecimals(int decimals)
{
    // Out-of-range counts are pulled to the nearest limit, not refused as a wrong format is.
    m_decimals = std::clamp(decimals, 0, kMaxAngleDecimals);
}

double CtAngleField::Normalize(double radians)
{
    if (!IsSet(radians) || !std::isfinite(radians)) {
        return radians;
    }
    constexpr double kFullCircle = 2 * std::numbers::pi;
    // fmod keeps the sign of its input, so -π/2 stays negative and needs a full circle added to
    // become 3π/2.
    double a = std::fmod(radians, kFullCircle);
    if (a < 0) {
        a += kFullCircle;
    }
    // A tiny negative angle plus a full circle can round to the full circle itself; answering 0
    // keeps the upper end out of the range.
    return a >= kFullCircle ? 0.0 : a;
}

QString CtAngleField::FormatValue(double radians) const
{
    if (!IsSet(radians) || !std::isfinite(radians)) {
        return GetUnsetText();
    }
    const bool marks = GetDisplayOptionA() != 0;
    const long double degrees = static_cast<long double>(radians) * kDegreesPerRadianLong;
    const int partsBelow = m_format == kDegreesMinutesSeconds ? 2
                           : m_format == kDegreesMinutes      ? 1
                                                              : 0;
    // With two decimals, 12°30'15.5" is 45015.5 seconds and gives the digits 4501550.
    const int unitsPerDegree = partsBelow == 2 ? 3600 : partsBelow == 1 ? 60 : 1;
    // The whole angle in its smallest part (seconds, minutes or degrees) with
    // the decimals as one exact integer, so that rounding carries into the
    // larger parts (59.999" becomes 1'00.00") however large the angle.
    std::string all = numbertext::ScaledDigits(degrees, unitsPerDegree, m_decimals,
                                               DegreeStep(radians) * kAngleSteps);
    // An angle that rounds to zero loses its sign, so neither a minus nor the negative hemisphere
    // is written for it.
    const bool zero = all == "0";
    const bool negative = std::signbit(radians) && !zero;
    const auto decimals = static_cast<std::size_t>(m_decimals);
    // Leading zeros leave at least one digit before the fraction: 5 with two decimals becomes 005,
    // split into 0 and 05.
    if (all.size() <= decimals) {
        all.insert(0, decimals + 1 - all.size(), '0');
    }
    const std::string whole = all.substr(0, all.size() - decimals);
    std::string fraction = all.substr(all.size() - decimals);
    // Only a fraction made up of zeros is dropped; 50 keeps its trailing zero.
    if (GetDisplayOptionB() == 0 && fraction.find_first_not_of('0') == std::string::npos) {
        fraction.clear();  // a whole last part is written without its fraction
    }

    QString out;
    out.reserve(32);
    // A negative positiveKind means the field has no hemispheres, and only then is the sign
    // written as a minus; otherwise the letter at the end carries it.
    if (negative && m_hemispheres.positiveKind < 0) {
        out += u'-';
    }
    int remainder = 0;
    if (partsBelow == 0) {
        AppendDigits(out, whole, 1);
    } else {
        // Going on with 45015 seconds: dividing by 60 gives 750 minutes and 15 seconds, and
        // dividing again gives 12 degrees and 30 minutes. Working on digit strings avoids an
        // integer limit for large angles.
        const std::string minutes = numbertext::DivideDigits(whole, 60, remainder);
        if (partsBelow == 1) {
            AppendDigits(out, minutes, 1);  // here: the degrees
        } else {
            int minuteRemainder = 0;
            AppendDigits(out, numbertext::DivideDigits(minutes, 60, minuteRemainder), 1);
            out += marks ? GetSymbol(CtFormatSettings::kDegreeMark) : QStringLiteral(" ");
            AppendDigits(out, std::to_string(minuteRemainder), 2);
        }
        out += marks ? GetSymbol(partsBelow == 2 ? CtFormatSettings::kMinuteMark
                                                 : CtFormatSettings::kDegreeMark)
                     : QStringLiteral(" ");
        AppendDigits(out, std::to_string(remainder), 2);
    }
    if (!fraction.empty()) {
        out += GetDecimalSeparator();
        AppendDigits(out, fraction, 0);
    }
    if (marks) {
        out += GetSymbol(partsBelow == 2   ? CtFormatSettings::kSecondMark
                         : partsBelow == 1 ? CtFormatSettings::kMinuteMark
                                           : CtFormatSettings::kDegreeMark);
    }
    if (m_hemispheres.positiveKind >= 0) {
        // Only the first symbol of the list is written, while Parse accepts the others as well.
        const QStringList& letters =
            GetSymbolList(negative ? m_hemispheres.negativeKind : m_hemispheres.positiveKind);
        if (!letters.isEmpty()) {
            out += u' ';
            out += letters.first();
        }
    }
    return out;
}

const CtAngleField::MarkCache& CtAngleField::GetMarks() const
{
    // The lists are rebuilt only when the symbol generation has changed, so repeated parsing does
    // not build them anew. Each list holds the configured mark and common typed variants of it.
    if (m_marks.generation != GetSymbolGeneration()) {
        m_marks.marks[0] = {GetSymbol(CtFormatSettings::kDegreeMark), QStringLiteral("°"),
                            QStringLiteral("º")};
        m_marks.marks[1] = {GetSymbol(CtFormatSettings::kMinuteMark), QStringLiteral("'"),
                            QStringLiteral("′"), QStringLiteral("’")};
        m_marks.marks[2] = {GetSymbol(CtFormatSettings::kSecondMark), QStringLiteral("\""),
                            QStringLiteral("″"), QStringLiteral("”"), QStringLiteral("''")};
        m_marks.generation = GetSymbolGeneration();
    }
    return m_marks;
}

bool CtAngleField::SetTrimmedText(const QString& trimmed)
{
    double radians = 0;
    // Parses into a local, so text that is refused leaves the stored value alone.
    if (!Parse(trimmed, radians)) {
        return false;
    }
    m_value = radians;
    return true;
}

bool CtAngleField::Parse(const QString& trimmed, double& radians) const
{
    QStringView rest(trimmed);
    int hemisphere = 0;
    if (m_hemispheres.positiveKind >= 0) {
        const QStringList& positive = GetSymbolList(m_hemispheres.positiveKind);
        const QStringList& negative = GetSymbolList(m_hemispheres.negativeKind);
        qsizetype length = 0;
        // At most one hemisphere symbol is removed, looked for at the start before the end.
        if (numbertext::StartsWithAny(rest, positive, length)) {
            hemisphere = 1;
            rest = rest.mid(length);
        } else if (numbertext::StartsWithAny(rest, negative, length)) {
            hemisphere = -1;
            rest = rest.mid(length);
        } else if (numbertext::EndsWithAny(rest, positive, length)) {
            hemisphere = 1;
            rest.chop(length);
        } else if (numbertext::EndsWithAny(rest, negative, length)) {
            hemisphere = -1;
            rest.chop(length);
        }
        rest = rest.trimmed();
    }
    bool negative = false;
    if (!rest.isEmpty() && (rest[0] == u'-' || rest[0] == u'+')) {
        if (hemisphere != 0) {
            return false;  // a sign and a hemisphere letter contradict or repeat each other
        }
        negative = rest[0] == u'-';
        rest = rest.mid(1);
    }

    const QStringList& separators = GetAcceptedSeparators(true);
    // Indexed by position: the first number takes degree marks, the second minute marks, the third
    // second marks. A lone number is therefore read as degrees.
    const QStringList(&marks)[3] = GetMarks().marks;
    long double parts[3] = {0, 0, 0};
    bool fractional[3] = {false, false, false};
    int count = 0;
    while (!rest.isEmpty()) {
        if (count == 3) {
            return false;
        }
        const qsizetype length = numbertext::ScanNumber(rest, separators, false);
        if (length == 0
            || !numbertext::ParseNumber(rest.first(length), separators, false, parts[count])) {
            return false;
        }
        // A character other than a digit within the number marks it as fractional, for the check
        // after the loop.
        fractional[count] = std::any_of(rest.begin(), rest.begin() + length,
                                        [](QChar c) { return c < u'0' || c > u'9'; });
        rest = rest.mid(length);
        ++count;
        numbertext::SkipBlanks(rest);
        qsizetype markLength = 0;
        if (numbertext::StartsWithAny(rest, marks[count - 1], markLength)) {
            rest = rest.mid(markLength);
            numbertext::SkipBlanks(rest);
        } else if (!rest.isEmpty() && rest[0] == u':') {
            rest = rest.mid(1);
            numbertext::SkipBlanks(rest);
            // A colon must be followed by another number, so "12:" is refused, while a trailing
            // mark as in "12°" is fine.
            if (rest.isEmpty()) {
                return false;
            }
        } else if (!rest.isEmpty() && !(rest[0] >= u'0' && rest[0] <= u'9')) {
            return false;
        }
    }
    if (count == 0) {
        return false;
    }
    // Only the last number may have a fraction: "12 30.5" passes, "12.5 30" does not.
    for (int i = 0; i + 1 < count; ++i) {
        if (fractional[i]) {
            return false;
        }
    }
    // The first part has no such limit, so 400 degrees can be read where no hemisphere limit
    // applies.
    if (parts[1] >= 60 || parts[2] >= 60) {
        return false;
    }
    // Added up and turned into radians with the long double's extra bits,
    // so that the one rounding is the last.
    const long double degrees = parts[0] + parts[1] / 60.0L + parts[2] / 3600.0L;
    if (!std::isfinite(degrees)) {
        return false;
    }
    // The limit itself is accepted, and it is compared before the sign is applied, so it holds for
    // both hemispheres.
    if (m_hemispheres.positiveKind >= 0 && degrees > m_hemispheres.limitDegrees) {
        return false;
    }
    // For 12°30'15.5" in the negative hemisphere, the sum is about 12.504306 degrees and the
    // result about -0.218241 radians.
    const auto value = static_cast<double>((negative || hemisphere < 0 ? -degrees : degrees)
                                           * kRadiansPerDegreeLong);
    // A result that reads as unset is refused too, so success means a real angle.
    if (!std::isfinite(value) || !IsSet(value)) {
        return false;
    }
    radians = value;
    return true;
}
