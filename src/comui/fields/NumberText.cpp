/*
 * Writes and reads decimal numbers without the locale, working on digit strings so that rounding
 * is done in decimal and not in binary. For writing, FormatFixed calls ScaledDigits, which finds
 * how many decimals the value can carry, expands it exactly, rounds once and returns one integer
 * without a point; FormatFixed then places the point, the separator and the sign. For reading,
 * ScanNumber measures how far a number reaches, and ParseNumber accepts a text only if that is its
 * whole length. The functions share no state.
 */
#include "comui/fields/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace numbertext {

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Works from the end towards the point: "12.500" keeping 1 decimal becomes "12.5", and "12.000"
// keeping 0 becomes "12", losing the point as well. The first digit other than 0 stops it, so the
// value is not changed.
void TrimZeros(std::string& digits, int keepDecimals, std::size_t pointAt)
{
    if (keepDecimals < 0 || pointAt == std::string::npos) {
        return;
    }
    std::size_t end = digits.size();
    while (end > pointAt + 1 + static_cast<std::size_t>(keepDecimals) && digits[end - 1] == '0') {
        --end;
    }
    if (end == pointAt + 1) {
        end = pointAt;
    }
    digits.resize(end);
}

// The exact decimal expansion of |x|: |x| = digits · 10^exponent. A binary
// float is m·2^e with an integer m of `digits` bits, so max(0, digits - e)
// decimals hold every digit of it; printed with them, nothing is rounded.
template <typename Float>
void ExactDecimal(Float x, std::string& digits, int& exponent)
{
    int binaryExponent = 0;
    static_cast<void>(std::frexp(x, &binaryExponent));
    // For the double 2.5 the binary exponent is 2, so 53 - 2 = 51 decimals are printed; the result
    // is "25" followed by 50 zeros, with exponent -51. Values below 1 keep their leading 0 in the
    // digits.
    const int decimals = std::max(0, std::numeric_limits<Float>::digits - binaryExponent);
    // The integer digits (about 0.302 per bit of the exponent), a point and
    // the decimals.
    std::string buffer(static_cast<std::size_t>(std::max(0, binaryExponent)) * 31 / 100
                           + static_cast<std::size_t>(decimals) + 8,
                       '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(x),
                                      std::chars_format::fixed, decimals);
    digits.clear();
    digits.reserve(static_cast<std::size_t>(result.ptr - buffer.data()));
    for (const char* c = buffer.data(); c != result.ptr; ++c) {
        if (*c != '.') {
            digits.push_back(*c);
        }
    }
    exponent = -decimals;
}

// Schoolbook multiplication from the last digit, with a carry that may exceed 9: "125" times 60
// leaves "500" and carry 7, which the second loop puts in front to give "7500". The factor must
// not be negative.
std::string MultiplyDigits(const std::string& digits, int factor)
{
    std::string out(digits.size(), '0');
    int carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int product = (digits[i] - '0') * factor + carry;
        out[i] = static_cast<char>('0' + product % 10);
        carry = product / 10;
    }
    while (carry != 0) {
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
    return out;
}

// Adds one in the last place: "199" becomes "200", and "999" grows by a digit to "1000".
void IncrementDigits(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string WithoutLeadingZeros(std::string digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return "0";
    }
    digits.erase(0, first);
    return digits;
}

// The decimals a value can carry: the largest d <= decimals for which 10^-d
// exceeds the given step (its spacing, in the units written).
int UsefulDecimals(long double step, int decimals)
{
    if (!(step > 0)) {
        return decimals;
    }
    // A step of 3e-5 gives 4, as 0.0001 is coarser than it. The loop corrects a step that is
    // itself a power of ten, or a logarithm rounded upwards. The result can be negative: near 1e20
    // doubles lie 16384 apart, which gives -5, so rounding is to hundreds of thousands.
    int useful = static_cast<int>(std::floor(-std::log10(step)));
    while (std::pow(10.0L, -useful) <= step) {
        --useful;
    }
    return std::min(useful, decimals);
}

// The spacing of doubles at |x|, times `ulps` and the factor; 0 at zero.
long double DoubleStep(double x, int factor, int ulps)
{
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) {
        return 0;
    }
    return static_cast<long double>(
               std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude)
           * ulps * factor;
}

// |x|·factor rounded to `useful` decimals, then padded with zeros to
// `decimals`, as ScaledDigits describes.
template <typename Float>
std::string RoundedDigits(Float x, int factor, int decimals, int useful)
{
    // With 2 decimals the double nearest 1.005 gives "100", not "101": its exact expansion begins
    // 1.00499, has 52 decimals, and loses the last 50 of them here.
    std::string digits;
    int exponent = 0;
    ExactDecimal(x, digits, exponent);
    if (factor != 1) {
        digits = MultiplyDigits(digits, factor);
    }
    // |x|·factor·10^useful = digits · 10^shift, rounded to an integer.
    const int shift = exponent + useful;
    std::string rounded;
    if (shift >= 0) {
        rounded = digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        const auto cut = static_cast<std::size_t>(-shift);
        // More places are cut than there are digits, so the value is below a tenth of the last
        // place kept and rounds to 0.
        if (cut > digits.size()) {
            rounded = "0";
        } else {
            rounded = digits.substr(0, digits.size() - cut);
            if (rounded.empty()) {
                rounded = "0";
            }
            // The digits are exact, so the first one cut decides alone: 5 or more means at least
            // half. This also holds when all digits are cut, where the "0" put in above may become
            // "1".
            if (digits[digits.size() - cut] >= '5') {
                IncrementDigits(rounded);
            }
        }
    }
    rounded = WithoutLeadingZeros(std::move(rounded));
    // Zero stays a single "0" without padding, because FormatFixed compares with that text to
    // leave out the minus sign. Otherwise the padding restores the scale the caller asked for;
    // useful is never above decimals, so the count cannot be negative.
    if (rounded != "0") {
        rounded.append(static_cast<std::size_t>(decimals - useful), '0');
    }
    return rounded;
}

// Whether one of the entries matches, with the length of the longest that does.
template <typename Matches>
bool LongestMatch(const QStringList& entries, qsizetype& matched, Matches matches)
{
    matched = 0;
    for (const QString& entry : entries) {
        // Empty entries are skipped because they would match any text. The longest match wins
        // whatever the order of the list: with "a" and "ab", the text "abc" matches 2 characters.
        if (!entry.isEmpty() && entry.size() > matched && matches(entry)) {
            matched = entry.size();
        }
    }
    return matched > 0;
}

}  // namespace

std::string ScaledDigits(double x, int factor, int decimals, int ulps)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // At least one unit in the last place is assumed; a step of 0 would lift the limit on the
    // digits written.
    const int useful = UsefulDecimals(DoubleStep(x, factor, std::max(ulps, 1)), decimals);
    return RoundedDigits(x, factor, decimals, useful);
}

std::string ScaledDigits(long double x, int factor, int decimals, long double step)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (!std::isfinite(x)) {
        return "0";
    }
    // The step is given in the units of x, but the digits count x times the factor, so the step is
    // scaled too.
    const int useful = UsefulDecimals(step * factor, decimals);
    return RoundedDigits(x, factor, decimals, useful);
}

// Long division from the left: "7530" by 60 gives the quotient "125" and the remainder 30. The
// rest stays below the divisor, so each step yields exactly one digit. The divisor must be
// positive; an empty string gives "0" and remainder 0.
std::string DivideDigits(const std::string& digits, int divisor, int& remainder)
{
    std::string quotient;
    quotient.reserve(digits.size());
    int rest = 0;
    for (const char digit : digits) {
        const int current = rest * 10 + (digit - '0');
        quotient.push_back(static_cast<char>('0' + current / divisor));
        rest = current % divisor;
    }
    remainder = rest;
    return WithoutLeadingZeros(std::move(quotient));
}

QString FormatFixed(double x, int decimals, int keepDecimals, const QString& separator, int ulps)
{
    // The double form of ScaledDigits expects a finite value, so infinities and NaN end here as an
    // empty text.
    if (!std::isfinite(x)) {
        return {};
    }
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::string text = ScaledDigits(x, 1, decimals, ulps);
    // Decided before the padding below turns "0" into "000"; -0.001 with 2 decimals is thus
    // written as 0.00.
    const bool negative = std::signbit(x) && text != "0";
    std::size_t pointAt = std::string::npos;
    if (decimals > 0) {
        // Ensures a digit before the point: 0.05 with 2 decimals arrives as "5", is filled up to
        // "005" and becomes "0.05".
        if (text.size() <= static_cast<std::size_t>(decimals)) {
            text.insert(0, static_cast<std::size_t>(decimals) + 1 - text.size(), '0');
        }
        pointAt = text.size() - static_cast<std::size_t>(decimals);
        text.insert(pointAt, 1, '.');
    }
    TrimZeros(text, keepDecimals, pointAt);
    QString out = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // Replaced after the trimming, which counts on a point of one character, whereas the separator
    // may be longer.
    if (pointAt != std::string::npos && separator != QStringLiteral(".")) {
        out.replace(u'.', separator);
    }
    if (negative) {
        out.prepend(u'-');
    }
    return out;
}

void DropZeroFraction(QString& text, const QString& separator)
{
    if (separator.isEmpty()) {
        return;
    }
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return;
    }
    // For "12.00 m" the end moves from 3 to 5 and three characters are removed; in "12.50 m" it
    // stops at the 5 and the text is kept.
    qsizetype end = at + separator.size();
    while (end < text.size() && text[end] == u'0') {
        ++end;
    }
    if (end < text.size() && text[end].isDigit()) {
        return;  // a digit other than 0 follows
    }
    if (end == at + separator.size()) {
        return;  // the separator is not followed by a digit: it is no decimal point
    }
    text.remove(at, end - at);
}

bool StartsWithAny(QStringView text, const QStringList& entries, qsizetype& matched)
{
    return LongestMatch(entries, matched, [text](const QString& entry) {
        return text.startsWith(entry, Qt::CaseInsensitive);
    });
}

bool EndsWithAny(QStringView text, const QStringList& entries, qsizetype& matched)
{
    return LongestMatch(entries, matched, [text](const QString& entry) {
        return text.endsWith(entry, Qt::CaseInsensitive);
    });
}

void SkipBlanks(QStringView& text)
{
    while (!text.isEmpty() && text[0].isSpace()) {
        text = text.mid(1);
    }
}

qsizetype ScanNumber(QStringView text, const QStringList& separators, bool allowExponent)
{
    qsizetype i = 0;
    qsizetype digits = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        ++i;
        ++digits;
    }
    qsizetype sepLength = 0;
    if (StartsWithAny(text.mid(i), separators, sepLength)) {
        qsizetype j = i + sepLength;
        qsizetype fraction = 0;
        while (j < text.size() && IsAsciiDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // The separator counts only with a digit on at least one side: ".5" and "5." are numbers,
        // while a lone "." is not.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (allowExponent && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            ++j;
        }
        const qsizetype start = j;
        while (j < text.size() && IsAsciiDigit(text[j])) {
            ++j;
        }
        // An e without digits after it is not taken as an exponent, so it can begin a unit: in
        // "5em" the number is just "5".
        if (j > start) {
            i = j;
        }
    }
    return i;
}

namespace {

template <typename Float>
bool ParseNumberAs(QStringView text,
                   const QStringList& separators,
                   bool allowExponent,
                   Float& value)
{
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading plus; it is applied
    // again at the end.
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    const qsizetype length = ScanNumber(text, separators, allowExponent);
    if (length == 0 || length != text.size()) {
        return false;
    }
    // An ASCII copy with '.' as the separator for from_chars.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(length) + 1);
    // ScanNumber has already checked the form, so what is not a digit or part of an exponent
    // should start a separator. With "," in the list, "1,5" is copied as "1.5"; a longer separator
    // also becomes one point.
    for (qsizetype i = 0; i < length;) {
        const QChar c = text[i];
        if (IsAsciiDigit(c) || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
            ascii.push_back(static_cast<char>(c.unicode()));
            ++i;
            continue;
        }
        qsizetype sepLength = 0;
        if (!StartsWithAny(text.mid(i), separators, sepLength)) {
            return false;
        }
        ascii.push_back('.');
        i += sepLength;
    }
    Float parsed = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    // Numbers beyond the range of the type are refused, and value is written only after every
    // test, so a failure leaves it as it was.
    if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()
        || !std::isfinite(parsed)) {
        return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

}  // namespace

bool ParseNumber(QStringView text, const QStringList& separators, bool allowExponent, double& value)
{
    return ParseNumberAs(text, separators, allowExponent, value);
}

// Parses straight into long double, so the number is not first rounded to a double, and the range
// test is that of long double.
bool ParseNumber(QStringView text,
                 const QStringList& separators,
                 bool allowExponent,
                 long double& value)
{
    return ParseNumberAs(text, separators, allowExponent, value);
}

}  // namespace numbertext
